#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Removes what the user install (the quick start, `cmake --install`) put in
# place, and nothing else: every file in the list it wrote,
# <data home>/quorvant-temperature/installed-files (cmake/write_user_manifest.cmake),
# in every GIMP profile it installed to, then the folders of that list that
# are empty by then. GIMP's profiles, and anything you put beside our files,
# stay. Needs no build folder. The .deb is removed with apt or dpkg instead.
set -eu

case "${XDG_DATA_HOME:-}" in
  /*) data_home=$XDG_DATA_HOME ;;
  *) data_home=$HOME/.local/share ;;
esac
manifest=$data_home/quorvant-temperature/installed-files
if [ ! -f "$manifest" ]; then
  echo "Quorvant Temperature is not installed for you: no $manifest"
  exit 0
fi

# The folders, deepest first so that a folder's own folders go before it,
# read before the list itself (one of our files) goes.
folders=$(sed -n 's/^d \(\/.*\)$/\1/p' "$manifest" | awk '{ print length($0) " " $0 }' |
  sort -rn | cut -d ' ' -f 2-)

removed=0
while IFS= read -r line; do
  case "$line" in
    "f /"*)
      path=${line#f }
      # A folder where our file was is yours now: it stays.
      if [ -d "$path" ] && [ ! -L "$path" ]; then
        continue
      fi
      if [ -e "$path" ] || [ -L "$path" ]; then
        rm -f "$path"
        removed=$((removed + 1))
      fi
      ;;
  esac
done <"$manifest"

# A folder that still holds something (yours) stays.
kept=$(echo "$folders" | while IFS= read -r folder; do
    if [ -d "$folder" ] && ! rmdir "$folder" 2>/dev/null; then
      echo "  $folder"
    fi
  done)

echo "Quorvant Temperature: removed $removed files (the list was $manifest)"
if [ -n "$kept" ]; then
  echo "kept these folders, which hold files that are not ours:"
  echo "$kept"
fi
