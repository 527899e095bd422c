# shellcheck shell=bash
# Ardour's headless Lua session tool, as the Ardour checks run it. Sourced
# after $here (this folder) and $work (the scratch folder) are set:
#
#   run_session SCRIPT.lua   runs one script of this folder in $work, prints
#                            the tool's lines of its own (less its chatter), and
#                            ends the check, the whole log shown, if it fails
#
# $ardour_lib is Ardour's own library folder (its VST3 scanner is there).

# Debian's Ardour names its folder and tools by its major version: 7 on
# Debian 12, 8 on Debian 13.
ardour_lib="$(ls -d /usr/lib/ardour[0-9]* 2>/dev/null | sort -V | tail -n 1)"
[ -n "$ardour_lib" ] || { echo "ardour-test: Ardour is not installed (no /usr/lib/ardourN)" >&2; exit 1; }
ardour_lua="$(basename "$ardour_lib")-lua"

run_session() {
    local script="$1" log="$work/$(basename "$1" .lua).log"
    local status=0
    (cd "$work" && timeout --kill-after=10 120 "$ardour_lua" "$here/$script") >"$log" 2>&1 || status=$?
    grep -E '^(ardour-test|Error)' "$log" || true
    if [ "$status" -ne 0 ]; then
        cat "$log" >&2
        echo "ardour-test: $script failed (exit $status)" >&2
        exit 1
    fi
}
