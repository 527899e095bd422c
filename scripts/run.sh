#!/usr/bin/env bash
# Sets up, builds, installs the plug-in where Linux hosts look for it (VST3,
# LV2, the standalone app and the renderer), shows what a host sees of it and
# renders a bundled guitar clip into brass with the installed renderer.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

build_dir="$root/build"
artefacts="$build_dir/BrasslingGuitar_artefacts/Release"
bin_dir="$HOME/.local/bin"

"$root/scripts/setup.sh"
build_preset release

# Copies SOURCE to TARGET beside the old one, then swaps it in with one mv, so
# a host scanning meanwhile sees the old or the new one, never half of one.
# Copies, not links: the installed pieces survive a clean of the build folder.
install_by_swap() {
    local source="$1" target="$2"
    echo "install: $target"
    mkdir -p "$(dirname "$target")"
    rm -rf "$target.new"
    cp -R "$source" "$target.new"
    rm -rf "${target:?}"
    mv "$target.new" "$target"
}

install_by_swap "$artefacts/VST3/Brassling Guitar.vst3" "$HOME/.vst3/Brassling Guitar.vst3"
install_by_swap "$build_dir/presets/vst3" "$HOME/.vst3/presets/VORQ/Brassling Guitar"
install_by_swap "$artefacts/LV2/Brassling Guitar.lv2" "$HOME/.lv2/Brassling Guitar.lv2"
install_by_swap "$artefacts/Standalone/Brassling Guitar" "$bin_dir/brassling-guitar"
install_by_swap "$build_dir/tools/brassling-render" "$bin_dir/brassling-render"

# Debian's ~/.profile for new users (/etc/skel) puts ~/.local/bin on PATH at
# login once the folder exists; root's ~/.profile, and many others, do not.
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *)
        if grep -qs '\.local/bin' "$HOME/.profile"; then
            echo "install: $bin_dir is not on PATH in this shell; your ~/.profile adds it at your next login"
        else
            echo "install: $bin_dir is not on PATH, and your ~/.profile does not add it;"
            echo "install: add the line  PATH=\"\$HOME/.local/bin:\$PATH\"  to ~/.profile for new logins"
        fi
        echo "install: until then run the renderer as $bin_dir/brassling-render"
        ;;
esac

echo "main job: what a host sees of the installed module"
"$build_dir/tools/brassling-host-info" --plugin "$HOME/.vst3/Brassling Guitar.vst3"

clip="$root/testdata/fluidr3_nylon_scale_G.wav"
out_dir="$root/out"
result="$out_dir/fluidr3_nylon_scale_G.brass.wav"
mkdir -p "$out_dir"
echo "main job: rendering $(basename "$clip") into brass with the installed renderer"
"$bin_dir/brassling-render" --set mix=70 "$clip" "$result"
echo "main job: done; the brass rendering is $result"
