#!/usr/bin/env bash
# Sets up, builds, installs the plug-in where Linux hosts look for it (VST3,
# LV2, the standalone app and the renderer), shows what a host sees of it and
# renders a bundled guitar clip into brass.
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
rm -rf "${vst3_dir:?}/$bundle"
mv "$vst3_dir/$bundle.new" "$vst3_dir/$bundle"

artefacts="$build_dir/BrasslingGuitar_artefacts/Release"
lv2_dir="$HOME/.lv2"
lv2_bundle="Brassling Guitar.lv2"
echo "install: $lv2_dir/$lv2_bundle"
mkdir -p "$lv2_dir"
rm -rf "$lv2_dir/$lv2_bundle.new"
cp -R "$artefacts/LV2/$lv2_bundle" "$lv2_dir/$lv2_bundle.new"
rm -rf "${lv2_dir:?}/$lv2_bundle"
mv "$lv2_dir/$lv2_bundle.new" "$lv2_dir/$lv2_bundle"

# The standalone app and the renderer are copied, not linked, so they survive
# a clean of the build folder; mv swaps each in one step.
bin_dir="$HOME/.local/bin"
mkdir -p "$bin_dir"
echo "install: $bin_dir/brassling-guitar (the standalone app)"
install -m 755 "$artefacts/Standalone/Brassling Guitar" "$bin_dir/brassling-guitar.new"
mv -f "$bin_dir/brassling-guitar.new" "$bin_dir/brassling-guitar"
echo "install: $bin_dir/brassling-render"
install -m 755 "$build_dir/tools/brassling-render" "$bin_dir/brassling-render.new"
mv -f "$bin_dir/brassling-render.new" "$bin_dir/brassling-render"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "install: $bin_dir is not on PATH yet (a new login adds it on Debian)" ;;
esac

echo "main job: what a host sees of the installed module"
"$build_dir/tools/brassling-host-info" --plugin "$vst3_dir/$bundle"

clip="$root/testdata/fluidr3_nylon_scale_G.wav"
out_dir="$root/out"
result="$out_dir/fluidr3_nylon_scale_G.brass.wav"
mkdir -p "$out_dir"
echo "main job: rendering $(basename "$clip") into brass"
"$build_dir/tools/brassling-render" --plugin "$vst3_dir/$bundle" --set mix=70 "$clip" "$result"
echo "main job: done; the brass rendering is $result"
