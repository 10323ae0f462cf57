#!/bin/sh
# Builds the .deb with cpack, installs it, checks that GIMP finds the
# procedure in its system plug-in folder and that the batch command is on the
# PATH, then removes the package again. Needs root to install.
set -eu
source_dir=$1
work=$2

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
grep -q "gimp (>= 2.10)" "$work/depends"
grep -q "libgimp2.0" "$work/depends"

cleanup() { dpkg -r quorvant-temperature >/dev/null 2>&1 || true; }
trap cleanup EXIT
dpkg -i "$deb" >"$work/install.log"

plugin=/usr/lib/gimp/2.0/plug-ins/quorvant-temperature/quorvant-temperature
test -x "$plugin"
test -x /usr/bin/quorvant-temperature-batch
test -f /usr/share/man/man1/quorvant-temperature-batch.1*

# A fresh profile holds no plug-in of its own: whatever GIMP finds comes
# from the system folder.
profile="$work/profile"
mkdir -p "$profile/gradients" "$profile/brushes" "$profile/patterns" "$profile/palettes"
GIMP2_DIRECTORY="$profile" gimp-console-2.10 -i -d -f -n -b "
(let ((out (open-output-file \"$work/found.txt\")))
  (write (gimp-plugins-query \"Color temperature\") out)
  (close-output-port out))" -b '(gimp-quit 0)' >"$work/gimp.log" 2>&1
cat "$work/found.txt"; echo
grep -q "\"$plugin\"" "$work/found.txt"

# The batch command from the PATH, on GIMP's own splash image.
cp /usr/share/gimp/2.0/images/wilber.png "$work/wilber.png"
GIMP2_DIRECTORY="$profile" quorvant-temperature-batch -t 0.3 "$work/wilber.png"
test -s "$work/wilber-temperature.png"

dpkg -r quorvant-temperature >"$work/remove.log"
trap - EXIT
test ! -e "$plugin"
test ! -e /usr/bin/quorvant-temperature-batch
echo "1 passed, 0 failed"
