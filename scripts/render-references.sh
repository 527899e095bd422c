#!/usr/bin/env bash
# Renders the bundled guitar clip with the x86-64 Linux build's renderer, once
# for each case of tests/crossbuild/render-cases.txt, into FOLDER: the
# references a cross build's renders are compared with. Uses the test build
# (build/) and makes the release build there when there is none.
#
#   scripts/render-references.sh FOLDER
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

references="${1:?usage: scripts/render-references.sh FOLDER}"
linux_build="$root/build"

if [ ! -x "$linux_build/tools/brassling-render" ]; then
    build_preset release
fi
echo "render-references: rendering the x86-64 Linux references into $references"
linux_module="$linux_build/BrasslingGuitar_artefacts/Release/VST3/Brassling Guitar.vst3"
mkdir -p "$references"
while read -r name _tolerance settings; do
    case "$name" in '' | '#'*) continue ;; esac
    # shellcheck disable=SC2086 # the settings are words of their own
    "$linux_build/tools/brassling-render" --plugin "$linux_module" --bits 32 $settings \
        "$root/testdata/fluidr3_nylon_scale_G.wav" "$references/$name.wav" >/dev/null
done <"$root/tests/crossbuild/render-cases.txt"
