#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The GEGL operation in GIMP 3: median merge times on a 17.9 MP photo of
# quorvant:temperature at three settings, against a pass-through operation in
# the same formats and against GIMP's Color Balance, in one GIMP 3 session;
# then the photo at 16-bit perceptual, 16-bit non-linear and 32-bit float
# linear (bench/gegl_bench_precision.py): the filter's merge and the
# plug-in's call against the copy-only operation in R'G'B' u16, in R'G'B'
# float and in the filter's own formats, and against Color Balance, in
# another. Each with the cores given and under
# `taskset -c 0,1`. A benchmark, not a test.
#
#   bench/gegl_bench.sh [PHOTO]   (QUORVANT_BENCH_RUNS=7 runs per case)
#   QUORVANT_BENCH_WHAT=eight or precision: one of the two tables only
#   QUORVANT_BENCH_CORES=8-13: the first run's cores (all by default), for a
#     machine whose other cores are busy; QUORVANT_BENCH_TWO=0,1 the second's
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
    QUORVANT_BENCH_WHAT="${QUORVANT_BENCH_WHAT:-all}" QUORVANT_BENCH_CORES="${QUORVANT_BENCH_CORES:-}" \
    QUORVANT_BENCH_TWO="${QUORVANT_BENCH_TWO:-0,1}" QUORVANT_BENCH_JOBS="${QUORVANT_BENCH_JOBS:-}" \
    sh "$root/bench/gegl_bench.sh" "$work/photo.${photo##*.}"
fi
what=${QUORVANT_BENCH_WHAT:-all}
jobs=${QUORVANT_BENCH_JOBS:-$(nproc)}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target quorvant-temperature-gegl quorvant-gegl-passthrough \
  quorvant-temperature-gimp3 -j "$jobs" >/dev/null
mkdir -p "$work/data/gegl-0.4/plug-ins" "$work/profile/plug-ins/quorvant-temperature" "$work/bin"
cp "$build/gegl-plug-ins/quorvant-temperature.so" "$build/gegl-bench-plug-ins/quorvant-passthrough.so" \
  "$work/data/gegl-0.4/plug-ins/"
# The plug-in, started through a script that puts it on the transfer path
# while $work/path says so.
cp "$build/src/gimp3/quorvant-temperature" "$work/bin/quorvant-temperature"
cat >"$work/profile/plug-ins/quorvant-temperature/quorvant-temperature" <<WRAPPER
#!/bin/bash
if [ "\$(cat '$work/path' 2>/dev/null)" = transfer ]; then export QUORVANT_TEMPERATURE_TRANSFER=1; fi
exec -a "\$0" '$work/bin/quorvant-temperature' "\$@"
WRAPPER
chmod +x "$work/profile/plug-ins/quorvant-temperature/quorvant-temperature"

# session SCRIPT LABEL [taskset ARGS...]: one GIMP session running SCRIPT;
# its report's path on standard output.
session() {
  script=$1
  label=$2
  shift 2
  report="$work/report-$(echo "$script-$label" | tr -c 'a-z0-9\n' '-')"
  rm -f "$report"
  HOME="$work" XDG_DATA_HOME="$work/data" GIMP3_DIRECTORY="$work/profile" \
    QUORVANT_BENCH_PHOTO="$photo" QUORVANT_BENCH_REPORT="$report" QUORVANT_BENCH_PATH_FILE="$work/path" \
    "$@" gimp-console-3 -i -n -f -c --quit --batch-interpreter=python-fu-eval -b - \
    < "$root/bench/$script" > "$work/gimp.log" 2>&1 || true
  if [ ! -s "$report" ]; then
    echo "GIMP 3 did not finish $script ($label); its output:" >&2
    cat "$work/gimp.log" >&2
    exit 1
  fi
  echo "$report"
}

# run LABEL [taskset ARGS...]: the 8-bit table.
run() {
  label=$1
  report=$(session gegl_bench.py "$@")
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

# run_precision LABEL [taskset ARGS...]: the 16-bit and float table, each
# case against the faster copy that keeps the precision (R'G'B' u16 or float
# at 16 bits, float at float), the copy in the filter's own formats, and
# Color Balance.
run_precision() {
  label=$1
  report=$(session gegl_bench_precision.py "$@")
  awk -F '\t' -v label="$label" -v runs="${QUORVANT_BENCH_RUNS:-7}" '
    NR == 1 { printf "\n%s, photo %s, median of %d runs, ms (every run)\n", label, $0, runs; next }
    { p[NR] = $1; name[NR] = $2; ms[NR] = $3; all[NR] = $4; key = $1 SUBSEP $2; at[key] = $3 }
    END {
      printf "%-15s %-18s %8s %8s %8s %11s   %s\n", "precision", "case", "median", "/ copy",
             "/ ours", "/ Col.Bal.", "runs"
      for (i = 2; i <= NR; i++) {
        copy = at[p[i] SUBSEP "copy float"]
        if (p[i] ~ /^u16/ && at[p[i] SUBSEP "copy u16"] < copy) copy = at[p[i] SUBSEP "copy u16"]
        printf "%-15s %-18s %8.1f %8.2f %8.2f %11.2f   %s\n", p[i], name[i], ms[i], ms[i] / copy,
               ms[i] / at[p[i] SUBSEP "copy, our formats"], ms[i] / at[p[i] SUBSEP "Color Balance"], all[i]
      }
    }' "$report"
}

echo "GEGL $(pkg-config --modversion gegl-0.4), $(gimp-console-3 --version | head -n 1), $(nproc) cores"
cores=${QUORVANT_BENCH_CORES:-}
for pass in first two; do
  if [ "$pass" = first ] && [ -n "$cores" ]; then
    set -- "taskset -c $cores" taskset -c "$cores"
  elif [ "$pass" = first ]; then
    set -- "all cores"
  else
    set -- "taskset -c ${QUORVANT_BENCH_TWO:-0,1}" taskset -c "${QUORVANT_BENCH_TWO:-0,1}"
  fi
  if [ "$what" != precision ]; then run "$@"; fi
  if [ "$what" != eight ]; then run_precision "$@"; fi
done
