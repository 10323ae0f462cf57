#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Auto on photos from Debian's wallpaper packages, and the figures behind
# its limits (light_bench.cpp): installs the packages, builds light_bench in
# BUILD_DIR and prints its tables. Not a test.
#
#   sh bench/light/run.sh BUILD_DIR
#
# BUILD_DIR is a configured build of this tree (with libvips, as every
# build of the batch command has).
set -eu
"$(dirname "$0")/../../scripts/install-deps.sh" mate-backgrounds lomiri-wallpapers \
  plasma-workspace-wallpapers
build=${1:?usage: run.sh BUILD_DIR}
cmake --build "$build" --target light_bench
"$build/bench/light/light_bench"
