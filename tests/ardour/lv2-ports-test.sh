#!/usr/bin/env bash
# The LV2 plug-in's control ports in Ardour 7.3, on Ardour's own dummy audio
# backend (no JACK): lv2-ports.lua (the six settings as Ardour holds them,
# the presets, the pitch, automation) and old-lv2-session.lua (a session the
# 1.0.0 build saved, reopened).
#
#   lv2-ports-test.sh LV2-BUNDLE LV2-URI
set -euo pipefail
export LC_ALL=C.UTF-8

lv2_bundle="$1"
export BRASSLING_LV2_URI="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A home of its own, and this build's LV2 bundle alone on the LV2 path (and
# Ardour's own).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$lv2_bundle")"

# What the 1.0.0 build played the old session at, measured when it was saved.
export BRASSLING_ARDOUR_OLD_LEVEL=-0.33

run_session() {
    local script="$1" log="$work/$(basename "$1" .lua).log"
    local status=0
    (cd "$work" && timeout --kill-after=10 120 "$root/scripts/with-display.sh" ardour7-lua "$here/$script") >"$log" 2>&1 || status=$?
    grep -E '^(ardour-test|Error)' "$log" || true
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        echo "ardour-test: $script failed (exit $status)" >&2
        exit 1
    fi
}

echo "ardour-test: the six settings in a new session"
export BRASSLING_ARDOUR_SESSION="$work/session"
run_session lv2-ports.lua

echo "ardour-test: a session saved by the 1.0.0 build"
export BRASSLING_ARDOUR_SESSION="$work/old-session"
cp -R "$here/old-session" "$BRASSLING_ARDOUR_SESSION"
run_session old-lv2-session.lua
echo "ardour-test: passed"
