# shellcheck shell=bash
# Debian's own source packages, fetched through a private apt configuration
# (its deb-src entries derived from the machine's apt sources), so the
# machine's sources and package lists stay as they are. Sourced by the
# scripts that build libraries from them, which set first:
#
#   deps      the folder of the private apt state's log files
#   sources   where each source package is unpacked, as sources/PACKAGE
#   apt_dir   the private apt state
#
#   fetch_source PACKAGE      unpacks PACKAGE's source once (newest version first)
#   debian_sources_label      the prefix of the messages (default: debian-sources)

debian_sources_label="${debian_sources_label:-debian-sources}"

apt_options=(
    -o "Dir::Etc::SourceList=/dev/null"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
)

# The deb-src twin of each archive the machine already installs from, in a
# sources folder of our own.
write_source_entries() {
    local list="$apt_dir/sources.list.d/brassling-src.list"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    : >"$list.new"

    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$file" >>"$list.new"
    done

    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        # One-line entries from each deb822 stanza: every URI with every suite.
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && uris != "" && suites != "") {
                    n = split(uris, u, " "); m = split(suites, s, " ")
                    for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
                        printf "deb-src %s%s %s %s\n", signed, u[i], s[j], components
                }
                types = uris = suites = components = signed = ""
            }
            /^[[:space:]]*$/ { flush(); next }
            /^Types:/      { sub(/^Types:[[:space:]]*/, "");      types = $0 }
            /^URIs:/       { sub(/^URIs:[[:space:]]*/, "");       uris = $0 }
            /^Suites:/     { sub(/^Suites:[[:space:]]*/, "");     suites = $0 }
            /^Components:/ { sub(/^Components:[[:space:]]*/, ""); components = $0 }
            /^Signed-By:/  { sub(/^Signed-By:[[:space:]]*/, "");  signed = "[signed-by=" $0 "] " }
            END { flush() }
        ' "$file" >>"$list.new"
    done

    if [ ! -s "$list.new" ]; then
        echo "$debian_sources_label: error: no apt sources found to derive deb-src entries from" >&2
        exit 1
    fi
    mv "$list.new" "$list"
}

source_lists_ready=0
fetch_source() {
    local package="$1"
    local target="$sources/$package"
    if [ -d "$target" ]; then
        return
    fi

    if [ "$source_lists_ready" -eq 0 ]; then
        echo "$debian_sources_label: reading the archive's source index"
        write_source_entries
        apt-get "${apt_options[@]}" -qq update
        source_lists_ready=1
    fi

    echo "$debian_sources_label: fetching the $package source package"
    local download="$sources/.download-$package"
    rm -rf "$download"
    mkdir -p "$download"
    # Newest version first; a mirror may carry an update's index but not
    # its files, and then the version before it is taken.
    local version fetched=0
    for version in $(apt-cache "${apt_options[@]}" showsrc "$package" 2>/dev/null |
        sed -n 's/^Version: //p' | sort -u -r -V); do
        if (cd "$download" && apt-get "${apt_options[@]}" -qq source "$package=$version" >"$deps/$package-source.log" 2>&1); then
            echo "$debian_sources_label: $package $version"
            fetched=1
            break
        fi
        rm -rf "${download:?}"/*
    done
    if [ "$fetched" -eq 0 ]; then
        echo "$debian_sources_label: error: apt-get source $package failed (see $deps/$package-source.log)" >&2
        exit 1
    fi
    local tree
    tree="$(find "$download" -mindepth 1 -maxdepth 1 -type d | head -n 1)"
    mv "$tree" "$target"
    rm -rf "$download"
}
