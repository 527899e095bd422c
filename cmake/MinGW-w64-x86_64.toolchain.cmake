# Cross build for 64-bit Windows with Debian's MinGW-w64 (the posix thread
# model, which the framework's std::thread and std::mutex use needs).
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/MinGW-w64-x86_64.toolchain.cmake \
#         -DBRASSLING_WINDOWS_PREFIX=/path/to/prefix ...
#
# BRASSLING_WINDOWS_PREFIX is the folder scripts/build-windows.sh fills with
# static MinGW builds of libpng, libjpeg-turbo, expat and GoogleTest.

set (CMAKE_SYSTEM_NAME Windows)
set (CMAKE_SYSTEM_PROCESSOR x86_64)

set (BRASSLING_MINGW_TRIPLET x86_64-w64-mingw32)

set (CMAKE_C_COMPILER ${BRASSLING_MINGW_TRIPLET}-gcc-posix)
set (CMAKE_CXX_COMPILER ${BRASSLING_MINGW_TRIPLET}-g++-posix)
set (CMAKE_RC_COMPILER ${BRASSLING_MINGW_TRIPLET}-windres)
set (CMAKE_AR ${BRASSLING_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "Archiver")
set (CMAKE_RANLIB ${BRASSLING_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "Ranlib")

# The framework's CMake package is the build machine's (its juceaide runs
# here), in the build machine's own library folder.
if (NOT JUCE_DIR)
    # Whichever version the machine has (cmake/Framework.cmake checks it);
    # the newest when there are several.
    file (GLOB brassling_juce_dirs /usr/lib/*/cmake/JUCE-*)
    list (SORT brassling_juce_dirs COMPARE NATURAL ORDER DESCENDING)
    list (GET brassling_juce_dirs 0 brassling_juce_dir)
    set (JUCE_DIR "${brassling_juce_dir}" CACHE PATH "The framework's CMake package")
endif ()

# Try-compile projects run with a fresh cache; hand the prefix on to them.
list (APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES BRASSLING_WINDOWS_PREFIX)

set (CMAKE_FIND_ROOT_PATH /usr/${BRASSLING_MINGW_TRIPLET})
if (BRASSLING_WINDOWS_PREFIX)
    list (PREPEND CMAKE_FIND_ROOT_PATH "${BRASSLING_WINDOWS_PREFIX}")
endif ()

# Programs run on the build machine; libraries, headers and packages come
# from the Windows side only, so no Linux library can slip into the link.
set (CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set (CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set (CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
