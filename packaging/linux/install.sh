#!/usr/bin/env bash
# Installs Brassling Guitar from this folder: the VST3 and LV2 plug-ins, the
# VST3 factory presets, the standalone app, the renderer, their manual pages
# and the app's desktop entry and icon.
#
#   ./install.sh                   for you: ~/.vst3, ~/.vst3/presets, ~/.lv2, ~/.local/bin,
#                                  ~/.local/share
#   ./install.sh --system          for everyone: /usr/local/lib/vst3, /usr/local/share/vst3/presets,
#                                  /usr/local/lib/lv2, /usr/local/bin, /usr/local/share (as root)
#   ./install.sh --uninstall       removes what the first form installed
#   ./install.sh --system --uninstall
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

system=false
uninstall=false
for argument in "$@"; do
    case "$argument" in
        --system) system=true ;;
        --uninstall) uninstall=true ;;
        -h | --help) sed -n '2,12p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "install.sh: unknown option $argument (see --help)" >&2; exit 2 ;;
    esac
done

if $system; then
    vst3_dir=/usr/local/lib/vst3
    vst3_presets_dir=/usr/local/share/vst3/presets
    lv2_dir=/usr/local/lib/lv2
    bin_dir=/usr/local/bin
    share_dir=/usr/local/share
else
    vst3_dir="$HOME/.vst3"
    vst3_presets_dir="$HOME/.vst3/presets"
    lv2_dir="$HOME/.lv2"
    bin_dir="$HOME/.local/bin"
    share_dir="${XDG_DATA_HOME:-$HOME/.local/share}"
fi

icon_sizes=()
for folder in "$here"/share/icons/hicolor/*x*; do
    icon_sizes+=("$(basename "$folder")")
done

# What goes where: source in this folder, then target.
pieces=(
    "Brassling Guitar.vst3" "$vst3_dir/Brassling Guitar.vst3"
    "Brassling Guitar.lv2" "$lv2_dir/Brassling Guitar.lv2"
    "bin/brassling-guitar" "$bin_dir/brassling-guitar"
    "bin/brassling-render" "$bin_dir/brassling-render"
)
for size in "${icon_sizes[@]}"; do
    pieces+=("share/icons/hicolor/$size/apps/brassling-guitar.png" "$share_dir/icons/hicolor/$size/apps/brassling-guitar.png")
done
# The factory presets one file at a time: the folder is also where hosts save
# the user's own presets, which neither an update nor an uninstall may touch.
factory_presets_dir="$vst3_presets_dir/VORQ/Brassling Guitar"
for preset in "$here"/vst3-presets/*.vstpreset; do
    [ -e "$preset" ] || continue
    pieces+=("vst3-presets/$(basename "$preset")" "$factory_presets_dir/$(basename "$preset")")
done
for page in "$here"/share/man/man1/*.1; do
    pieces+=("share/man/man1/$(basename "$page")" "$share_dir/man/man1/$(basename "$page")")
done

desktop_entry="$share_dir/applications/brassling-guitar.desktop"

# Copies SOURCE beside TARGET, then swaps it in with one mv, so a host
# scanning meanwhile sees the old or the new one, never half of one.
install_by_swap() {
    local source="$1" target="$2"
    echo "install: $target"
    mkdir -p "$(dirname "$target")"
    rm -rf "$target.new"
    cp -R "$source" "$target.new"
    rm -rf "$target"
    mv "$target.new" "$target"
}

remove() {
    if [ -e "$1" ]; then
        echo "uninstall: $1"
        rm -rf "$1"
    fi
}

# Removes the folders an installed file was in, from its own upwards, while
# they are empty, stopping below TOP (whose folders belong to the system or
# to other programs as well).
remove_empty_folders_of() {
    local folder top="$2"
    folder="$(dirname "$1")"
    while [ "$folder" != "$top" ] && [ "$folder" != / ]; do
        rmdir "$folder" 2>/dev/null || return 0
        folder="$(dirname "$folder")"
    done
}

if $uninstall; then
    for ((i = 1; i < ${#pieces[@]}; i += 2)); do
        remove "${pieces[i]}"
        case "${pieces[i]}" in
            "$share_dir"/icons/*) remove_empty_folders_of "${pieces[i]}" "$share_dir/icons" ;;
            "$share_dir"/man/*) remove_empty_folders_of "${pieces[i]}" "$share_dir/man" ;;
            "$vst3_presets_dir"/*) remove_empty_folders_of "${pieces[i]}" "$vst3_presets_dir" ;;
        esac
    done
    remove "$desktop_entry"
    echo "uninstall: done"
    exit 0
fi

for ((i = 0; i < ${#pieces[@]}; i += 2)); do
    install_by_swap "$here/${pieces[i]}" "${pieces[i + 1]}"
done

# The desktop entry starts the app by its full path when the path can be
# written into an Exec line as it is, by name otherwise.
exec_line="brassling-guitar"
case "$bin_dir" in
    *[\"\`\$\\\ \|\&]*) ;;
    *) exec_line="$bin_dir/brassling-guitar" ;;
esac
mkdir -p "$(dirname "$desktop_entry")"
sed "s|^Exec=.*|Exec=$exec_line|" "$here/share/applications/brassling-guitar.desktop" >"$desktop_entry.new"
mv "$desktop_entry.new" "$desktop_entry"
echo "install: $desktop_entry"

case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "install: $bin_dir is not on PATH yet" ;;
esac
echo "install: done"
