#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The unit tests built with clang under a sanitizer and run: `thread`
# (ThreadSanitizer) or `address` (AddressSanitizer with
# UndefinedBehaviorSanitizer). The exactness tests walk a strided cube and
# fewer random settings there (QUORVANT_CUBE_STRIDE, QUORVANT_RANDOM_SETTINGS
# in tests/unit/engine_test.cpp); everything else runs as in the normal
# build. The GIMP shells are left out: their tests need a GIMP whose
# libraries are not instrumented.
#   tests/sanitize/run.sh thread|address SOURCE_DIR BUILD_DIR
set -eu
mode=$1
source_dir=$2
work=$3
here=$(cd "$(dirname "$0")" && pwd)
# Under ThreadSanitizer the libvips tests (VipsPath, WholeResults, Metadata,
# Folders, BatchFileXmp, Precision, and the language tests that write their
# images with libvips) are left out: libvips's worker threads, and the codecs they call, hand work over
# through GLib's futex code, which an uninstrumented GLib hides, so every
# hand-off reads as a race. The AddressSanitizer build runs them.
skip='^gegl'
case $mode in
  thread) flags="-fsanitize=thread" skip='^gegl|^VipsPath\.|^WholeResults\.|^Metadata\.|^Folders\.|^BatchFileXmp\.|^Precision\.|^BatchLight\.|^BatchLanguage\.LinesForScriptsStayEnglish$|^BatchLanguage\.WordsFromElsewhereInTheLinesStayEnglish$' ;;
  address) flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" ;;
  *) echo "unknown mode $mode" >&2; exit 2 ;;
esac
# clang alone is not enough: the sanitizers' runtimes come in a package of
# their own.
probe="$work.runtime-probe"
# shellcheck disable=SC2086
if ! command -v clang++ >/dev/null ||
   ! printf 'int main() { return 0; }\n' | clang++ -x c++ $flags -o "$probe" - >"$probe.log" 2>&1; then
  echo "SKIPPED: needs clang and libclang-rt-dev"
  exit 77
fi
# The rest are the shipped flags: RelWithDebInfo's (with -g, which the
# reports' stacks need), the library's and each kernel file's own.
flags="$flags -DQUORVANT_CUBE_STRIDE=61 -DQUORVANT_RANDOM_SETTINGS=40"
cmake -S "$source_dir" -B "$work" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$flags" -DQUORVANT_GIMP2=OFF -DQUORVANT_GIMP3=OFF \
  -DQUORVANT_GIMP3_ROOT_TESTS=OFF >"$work.configure.log" 2>&1 || { cat "$work.configure.log"; exit 1; }
jobs=$(nproc)
# The test programs only, and not the GEGL operation's: a shared module
# cannot carry a sanitizer's runtime into a host (gegl) that has none.
targets=$(cmake --build "$work" --target help | sed -n 's/^\.\.\. \([a-z0-9_]*_tests\)$/\1/p' |
  grep -v '^gegl_')
# shellcheck disable=SC2086
cmake --build "$work" -j "$jobs" --target $targets >"$work.build.log" 2>&1 ||
  { tail -50 "$work.build.log"; exit 1; }
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$here/tsan.supp"
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=0 detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 suppressions=$here/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp"
ctest --test-dir "$work" -L '^unit$' -E "$skip" -j "$jobs" --output-on-failure --no-tests=error
