#!/usr/bin/env bash
# Cross-builds the 64-bit Windows plug-in on this Linux machine with Debian's
# MinGW-w64: the VST3 bundle, the standalone app, the two command-line tools
# and the suites that run under Wine, Release, into build-windows/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_WINDOWS_BUILD_DIR:-$root/build-windows}"
jobs="${BRASSLING_JOBS:-$(nproc)}"

packages=(
    cmake ninja-build juce-modules-source dpkg-dev googletest
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix
    binutils-mingw-w64-x86-64 libz-mingw-w64-dev
)
"$root/scripts/install-packages.sh" build-windows "${packages[@]}"

BRASSLING_JOBS="$jobs" "$root/scripts/build-windows-libs.sh" "$build_dir/deps"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "build-windows: configuring $build_dir"
    # The framework's CMake package is the build machine's; its juceaide runs
    # here. Everything else is looked up on the Windows side only.
    juce_dir="$(dirname "$(find /usr/lib -path '*/cmake/JUCE-7.0.5/JUCEConfig.cmake' -print -quit)")"
    cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/MinGW-w64-x86_64.toolchain.cmake" \
        -DBRASSLING_WINDOWS_PREFIX="$build_dir/deps/prefix" \
        -DJUCE_DIR="$juce_dir" \
        -DCMAKE_BUILD_TYPE=Release \
        -DBRASSLING_BUILD_BENCHMARKS=OFF >"$build_dir/configure.log" 2>&1 || {
        cat "$build_dir/configure.log" >&2
        exit 1
    }
fi

echo "build-windows: compiling (Release)"
cmake --build "$build_dir" --parallel "$jobs" -- --quiet
