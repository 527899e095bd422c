#!/usr/bin/env bash
# Installs the missing Debian packages of the groups named (scripts/packages.txt),
# with sudo when not root; does nothing when all are present. Waits for
# another apt or dpkg that holds the lock (an unattended upgrade on a freshly
# booted machine) instead of giving up.
#
#   scripts/install-packages.sh GROUP...
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

list="$root/scripts/packages.txt"
lock_wait_seconds="${BRASSLING_APT_LOCK_TIMEOUT:-1200}"
retry_seconds="${BRASSLING_APT_LOCK_RETRY_SECONDS:-5}"

# The Debian release (bookworm, trixie, ...): a line "group@release:" adds
# what that release needs beside the group's common line.
release="$(. "${BRASSLING_OS_RELEASE:-/etc/os-release}" && echo "${VERSION_CODENAME:-}")"

wanted=()
for group in "$@"; do
    line="$(grep -E "^$group:" "$list" || true)"
    if [ -z "$line" ]; then
        echo "install-packages: no group '$group' in $list" >&2
        exit 2
    fi
    line+=" $(grep -E "^$group@$release:" "$list" | cut -d: -f2- || true)"
    read -r -a names <<<"${line#*:}"
    wanted+=("${names[@]}")
done

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

label="install-packages ($*)"
if [ ${#missing[@]} -eq 0 ]; then
    echo "$label: all packages present"
    exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

# apt-get waits for dpkg's locks by itself, for at most the timeout.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    apt-get -o "DPkg::Lock::Timeout=$lock_wait_seconds" -qq)

# Updating the package lists takes their lock without waiting (the timeout
# covers dpkg's locks only), so it is tried again while another apt holds it.
update_package_lists() {
    local deadline=$((SECONDS + lock_wait_seconds)) output
    until output="$("${apt[@]}" update 2>&1)"; do
        if ! grep -q "Could not get lock" <<<"$output" || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$output" >&2
            return 1
        fi
        echo "$label: another apt holds the package lists; waiting"
        sleep "$retry_seconds"
    done
}

echo "$label: installing ${missing[*]}"
update_package_lists
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
echo "$label: done"
