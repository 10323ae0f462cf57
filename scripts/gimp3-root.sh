#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Debian roots with GIMP 3, for building and testing the GIMP 3 shells on a
# Debian 12 host: trixie (Debian 13) and forky (Debian testing), each with
# the GIMP 3 its suite ships (`version` says which). Each is made once and reused: it lives outside the clone, so CI
# and later runs on the same machine find it ready.
#
#   gimp3-root.sh SUITE ensure                     make the root, or bring its packages up to date
#   gimp3-root.sh SUITE run [--bind DIR]... CMD... run CMD inside it, in the current folder
#   gimp3-root.sh SUITE path                       print where it lives
#   gimp3-root.sh SUITE version                    print the version of its gimp package
#
# SUITE is trixie or forky. QUORVANT_ROOTS overrides the folder that holds
# the roots (/var/cache/quorvant-temperature). The clone is always visible
# inside; --bind makes another folder visible at the same path (a build
# folder outside the clone, say). Needs root and debootstrap (the test script
# installs it); a user who is not root is asked for sudo. The package mirror
# is the one this machine's own apt configuration names; it is written into
# the root only while apt runs.
#
# The pseudo file systems and the bound folders are mounted inside a private
# mount namespace (unshare -m), so they vanish with the command whatever
# happens to it; the trap unmounts them as well. A root is deleted only when
# nothing is mounted inside it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
clone=$(cd "$here/.." && pwd)
. "$here/packages.sh"

die() {
  echo "gimp3-root: $*" >&2
  exit 1
}

usage() {
  echo "usage: $0 trixie|forky ensure | run [--bind DIR]... CMD [ARG...] | path | version" >&2
  exit 2
}

suite=${1:-}
# Each root's X displays are numbered from a base of its own (tests/support/x_session.cpp).
case "$suite" in
  trixie) release="Debian 13 (trixie)" displays_from=300 ;;
  forky) release="Debian testing (forky)" displays_from=500 ;;
  *) usage ;;
esac
shift
target=${QUORVANT_ROOTS:-/var/cache/quorvant-temperature}/$suite-gimp3
marker="$target/.quorvant-packages"

# chroot and mount need root: a user runs this script again through sudo,
# which keeps the settings that say where the roots are. Without a terminal
# (inside ctest) sudo must not wait for a password nobody can type.
if [ "$(id -u)" -ne 0 ] && [ "${1:-}" != path ]; then
  command -v sudo >/dev/null 2>&1 || die "needs root (chroot and mounts): run as root or install sudo"
  if sudo -n true 2>/dev/null; then
    as_root="sudo -n"
  elif [ -t 0 ]; then
    as_root="sudo"
  else
    die "needs root (chroot and mounts): run it as root, or 'sudo -v' first"
  fi
  exec $as_root -- env QUORVANT_ROOTS="${QUORVANT_ROOTS:-}" CI="${CI:-}" \
    QUORVANT_FUZZ_SECONDS="${QUORVANT_FUZZ_SECONDS:-}" sh "$0" "$suite" "$@"
fi
[ -n "${QUORVANT_ROOTS:-}" ] || unset QUORVANT_ROOTS

