#!/usr/bin/env bash
# The LV2 bundle in a real host: jalv 1.6 on a JACK server of its own with a
# dummy driver. Its generic window (jalv.gtk3 -g) asks for the values with a
# patch:Get when it opens; the dump of what the plug-in sends it (-d) must hold
# every parameter's true value, for a new instance and for a saved session
# reopened. Its console lists the presets: the factory presets by name, no
# unnamed one. (Its console's "controls" cannot show parameter values: jalv
# 1.6.6 prints the value of port 0 there for every parameter that is not a
# port.) lv2info shows the plug-in's class and the same presets.
#
#   jalv-test.sh BUNDLE PLUGIN-URI
set -euo pipefail
export LC_ALL=C.UTF-8

bundle="$1"
uri="$2"

# The generic window needs a display. The suite runs on one; run alone, the
# script runs on a virtual one.
[ -n "${DISPLAY:-}" ] || exec "$(dirname "${BASH_SOURCE[0]}")/../../scripts/with-display.sh" bash "$0" "$@"

source "$(dirname "${BASH_SOURCE[0]}")/../support/dummy-jack.sh"   # $work, start_dummy_jack

export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
start_dummy_jack "brassling-jalv-$$"

# What the plug-in tells jalv's generic window after the window's patch:Get,
# one "parameter value" a line; the last value of each counts. jalv's dump is
# read as jalv prints it: once the plug-in has told the window every one of
# its six parameters after the patch:Get, jalv is asked to quit, and what it
# prints until it has quit counts too. A jalv that never gets there is
# stopped after two minutes.
values_told_to_window() {
    local log="$work/gtk.log" output="$work/gtk.fifo"
    rm -f "$output"
    mkfifo "$output"
    timeout -s INT --kill-after=10 120 stdbuf -oL jalv.gtk3 -g -d "$@" "$uri" >"$output" 2>&1 &
    local jalv_pid=$!

    local line property="" asked="" quitting=""
    local -A told=()
    while IFS= read -r line; do
        printf '%s\n' "$line"
        case "$line" in
            *'a patch:Get'*) asked=1 ;;
            *patch:property*) property="$line" ;;
            *patch:value*) if [ -n "$asked" ]; then told["$property"]=1; fi ;;
        esac
        if [ "${#told[@]}" -eq 6 ] && [ -z "$quitting" ]; then
            quitting=1
            kill -INT "$jalv_pid" 2>/dev/null || true
        fi
    done <"$output" >"$log"
    wait "$jalv_pid" 2>/dev/null || true

    grep -q 'a patch:Get' "$log" || { cat "$log" >&2; echo "jalv-test: jalv sent no patch:Get" >&2; exit 1; }
    awk -v uri="$uri:" '
        /a patch:Get/ { asked = 1 }
        asked && /patch:property/ { property = $2; gsub(/[<>;]/, "", property); sub(uri, "", property) }
        asked && /patch:value/ && property != "" && match($0, /"[^"]*"/) { v[property] = substr($0, RSTART + 1, RLENGTH - 2); property = "" }
        END { for (p in v) print p, v[p] }' "$log" | sort
}

expect_values() {
    local what="$1" values="$2" expected="$3"
    echo "$values"
    if [ "$values" != "$expected" ]; then
        echo "jalv-test: $what: expected" >&2
        echo "$expected" >&2
        exit 1
    fi
}

echo "jalv-test: jalv.gtk3 -g -d, a new instance"
expect_values "a new instance" "$(values_told_to_window)" 'brightness 0.64999998
ensemble 0.0
gate -55.0
input 6.0
level -6.0
mix 100.0'

# A saved session of jalv's (-l FOLDER) holding the "Driven Horn" preset's state.
session="$work/session"
mkdir -p "$session"
state="$(grep -A6 ':preset-driven-horn>' "$bundle/presets.ttl" | grep -o 'StateString> "[^"]*"' | sed 's/^StateString> //')"
cat >"$session/manifest.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .

<state.ttl> a pset:Preset ; lv2:appliesTo <$uri> ; rdfs:seeAlso <state.ttl> .
TTL
cat >"$session/state.ttl" <<TTL
@prefix lv2: <http://lv2plug.in/ns/lv2core#> .
@prefix pset: <http://lv2plug.in/ns/ext/presets#> .
@prefix state: <http://lv2plug.in/ns/ext/state#> .

<> a pset:Preset ; lv2:appliesTo <$uri> ; state:state [ <$uri:StateString> $state ] .
TTL

echo "jalv-test: jalv.gtk3 -g -d -l, a session reopened"
expect_values "a reopened session" "$(values_told_to_window -l "$session")" 'brightness 0.84999996
ensemble 0.0
gate -55.0
input 6.0
level 6.0
mix 100.0'

echo "jalv-test: jalv (console): presets"
# jalv reads its commands from its input and quits at its end.
echo presets | timeout -s INT --kill-after=10 120 jalv "$uri" >"$work/console.log" 2>&1 \
    || { cat "$work/console.log" >&2; echo "jalv-test: jalv's console failed" >&2; exit 1; }
presets="$(grep -E "^(> )?$uri:preset" "$work/console.log" | sed 's/^> //' || true)"
echo "$presets"
if [ "$(grep -c . <<<"$presets")" -ne 6 ] || grep -q '()' <<<"$presets"; then
    cat "$work/console.log" >&2
    echo "jalv-test: expected the six factory presets, each with its name" >&2
    exit 1
fi
echo "jalv-test: lv2info: the class and the presets"
info="$(lv2info "$uri")"
grep -E '^\s*Class:' <<<"$info" | head -n 1
if ! grep -qE '^\s*Class:\s+Pitch Shifter Plugin$' <<<"$info"; then
    echo "$info" >&2
    echo "jalv-test: lv2info shows another class than the pitch plug-ins'" >&2
    exit 1
fi
listed="$(awk '/^\tPresets:/ { on = 1; next } on && /^\t[A-Z]/ { on = 0 } on && NF { sub(/^[ \t]+/, ""); print }' <<<"$info" | sort)"
if [ "$listed" != "$(printf '%s\n' "Brass Section" "Driven Horn" "Guitar and Horn" "Muted Horn" "Quiet Pickups" "Solo Trumpet")" ]; then
    echo "$info" >&2
    echo "jalv-test: lv2info lists other presets than the six factory presets" >&2
    exit 1
fi
echo "jalv-test: jalv sees every value and the six presets, lv2info the class and the presets"
