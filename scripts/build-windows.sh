#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in on this Linux machine with Debian's
# MinGW-w64 (the windows preset): the VST3 bundle, the standalone app, the
# two command-line tools and the suites that run under Wine, Release, into
# build-windows/. The libraries no Debian package ships for MinGW are built
# first, once, into build-windows/deps/.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$root/scripts/install-packages.sh" windows

"$root/scripts/build-windows-libs.sh" "$root/build-windows/deps"

build_preset windows
