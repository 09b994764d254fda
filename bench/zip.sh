#!/usr/bin/env bash
# Runs bench_zip.exe ($1) under Wine: extraction of 20,000 small entries into
# one folder (ZEMBO_ZIP_BENCH_ENTRIES to change the number), beside the floor,
# plain_zip.exe writing the same files into one folder with plain Win32
# calls, and beside Info-ZIP unzip on the host (for information). All three
# work in one temporary folder on the same file system.
set -euo pipefail
exe=$1
plain=$(dirname "$exe")/plain_zip.exe
entries=${ZEMBO_ZIP_BENCH_ENTRIES:-20000}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
win() { printf 'Z:%s' "${1//\//\\}"; }

ours=$(wine "$exe" "$(win "$dir")" "$entries" | tr -d '\r')
floor=$(wine "$plain" "$(win "$dir/plain")" "$entries" | tr -d '\r')
start=$(date +%s.%N)
unzip -q "$dir/many.zip" -d "$dir/unzip"
end=$(date +%s.%N)
[ "$(ls "$dir/out" | wc -l)" -eq "$entries" ] || { echo "out holds too few files" >&2; exit 1; }

awk -v o="${ours##* }" -v f="${floor##* }" -v u0="$start" -v u1="$end" -v n="$entries" 'BEGIN { u = u1 - u0
  printf "%-34s %9s %9s\n", "extract " n " entries into one folder", "seconds", "vs floor"
  printf "%-34s %9.2f %8.2fx %s\n", "UnzipFile", o, o / f, (o <= 1.5 * f ? "1.5x met" : "1.5x MISSED")
  printf "%-34s %9.2f %8.2fx\n", "plain Win32 writes (floor)", f, 1
  printf "%-34s %9.2f %8.2fx\n", "Info-ZIP unzip on the host", u, u / f
}'
