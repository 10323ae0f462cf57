#!/bin/sh
# Installs what the build and the tests need, builds, and runs every test.
# Pass ctest options to narrow it down, for example: scripts/test.sh -L unit
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"

# shellcheck disable=SC2086
"$root/scripts/install-deps.sh" $TEST_PACKAGES
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANT_BUILD_TESTS=ON
cmake --build "$root/build" -j "$(nproc)"
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)" "$@"
