#!/usr/bin/env bash
# Builds the release packages into dist/:
#   brassling-guitar_VERSION_amd64.deb           (dpkg-deb)
#   BrasslingGuitar-VERSION-linux-x86_64.tar.gz  (tar, with install.sh)
#   brassling-guitar_VERSION_arm64.deb, BrasslingGuitar-VERSION-linux-aarch64.tar.gz
#                                                (the same for 64-bit ARM, with --arm64)
#   BrasslingGuitar-VERSION-windows-x64.zip      (zip, from scripts/build-windows.sh)
#   BrasslingGuitar-VERSION-windows-x64-setup.exe (NSIS installer, from the same build)
# Packaging one commit twice gives the same bytes: every time stamp is the
# commit's (SOURCE_DATE_EPOCH), owners are root, modes and entry order fixed.
#
#   scripts/package.sh                   all four
#   scripts/package.sh --linux           the .deb and the archive
#   scripts/package.sh --windows-from D  the zip and the installer, from an existing Windows build folder D
#   scripts/package.sh --arm64           the arm64 .deb and archive, from build-arm64/ (the
#                                        arm64 preset's cross build, made here when absent)
#
# The Linux packages take their binaries from build/: the release preset's
# build, or the test build (the dev preset) when that is what build/ holds;
# both compile the packaged targets alike.
#
#   BRASSLING_PACKAGE_BUILD_DIR   Linux build folder (default: build, or build-arm64 with --arm64)
#   BRASSLING_DIST_DIR            where the packages go (default: dist)
#
# Every package is staged from the builds' install rules (cmake/InstallLayout.cmake,
# through scripts/staging.sh): the .deb and the archive carry every Linux
# component; the Windows zip and installer the Windows build's VST3 bundle,
# app and renderer, and the factory presets a Linux build made (the same
# bytes on every processor; x86-64's).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/staging.sh"

dist_dir="${BRASSLING_DIST_DIR:-$root/dist}"
windows_build_dir="$root/build-windows"

make_linux=true
make_windows=true
windows_prebuilt=false
# The Linux packages' processor: the Debian architecture, the VST3 bundle's
# folder name, the configure preset and the strip of its binaries.
deb_architecture=amd64
cpu=x86_64
linux_preset=release
strip_tool="strip"
case "${1:-}" in
    "") ;;
    --linux) make_windows=false ;;
    --arm64)
        make_windows=false
        deb_architecture=arm64
        cpu=aarch64
        linux_preset=arm64
        strip_tool=aarch64-linux-gnu-strip
        ;;
    --windows-from)
        make_linux=false
        windows_prebuilt=true
        windows_build_dir="$(cd "${2:?--windows-from needs a folder}" && pwd)"
        ;;
    *) echo "usage: scripts/package.sh [--linux | --arm64 | --windows-from FOLDER]" >&2; exit 2 ;;
esac
if [ "$cpu" = aarch64 ]; then
    build_dir="${BRASSLING_PACKAGE_BUILD_DIR:-$root/build-arm64}"
else
    build_dir="${BRASSLING_PACKAGE_BUILD_DIR:-$root/build}"
fi
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
fi
export SOURCE_DATE_EPOCH
export TZ=UTC
umask 022

mkdir -p "$dist_dir"

# Sets every time stamp under a folder to the commit's.
stamp_tree() {
    find "$1" -exec touch --no-dereference --date="@$SOURCE_DATE_EPOCH" {} +
}

# Files 644, folders and programs 755, whatever the umask of the build was.
normalise_modes() {
    find "$1" -type d -exec chmod 755 {} +
    find "$1" -type f -exec chmod 644 {} +
    local program
    for program in "${@:2}"; do
        chmod 755 "$program"
    done
}

# A tree's installed size in KiB, counted as dpkg-gencontrol counts it: each
# file and link its size rounded up to whole KiB, each folder 1 KiB. What the
# file system says a folder takes (du) differs between file systems (ext4 and
# tmpfs, say), so the same tree would give another size elsewhere.
installed_size_kib() {
    find "$1" \( \( -type f -o -type l \) -printf 'f %s\n' \) -o -printf 'd\n' |
        awk '$1 == "f" { kib += int(($2 + 1023) / 1024); next } { kib += 1 } END { print kib + 0 }'
}

