#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb with cpack, checks its control fields, its manual page and
# what lintian says, installs it, checks that GIMP finds the procedure in
# its system plug-in folder from an empty profile, that the help pages and
# the GEGL filter are installed and that the batch command is on the PATH,
# that a user install beside it adds no second GEGL filter, then removes the
# package again. Needs root to install.
#   deb_test.sh SOURCE_DIR WORK_DIR GIMP_MAJOR(2|3)
set -eu
source_dir=$1
work=$2
major=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: the package test installs a .deb and needs root (CI runs it as root)"
  exit 77
fi
# Each GIMP line has a package of its own; the releases before had one name.
package=quorvant-temperature-gimp$major
for name in quorvant-temperature quorvant-temperature-gimp2 quorvant-temperature-gimp3; do
  if dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q " installed"; then
    echo "SKIPPED: $name is already installed as a package; not touching it"
    exit 77
  fi
done

rm -rf "$work" && mkdir -p "$work"
cmake -S "$source_dir" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DQUORVANT_BUILD_TESTS=OFF \
  -DQUORVANT_SYSTEM_INSTALL=ON -DCMAKE_INSTALL_PREFIX=/usr >"$work/configure.log"
cmake --build "$work/build" -j "$(nproc)" >"$work/build.log"
(cd "$work/build" && cpack -G DEB >"$work/cpack.log")
deb=$(ls "$work"/build/*.deb)
echo "built $deb"
case "$deb" in
  "$work/build/${package}_"*_*.deb) ;;
  *) echo "the package is not named ${package}_VERSION_ARCH.deb: $deb"; exit 1 ;;
esac

# The control fields: a maintainer with an address; the other GIMP line's
# package and the old quorvant-temperature give way to this one, which
# stands for the old name; nothing suggested that is a dependency already.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$package" ] || { echo "Package: $(field Package), not $package"; exit 1; }
field Maintainer | grep -Eqx '[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\.[a-z]+>' ||
  { echo "Maintainer is not a name with an address: $(field Maintainer)"; exit 1; }
other=quorvant-temperature-gimp$((5 - major))
for name in Conflicts Replaces; do
  for needed in quorvant-temperature "$other"; do
    field "$name" | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx "$needed" ||
      { echo "$name: $(field "$name"), without $needed"; exit 1; }
  done
done
field Provides | tr ',' '\n' | sed 's/^ *//; s/ .*//' | grep -qx quorvant-temperature ||
  { echo "Provides: $(field Provides), without quorvant-temperature"; exit 1; }
field Depends | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | sort -u >"$work/depends-names"
field Suggests | tr ',|' '\n\n' | sed 's/^ *//; s/ .*//' | sed '/^$/d' | sort -u >"$work/suggests-names"
if [ -n "$(comm -12 "$work/depends-names" "$work/suggests-names")" ]; then
  echo "Suggests repeats Depends: $(comm -12 "$work/depends-names" "$work/suggests-names")"
  exit 1
fi
echo "$(field Package), Maintainer: $(field Maintainer)"

# Debian's policy: the manual page compressed with gzip -9n, which stores
# no file name (flag bit 3), no time (bytes 4 to 7) and says "best
# compression" (byte 8 is 2).
dpkg-deb -x "$deb" "$work/unpacked"
page=$work/unpacked/usr/share/man/man1/quorvant-temperature-batch.1
[ ! -e "$page" ] || { echo "the manual page is not compressed"; exit 1; }
gzip -t "$page.gz"
header=$(od -An -tu1 -N9 "$page.gz" | tr -s ' ' | sed 's/^ //')
set -- $header
if [ $(($4 & 8)) -ne 0 ] || [ "$5$6$7$8" != 0000 ] || [ "$9" -ne 2 ]; then
  echo "the manual page is not compressed with gzip -9n (header: $header)"
  exit 1
fi

# lintian finds no error and no warning (what it says at its info level is
# explained in README.md, "Debian package").
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; echo "lintian found errors or warnings in $deb"; exit 1; }
grep -v "root privileges" "$work/lintian.log" || true

dpkg-deb -f "$deb" Depends | tee "$work/depends"
if [ "$major" = 2 ]; then
  grep -q "gimp (>= 2.10)" "$work/depends"
  grep -q "libgimp2.0" "$work/depends"
  plugin_dir=$(pkg-config --variable=gimplibdir gimp-2.0)/plug-ins/quorvant-temperature
else
  grep -q "gimp (>= 3)" "$work/depends"
  grep -q "libgimp-3.0" "$work/depends"
  plugin_dir=$(pkg-config --variable=gimplibdir gimp-3.0)/plug-ins/quorvant-temperature
fi
plugin=$plugin_dir/quorvant-temperature

cleanup() { dpkg -r "$package" >/dev/null 2>&1 || true; }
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
doc=usr/share/doc/$package
grep -Eq "^-rw-r--r-- .* \./$doc/copyright\$" "$work/contents" ||
  { echo "no /$doc/copyright (mode 644) in $deb"; exit 1; }
test -f "/$doc/changelog.gz"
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

# A user install beside the package (the same build, installing for the
# user now, the batch command into the home): no second GEGL filter, which
# GIMP would load beside the system's and warn about at every start; the
# uninstall afterwards takes all it placed.
cmake -S "$source_dir" -B "$work/build" -DQUORVANT_SYSTEM_INSTALL=OFF >>"$work/configure.log"
export GIMP2_DIRECTORY="$work/user-profile" GIMP3_DIRECTORY="$work/user-profile"
cmake --install "$work/build" --prefix "$HOME/.local" >"$work/user-install.log" 2>&1 ||
  { cat "$work/user-install.log"; exit 1; }
grep -q "GEGL filter: already in the system ($gegl_dir/quorvant-temperature.so)" \
  "$work/user-install.log" ||
  { cat "$work/user-install.log"; echo "the user install did not say it left out the GEGL filter"; exit 1; }
[ ! -e "$XDG_DATA_HOME/gegl-0.4/plug-ins/quorvant-temperature.so" ] ||
  { echo "the user install put a second GEGL filter beside the system's"; exit 1; }
test -x "$work/user-profile/plug-ins/quorvant-temperature/quorvant-temperature"
sh "$source_dir/scripts/uninstall.sh" >"$work/uninstall.log"
[ ! -e "$work/user-profile/plug-ins/quorvant-temperature" ] && [ ! -e "$HOME/.local/bin" ] ||
  { echo "the uninstall left files of the user install"; exit 1; }
unset GIMP2_DIRECTORY GIMP3_DIRECTORY

dpkg -r "$package" >"$work/remove.log"
trap - EXIT
test ! -e "$plugin"
test ! -e "$plugin_dir/help"
test ! -e /usr/bin/quorvant-temperature-batch
test ! -e "$gegl_dir/quorvant-temperature.so"
echo "1 passed, 0 failed"
