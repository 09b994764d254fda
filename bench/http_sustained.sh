#!/usr/bin/env bash
# Runs bench_http_sustained.exe ($1) and beside it plain_http_sustained.exe,
# one after the other, against the same loopback test server (started here on
# 127.0.0.1 and stopped again): the load for ZEMBO_HTTP_SUSTAINED_SECONDS
# (600) each, then private bytes per start/stop cycle of both (200 and 2000
# cycles).
set -euo pipefail
exe=$1
plain=$(dirname "$exe")/plain_http_sustained.exe
seconds=${ZEMBO_HTTP_SUSTAINED_SECONDS:-600}
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap '"$here/tests/http/server_fixture.sh" stop "$dir" >/dev/null; rm -rf "$dir"' EXIT
ZEMBO_HTTP_SERVER_LIFETIME=$(( 2 * seconds + 1800 )) \
  "$here/tests/http/server_fixture.sh" start "$dir" >/dev/null
export ZEMBO_HTTP_SERVER_DIR=$dir
echo "-- ZH_HTTP::Request, 64 threads, $seconds s in one process"
wine "$exe" run "$seconds" | tr -d '\r'
echo "-- plain WinINet, the same requests"
wine "$plain" run "$seconds" | tr -d '\r'
# Private bytes move in heap steps of about 2 MiB, which 200 cycles may catch
# or not: the longer run shows what stays per cycle.
for cycles in 200 2000; do
  echo "-- private bytes per cycle ($cycles cycles)"
  wine "$exe" cycles "$cycles" | tr -d '\r'
  wine "$plain" cycles "$cycles" | tr -d '\r'
done
