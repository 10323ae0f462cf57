#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The GEGL operation and its in-process tests under ThreadSanitizer, and
# under AddressSanitizer with UndefinedBehaviorSanitizer, plus a bounded
# libFuzzer run: sanitizers.sh SOURCE BUILD
#
# Each is a separate build of just the operation and its tests, with clang.
# The colour cube is strided to keep the run to a few minutes on 2 cores.
# Exit 77 (skipped) when clang or its sanitizer runtimes are missing.
set -eu
source=$1
build=$2
here=$(cd "$(dirname "$0")" && pwd)
fuzz_seconds=${QUORVANT_FUZZ_SECONDS:-60}

# clang with its sanitizer and libFuzzer runtimes (Debian: clang, libclang-rt-NN-dev).
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  > "$probe/p.cpp"
if ! command -v clang++ >/dev/null 2>&1 ||
   ! clang++ -fsanitize=thread "$probe/p.cpp" -shared -fPIC -o "$probe/t.so" 2>/dev/null ||
   ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/f" 2>/dev/null; then
  echo "clang++ with sanitizer and libFuzzer runtimes not found: sanitizer builds skipped"
  exit 77
fi

# configure NAME FLAGS [CMAKE ARGS...]
configure() {
  name=$1
  flags=$2
  shift 2
  cmake -S "$source" -B "$build/$name" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DQUORVANT_GIMP2=OFF -DQUORVANT_GIMP3=OFF -DQUORVANT_GIMP3_ROOT_TESTS=OFF "$@" >/dev/null
  cmake --build "$build/$name" --target gegl_op_tests gegl_op_fuzz -j "$(nproc)" >/dev/null
}

status=0
run() {
  echo "== $*"
  if ! "$@"; then
    status=1
  fi
}

configure tsan "-fsanitize=thread"
TSAN_OPTIONS="suppressions=$here/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
  QUORVANT_CUBE_STRIDE=29 run "$build/tsan/tests/gegl/gegl_op_tests" --gtest_brief=1
TSAN_OPTIONS="suppressions=$here/tsan.supp halt_on_error=1" QUORVANT_FUZZ_RUNS=300 \
  run "$build/tsan/tests/gegl/gegl_op_fuzz" "$here/fuzz-corpus"

configure asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined" \
  -DQUORVANT_GEGL_LIBFUZZER=ON
# Leaks are looked for at the end of the test programs, with whole stacks
# (GLib and GEGL are built without frame pointers) so that the suppressions
# of their own caches find their frames.
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1 fast_unwind_on_malloc=0"
export LSAN_OPTIONS="suppressions=$here/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1"
QUORVANT_CUBE_STRIDE=7 run "$build/asan/tests/gegl/gegl_op_tests" --gtest_brief=1
# Data freed under a process() call: AddressSanitizer sees the plain loads of
# the baseline kernels, not the AVX2 kernels' gathers.
QUORVANT_ENGINE=baseline run "$build/asan/tests/gegl/gegl_op_tests" --gtest_brief=1 \
  --gtest_filter=GeglOp.ProcessOutlivesPreparesOnAnotherThread:GeglOp.PropertyStormWhileAnotherThreadRenders
QUORVANT_FUZZ_RUNS=0 run "$build/asan/tests/gegl/gegl_op_fuzz" -runs=0 "$here/fuzz-corpus"
# libFuzzer's own run, from a copy of the seed corpus (it adds what it
# finds). Its leak check after each input would take GEGL's lazily filled
# caches for leaks; the run above checked for leaks at exit.
mkdir -p "$build/asan/corpus" "$build/asan/artifacts"
cp "$here"/fuzz-corpus/* "$build/asan/corpus/"
run "$build/asan/tests/gegl/gegl_op_fuzz" -max_total_time="$fuzz_seconds" -max_len=4096 \
  -detect_leaks=0 -print_final_stats=1 -artifact_prefix="$build/asan/artifacts/" "$build/asan/corpus"

exit $status
