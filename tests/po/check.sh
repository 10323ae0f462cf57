#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The catalogues as shipped: every language of po/LINGUAS has its .po and
# every .po is listed; each compiles with msgfmt --check (which also checks
# that a translation keeps the placeholders of a c-format text, and the
# header and plural forms); none has an untranslated or fuzzy entry against
# the texts the sources mark now; and po/quorvant-temperature.pot is the one
# xgettext makes from them (`ninja quorvant-pot` remakes it).
#
#   check.sh SOURCE_DIR SCRATCH_DIR XGETTEXT_ARGUMENT...
set -u
source_dir=$1
scratch=$2
shift 2
po="$source_dir/po"
failed=0
say() { echo "$*"; failed=1; }

rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
languages=$(grep -v '^#' "$po/LINGUAS")
[ -n "$languages" ] || say "po/LINGUAS names no language"
for file in "$po"/*.po; do
  language=$(basename "$file" .po)
  echo "$languages" | grep -qx "$language" || say "po/$language.po is not in po/LINGUAS"
done

sources=$(grep -v '^#' "$po/POTFILES")
(cd "$source_dir" && xgettext "$@" --output="$scratch/fresh.pot" $sources) || exit 1
without_date() { grep -v '^"POT-Creation-Date:' "$1"; }
without_date "$po/quorvant-temperature.pot" > "$scratch/kept.pot"
without_date "$scratch/fresh.pot" > "$scratch/made.pot"
diff -u "$scratch/kept.pot" "$scratch/made.pot" ||
  say "po/quorvant-temperature.pot differs from the sources' texts: ninja quorvant-pot remakes it"

for language in $languages; do
  file="$po/$language.po"
  [ -f "$file" ] || { say "po/LINGUAS names $language, and po/$language.po is missing"; continue; }
  msgfmt --check -o "$scratch/$language.mo" "$file" || say "po/$language.po does not compile"
  # Against the texts the sources have now: msgfmt counts what is missing.
  msgmerge --quiet --no-fuzzy-matching -o "$scratch/$language.merged.po" "$file" \
    "$scratch/fresh.pot" || { say "po/$language.po cannot be merged"; continue; }
  counts=$(LC_ALL=C msgfmt --statistics -o /dev/null "$scratch/$language.merged.po" 2>&1)
  echo "$language: $counts"
  case "$counts" in
    *fuzzy* | *untranslated*)
      say "po/$language.po is not complete:"
      msgattrib --untranslated --no-obsolete "$scratch/$language.merged.po"
      msgattrib --only-fuzzy --no-obsolete "$scratch/$language.merged.po" ;;
  esac
done
[ $failed -eq 0 ] && echo "catalogues: $(echo $languages) complete"
exit $failed
