#!/usr/bin/env bash
# The Linux packages as a new user meets them, in fresh minimal roots of
# Debian 12 (bookworm) and 13 (trixie): debootstrap's minimal base and
# nothing else, the package sources of the machine's own Debian mirror.
#
# In each release the .deb is installed with apt, which must bring every
# library it needs (its Recommends included, as apt does by default); then
# the renderer renders the bundled clip with the installed module, the app
# without a display says so and exits with status 1, and on a virtual display
# it comes up with its window, whose picture is kept, and quits cleanly on
# Ctrl-C. In a second fresh root of each release the archive's install.sh
# installs for the user, with the libraries its README names, and its
# renderer renders the same clip. Every render must equal the first
# release's within 1e-6. Needs root (chroot; through sudo for a user who is
# not root) and the mirror.
#
#   scripts/pristine-root-test.sh [--package] [RELEASE...]     default: bookworm trixie
#
# --package first makes the Linux packages from the build in build/
# (scripts/package.sh --linux), as the test command does.
#
#   BRASSLING_ROOTS_DIR      where the roots go, each release's debootstrapped
#                            base kept for the next run (default: /var/tmp/brassling-roots)
#   BRASSLING_PRISTINE_OUT   where the renders, the pictures and the logs go
#                            (default: build/pristine-root)
#   BRASSLING_DIST_DIR       the packages (default: dist)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/debian-root.sh"
source "$root/scripts/staging.sh"

make_packages=false
if [ "${1:-}" = --package ]; then
    make_packages=true
    shift
