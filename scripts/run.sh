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
