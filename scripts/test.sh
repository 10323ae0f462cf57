#!/bin/sh
# Installs what the build and the tests need, builds, and runs every test.
# On Debian 12 that includes the GIMP 3 tests, in a Debian 13 root that
# scripts/gimp3-root.sh makes once and reuses; on Debian 13 they run here.
# Pass ctest options to narrow it down, for example: scripts/test.sh -L unit
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

if [ "$(sh "$root/scripts/gimp-major.sh")" = 2 ]; then
  packages=$GIMP2_TEST_PACKAGES
else
  packages=$GIMP3_TEST_PACKAGES
fi
# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $packages
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANT_BUILD_TESTS=ON
cmake --build "$root/build" -j "$(nproc)"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" "$@"
