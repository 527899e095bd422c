#!/usr/bin/env bash
# Regenerates docs/editor.png, the picture of the plug-in's window, from the
# test build (the dev preset; builds the picture program first).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

echo "screenshot: building editor_screenshot"
cmake --preset dev >/dev/null
cmake --build --preset dev --target editor_screenshot -- --quiet

echo "screenshot: rendering docs/editor.png"
mkdir -p "$root/docs"
with_display "$root/build/tests/editor/editor_screenshot" "$root/docs/editor.png" >/dev/null

echo "screenshot: wrote $root/docs/editor.png"
