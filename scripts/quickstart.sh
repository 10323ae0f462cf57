#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the plug-in needs, builds it, installs it for you (the plug-in
# into the profile of each GIMP on your PATH, the GEGL filter into your GEGL
# folder, the batch command into ~/.local/bin with its manual page) and warms
# a copy of GIMP's own splash image with it. Works with the GIMP this Debian
# offers: 2.10 on Debian 12, a GIMP 3 on Debian 13 and Debian testing.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

major=$(sh "$root/scripts/gimp-major.sh")
if [ "$major" = 2 ]; then
  packages=$GIMP2_BUILD_PACKAGES
  gimp_pkg=gimp-2.0
else
  packages=$GIMP3_BUILD_PACKAGES
  gimp_pkg=gimp-3.0
fi
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $packages
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j "$(nproc)"
# It says where each part went ("Quorvant Temperature for GIMP ...").
cmake --install "$root/build-release"

# The demo: GIMP's own splash photo, warmed by the batch command just installed.
input=$(pkg-config --variable=gimpdatadir "$gimp_pkg")/images/gimp-splash.png
output="$root/out/gimp-splash-warm.png"
rm -f "$output"
"$HOME/.local/bin/quorvant-temperature-batch" --temperature 0.5 --output-dir "$root/out" \
  --suffix -warm --overwrite "$input"
if [ -s "$output" ]; then
  echo "warmed copy written to $output"
else
  echo "the warmed copy was not written" >&2
  exit 1
fi
case ":$PATH:" in
  *":$HOME/.local/bin:"*) ;;
  *) echo "note: ~/.local/bin is not on your PATH yet; Debian adds it at your next login" \
       "(it did not exist at this one), and then 'quorvant-temperature-batch' and" \
       "'man quorvant-temperature-batch' work" ;;
esac