# As Debian packages do: no symbol tables, no compiler notes; the build ID stays.
strip_binaries() {
    local file
    for file in "$@"; do
        "$strip_tool" --remove-section=.comment --remove-section=.note --strip-unneeded "$file"
    done
}

build_linux() {
    "$root/scripts/install-packages.sh" build package
    if [ "$cpu" = aarch64 ]; then
        "$root/scripts/install-arm64-packages.sh"
    fi

    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
        echo "package: configuring $build_dir (the $linux_preset preset)"
        cmake --preset "$linux_preset" -B "$build_dir" >/dev/null
    fi

    echo "package: building the plug-in, the app, the renderer and the icon in $build_dir"
    cmake --build "$build_dir" --parallel "$jobs" --target \
        BrasslingGuitar_VST3 BrasslingGuitar_LV2 BrasslingGuitar_Standalone \
        brassling-render brassling_desktop_icon BrasslingGuitar_Presets -- --quiet
}

# The factory presets as the Linux build installs them, staged into FOLDER
# (for the Windows packages, which lay them out as Windows hosts look for them).
stage_linux_presets() {
    local staged="$build_dir/package/presets"
    rm -rf "$staged" "$1"
    stage_components "$build_dir" "" "$staged" presets
    mkdir -p "$(dirname "$1")"
    mv "$staged/$(layout_value "$build_dir" brassling_install_presets_dir)" "$1"
    rm -rf "$staged"
}

# The framework's window code loads the X11 client libraries by name when the
# first window opens (libX11.so.6, libXext.so.6, libXcursor.so.1,
# libXinerama.so.1, libXrandr.so.2), so no dependency computation sees them;
# without them the app cannot start. Its other by-name libraries are left to
# the user: libjack.so.0 only for JACK (jackd2 is suggested), libXss.so.1 only
# to pause a screen saver, which nothing here asks for; libXrender and libcurl
# are not compiled in.
opened_by_name=(libx11-6 libxext6 libxcursor1 libxinerama1 libxrandr2)

# Appends the packages of the libraries opened by name to a Depends list,
# each once.
with_libraries_opened_by_name() {
    local depends="$1" package
    for package in "${opened_by_name[@]}"; do
        if ! grep -qE "(^|, )$package( |,|$)" <<<"$depends"; then
            depends="$depends, $package"
        fi
    done
    echo "$depends"
}

