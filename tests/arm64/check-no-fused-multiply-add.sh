#!/usr/bin/env bash
# Fails when any of the files named holds a fused multiply-add instruction
# (fmadd, fmsub, fnmadd, fnmsub, or the vector fmla, fmls): the plug-in's
# output is defined without them, so a changed flag that let the compiler
# contract a * b + c would change its bits. Reads the arm64 object code with
# the cross toolchain's objdump.
#
#   check-no-fused-multiply-add.sh OBJDUMP FILE...
set -euo pipefail
export LC_ALL=C.UTF-8

objdump="$1"
shift

found=0
for file in "$@"; do
    if ! listing="$("$objdump" --disassemble --no-show-raw-insn "$file")"; then
        echo "cannot disassemble $file" >&2
        exit 2
    fi
    instructions="$(grep -c -E '^ +[0-9a-f]+:' <<<"$listing" || true)"
    fused="$(grep -E '^ +[0-9a-f]+:[[:space:]]+(fn?madd|fn?msub|fmla|fmls)[[:space:]]' <<<"$listing" || true)"
    if [ -n "$fused" ]; then
        echo "$file: $(wc -l <<<"$fused") fused multiply-add instructions of $instructions, the first:"
        head -n 5 <<<"$fused"
        found=1
    else
        echo "$(basename "$file"): $instructions instructions, no fused multiply-add"
    fi
done
exit "$found"
