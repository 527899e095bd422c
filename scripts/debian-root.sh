# shellcheck shell=bash
# Fresh minimal Debian roots for the checks that try the project as a new
# user meets it: debootstrap's minimal base of a release and nothing else,
# with the package sources of the machine's own Debian mirror. Sourced after
# scripts/lib.sh; needs root (debootstrap, mount, chroot) and the mirror.
#
#   make_debian_root RELEASE FOLDER   a fresh root of RELEASE (bookworm, trixie, ...)
#                                     in FOLDER, its proc, dev and dev/pts mounted
#   in_debian_root FOLDER [VAR=VALUE...] COMMAND...
#                                     runs COMMAND in it with an empty environment
#                                     but for PATH, HOME, LC_ALL and the VARs
#   remove_debian_roots               unmounts and deletes every root made; call it
#                                     from the EXIT trap
#
# The debootstrapped base of each release is kept beside its roots
# (RELEASE.base in FOLDER's parent) and copied for each new root, so only the
# first root of a release waits for debootstrap; BRASSLING_KEEP_ROOTS=1 keeps
# the roots too.

debian_roots_made=()
# Where the apt sources are read from (a test gives a folder of its own).
debian_apt_folder="${BRASSLING_APT_FOLDER:-/etc/apt}"

# The Debian archive the machine installs from, read from its apt sources
# (one-line .list files and deb822 .sources files): the URI of the first
# enabled "deb" source of SUITE with the main component.
debian_mirror_of_suite() {
    local suite="$1" files=()
    [ -f "$debian_apt_folder/sources.list" ] && files+=("$debian_apt_folder/sources.list")
    local file
    for file in "$debian_apt_folder"/sources.list.d/*.list "$debian_apt_folder"/sources.list.d/*.sources; do
        [ -f "$file" ] && files+=("$file")
    done
    [ ${#files[@]} -gt 0 ] || return 1
    awk -v suite="$suite" '
        function has(list, word,   n, i, items) {
            n = split(list, items, /[ \t]+/)
            for (i = 1; i <= n; i++) if (items[i] == word) return 1
            return 0
        }
        function stanza_end() {
            if (types_deb && enabled && has(suites, suite) && has(components, "main")) {
                split(uris, first, /[ \t]+/); print first[1]; found = 1; exit
            }
            types_deb = 0; enabled = 1; uris = suites = components = ""
        }
        BEGIN { enabled = 1 }
        FNR == 1 { stanza_end() }
        FILENAME ~ /\.list$/ {
            sub(/#.*/, "")
            if ($1 != "deb") next
            field = 2
            if ($2 ~ /^\[/) { while (field <= NF && $field !~ /\]$/) field++; field++ }
            if ($(field + 1) != suite) next
            for (i = field + 2; i <= NF; i++) if ($i == "main") { print $field; found = 1; exit }
            next
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { stanza_end(); next }
        {
            key = tolower($1); value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            if (key == "types:") types_deb = has(value, "deb")
            else if (key == "enabled:") enabled = (tolower(value) != "no")
            else if (key == "uris:") uris = value
            else if (key == "suites:") suites = value
            else if (key == "components:") components = value
        }
        END { if (!found) stanza_end(); exit found ? 0 : 1 }
    ' "${files[@]}"
}

# The machine's own release, whose sources name its mirror.
debian_machine_release() {
    # shellcheck source=/dev/null
    (. /etc/os-release && echo "${VERSION_CODENAME:?}")
}

# Writes FOLDER's apt sources for RELEASE: the machine's Debian mirror (and
# its security archive, when the machine has one) with RELEASE's suites.
write_debian_root_sources() {
    local release="$1" folder="$2" machine mirror security
    machine="$(debian_machine_release)"
    mirror="$(debian_mirror_of_suite "$machine")" || {
        echo "debian root: no Debian mirror for $machine in the apt sources" >&2
        return 1
    }
    rm -f "$folder/etc/apt/sources.list"
    {
        printf 'Types: deb\nURIs: %s\nSuites: %s %s-updates\nComponents: main\n' "$mirror" "$release" "$release"
        printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        if security="$(debian_mirror_of_suite "$machine-security")"; then
            printf '\nTypes: deb\nURIs: %s\nSuites: %s-security\nComponents: main\n' "$security" "$release"
            printf 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg\n'
        fi
    } >"$folder/etc/apt/sources.list.d/debian.sources"
}

# Debootstraps RELEASE's minimal base into BASE, once. Two runs on one
# machine may want the same base at once: one makes it while the other waits
# (a lock beside it), and it appears whole or not at all (made aside, then
# moved into place).
make_debian_base() {
    local release="$1" base="$2" mirror
    mkdir -p "$(dirname "$base")"
    (
        flock 9
        if [ -x "$base/usr/bin/apt-get" ] && [ "$(cat "$base/.brassling-release" 2>/dev/null)" = "$release" ]; then
            exit 0
        fi
        mirror="$(debian_mirror_of_suite "$(debian_machine_release)")" || {
            echo "debian root: no Debian mirror in the apt sources" >&2
            exit 1
        }
        echo "debian root: debootstrapping $release (minbase) into $base"
        # A debootstrap that was stopped leaves its /proc (and more) mounted.
        unmount_debian_root "$base"
        unmount_debian_root "$base.new"
        rm -rf --one-file-system "$base" "$base.new"
        if ! debootstrap --variant=minbase "$release" "$base.new" "$mirror" >"$base.log" 2>&1; then
            tail -n 20 "$base.log" >&2
            echo "debian root: debootstrap of $release failed (log: $base.log)" >&2
            exit 1
        fi
        echo "$release" >"$base.new/.brassling-release"
        mv "$base.new" "$base"
    ) 9>"$base.lock"
}

make_debian_root() {
    local release="$1" folder="$2"
    local base
    base="$(dirname "$folder")/$release.base"
    make_debian_base "$release" "$base"
    echo "debian root: a fresh $release root in $folder"
    unmount_debian_root "$folder"
    rm -rf --one-file-system "$folder"
    cp -a "$base" "$folder"
    rm -f "$folder/.brassling-release"
    write_debian_root_sources "$release" "$folder"
    # The machine's name service, nothing else of it.
    cp /etc/resolv.conf "$folder/etc/resolv.conf"
    debian_roots_made+=("$folder")
    mount -t proc proc "$folder/proc"
    mount --bind /dev "$folder/dev"
    mount --bind /dev/pts "$folder/dev/pts"
}

in_debian_root() {
    local folder="$1"
    shift
    chroot "$folder" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"
}

unmount_debian_root() {
    local folder="$1" point
    for point in dev/pts dev proc sys; do
        if mountpoint -q "$folder/$point" 2>/dev/null; then
            umount "$folder/$point" || umount -l "$folder/$point"
        fi
    done
}

# Never deletes a root that still has something mounted in it: /dev is the
# machine's own.
remove_debian_roots() {
    local folder
    for folder in "${debian_roots_made[@]}"; do
        unmount_debian_root "$folder"
        if [ "${BRASSLING_KEEP_ROOTS:-0}" = 1 ]; then
            continue
        fi
        if findmnt -rn -o TARGET | grep -qF "$folder/"; then
            echo "debian root: $folder still has mounts; left in place" >&2
            continue
        fi
        rm -rf --one-file-system "$folder"
    done
    debian_roots_made=()
}
