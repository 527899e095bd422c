#!/usr/bin/env bash
# Regenerates docs/editor.png, the picture of the plug-in's window, from the
# current build (builds the picture program first; needs xvfb-run).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_BUILD_DIR:-$root/build}"

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "screenshot: configuring $build_dir"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi

echo "screenshot: building editor_screenshot"
cmake --build "$build_dir" --target editor_screenshot -- --quiet

echo "screenshot: rendering docs/editor.png"
mkdir -p "$root/docs"
xvfb-run -a "$build_dir/tests/editor/editor_screenshot" "$root/docs/editor.png" >/dev/null

echo "screenshot: wrote $root/docs/editor.png"
