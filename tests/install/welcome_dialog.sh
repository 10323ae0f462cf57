#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Run on a display of its own (xvfb-run): starts GIMP 3 with a window, as
# the user does after the quick start, and waits for its Welcome dialog;
# then quits it with Ctrl+Q, as the user would. Prints what it saw.
#   welcome_dialog.sh GIMP LOG
set -u
gimp=$1
log=$2
# Without fonts and data (-f -d), which the dialog does not depend on, and
# as a new instance (-n).
"$gimp" -n -f -d >"$log" 2>&1 &
pid=$!
seen=""
names=""
# GIMP shows the dialog as its main window comes up: waited for while GIMP
# runs, five minutes at most as the other GIMP runs here, and at most 30 s
# once the main window is there (only a failing case waits that long).
tries=0
limit=600
while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt "$limit" ]; do
  names=$(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null)
  case "$names" in
    *"Welcome to GIMP"*) seen=welcome; break ;;
    *"GNU Image Manipulation Program"*) [ "$limit" -eq 600 ] && limit=$((tries + 60)) ;;
  esac
  tries=$((tries + 1))
  sleep 0.5
done
echo "${seen:-no Welcome dialog; the windows: $(echo "$names" | tr '\n' '|')}"
main=$(xdotool search --onlyvisible --name "GNU Image Manipulation Program" 2>/dev/null | head -n 1)
# Sent to the window: with no window manager there is no activating it.
if [ -n "$main" ]; then
  xdotool key --window "$main" ctrl+q 2>/dev/null || true
fi
tries=0
while kill -0 "$pid" 2>/dev/null && [ "$tries" -lt 120 ]; do
  tries=$((tries + 1))
  sleep 0.5
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
