#!/usr/bin/env bash
# Runs bench_http.exe ($1) under Wine against the loopback test server, which
# this script starts on 127.0.0.1 (a free port) and stops again.
set -euo pipefail
exe=$1
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(mktemp -d)
trap '"$here/tests/http/server_fixture.sh" stop "$dir" >/dev/null; rm -rf "$dir"' EXIT
ZEMBO_HTTP_SERVER_LIFETIME=600 "$here/tests/http/server_fixture.sh" start "$dir" >/dev/null
ZEMBO_HTTP_SERVER_DIR=$dir wine "$exe"
