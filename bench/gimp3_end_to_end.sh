#!/bin/sh
# The plug-in in one GIMP 3 session against the copy-only probe and GIMP's
# Color Balance (bench/gimp3_end_to_end.py), on Debian's 17.9 MP photo.
#   bench/gimp3_end_to_end.sh BUILD_DIR [PHOTO]
# BUILD_DIR is a build with GIMP 3 found. On Debian 12, run it in the GIMP 3
# root: scripts/gimp3-root.sh run sh bench/gimp3_end_to_end.sh BUILD_DIR PHOTO
# (the photo must lie inside the clone there). Prints stderr's probe lines
# too: gegl_init's cost and the bare transfer, as the probe saw them.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
photo=${2:-/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg}
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvant-bench3-XXXXXX")
trap 'rm -rf "$work"' EXIT
for plugin in "$build/src/gimp3/quorvant-temperature" "$build/bench/gimp3/quorvant-copy-probe"; do
  name=$(basename "$plugin")
  mkdir -p "$work/profile/plug-ins/$name"
  cp "$plugin" "$work/profile/plug-ins/$name/"
done
echo "cores: $(nproc)"
GIMP3_DIRECTORY="$work/profile" QUORVANT_BENCH_PHOTO="$photo" \
  gimp-console-3.0 -i -n -f -c --quit --batch-interpreter=python-fu-eval \
  -b "exec(open('$here/gimp3_end_to_end.py').read())" >"$work/out.txt" 2>"$work/err.txt" || {
  cat "$work/err.txt" >&2
  exit 1
}
grep '^|' "$work/out.txt"
# Medians of what the probe measured inside its own process.
for what in gegl_init transfer; do
  grep "^probe: $what " "$work/err.txt" | awk '{ print $3 }' | sort -n |
    awk -v what="$what" '{ v[NR] = $1 } END { if (NR) printf "probe %s: median %.1f ms of %d\n", what, v[int((NR + 1) / 2)], NR }'
done
