#!/usr/bin/env bash
# Tries the README's set-up on a fresh machine: makes a minimal Debian 12
# system (debootstrap --variant=minbase, with git) in a temporary folder,
# clones the repository into it with ../shared beside it, and runs the two
# set-up commands there as root with an empty environment. Prints each step's
# exit status and the end of its output, then removes all it mounted and made,
# also when it fails or is stopped half-way.
#
#   scripts/check-fresh-machine.sh [REPOSITORY]
#
# REPOSITORY is anything git can clone; by default the repository this script
# lives in, at its HEAD (commits only: the working tree's changes are not
# taken). ZEMBO_FRESH_LOGS=DIR keeps the full logs in DIR; ZEMBO_FRESH_TAIL=N
# prints the last N lines of each step (25).
#
# Needs root (mounts and chroot), the network to the machine's Debian mirror
# and about ten minutes; it is not part of CI. The second command runs in a
# network namespace of its own: its fixed probe port and its X display cannot
# meet another test run on this machine, and it shows that the first command
# installed everything the suite needs. Besides loopback the namespace has a
# pair of linked interfaces, one with a documentation address (192.0.2.1) and
# a default route through the other, which answers nothing: Wine reports a
# machine without an address and a default route as offline, and no packet
# leaves the namespace.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/environment.sh"
. "$here/scripts/apt-sources.sh"

if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root: it mounts file systems and runs commands in a chroot." >&2
  exit 1
fi
if [ $# -ge 1 ]; then
  repo=$1
  rev=
else
  repo=$here
  rev=$(git -C "$here" rev-parse HEAD)
fi
if [ -d "$repo" ]; then
  shared=$(cd "$repo/.." && pwd)/shared
else
  shared=$(cd "$here/.." && pwd)/shared
fi

missing=()
command -v debootstrap >/dev/null || missing+=(debootstrap)
command -v ip >/dev/null || missing+=(iproute2)
if [ ${#missing[@]} -ne 0 ]; then
  apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
fi

read -r deb_file deb_index mirror < <(apt_entry deb bookworm main) || {
  echo "No apt entry for Debian bookworm main on this machine to take the mirror from." >&2
  exit 1
}
keyring=$(apt_keyring "$deb_file" "$deb_index")

work=$(mktemp -d /var/tmp/zembo-fresh.XXXXXX)
root=$work/root
logs=$work/logs
repo_in_root=/work/ZemboUtilityLib
mkdir -p "$root" "$logs"
step_pid=
step_name=

# Mount points under $work, innermost first.
mounts_under_work() {
  awk -v w="$work" '$5 == w || index($5, w "/") == 1 { print $5 }' /proc/self/mountinfo | tac
}

# Processes whose root is the new system: all were started by this script.
processes_in_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}

cleanup() {
  local rc=$? m pids i
  set +e
  trap - EXIT INT TERM HUP
  if [ -n "$step_pid" ] && kill -0 "$step_pid" 2>/dev/null; then
    kill "$step_pid" 2>/dev/null
    echo "== $step_name: stopped"
  fi
  pids=$(processes_in_root)
  if [ -n "$pids" ]; then
    kill $pids 2>/dev/null
    for i in $(seq 1 50); do
      pids=$(processes_in_root)
      [ -z "$pids" ] && break
      sleep 0.1
    done
    [ -n "$pids" ] && kill -KILL $pids 2>/dev/null && sleep 1
  fi
  for m in $(mounts_under_work); do
    umount "$m" 2>/dev/null || { sleep 1; umount "$m"; } || umount -l "$m" ||
      echo "could not unmount $m" >&2
  done
  if [ -n "${ZEMBO_FRESH_LOGS:-}" ]; then
    mkdir -p "$ZEMBO_FRESH_LOGS" && cp "$logs"/*.log "$ZEMBO_FRESH_LOGS"/ 2>/dev/null &&
      echo "full logs: $ZEMBO_FRESH_LOGS"
  fi
  # Never delete through a mount that is still there (a bind of the host's
  # /dev, say): then everything stays for a look by hand.
  if [ -n "$(mounts_under_work)" ]; then
    echo "still mounted under $work, left in place:" >&2
    mounts_under_work >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# step NAME COMMAND...: runs the command with its output in a log, then prints
# its exit status, its time and the end of the log. Returns the status.
step() {
  local name=$1 log=$logs/$1.log start rc
  shift
  start=$(date +%s)
  "$@" >"$log" 2>&1 </dev/null &
  step_pid=$!
  step_name=$name
  rc=0
  wait "$step_pid" || rc=$?
  step_pid=
  printf '== %s: exit %d after %d s\n' "$name" "$rc" $(( $(date +%s) - start ))
  tail -n "${ZEMBO_FRESH_TAIL:-25}" "$log" | sed 's/^/   | /'
  return "$rc"
}

mount_in_root() {   # <target under the root> <mount arguments...>
  local target=$root$1
  shift
  mkdir -p "$target"
  mount "$@" "$target"
  mount --make-private "$target"
}

# The lines that an installed system has in /etc/hosts (the installer writes
# them; debootstrap leaves the file out, and "localhost" would not resolve).
write_hosts() {
  printf '%s\n' "127.0.0.1	localhost" "127.0.1.1	$(uname -n)" \
    "::1		localhost ip6-localhost ip6-loopback" \
    "ff02::1		ip6-allnodes" "ff02::2		ip6-allrouters" >"$root/etc/hosts"
}

clone() {
  mkdir -p "$root/work"
  git clone --no-hardlinks "$repo" "$root$repo_in_root"
  if [ -n "$rev" ]; then
    git -C "$root$repo_in_root" checkout --detach "$rev"
  fi
  git -C "$root$repo_in_root" log -1 --format='cloned %h %s'
  if [ -d "$shared" ]; then
    cp -a "$shared" "$root/work/shared"
    echo "copied $shared beside it"
  else
    echo "no $shared to copy beside it"
  fi
}

# The README's commands run as root with an empty environment.
in_root() {   # <command run from the repository's folder>
  env -i "$(command -v chroot)" "$root" /bin/sh -c "cd $repo_in_root && $1"
}
in_root_without_network() {
  local ip
  ip=$(command -v ip)
  env -i "$(command -v unshare)" --net /bin/sh -c "set -e
    $ip link set lo up
    $ip link add zembo0 type veth peer name zembo1
    $ip addr add 192.0.2.1/24 dev zembo0
    $ip link set zembo0 up
    $ip link set zembo1 up
    $ip route add default via 192.0.2.2
    exec $(command -v chroot) $root /bin/sh -c 'cd $repo_in_root && $1'"
}

echo "fresh Debian 12 in $work, mirror $mirror${keyring:+, keyring $keyring}"
step debootstrap debootstrap --variant=minbase --include=git ${keyring:+--keyring="$keyring"} \
  bookworm "$root" "$mirror"
write_hosts
step clone clone
mount_in_root /proc -t proc proc
mount_in_root /sys -t sysfs sysfs
mount_in_root /dev --bind /dev
mount_in_root /dev/pts --bind /dev/pts
mount_in_root /dev/shm -t tmpfs -o mode=1777 tmpfs

setup_rc=0
step setup in_root scripts/setup.sh || setup_rc=$?
test_rc=0
step test in_root_without_network scripts/test.sh || test_rc=$?

if [ $setup_rc -eq 0 ] && [ $test_rc -eq 0 ]; then
  echo "== fresh machine: scripts/setup.sh and scripts/test.sh both passed"
else
  echo "== fresh machine: scripts/setup.sh exit $setup_rc, scripts/test.sh exit $test_rc"
  exit 1
fi
