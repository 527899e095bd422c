# The suites that run under Wine in the Windows build, and what is left out
# there, with the reason. Included from tests/CMakeLists.txt after GoogleTest.
#
# Left out on Windows:
# - editor: its tests talk to the X server directly (the display probe reads
#   the window's pixels through Xlib); the Windows editor has its own check
#   under Wine, tests/windows/EditorUnderWine.cpp.
# - formats: the LV2 bundle is not built for Windows, and the standalone app
#   tests start the app with fork() and find its window through Xlib.
# - fuzz: libFuzzer builds are made with clang on Linux only.
# - stress: the concurrency stress test is a ThreadSanitizer check, and
#   ThreadSanitizer does not exist for MinGW.
set (brassling_test_areas processor engine host bitexact badhost crossbuild windows)

# Test binaries run under Wine. The prefix is the one scripts/windows-test.sh
# creates inside this build folder.
set (BRASSLING_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix")
set (BRASSLING_WINE_RUN "${CMAKE_BINARY_DIR}/wine-run.sh")
file (WRITE "${BRASSLING_WINE_RUN}"
    "#!/bin/sh\n"
    "# Runs a Windows program of this build under Wine, quietly.\n"
    "# Wine gives Unix file names the locale's character set, ASCII when none\n"
    "# is set; in UTF-8 every Windows file name has one.\n"
    "export LC_ALL=C.UTF-8\n"
    "WINEPREFIX='${BRASSLING_WINE_PREFIX}' WINEDEBUG=-all exec wine \"$@\"\n")
file (CHMOD "${BRASSLING_WINE_RUN}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# ctest starts every test program through the runner; every case of the
# suites above runs, none is left out singly.
set (CMAKE_CROSSCOMPILING_EMULATOR "${BRASSLING_WINE_RUN}")
