# Linux builds: the image and FLAC libraries linked from static archives.
# Included from the top level after the framework's package is found.
#
# The framework's graphics code decodes PNG and JPEG, and the renderer reads
# and writes FLAC. Their shared libraries differ by name between the systems
# the packages are for: libjpeg.so.62 is Debian's (Ubuntu's libjpeg-turbo is
# libjpeg.so.8), libFLAC.so.12 is neither Debian 13's nor Ubuntu 22.04's, and
# libpng's package was renamed for the 64-bit time move. So the binaries carry
# the code and need none of the three at run time. zlib, FreeType, expat, ALSA
# and the C and C++ runtimes stay the system's: they have the same names
# everywhere, and a host process shares its C++ runtime with the plug-in.
#
# FLAC (only the tools and the tests, which are programs) links Debian's own
# static archives. libpng and libjpeg go into the plug-in modules, and
# Debian's archives of them are position-dependent code, which a shared
# module cannot hold: scripts/build-linux-libs.sh builds them from Debian's
# source packages, position-independent, once per processor into
# BRASSLING_LINUX_DEPS_DIR, at the first configure.

set (brassling_triplet "${CMAKE_LIBRARY_ARCHITECTURE}")
if (NOT brassling_triplet)
    set (brassling_triplet "${CMAKE_SYSTEM_PROCESSOR}-linux-gnu")
endif ()
set (BRASSLING_LINUX_DEPS_DIR "${CMAKE_SOURCE_DIR}/build-deps/${brassling_triplet}"
    CACHE PATH "Where the position-independent libpng and libjpeg are built")
set (brassling_deps_prefix "${BRASSLING_LINUX_DEPS_DIR}/prefix")

if (NOT EXISTS "${brassling_deps_prefix}/.built-libpng" OR NOT EXISTS "${brassling_deps_prefix}/.built-libjpeg-turbo")
    message (STATUS "Building libpng and libjpeg for ${brassling_triplet} into ${BRASSLING_LINUX_DEPS_DIR}")
    execute_process (
        COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-linux-libs.sh" "${BRASSLING_LINUX_DEPS_DIR}" "${brassling_triplet}"
            "${CMAKE_TOOLCHAIN_FILE}"
        COMMAND_ERROR_IS_FATAL ANY)
endif ()

function (brassling_find_static_library variable file)
    find_library (${variable} NAMES "${file}" NO_CACHE ${ARGN})
    if (NOT ${variable})
        message (FATAL_ERROR "${file} not found")
    endif ()
    set (${variable} "${${variable}}" PARENT_SCOPE)
endfunction ()

brassling_find_static_library (brassling_png_archive libpng16.a
    PATHS "${brassling_deps_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
brassling_find_static_library (brassling_jpeg_archive libjpeg.a
    PATHS "${brassling_deps_prefix}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
brassling_find_static_library (brassling_flac_archive libFLAC.a)
brassling_find_static_library (brassling_ogg_archive libogg.a)

find_package (ZLIB REQUIRED)
find_package (PkgConfig REQUIRED)
pkg_check_modules (FLAC REQUIRED flac)

# The copies stay private to each binary: a plug-in module must not hand its
# libpng or libjpeg functions to the host process, which may have its own
# loaded, nor take the host's in place of its own. (On every target: the
# framework links the image libraries through the plug-in's shared code, a
# static library, whose dependencies' link options go no further.)
add_link_options ("-Wl,--exclude-libs,libpng16.a:libjpeg.a:libFLAC.a:libogg.a")

# The framework links its own target of the image libraries into every
# plug-in and app target (juce_add_*); it gets the archives and their headers
# in place of the shared libraries pkg-config named.
set_target_properties (pkgconfig_JUCE_IMG_LINUX_DEPS PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${brassling_deps_prefix}/include"
    INTERFACE_LINK_LIBRARIES "${brassling_png_archive};${brassling_jpeg_archive};ZLIB::ZLIB;m")

# FLAC for the hosting library's audio file reading and writing.
add_library (brassling_linux_flac INTERFACE)
target_include_directories (brassling_linux_flac SYSTEM INTERFACE ${FLAC_INCLUDE_DIRS})
target_link_libraries (brassling_linux_flac INTERFACE "${brassling_flac_archive}" "${brassling_ogg_archive}" m)

set (BRASSLING_IMAGE_LIBS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
set (BRASSLING_FLAC_LIBS brassling_linux_flac)
