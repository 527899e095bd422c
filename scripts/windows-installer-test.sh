#!/usr/bin/env bash
# The Windows installer as a studio deploys it, under Wine in the Windows
# tests' prefix: made from the Windows build with the zip beside it, run
# silently (/S), every file checked in its place and the uninstall entry read
# back from the registry; the installed renderer finds the installed module
# by itself and renders the bundled clip exactly as the zip's renderer does;
# the factory presets (when the build has them) are the packaged ones and
# load into the installed module; a second install over the first changes
# nothing; the silent uninstall leaves nothing of the product behind and
# keeps a preset the user saved under Documents. Exits non-zero if any check
# fails.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$root/scripts/staging.sh"
source "$root/scripts/wine-prefix.sh"

build_dir="$root/build-windows"
work="$build_dir/installer-test"
dist="$work/dist"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brassling Guitar'

"$root/scripts/install-packages.sh" wine installer package

fail() {
    echo "windows installer: FAILED: $*" >&2
    exit 1
}

presets_check="$build_dir/tests/windows/installed-presets-check.exe"
if [ ! -f "$build_dir/tools/brassling-render.exe" ] || [ ! -f "$presets_check" ]; then
    "$root/scripts/build-windows.sh"
fi
version="$(layout_value "$build_dir" brassling_version)"
setup="$dist/BrasslingGuitar-$version-windows-x64-setup.exe"
zip="$dist/BrasslingGuitar-$version-windows-x64.zip"

echo "windows installer: packaging the zip and the installer from $build_dir"
rm -rf "$work"
mkdir -p "$work"
BRASSLING_DIST_DIR="$dist" "$root/scripts/package.sh" --windows-from "$build_dir" >"$work/package.log" 2>&1 \
    || { tail -n 30 "$work/package.log" >&2; fail "packaging failed"; }
echo "windows installer: $(basename "$setup"), $(stat -c %s "$setup") bytes"

# The installer's version resource: each name followed by its value, as the
# resource's UTF-16 strings hold them.
resource="$(strings -el "$setup" | tr '\n' '|')"
for entry in "CompanyName|VORQ" "ProductName|Brassling Guitar" "ProductVersion|$version" \
    "FileVersion|$version" "OriginalFilename|$(basename "$setup")"; do
    [[ "$resource" == *"|$entry|"* ]] || fail "the installer's version resource lacks ${entry/|/ = }"
done

use_wine_prefix "$build_dir"

drive_c="$WINEPREFIX/drive_c"
vst3_bundle="$drive_c/Program Files/Common Files/VST3/Brassling Guitar.vst3"
app_dir="$drive_c/Program Files/Brassling Guitar"
presets_dir="$drive_c/ProgramData/VST3 Presets/VORQ/Brassling Guitar"
shortcut="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Brassling Guitar.lnk"
documents="$drive_c/users/$(whoami)/Documents"
# A new prefix links Documents to the Unix home folder; the test's user
# preset goes into a Documents folder of the prefix's own instead.
if [ -L "$documents" ]; then
    rm "$documents"
    mkdir "$documents"
fi
user_preset="$documents/VST3 Presets/VORQ/Brassling Guitar/My Horn.vstpreset"
product_paths=("$vst3_bundle" "$app_dir" "$drive_c/ProgramData/VST3 Presets" "$shortcut")

# Runs a Windows program and waits until every Wine process it started has
# ended (an NSIS uninstaller hands its work to a copy of itself and returns).
run_windows() {
    wine "$@"
    wineserver --wait
}

reg_values() {
    wine reg query "$uninstall_key" /reg:64 2>/dev/null | tr -d '\r'
}

# What an earlier run left (a failed one) goes first: this run starts clean.
if [ -f "$app_dir/uninstall.exe" ]; then
    run_windows "$app_dir/uninstall.exe" /S >/dev/null 2>&1 || true
fi
rm -rf "${product_paths[@]}" "$documents/VST3 Presets"
wine reg delete "$uninstall_key" /reg:64 /f >/dev/null 2>&1 || true
wineserver --wait

echo "windows installer: the zip's renderer, the reference"
mkdir -p "$work/zip"
unzip -q "$zip" -d "$work/zip"
zip_top="$work/zip/BrasslingGuitar-$version-windows-x64"
zip_presets="$zip_top/VST3 Presets/VORQ/Brassling Guitar"
[ -n "$(find "$zip_presets" -name '*.vstpreset' 2>/dev/null)" ] || fail "the zip carries no factory presets"
cp "$root/testdata/fluidr3_nylon_scale_G.wav" "$work/guitar.wav"
run_windows "$zip_top/brassling-render.exe" --plugin "$(winepath -w "$zip_top/Brassling Guitar.vst3")" \
    --set mix=70 "$(winepath -w "$work/guitar.wav")" "$(winepath -w "$work/zip-render.wav")" >/dev/null \
    || fail "the zip's renderer failed"

# Every file the installer must put in place, as "folder|file" with its
# source in the zip; the zip and the installer are made from the same build.
installed_files() {
    (cd "$zip_top/Brassling Guitar.vst3" && find . -type f | sed "s|^\\.|$vst3_bundle|")
    printf '%s\n' "$app_dir/Brassling Guitar.exe" "$app_dir/brassling-render.exe" "$app_dir/LICENSE" \
        "$app_dir/uninstall.exe" "$shortcut"
    if [ -d "$zip_presets" ]; then
        (cd "$zip_presets" && find . -type f | sed "s|^\\.|$presets_dir|")
    fi
}