fi
releases=("$@")
[ ${#releases[@]} -gt 0 ] || releases=(bookworm trixie)
dist_dir="${BRASSLING_DIST_DIR:-$root/dist}"
roots="${BRASSLING_ROOTS_DIR:-/var/tmp/brassling-roots}"
out="${BRASSLING_PRISTINE_OUT:-$root/build/pristine-root}"

fail() {
    echo "pristine root: FAILED: $*" >&2
    exit 1
}

# debootstrap and chroot need root: a user who is not runs this through sudo,
# as the package installs do.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=BRASSLING_JOBS,BRASSLING_ROOTS_DIR,BRASSLING_PRISTINE_OUT,BRASSLING_DIST_DIR "$0" "$@"
fi
if $make_packages; then
    mkdir -p "$out"
    BRASSLING_DIST_DIR="$dist_dir" "$root/scripts/package.sh" --linux >"$out/package.log" 2>&1 \
        || { tail -n 30 "$out/package.log" >&2; fail "packaging failed"; }
fi
# The packages of the version the build in build/ was configured for.
version="$(layout_value "$root/build" brassling_version)"
deb="$dist_dir/brassling-guitar_${version}_amd64.deb"
archive="$dist_dir/BrasslingGuitar-$version-linux-x86_64.tar.gz"
for package in "$deb" "$archive"; do
    [ -f "$package" ] || fail "no $package; run scripts/package.sh --linux first"
done
"$root/scripts/install-packages.sh" pristine test
mkdir -p "$out"

xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    remove_debian_roots
}
trap cleanup EXIT

# A display for the app: a virtual server on the host, which the roots reach
# through its abstract socket (a chroot shares it with the host). Xvfb picks
# a free display number itself and tells it once it is ready, so two runs on
# one machine never take the same one.
display_fifo="$out/xvfb-display.fifo"
rm -f "$display_fifo"
mkfifo "$display_fifo"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 60 display_number <"$display_fifo" || fail "Xvfb did not start"
rm -f "$display_fifo"

# The packages apt installs in a root for a command, and the names of those
# it pulled in beside what it was asked for.
apt_install() {
    local target="$1" before after
    shift
    before="$(in_debian_root "$target" dpkg-query -W -f '${Package}\n' | sort)"
    in_debian_root "$target" apt-get -qq update >"$target/tmp/apt-update.log" 2>&1 \
        || { cat "$target/tmp/apt-update.log" >&2; return 1; }
    in_debian_root "$target" DEBIAN_FRONTEND=noninteractive apt-get -qq install -y "$@" >"$target/tmp/apt.log" 2>&1 \
        || { cat "$target/tmp/apt.log" >&2; return 1; }
    after="$(in_debian_root "$target" dpkg-query -W -f '${Package}\n' | sort)"
    comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' '
}

# Renders the bundled clip in a root with a renderer there; the render is
# kept as OUT_NAME.wav.
render_clip() {
    local target="$1" renderer="$2" expected_module="$3" out_name="$4" output
    cp "$root/testdata/fluidr3_nylon_scale_G.wav" "$target/tmp/guitar.wav"
    output="$(in_debian_root "$target" "$renderer" --set mix=70 /tmp/guitar.wav /tmp/brass.wav 2>&1)" \
        || fail "the renderer failed: $output"
    echo "$output" | sed 's/^/  /'
    grep -qF "plug-in: $expected_module " <<<"$output" || fail "the renderer did not use $expected_module"
    cp "$target/tmp/brass.wav" "$out/$out_name.wav"
}

# Two 24-bit WAV files of the same length whose samples differ by at most
# 1e-6 of full scale; prints the largest difference.
compare_renders() {
    python3 - "$1" "$2" <<'EOF'
import sys, wave
def samples(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 3, path + ": not 24-bit"
        data = w.readframes(w.getnframes())
    return [int.from_bytes(data[i:i + 3], "little", signed=True) / 8388608.0 for i in range(0, len(data), 3)]
a, b = samples(sys.argv[1]), samples(sys.argv[2])
if len(a) != len(b):
    sys.exit(f"lengths differ: {len(a)} and {len(b)} samples")
differing = sum(1 for x, y in zip(a, b) if x != y)
largest = max((abs(x - y) for x, y in zip(a, b)), default=0.0)
print(f"{differing} of {len(a)} samples differ, by at most {largest:.3g}")
sys.exit(0 if largest <= 1e-6 else 1)
EOF
}

app_without_display() {
    local target="$1" status=0 output
    output="$(in_debian_root "$target" brassling-guitar 2>&1)" || status=$?
    echo "$output" | sed 's/^/  /'
    [ "$status" -eq 1 ] || fail "expected exit status 1 with no display, got $status"
}

# The app on the virtual display: its window must come up and stay up, its
# picture is kept as OUT_NAME.png, and Ctrl-C must end it cleanly.
app_on_display() {
    local target="$1" out_name="$2" status=0 window
    # exec all the way down: the process started here is the app itself.
    (exec chroot "$target" env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 DISPLAY=":$display_number" \
        brassling-guitar >"$target/tmp/app.log" 2>&1) &
    local app_pid=$!
    sleep 8
    kill -0 "$app_pid" 2>/dev/null || {
        wait "$app_pid" || status=$?
        cat "$target/tmp/app.log" >&2
        fail "the app ended by itself within 8 s (status $status)"
    }
    window="$(xwininfo -display ":$display_number" -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Brassling Guitar".*/\1/p' | head -n 1)"
    [ -n "$window" ] || fail "no window named Brassling Guitar on :$display_number"
    xwd -display ":$display_number" -id "$window" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$out/$out_name.png" \
        || fail "could not read the app's window"
    echo "  the app's window: $out/$out_name.png"
    # Ctrl-C, as a user in a terminal would.
    kill -INT "$app_pid"
    wait "$app_pid" || status=$?
    [ "$status" -eq 0 ] || { cat "$target/tmp/app.log" >&2; fail "the app did not quit cleanly on Ctrl-C (status $status)"; }
}

try_deb() {
    local release="$1" target="$roots/$1-deb" pulled
    make_debian_root "$release" "$target"
    cp "$deb" "$target/tmp/"
    echo "pristine root ($release): apt-get install ./$(basename "$deb")"
    pulled="$(apt_install "$target" "/tmp/$(basename "$deb")")" || fail "apt could not install the package"
    echo "  apt installed $(wc -w <<<"$pulled") packages: $pulled"
    local needed
    for needed in brassling-guitar fontconfig-config fonts-dejavu-core; do
        grep -qw -- "$needed" <<<"$pulled" || fail "$needed was not installed"
    done

    echo "pristine root ($release): brassling-render with the installed module"
    render_clip "$target" brassling-render "/usr/lib/vst3/Brassling Guitar.vst3" "render-$release-deb"
    echo "pristine root ($release): brassling-guitar with no display"
    app_without_display "$target"
    echo "pristine root ($release): brassling-guitar on display :$display_number"
    app_on_display "$target" "app-$release"
    remove_debian_roots
}

# The archive's README names these for Debian (apt takes the one package
# that provides a name a release renamed, as trixie's libasound2t64).
archive_libraries=(libasound2 libfreetype6 zlib1g libexpat1 libstdc++6 libx11-6 libxext6 libxcursor1
    libxinerama1 libxrandr2 fontconfig-config fonts-dejavu-core)

try_archive() {
    local release="$1" target="$roots/$1-archive" pulled top
    make_debian_root "$release" "$target"
    echo "pristine root ($release): the archive's install.sh, for the user"
    pulled="$(apt_install "$target" "${archive_libraries[@]}")" || fail "apt could not install the archive's libraries"
    echo "  apt installed $(wc -w <<<"$pulled") packages for it"
    tar -xzf "$archive" -C "$target/tmp"
    top="/tmp/$(basename "$archive" .tar.gz)"
    in_debian_root "$target" "$top/install.sh" >"$out/install-$release.log" 2>&1 \
        || { cat "$out/install-$release.log" >&2; fail "install.sh failed"; }
    echo "pristine root ($release): the archive's renderer"
    render_clip "$target" /root/.local/bin/brassling-render "/root/.vst3/Brassling Guitar.vst3" "render-$release-archive"
    remove_debian_roots
}

started=$SECONDS
first_render=""
for release in "${releases[@]}"; do
    release_started=$SECONDS
    try_deb "$release"
    try_archive "$release"
    first_render="${first_render:-$out/render-$release-deb.wav}"
    for render in "$out/render-$release-deb.wav" "$out/render-$release-archive.wav"; do
        comparison="$(compare_renders "$first_render" "$render")" \
            || fail "$render differs from $first_render by more than 1e-6: $comparison"
        echo "pristine root ($release): $(basename "$render") against $(basename "$first_render"): $comparison"
    done
    echo "pristine root ($release): passed in $((SECONDS - release_started)) s"
done
echo "pristine root: passed (${releases[*]}) in $((SECONDS - started)) s; renders and pictures in $out"
