#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# GIMP 2.10 loads the operation from the user's GEGL folder: with the module
# where `cmake --install` puts it (a private XDG_DATA_HOME), a headless GIMP
# 2.10 maps it into its own process and says nothing about it. GIMP 2.10 has
# no scripting access to GEGL operations, so the script only holds GIMP
# open (until told to quit) while the test reads the process's memory map.
#   gimp2_load.sh MODULE GIMP_CONSOLE
set -eu
module=$1
gimp=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvant-gegl-gimp2-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data/gegl-0.4/plug-ins" "$work/profile"
cp "$module" "$work/data/gegl-0.4/plug-ins/"
name=$(basename "$module")

# Writes "ready", then waits (at most about a minute) for "quit".
script="(let ((port (open-output-file \"$work/ready\"))) (write 1 port) (close-output-port port))
(let loop ((i 0))
  (if (and (< i 600) (= 0 (car (file-glob \"$work/quit\" 0))))
      (begin (gimp-progress-pulse) (usleep 100000) (loop (+ i 1)))))
(gimp-quit 0)"
# usleep is not Script-Fu's: fall back to a busy loop of file-glob calls.
script=$(printf '%s' "$script" | sed 's/(usleep 100000)/(file-glob "\/nonexistent\/*" 0)/')

HOME="$work" XDG_DATA_HOME="$work/data" GIMP2_DIRECTORY="$work/profile" \
  "$gimp" -i -d -f -b "$script" > "$work/gimp.log" 2>&1 &
pid=$!
waited=0
while [ ! -e "$work/ready" ] && [ $waited -lt 600 ] && kill -0 $pid 2>/dev/null; do
  sleep 0.1
  waited=$((waited + 1))
done
mapped=no
# gimp-console-2.10 is the process itself (not a wrapper) when started directly.
if [ -e "$work/ready" ] && grep -q "/$name\$" "/proc/$pid/maps" 2>/dev/null; then
  mapped=yes
fi
: > "$work/quit"
wait $pid || true
if [ "$mapped" != yes ]; then
  echo "GIMP 2.10 did not load $name; its output:" >&2
  cat "$work/gimp.log" >&2
  exit 1
fi
if grep -i -e "$name" -e "quorvant:temperature" "$work/gimp.log"; then
  echo "GIMP 2.10 complained about the operation" >&2
  exit 1
fi
echo "GIMP 2.10 ($("$gimp" --version)) loaded $name from the user's GEGL folder"
