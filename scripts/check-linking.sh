#!/usr/bin/env bash
# What the binaries of the Linux archives need from the system, checked
# against what Debian 12 and 13 and Ubuntu 22.04 and 24.04 all have: each
# shared library they name (DT_NEEDED) must be one of those below, the newest
# symbol versions at most GLIBC_2.35 and GLIBCXX_3.4.30 (Ubuntu 22.04 with
# GCC 12's runtime), and the libraries built in must not be exported to a
# host process. Prints each binary's needs.
#
#   scripts/check-linking.sh ARCHIVE...    the .tar.gz packages (x86-64 or aarch64)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

allowed_libraries='^(libz\.so\.1|libfreetype\.so\.6|libexpat\.so\.1|libasound\.so\.2|libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libc\.so\.6|ld-linux-(x86-64\.so\.2|aarch64\.so\.1))$'
newest_glibc=2.35
newest_glibcxx=3.4.30

failed=0
problem() {
    echo "check-linking: $*" >&2
    failed=1
}

# The newest version of one kind (GLIBC, GLIBCXX) a binary's symbols ask for.
newest_version() {
    objdump -T "$1" | grep -o "($2_[0-9.]*)" | tr -d '()' | sed "s/^$2_//" | sort -uV | tail -n 1
}

# Whether version A is newer than B.
newer_than() {
    [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]
}

check_binary() {
    local file="$1" name="$2" needed library glibc glibcxx exported
    needed="$(readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    glibc="$(newest_version "$file" GLIBC)"
    glibcxx="$(newest_version "$file" GLIBCXX)"
    echo "check-linking: $name: GLIBC_$glibc, GLIBCXX_${glibcxx:-none}; needs $(echo "$needed" | tr '\n' ' ')"
    for library in $needed; do
        grep -qE "$allowed_libraries" <<<"$library" || problem "$name needs $library, which is not among the libraries every system the packages are for has"
    done
    newer_than "$glibc" "$newest_glibc" && problem "$name needs GLIBC_$glibc, newer than $newest_glibc"
    [ -z "$glibcxx" ] || ! newer_than "$glibcxx" "$newest_glibcxx" || problem "$name needs GLIBCXX_$glibcxx, newer than $newest_glibcxx"
    exported="$(objdump -T "$file" | grep -v '\*UND\*' | awk '{ print $NF }' | grep -cE '^(png_|jpeg_|jpg_|FLAC__|ogg_)' || true)"
    [ "$exported" -eq 0 ] || problem "$name exports $exported functions of the libraries built into it"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for archive in "$@"; do
    rm -rf "${work:?}"/*
    tar -xzf "$archive" -C "$work"
    while IFS= read -r -d '' file; do
        # objdump and readelf of binutils read the ELF files of any processor.
        check_binary "$file" "$(basename "$archive" .tar.gz)/${file#"$work"/*/}"
    done < <(find "$work" -type f \( -name '*.so' -o -path '*/bin/*' \) -print0 | LC_ALL=C sort -z)
done
[ "$failed" -eq 0 ] || { echo "check-linking: FAILED" >&2; exit 1; }
echo "check-linking: passed"
