#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the exactness program (tests/cross/CMakeLists.txt) from this
# project's own CMake twice more: for aarch64, where long double has 113 bits
# and the software arithmetic takes over, run under qemu; and for this
# machine with long double as wide as double (as MSVC has it). Both are
# checked against hashes that the calling build's program, whose reference
# is this x86 machine's x87 unit, computes now.
#   tests/cross/run.sh SOURCE_DIR WORK_DIR REFERENCE_PROGRAM CXX_COMPILER
set -eu
source_dir=$1
work=$2
reference=$3
compiler=$4
if ! command -v aarch64-linux-gnu-g++ >/dev/null || ! command -v qemu-aarch64 >/dev/null; then
  echo "SKIPPED: needs g++-aarch64-linux-gnu and qemu-user"
  exit 77
fi
mkdir -p "$work"

# build NAME CMAKE_OPTION...: the colour library and the exactness program
# alone, with the shipped flags and the given ones.
build() {
  name=$1
  shift
  cmake -S "$source_dir" -B "$work/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANT_BUILD_TESTS=OFF -DQUORVANT_EXACTNESS=ON -DQUORVANT_GIMP2=OFF -DQUORVANT_GIMP3=OFF \
    -DQUORVANT_BATCH=OFF -DQUORVANT_GEGL=OFF "$@" >"$work/$name.configure.log" 2>&1 ||
    { cat "$work/$name.configure.log"; exit 1; }
  cmake --build "$work/$name" -j "$(nproc)" --target quorvant_exactness >"$work/$name.build.log" 2>&1 ||
    { tail -50 "$work/$name.build.log"; exit 1; }
  grep -A3 'warning:' "$work/$name.build.log" || true
}
build long-double-64 -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS=-mlong-double-64
build aarch64 -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchains/aarch64-linux-gnu.cmake"

# check LABEL LINES COMMAND...: the last LINES lines of a passing check, all
# of a failing one.
failed=0
check() {
  echo "$1:"
  lines=$2
  shift 2
  if "$@" --check "$work/hashes.txt" >"$work/check.log" 2>&1; then
    tail -n "$lines" "$work/check.log"
  else
    cat "$work/check.log"
    failed=1
  fi
}
"$reference" --hashes >"$work/hashes.txt"
check "x86 (x87 reference)" 1 "$reference"
check "x86 with a 64-bit long double" 1 "$work/long-double-64/tests/cross/quorvant_exactness"
# Here with the line that says which arithmetic the reference took.
check "aarch64 under qemu" 2 qemu-aarch64 "$work/aarch64/tests/cross/quorvant_exactness"
exit $failed
