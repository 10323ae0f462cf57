#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb with cpack, installs it, checks that GIMP finds the
# procedure in its system plug-in folder from an empty profile, that the
# help pages and the GEGL filter are installed and that the batch command is
# on the PATH, then removes the package again. Needs root to install.
#   deb_test.sh SOURCE_DIR WORK_DIR GIMP_MAJOR(2|3)
set -eu
source_dir=$1
work=$2
major=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the package test installs a .deb and needs root (CI runs it as root)"
  exit 77
fi
if dpkg-query -W -f='${Status}' quorvant-temperature 2>/dev/null | grep -q " installed"; then
  echo "SKIPPED: quorvant-temperature is already installed as a package; not touching it"
  exit 77
fi

rm -rf "$work" && mkdir -p "$work"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF \
  -DQUORVANT_SYSTEM_INSTALL=ON -DCMAKE_INSTALL_PREFIX=/usr >"$work/configure.log"
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log"
(cd "$work/build" && cpack -G DEB >"$work/cpack.log")
deb=$(ls "$work"/build/quorvant-temperature_*.deb)
echo "built $deb"

dpkg-deb -f "$deb" Depends | tee "$work/depends"
if [ "$major" = 2 ]; then
  grep -q "gimp (>= 2.10)" "$work/depends"
  grep -q "libgimp2.0" "$work/depends"
  plugin_dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/quorvant-temperature
else
  grep -q "gimp (>= 3.0)" "$work/depends"
  grep -q "libgimp-3.0" "$work/depends"
  plugin_dir=$(pkg-config --variable=gimplibdir gimp-3.0)/plug-ins/quorvant-temperature
fi
plugin=$plugin_dir/quorvant-temperature

cleanup() { dpkg -r quorvant-temperature >/dev/null 2>&1 || true; }
trap cleanup EXIT
dpkg -i "$deb" >"$work/install.log"

test -x "$plugin"
test -f "$plugin_dir/help/en/index.html"
test -f "$plugin_dir/help/en/gimp-help.xml"
test -x /usr/bin/quorvant-temperature-batch
test -f /usr/share/man/man1/quorvant-temperature-batch.1*
gegl_dir=$(pkg-config --variable=pluginsdir gegl-0.4)
dpkg -c "$deb" >"$work/contents"
grep -q 'gegl-0.4/quorvant-temperature.so' "$work/contents"
# The German catalogue of each shell, where each looks for it.
mo=de/LC_MESSAGES/quorvant-temperature.mo
test -f "$plugin_dir/locale/$mo"
test -f "$gegl_dir/quorvant-temperature-locale/$mo"
test -f "/usr/share/locale/$mo"
# Debian's copyright file, in the machine-readable format: every file of the
# package under the GPL-3+, whose licence paragraph points to Debian's copy
# of the full text.
doc=usr/share/doc/quorvant-temperature
grep -Eq "^-rw-r--r-- .* \./$doc/copyright\$" "$work/contents" ||
  { echo "no /$doc/copyright (mode 644) in $deb"; exit 1; }
dpkg-deb -x "$deb" "$work/unpacked"
copyright="$work/unpacked/$doc/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  { echo "$doc/copyright: no Format line of the format 1.0"; exit 1; }
grep -qx 'Upstream-Name: quorvant-temperature' "$copyright" ||
  { echo "$doc/copyright: no Upstream-Name"; exit 1; }
awk -v RS= '/^Files: \*\n/ && /\nCopyright: [^\n]/ && /\nLicense: GPL-3\+(\n|$)/ { found = 1 }
  END { exit !found }' "$copyright" ||
  { echo "$doc/copyright: no 'Files: *' paragraph with a Copyright and 'License: GPL-3+'"; exit 1; }
awk -v RS= '/^License: GPL-3\+\n/ && index($0, "/usr/share/common-licenses/GPL-3") { found = 1 }
  END { exit !found }' "$copyright" ||
  { echo "$doc/copyright: no GPL-3+ licence paragraph pointing to /usr/share/common-licenses/GPL-3"; exit 1; }
echo "$doc/copyright: GPL-3+"
test -f "$gegl_dir/quorvant-temperature.so"

# A profile that GIMP makes itself on its first start holds no plug-in of
# ours: whatever GIMP finds comes from the system folder. The home is a new
# one too, so that no copy installed for the user running the test is seen.
profile="$work/profile"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
mkdir -p "$HOME"
if [ "$major" = 2 ]; then
  GIMP2_DIRECTORY="$profile" gimp-console-2.10 -i -d -f -n -b "
  (let ((out (open-output-file \"$work/found.txt\")))
    (write (gimp-plugins-query \"Color temperature\") out)
    (close-output-port out))" -b '(gimp-quit 0)' >"$work/gimp.log" 2>&1
  cat "$work/found.txt"; echo
  grep -q "\"$plugin\"" "$work/found.txt"
  image=$(pkg-config --variable=gimpdatadir gimp-2.0)/images/wilber.png
else
  image=$(pkg-config --variable=gimpdatadir gimp-3.0)/images/gimp-logo.png
  # The procedure, and the filter merged from GEGL's system folder: grey 128
  # warmed by 0.5 at 30 degrees moves 25 levels along (-cos 30, sin 30), so
  # R - Y rises by 12.5 and B - Y falls by 21.65 with the luma kept: about
  # (140.5, 125.8, 106.3).
  GIMP3_DIRECTORY="$profile" gimp-console-3 -i -n -f -c --quit \
    --batch-interpreter=plug-in-script-fu-eval -b "
  (script-fu-use-v3)
  (let* ((out (open-output-file \"$work/found.txt\"))
         (image (gimp-image-new 4 4 RGB))
         (layer (gimp-layer-new image \"grey\" 4 4 RGB-IMAGE 100 LAYER-MODE-NORMAL)))
    (gimp-image-insert-layer image layer 0 0)
    (gimp-drawable-fill layer FILL-WHITE)
    (gimp-drawable-set-pixel layer 1 1 (list 128 128 128))
    (gimp-drawable-merge-new-filter layer \"quorvant:temperature\" 0 LAYER-MODE-REPLACE 1.0
                                    \"temperature\" 0.5 \"angle\" 30 \"exposure\" 0)
    (write (list (gimp-pdb-procedure-exists \"quorvant-temperature\")
                 (gimp-drawable-get-pixel layer 1 1)) out)
    (close-output-port out))" >"$work/gimp.log" 2>&1
  cat "$work/found.txt"; echo
  grep -Eq '^\(#t \(14[01] 12[56] 106\)\)' "$work/found.txt"
  # Found in the system folder: GIMP's plug-in list for this profile names it
  # relative to that folder.
  grep -qF '"${gimp_plug_in_dir}/plug-ins/quorvant-temperature/quorvant-temperature"' \
    "$profile/pluginrc"
fi

# The batch command from the PATH, on one of GIMP's own images.
cp "$image" "$work/image.png"
GIMP2_DIRECTORY="$profile" GIMP3_DIRECTORY="$profile" quorvant-temperature-batch -t 0.3 \
  "$work/image.png"
test -s "$work/image-temperature.png"

dpkg -r quorvant-temperature >"$work/remove.log"
trap - EXIT
test ! -e "$plugin"
test ! -e "$plugin_dir/help"
test ! -e /usr/bin/quorvant-temperature-batch
test ! -e "$gegl_dir/quorvant-temperature.so"
echo "1 passed, 0 failed"
