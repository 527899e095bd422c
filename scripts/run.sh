#!/usr/bin/env bash
# Sets up, builds, installs the plug-in where Linux hosts look for VST3
# modules, and shows what a host sees of it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_BUILD_DIR:-$root/build}"
vst3_dir="$HOME/.vst3"
bundle="Brassling Guitar.vst3"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

echo "install: $vst3_dir/$bundle"
mkdir -p "$vst3_dir"
rm -rf "$vst3_dir/$bundle.new"
cp -R "$build_dir/BrasslingGuitar_artefacts/Release/VST3/$bundle" "$vst3_dir/$bundle.new"
rm -rf "$vst3_dir/$bundle"
mv "$vst3_dir/$bundle.new" "$vst3_dir/$bundle"

tools_dir="$HOME/.local/bin"
echo "install: $tools_dir/brassling-render"
mkdir -p "$tools_dir"
install -m 755 "$build_dir/tools/brassling-render" "$tools_dir/brassling-render"

echo "main job: what a host sees of the installed module"
"$build_dir/tools/brassling-host-info" --plugin "$vst3_dir/$bundle"

clip="$root/testdata/fluidr3_nylon_scale_G.wav"
out_dir="$root/out"
result="$out_dir/fluidr3_nylon_scale_G.brass.wav"
mkdir -p "$out_dir"
echo "main job: rendering $(basename "$clip") into brass"
"$build_dir/tools/brassling-render" --plugin "$vst3_dir/$bundle" --set mix=70 "$clip" "$result"
echo "main job: done; the brass rendering is $result"
