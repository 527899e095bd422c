#!/usr/bin/env bash
# The LV2 plug-in's control ports in Ardour (7.3 on Debian 12), on Ardour's own dummy audio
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

# Ardour's session tool opens a plug-in window's display connection. The
# suite runs on a display; run alone, the script runs on a virtual one.
[ -n "${DISPLAY:-}" ] || exec "$here/../../scripts/with-display.sh" bash "$0" "$@"

source "$here/../support/scratch-folder.sh"   # $work
source "$here/session-tool.sh"                # run_session

# A home of its own, and this build's LV2 bundle alone on the LV2 path (and
# Ardour's own).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME"
export LV2_PATH="$(dirname "$lv2_bundle")"

# What the 1.0.0 build played the old session at, measured when it was saved.
export BRASSLING_ARDOUR_OLD_LEVEL=-0.33

echo "ardour-test: the six settings in a new session"
export BRASSLING_ARDOUR_SESSION="$work/session"
run_session lv2-ports.lua

echo "ardour-test: a session saved by the 1.0.0 build"
export BRASSLING_ARDOUR_SESSION="$work/old-session"
cp -R "$here/old-session" "$BRASSLING_ARDOUR_SESSION"
run_session old-lv2-session.lua
echo "ardour-test: passed"
