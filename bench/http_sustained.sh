#!/usr/bin/env bash
# Runs bench_http_sustained.exe ($1) and beside it plain_http_sustained.exe,
# one after the other, against the same loopback servers (started here on
# 127.0.0.1 and stopped again): the mixed load on the test server for
# ZEMBO_HTTP_SUSTAINED_SECONDS (600) each; the distinct-URL load (every
# request a URL of its own, from nginx) for ZEMBO_HTTP_DISTINCT_SECONDS (120)
# each, from 64 threads with cookies on, then from one thread with cookies on
# and off; then private bytes per start/stop cycle of both
# (ZEMBO_HTTP_SUSTAINED_CYCLES, "200 2000"). A time of 0, or no cycles,
# leaves its part out.
set -euo pipefail
exe=$1
plain=$(dirname "$exe")/plain_http_sustained.exe
seconds=${ZEMBO_HTTP_SUSTAINED_SECONDS:-600}
distinct=${ZEMBO_HTTP_DISTINCT_SECONDS:-120}
cycle_counts=${ZEMBO_HTTP_SUSTAINED_CYCLES-200 2000}
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap '"$here/bench/nginx.sh" stop "$dir"; "$here/tests/http/server_fixture.sh" stop "$dir" >/dev/null; rm -rf "$dir"' EXIT INT TERM
ZEMBO_HTTP_SERVER_LIFETIME=$(( 2 * seconds + 5 * distinct + 1800 )) \
  "$here/tests/http/server_fixture.sh" start "$dir" >/dev/null
"$here/bench/nginx.sh" start "$dir"
export ZEMBO_HTTP_SERVER_DIR=$dir
if [ "$seconds" -gt 0 ]; then
  echo "-- ZH_HTTP::Request, 64 threads, $seconds s in one process"
  wine "$exe" run "$seconds" | tr -d '\r'
  echo "-- plain WinINet, the same requests"
  wine "$plain" run "$seconds" | tr -d '\r'
fi
if [ "$distinct" -gt 0 ]; then
  # Wine's cookie store slows with every distinct URL a process asks for,
  # with cookies on: the library keeps them on, as WinINet does by default.
  echo "-- ZH_HTTP::Request, 64 threads, each request a URL of its own, $distinct s"
  wine "$exe" distinct "$distinct" | tr -d '\r'
  echo "-- plain WinINet, the same distinct URLs"
  wine "$plain" distinct "$distinct" | tr -d '\r'
  # With cookies off, Wine's WinINet has corrupted its heap whenever two or
  # more threads asked at once: cookies on and off side by side from one
  # thread.
  export ZEMBO_HTTP_SUSTAINED_THREADS=1
  echo "-- plain WinINet, 1 thread, distinct URLs"
  wine "$plain" distinct "$distinct" | tr -d '\r'
  echo "-- plain WinINet, 1 thread, distinct URLs with INTERNET_FLAG_NO_COOKIES"
  wine "$plain" distinct-nocookies "$distinct" | tr -d '\r'
  echo "-- the library's client, 1 thread, distinct URLs with noCookies set"
  wine "$exe" distinct-nocookies "$distinct" | tr -d '\r'
  unset ZEMBO_HTTP_SUSTAINED_THREADS
fi
# Private bytes move in heap steps of about 2 MiB, which 200 cycles may catch
# or not: the longer run shows what stays per cycle.
for cycles in $cycle_counts; do
  echo "-- private bytes per cycle ($cycles cycles)"
  wine "$exe" cycles "$cycles" | tr -d '\r'
  wine "$plain" cycles "$cycles" | tr -d '\r'
done
