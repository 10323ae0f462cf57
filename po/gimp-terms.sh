#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# GIMP's and GEGL's own words, in one language, for the terms our texts use,
# read from the catalogues this machine has installed: what a translation
# should say where GIMP or GEGL already says it.
#
#   po/gimp-terms.sh LANGUAGE [ROOT]     e.g. po/gimp-terms.sh fr
#
# ROOT is the top of another system (a GIMP 3 root, say); by default, /.
# Each line: catalogue, GIMP's English text, its translation. Texts a
# catalogue lacks are left out.
set -eu
language=${1:?usage: po/gimp-terms.sh LANGUAGE [ROOT]}
root=${2:-}
command -v msgunfmt >/dev/null || { echo "gimp-terms: needs gettext's msgunfmt" >&2; exit 1; }

terms='Color Temperature
Color T_emperature...
Color _Temperature...
Temperature
Angle
Exposure
E_xposure...
_Preview
Radius
Auto
_Colors
Layer
Layer Mask
Layer Group
Channel
Drawable
Grayscale
Indexed
Precision
Selection
Opacity
Mode
_Undo
_Reset
_Help
Run mode'

found=0
for domain in gimp30 gimp30-libgimp gimp20 gimp20-libgimp gegl-0.4; do
  catalogue="$root/usr/share/locale/$language/LC_MESSAGES/$domain.mo"
  [ -e "$catalogue" ] || continue
  found=1
  msgunfmt --no-wrap "$catalogue" | awk -v domain="$domain" -v terms="$terms" '
    BEGIN { n = split(terms, list, "\n"); for (i = 1; i <= n; i++) wanted["\"" list[i] "\""] = 1 }
    /^msgctxt / { next }
    /^msgid / { id = substr($0, 7); next }
    /^msgstr / {
      if ((id in wanted) && !(id in shown)) {
        shown[id] = 1
        printf "%-16s %-24s %s\n", domain, id, substr($0, 8)
      }
    }'
done
[ "$found" -eq 1 ] || { echo "gimp-terms: no GIMP or GEGL catalogue for $language under ${root:-/}" >&2; exit 1; }
