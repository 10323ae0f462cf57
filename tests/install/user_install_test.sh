#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# `cmake --install` for a user, as the quick start runs it, in new homes:
# for a user who never started GIMP, one who has, one who used the previous
# GIMP, one who names the profile with GIMP*_DIRECTORY, a package build
# (DESTDIR), and an install prefix chosen when installing. Afterwards a GIMP
# started with no profile variable, as the user starts it, finds the
# procedure (and, in GIMP 3, merges the filter).
#   user_install_test.sh BUILD_DIR WORK_DIR SERIES(2|3)
set -eu
build=$1
work=$2
series=$3
source=$(cd "$(dirname "$0")/../.." && pwd)

if [ "$series" = 2 ]; then
  console=gimp-console-2.10
  variable=GIMP2_DIRECTORY
else
  console=gimp-console-3
  variable=GIMP3_DIRECTORY
fi
# The version GIMP reports names its profile folder.
version=$("$console" --version | sed -n 's/.*version \([0-9]*\.[0-9]*\).*/\1/p')
case "$version" in
  3.0) older=2.10 ;;
  3.*) older=3.$((${version#3.} - 2)) ;;
  *) older="" ;;
esac
echo "GIMP $version ($console); the profile it imports from: ${older:-none tested}"
rm -rf "$work" && mkdir -p "$work"
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# use_home NAME: a new, empty home, as a new user has it.
use_home() {
  export HOME="$work/$1"
  mkdir -p "$HOME"
  unset XDG_CONFIG_HOME XDG_DATA_HOME GIMP2_DIRECTORY GIMP3_DIRECTORY DESTDIR
  profile="$HOME/.config/GIMP/$version"
}

install_for_user() {
  cmake --install "$build" >"$HOME/install.log" 2>&1 || { cat "$HOME/install.log"; return 1; }
}

# gimp_run SCHEME: GIMP as the user starts it.
gimp_run() {
  if [ "$series" = 2 ]; then
    timeout 300 "$console" -i -n -d -f -b "$1" -b '(gimp-quit 0)' >"$HOME/gimp.log" 2>&1
  else
    timeout 300 "$console" -i -n -d -f --quit --batch-interpreter=plug-in-script-fu-eval \
      -b "(script-fu-use-v3) $1" >"$HOME/gimp.log" 2>&1
  fi
}

# The procedure on a grey pixel, and in GIMP 3 the filter: 0.5 at 30 degrees
# moves 128 grey by 25 levels along (-cos 30, sin 30), about (140.5, 125.8,
# 106.3).
if [ "$series" = 2 ]; then
  check='(let* ((image (car (gimp-image-new 4 4 RGB)))
                (layer (car (gimp-layer-new image 4 4 RGB-IMAGE "grey" 100 LAYER-MODE-NORMAL)))
                (out (open-output-file "@SAID@")))
           (gimp-image-insert-layer image layer 0 0)
           (gimp-drawable-fill layer FILL-WHITE)
           (gimp-drawable-set-pixel layer 1 1 3 #(128 128 128))
           (quorvant-temperature RUN-NONINTERACTIVE image layer 0.5 30 0)
           (write (cadr (gimp-drawable-get-pixel layer 1 1)) out)
           (close-output-port out))'
  expected='^#\(14[01] 12[56] 106\)$'
else
  check='(let* ((image (gimp-image-new 4 4 RGB))
                (layer (gimp-layer-new image "grey" 4 4 RGB-IMAGE 100 LAYER-MODE-NORMAL))
                (filtered (gimp-layer-new image "filtered" 4 4 RGB-IMAGE 100 LAYER-MODE-NORMAL))
                (out (open-output-file "@SAID@")))
           (gimp-image-insert-layer image layer 0 0)
           (gimp-image-insert-layer image filtered 0 0)
           (for-each (lambda (l) (gimp-drawable-fill l FILL-WHITE)
                                 (gimp-drawable-set-pixel l 1 1 (list 128 128 128)))
                     (list layer filtered))
           (quorvant-temperature #:run-mode RUN-NONINTERACTIVE #:image image
                                 #:drawables (vector layer) #:temperature 0.5 #:angle 30 #:exposure 0)
           (gimp-drawable-merge-new-filter filtered "quorvant:temperature" 0 LAYER-MODE-REPLACE 1.0
                                           "temperature" 0.5 "angle" 30 "exposure" 0)
           (write (list (gimp-drawable-get-pixel layer 1 1) (gimp-drawable-get-pixel filtered 1 1)) out)
           (close-output-port out))'
  expected='^\(\(14[01] 12[56] 106\) \(14[01] 12[56] 106\)\)$'
