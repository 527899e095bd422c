#!/usr/bin/env bash
# Checks that each Windows binary named imports only DLLs that Windows itself
# ships (no C++ runtime, libgcc, winpthread, zlib or image-library DLL) and,
# for the VST3 module, that it exports the three entry points hosts call.
#
#   check-imports.sh OBJDUMP MODULE PROGRAM...
set -euo pipefail

objdump="$1"
module="$2"
shift 2

# What every Windows 10 and 11 installation has in System32.
system_dlls=" advapi32.dll comdlg32.dll dxgi.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll"
system_dlls+=" oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll winmm.dll ws2_32.dll wsock32.dll "

failures=0
for binary in "$module" "$@"; do
    imports="$("$objdump" -p "$binary" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)"
    if [ -z "$imports" ]; then
        echo "FAIL $binary: no import table read" >&2
        failures=$((failures + 1))
        continue
    fi
    for dll in $imports; do
        case "$system_dlls" in
            *" $dll "*) ;;
            *)
                echo "FAIL $binary imports $dll, which Windows does not ship" >&2
                failures=$((failures + 1))
                ;;
        esac
    done
    echo "$(basename "$binary"): imports $(echo "$imports" | tr '\n' ' ')"
done

exports="$("$objdump" -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')"
echo "$(basename "$module"): exports $exports"
if [ "$exports" != "ExitDll GetPluginFactory InitDll " ]; then
    echo "FAIL the module exports \"$exports\", not exactly ExitDll, GetPluginFactory and InitDll" >&2
    failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "imports and exports as a Windows host expects"
