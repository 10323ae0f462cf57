#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Times quorvant-temperature-batch against `vips copy` and ImageMagick on the
# same files, in one run, --auto against the fixed setting, and its GIMP
# path where GIMP 2.10 and the plug-in are at hand. Not a test: it prints a
# table of times and ratios.
#
#   sh bench/batch_bench.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR holds src/batch/quorvant-temperature-batch (and, for the GIMP
# path, src/gimp2/quorvant-temperature; QUORVANT_BENCH_PLUGIN overrides it).
# Installs what it needs: libvips-tools, imagemagick, mate-backgrounds and
# /usr/bin/time.
set -eu
"$(dirname "$0")/../scripts/install-deps.sh" libvips-tools imagemagick mate-backgrounds time

build=$(cd "${1:?usage: batch_bench.sh BUILD_DIR [WORK_DIR]}" && pwd)
work=${2:-${TMPDIR:-/tmp}/quorvant-batch-bench}
batch=$build/src/batch/quorvant-temperature-batch
plugin=${QUORVANT_BENCH_PLUGIN:-$build/src/gimp2/quorvant-temperature}
photos=/usr/share/backgrounds/mate
cores=$(nproc)

rm -rf "$work"
mkdir -p "$work/jpeg" "$work/big" "$work/png" "$work/webp" "$work/tiff" "$work/profile/plug-ins"
for i in 0 1 2 3 4 5 6 7 8 9; do cp "$photos/nature/Aqua.jpg" "$work/jpeg/photo-$i.jpg"; done
cp "$photos/abstract/Elephants_5640x3172.jpg" "$work/big/"
# Decoded whole: --auto estimates from that buffer instead of reading twice.
for i in 0 1 2 3; do vips copy "$photos/nature/Aqua.jpg" "$work/webp/photo-$i.webp[lossless]"; done
i=0
for round in 1 2; do
  for f in "$photos"/*/*.png; do
    [ $i -lt 20 ] || break
    cp "$f" "$work/png/$i-$(basename "$f")"
    i=$((i + 1))
  done
done
# 20000 x 20000 RGB, 1.2 GB decoded: noise, so nothing compresses it away.
vips gaussnoise "$work/tiff/noise.v" 20000 20000 --mean 128 --sigma 40
vips cast "$work/tiff/noise.v" "$work/tiff/gray.v" uchar
vips bandjoin "$work/tiff/gray.v $work/tiff/gray.v $work/tiff/gray.v" "$work/tiff/big.tif"
rm -f "$work/tiff/noise.v" "$work/tiff/gray.v"
have_gimp=no
if [ -x "$plugin" ] && command -v gimp-console-2.10 >/dev/null; then
  cp "$plugin" "$work/profile/plug-ins/quorvant-temperature"
  have_gimp=yes
fi

# seconds COMMAND...: wall time of one run, output discarded.
seconds() {
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || echo "  (failed: $*)" >&2
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l | xargs printf '%.2f'
}
# best_of N COMMAND...: the shortest of N runs, each into a fresh out/.
best_of() {
  n=$1
  shift
  best=
  while [ "$n" -gt 0 ]; do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    t=$(seconds "$@")
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    n=$((n - 1))
  done
  echo "$best"
}
vips_loop() {
  for f in "$@"; do vips copy "$f" "$work/out/$(basename "$f")[Q=90]"; done
}
vips_parallel() {
  printf '%s\n' "$@" | xargs -P "$cores" -I{} sh -c 'vips copy "$1" "$2/out/$(basename "$1")[Q=90]"' sh {} "$work"
}
magick_loop() {
  for f in "$@"; do convert "$f" -quality 90 "$work/out/$(basename "$f")"; done
}
ours() {
  t=$1
  shift
  "$batch" -t "$t" -o "$work/out" "$@"
}
ours_auto() {
  "$batch" --auto -o "$work/out" "$@"
}
via_gimp() {
  GIMP2_DIRECTORY="$work/profile" "$batch" -t 0.37 --via-gimp -o "$work/out" "$@"
}
ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }

echo "cores: $cores; $(vips --version); $(convert -version | head -1 | cut -d' ' -f2-3)"
printf '%-24s %8s %8s %8s %8s %8s %8s %8s\n' files "t=0.37" "t=0.04" "--auto" "vips" "vips-P" "magick" "gimp"
for set in jpeg big png webp; do
  files=$(ls "$work/$set"/*)
  # shellcheck disable=SC2086
  a=$(best_of 3 ours 0.37 $files)
  b=$(best_of 3 ours 0.04 $files)
  u=$(best_of 3 ours_auto $files)
  v=$(best_of 3 vips_loop $files)
  p=$(best_of 3 vips_parallel $files)
  m=$(best_of 1 magick_loop $files)
  g=-
  if [ $have_gimp = yes ] && [ $set != png ]; then g=$(best_of 1 via_gimp $files); fi
  printf '%-24s %8s %8s %8s %8s %8s %8s %8s\n' "$set ($(echo $files | wc -w) files)" "$a" "$b" "$u" "$v" "$p" "$m" "$g"
  echo "  ours/vips-loop: $(ratio "$a" "$v") (t=0.37), $(ratio "$b" "$v") (t=0.04); --auto/t=0.37: $(ratio "$u" "$a")"
  if [ "$g" != - ]; then echo "  gimp/ours: $(ratio "$g" "$a") (t=0.37)"; fi
done

rm -rf "$work/out"
mkdir -p "$work/out"
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident/ {printf "%.0f MB", $6 / 1024}'; }
t=$(seconds ours 0.37 "$work/tiff/big.tif")
echo "20000 x 20000 TIFF: ours $t s, peak $(rm -rf "$work/out"; mkdir -p "$work/out"; peak "$batch" -t 0.37 -o "$work/out" "$work/tiff/big.tif") (decoded: 1200 MB)"
rm -rf "$work/out"
mkdir -p "$work/out"
t=$(seconds ours_auto "$work/tiff/big.tif")
echo "  --auto: $t s, peak $(rm -rf "$work/out"; mkdir -p "$work/out"; peak "$batch" --auto -o "$work/out" "$work/tiff/big.tif")"
rm -rf "$work/out"
mkdir -p "$work/out"
echo "  vips copy: $(seconds vips copy "$work/tiff/big.tif" "$work/out/big.tif") s, peak $(rm -f "$work/out/big.tif"; peak vips copy "$work/tiff/big.tif" "$work/out/big.tif")"
rm -rf "$work"
