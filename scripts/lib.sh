# shellcheck shell=bash
# What every script of the project starts with: strict mode, the locale it
# relies on, the project folder and the number of parallel jobs.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
set -euo pipefail

# One UTF-8 locale for everything the scripts run, whatever the caller has:
# Wine maps Unix file names through it (without one it cannot make a name
# outside ASCII), and sort orders and tool messages stay the same everywhere.
# C.UTF-8 comes with libc-bin, so every Debian has it.
export LC_ALL=C.UTF-8
unset LANGUAGE

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${BRASSLING_JOBS:-$(nproc)}"
export BRASSLING_JOBS="$jobs"

# Runs a command on a virtual display (scripts/with-display.sh).
with_display() {
    "$root/scripts/with-display.sh" "$@"
}

# Configures and builds one of the builds CMakePresets.json describes. CMake
# keeps what it has: a second run only compiles what changed.
build_preset() {
    local preset="$1"
    shift
    local log
    log="$(mktemp)"
    echo "build: configuring and building the $preset preset"
    if ! cmake --preset "$preset" "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        exit 1
    fi
    rm -f "$log"
    cmake --build --preset "$preset" --parallel "$jobs" -- --quiet
}

# The Debian release this machine runs: bookworm (12), trixie (13), ...
debian_release() {
    (. /etc/os-release && echo "${VERSION_CODENAME:-}")
}

# The major version of the framework installed for CMake (Debian's
# juce-modules-source: 7 on Debian 12, 8 on Debian 13); empty when none is.
framework_major_version() {
    local folder
    folder="$(ls -d /usr/lib/*/cmake/JUCE-* 2>/dev/null | sort -V | tail -n 1)"
    [ -z "$folder" ] || { folder="${folder##*/JUCE-}" && echo "${folder%%.*}"; }
}
