#!/usr/bin/env bash
# Starts or stops the loopback test server for one build tree.
#   server_fixture.sh start DIR   starts it in the background, waits until it
#                                 has written DIR/server.txt
#   server_fixture.sh stop DIR    ends the server that "start" started
set -eu
action=$1
dir=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$dir"
case "$action" in
  start)
    "$0" stop "$dir"
    rm -rf "$dir/log" "$dir/server.txt"
    setsid python3 "$here/http_test_server.py" --dir "$dir" --lifetime "${ZEMBO_HTTP_SERVER_LIFETIME:-1800}" \
      </dev/null >"$dir/server.out" 2>&1 &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 200); do
      [ -f "$dir/server.txt" ] && { cat "$dir/server.txt"; exit 0; }
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "test server did not start:" >&2
    cat "$dir/server.out" >&2
    exit 1
    ;;
  stop)
    if [ -f "$dir/server.pid" ]; then
      pid=$(cat "$dir/server.pid")
      if kill -0 "$pid" 2>/dev/null && grep -q http_test_server "/proc/$pid/cmdline" 2>/dev/null; then
        kill "$pid"
      fi
      rm -f "$dir/server.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
