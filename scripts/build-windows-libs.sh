#!/usr/bin/env bash
# Builds the libraries the Windows build links and no Debian package ships
# for MinGW (libpng, libjpeg-turbo, expat, FLAC, GoogleTest) as static libraries
# into a cached prefix. Sources come from Debian's own source packages, read
# through a private apt configuration so the machine's sources stay as they
# are. Each library is built once; a second run does nothing.
#
#   scripts/build-windows-libs.sh DEPS_DIR
#
# DEPS_DIR/prefix receives the libraries; DEPS_DIR/src and DEPS_DIR/apt hold
# the sources and the private apt state.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
prefix="$deps/prefix"
sources="$deps/src"
apt_dir="$deps/apt"
toolchain="$root/cmake/MinGW-w64-x86_64.toolchain.cmake"

mkdir -p "$prefix" "$sources"

source "$root/scripts/debian-sources.sh"
debian_sources_label=windows-libs

# Configures, builds and installs one CMake project into the prefix.
cmake_install() {
    local name="$1" source_dir="$2"
    shift 2
    local build="$deps/build/$name"
    cmake -S "$source_dir" -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DBRASSLING_WINDOWS_PREFIX="$prefix" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_POLICY_DEFAULT_CMP0091=NEW \
        "$@" >"$deps/$name-configure.log" 2>&1 || {
        cat "$deps/$name-configure.log" >&2
        exit 1
    }
    cmake --build "$build" --parallel "$jobs" >"$deps/$name-build.log" 2>&1 || {
        tail -n 50 "$deps/$name-build.log" >&2
        exit 1
    }
    cmake --install "$build" >"$deps/$name-install.log" 2>&1
}

build_once() {
    local name="$1"
    shift
    if [ -f "$prefix/.built-$name" ]; then
        echo "windows-libs: $name already built"
        return
    fi
    echo "windows-libs: building $name (static, MinGW-w64)"
    "$@"
    touch "$prefix/.built-$name"
}

build_libpng() {
    fetch_source libpng1.6
    cmake_install libpng "$sources/libpng1.6" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
}

build_libjpeg() {
    fetch_source libjpeg-turbo
    cmake_install libjpeg-turbo "$sources/libjpeg-turbo" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=OFF -DREQUIRE_SIMD=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
    # The Windows jconfig.h leaves `boolean` to <rpcndr.h> when that came
    # first. The framework includes <jpeglib.h> inside a namespace of its own
    # after <windows.h>, and then needs the typedef in that namespace. Both
    # say unsigned char, so declaring it always is the same type either way.
    # The framework reads the library's internal declarations too, as
    # Debian's own libjpeg development package installs them.
    cp "$sources/libjpeg-turbo/jpegint.h" "$prefix/include/jpegint.h"
    sed -i 's/^#ifndef __RPCNDR_H__.*$/#if 1 \/* boolean is unsigned char, as <rpcndr.h> has it *\//' \
        "$prefix/include/jconfig.h"
}

build_expat() {
    fetch_source expat
    local source_dir="$sources/expat"
    [ -f "$source_dir/CMakeLists.txt" ] || source_dir="$sources/expat/expat"
    # Debian's security fixes test `#if XML_DTD == 1`, as its own autotools
    # build defines it; the CMake template defines it empty. Same meaning.
    sed -i 's/^#cmakedefine XML_DTD$/#cmakedefine XML_DTD 1/' "$source_dir/expat_config.h.cmake"
    cmake_install expat "$source_dir" \
        -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
        -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_PKGCONFIG=ON \
        -DCMAKE_INSTALL_LIBDIR=lib
}

build_flac() {
    fetch_source flac
    cmake_install flac "$sources/flac" \
        -DBUILD_SHARED_LIBS=OFF -DWITH_OGG=OFF -DBUILD_CXXLIBS=OFF -DBUILD_PROGRAMS=OFF \
        -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF -DINSTALL_MANPAGES=OFF \
        -DINSTALL_PKGCONFIG_MODULES=OFF -DINSTALL_CMAKE_CONFIG_MODULE=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
}

build_googletest() {
    cmake_install googletest /usr/src/googletest \
        -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_force_shared_crt=OFF \
        -Dgtest_disable_pthreads=OFF -DCMAKE_INSTALL_LIBDIR=lib
}

build_once libpng build_libpng
build_once libjpeg-turbo build_libjpeg
build_once expat build_expat
build_once flac build_flac
build_once googletest build_googletest
