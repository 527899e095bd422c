#!/usr/bin/env bash
# Sets up, builds, installs the plug-in for the user where Linux hosts and the
# desktop look for it (the VST3 with its factory presets, the LV2, the
# standalone app with its menu entry and icon, the renderer, the manual
# pages), shows what a host sees of it and renders a bundled guitar clip into
# brass with the installed renderer. Run again, it updates what it installed
# and nothing else.
#
#   BRASSLING_OUT_DIR   where the rendered clip goes (default: out/)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/staging.sh"

bin_dir="$HOME/.local/bin"

"$root/scripts/setup.sh"
# BRASSLING_RUN_PREBUILT names a build folder to install from instead of
# building the release preset (the suite checks the install with its own build).
build_dir="${BRASSLING_RUN_PREBUILT:-}"
if [ -z "$build_dir" ]; then
    build_preset release
    build_dir="$root/build"
fi

# Installed exactly as the Linux archive's install.sh installs for a user,
# from the same staged tree: every file where hosts and the desktop look
# (~/.vst3, ~/.lv2, ~/.local/bin, ~/.local/share), the factory presets one by
# one beside any the user saved there, which an update never touches. Copies,
# not links: the installed pieces survive a clean of the build folder.
staged="$build_dir/package/user-install/BrasslingGuitar"
stage_archive_tree "$build_dir" "$staged"
cp "$root/packaging/linux/install.sh" "$staged/"
"$staged/install.sh"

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
out_dir="${BRASSLING_OUT_DIR:-$root/out}"
result="$out_dir/fluidr3_nylon_scale_G.brass.wav"
mkdir -p "$out_dir"
echo "main job: rendering $(basename "$clip") into brass with the installed renderer"
"$bin_dir/brassling-render" --set mix=70 "$clip" "$result"
echo "main job: done; the brass rendering is $result"
