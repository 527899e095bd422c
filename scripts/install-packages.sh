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

wanted=()
for group in "$@"; do
    line="$(grep -E "^$group:" "$list" || true)"
    if [ -z "$line" ]; then
        echo "install-packages: no group '$group' in $list" >&2
        exit 2
    fi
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

# The lock timeout covers dpkg's locks and the package lists' lock alike.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
    apt-get -o "DPkg::Lock::Timeout=$lock_wait_seconds" -qq)

echo "$label: installing ${missing[*]}"
"${apt[@]}" update
"${apt[@]}" install -y --no-install-recommends "${missing[@]}" >/dev/null
echo "$label: done"
