#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds the tree with its tests: build_tree.sh SOURCE BUILD [TYPE]
# (the GIMP 3 tests use it inside the Debian roots).
set -eu
cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE="${3:-RelWithDebInfo}" -DQUORVANT_BUILD_TESTS=ON >/dev/null
cmake --build "$2" -j "$(nproc)"
