#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of quorvant-temperature-batch on the files libvips decodes
# whole (WebP lossless and lossy, GIF, interlaced PNG; RGB and RGBA), per
# pixel, against a streamed JPEG and PNG of the same size and the command on
# a tiny image, all measured in the same run: the figures behind the
# per-format budget of files decoded whole (whole_decode_bytes). Not a test:
# it prints tables.
#
#   sh bench/whole_decode_memory.sh [BUILD_DIR] [--size WxH] [--small WxH] [--noise SIGMA]
#                                   [--work DIR]
#
# BUILD_DIR: default build/ of the clone; the batch command is built there
# (configured first if it is not yet). --size: the large images (default
# 4000x3000, 12 MP); --small: the second size (default 2000x1500, 3 MP),
# which separates the cost per pixel from a fixed part; --noise: Gaussian
# noise of that sigma added to the photo (default 0), as in a photo taken at
# a high ISO, which the WebP lossless encoder and GIF's palette search pay
# more memory for than for smooth content. Each file runs alone
# with -j 1 under /usr/bin/time -v (its "Maximum resident set size"), once
# with -t 0.3 and once with --auto; then four copies of the large RGBA
# lossless WebP run together at -j 4 --max-memory 1000.
#
# The images are made with vips from a Debian photo (mate-backgrounds) in
# WORK_DIR (default /tmp/quorvant-whole-decode), once per size, and reused:
# a second run, under `taskset -c 0,1` or inside a Debian root of
# scripts/gimp3-root.sh (which has no vips command and no /usr/bin/time:
# make the images outside first, with a WORK_DIR in the clone; peaks then
# come from Python's getrusage), measures the very same files. MB are 2^20
# bytes, as in --max-memory.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build size=4000x3000 small=2000x1500 noise=0 work=${TMPDIR:-/tmp}/quorvant-whole-decode
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2 && shift 2 ;;
    --small) small=$2 && shift 2 ;;
    --noise) noise=$2 && shift 2 ;;
    --work) work=$2 && shift 2 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--size WxH] [--small WxH] [--noise SIGMA] [--work DIR]" >&2 &&
      exit 2 ;;
    *) build=$1 && shift ;;
  esac
done
mkdir -p "$work" "$build"
work=$(cd "$work" && pwd) build=$(cd "$build" && pwd)
batch=$build/src/batch/quorvant-temperature-batch
photo=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg

# kind, source (rgb or rgba), what vips saves it as. The last two, decoded a
# few rows at a time, are the baselines of the same size (the JPEG saver
# still keeps the whole image's coefficients, for its optimised Huffman tables).
kinds="webp-lossless-rgb rgb webp[lossless]
webp-lossless-rgba rgba webp[lossless]
webp-lossy-rgb rgb webp[Q=85]
webp-lossy-rgba rgba webp[Q=85]
gif-rgb rgb gif
gif-rgba rgba gif
png-interlaced-rgb rgb png[interlace]
png-interlaced-rgba rgba png[interlace]
streamed-jpeg rgb jpg[Q=90]
streamed-png-rgb rgb png"

need=
if [ ! -e "$work/$size-noise$noise/made" ] || [ ! -e "$work/$small-noise$noise/made" ]; then
  if ! command -v vips >/dev/null && [ -n "${QUORVANT_IN_GIMP3_ROOT:-}" ]; then
    echo "no vips in this root: make the images outside it first, with the same" \
      "--work, --size, --small and --noise" >&2
    exit 1
  fi
  command -v vips >/dev/null || need=libvips-tools
  [ -e "$photo" ] || need="$need mate-backgrounds"
fi
[ -x /usr/bin/time ] || command -v python3 >/dev/null || need="$need time"
# shellcheck disable=SC2086
[ -z "$need" ] || "$root/scripts/install-deps.sh" $need

[ -e "$build/CMakeCache.txt" ] ||
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/build.log" 2>&1 ||
  { tail -n 20 "$work/build.log" >&2 && exit 1; }
cmake --build "$build" -j8 --target quorvant-temperature-batch >"$work/build.log" 2>&1 ||
  { tail -n 20 "$work/build.log" >&2 && exit 1; }

