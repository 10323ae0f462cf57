#!/bin/sh
# Benchmarks, not tests: the pixel engine against the reference (Google
# Benchmark), then the plug-in inside GIMP on a 24-megapixel photo against
# GIMP's own Color Balance and Invert, with the plug-in's peak memory.
#   bench/run.sh            both
#   bench/run.sh engine     the engine table only
#   bench/run.sh gimp       the GIMP end-to-end run only
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $BUILD_PACKAGES libbenchmark-dev time
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" >/dev/null
work="$root/build-bench/work"
mkdir -p "$work/profile/plug-ins/quorvant-temperature" "$work/profile/gradients" \
  "$work/profile/brushes" "$work/profile/patterns" "$work/profile/palettes"
cp "$root/build-bench/quorvant-temperature" "$work/profile/plug-ins/quorvant-temperature/"
what=${1:-all}

if [ "$what" = all ] || [ "$what" = engine ]; then
  # GIMP decodes the photo, so the benchmark sees exactly what the plug-in would.
  photo="$work/photo.raw"
  GIMP2_DIRECTORY="$work/profile" gimp-console-2.10 -i -d -f -n -b "
  (let* ((image (car (file-png-load RUN-NONINTERACTIVE \"/usr/share/gimp/2.0/images/gimp-splash.png\" \"x\")))
         (layer (car (gimp-image-get-active-drawable image))))
    (gimp-image-scale image 512 512)
    (file-raw-save RUN-NONINTERACTIVE image layer \"$photo\" \"$photo\"))" -b '(gimp-quit 0)' >/dev/null 2>&1
  QUORVANT_BENCH_PHOTO="$photo:512:512:4" "$root/build-bench/engine_bench" \
    --benchmark_color=false | tee "$work/engine.txt"
fi

if [ "$what" = all ] || [ "$what" = gimp ]; then
  sh "$root/bench/gimp_end_to_end.sh" "$work"
fi
