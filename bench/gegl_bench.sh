#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The GEGL operation in GIMP 3: median merge times on a 17.9 MP photo of
# quorvant:temperature at three settings, against a pass-through operation in
# the same formats and against GIMP's Color Balance, in one GIMP 3 session;
# with all cores and under `taskset -c 0,1`. A benchmark, not a test.
#
#   bench/gegl_bench.sh [PHOTO]   (QUORVANT_BENCH_RUNS=7 runs per case)
#
# On a machine without GIMP 3 it runs itself inside a root that
# scripts/gimp3-root.sh makes: QUORVANT_ROOT_SUITE=trixie (Debian 13) or forky
# (Debian testing, the default).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
photo=${1:-/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg}
build=${QUORVANT_GEGL_BENCH_BUILD:-$root/build-gegl-bench}
work="$build/bench-work"

if ! command -v gimp-console-3 >/dev/null 2>&1 && [ -z "${QUORVANT_IN_GIMP3_ROOT:-}" ]; then
  # The photo goes where the root sees it: under the clone.
  mkdir -p "$work"
  cp "$photo" "$work/photo.${photo##*.}"
  cd "$root"
  exec sh "$root/scripts/gimp3-root.sh" "${QUORVANT_ROOT_SUITE:-forky}" run env QUORVANT_BENCH_RUNS="${QUORVANT_BENCH_RUNS:-7}" \
    sh "$root/bench/gegl_bench.sh" "$work/photo.${photo##*.}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quorvant-temperature-gegl quorvant-gegl-passthrough -j "$(nproc)" >/dev/null
mkdir -p "$work/data/gegl-0.4/plug-ins" "$work/profile"
cp "$build/gegl-plug-ins/quorvant-temperature.so" "$build/gegl-bench-plug-ins/quorvant-passthrough.so" \
  "$work/data/gegl-0.4/plug-ins/"

# run LABEL [taskset ARGS...]: one GIMP session; prints its table.
run() {
  label=$1
  shift
  report="$work/report-$(echo "$label" | tr -c 'a-z0-9\n' '-')"
  rm -f "$report"
  HOME="$work" XDG_DATA_HOME="$work/data" GIMP3_DIRECTORY="$work/profile" \
    QUORVANT_BENCH_PHOTO="$photo" QUORVANT_BENCH_REPORT="$report" \
    "$@" gimp-console-3 -i -n -f -c --quit --batch-interpreter=python-fu-eval -b - \
    < "$root/bench/gegl_bench.py" > "$work/gimp.log" 2>&1 || true
  if [ ! -s "$report" ]; then
    echo "GIMP 3 did not finish the benchmark ($label); its output:" >&2
    cat "$work/gimp.log" >&2
    exit 1
  fi
  awk -F '\t' -v label="$label" -v runs="${QUORVANT_BENCH_RUNS:-7}" '
    NR == 1 { printf "\n%s, photo %s, median of %d merges, ms (every run)\n", label, $0, runs; next }
    { name[NR] = $1; ms[NR] = $2; all[NR] = $3; if ($1 == "pass-through") pass = $2;
      if ($1 == "Color Balance") balance = $2 }
    END {
      printf "%-14s %9s %11s %13s   %s\n", "merge", "median", "/ pass", "/ Col.Bal.", "runs"
      for (i = 2; i <= NR; i++)
        printf "%-14s %9.1f %11.2f %13.2f   %s\n", name[i], ms[i], ms[i] / pass, ms[i] / balance, all[i]
    }' "$report"
}

echo "GEGL $(pkg-config --modversion gegl-0.4), $(gimp-console-3 --version | head -n 1), $(nproc) cores"
run "all cores"
run "taskset -c 0,1" taskset -c 0,1
