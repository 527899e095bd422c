#!/usr/bin/env bash
# Packages the sources twice and requires byte-identical packages (the .deb
# and the Linux archive, for x86-64 and for 64-bit ARM); diffoscope shows any
# difference. Also requires lintian to find no error in the .debs.
#
# The first packages come from the test build in build/ (built by
# scripts/test.sh before this runs, or here with the release preset), the
# second from a clean clone of the same sources in a folder of another name
# and depth, which builds only the packaged targets, with the release preset.
# A clean clone of the committed tree and the working tree it came from give
# the same bytes: the clone carries uncommitted changes to tracked files too
# (git stash create), so a developer's build compares with its own sources.
#
#   BRASSLING_REPRO_DIR   where the clone goes (default: a fresh temporary folder, removed after)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$root/scripts/install-packages.sh" build package

if [ -n "${BRASSLING_REPRO_DIR:-}" ]; then
    work="$BRASSLING_REPRO_DIR"
    rm -rf "$work"
    mkdir -p "$work"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi

# Both packagings stamp the files with the last commit's date, whatever
# commit the clone is checked out at.
SOURCE_DATE_EPOCH="$(git -C "$root" log -1 --format=%ct)"
export SOURCE_DATE_EPOCH

sources_commit="$(git -C "$root" stash create)"
sources_commit="${sources_commit:-$(git -C "$root" rev-parse HEAD)}"
clone="$work/second-place/deeper/brassling-guitar-copy"
packages=(brassling-guitar_1.0.0_amd64.deb BrasslingGuitar-1.0.0-linux-x86_64.tar.gz)
arm64_packages=(brassling-guitar_1.0.0_arm64.deb BrasslingGuitar-1.0.0-linux-aarch64.tar.gz)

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

package_tree "$root" "test build"

echo "reproducibility: cloning $sources_commit into $clone"
git clone -q --no-hardlinks "$root" "$clone"
git -C "$clone" fetch -q "$root" "$sources_commit"
git -C "$clone" checkout -q --detach "$sources_commit"
package_tree "$clone" "clean clone"

differing=0
for package in "${packages[@]}" "${arm64_packages[@]}"; do
    first="$work/test-build-dist/$package" second="$work/clean-clone-dist/$package"
    if cmp -s "$first" "$second"; then
        echo "reproducibility: $package is identical ($(sha256sum <"$first" | cut -c1-16)...)"
    else
        differing=1
        echo "reproducibility: $package DIFFERS between the test build and the clean clone" >&2
        diffoscope --text "$work/$package.diffoscope.txt" "$first" "$second" || true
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

if [ "$differing" -ne 0 ]; then
    echo "reproducibility: FAILED; the packages differ" >&2
    exit 1
fi
echo "reproducibility: passed"
