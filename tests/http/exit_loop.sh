#!/usr/bin/env bash
# Runs the exit host again and again against a loopback server of its own and
# counts the exit codes.
#   exit_loop.sh BUILD_DIR [RUNS] [MODE] [PARALLEL] [BUSY]
#     MODE      "" (no Release), release, or thread (no library call)
#     PARALLEL  hosts at once (default 1)
#     BUSY      busy loops beside them, to load the machine (default 0)
# Prints "<count> <exit code>" lines; 139 is a crash (SIGSEGV) of the process.
set -eu
build=$(cd "$1" && pwd)
runs=${2:-300}
mode=${3:-}
parallel=${4:-1}
busy=${5:-0}
here=$(cd "$(dirname "$0")" && pwd)
dir=$(mktemp -d)
busy_pids=()
cleanup() {
  for pid in "${busy_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$here/server_fixture.sh" stop "$dir"
  rm -rf "$dir"
}
trap cleanup EXIT
"$here/server_fixture.sh" start "$dir" >/dev/null
port=$(sed -n 's/^http=//p' "$dir/server.txt")

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix} WINEDEBUG=-all WINEARCH=win32 \
  WINEDLLOVERRIDES=mscoree,mshtml= LC_ALL=C.UTF-8
export HOST_EXE=$build/bin/http_exit_host.exe HOST_URL="http://127.0.0.1:$port/-/reply?body=x" \
  HOST_MODE=$mode
for _ in $(seq 1 "$busy"); do
  (while :; do :; done) &
  busy_pids+=($!)
done
seq 1 "$runs" | xargs -P "$parallel" -I{} sh -c \
  'wine "$HOST_EXE" "$HOST_URL" $HOST_MODE >/dev/null 2>&1; echo $?' | sort -n | uniq -c
