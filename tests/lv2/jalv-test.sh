#!/usr/bin/env bash
# The LV2 bundle in a real host: jalv 1.6 on a JACK server of its own with a
# dummy driver. Its console lists the six settings, control ports, at their
# defaults for a new instance and at a preset's values once the preset is
# applied, the sounded pitch among its outputs, and the presets: the factory
# presets by name, no unnamed one. lv2info shows the plug-in's class and the
# same presets.
#
#   jalv-test.sh BUNDLE PLUGIN-URI
set -euo pipefail
export LC_ALL=C.UTF-8

bundle="$1"
uri="$2"
source "$(dirname "${BASH_SOURCE[0]}")/../support/dummy-jack.sh"   # $work, start_dummy_jack
source "$(dirname "${BASH_SOURCE[0]}")/jalv-console.sh"            # jalv_console_start, jalv_console, jalv_console_stop

export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
start_dummy_jack "brassling-jalv-$$"

expect_values() {
    local what="$1" values="$2" expected="$3"
    echo "$values"
    if [ "$values" != "$expected" ]; then
        echo "jalv-test: $what: expected" >&2
        echo "$expected" >&2
        exit 1
    fi
}

# The console's "controls": one "symbol = value" a line, in port order.
controls() { jalv_console controls | grep -E '^[a-z]+ = ' ; }

echo "jalv-test: jalv (console), a new instance: the six settings at their defaults"
jalv_console_start
expect_values "a new instance" "$(controls)" 'input = 6.000000
gate = -55.000000
brightness = 0.650000
mix = 100.000000
level = -6.000000
ensemble = 0.000000'
expect_values "the outputs" "$(jalv_console monitors | grep -E '^pitch = ')" 'pitch = 0.000000'

echo "jalv-test: jalv (console): each preset's values"
jalv_console presets >/dev/null
expect_preset() {
    jalv_console "preset $uri:$1" >/dev/null
    expect_values "the preset $1" "$(controls)" "$2"
}
expect_preset preset-solo-trumpet 'input = 6.000000
gate = -55.000000
brightness = 0.750000
mix = 100.000000
level = -6.000000
ensemble = 0.000000'
expect_preset preset-brass-section 'input = 6.000000
gate = -55.000000
brightness = 0.650000
mix = 100.000000
level = -8.000000
ensemble = 1.000000'
expect_preset preset-muted-horn 'input = 6.000000
gate = -55.000000
brightness = 0.100000
mix = 100.000000
level = -9.000000
ensemble = 0.000000'
expect_preset preset-guitar-and-horn 'input = 6.000000
gate = -55.000000
brightness = 0.650000
mix = 50.000000
level = -6.000000
ensemble = 0.000000'
expect_preset preset-driven-horn 'input = 6.000000
gate = -55.000000
brightness = 0.850000
mix = 100.000000
level = 6.000000
ensemble = 0.000000'
expect_preset preset-quiet-pickups 'input = 24.000000
gate = -70.000000
brightness = 0.650000
mix = 100.000000
level = -6.000000
ensemble = 0.000000'
jalv_console_stop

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
echo "jalv-test: jalv shows the six settings, each preset's values and the pitch, lv2info the class and the presets"
