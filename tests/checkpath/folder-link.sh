#!/bin/sh
# folder-link.sh <prefix> make|remove
# Prepares (or removes) folder links for the folder-tree deletion test in the
# prefix's temporary folder. Wine makes no links itself (CreateSymbolicLinkW
# makes nothing, FSCTL_SET_REPARSE_POINT is not supported) but shows a Unix
# symbolic link to a folder as a folder link (a reparse point).
#   <temp>/ZemboUtilityLibTest-folder-link/target/keep.txt
#   <temp>/ZemboUtilityLibTest-folder-link/tree/sub/file.txt
#   <temp>/ZemboUtilityLibTest-folder-link/tree/link -> ../target
#   <temp>/ZemboUtilityLibTest-folder-link/alone -> target
#   <temp>/ZemboUtilityLibTest-folder-link/probe -> target
set -eu
prefix=$1
for temp in "$prefix"/drive_c/users/*/Temp; do
  [ -d "$temp" ] || continue
  base=$temp/ZemboUtilityLibTest-folder-link
  rm -rf "$base"
  if [ "$2" = make ]; then
    mkdir -p "$base/target" "$base/tree/sub"
    echo keep > "$base/target/keep.txt"
    echo file > "$base/tree/sub/file.txt"
    ln -s ../target "$base/tree/link"
    ln -s target "$base/alone"
    ln -s target "$base/probe"
  fi
done