check_installed() {
    local file
    while IFS= read -r file; do
        [ -f "$file" ] || fail "missing after install: ${file#"$drive_c/"}"
    done < <(installed_files)
    diff -r "$zip_top/Brassling Guitar.vst3" "$vst3_bundle" >/dev/null || fail "the installed bundle differs from the zip's"
    cmp -s "$zip_top/brassling-render.exe" "$app_dir/brassling-render.exe" || fail "the installed renderer differs from the zip's"
    cmp -s "$zip_top/Brassling Guitar.exe" "$app_dir/Brassling Guitar.exe" || fail "the installed app differs from the zip's"
    if [ -d "$zip_presets" ]; then
        diff -r "$zip_presets" "$presets_dir" >/dev/null || fail "the installed presets differ from the packaged ones"
    fi
    # Nothing more than the list: the product's own folders hold only it.
    local listed found
    listed="$(installed_files | LC_ALL=C sort)"
    found="$( (find "$vst3_bundle" "$app_dir" -type f; [ ! -d "$presets_dir" ] || find "$presets_dir" -type f; echo "$shortcut") | LC_ALL=C sort)"
    [ "$listed" = "$found" ] || fail "the installed files are not the expected ones: $(diff <(echo "$listed") <(echo "$found"))"

    local values
    values="$(reg_values)" || fail "no uninstall entry in the registry"
    local expected
    for expected in \
        "DisplayName    REG_SZ    Brassling Guitar" \
        "DisplayVersion    REG_SZ    $version" \
        "Publisher    REG_SZ    VORQ" \
        'DisplayIcon    REG_SZ    C:\Program Files\Brassling Guitar\Brassling Guitar.exe,0' \
        'UninstallString    REG_SZ    "C:\Program Files\Brassling Guitar\uninstall.exe"' \
        'QuietUninstallString    REG_SZ    "C:\Program Files\Brassling Guitar\uninstall.exe" /S' \
        'InstallLocation    REG_SZ    C:\Program Files\Brassling Guitar'; do
        grep -qxF "    $expected" <<<"$values" || fail "the uninstall entry lacks \"$expected\": $values"
    done
    grep -qE '^    EstimatedSize    REG_DWORD    0x[0-9a-f]+$' <<<"$values" || fail "no EstimatedSize: $values"
    # In the 64-bit view only, where 64-bit Windows lists 64-bit programs.
    if wine reg query "$uninstall_key" /reg:32 >/dev/null 2>&1; then
        fail "the uninstall entry is in the 32-bit registry view"
    fi
}

echo "windows installer: installing silently"
run_windows "$setup" /S || fail "the installer failed"
check_installed
echo "windows installer: installed files:"
installed_files | sed "s|^$drive_c/|  C:/|"
echo "windows installer: the uninstall entry:"
reg_values | sed -n 's/^    /  /p'

echo "windows installer: the installed renderer, with no --plugin"
output="$(cd "$work" && run_windows "$app_dir/brassling-render.exe" --set mix=70 guitar.wav installed-render.wav | tr -d '\r')" \
    || fail "the installed renderer failed: $output"
grep -qxF 'plug-in: C:\Program Files\Common Files\VST3\Brassling Guitar.vst3 (found in C:\Program Files\Common Files\VST3)' <<<"$output" \
    || fail "the installed renderer did not use the installed module: $output"
cmp -s "$work/zip-render.wav" "$work/installed-render.wav" || fail "the installed renderer's output differs from the zip's"

if [ -d "$zip_presets" ]; then
    echo "windows installer: the installed presets, loaded into the installed module"
    output="$(run_windows "$presets_check" 'C:\Program Files\Common Files\VST3\Brassling Guitar.vst3' \
        'C:\ProgramData\VST3 Presets\VORQ\Brassling Guitar' 2>&1 | tr -d '\r')" \
        || fail "the installed presets do not all load: $output"
    echo "$output" | sed 's/^/  /'
else
    echo "windows installer: the build has no factory presets; none installed"
fi

echo "windows installer: a preset of the user's own under Documents"
mkdir -p "$(dirname "$user_preset")"
printf 'a preset the user saved\n' >"$user_preset"

echo "windows installer: installing again over the first install"
run_windows "$setup" /S || fail "the second install failed"
check_installed
[ -f "$user_preset" ] || fail "the second install removed the user's preset"

echo "windows installer: uninstalling silently"
run_windows "$app_dir/uninstall.exe" /S || fail "the uninstaller failed"
for path in "${product_paths[@]}"; do
    [ ! -e "$path" ] || fail "left behind by the uninstaller: ${path#"$drive_c/"} ($(find "$path" | head -n 5 | tr '\n' ' '))"
done
if reg_values >/dev/null; then
    fail "the uninstall entry is still in the registry"
fi
[ -f "$user_preset" ] || fail "the uninstaller removed the user's preset"
# The copy of itself the uninstaller ran from is gone too; only its empty
# work folder waits in Temp for the next restart, as Windows handles it.
leftover="$(find "$drive_c/users" -path '*/Temp/*' -type f -path '*~nsu*' 2>/dev/null || true)"
[ -z "$leftover" ] || fail "the uninstaller left its copy behind: $leftover"
rm -rf "$documents/VST3 Presets"

echo "windows installer: passed"
