#!/usr/bin/env bash
# Builds the test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (the asan preset, clang 22) and runs it, runs the concurrency stress test in
# a ThreadSanitizer build (the tsan preset), and fuzzes the saved-state reader
# for a bounded time: the whole restore and the text reader alone, side by
# side. Exits non-zero on any failed test, sanitizer report, fuzzer finding or
# unexpected framework assertion.
#
#   BRASSLING_JOBS           parallel build and test jobs (default: all cores)
#   BRASSLING_FUZZ_SECONDS   how long the fuzzers run (default: 60)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

asan_dir="$root/build-asan"
tsan_dir="$root/build-tsan"
fuzz_seconds="${BRASSLING_FUZZ_SECONDS:-60}"
sanitizer_files="$root/tests/sanitizers"

"$root/scripts/install-packages.sh" build test sanitizers

# Framework assertions the suite provokes on purpose; any other fails the run.
unexpected_assertions() {
    local log="$1"
    local allowed
    allowed="$(grep -v '^#' "$sanitizer_files/juce-assertions.allow" | awk 'NF { print $1 }')"

    { grep -aoh 'JUCE Assertion failure in [^ ]*' "$log" || true; } \
        | awk '{ print $NF }' | sort | uniq -c \
        | while read -r count site; do
            if ! grep -qxF "$site" <<<"$allowed"; then
                echo "$count x $site"
            fi
        done
}

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$sanitizer_files/lsan.supp:print_suppressions=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

# ---- the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer --
# The same build is instrumented for the fuzzer, so the framework is compiled
# once for both.
build_preset asan

echo "sanitizers: running the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
with_display ctest --preset asan --progress --parallel "$jobs"

echo "sanitizers: checking the suite's framework assertions"
unexpected="$(unexpected_assertions "$asan_dir/Testing/Temporary/LastTest.log")"
if [ -n "$unexpected" ]; then
    echo "sanitizers: framework assertions the suite does not expect:" >&2
    echo "$unexpected" >&2
    exit 1
fi

# ---- the concurrency stress test under ThreadSanitizer ---------------------
build_preset tsan

echo "sanitizers: running the stress test under ThreadSanitizer"
with_display ctest --preset tsan --parallel "$jobs"

# The detector must be able to fail: a deliberate race is caught.
echo "sanitizers: checking that ThreadSanitizer catches a deliberate race"
if race_log="$("$tsan_dir/tests/stress/stress_tests" --gtest_also_run_disabled_tests \
        --gtest_filter='ConcurrentHosting.DISABLED_AnUnguardedCounterIsCaught' 2>&1)" \
    || ! grep -q "ThreadSanitizer: data race" <<<"$race_log"; then
    echo "sanitizers: ThreadSanitizer did not catch the deliberate race" >&2
    exit 1
fi

# ---- the saved-state fuzzers -------------------------------------------------
# Two targets run side by side for the same time: the whole restore into a
# new instance, and the text reader alone, which tries far more inputs. New
# inputs go to a working corpus per target in the build; the committed seeds
# stay as they are. Anything that fails lands in fuzz-findings/.
fuzz_findings="$asan_dir/fuzz-findings"
mkdir -p "$fuzz_findings"

# Starts one fuzzer in the background; its log is $asan_dir/<target>.log.
start_fuzzer() {
    local target="$1"
    mkdir -p "$asan_dir/$target-corpus"
    "$asan_dir/tests/fuzz/$target" \
        -max_total_time="$fuzz_seconds" -timeout=10 -max_len=20000 -print_final_stats=1 \
        -dict="$root/tests/fuzz/state.dict" -artifact_prefix="$fuzz_findings/$target-" \
        "$asan_dir/$target-corpus" "$root/tests/fuzz/corpus" >"$asan_dir/$target.log" 2>&1 &
}

echo "sanitizers: fuzzing the saved state and its text reader for ${fuzz_seconds} s"
fuzz_targets=(state_fuzzer state_text_fuzzer)
fuzz_pids=()
for target in "${fuzz_targets[@]}"; do
    start_fuzzer "$target"
    fuzz_pids+=("$!")
done

fuzz_failed=0
for i in "${!fuzz_targets[@]}"; do
    target="${fuzz_targets[$i]}"
    log="$asan_dir/$target.log"

    if ! wait "${fuzz_pids[$i]}"; then
        grep -av "JUCE Assertion" "$log" | tail -n 40 >&2
        echo "sanitizers: $target failed; its input is in $fuzz_findings, the log in $log" >&2
        fuzz_failed=1
        continue
    fi

    runs="$(grep -a 'stat::number_of_executed_units' "$log" | awk '{ print $2 }')"
    rate="$(grep -a 'stat::average_exec_per_sec' "$log" | awk '{ print $2 }')"
    echo "sanitizers: $target ran ${runs:-?} inputs (${rate:-?} per second) without a finding"
done

if [ "$fuzz_failed" -ne 0 ]; then
    exit 1
fi

echo "sanitizers: all clean"
