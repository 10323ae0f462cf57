#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C and C++ source and header of the tree is formatted as
# .clang-format says, by the clang-format major version recorded beside it in
# .clang-format-version: other versions lay the same style out differently,
# so with another one (or none) the check is skipped, not failed.
# The files are those git tracks in a git checkout, else those found under
# the source folder (less the build and output folders).
#   check.sh SOURCE_DIR
# Exit 0 when formatted, 1 with the files and the command that fixes them,
# 77 when skipped.
set -eu
source_dir=$(cd "$1" && pwd -P)
patterns="'*.cpp' '*.h' '*.inc'"

if [ ! -f "$source_dir/.clang-format" ] || [ ! -f "$source_dir/.clang-format-version" ]; then
  echo "FAILED: $source_dir has no .clang-format or no .clang-format-version"
  exit 1
fi
wanted=$(tr -d ' \t\r\n' <"$source_dir/.clang-format-version")
case "$wanted" in
  '' | *[!0-9]*)
    echo "FAILED: .clang-format-version holds '$wanted', not a major version such as 14"
    exit 1
    ;;
esac

# Debian installs each version as clang-format-N, and the default one also as
# clang-format: the recorded version under either name.
clang_format=""
found=""
for candidate in "clang-format-$wanted" clang-format; do
  command -v "$candidate" >/dev/null 2>&1 || continue
  version=$("$candidate" --version 2>/dev/null || true)
  major=$(printf '%s\n' "$version" | sed -n 's/.*clang-format version \([0-9][0-9]*\)\..*/\1/p')
  found="$found ${candidate}=${major:-?}"
  if [ "$major" = "$wanted" ]; then
    clang_format=$candidate
    break
  fi
done
if [ -z "$clang_format" ]; then
  echo "SKIPPED: the tree is formatted with clang-format $wanted (.clang-format-version);" \
    "found here:${found:- none}"
  exit 77
fi

cd "$source_dir"
list="$(mktemp)"
log="$(mktemp)"
trap 'rm -f "$list" "$log"' EXIT
if git rev-parse --is-inside-work-tree >/dev/null 2>&1 &&
  [ "$(git rev-parse --show-toplevel)" = "$source_dir" ]; then
  git ls-files -- '*.cpp' '*.h' '*.inc' >"$list"
  fix="cd $source_dir && $clang_format -i \$(git ls-files $patterns)"
  show="git diff shows the changes it made"
else
  find . \( -path ./.git -o -path ./build -o -path './build-*' -o -path ./out \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print | sed 's|^\./||' | sort >"$list"
  fix="cd $source_dir && find . \\( -path ./.git -o -path ./build -o -path './build-*' -o -path ./out \\)\
 -prune -o -type f \\( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \\) -exec $clang_format -i {} +"
  show="'$clang_format FILE | diff FILE -' shows what it changes in one file"
fi

checked=0
unformatted=""
count=0
while IFS= read -r file; do
  # A tracked file deleted in the work tree is not there to check.
  [ -f "$file" ] || continue
  checked=$((checked + 1))
  if ! "$clang_format" --style=file --dry-run --Werror "$file" >"$log" 2>&1; then
    if ! grep -q 'Wclang-format-violations' "$log"; then
      echo "FAILED: $clang_format could not check $file:"
      cat "$log"
      exit 1
    fi
    unformatted="$unformatted
  $file"
    count=$((count + 1))
  fi
done <"$list"

if [ "$checked" -eq 0 ]; then
  echo "FAILED: no C or C++ file found in $source_dir"
  exit 1
fi
if [ "$count" -gt 0 ]; then
  echo "FAILED: $count of $checked files are not formatted as $clang_format ($wanted) formats them:$unformatted"
  echo "Fix them all with:"
  echo "  $fix"
  echo "($show)."
  exit 1
fi
echo "$checked files formatted as $clang_format ($wanted) formats them"
echo "1 passed, 0 failed"