fi

# check_gimp_finds_it CASE: the adjustment runs in GIMP as the user starts it.
check_gimp_finds_it() {
  rm -f "$HOME/said"
  gimp_run "$(echo "$check" | sed "s|@SAID@|$HOME/said|")" || true
  if ! grep -Eq "$expected" "$HOME/said" 2>/dev/null; then
    fail "$1: GIMP $version did not run the installed plug-in (and filter): $(cat "$HOME/said" 2>/dev/null)"
    tail -n 20 "$HOME/gimp.log"
  fi
}

# check_installed CASE PROFILE: the plug-in, its help and its catalogues in
# that profile.
check_installed() {
  [ -x "$2/plug-ins/quorvant-temperature/quorvant-temperature" ] || fail "$1: no plug-in in $2"
  [ -f "$2/plug-ins/quorvant-temperature/help/en/index.html" ] || fail "$1: no help pages in $2"
  [ -f "$2/plug-ins/quorvant-temperature/locale/de/LC_MESSAGES/quorvant-temperature.mo" ] ||
    fail "$1: no German catalogue beside the plug-in in $2"
  grep -q "Quorvant Temperature for GIMP.*$2/plug-ins/quorvant-temperature" "$HOME/install.log" ||
    fail "$1: the install did not say where it went"
}

# check_quick_start_report CASE: at most 40 lines, naming the menu entries,
# the uninstall and the warmed copy, and nothing that reads as an error.
check_quick_start_report() {
  lines=$(wc -l <"$HOME/install.log")
  [ "$lines" -le 40 ] || fail "$1: the quick start printed $lines lines"
  grep -qF "Colors → Color temperature..." "$HOME/install.log" ||
    fail "$1: the quick start does not name Colors → Color temperature..."
  if [ "$series" = 3 ]; then
    grep -qF "Colors → Color temperature as layer filter..." "$HOME/install.log" ||
      fail "$1: the quick start does not name the layer filter's menu entry"
  fi
  grep -q "scripts/uninstall.sh" "$HOME/install.log" || fail "$1: the quick start does not say how to uninstall"
  [ -s "$HOME/out/gimp-splash-warm.png" ] || fail "$1: the quick start wrote no warmed copy"
  if grep -Ein "error|warning|not found|fail" "$HOME/install.log"; then
    fail "$1: the quick start printed what reads as an error"
  fi
}

# listing: every path in the home, for comparing before and after.
listing() {
  (cd "$HOME" && find . | LC_ALL=C sort)
}

# uninstall CASE: scripts/uninstall.sh, with the list of what the installs
# placed kept aside in $HOME/placed; then none of it is left.
uninstall() {
  manifest="$HOME/.local/share/quorvant-temperature/installed-files"
  [ -f "$manifest" ] || { fail "$1: the install left no list of its files at $manifest"; return; }
  cp "$manifest" "$HOME/placed"
  sh "$source/scripts/uninstall.sh" >"$HOME/uninstall.log" 2>&1 ||
    { cat "$HOME/uninstall.log"; fail "$1: the uninstall failed"; }
  sed -n 's/^f //p' "$HOME/placed" | while IFS= read -r path; do
    [ ! -e "$path" ] || echo "$path"
  done >"$HOME/left"
  [ ! -s "$HOME/left" ] || fail "$1: the uninstall left our files: $(head -n 5 "$HOME/left")"
}

