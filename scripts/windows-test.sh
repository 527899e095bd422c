#!/usr/bin/env bash
# Cross-builds the Windows plug-in and runs its tests under Wine (the windows
# preset): the suites that build for Windows, the version resource, the
# Windows renders against the Linux ones, and the editor in a host window on
# a virtual display. Exits non-zero if any fails.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/wine-prefix.sh"

build_dir="$root/build-windows"

"$root/scripts/install-packages.sh" wine
"$root/scripts/build-windows.sh"

use_wine_prefix "$build_dir"

# The Linux renders the Windows ones are compared with, from the Linux build
# (the test build when there is one).
"$root/scripts/render-references.sh" "$build_dir/linux-renders"

# A running server keeps Wine's start-up short for each test process.
wineserver --persistent=60
echo "windows-test: running the Windows suites under Wine"
status=0
# Wine starts its desktop process for a display with the first program
# there; programs starting at once beside that wait on it for over a
# minute, so one runs alone first.
# shellcheck disable=SC2016 # expanded by the inner shell, from its arguments
with_display bash -c '"$1/wine-run.sh" cmd /c exit && ctest --preset windows --parallel "$2"' \
    windows-test "$build_dir" "$jobs" || status=$?
wineserver --kill || true
exit "$status"
