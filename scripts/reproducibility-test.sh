#!/usr/bin/env bash
# Packages the sources twice and requires byte-identical packages (the .deb
# and the Linux archive, for x86-64 and for 64-bit ARM, the Windows zip and
# the Windows installer); diffoscope shows any difference. Also requires
# lintian to find no error in the .debs, the Linux binaries to need no more
# of the system than every system they are for has (scripts/check-linking.sh),
# and the archive's install.sh to install and uninstall without a trace.
#
# The first packages come from the test build in build/ (built by
# scripts/test.sh before this runs, or here with the release preset), the
# second from a clean clone of the same sources in a folder of another name
# and depth, which builds only the packaged targets, with the release preset.
# A clean clone of the committed tree and the working tree it came from give
# the same bytes: the clone carries uncommitted changes to tracked files too
# (git stash create), so a developer's build compares with its own sources.
#
# The clone lies on another file system than the test build where the machine
# has one (a tmpfs, as /dev/shm is, or as /tmp is on many containers and CI
# runners): the same commit must give the same bytes on any file system.
#
#   BRASSLING_REPRO_WINDOWS=0   the Linux packages alone (where the framework
#                         cannot build for Windows: JUCE 8, Debian 13's)
#   BRASSLING_REPRO_DIR   where the clone goes (default: a fresh temporary folder
#                         on /dev/shm when that is a tmpfs with room, elsewhere
#                         in the temporary folder; removed after)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/staging.sh"

"$root/scripts/install-packages.sh" build package

if [ -n "${BRASSLING_REPRO_DIR:-}" ]; then
    work="$BRASSLING_REPRO_DIR"
    rm -rf "$work"
    mkdir -p "$work"
