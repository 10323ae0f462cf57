#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints 2 or 3: the major version of the GIMP that this machine has, or that
# its Debian offers when none is installed yet (Debian 12: 2.10, Debian 13
# and testing: a GIMP 3).
set -eu
version=$(dpkg-query -W -f='${Version}' gimp 2>/dev/null || true)
if [ -z "$version" ]; then
  version=$(apt-cache policy gimp 2>/dev/null | awk '/Candidate:/ { print $2 }')
fi
if [ -z "$version" ] || [ "$version" = "(none)" ]; then
  # Package lists not read yet (a fresh machine): the release decides.
  . /etc/os-release
  case "${VERSION_ID:-}" in
    12 | 11) echo 2 ;;
    *) echo 3 ;;
  esac
  exit 0
fi
case "$version" in
  2.*) echo 2 ;;
  *) echo 3 ;;
esac
