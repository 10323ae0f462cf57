#!/bin/sh
# Installs what the plug-in needs, builds it, installs it into your GIMP 2.10
# profile and warms a copy of GIMP's own splash image with it, headless.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $BUILD_PACKAGES
cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF
cmake --build "$root/build-release" -j "$(nproc)"
cmake --install "$root/build-release"

input=/usr/share/gimp/2.0/images/gimp-splash.png
output="$root/out/gimp-splash-warm.png"
mkdir -p "$root/out"
rm -f "$output"
echo "warming $input with GIMP (headless; GIMP takes a few seconds to start)"
gimp-console-2.10 -i -d -f -n -b "
(let* ((image (car (file-png-load RUN-NONINTERACTIVE \"$input\" \"$input\")))
       (layer (car (gimp-image-get-active-drawable image))))
  (quorvant-temperature RUN-NONINTERACTIVE image layer 0.5 30 0)
  (gimp-file-save RUN-NONINTERACTIVE image layer \"$output\" \"$output\")
  (gimp-image-delete image))" -b '(gimp-quit 0)' >/dev/null 2>&1
if [ -s "$output" ]; then
  echo "warmed copy written to $output"
else
  echo "the warmed copy was not written; run GIMP by hand to see why" >&2
  exit 1
fi
