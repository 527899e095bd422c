#!/usr/bin/env bash
# Installs the Debian packages that are missing: what building, installing and
# running the plug-in needs, and with --tests also what the test command needs.
#
#   scripts/setup.sh            build and run packages (scripts/run.sh)
#   scripts/setup.sh --tests    those and the test packages (scripts/test.sh)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Building the plug-in (VST3, LV2, the standalone app) and the renderer.
build_packages=(
    cmake ninja-build pkg-config g++
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libexpat1-dev
)

# The test suite, the sanitizer builds, the LV2 checks and the package checks.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth
    clang-14 libclang-rt-14-dev llvm-14 clang-22 libclang-rt-22-dev
    liblilv-dev lv2-dev sordi
    dpkg-dev lintian zip unzip diffoscope-minimal
)

case "${1:-}" in
    "") "$root/scripts/install-packages.sh" setup "${build_packages[@]}" ;;
    --tests) "$root/scripts/install-packages.sh" setup "${build_packages[@]}" "${test_packages[@]}" ;;
    *) echo "usage: scripts/setup.sh [--tests]" >&2; exit 2 ;;
esac
