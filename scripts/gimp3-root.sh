#!/bin/sh
# A Debian 13 (trixie) root with GIMP 3.0, for building and testing the GIMP 3
# shells on a Debian 12 host. It is made once and reused: it lives outside
# the clone, so CI and later runs on the same machine find it ready.
#
#   gimp3-root.sh ensure           make the root, or bring its packages up to date
#   gimp3-root.sh run CMD [ARG...] run CMD inside it, in the current folder
#   gimp3-root.sh path             print where it lives
#
# QUORVANT_GIMP3_ROOT overrides the place. Needs root and debootstrap (the
# test script installs it). The package mirror is the one this machine's own
# apt configuration names; it is written into the root only while apt runs.
#
# The pseudo file systems and the clone are mounted inside a private mount
# namespace (unshare -m), so they vanish with the command whatever happens to
# it; the trap unmounts them as well. A root is deleted only when nothing is
# mounted inside it.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
clone=$(cd "$here/.." && pwd)
. "$here/packages.sh"
target=${QUORVANT_GIMP3_ROOT:-/var/cache/quorvant-temperature/trixie-gimp3}
marker="$target/.quorvant-packages"

die() {
  echo "gimp3-root: $*" >&2
  exit 1
}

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
  found=$(host_mirror | grep -v -- '-security' | head -n 1)
  [ -n "$found" ] || die "no Debian mirror found in /etc/apt/sources.list.d/*.sources or sources.list"
  echo "$found"
}

mounted_inside() {
  awk -v t="$target" '$2 == t || index($2, t "/") == 1 { found = 1 } END { exit !found }' \
    /proc/mounts
}

# Runs "$@" inside the root with proc, sys, dev, dev/pts, dev/shm and the
# clone mounted, in a mount namespace of its own.
inside() {
  [ "$(id -u)" -eq 0 ] || die "needs root (chroot and mounts)"
  unshare --mount --propagation private sh -eu -c '
    target=$1 clone=$2 workdir=$3
    shift 3
    cleanup() {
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
    cd "$target"
    chroot "$target" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
      QUORVANT_IN_GIMP3_ROOT=1 CI="${CI:-}" \
      sh -c "cd \"\$0\" && exec \"\$@\"" "$workdir" "$@"
  ' quorvant-root "$target" "$clone" "$PWD" "$@"
}

with_sources() {
  printf 'deb %s trixie main\n' "$(mirror)" > "$target/etc/apt/sources.list"
  rm -f "$target"/etc/apt/sources.list.d/*.sources
  status=0
  inside sh -c "apt-get update -q && DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends $GIMP3_PACKAGES && apt-get clean" || status=$?
  # The mirror's name stays out of the root once the install is done.
  : > "$target/etc/apt/sources.list"
  rm -rf "$target"/var/lib/apt/lists/*_dists_* 2>/dev/null || true
  return $status
}

ensure() {
  [ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot and mounts)"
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
    echo "gimp3-root: making a Debian 13 root in $target (takes a minute or two)"
    debootstrap --variant=minbase trixie "$target" "$(mirror)" > "$target.debootstrap.log" 2>&1 ||
      { tail -n 20 "$target.debootstrap.log" >&2; die "debootstrap failed"; }
    touch "$target/.quorvant-bootstrapped"
  fi
  echo "gimp3-root: installing GIMP 3 and the build tools into $target"
  with_sources
  echo "$GIMP3_PACKAGES" > "$marker"
}

case "${1:-}" in
  ensure) ensure ;;
  run)
    shift
    [ $# -gt 0 ] || die "run needs a command"
    ensure
    inside "$@"
    ;;
  path) echo "$target" ;;
  *)
    echo "usage: $0 ensure | run CMD [ARG...] | path" >&2
    exit 2
    ;;
esac
