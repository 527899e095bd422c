# Cross build for 64-bit ARM Linux (aarch64) with Debian's cross compiler,
# against the arm64 libraries installed through multiarch
# (dpkg --add-architecture arm64; scripts/build-arm64.sh installs them).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/Aarch64-linux-gnu.toolchain.cmake \
#         "-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64-static;-L;/" ...
#
# The emulator runs the LV2 bundle's data writer at build time and the tests;
# -L / makes it take the multiarch libc6:arm64, the one the libraries were
# built against (the cross compiler's own libc in /usr/aarch64-linux-gnu is
# another revision, and a program can hang at start with it).

set (CMAKE_SYSTEM_NAME Linux)
set (CMAKE_SYSTEM_PROCESSOR aarch64)

set (BRASSLING_CROSS_TRIPLET aarch64-linux-gnu)

set (CMAKE_C_COMPILER ${BRASSLING_CROSS_TRIPLET}-gcc)
set (CMAKE_CXX_COMPILER ${BRASSLING_CROSS_TRIPLET}-g++)
set (CMAKE_AR ${BRASSLING_CROSS_TRIPLET}-gcc-ar CACHE FILEPATH "Archiver")
set (CMAKE_RANLIB ${BRASSLING_CROSS_TRIPLET}-gcc-ranlib CACHE FILEPATH "Ranlib")

# The multiarch library folder; find_library and find_package look there.
set (CMAKE_LIBRARY_ARCHITECTURE ${BRASSLING_CROSS_TRIPLET})

# The framework's CMake package is the build machine's (its juceaide runs
# here), in the build machine's own library folder.
if (NOT JUCE_DIR)
    # Whichever version the machine has (cmake/Framework.cmake checks it);
    # the newest when there are several.
    file (GLOB brassling_juce_dirs /usr/lib/x86_64-linux-gnu/cmake/JUCE-*)
    list (SORT brassling_juce_dirs COMPARE NATURAL ORDER DESCENDING)
    list (GET brassling_juce_dirs 0 brassling_juce_dir)
    set (JUCE_DIR "${brassling_juce_dir}" CACHE PATH "The framework's CMake package")
endif ()

# pkg-config (the framework's X11, ALSA, FreeType and font lookups, FLAC, lilv)
# reads the arm64 descriptions only, so no amd64 library slips into the link.
set (ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${BRASSLING_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
set (ENV{PKG_CONFIG_PATH} "")

# Headers are shared by both architectures in /usr/include (multiarch puts
# the few that differ under /usr/include/aarch64-linux-gnu, which the cross
# compiler searches first); libraries must be the arm64 ones.
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
