#!/usr/bin/env bash
# scripts/run.sh as a user who runs it again to update: the first run
# installs the plug-in, the presets, the app and the renderer for the user;
# between the runs the user saves a preset of their own in the folder hosts
# save presets in, beside the factory ones, and has other plug-ins and tools
# in the same folders. The second run must leave every one of those files as
# it was, and install the factory presets again. Both runs render the clip.
#
#   run-keeps-user-files-test.sh PROJECT_DIR BUILD_DIR
set -euo pipefail
export LC_ALL=C.UTF-8

project="$1"
build="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "run.sh test: FAILED: $*" >&2
    exit 1
}

export HOME="$work/home"
unset XDG_DATA_HOME
mkdir -p "$HOME"
presets="$HOME/.vst3/presets/VORQ/Brassling Guitar"

run_main_command() {
    BRASSLING_RUN_PREBUILT="$build" BRASSLING_OUT_DIR="$work/out" "$project/scripts/run.sh" >"$work/run.log" 2>&1 \
        || { cat "$work/run.log" >&2; fail "run.sh failed"; }
    [ -s "$work/out/fluidr3_nylon_scale_G.brass.wav" ] || fail "run.sh rendered no clip"
    rm -rf "$work/out"
}

run_main_command
factory="$(cd "$presets" && ls)"
[ "$(grep -c '\.vstpreset$' <<<"$factory")" -eq 6 ] || fail "the first run installed these presets: $factory"

# What the user has of their own: a preset saved by a host (a copy of a factory
# one under another name, as a host writes it), another vendor's plug-ins and
# presets, and a program of their own.
users_files=(
    "$presets/My Own Sound.vstpreset"
    "$HOME/.vst3/presets/VORQ/Another Plug-in/Their Sound.vstpreset"
    "$HOME/.vst3/Another Plug-in.vst3/Contents/x86_64-linux/Another Plug-in.so"
    "$HOME/.lv2/Another Plug-in.lv2/manifest.ttl"
    "$HOME/.local/bin/a-tool-of-mine"
)
for file in "${users_files[@]}"; do
    mkdir -p "$(dirname "$file")"
    echo "the user's own: $file" >"$file"
done
cp "$presets/Driven Horn.vstpreset" "${users_files[0]}"

# Every file in the folders the main command installs into (the desktop's own
# caches elsewhere in the home are the programs' business, not the install's),
# less the factory presets' folder, checked file by file below.
install_folders=(.vst3 .lv2 .local/bin .local/share)
installed_files() {
    (cd "$HOME" && find "${install_folders[@]}" -path '.vst3/presets/VORQ/Brassling Guitar' -prune -o -type f -print0 | sort -z | xargs -0 md5sum)
}
installed_files >"$work/before"

# A factory preset changed by hand is the product's own: the update puts it back.
echo "changed" >"$presets/Solo Trumpet.vstpreset"

run_main_command
for file in "${users_files[@]}"; do
    [ -f "$file" ] || fail "the second run deleted the user's $file"
done
cmp -s "$presets/Driven Horn.vstpreset" "${users_files[0]}" || fail "the second run changed the user's own preset"
installed_files >"$work/after"
# Only the product's own files may differ between the runs (re-installed).
changed="$(diff "$work/before" "$work/after" | grep '^[<>]' | grep -vE 'Brassling Guitar|brassling-(guitar|render)' || true)"
[ -z "$changed" ] || fail "the second run changed files that are not the product's: $changed"
[ "$(cd "$presets" && ls | grep -vxF 'My Own Sound.vstpreset')" = "$factory" ] || fail "the factory presets after the update: $(ls "$presets")"
grep -q 'changed' "$presets/Solo Trumpet.vstpreset" && fail "the update did not install the factory preset again"
echo "run.sh test: an update keeps the user's own preset and files, and installs the factory presets again"
