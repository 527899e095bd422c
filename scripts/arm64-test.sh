#!/usr/bin/env bash
# Cross-builds the 64-bit ARM Linux plug-in and tests it under QEMU (the
# arm64 preset), on this x86-64 machine: the suites that build for arm64
# (cmake/Arm64Tests.cmake), the arm64 renders against the x86-64 ones, the
# hosted editor on a virtual display, the object code without fused
# multiply-add; then the arm64 packages, the renderer installed from the
# archive finding the installed module and rendering the bundled clip.
# Exits non-zero if any fails.
#
# Every arm64 program is started through qemu-aarch64-static explicitly,
# never through a binfmt_misc handler, which the machine may not have.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/staging.sh"

build_dir="$root/build-arm64"
emulator=(timeout --kill-after=10 300 qemu-aarch64-static -L /)

"$root/scripts/install-packages.sh" arm64-test
"$root/scripts/build-arm64.sh"

# The x86-64 renders the arm64 ones are compared with.
"$root/scripts/render-references.sh" "$build_dir/linux-renders"

echo "arm64-test: running the arm64 suites under QEMU"
with_display ctest --preset arm64 --parallel "$jobs"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

echo "arm64-test: packaging the arm64 build"
BRASSLING_DIST_DIR="$work/dist" "$root/scripts/package.sh" --arm64 >"$work/package.log" 2>&1 \
    || { tail -n 30 "$work/package.log" >&2; exit 1; }
version="$(layout_value "$build_dir" brassling_version)"
deb="$work/dist/brassling-guitar_${version}_arm64.deb"
archive="$work/dist/BrasslingGuitar-$version-linux-aarch64.tar.gz"

architecture="$(dpkg-deb --field "$deb" Architecture)"
if [ "$architecture" != arm64 ]; then
    echo "arm64-test: the .deb's Architecture is '$architecture', not arm64" >&2
    exit 1
fi
echo "arm64-test: the .deb: Architecture $architecture; Depends $(dpkg-deb --field "$deb" Depends)"
echo "arm64-test: the .deb's binaries:"
dpkg-deb -x "$deb" "$work/deb-root"
find "$work/deb-root" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) -print0 | LC_ALL=C sort -z \
    | xargs -0 file --brief | sed 's/^/  /'
if find "$work/deb-root" -type f \( -name '*.so' -o -path '*/usr/bin/*' \) -print0 \
    | xargs -0 file --brief | grep -v 'ELF 64-bit LSB .*ARM aarch64' >&2; then
    echo "arm64-test: the .deb holds a binary that is not aarch64" >&2
    exit 1
fi

echo "arm64-test: installing the archive for a user of its own, and rendering with the installed renderer"
home="$work/home"
mkdir -p "$home" "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
HOME="$home" "$work/unpacked/BrasslingGuitar-$version-linux-aarch64/install.sh" >/dev/null
render_log="$work/render.log"
HOME="$home" "${emulator[@]}" "$home/.local/bin/brassling-render" \
    "$root/testdata/fluidr3_nylon_scale_G.wav" "$work/brass.wav" >"$render_log" 2>&1 \
    || { cat "$render_log" >&2; echo "arm64-test: the installed renderer failed" >&2; exit 1; }
if ! grep -qF "$home/.vst3/Brassling Guitar.vst3" "$render_log" || [ ! -s "$work/brass.wav" ]; then
    cat "$render_log" >&2
    echo "arm64-test: the installed renderer did not use the installed module or wrote nothing" >&2
    exit 1
fi
sed 's/^/  /' "$render_log"
echo "arm64-test: passed"
