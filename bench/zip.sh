#!/usr/bin/env bash
# Runs bench_zip.exe ($1) under Wine: extraction of 20,000 small entries into
# an empty folder and again over the files it wrote (ZEMBO_ZIP_BENCH_ENTRIES
# to change the number), each beside its floor from plain_zip.exe with plain
# Win32 calls: writing the same files into one folder, and replacing each of
# them through a temporary file in a small folder of its own and MoveFileExW
# (a plain overwrite in place is shown too); Info-ZIP unzip on the host for
# information. All of them work in one temporary folder on the same file
# system.
set -euo pipefail
exe=$1
plain=$(dirname "$exe")/plain_zip.exe
entries=${ZEMBO_ZIP_BENCH_ENTRIES:-20000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
win() { printf 'Z:%s' "${1//\//\\}"; }

ours=$(wine "$exe" "$(win "$dir")" "$entries" | tr -d '\r')
[ "$(ls -A "$dir/out" | wc -l)" -eq "$entries" ] || { echo "out holds other than the entries" >&2; exit 1; }
floor=$(wine "$plain" "$(win "$dir/plain")" "$entries" | tr -d '\r')
start=$(date +%s.%N)
unzip -q "$dir/many.zip" -d "$dir/unzip"
end=$(date +%s.%N)

read -r _ _ first again <<<"$ours"
read -r _ _ write replace overwrite <<<"$floor"
awk -v o1="$first" -v o2="$again" -v f1="$write" -v f2="$replace" -v f3="$overwrite" \
    -v u0="$start" -v u1="$end" -v n="$entries" 'BEGIN { u = u1 - u0
  printf "%-46s %9s %9s\n", "extract " n " entries into an empty folder", "seconds", "vs floor"
  printf "%-46s %9.2f %8.2fx %s\n", "UnzipFile", o1, o1 / f1, (o1 <= 1.5 * f1 ? "1.5x met" : "1.5x MISSED")
  printf "%-46s %9.2f %8.2fx\n", "plain Win32 writes (floor)", f1, 1
  printf "%-46s %9.2f %8.2fx\n", "Info-ZIP unzip on the host", u, u / f1
  printf "%-46s %9s %9s\n", "extract them again over the files written", "seconds", "vs floor"
  printf "%-46s %9.2f %8.2fx %s\n", "UnzipFile", o2, o2 / f2, (o2 <= 1.5 * f2 ? "1.5x met" : "1.5x MISSED")
  printf "%-46s %9.2f %8.2fx\n", "plain temporary file + MoveFileExW (floor)", f2, 1
  printf "%-46s %9.2f %8.2fx\n", "plain overwrite in place", f3, f3 / f2
}'