make_deb() {
    local stage="$build_dir/package/deb" name="brassling-guitar"
    local deb="$dist_dir/${name}_${version}_${deb_architecture}.deb"
    local doc="$stage/usr/share/doc/$name"
    echo "package: staging $deb"
    rm -rf "$stage"
    mkdir -p "$stage/DEBIAN" "$doc"
    stage_components "$build_dir" "$stage" /usr "${linux_components[@]}"
    cp "$root/packaging/debian/copyright" "$doc/copyright"
    mkdir -p "$stage/usr/share/lintian/overrides"
    cp "$root/packaging/debian/lintian-overrides" "$stage/usr/share/lintian/overrides/$name"
    gzip -9n <"$root/packaging/debian/changelog" >"$doc/changelog.gz"
    # Debian's manual pages are compressed.
    local page
    for page in "$stage/usr/share/man/man1/"*.1; do
        gzip -9n "$page"
    done

    local binaries=("$stage/usr/bin/brassling-guitar" "$stage/usr/bin/brassling-render"
        "$stage/usr/lib/vst3/Brassling Guitar.vst3/Contents/$cpu-linux/Brassling Guitar.so"
        "$stage/usr/lib/lv2/Brassling Guitar.lv2/libBrassling Guitar.so")
    strip_binaries "${binaries[@]}"
    normalise_modes "$stage" "$stage/usr/bin/brassling-guitar" "$stage/usr/bin/brassling-render"

    echo "package: computing the dependencies from the binaries"
    local scratch="$build_dir/package/shlibdeps"
    rm -rf "$scratch"
    mkdir -p "$scratch/debian"
    printf 'Source: %s\n\nPackage: %s\nArchitecture: %s\n' "$name" "$name" "$deb_architecture" >"$scratch/debian/control"
    local depends
    # For the package's architecture: its libraries and their packages' symbols.
    depends="$(cd "$scratch" && dpkg-architecture -a "$deb_architecture" -c dpkg-shlibdeps -O "${binaries[@]/#/-e}" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')"
    [ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
    depends="$(with_libraries_opened_by_name "$depends")"

    local size
    size="$(installed_size_kib "$stage/usr")"
    sed -e "s|@VERSION@|$version|" -e "s|@ARCHITECTURE@|$deb_architecture|" -e "s|@INSTALLED_SIZE@|$size|" -e "s|@DEPENDS@|$depends|" \
        "$root/packaging/debian/control.in" >"$stage/DEBIAN/control"
    (cd "$stage" && find usr -type f | LC_ALL=C sort | xargs -d '\n' md5sum) >"$stage/DEBIAN/md5sums"
    chmod 644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"
    stamp_tree "$stage"

    echo "package: writing $deb"
    dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
}

# The archive's own README, for its processor.
write_archive_readme() {
    local processor system
    if [ "$cpu" = aarch64 ]; then
        processor="64-bit ARM, aarch64" system="ARM"
    else
        processor="x86-64" system="x86"
    fi
    local title="Brassling Guitar $version for Linux ($processor)"
    sed -e "s|@PROCESSOR@|$processor|" -e "s|@UNDERLINE@|$(printf '%*s' "${#title}" '' | tr ' ' =)|" \
        -e "s|@SYSTEM@|$system|" -e "s|@DEB_ARCHITECTURE@|$deb_architecture|" -e "s|@VERSION@|$version|g" \
        "$root/packaging/linux/README" >"$1"
}

make_tarball() {
    local top="BrasslingGuitar-$version-linux-$cpu"
    local stage="$build_dir/package/tar" archive="$dist_dir/$top.tar.gz"
    echo "package: staging $archive"
    rm -rf "$stage"
    stage_archive_tree "$build_dir" "$stage/$top"
    # The archive's own README: the repository's speaks of scripts it does not hold.
    cp "$root/LICENSE" "$root/packaging/linux/install.sh" "$stage/$top/"
    write_archive_readme "$stage/$top/README"

    strip_binaries "$stage/$top/bin/brassling-guitar" "$stage/$top/bin/brassling-render" \
        "$stage/$top/Brassling Guitar.vst3/Contents/$cpu-linux/Brassling Guitar.so" \
        "$stage/$top/Brassling Guitar.lv2/libBrassling Guitar.so"
    normalise_modes "$stage" "$stage/$top/bin/brassling-guitar" "$stage/$top/bin/brassling-render" "$stage/$top/install.sh"
    stamp_tree "$stage"

    echo "package: writing $archive"
    tar --sort=name --format=gnu --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" \
        -C "$stage" -cf - "$top" | gzip -9n >"$archive"
}

make_windows_zip() {
    if ! $windows_prebuilt; then
        if [ ! -x "$root/scripts/build-windows.sh" ]; then
            echo "package: the Windows zip is skipped (scripts/build-windows.sh is absent)"
            return
        fi
        "$root/scripts/build-windows.sh"
    fi
    "$root/scripts/install-packages.sh" package

    version="$(layout_value "$windows_build_dir" brassling_version)"
    local top="BrasslingGuitar-$version-windows-x64"
    local stage="$build_dir/package/zip" archive="$dist_dir/$top.zip"
    echo "package: staging $archive from $windows_build_dir"
    rm -rf "$stage"
    mkdir -p "$stage/$top"

    # The renderer finds the module beside itself, so the unpacked folder
    # works as it is; installing means copying the bundle to Common Files\VST3.
    stage_components "$windows_build_dir" "" "$stage/$top" vst3 app renderer
    # The presets come from the Linux build, made here when it has none.
    if [ ! -d "$build_dir/presets/vst3" ]; then
        build_linux
    fi
    # Laid out as under C:\ProgramData, where Windows hosts look for them.
    stage_linux_presets "$stage/$top/$(layout_value "$windows_build_dir" brassling_install_presets_dir)"
    cp "$root/README.md" "$root/LICENSE" "$stage/$top/"
    normalise_modes "$stage"
    stamp_tree "$stage"

    echo "package: writing $archive"
    rm -f "$archive"
    (cd "$stage" && find "$top" -print | LC_ALL=C sort | zip -X -q -9 "$archive" -@)
}

# A relative Unix path as NSIS writes a Windows one: backslashes, and "$"
# doubled so that no part of a name is read as a variable.
nsis_path() {
    local path="${1//\//\\}"
    echo "${path//\$/\$\$}"
}

# Appends to INSTALL the NSIS lines that copy every file under FOLDER to
# TARGET (a folder in NSIS's terms), and to REMOVE and REMOVE_FOLDERS the
# lines that delete exactly those files and then their folders below TARGET,
# deepest first (RMDir leaves a folder that still holds anything).
nsis_file_lists() {
    local folder="$1" target="$2" install="$3" remove="$4" remove_folders="$5"
    local directory relative file
    while IFS= read -r directory; do
        relative="$(nsis_path "${directory#"$folder"}")"
        printf '    SetOutPath "%s%s"\n' "$target" "$relative" >>"$install"
        while IFS= read -r file; do
            printf '    File "%s"\n' "${file//\$/\$\$}" >>"$install"
            printf '    Delete "%s%s\\%s"\n' "$target" "$relative" "$(nsis_path "$(basename "$file")")" >>"$remove"
        done < <(find "$directory" -maxdepth 1 -type f | LC_ALL=C sort)
    done < <(find "$folder" -type d | LC_ALL=C sort)
    while IFS= read -r directory; do
        printf '    RMDir "%s%s"\n' "$target" "$(nsis_path "${directory#"$folder"}")" >>"$remove_folders"
    done < <(find "$folder" -mindepth 1 -type d | LC_ALL=C sort -r)
}

make_windows_installer() {
    "$root/scripts/install-packages.sh" installer

    local name="BrasslingGuitar-$version-windows-x64-setup.exe"
    local stage="$build_dir/package/setup" installer="$dist_dir/$name"
    local presets_target='$APPDATA\VST3 Presets\VORQ\Brassling Guitar'
    echo "package: staging $installer from $windows_build_dir"
    rm -rf "$stage"
    # Where the installer puts them: the bundle into Common Files\VST3, the
    # app and the renderer (with the licence) into its own folder.
    stage_components "$windows_build_dir" "" "$stage/vst3" vst3
    stage_components "$windows_build_dir" "" "$stage/app" app renderer
    cp "$root/LICENSE" "$stage/app/"
    # The zip, made first, has made sure the Linux build's presets exist.
    stage_linux_presets "$stage/presets"
    normalise_modes "$stage"
    stamp_tree "$stage"

    local lists="$build_dir/package/setup-files.nsh"
    local install="$lists.install" remove="$lists.remove" remove_folders="$lists.folders"
    : >"$install"
    : >"$remove"
    : >"$remove_folders"
    nsis_file_lists "$stage/vst3" '$COMMONFILES64\VST3' "$install" "$remove" "$remove_folders"
    nsis_file_lists "$stage/app" '$INSTDIR' "$install" "$remove" "$remove_folders"
    nsis_file_lists "$stage/presets" "$presets_target" "$install" "$remove" "$remove_folders"
    # The vendor's and the presets' shared folders go only when empty.
    printf '    RMDir "%s"\n' "$presets_target" '$APPDATA\VST3 Presets\VORQ' '$APPDATA\VST3 Presets' >>"$remove_folders"
    {
        echo "; Written by scripts/package.sh: what the installer copies and the uninstaller removes."
        echo "!macro BRASSLING_INSTALL_FILES"
        cat "$install"
        echo "!macroend"
        echo "!macro BRASSLING_UNINSTALL_FILES"
        cat "$remove" "$remove_folders"
        echo "!macroend"
    } >"$lists"
    rm -f "$install" "$remove" "$remove_folders"

    local size
    size="$(installed_size_kib "$stage")"
    echo "package: writing $installer"
    rm -f "$installer"
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DOUTFILE="$installer" \
        -DLICENSE_FILE="$root/LICENSE" -DFILES_NSH="$lists" -DESTIMATED_SIZE="$size" \
        "$root/packaging/windows/installer.nsi" >"$build_dir/package/makensis.log" \
        || { cat "$build_dir/package/makensis.log" >&2; exit 1; }
}

if $make_linux; then
    build_linux
    version="$(layout_value "$build_dir" brassling_version)"
    make_deb
    make_tarball
fi
if $make_windows; then
    make_windows_zip
    make_windows_installer
fi
echo "package: done; the packages are in $dist_dir"
