#!/usr/bin/env bash
# Configures (once) and builds the plug-in, tools, tests and benchmarks in build/.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_BUILD_DIR:-$root/build}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "build: configuring $build_dir"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi

echo "build: compiling (Release)"
cmake --build "$build_dir" --parallel "$(nproc)" -- --quiet
