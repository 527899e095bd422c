# shellcheck shell=bash
# The one Wine prefix every Windows test runs in, inside the Windows build
# folder, made the first time it is needed. Sourced after lib.sh:
#
#   source "$root/scripts/wine-prefix.sh"
#   use_wine_prefix "$root/build-windows"

# Points Wine at BUILD/wine-prefix (64-bit, quiet) and makes it when absent.
use_wine_prefix() {
    export WINEPREFIX="$1/wine-prefix" WINEDEBUG=-all WINEARCH=win64
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine: creating the Wine prefix $WINEPREFIX"
        # Without .NET and the HTML engine: nothing here uses them, and their
        # installers would offer to download them.
        WINEDLLOVERRIDES="mscoree,mshtml=" wineboot --init >/dev/null 2>&1
        wineserver --wait
    fi
}
