#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; only what is missing.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    cmake ninja-build pkg-config g++
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev libxinerama-dev
    libxcursor-dev libxext-dev libxcomposite-dev libasound2-dev libjack-jackd2-dev
    libflac-dev libexpat1-dev
    libgtest-dev libgmock-dev libbenchmark-dev liblilv-dev
    xvfb xauth
    clang-14 libclang-rt-14-dev llvm-14 clang-22 libclang-rt-22-dev
)

"$root/scripts/install-packages.sh" setup "${packages[@]}"
