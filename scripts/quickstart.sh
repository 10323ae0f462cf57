#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the plug-in needs, builds it, installs it for you (the plug-in
# into the profile of each GIMP on your PATH, the GEGL filter into your GEGL
# folder, the batch command into ~/.local/bin with its manual page) and warms
# a copy of GIMP's own splash image with it. Works with the GIMP this Debian
# offers: 2.10 on Debian 12, a GIMP 3 on Debian 13 and Debian testing.
#
# It prints a short report: what was built, where each part went, where to
# find it in GIMP, how to uninstall. CMake's own output goes to a log in the
# build folder, shown when a step fails; --verbose (or QUORVANT_VERBOSE=1)
# shows it all as it comes.
#
# QUORVANT_BUILD_DIR (default build-release) and QUORVANT_OUT_DIR (default
# out) move the build and the warmed copy; the install test runs the quick
# start in its own build, already built, that way. A build folder configured
# before is built again as it was configured.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

verbose=${QUORVANT_VERBOSE:-0}
case "${1:-}" in
  --verbose | -v) verbose=1 ;;
  "") ;;
  *) echo "usage: $0 [--verbose]" >&2; exit 2 ;;
esac
build=${QUORVANT_BUILD_DIR:-$root/build-release}
out=${QUORVANT_OUT_DIR:-$root/out}
log=$build/quickstart.log

major=$(sh "$root/scripts/gimp-major.sh")
if [ "$major" = 2 ]; then
  packages=$GIMP2_BUILD_PACKAGES
  gimp_pkg=gimp-2.0
else
  packages=$GIMP3_BUILD_PACKAGES
  gimp_pkg=gimp-3.0
fi
# Says nothing when every package is there.
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $packages

mkdir -p "$build"
: >"$log"
# step WHAT COMMAND...: runs the command, its output appended to the log and
# left in $build/step.log (and shown as it comes with --verbose); when it
# fails, its output (when not shown already) and where the log is.
step() {
  what=$1
  shift
  # The command's own status, not tee's: POSIX sh has no pipefail (and
  # set -e would end the braces before the status is written).
  { code=0; "$@" 2>&1 || code=$?; echo "$code" >"$build/step.status"; } | if [ "$verbose" = 1 ]; then
    tee "$build/step.log"
  else
    cat >"$build/step.log"
  fi
  cat "$build/step.log" >>"$log"
  status=$(cat "$build/step.status")
  if [ "$status" -ne 0 ]; then
    [ "$verbose" = 1 ] || cat "$build/step.log" >&2
    echo "quick start: $what failed (exit status $status); the full log is $log" >&2
    exit 1
  fi
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  step "configuring" cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANT_BUILD_TESTS=OFF
fi
step "building" cmake --build "$build" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
echo "Quorvant Temperature $version: built in $build"

step "installing" cmake --install "$build"
# What the install said besides CMake's line for every file: where the
# plug-in, the filter and the list of files went.
echo "Installed for you:"
grep -v -e '^-- Installing: ' -e '^-- Up-to-date: ' -e '^-- Install configuration: ' \
  "$build/step.log" | sed 's/^-- /  /'
batch=$HOME/.local/bin/quorvant-temperature-batch
echo "  the batch command: $batch (its manual: man quorvant-temperature-batch)"

# The demo: GIMP's own splash photo, warmed by the batch command just installed.
input=$(pkg-config --variable=gimpdatadir "$gimp_pkg")/images/gimp-splash.png
output=$out/gimp-splash-warm.png
rm -f "$output"
step "warming GIMP's splash photo" "$batch" --temperature 0.5 --output-dir "$out" \
  --suffix -warm --overwrite "$input"
if [ ! -s "$output" ]; then
  echo "quick start: the warmed copy was not written to $output; the full log is $log" >&2
  exit 1
fi
echo "A warmed copy of GIMP's splash photo: $output"

echo "In GIMP, on an RGB layer:"
echo "  Colors → Color temperature... (a dialog with a live preview)"
if [ "$major" = 2 ]; then
  echo "  the GEGL filter: Tools → GEGL Operation..., operation quorvant:temperature"
else
  echo "  Colors → Color temperature as layer filter... (stays editable on the layer)"
fi
echo "To uninstall: $root/scripts/uninstall.sh"
case ":$PATH:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "Note: ~/.local/bin is not on your PATH yet; Debian adds it at your next login" \
       "(it did not exist at this one), and then 'quorvant-temperature-batch' and" \
       "'man quorvant-temperature-batch' work" ;;
esac
