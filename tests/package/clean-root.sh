# The clean Debian 12 root that tests/package/clean-root-test and bench/package/run install the
# package in; sourced by both, from the top of the clone, as root. It sets $root (the root's
# folder) and its trap removes the root and its mounts when the script ends.
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: needs root, for chroot and its mounts" >&2
  exit 1
fi

work=$PWD/build-package/clean-root
mkdir -p "$work/apt-archives"
# Each run has a root of its own, so a benchmark and the test never meet.
root=$(mktemp -d "$work/root.XXXXXX")
tools=(xvfb xauth trayer xdotool x11-utils)
base=$work/debian-12-$(echo "${tools[*]}" | sha256sum | cut -c1-8).tar

phase_started=$SECONDS
phase() {
  echo "== clean root: $1 ($((SECONDS - phase_started)) s so far)"
}

mounts=()
unmount_all() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[$i]}" 2>/dev/null || true; done
  mounts=()
}
# Whether anything is still mounted inside the root: deleting it then would reach this machine's
# own /dev or the kept archive cache.
root_has_mounts() { awk -v root="$root/" 'index($2 "/", root) == 1 { found = 1 } END { exit !found }' /proc/mounts; }
remove_root() {
  if root_has_mounts; then
    echo "$0: $root still has mounts; left in place" >&2
    return 1
  fi
  rm -rf "$root"
}
cleanup() {
  unmount_all
  remove_root
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

mount_into_root() {
  local target=$root$1
  shift
  mount "$@" "$target"
  mounts+=("$target")
}

# proc, the device nodes, shared memory (the web engine's renderer needs it), name resolution and
# this machine's package source, and the archive cache kept between runs.
enter_setup() {
  mount_into_root /proc -t proc proc
  mount_into_root /dev --rbind /dev
  mount_into_root /var/cache/apt/archives --bind "$work/apt-archives"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  rm -f "$root/etc/apt/sources.list"
  rm -rf "$root/etc/apt/sources.list.d"
  mkdir -p "$root/etc/apt/sources.list.d"
  [ -f /etc/apt/sources.list ] && cp /etc/apt/sources.list "$root/etc/apt/sources.list"
  cp /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list "$root/etc/apt/sources.list.d/" \
    2>/dev/null || true
}

in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}

# The first source this machine's apt reads Debian 12 from.
mirror() {
  local uri
  uri=$(sed -n 's/^URIs: *\([^ ]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  [ -n "$uri" ] || uri=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list)
  echo "$uri"
}

# A fresh root in $root with this machine's package lists: the base made once (debootstrap and the
# tools) and kept as a tarball, unpacked anew each time.
fresh_root() {
  if [ ! -f "$base" ]; then
    phase "making the base root with debootstrap (kept in $base)"
    rm -rf "$root"
    debootstrap --variant=minbase bookworm "$root" "$(mirror)" >"$work/debootstrap.log" 2>&1 ||
      { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
    enter_setup
    in_root apt-get update -qq
    in_root apt-get install -y -qq --no-install-recommends "${tools[@]}" >/dev/null
    unmount_all
    root_has_mounts && { echo "$0: cannot unmount inside $root" >&2; exit 1; }
    tar -C "$root" -cf "$base.part" .
    mv "$base.part" "$base"
  fi

  phase "unpacking a fresh root"
  remove_root
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  enter_setup
  in_root apt-get update -qq
}

# install_package DEB: apt-get installs the package file in the root, resolving its dependencies
# from the archive.
install_package() {
  cp "$1" "$root/tmp/"
  in_root apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$1")" >"$work/install.log" 2>&1 ||
    { tail -n 30 "$work/install.log" >&2; exit 1; }
}

