#!/usr/bin/env bash
# Packages the committed sources twice, from two clean clones in folders of
# different names and depths, and requires byte-identical packages (the .deb
# and the Linux archive); diffoscope shows any difference. Also requires
# lintian to find no error in the .deb. Each clone builds only the packaged
# targets, in Release, without tests or benchmarks.
#
#   BRASSLING_REPRO_DIR   where the clones go (default: a fresh temporary folder, removed after)
#   BRASSLING_JOBS        parallel build jobs (default: all cores)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

"$root/scripts/setup.sh" --tests

if [ -n "${BRASSLING_REPRO_DIR:-}" ]; then
    work="$BRASSLING_REPRO_DIR"
    rm -rf "$work"
    mkdir -p "$work"
else
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
fi

commit="$(git -C "$root" rev-parse HEAD)"
first="$work/a/brassling"
second="$work/second-place/deeper/brassling-guitar-copy"
packages=(brassling-guitar_1.0.0_amd64.deb BrasslingGuitar-1.0.0-linux-x86_64.tar.gz)

# Each build compiles everything itself: no compiler launcher that could hand
# the second build the first one's objects.
package_clone() {
    local clone="$1" label="$2"
    echo "reproducibility: cloning $commit into $clone"
    git clone -q --no-hardlinks "$root" "$clone"
    git -C "$clone" checkout -q --detach "$commit"
    echo "reproducibility: packaging the $label clone"
    local TIMEFORMAT="reproducibility: the $label build took %R s, %U s user and %S s system CPU"
    time env -u CMAKE_C_COMPILER_LAUNCHER -u CMAKE_CXX_COMPILER_LAUNCHER \
        "$clone/scripts/package.sh" --linux >"$work/$label.log" 2>&1 \
        || { tail -n 30 "$work/$label.log" >&2; echo "reproducibility: the $label packaging failed" >&2; exit 1; }
}

package_clone "$first" first
package_clone "$second" second

differing=0
for package in "${packages[@]}"; do
    if cmp -s "$first/dist/$package" "$second/dist/$package"; then
        echo "reproducibility: $package is identical ($(sha256sum <"$first/dist/$package" | cut -c1-16)...)"
    else
        differing=1
        echo "reproducibility: $package DIFFERS between the two clones" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope --text "$work/$package.diffoscope.txt" "$first/dist/$package" "$second/dist/$package" || true
            head -n 60 "$work/$package.diffoscope.txt" >&2
        fi
    fi
done

echo "reproducibility: lintian on the .deb"
lintian_log="$work/lintian.txt"
lintian "$first/dist/${packages[0]}" >"$lintian_log" 2>&1 || true
if grep -q '^E: ' "$lintian_log"; then
    grep '^E: ' "$lintian_log" >&2
    echo "reproducibility: lintian found errors in the .deb" >&2
    exit 1
fi
grep '^W: ' "$lintian_log" || true

if [ "$differing" -ne 0 ]; then
    echo "reproducibility: FAILED; the packages differ" >&2
    exit 1
fi
echo "reproducibility: passed"
