#!/usr/bin/env bash
# The VST3 module and the LV2 bundle in Ardour, a real DAW, as a guitarist
# would use them, driven by Ardour's own headless Lua session tool on
# Ardour's dummy audio backend (no sound card, no audio server): both formats
# load on a mono track and sound alike, the LV2 presets are heard, Ardour
# lists the VST3 preset files, and a saved session reopens with every
# instance as it was. See new-session.lua and reopened-session.lua for the
# checks, session-checks.lua for the backend.
#
#   ardour-test.sh VST3-BUNDLE LV2-BUNDLE VST3-PRESETS-FOLDER LV2-URI
set -euo pipefail
export LC_ALL=C.UTF-8

vst3_bundle="$1"
lv2_bundle="$2"
vst3_presets="$3"
export BRASSLING_LV2_URI="$4"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# Ardour's session tool opens a plug-in window's display connection. The
# suite runs on a display; run alone, the script runs on a virtual one.
[ -n "${DISPLAY:-}" ] || exec "$here/../../scripts/with-display.sh" bash "$0" "$@"

source "$here/../support/scratch-folder.sh"   # $work
source "$here/session-tool.sh"                # run_session, $ardour_lib

# A home of its own: Ardour's settings and plug-in cache, and the folders
# Ardour looks in for VST3 modules and presets, hold this build's alone.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
mkdir -p "$HOME/.vst3/presets/VORQ/Brassling Guitar"
ln -s "$vst3_bundle" "$HOME/.vst3/Brassling Guitar.vst3"
cp "$vst3_presets"/*.vstpreset "$HOME/.vst3/presets/VORQ/Brassling Guitar/"
export LV2_PATH="$(dirname "$lv2_bundle")"
export BRASSLING_ARDOUR_SESSION="$work/session"

# Ardour finds VST3 modules through the index its scanner writes, as its
# window does on a plug-in scan.
scanner="$ardour_lib/ardour-vst3-scanner"
LD_LIBRARY_PATH="$ardour_lib" "$scanner" -q "$HOME/.vst3/Brassling Guitar.vst3" \
    || { echo "ardour-test: Ardour's VST3 scanner refused the module" >&2; exit 1; }

echo "ardour-test: a new session"
run_session new-session.lua
export BRASSLING_ARDOUR_LEVELS="$(sed -n 's/^ardour-test: saved levels //p' "$work/new-session.log")"
[ -n "$BRASSLING_ARDOUR_LEVELS" ] || { echo "ardour-test: the new session printed no levels" >&2; exit 1; }

echo "ardour-test: the session reopened"
run_session reopened-session.lua
echo "ardour-test: passed"
