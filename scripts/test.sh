#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what the build and the tests need, builds, and runs every test.
# On Debian 12 that includes the GIMP 3 tests, against the GIMP 3 of each of
# two Debian roots (trixie, forky) that scripts/gimp3-root.sh makes once and
# reuses; on a machine with GIMP 3 (Debian 13, testing) they run here,
# against that GIMP.
# Pass ctest options to narrow it down, for example: scripts/test.sh -L unit
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

major=$(sh "$root/scripts/gimp-major.sh")
if [ "$major" = 2 ]; then
  packages=$GIMP2_TEST_PACKAGES
else
  packages=$GIMP3_TEST_PACKAGES
fi
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $packages
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANT_BUILD_TESTS=ON
cmake --build "$root/build" -j "$(nproc)"

if [ "$major" = 2 ] && [ $# -eq 0 ]; then
  # The roots need root to make and to enter: a user is asked for sudo here,
  # once, rather than in the middle of the tests.
  if [ "$(id -u)" -ne 0 ]; then
    sudo -v
  fi
  for suite in trixie forky; do
    sh "$root/scripts/gimp3-root.sh" "$suite" ensure
  done
fi
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" "$@"
