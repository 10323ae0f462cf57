#!/bin/sh
# Builds the engine's libFuzzer target with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs it for a bounded time, starting
# from the committed seed corpus; new inputs it finds stay in the work
# folder. QUORVANT_FUZZ_SECONDS sets the time (default 60).
#   tests/fuzz/run.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
seconds=${QUORVANT_FUZZ_SECONDS:-60}
if ! command -v clang++ >/dev/null; then
  echo "SKIPPED: needs clang and libclang-rt-14-dev"
  exit 77
fi
mkdir -p "$work/objects" "$work/corpus"
# The library's own flags (top-level CMakeLists.txt): exact floating point
# everywhere, the kernels at -O3 without trapping maths, AVX2 (and FMA) in
# their files.
common="-std=c++17 -g -O1 -ffp-contract=off -I$source_dir/src -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
objects=""
for source in "$source_dir"/src/core/settings.cpp "$source_dir"/src/color/*.cpp \
    "$source_dir"/src/color/engine/*.cpp; do
  extra=""
  case $source in
    */kernels_*.cpp | */*_avx2.cpp) extra="-O3 -fno-trapping-math" ;;
  esac
  case $source in
    */*_avx2.cpp) extra="$extra -mavx2" ;;
  esac
  case $source in
    */knife_edge_avx2.cpp) extra="$extra -mfma" ;;
  esac
  object="$work/objects/$(basename "$source" .cpp).o"
  # shellcheck disable=SC2086
  clang++ $common $extra -c "$source" -o "$object"
  objects="$objects $object"
done
# shellcheck disable=SC2086
clang++ $common -fsanitize=fuzzer "$source_dir/tests/fuzz/engine_fuzz.cpp" $objects -pthread \
  -o "$work/engine_fuzz"
cd "$work"
./engine_fuzz -max_total_time="$seconds" -max_len=4096 -timeout=20 -print_final_stats=1 \
  corpus "$source_dir/tests/fuzz/corpus"
