#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's quick start as a new user runs it on a fresh Debian machine:
# a new minimal root of the suite (trixie, forky) stands in for the machine,
# with sudo and a user who may use it, and a clone of this repository in the
# user's home. Then, as that user, the two commands of the quick start.
# Slow (every package from nothing, then every test): not part of the test
# command; run it by hand, as root, when the scripts change.
#
#   tests/fresh/fresh_machine.sh SUITE [WORK]    WORK: /var/tmp/quorvant-fresh-SUITE
#
# The machine is made with debootstrap from this machine's mirror. The
# archive this machine reaches is a snapshot whose testing Release files are
# past their Valid-Until; a real testing machine's are not, so the fresh
# machine's apt is told to accept them (signatures are still checked).
set -eu
suite=$1
clone=$(cd "$(dirname "$0")/../.." && pwd)
work=${2:-/var/tmp/quorvant-fresh-$suite}
machine="$work/root"
user=newuser

[ "$(id -u)" -eq 0 ] || { echo "fresh_machine: needs root (debootstrap, chroot)" >&2; exit 1; }
mirror=$(awk 'tolower($1) == "uris:" { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

if [ -e "$work" ]; then
  if awk -v t="$machine" 'index($2, t) == 1 { f = 1 } END { exit !f }' /proc/mounts; then
    echo "fresh_machine: something is mounted under $machine" >&2
    exit 1
  fi
  rm -rf "$work"
fi
mkdir -p "$work"
script=""
[ -e "/usr/share/debootstrap/scripts/$suite" ] || script=/usr/share/debootstrap/scripts/sid
echo "fresh_machine: making a $suite machine in $machine"
debootstrap --variant=minbase "$suite" "$machine" "$mirror" $script >"$work/debootstrap.log" 2>&1
printf 'deb %s %s main\n' "$mirror" "$suite" >"$machine/etc/apt/sources.list"
echo 'Acquire::Check-Valid-Until "false";' >"$machine/etc/apt/apt.conf.d/99snapshot"
git clone -q "$clone" "$work/quorvant-temperature"

# inside COMMAND...: runs in the machine with its own /proc, /sys, /dev.
inside() {
  unshare --mount --propagation private sh -eu -c '
    m=$1; shift
    mount -t proc proc "$m/proc"
    mount --rbind /sys "$m/sys"
    mount --bind /dev "$m/dev"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$m/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$m/dev/shm"
    chroot "$m" /usr/bin/env -i TERM=dumb LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
  ' fresh "$machine" "$@"
}

# What a new machine has: sudo, and a user allowed to use it.
inside sh -c "apt-get update -q >/dev/null && apt-get install -y -q sudo >/dev/null &&
  useradd -m -s /bin/bash $user && echo '$user ALL=(ALL) NOPASSWD: ALL' >/etc/sudoers.d/$user"
mv "$work/quorvant-temperature" "$machine/home/$user/"
inside chown -R "$user:$user" "/home/$user/quorvant-temperature"

# Its X displays are numbered apart from the host's and the test roots', whose
# tests may run beside it on this one machine.
case "$suite" in
  trixie) displays_from=700 ;;
  *) displays_from=900 ;;
esac
for step in quickstart test; do
  echo "fresh_machine: scripts/$step.sh as $user on $suite"
  status=0
  inside su - "$user" -c "cd quorvant-temperature &&
    QUORVANT_X_DISPLAYS_FROM=$displays_from ./scripts/$step.sh" >"$work/$step.log" 2>&1 ||
    status=$?
  tail -n 15 "$work/$step.log"
  echo "fresh_machine: scripts/$step.sh exited with $status (log: $work/$step.log)"
  [ "$status" -eq 0 ] || exit 1
done