else
    # The clone's three builds take about 1 GB.
    if [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 { print $4 }')" -gt 4000000 ]; then
        work="$(mktemp -d /dev/shm/brassling-repro.XXXXXX)"
    else
        work="$(mktemp -d)"
    fi
    trap 'rm -rf "$work"' EXIT
fi
echo "reproducibility: the test build lies on $(stat -f -c %T "$root"), the clean clone on $(stat -f -c %T "$work")"

# Both packagings stamp the files with the last commit's date, whatever
# commit the clone is checked out at.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH

sources_commit="$(git -C "$root" stash create)"
sources_commit="${sources_commit:-$(git -C "$root" rev-parse HEAD)}"
clone="$work/second-place/deeper/brassling-guitar-copy"

# Runs the packaging of one tree into a dist folder of its own, its log kept.
package_tree() {
    local tree="$1" label="$2"
    echo "reproducibility: packaging the $label"
    local TIMEFORMAT="reproducibility: the $label took %R s, %U s user and %S s system CPU"
    # No compiler launcher that could hand one build the other's objects.
    time env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
        BRASSLING_DIST_DIR="$work/${label// /-}-dist" "$tree/scripts/package.sh" --linux >"$work/${label// /-}.log" 2>&1 \
        || { tail -n 30 "$work/${label// /-}.log" >&2; echo "reproducibility: the $label packaging failed" >&2; exit 1; }
    # The arm64 packages, from the tree's arm64 cross build (build-arm64/).
    time env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
        BRASSLING_DIST_DIR="$work/${label// /-}-dist" "$tree/scripts/package.sh" --arm64 >"$work/${label// /-}-arm64.log" 2>&1 \
        || { tail -n 30 "$work/${label// /-}-arm64.log" >&2; echo "reproducibility: the $label arm64 packaging failed" >&2; exit 1; }
}

# The Windows packages of one tree, from its own cross build, into the same
# dist folder as its Linux ones. The test build's is the Windows tests' build
# (made here when it is not there yet); the clone builds only the packaged
# targets, linking the MinGW libraries the test build links (built once from
# Debian's sources by scripts/build-windows-libs.sh), so what is compared is
# what the product's own build makes.
package_windows_tree() {
    local tree="$1" label="$2"
    local log="$work/${label// /-}-windows.log"
    echo "reproducibility: packaging the $label for Windows"
    local TIMEFORMAT="reproducibility: the $label for Windows took %R s, %U s user and %S s system CPU"
    time {
        if [ "$tree" = "$root" ]; then
            "$root/scripts/build-windows.sh" >"$log" 2>&1
        else
            seed_windows_libraries "$tree"
            (cd "$tree" && cmake --preset windows >"$log" 2>&1 &&
                cmake --build --preset windows --parallel "$jobs" \
                    --target BrasslingGuitar_VST3 BrasslingGuitar_Standalone brassling-render >>"$log" 2>&1)
        fi &&
            env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
                BRASSLING_DIST_DIR="$work/${label// /-}-dist" "$tree/scripts/package.sh" --windows-from "$tree/build-windows" >>"$log" 2>&1
    } || { tail -n 30 "$log" >&2; echo "reproducibility: the $label's Windows packaging failed" >&2; exit 1; }
}

# The test build's MinGW libraries, copied into a clone with the paths their
# CMake and pkg-config files hold made the clone's.
seed_windows_libraries() {
    local tree="$1" from="$root/build-windows/deps/prefix" to="$1/build-windows/deps/prefix"
    rm -rf "$to"
    mkdir -p "$(dirname "$to")"
    cp -a "$from" "$to"
    grep -rlZF "$from" "$to" | xargs -0 -r sed -i "s|$from|$to|g"
}

with_windows=true
[ "${BRASSLING_REPRO_WINDOWS:-1}" != 0 ] || with_windows=false

package_tree "$root" "test build"
if $with_windows; then
    package_windows_tree "$root" "test build"
fi

version="$(layout_value "$root/build" brassling_version)"
packages=("brassling-guitar_${version}_amd64.deb" "BrasslingGuitar-$version-linux-x86_64.tar.gz")
arm64_packages=("brassling-guitar_${version}_arm64.deb" "BrasslingGuitar-$version-linux-aarch64.tar.gz")

echo "reproducibility: cloning $sources_commit into $clone"
git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" fetch -q "$root" "$sources_commit"
git -C "$clone" checkout -q --detach "$sources_commit"
package_tree "$clone" "clean clone"
if $with_windows; then
    package_windows_tree "$clone" "clean clone"
    packages+=("BrasslingGuitar-$version-windows-x64.zip" "BrasslingGuitar-$version-windows-x64-setup.exe")
else
    echo "reproducibility: the Windows packages are left out (BRASSLING_REPRO_WINDOWS=0)"
fi

differing=0
for package in "${packages[@]}" "${arm64_packages[@]}"; do
    first="$work/test-build-dist/$package" second="$work/clean-clone-dist/$package"
    if cmp -s "$first" "$second"; then
        echo "reproducibility: $package is identical ($(sha256sum <"$first" | cut -c1-16)...)"
    else
        differing=1
        echo "reproducibility: $package DIFFERS between the test build and the clean clone" >&2
        # At most a few minutes: it disassembles whole programs, the Windows ones slowly.
        timeout 300 diffoscope --text "$work/$package.diffoscope.txt" "$first" "$second" || true
        head -n 60 "$work/$package.diffoscope.txt" >&2
    fi
done

for deb in "${packages[0]}" "${arm64_packages[0]}"; do
    echo "reproducibility: lintian on $deb"
    lintian_log="$work/lintian-$deb.txt"
    lintian "$work/test-build-dist/$deb" >"$lintian_log" 2>&1 || true
    if grep -q '^E: ' "$lintian_log"; then
        grep '^E: ' "$lintian_log" >&2
        echo "reproducibility: lintian found errors in $deb" >&2
        exit 1
    fi
    grep '^W: ' "$lintian_log" || true
done

# The libraries and symbol versions the Linux binaries need from the system.
# The release packages are made on Debian 12, the oldest release they are
# for; built on a newer release they need its C library and libstdc++ (and
# on JUCE 8 fontconfig), so the check applies to packages made on Debian 12.
if [ "$(debian_release)" = bookworm ]; then
    "$root/scripts/check-linking.sh" "$work/test-build-dist/${packages[1]}" "$work/test-build-dist/${arm64_packages[1]}"
else
    echo "reproducibility: the linking check is left out: the release packages are made on Debian 12, and built on $(debian_release) they need its libraries"
fi

echo "reproducibility: the archive's install.sh, installing and uninstalling for a user"
archive_home="$work/archive-home"
mkdir -p "$archive_home/unpacked"
tar -xzf "$work/test-build-dist/${packages[1]}" -C "$archive_home/unpacked"
archive_top="$(find "$archive_home/unpacked" -mindepth 1 -maxdepth 1 -type d)"
install_log="$work/archive-install.log"
# A preset the user saved where hosts save them, beside the factory ones,
# must outlive an update (installing again) and the uninstall.
(export HOME="$archive_home/home" XDG_DATA_HOME="" && mkdir -p "$HOME" &&
    presets="$HOME/.vst3/presets/VORQ/Brassling Guitar" &&
    "$archive_top/install.sh" && "$HOME/.local/bin/brassling-render" --help >/dev/null &&
    [ -f "$HOME/.local/share/man/man1/brassling-render.1" ] &&
    [ -n "$(find "$presets" -name '*.vstpreset')" ] &&
    echo "the user's own" >"$presets/My Own Sound.vstpreset" &&
    "$archive_top/install.sh" && [ -f "$presets/My Own Sound.vstpreset" ] &&
    "$archive_top/install.sh" --uninstall &&
    [ "$(ls "$presets")" = "My Own Sound.vstpreset" ] &&
    rm "$presets/My Own Sound.vstpreset" && rmdir "$presets" "$(dirname "$presets")") >"$install_log" 2>&1 \
    || { cat "$install_log" >&2; echo "reproducibility: the archive's install.sh failed" >&2; exit 1; }
left="$(cd "$archive_home/home" && find . -mindepth 1 \( -type f -o -type d \) | grep -vxE '\./\.(vst3|vst3/presets|lv2|local|local/bin|local/share|local/share/applications|local/share/icons|local/share/man)' || true)"
if [ -n "$left" ]; then
    echo "reproducibility: install.sh --uninstall left behind: $left" >&2
    exit 1
fi

if [ "$differing" -ne 0 ]; then
    echo "reproducibility: FAILED; the packages differ" >&2
    exit 1
fi
echo "reproducibility: passed"
