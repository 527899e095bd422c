#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux (aarch64) plug-in on this x86-64 machine
# with Debian's cross compiler (the arm64 preset): the VST3 bundle, the LV2
# bundle, the standalone app, the two command-line tools and the suites that
# run under QEMU, Release, into build-arm64/. Installs what is missing first.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$root/scripts/install-arm64-packages.sh"

build_preset arm64
