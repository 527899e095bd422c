#!/usr/bin/env bash
# Builds the plug-in's engine with clang's RealtimeSanitizer in build-rtsan/
# and runs the audio path under it: any allocation, free, lock or system call
# inside processBlock, reset or prepareToPlay (the functions the plug-in marks
# BRASSLING_NONBLOCKING) stops the check. Needs clang-22 and
# libclang-rt-22-dev; -fsanitize=realtime itself is set by the build
# (BRASSLING_RTSAN), on the plug-in's code and the check alike.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${BRASSLING_RTSAN_BUILD_DIR:-$root/build-rtsan}"

# Two flags let clang 22 compile the framework (JUCE 7.0.5), which predates it:
#   -fdelayed-template-parsing   checks a template's body only where it is
#       instantiated; clang 20 and later reject, at its definition, a template
#       constructor of AudioPluginInstance that nothing instantiates.
#   -Wno-deprecated-literal-operator   juce_Grid.h declares its _px and _fr
#       literal operators with a space after "", which clang 20 and later warn
#       about in every file that includes the framework.
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "rtsan: configuring $build_dir with clang-22"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_C_COMPILER=clang-22 -DCMAKE_CXX_COMPILER=clang++-22 \
        -DCMAKE_CXX_FLAGS="-fdelayed-template-parsing -Wno-deprecated-literal-operator" \
        -DBRASSLING_RTSAN=ON -DBRASSLING_BUILD_BENCHMARKS=OFF >/dev/null
fi

echo "rtsan: building engine_rtsan_check"
cmake --build "$build_dir" --target engine_rtsan_check --parallel "$(nproc)" -- --quiet

echo "rtsan: running the audio path under RealtimeSanitizer"
ctest --test-dir "$build_dir" -R '^RealtimeSanitizer\.' --output-on-failure
