# shellcheck shell=bash
# Staging a build's files for a package or an install, from the build's own
# install rules (cmake/InstallLayout.cmake): what goes where is said there
# once, and read here through `cmake --install`. Sourced after lib.sh:
#
#   source "$root/scripts/staging.sh"

# The components a Linux package or install carries, all of them.
linux_components=(vst3 lv2 presets app renderer manpages desktop)

# Reads the version and the install folders the build wrote
# (BUILD/install-layout.sh) into brassling_* variables.
read_install_layout() {
    local layout="$1/install-layout.sh"
    [ -f "$layout" ] || { echo "staging: $layout is missing; configure $1 first" >&2; return 1; }
    # shellcheck source=/dev/null
    source "$layout"
}

# Installs COMPONENTs of BUILD under PREFIX, inside DESTDIR when one is given
# (empty for none): stage_components BUILD DESTDIR PREFIX COMPONENT...
stage_components() {
    local build="$1" destdir="$2" prefix="$3" component
    shift 3
    for component in "$@"; do
        DESTDIR="$destdir" cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
    done
}

# Moves everything inside FOLDER up into TARGET, then removes FOLDER and the
# folders above it up to TARGET as they empty.
lift_folder() {
    local folder="$1" target="$2" entry
    mkdir -p "$target"
    for entry in "$folder"/*; do
        mv "$entry" "$target/"
    done
    while [ "$folder" != "$target" ] && rmdir "$folder" 2>/dev/null; do
        folder="$(dirname "$folder")"
    done
}

# The Linux archive's tree in TOP, from BUILD: the install prefix's bin/ and
# share/ as they are, and the two plug-in bundles and the factory presets
# lifted to the top, where the archive's install.sh finds them and from where
# it copies them to the folders of a user or of the whole system. The
# archive's own files (install.sh, its README, the licence) are the caller's.
stage_archive_tree() {
    local build="$1" top="$2"
    read_install_layout "$build"
    rm -rf "$top"
    mkdir -p "$top"
    stage_components "$build" "" "$top" "${linux_components[@]}"
    lift_folder "$top/$brassling_install_vst3_dir" "$top"
    lift_folder "$top/$brassling_install_lv2_dir" "$top"
    lift_folder "$top/$brassling_install_presets_dir" "$top/vst3-presets"
}

# One value of BUILD's install layout: layout_value BUILD NAME.
layout_value() {
    (read_install_layout "$1" && printf '%s\n' "${!2}")
}
