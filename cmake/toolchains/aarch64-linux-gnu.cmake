# SPDX-License-Identifier: GPL-3.0-or-later
# 64-bit Arm Linux with Debian's cross compiler (g++-aarch64-linux-gnu):
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
# tests/cross/run.sh builds the exactness program with it and runs that
# under qemu-aarch64 (qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Programs are linked statically, so that qemu-aarch64 runs them without an
# aarch64 dynamic loader and C++ library where it looks for them.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# pkg-config reads aarch64's files only (those of packages installed for
# arm64), never this machine's: a GIMP, GEGL or libvips found there would be
# x86-64 libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