# make_images WxH: every kind at that size, in $work/WxH-noiseN, unless made already.
make_images() {
  dir=$work/$1-noise$noise
  [ -e "$dir/made" ] && return 0
  mkdir -p "$dir"
  vips thumbnail "$photo" "$dir/photo.v" "${1%x*}" --height "${1#*x}" --crop centre
  vips gaussnoise "$dir/noise.v" "${1%x*}" "${1#*x}" --mean 0 --sigma "$noise"
  vips bandjoin "$dir/noise.v $dir/noise.v $dir/noise.v" "$dir/noise3.v"
  vips add "$dir/photo.v" "$dir/noise3.v" "$dir/sum.v"
  vips cast "$dir/sum.v" "$dir/rgb.v" uchar
  # Transparent where the photo is darkest (about 4 % of it), as a cut-out.
  vips colourspace "$dir/rgb.v" "$dir/grey.v" b-w
  vips relational_const "$dir/grey.v" "$dir/mask.v" moreeq 48
  vips bandjoin "$dir/rgb.v $dir/mask.v" "$dir/rgba.v"
  echo "$kinds" | while read -r kind source saved; do
    vips copy "$dir/$source.v" "$dir/$kind.$saved"
  done
  rm -f "$dir"/*.v
  touch "$dir/made"
}

# peak_kb ARGS...: the batch command's peak resident set in kB, or "failed".
peak_kb() {
  rm -rf "$work/out" && mkdir "$work/out"
  if [ -x /usr/bin/time ]; then
    if /usr/bin/time -v -o "$work/time.txt" "$batch" -o "$work/out" "$@" >"$work/run.log" 2>&1; then
      awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt"
    else
      echo failed
    fi
  else
    python3 -c 'import resource, subprocess, sys
with open(sys.argv[1], "w") as log:
    failed = subprocess.call(sys.argv[2:], stdout=log, stderr=log)
print("failed" if failed else resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \
      "$work/run.log" "$batch" -o "$work/out" "$@"
  fi
}

make_images "$size"
make_images "$small"
if [ ! -e "$work/tiny.jpg" ]; then
  vips thumbnail "$work/$size-noise$noise/streamed-jpeg.jpg" "$work/tiny.jpg" 64 --height 48 \
    --crop centre
fi

echo "libvips $(pkg-config --modversion vips 2>/dev/null || vips --version)," \
  "$(sed -n 's/^PRETTY_NAME="\(.*\)"$/\1/p' /etc/os-release), $(nproc) processors available," \
  "noise sigma $noise"
peaks=$work/peaks.txt
: >"$peaks"
for mode in t auto; do
  if [ $mode = t ]; then set -- -t 0.3; else set -- --auto; fi
  echo "tiny 64x48 $mode $(peak_kb -j 1 "$@" "$work/tiny.jpg")" >>"$peaks"
  for at in "$size" "$small"; do
    dir=$work/$at-noise$noise
    echo "$kinds" | while read -r kind _ saved; do
      echo "$kind $at $mode $(peak_kb -j 1 "$@" "$dir/$kind.${saved%%[*}")" >>"$peaks"
    done
  done
done
if grep failed "$peaks" >&2; then
  echo "(the last run's output:)" >&2 && cat "$work/run.log" >&2
fi

echo
echo "Each file alone, -j 1: peak RSS, the peak above the tiny image's, and that per pixel"
awk -v big="$size" -v small="$small" '
  function px(at,  wh) { split(at, wh, "x"); return wh[1] * wh[2] }
  { kb[$1, $2, $3] = $4; if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    tiny["t"] = kb["tiny", "64x48", "t"]; tiny["auto"] = kb["tiny", "64x48", "auto"]
    printf "%-20s %-10s | %8s %8s %6s | %9s %8s %6s\n", "kind", "size", "-t MB", "-tiny", "B/px",
      "--auto MB", "-tiny", "B/px"
    printf "%-20s %-10s | %8.1f %8s %6s | %9.1f %8s %6s\n", "tiny (fixed cost)", "64x48",
      tiny["t"] / 1024, "", "", tiny["auto"] / 1024, "", ""
    for (i = 2; i <= n; i++) for (s = 0; s < 2; s++) {
      k = order[i]; at = s ? small : big; line = sprintf("%-20s %-10s", k, at)
      for (m = 0; m < 2; m++) {
        mode = m ? "auto" : "t"; d = kb[k, at, mode] - tiny[mode]
        line = line sprintf(m ? " | %9.1f %8.1f %6.1f" : " | %8.1f %8.1f %6.1f",
          kb[k, at, mode] / 1024, d / 1024, d * 1024 / px(at))
      }
      print line
    }
    print ""
    print "Between the two sizes: the cost of one more pixel, and what is left above the"
    print "tiny image at the large size once that is taken away (a fixed part)"
    printf "%-20s | %8s %8s | %9s %8s\n", "kind", "-t B/px", "fixed MB", "auto B/px", "fixed MB"
    for (i = 2; i <= n; i++) {
      k = order[i]; line = sprintf("%-20s", k)
      for (m = 0; m < 2; m++) {
        mode = m ? "auto" : "t"
        slope = (kb[k, big, mode] - kb[k, small, mode]) * 1024 / (px(big) - px(small))
        fixed = (kb[k, big, mode] - tiny[mode]) * 1024 - slope * px(big)
        line = line sprintf(m ? " | %9.1f %8.1f" : " | %8.1f %8.1f", slope, fixed / 1048576)
      }
      print line
    }
  }' "$peaks"

# Four at once: what the budget lets -j 4 hold together. Threads meet
# their peaks at different moments from one run to the next: three runs.
rm -rf "$work/four" && mkdir "$work/four"
for i in 1 2 3 4; do cp "$work/$size-noise$noise/webp-lossless-rgba.webp" "$work/four/$i.webp"; done
echo
echo "Four $size lossless RGBA WebPs at once, -j 4 --max-memory 1000 -t 0.3, three runs:"
for run in 1 2 3; do
  awk -v k="$(peak_kb -j 4 --max-memory 1000 -t 0.3 "$work"/four/*.webp)" -v run=$run \
    'BEGIN { printf "  run %d: peak %.0f MB (%.2f GB)\n", run, k / 1024, k * 1024 / 1e9 }'
done
