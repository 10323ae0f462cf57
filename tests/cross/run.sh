#!/bin/sh
# Cross-compiles the pure colour library and its exactness checks for
# aarch64, where long double has 113 bits and the software arithmetic takes
# over, and runs them under qemu against hashes that this x86 machine's x87
# reference computes now; the same with long double as wide as double (as
# MSVC has it), natively.
set -eu
source_dir=$1
work=$2
if ! command -v aarch64-linux-gnu-g++ >/dev/null || ! command -v qemu-aarch64 >/dev/null; then
  echo "SKIPPED: needs g++-aarch64-linux-gnu and qemu-user"
  exit 77
fi
mkdir -p "$work"
sources="$source_dir/src/core/settings.cpp $source_dir/src/color/transform.cpp
  $source_dir/src/color/engine/soft_extended.cpp $source_dir/src/color/engine/portable.cpp
  $source_dir/src/color/engine/engine.cpp $source_dir/src/color/engine/kernels_baseline.cpp
  $source_dir/src/color/engine/kernels_avx2.cpp $source_dir/src/color/engine/knife_edge_avx2.cpp
  $source_dir/src/color/engine/tables_avx2.cpp
  $source_dir/tests/cross/exactness_main.cpp"
flags="-std=c++17 -O2 -ffp-contract=off -Wall -Wextra -I$source_dir/src -I$source_dir/tests/support -pthread"
# shellcheck disable=SC2086
g++ $flags $sources -o "$work/exactness-host"
# shellcheck disable=SC2086
aarch64-linux-gnu-g++ $flags -static $sources -o "$work/exactness-aarch64"
# As MSVC has it: long double no wider than double.
# shellcheck disable=SC2086
g++ $flags -mlong-double-64 $sources -o "$work/exactness-double"
"$work/exactness-host" --hashes >"$work/hashes.txt"
echo "x86 (x87 reference):"
"$work/exactness-host" --check "$work/hashes.txt" | tail -1
echo "x86 with a 64-bit long double:"
"$work/exactness-double" --check "$work/hashes.txt" | tail -1
echo "aarch64 under qemu:"
qemu-aarch64 "$work/exactness-aarch64" --check "$work/hashes.txt"
