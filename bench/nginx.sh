#!/usr/bin/env bash
# Starts or stops an nginx for the HTTP benchmarks on 127.0.0.1, serving
# static files from DIR/www: /small (100 bytes), /big (10 MiB) and /body (100
# bytes; any query, /body?id=<n>, gives the same file). It listens on three
# free ports, so that hosts in one process can each have a server of their own
# (WinINet pools its idle connections by server across all sessions).
#   nginx.sh start DIR   starts it, waits until it answers, then appends
#                        "nginx=<port>", "nginx2=<port>" and "nginx3=<port>"
#                        to DIR/server.txt
#   nginx.sh stop DIR    ends the nginx that "start" started
set -eu
action=$1
dir=$2
case "$action" in
  start)
    command -v nginx >/dev/null || [ -x /usr/sbin/nginx ] || {
      echo "nginx is missing: run scripts/install-deps.sh" >&2
      exit 1
    }
    nginx=$(command -v nginx || echo /usr/sbin/nginx)
    mkdir -p "$dir/nginx/www" "$dir/nginx/tmp"
    chmod 755 "$dir" "$dir/nginx" "$dir/nginx/www"
    head -c 100 /dev/zero | tr '\0' 'a' >"$dir/nginx/www/small"
    cp "$dir/nginx/www/small" "$dir/nginx/www/body"
    head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'b' >"$dir/nginx/www/big"
    chmod 644 "$dir/nginx/www/"*
    ports=$(python3 -c '
import socket
held = [socket.socket() for _ in range(3)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))')
    set -- $ports
    port=$1
    cat >"$dir/nginx/nginx.conf" <<EOF
worker_processes 2;
pid $dir/nginx/nginx.pid;
error_log $dir/nginx/error.log;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $dir/nginx/tmp/body;
  proxy_temp_path $dir/nginx/tmp/proxy;
  fastcgi_temp_path $dir/nginx/tmp/fastcgi;
  uwsgi_temp_path $dir/nginx/tmp/uwsgi;
  scgi_temp_path $dir/nginx/tmp/scgi;
  keepalive_requests 100000000;
  keepalive_timeout 600s;
  sendfile on;
  tcp_nodelay on;
  default_type application/octet-stream;
  server {
    listen 127.0.0.1:$1;
    listen 127.0.0.1:$2;
    listen 127.0.0.1:$3;
    root $dir/nginx/www;
  }
}
EOF
    "$nginx" -c "$dir/nginx/nginx.conf" -p "$dir/nginx" 2>>"$dir/nginx/error.log"
    for _ in $(seq 1 100); do
      if python3 - "$port" <<'EOF' 2>/dev/null; then
import sys, urllib.request
urllib.request.urlopen("http://127.0.0.1:%s/small" % sys.argv[1], timeout=1).read()
EOF
        printf 'nginx=%s\nnginx2=%s\nnginx3=%s\n' "$1" "$2" "$3" >>"$dir/server.txt"
        exit 0
      fi
      sleep 0.1
    done
    echo "nginx did not start:" >&2
    cat "$dir/nginx/error.log" >&2
    exit 1
    ;;
  stop)
    if [ -f "$dir/nginx/nginx.pid" ]; then
      pid=$(cat "$dir/nginx/nginx.pid")
      if kill -0 "$pid" 2>/dev/null && grep -q nginx "/proc/$pid/cmdline" 2>/dev/null; then
        kill -QUIT "$pid"
      fi
      rm -f "$dir/nginx/nginx.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac
