#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Benchmarks, not tests: the pixel engine against the reference and the
# preview's redraw on the pool (Google Benchmark), then the plug-in inside
# GIMP against the copy-only probe and GIMP's Color Balance, with every
# processor and under taskset -c 0,1.
#   bench/run.sh            engine and gimp
#   bench/run.sh engine     the engine table only
#   bench/run.sh gimp       the GIMP 2.10 end-to-end run only
#   bench/run.sh gimp3      the GIMP 3 end-to-end run, inside a root that
#                           scripts/gimp3-root.sh makes: QUORVANT_ROOT_SUITE=trixie
#                           (Debian 13) or forky (Debian testing, the default)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
what=${1:-all}
work="$root/build-bench/work"

if [ "$what" = gimp3 ]; then
  # The root has its own compiler and GIMP; its build lives beside ours.
  suite=${QUORVANT_ROOT_SUITE:-forky}
  build="$root/build-bench/root-$suite"
  sh "$root/scripts/gimp3-root.sh" "$suite" run sh -c "
    cmake -S '$root' -B '$build' -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF >/dev/null &&
    cmake --build '$build' -j \$(nproc) --target quorvant-temperature-gimp3 quorvant-copy-probe3 \
      quorvant-temperature-gegl quorvant-gegl-passthrough >/dev/null"
  mkdir -p "$work/gimp3"
  cp /usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg "$work/gimp3/photo.jpg"
  sh "$root/scripts/gimp3-root.sh" "$suite" run env PHOTO="$work/gimp3/photo.jpg" TWO="${TWO:-0,1}" ROUNDS="${ROUNDS:-5}" \
    sh "$root/bench/gimp_end_to_end.sh" "$work/gimp3" "$build" gimp3
  exit 0
fi

. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $GIMP2_BUILD_PACKAGES libbenchmark-dev time mate-backgrounds
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" >/dev/null
mkdir -p "$work/profile/plug-ins" "$work/profile/gradients" "$work/profile/brushes" \
  "$work/profile/patterns" "$work/profile/palettes"

if [ "$what" = all ] || [ "$what" = engine ]; then
  # GIMP decodes the photo, so the benchmark sees exactly what the plug-in would.
  photo="$work/photo.raw"
  splash=$(pkg-config --variable=gimpdatadir gimp-2.0)/images/gimp-splash.png
  GIMP2_DIRECTORY="$work/profile" gimp-console-2.10 -i -d -f -n -b "
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE \"$splash\" \"x\")))
         (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-scale image 512 512)
    (file-raw-save RUN-NONINTERACTIVE image layer \"$photo\" \"$photo\"))" -b '(gimp-quit 0)' >/dev/null 2>&1
  QUORVANT_BENCH_PHOTO="$photo:512:512:4" "$root/build-bench/engine_bench" \
    --benchmark_color=false | tee "$work/engine.txt"
fi

if [ "$what" = all ] || [ "$what" = gimp ]; then
  sh "$root/bench/gimp_end_to_end.sh" "$work" "$root/build-bench"
fi
