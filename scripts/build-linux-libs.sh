#!/usr/bin/env bash
# Builds libpng and libjpeg-turbo as static, position-independent libraries
# for one Linux processor into a cached prefix, from Debian's own source
# packages (the versions the machine has). The plug-in modules carry them, so
# that they need neither library at run time on any system: the static
# archives of Debian's -dev packages are position-dependent and cannot go
# into a shared module. Each library is built once; a second run does nothing.
# The configure step of every Linux build runs it (cmake/LinuxStaticLibraries.cmake).
#
#   scripts/build-linux-libs.sh DEPS_DIR TRIPLET [TOOLCHAIN_FILE]
#
# TRIPLET is the multiarch name (x86_64-linux-gnu, aarch64-linux-gnu), whose
# gcc builds them; TOOLCHAIN_FILE is the cross build's. DEPS_DIR/prefix
# receives the libraries; DEPS_DIR/src and DEPS_DIR/apt hold the sources and
# the private apt state.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
deps="$(mkdir -p "$1" && cd "$1" && pwd)"
triplet="$2"
toolchain="${3:-}"
prefix="$deps/prefix"
sources="$deps/src"
apt_dir="$deps/apt"

mkdir -p "$prefix" "$sources"

source "$root/scripts/debian-sources.sh"
debian_sources_label=linux-libs

# One build at a time in a prefix, whichever configure starts it.
exec 9>"$deps/.lock"
flock 9

compiler_options=(-DCMAKE_C_COMPILER="$triplet-gcc")
if [ -n "$toolchain" ]; then
    compiler_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
fi

# Configures, builds and installs one CMake project into the prefix: Release,
# position-independent, its source and build paths kept out of the objects,
# and no fused multiply-add contraction, as for every other part of the
# modules (GCC 14 contracts libjpeg's float code on 64-bit ARM otherwise).
cmake_install() {
    local name="$1" source_dir="$2"
    shift 2
    local build="$deps/build/$name"
    cmake -S "$source_dir" -B "$build" -G Ninja "${compiler_options[@]}" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
        -DCMAKE_C_FLAGS="-ffp-contract=off -ffile-prefix-map=$source_dir=. -ffile-prefix-map=$build=." \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_INSTALL_LIBDIR="$prefix/lib" \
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
        return
    fi
    echo "linux-libs: building $name for $triplet (static, position-independent)"
    "$@"
    touch "$prefix/.built-$name"
}

build_libpng() {
    fetch_source libpng1.6
    cmake_install libpng "$sources/libpng1.6" \
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
        -DPNG_BUILD_ZLIB=OFF -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
}

# Without the SIMD code, which needs an assembler of its own: the plug-in
# decodes no JPEG image on any path that is timed.
build_libjpeg() {
    fetch_source libjpeg-turbo
    cmake_install libjpeg-turbo "$sources/libjpeg-turbo" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
        -DWITH_SIMD=OFF -DREQUIRE_SIMD=OFF
    # The framework reads the library's internal declarations too, as
    # Debian's own libjpeg development package installs them.
    cp "$sources/libjpeg-turbo/jpegint.h" "$prefix/include/jpegint.h"
}

build_once libpng build_libpng
build_once libjpeg-turbo build_libjpeg
