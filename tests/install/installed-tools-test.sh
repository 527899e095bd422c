#!/usr/bin/env bash
# The renderer and host-info as a user has them: copied out of the build, with
# the module in a home folder's ~/.vst3 and the build folder hidden from them.
# With no --plugin they must find the installed module, say which one they
# use, and render exactly what the build's module renders.
#
#   installed-tools-test.sh BUILD_DIR VST3_BUNDLE RENDERER HOST_INFO CLIP
set -euo pipefail

build_dir="$1" module="$2" renderer="$3" host_info="$4" clip="$5"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "installed tools: FAILED: $*" >&2
    exit 1
}

echo "installed tools: installing into $work"
mkdir -p "$work/home/.vst3" "$work/bin" "$work/empty-home" "$work/out"
cp -R "$module" "$work/home/.vst3/"
install -m 755 "$renderer" "$work/bin/brassling-render"
install -m 755 "$host_info" "$work/bin/brassling-host-info"
cp "$clip" "$work/guitar.wav"

# The reference: the build's own module, named explicitly.
"$renderer" --plugin "$module" --set mix=70 "$work/guitar.wav" "$work/out/reference.wav" >/dev/null

# Runs a command with the build folder hidden: an empty folder mounted over it
# in a mount namespace of the command's own.
# shellcheck disable=SC2016 # expanded by the inner shell
hidden_build() {
    unshare --map-root-user --mount bash -c 'mount -t tmpfs none "$1" && shift && exec "$@"' hide "$build_dir" "$@"
}

if unshare --map-root-user --mount true 2>/dev/null; then
    echo "installed tools: running with $build_dir hidden"
else
    # No namespaces on this system: the tools run with the build folder in
    # place, and their stripped copies must at least hold no path into it.
    echo "installed tools: no mount namespace here; checking that the tools hold no path into the build"
    hidden_build() { "$@"; }
    for tool in brassling-render brassling-host-info; do
        strip --strip-debug "$work/bin/$tool"
        if grep -qaF "$build_dir" "$work/bin/$tool"; then
            fail "$tool holds the build folder's path $build_dir"
        fi
    done
fi

installed="$work/home/.vst3/Brassling Guitar.vst3"

echo "installed tools: brassling-render with no --plugin"
output="$(hidden_build env HOME="$work/home" "$work/bin/brassling-render" --set mix=70 \
    "$work/guitar.wav" "$work/out/installed.wav")" || fail "the installed renderer failed: $output"
grep -qxF "plug-in: $installed (found in ~/.vst3)" <<<"$output" \
    || fail "the renderer did not say it uses $installed: $output"
cmp -s "$work/out/reference.wav" "$work/out/installed.wav" \
    || fail "the installed module's render differs from the build's"

echo "installed tools: brassling-host-info with no --plugin"
output="$(hidden_build env HOME="$work/home" "$work/bin/brassling-host-info")" \
    || fail "the installed host-info failed: $output"
grep -qxF "module: $installed" <<<"$output" || fail "host-info did not load $installed: $output"
grep -qxF "module source: found in ~/.vst3" <<<"$output" || fail "host-info did not say where it found it: $output"

# With nothing installed the error names every place searched. Skipped
# where the system folders hold the plug-in, as on a machine with the package.
if [ -e "/usr/lib/vst3/Brassling Guitar.vst3" ] || [ -e "/usr/local/lib/vst3/Brassling Guitar.vst3" ]; then
    echo "installed tools: the plug-in is installed system-wide here; the not-found case is skipped"
else
    echo "installed tools: brassling-render with nothing installed"
    status=0
    output="$(hidden_build env HOME="$work/empty-home" "$work/bin/brassling-render" \
        "$work/guitar.wav" "$work/out/none.wav" 2>&1)" || status=$?
    [ "$status" -eq 1 ] || fail "expected exit code 1 with nothing installed, got $status: $output"
    expected='brassling-render: error: no "Brassling Guitar.vst3" in ~/.vst3, /usr/lib/vst3 or /usr/local/lib/vst3; install the plug-in or name a module with --plugin'
    [ "$output" = "$expected" ] || fail "unexpected error text: $output"
    [ ! -e "$work/out/none.wav" ] || fail "a failed render left a file"
fi

echo "installed tools: passed"
