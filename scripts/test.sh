#!/usr/bin/env bash
# Sets up, builds and runs every test; exits non-zero if any fails.
#
#   scripts/test.sh           the whole run, as CI runs it
#   scripts/test.sh --quick   the main suite alone, for the edit-build-test loop
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_BUILD_DIR:-$root/build}"

quick=false
case "${1:-}" in
    "") ;;
    --quick) quick=true ;;
    *)
        echo "usage: scripts/test.sh [--quick]" >&2
        exit 2
        ;;
esac

"$root/scripts/setup.sh" --tests
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

# The editor and app tests open real windows, so the whole suite runs on a
# virtual display. It must not reset when its last client leaves: the window
# manager atoms the tests define would be gone for the next test process.
echo "test: running the suite under xvfb-run"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" --timeout 600

if [ "$quick" = true ]; then
    echo "test: quick run done (the sanitizer builds and the fuzzer run without --quick)"
    exit 0
fi

# The audio path under clang's RealtimeSanitizer: no allocation, lock or
# system call while rendering.
"$root/scripts/rtsan-test.sh"

# The suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the
# concurrency stress test under ThreadSanitizer, and a minute of fuzzing the
# saved-state reader.
"$root/scripts/sanitizers.sh"

# The release packages, built twice from two clean clones of the committed
# sources in different folders, must be byte-identical; lintian checks the .deb.
"$root/scripts/reproducibility-test.sh"

# The 64-bit Windows build, cross-compiled with MinGW-w64 and tested under Wine.
"$root/scripts/windows-test.sh"