# A user who never started GIMP: GIMP makes its profile, with the folders of
# its first run, then the plug-in goes in; the manual page is where man looks
# once ~/.local/bin is on the PATH.
# The install is the quick start's, in the test's build (built already),
# whose report is short and says where to find the plug-in in GIMP.
use_home never
QUORVANT_BUILD_DIR=$build QUORVANT_OUT_DIR=$HOME/out sh "$source/scripts/quickstart.sh" \
  >"$HOME/install.log" 2>&1 || { cat "$HOME/install.log"; fail "never started: the quick start failed"; }
check_installed "never started" "$profile"
check_quick_start_report "never started"
for folder in brushes gradients palettes patterns tool-presets; do
  [ -d "$profile/$folder" ] || fail "never started: GIMP's first run did not make $folder"
done
[ -x "$HOME/.local/bin/quorvant-temperature-batch" ] ||
  fail "never started: no batch command in ~/.local/bin"
[ -f "$HOME/.local/share/locale/de/LC_MESSAGES/quorvant-temperature.mo" ] ||
  fail "never started: no German catalogue for the batch command in ~/.local/share/locale"
# The GEGL filter in the user's GEGL folder, unless the system has it (the
# .deb test checks that case).
if ! ls /usr/lib/*/gegl-0.4/quorvant-temperature.so >/dev/null 2>&1; then
  [ -f "$HOME/.local/share/gegl-0.4/plug-ins/quorvant-temperature.so" ] ||
    fail "never started: no GEGL filter in ~/.local/share/gegl-0.4/plug-ins"
fi
if command -v man >/dev/null 2>&1; then
  PATH="$HOME/.local/bin:$PATH" man -w quorvant-temperature-batch >/dev/null 2>&1 ||
    fail "never started: man does not find quorvant-temperature-batch"
fi
check_gimp_finds_it "never started"
# The uninstall takes ours and leaves the profile GIMP made for it.
uninstall "never started"
for folder in brushes palettes plug-ins; do
  [ -d "$profile/$folder" ] || fail "never started: the uninstall removed GIMP's $folder"
done
[ ! -e "$profile/plug-ins/quorvant-temperature" ] ||
  fail "never started: the uninstall left the plug-in's folder"

# A user who has started GIMP: the profile is kept as it is.
use_home before
gimp_run '(gimp-message "first start")' || true
[ -d "$profile" ] || fail "before: GIMP made no profile at $profile"
echo "mine" >"$profile/the-users-own-file"
install_for_user
check_installed before "$profile"
[ -f "$profile/the-users-own-file" ] || fail "before: the install replaced the user's profile"
grep -q "starting .* once" "$HOME/install.log" && fail "before: GIMP was started to make a profile that existed"
check_gimp_finds_it before
# Installed into two profiles, GIMP's and one named; the uninstall takes the
# plug-in out of both and keeps GIMP's profile and the user's file in it.
export "$variable=$HOME/second-profile"
install_for_user
check_installed "before, second profile" "$HOME/second-profile"
unset "$variable"
grep -q "^f $profile/plug-ins/quorvant-temperature/quorvant-temperature\$" \
  "$HOME/.local/share/quorvant-temperature/installed-files" ||
  fail "before: the second install dropped the first profile from the list"
uninstall before
[ -f "$profile/the-users-own-file" ] || fail "before: the uninstall removed the user's file"
[ -f "$profile/pluginrc" ] && [ -d "$profile/plug-ins" ] ||
  fail "before: the uninstall took GIMP's own files"
[ ! -e "$HOME/second-profile" ] || fail "before: the profile the install made is still there"

# A user of the previous GIMP: GIMP's first start imports that profile.
if [ -n "$older" ]; then
  use_home older
  mkdir -p "$HOME/.config/GIMP/$older/palettes"
  printf 'GIMP Palette\nName: Mine\n#\n1 2 3 one\n' >"$HOME/.config/GIMP/$older/palettes/Mine.gpl"
  # A user who turned the Welcome dialog off in the previous GIMP 3: GIMP
  # shows it all the same on the first start of a new version.
  case "$older" in
    3.*) echo '(show-welcome-dialog no)' >"$HOME/.config/GIMP/$older/gimprc" ;;
  esac
  install_for_user
  check_installed older "$profile"
  [ -f "$profile/palettes/Mine.gpl" ] || fail "older: GIMP $version did not import the $older profile"
  # The first start with a window is still GIMP's first start of this
  # version, though the install made the profile with the console.
  said=$(xvfb-run -a -s "-screen 0 1280x1024x24" sh "$source/tests/install/welcome_dialog.sh" \
    gimp-3 "$HOME/gimp-window.log")
  [ "$said" = welcome ] || fail "older: GIMP $version's first start with a window: $said"
fi

# The profile variable names the one profile to use; nothing else is made.
use_home chosen
export "$variable=$HOME/chosen-profile"
install_for_user
check_installed chosen "$HOME/chosen-profile"
[ ! -e "$HOME/.config/GIMP" ] || fail "chosen: a profile was made beside the one named"
# Installed again over it, then uninstalled: the home is as before the
# first install, the user's own files in the folders we share untouched
# (so the list held every file placed and nothing else).
unset "$variable"
rm -rf "$HOME/chosen-profile" "$HOME/.local" "$HOME/install.log"
mkdir -p "$HOME/.local/bin" "$HOME/.local/share/locale/de/LC_MESSAGES"
echo "mine" >"$HOME/.local/bin/my-tool"
echo "mine" >"$HOME/.local/share/locale/de/LC_MESSAGES/my-tool.mo"
listing >"$work/chosen-before"
export "$variable=$HOME/chosen-profile"
install_for_user
install_for_user
unset "$variable"
uninstall chosen
rm -f "$HOME/install.log" "$HOME/uninstall.log" "$HOME/placed" "$HOME/left"
listing >"$work/chosen-after"
diff "$work/chosen-before" "$work/chosen-after" >"$work/chosen-diff" ||
  fail "chosen: the home after the uninstall differs from before the install: $(head -n 10 "$work/chosen-diff")"
[ "$(cat "$HOME/.local/bin/my-tool")" = mine ] || fail "chosen: the user's own file changed"

# Packaging: no GIMP is started and nothing lands outside DESTDIR.
use_home staged
export DESTDIR="$HOME/stage"
install_for_user
[ ! -e "$HOME/.config" ] || fail "staged: the install wrote outside DESTDIR"
[ -x "$DESTDIR$profile/plug-ins/quorvant-temperature/quorvant-temperature" ] ||
  fail "staged: no plug-in under DESTDIR"
grep -q "starting .* once" "$HOME/install.log" && fail "staged: GIMP was started under DESTDIR"
[ -x "$DESTDIR$HOME/.local/bin/quorvant-temperature-batch" ] ||
  fail "staged: no batch command in ~/.local/bin under DESTDIR"
unset DESTDIR

# A prefix chosen when installing: the batch command and its manual page go
# under it and not into ~/.local (staged, so no GIMP is started).
use_home prefixed
export DESTDIR="$HOME/stage"
cmake --install "$build" --prefix "$HOME/prefix" >"$HOME/install.log" 2>&1 ||
  { cat "$HOME/install.log"; fail "prefixed: the install failed"; }
[ -x "$DESTDIR$HOME/prefix/bin/quorvant-temperature-batch" ] ||
  fail "prefixed: no batch command in the prefix's bin"
[ -f "$DESTDIR$HOME/prefix/share/man/man1/quorvant-temperature-batch.1" ] ||
  fail "prefixed: no manual page in the prefix's share/man/man1"
[ ! -e "$DESTDIR$HOME/.local/bin" ] || fail "prefixed: the batch command went into ~/.local/bin too"
unset DESTDIR

if [ "$failures" -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
