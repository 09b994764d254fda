#!/usr/bin/env bash
# Runs bench_http.exe ($1, further arguments passed on) under Wine against
# nginx on loopback, which bench/nginx.sh starts on 127.0.0.1 (a free port)
# and stops again.
set -euo pipefail
exe=$1
shift
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap '"$here/bench/nginx.sh" stop "$dir"; rm -rf "$dir"' EXIT INT TERM
"$here/bench/nginx.sh" start "$dir"
ZEMBO_HTTP_SERVER_DIR=$dir wine "$exe" "$@" | sed -u 's/\r$//'
