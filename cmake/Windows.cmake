# Windows (64-bit) build settings, for the MinGW-w64 cross build made by
# scripts/build-windows.sh. Included from the top level before any target.
#
# Debian's framework has its bundled zlib, libpng, libjpeg and FLAC code
# removed, so the framework's graphics and audio file code use the libraries'
# own headers and need the libraries linked. zlib comes from Debian's MinGW
# package; the others are built static by scripts/build-windows-libs.sh into
# BRASSLING_WINDOWS_PREFIX.

if (NOT MINGW)
    message (FATAL_ERROR "The Windows build is made with MinGW-w64; see scripts/build-windows.sh")
endif ()

# Static runtime: the module and the programs import only DLLs that Windows
# itself ships, never libstdc++, libgcc or libwinpthread.
add_link_options (-static -static-libgcc -static-libstdc++)

# No link time in the PE headers (the linker writes one by default, and the
# header checksum follows it): the same sources link to the same bytes in any
# build, as the packages must.
add_link_options (-Wl,--no-insert-timestamp)

# MinGW-w64 GCC does not keep 32-byte stack slots aligned on Win64, and an
# aligned AVX move of a spilled register then faults. Unaligned moves are as
# fast on aligned data and never fault.
add_compile_options (-Wa,-muse-unaligned-vector-move)

# Every library is found as its static archive: libz.a, never the import
# library of zlib1.dll, which no Windows machine ships. (The platform files
# set the suffixes after the toolchain file, so it is done here.)
set (CMAKE_FIND_LIBRARY_SUFFIXES .a)

find_package (ZLIB REQUIRED)
find_package (PNG REQUIRED)
find_package (JPEG REQUIRED)

# The saved-state reader's XML parser, linked static: its users must see its
# functions without the DLL import decoration.
find_package (EXPAT REQUIRED)
set_property (TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

find_path (BRASSLING_FLAC_INCLUDE_DIR FLAC/all.h REQUIRED)
find_library (BRASSLING_FLAC_LIBRARY FLAC REQUIRED)

# What the framework's graphics code needs, for targets the framework does
# not link itself (plain libraries and executables).
add_library (brassling_windows_image_libs INTERFACE)
target_link_libraries (brassling_windows_image_libs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)

# FLAC for the hosting library's audio file reading and writing (static:
# FLAC__NO_DLL drops the DLL import decoration). It is built with the stack
# protector, whose checks live in GCC's libssp on MinGW.
add_library (brassling_windows_flac INTERFACE)
target_include_directories (brassling_windows_flac INTERFACE "${BRASSLING_FLAC_INCLUDE_DIR}")
target_link_libraries (brassling_windows_flac INTERFACE "${BRASSLING_FLAC_LIBRARY}" ssp)
target_compile_definitions (brassling_windows_flac INTERFACE FLAC__NO_DLL)

set (BRASSLING_IMAGE_LIBS brassling_windows_image_libs)
set (BRASSLING_FLAC_LIBS brassling_windows_flac)

include ("${CMAKE_CURRENT_LIST_DIR}/WindowsVersionResource.cmake")
