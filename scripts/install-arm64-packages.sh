#!/usr/bin/env bash
# Installs what the 64-bit ARM Linux cross build needs and is missing (the
# arm64 group of scripts/packages.txt): first makes arm64 a foreign
# architecture of dpkg, so that apt installs the arm64 libraries beside the
# machine's own (multiarch). Installing them may bring a few of the
# machine's own libraries up to the same Debian revision.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
    sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "install-arm64-packages: adding arm64 as a foreign architecture"
    "${sudo[@]}" dpkg --add-architecture arm64
fi

"$root/scripts/install-packages.sh" arm64
