#!/usr/bin/env bash
# The .deb as a new user meets it: installed with apt into a pristine Debian
# 12 root (debootstrap's minimal base and nothing else), where it must bring
# every library it needs. Then, in that root: the renderer renders the bundled
# clip with the installed module, the app without a display says so and exits
# with status 1, and on a display it comes up, stays up and quits cleanly on
# Ctrl-C. Needs root (chroot) and the network (debootstrap, apt).
#
#   scripts/pristine-root-test.sh [DEB]     default: dist/brassling-guitar_VERSION_amd64.deb
#
#   BRASSLING_PRISTINE_BASE   the debootstrapped base, made once (default: /srv/pristine-root.base)
#   BRASSLING_PRISTINE_ROOT   the root each run installs into, made anew from the base
#                             (default: /srv/pristine-root)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

version="$(sed -n 's/^project (BrasslingGuitar VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$(realpath "${1:-$root/dist/brassling-guitar_${version}_amd64.deb}")"
base="${BRASSLING_PRISTINE_BASE:-/srv/pristine-root.base}"
target="${BRASSLING_PRISTINE_ROOT:-/srv/pristine-root}"

fail() {
    echo "pristine root: FAILED: $*" >&2
    exit 1
}

[ "$(id -u)" -eq 0 ] || fail "run as root (chroot)"
[ -f "$deb" ] || fail "no $deb; run scripts/package.sh --linux first"
"$root/scripts/install-packages.sh" pristine test

if [ ! -x "$base/usr/bin/apt-get" ]; then
    echo "pristine root: debootstrapping Debian 12 (minbase) into $base"
    rm -rf "$base"
    debootstrap --variant=minbase bookworm "$base" http://deb.debian.org/debian >"$base.log" 2>&1 \
        || { tail -n 20 "$base.log" >&2; fail "debootstrap failed"; }
fi

echo "pristine root: a fresh copy of the base in $target"
rm -rf "$target"
cp -a "$base" "$target"
# The machine's own package sources and name service, nothing else of it.
cp /etc/resolv.conf "$target/etc/resolv.conf"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    rm -f "$target/etc/apt/sources.list"
    cp /etc/apt/sources.list.d/debian.sources "$target/etc/apt/sources.list.d/"
fi

xvfb_pid=""
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    umount "$target/dev/pts" "$target/dev" "$target/proc" 2>/dev/null || true
}
trap cleanup EXIT
mount -t proc proc "$target/proc"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"

# Runs a command in the root with an empty environment but for PATH, HOME
# and what is passed.
in_root() {
    chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}

before="$(in_root dpkg-query -W -f '${Package}\n' | sort)"
cp "$deb" "$target/tmp/"
echo "pristine root: apt install ./$(basename "$deb")"
in_root apt-get -qq update
in_root env DEBIAN_FRONTEND=noninteractive apt-get -qq install -y "/tmp/$(basename "$deb")" >/dev/null \
    || fail "apt could not install the package"
after="$(in_root dpkg-query -W -f '${Package}\n' | sort)"
pulled="$(comm -13 <(echo "$before") <(echo "$after") | grep -vx brassling-guitar | tr '\n' ' ')"
echo "pristine root: apt pulled in $(wc -w <<<"$pulled") packages: $pulled"

echo "pristine root: brassling-render with the installed module"
cp "$root/testdata/fluidr3_nylon_scale_G.wav" "$target/tmp/guitar.wav"
output="$(in_root brassling-render --set mix=70 /tmp/guitar.wav /tmp/brass.wav 2>&1)" \
    || fail "the renderer failed: $output"
echo "$output" | sed 's/^/  /'
grep -qxF "plug-in: /usr/lib/vst3/Brassling Guitar.vst3 (found in /usr/lib/vst3)" <<<"$output" \
    || fail "the renderer did not use the installed module"

echo "pristine root: brassling-guitar with no display"
status=0
output="$(in_root brassling-guitar 2>&1)" || status=$?
echo "$output" | sed 's/^/  /'
[ "$status" -eq 1 ] || fail "expected exit status 1 with no display, got $status"

# A display for the app: a virtual server on the host, at a number far from
# the ones the host's own runs use. The root reaches it through its abstract
# socket, which a chroot shares with the host.
display_number=200
while [ -e "/tmp/.X$display_number-lock" ]; do
    display_number=$((display_number + 1))
done
Xvfb ":$display_number" -nolisten tcp -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb_pid=$!
sleep 2
kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start on :$display_number"

echo "pristine root: brassling-guitar on display :$display_number"
# exec all the way down: the process started here is the app itself.
(exec chroot "$target" env -i PATH=/usr/bin:/bin HOME=/root LC_ALL=C.UTF-8 DISPLAY=":$display_number" \
    brassling-guitar >"$target/tmp/app.log" 2>&1) &
app_pid=$!
sleep 8
kill -0 "$app_pid" 2>/dev/null || {
    status=0
    wait "$app_pid" || status=$?
    cat "$target/tmp/app.log" >&2
    fail "the app ended by itself within 8 s (status $status)"
}
xwininfo -display ":$display_number" -root -tree | grep -qF '"Brassling Guitar"' \
    || fail "no window named Brassling Guitar on :$display_number"
# Ctrl-C, as a user in a terminal would.
kill -INT "$app_pid"
status=0
wait "$app_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$target/tmp/app.log" >&2; fail "the app did not quit cleanly on Ctrl-C (status $status)"; }
echo "pristine root: the app showed its window, stayed up 8 s and quit cleanly on Ctrl-C"

echo "pristine root: passed"
