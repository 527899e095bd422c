#!/usr/bin/env bash
# Sets up, builds and runs every test; exits non-zero if any fails, and
# prints how long each stage took.
#
#   scripts/test.sh           the whole run, as CI runs it
#   scripts/test.sh --quick   the main suite alone, for the edit-build-test loop
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *)
        echo "usage: scripts/test.sh [--quick]" >&2
        exit 2
        ;;
esac

stage_times=()
current_stage=""
stage_started=0
# Runs one stage and notes its wall-clock time; a failed stage ends the run,
# and the table names it.
stage() {
    current_stage="$1"
    shift
    stage_started=$SECONDS
    echo "test: ---- $current_stage"
    "$@"
    stage_times+=("$(printf '%-44s %5d s' "$current_stage" $((SECONDS - stage_started)))")
    current_stage=""
}

# A stage this machine cannot run, named in the table with the reason.
skip_stage() {
    echo "test: ---- $1: left out: $2"
    stage_times+=("$(printf '%-44s  left out: %s' "$1" "$2")")
}

# Every stage that ran, the failed one last, and the whole run's time.
report_times() {
    local status=$?
    if [ -n "$current_stage" ]; then
        stage_times+=("$(printf '%-44s %5d s  FAILED (exit status %d)' "$current_stage" $((SECONDS - stage_started)) "$status")")
    fi
    echo "test: stage times (wall clock, $jobs jobs)"
    printf '  %s\n' "${stage_times[@]}" "$(printf '%-44s %5d s' total "$SECONDS")"
}
trap report_times EXIT

if [ "$quick" = true ]; then
    stage "setup" "$root/scripts/setup.sh" --tests
    stage "build (dev preset)" build_preset dev
    stage "suite" with_display ctest --preset dev --parallel "$jobs"
    echo "test: quick run done (the sanitizer, package and Windows stages run without --quick)"
    exit 0
fi

stage "setup" "$root/scripts/setup.sh" --tests
stage "format check" "$root/scripts/check-format.sh"
stage "build (dev preset)" build_preset dev
stage "suite" with_display ctest --preset dev --parallel "$jobs"

# The audio path under clang's RealtimeSanitizer: no allocation, lock or
# system call while rendering.
stage "RealtimeSanitizer" "$root/scripts/rtsan-test.sh"

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# concurrency stress test under ThreadSanitizer, and a minute of fuzzing the
# saved-state reader.
stage "ASan/UBSan, TSan and the fuzzers" "$root/scripts/sanitizers.sh"

# The Windows build needs JUCE 7 (Debian 12's): JUCE 8 (Debian 13's) stops
# a MinGW-w64 build at once ("MinGW is not supported").
windows_left_out=""
if [ "$(framework_major_version)" != 7 ]; then
    windows_left_out="JUCE $(framework_major_version) does not build with MinGW-w64 (Debian 12's JUCE 7 does)"
fi

# The release packages made from the test build and from a clean clone in
# another folder must be byte-identical; lintian checks the .deb.
if [ -z "$windows_left_out" ]; then
    stage "reproducibility" "$root/scripts/reproducibility-test.sh"
else
    stage "reproducibility (Linux packages)" env BRASSLING_REPRO_WINDOWS=0 "$root/scripts/reproducibility-test.sh"
fi

# The Linux packages as a new user meets them, in fresh minimal Debian 12 and
# 13 roots (as root; the roots come from the machine's Debian mirror). The
# release packages are made on Debian 12, the oldest release they are for: a
# .deb made on a newer one needs that release's libraries.
if [ "$(debian_release)" = bookworm ]; then
    stage "fresh Debian 12 and 13 roots" "$root/scripts/pristine-root-test.sh" --package
else
    skip_stage "fresh Debian 12 and 13 roots" "the packages are made on Debian 12; made here, they would need $(debian_release)'s libraries"
fi

if [ -z "$windows_left_out" ]; then
    # The 64-bit Windows build, cross-compiled with MinGW-w64 and tested under Wine.
    stage "Windows" "$root/scripts/windows-test.sh"

    # The Windows installer under Wine: installed silently, every file and the
    # uninstall entry checked, the installed renderer, a second install over the
    # first, and the silent uninstall.
    stage "Windows installer" with_display "$root/scripts/windows-installer-test.sh"
else
    skip_stage "Windows" "$windows_left_out"
    skip_stage "Windows installer" "$windows_left_out"
fi

# The 64-bit ARM Linux build, cross-compiled and tested under QEMU.
stage "64-bit ARM Linux" "$root/scripts/arm64-test.sh"

# A new user's build from source on Debian 13 (JUCE 8): ./scripts/run.sh and
# ./scripts/test.sh --quick in a fresh minimal trixie root. Needs root. On
# Debian 13 itself this whole run is that check.
if [ "$(debian_release)" = trixie ]; then
    skip_stage "Debian 13 from source" "this machine is Debian 13: the run itself builds and tests there"
else
    stage "Debian 13 from source" "$root/scripts/debian13-source-test.sh"
fi

echo "test: all stages passed"
