#!/bin/sh
# full_drive.sh <prefix> <mount point> <drive letter> make|remove
# Mounts a small tmpfs at the mount point and shows it to the tests' prefix
# as the drive letter: a drive that fills up. "remove" (and "make", first)
# takes away the link and the mount of an earlier run. Where the tmpfs
# cannot be mounted (not root), it says so and makes nothing; the tests that
# need the drive then skip.
set -u
prefix=$1
mnt=$2
link=$prefix/dosdevices/$(echo "$3" | tr 'A-Z' 'a-z')
rm -f "$link"
if mountpoint -q "$mnt" 2>/dev/null; then
  umount "$mnt" || umount -l "$mnt"
fi
rmdir "$mnt" 2>/dev/null || true
[ "$4" = make ] || exit 0
mkdir -p "$mnt" "$prefix/dosdevices"
if ! mount -t tmpfs -o size=8m,mode=0777 zembo-full-drive "$mnt" 2>/dev/null; then
  echo "no small drive: cannot mount a tmpfs here (not root?)"
  rmdir "$mnt" 2>/dev/null || true
  exit 0
fi
# The tests look for this file to know the drive is theirs.
: > "$mnt/zembo-full-drive"
ln -s "$mnt" "$link"
echo "drive $3 is an 8 MiB tmpfs at $mnt"
