#!/usr/bin/env bash
# Configures and builds in build/ (Release): the plug-in, the tools, the tests
# and the benchmarks, or with --no-tests the plug-in and the tools alone, which
# need none of the test packages. The folder is configured again only when
# that choice changes.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_BUILD_DIR:-$root/build}"

with_tests=ON
case "${1:-}" in
    "") ;;
    --no-tests) with_tests=OFF ;;
    *) echo "usage: scripts/build.sh [--no-tests]" >&2; exit 2 ;;
esac

cache="$build_dir/CMakeCache.txt"
if [ ! -f "$cache" ] || ! grep -qx "BRASSLING_BUILD_TESTS:BOOL=$with_tests" "$cache"; then
    echo "build: configuring $build_dir (tests $with_tests)"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        "-DBRASSLING_BUILD_TESTS=$with_tests" "-DBRASSLING_BUILD_BENCHMARKS=$with_tests" >/dev/null
fi

echo "build: compiling (Release)"
cmake --build "$build_dir" --parallel "$(nproc)" -- --quiet
