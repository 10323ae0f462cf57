#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds a libFuzzer target from this project's own CMake, with clang, and
# runs it for a bounded time, starting from its committed seed corpus; new
# inputs it finds stay in the work folder. TARGET is engine (the pixel
# engine, the default) or formats (the batch command's format readers and
# writers). QUORVANT_FUZZ_SECONDS sets the time (default 60).
#   tests/fuzz/run.sh SOURCE_DIR WORK_DIR [TARGET]
set -eu
source_dir=$1
work=$2
target=${3:-engine}
seconds=${QUORVANT_FUZZ_SECONDS:-60}
case $target in
  engine) option=QUORVANT_ENGINE_FUZZER seeds=$source_dir/tests/fuzz/corpus max_len=4096 ;;
  formats) option=QUORVANT_FORMATS_FUZZER seeds=$source_dir/tests/fuzz/formats-corpus max_len=65536 ;;
  *) echo "unknown target $target" >&2; exit 2 ;;
esac
mkdir -p "$work/corpus"
# clang alone is not enough: libFuzzer and the sanitizers' runtimes come in
# a package of their own.
probe="$work/runtime-probe"
if ! command -v clang++ >/dev/null ||
   ! printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' |
     clang++ -x c++ -fsanitize=fuzzer,address,undefined -o "$probe" - >"$probe.log" 2>&1; then
  echo "SKIPPED: needs clang and libclang-rt-dev"
  exit 77
fi
# The build's flags are the shipped ones (the build type's, the library's,
# each kernel file's own); the fuzzing build adds only the instrumentation,
# and UndefinedBehaviorSanitizer stopping at its first report.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -D$option=ON -DQUORVANT_BUILD_TESTS=OFF \
  -DQUORVANT_GIMP2=OFF -DQUORVANT_GIMP3=OFF -DQUORVANT_BATCH=OFF -DQUORVANT_GEGL=OFF \
  >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" -j "$(nproc)" --target "quorvant_${target}_fuzz" >"$work/build.log" 2>&1 ||
  { tail -50 "$work/build.log"; exit 1; }
cd "$work"
"./build/tests/fuzz/quorvant_${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" \
  -timeout=20 -print_final_stats=1 corpus "$seeds"