# The first Debian archive (not the security one) in the host's apt sources.
host_mirror() {
  for file in /etc/apt/sources.list.d/*.sources; do
    [ -r "$file" ] || continue
    awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$file"
  done
  if [ -r /etc/apt/sources.list ]; then
    awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' \
      /etc/apt/sources.list
  fi
}

mirror() {
  found=$(host_mirror | grep -v -- '-security' | grep -i debian | head -n 1)
  [ -n "$found" ] || die "no Debian mirror found in /etc/apt/sources.list.d/*.sources or sources.list"
  echo "$found"
}

mounted_inside() {
  awk -v t="$target" '$2 == t || index($2, t "/") == 1 { found = 1 } END { exit !found }' \
    /proc/mounts
}

# Runs "$@" inside the root with proc, sys, dev, dev/pts, dev/shm, the clone
# and the folders in $binds (one a line) mounted, in a mount namespace of its
# own. A user who came through sudo gets the bound folders back as their own.
inside() {
  unshare --mount --propagation private sh -eu -c '
    target=$1 clone=$2 workdir=$3 binds=$4 displays_from=$5
    shift 5
    cleanup() {
      printf "%s\n" "$binds" | while IFS= read -r b; do
        [ -n "$b" ] && umount -l "$target$b" 2>/dev/null || true
      done
      for m in "$clone" dev/shm dev/pts dev sys proc; do
        case $m in /*) p="$target$m" ;; *) p="$target/$m" ;; esac
        umount -l "$p" 2>/dev/null || true
      done
    }
    trap cleanup EXIT INT TERM HUP
    mount -t proc proc "$target/proc"
    mount --rbind /sys "$target/sys"
    mount --bind /dev "$target/dev"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$target/dev/pts"
    mount -t tmpfs -o mode=1777 shm "$target/dev/shm"
    mkdir -p "$target$clone"
    mount --bind "$clone" "$target$clone"
    printf "%s\n" "$binds" | while IFS= read -r b; do
      [ -n "$b" ] || continue
      mkdir -p "$b" "$target$b"
      mount --bind "$b" "$target$b"
    done
    cd "$target"
    status=0
    chroot "$target" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      QUORVANT_IN_GIMP3_ROOT=1 QUORVANT_X_DISPLAYS_FROM="$displays_from" CI="${CI:-}" \
      QUORVANT_FUZZ_SECONDS="${QUORVANT_FUZZ_SECONDS:-}" sh -c "cd \"\$0\" 2>/dev/null ||
        { echo \"gimp3-root: \$0 is not visible in the root: run from the clone or --bind it\" >&2;
          exit 1; }
        exec \"\$@\"" "$workdir" "$@" || status=$?
    if [ -n "${SUDO_UID:-}" ]; then
      printf "%s\n" "$binds" | while IFS= read -r b; do
        [ -n "$b" ] && chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$b" || true
      done
    fi
    exit $status
  ' quorvant-root "$target" "$clone" "$PWD" "$binds" "$displays_from" "$@"
}

# apt inside the root. The archive this machine reaches is a snapshot: a
# testing suite's Release file is past the week it declares itself valid
# for, so apt is told not to hold that against it. The signatures are still
# checked against Debian's keys.
root_apt() {
  inside apt-get -o Acquire::Check-Valid-Until=false "$@"
}

with_sources() {
  printf 'deb %s %s main\n' "$(mirror)" "$suite" > "$target/etc/apt/sources.list"
  rm -f "$target"/etc/apt/sources.list.d/*.sources
  status=0
  {
    root_apt update -q &&
      root_apt install -y -q --no-install-recommends $GIMP3_PACKAGES &&
      root_apt clean
  } || status=$?
  # The mirror's name stays out of the root once the install is done.
  : > "$target/etc/apt/sources.list"
  rm -rf "$target"/var/lib/apt/lists/*_dists_* 2>/dev/null || true
  return $status
}

ensure() {
  command -v debootstrap >/dev/null || die "needs debootstrap (apt-get install debootstrap)"
  if [ -f "$marker" ] && [ "$(cat "$marker")" = "$GIMP3_PACKAGES" ]; then
    return 0
  fi
  if [ ! -x "$target/usr/bin/apt-get" ] || [ ! -e "$target/.quorvant-bootstrapped" ]; then
    if [ -e "$target" ]; then
      mounted_inside && die "$target has something mounted inside; not removing it"
      rm -rf "$target"
    fi
    mkdir -p "$(dirname "$target")"
    # An older debootstrap has no script for a suite newer than itself;
    # testing is made the way unstable is.
    script=""
    [ -e "/usr/share/debootstrap/scripts/$suite" ] || script=/usr/share/debootstrap/scripts/sid
    echo "gimp3-root: making a $release root in $target (takes a minute or two)"
    debootstrap --variant=minbase "$suite" "$target" "$(mirror)" $script \
      > "$target.debootstrap.log" 2>&1 ||
      { tail -n 20 "$target.debootstrap.log" >&2; die "debootstrap failed"; }
    touch "$target/.quorvant-bootstrapped"
  fi
  echo "gimp3-root: installing GIMP 3 and the build tools into $target"
  # The install needs none of the caller's folders; its run keeps them.
  caller_binds=${binds-}
  binds=""
  with_sources
  binds=$caller_binds
  echo "$GIMP3_PACKAGES" > "$marker"
}

case "${1:-}" in
  ensure) ensure ;;
  run)
    shift
    binds=""
    while [ "${1:-}" = --bind ]; do
      [ $# -ge 2 ] || usage
      binds="$binds
$2"
      shift 2
    done
    [ $# -gt 0 ] || die "run needs a command"
    ensure
    inside "$@"
    ;;
  path) echo "$target" ;;
  version)
    ensure
    binds=""
    inside dpkg-query -W -f='${Version}\n' gimp
    ;;
  *) usage ;;
esac
