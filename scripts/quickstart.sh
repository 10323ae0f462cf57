#!/bin/sh
# Installs what the plug-in needs, builds it, installs it for you (the plug-in
# into your GIMP profile, the GEGL filter into your GEGL folder, the batch
# command into ~/.local/bin) and warms a copy of GIMP's own splash image
# with it. Works with the GIMP this Debian offers: 2.10 on Debian 12, 3.0 on
# Debian 13.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

major=$(sh "$root/scripts/gimp-major.sh")
if [ "$major" = 2 ]; then
  packages=$GIMP2_BUILD_PACKAGES
else
  packages=$GIMP3_BUILD_PACKAGES
fi
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $packages
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j "$(nproc)"
cmake --install "$root/build-release"

# The demo: GIMP's own splash photo, warmed by the batch command just installed.
input=/usr/share/gimp/$major.0/images/gimp-splash.png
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
