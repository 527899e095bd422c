#!/usr/bin/env bash
# Checks that every C++ file of the project is as clang-format 22 formats it
# with the project's .clang-format; names the files that are not and exits
# non-zero. With --fix, formats them in place instead.
#
#   scripts/check-format.sh [--fix]
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

fix=false
case "${1:-}" in
    "") ;;
    --fix) fix=true ;;
    *)
        echo "usage: scripts/check-format.sh [--fix]" >&2
        exit 2
        ;;
esac

"$root/scripts/install-packages.sh" format

cd "$root"
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')

if [ "$fix" = true ]; then
    echo "check-format: formatting ${#files[@]} files"
    clang-format-22 -i --style=file -- "${files[@]}"
    exit 0
fi

echo "check-format: checking ${#files[@]} files"
unformatted=()
for file in "${files[@]}"; do
    if ! clang-format-22 --style=file -- "$file" | cmp -s - "$file"; then
        unformatted+=("$file")
    fi
done

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "check-format: ${#unformatted[@]} files differ from their formatted form (scripts/check-format.sh --fix formats them):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi

echo "check-format: all files formatted"
