# The suites that run under QEMU in the 64-bit ARM Linux cross build, and
# what is left out there, with the reason. Included from tests/CMakeLists.txt
# after GoogleTest.
#
# What runs proves the arm64 plug-in itself: its processor and engine, the
# engine to the bit against the reference model built for arm64, the built
# module through a host's eyes (identity, contract, state, audio, the
# renderer) and under a misbehaving host, the hosted editor in a real window,
# the renders against the x86-64 ones, and the object code without fused
# multiply-add.
#
# Left out on arm64:
# - editor_tests (the editor area's in-process suite): the editor's layout,
#   painting and controls are the same code as on x86-64, which runs them
#   natively; under the emulator it is the slowest suite by far. The hosted
#   editor (editor_host_tests), the arm64 module's window as a host opens it,
#   runs.
# - formats: the LV2 bundle's data is written by brassling-lv2-description
#   run through the emulator at build time, the same files as on x86-64; the standalone app tests start the app with fork() and
#   exec, which the build machine's kernel cannot start without binfmt_misc.
# - lv2: lilv and lv2_validate are the build machine's programs; the bundle's
#   description is made by the same writer as on x86-64.
# - install: installs the tools and runs them directly; scripts/arm64-test.sh
#   runs the installed arm64 renderer through the emulator instead.
# - stress: the concurrency stress test is a ThreadSanitizer check, run in
#   the x86-64 ThreadSanitizer build.
# - fuzz: libFuzzer builds are made with clang on x86-64 only.
# - scripts: the scripts are the build machine's, tested there.
set (brassling_test_areas processor engine host bitexact badhost editor crossbuild arm64)

# Suites of the areas above that are not built here (see above why), and
# single cases left out, by suite, as gtest filter patterns (none so far).
set (brassling_cross_left_out_suites editor_tests)

# Test programs, and the programs they start, run under QEMU started
# explicitly (CMAKE_CROSSCOMPILING_EMULATOR, from the arm64 preset), never
# through a binfmt_misc handler the build machine may not have.
if (NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message (FATAL_ERROR "the arm64 tests need CMAKE_CROSSCOMPILING_EMULATOR (the arm64 preset sets it)")
endif ()
