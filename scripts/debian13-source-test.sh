#!/usr/bin/env bash
# Building from source as a new user on Debian 13 does: in a fresh minimal
# trixie root (debootstrap's minimal base and nothing else), the project's
# files copied in, ./scripts/run.sh (it installs the build packages, builds,
# installs and renders the bundled clip) and then ./scripts/test.sh --quick
# (the test packages, the test build with warnings as errors, the suite).
# Prints how long each took. Needs root (chroot; through sudo for a user who
# is not root) and the network (debootstrap, apt).
#
#   scripts/debian13-source-test.sh
#
#   BRASSLING_DEBIAN13_ROOT   the root, made anew each run (default:
#                             /srv/debian13-source-root); its debootstrapped
#                             base is kept beside it, as ROOT.base
#   BRASSLING_KEEP_ROOTS=1    keeps the root after the run, to look into
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/debian-root.sh"

target="${BRASSLING_DEBIAN13_ROOT:-/srv/debian13-source-root}"

fail() {
    echo "debian 13 source test: FAILED: $*" >&2
    exit 1
}

# debootstrap and chroot need root: a user who is not runs this through sudo,
# as the package installs do.
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=BRASSLING_JOBS,BRASSLING_DEBIAN13_ROOT,BRASSLING_KEEP_ROOTS "$0" "$@"
fi
"$root/scripts/install-packages.sh" pristine

trap remove_debian_roots EXIT
started=$SECONDS
make_debian_root trixie "$target"
root_seconds=$((SECONDS - started))

# The files a clone has, as they are in this working tree; no build folders.
echo "debian 13 source test: copying the project into $target/src"
mkdir -p "$target/src"
(cd "$root" && git ls-files -z | tar --null -T - -cf -) | tar -xf - -C "$target/src"

# Runs a command in the project folder in the root, with a cleared
# environment but for the job count.
in_project() {
    in_debian_root "$target" BRASSLING_JOBS="$jobs" bash -c "cd /src && $1"
}

started=$SECONDS
echo "debian 13 source test: ./scripts/run.sh"
in_project ./scripts/run.sh || fail "./scripts/run.sh failed"
run_seconds=$((SECONDS - started))

# The suite's virtual displays and JACK servers are found by abstract socket
# names, which a chroot shares with the machine: the suite runs in a network
# namespace of its own, so it can neither take nor be refused the machine's.
# The packages are installed before that, while the network is there.
started=$SECONDS
echo "debian 13 source test: ./scripts/test.sh --quick"
in_project "./scripts/setup.sh --tests" || fail "./scripts/setup.sh --tests failed"
unshare --net chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    BRASSLING_JOBS="$jobs" bash -c "cd /src && ./scripts/test.sh --quick" || fail "./scripts/test.sh --quick failed"
test_seconds=$((SECONDS - started))

echo "debian 13 source test: times ($jobs jobs): the root $root_seconds s, run.sh $run_seconds s, test.sh --quick $test_seconds s"
echo "debian 13 source test: passed"
