#!/usr/bin/env bash
# scripts/install-packages.sh against stand-ins for dpkg-query and apt-get
# that hold the package lists' lock for the first tries, as an unattended
# upgrade does on a freshly booted machine: the script must wait and then
# install, ask apt to wait for dpkg's lock, and still fail at once on any
# other error.
#
#   install-packages-test.sh PROJECT_DIR
set -euo pipefail

project="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "install-packages test: FAILED: $*" >&2
    exit 1
}

mkdir -p "$work/bin"
# Nothing is installed.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
# apt-get: "update" is refused with the lock message LOCKED_TRIES times, or
# fails for another reason when OTHER_ERROR is set; every call is logged.
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "$*" >>"$STUB_LOG"
case " $* " in
    *" update "*)
        if [ -n "${OTHER_ERROR:-}" ]; then
            echo "E: The repository is not signed." >&2
            exit 100
        fi
        tries=$(grep -c ' update' "$STUB_LOG")
        if [ "$tries" -le "$LOCKED_TRIES" ]; then
            echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
            exit 100
        fi
        ;;
esac
exit 0
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

run_install() {
    PATH="$work/bin:$PATH" STUB_LOG="$work/apt.log" BRASSLING_APT_LOCK_RETRY_SECONDS=0 \
        "$project/scripts/install-packages.sh" format
}

# The lists are locked for two tries: the third goes through, then the install.
: >"$work/apt.log"
LOCKED_TRIES=2 run_install >"$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; fail "gave up while the lists were locked"; }
[ "$(grep -c ' update' "$work/apt.log")" -eq 3 ] || fail "expected three tries of update: $(cat "$work/apt.log")"
grep -q ' install .*clang-format-22' "$work/apt.log" || fail "nothing was installed after the lock was released"
grep -q 'DPkg::Lock::Timeout=' "$work/apt.log" || fail "apt-get is not asked to wait for dpkg's lock"
grep -q 'waiting' "$work/out.txt" || fail "the wait is not reported"

# Any other failure of update is reported at once, without retrying.
: >"$work/apt.log"
if OTHER_ERROR=1 LOCKED_TRIES=0 run_install >"$work/out.txt" 2>&1; then
    fail "an unsigned repository was taken as success"
fi
[ "$(grep -c ' update' "$work/apt.log")" -eq 1 ] || fail "retried an error that is not the lock"
grep -q 'not signed' "$work/out.txt" || fail "the error itself is not shown"

# A group's line for one release is added on that release only.
for release in bookworm trixie; do
    echo "VERSION_CODENAME=$release" >"$work/os-release"
    : >"$work/apt.log"
    PATH="$work/bin:$PATH" STUB_LOG="$work/apt.log" LOCKED_TRIES=0 BRASSLING_OS_RELEASE="$work/os-release" \
        "$project/scripts/install-packages.sh" lv2hosts >"$work/out.txt" 2>&1 || { cat "$work/out.txt" >&2; fail "lv2hosts on $release"; }
    grep -q ' install .*jackd2' "$work/apt.log" || fail "the common lv2hosts packages are not installed on $release"
    if grep -q 'jack-example-tools' "$work/apt.log"; then added=yes; else added=no; fi
    [ "$added" = "$([ "$release" = trixie ] && echo yes || echo no)" ] \
        || fail "jack-example-tools installed: $added on $release"
done

echo "install-packages test: waits for the lock, fails on other errors, adds a release's own packages"
