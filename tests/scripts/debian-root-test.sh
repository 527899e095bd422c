#!/usr/bin/env bash
# The Debian mirror scripts/debian-root.sh reads from apt sources, for a
# table of source folders: one-line .list files with options, deb822
# .sources stanzas with several URIs and suites, deb-src, disabled and
# non-Debian entries beside them; and what it writes into a root's sources
# for another release.
#
#   debian-root-test.sh PROJECT_DIR
set -euo pipefail

project="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "debian-root test: FAILED: $*" >&2
    exit 1
}

mkdir -p "$work/apt/sources.list.d"
cat >"$work/apt/sources.list" <<'LIST'
# a comment
deb-src http://source.example/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/x.gpg] http://one.example/debian bookworm main contrib
deb http://one.example/debian-security bookworm-security main # trailing comment
deb http://third-party.example/apt bookworm stable
LIST
cat >"$work/apt/sources.list.d/more.sources" <<'SOURCES'
Types: deb
URIs: http://vendor.example/repo
Suites: trixie
Components: stable

Types: deb deb-src
Enabled: no
URIs: http://disabled.example/debian
Suites: trixie
Components: main

Types: deb
URIs: http://two.example/debian http://three.example/debian
Suites: trixie trixie-updates
Components: main non-free-firmware
SOURCES
# Not an apt source file: ignored.
echo "deb http://ignored.example/debian sid main" >"$work/apt/sources.list.d/old.list.disabled"

mirror_of() {
    BRASSLING_APT_FOLDER="$work/apt" bash -c \
        'source "$1/scripts/lib.sh"; source "$1/scripts/debian-root.sh"; debian_mirror_of_suite "$2"' _ "$project" "$1"
}

while read -r suite expected; do
    got="$(mirror_of "$suite" || echo none)"
    [ "$got" = "$expected" ] || fail "the mirror of $suite: expected $expected, got $got"
done <<'CASES'
bookworm http://one.example/debian
bookworm-security http://one.example/debian-security
trixie http://two.example/debian
trixie-updates http://two.example/debian
sid none
bookworm-updates none
CASES

# A root's sources for trixie, made from a bookworm machine's: the same
# mirror with trixie's suites, and its security archive.
mkdir -p "$work/root/etc/apt/sources.list.d"
echo "deb http://debootstrap.example/debian trixie main" >"$work/root/etc/apt/sources.list"
BRASSLING_APT_FOLDER="$work/apt" bash -c \
    'source "$1/scripts/lib.sh"; source "$1/scripts/debian-root.sh"
     debian_machine_release() { echo bookworm; }
     write_debian_root_sources trixie "$2"' _ "$project" "$work/root"
[ ! -e "$work/root/etc/apt/sources.list" ] || fail "debootstrap's own sources.list was left in the root"
written="$(grep -E '^(URIs|Suites):' "$work/root/etc/apt/sources.list.d/debian.sources" | tr '\n' ' ')"
expected="URIs: http://one.example/debian Suites: trixie trixie-updates URIs: http://one.example/debian-security Suites: trixie-security "
[ "$written" = "$expected" ] || fail "the root's sources: expected '$expected', got '$written'"
echo "debian-root test: passed"
