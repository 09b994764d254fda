#!/usr/bin/env python3
"""Runs the connectivity test program twice: while a small HTTP server listens
on the probe URL's loopback address and port, and after it has stopped.
Nothing but 127.0.0.1 is ever contacted: a build whose probe URL names
another host skips the test (exit code 77)."""
import argparse
import http.server
import os
import subprocess
import sys
import threading
import time
import urllib.parse


class QuietHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_HEAD = do_GET

    def log_message(self, *args):
        pass


def start_server(port):
    # Another run may still hold the port, for as long as a slow run lasts.
    for _ in range(300):
        try:
            return http.server.ThreadingHTTPServer(("127.0.0.1", port), QuietHandler)
        except OSError:
            time.sleep(0.2)
    raise SystemExit(f"port {port} stays busy")


def run(args, state):
    env = dict(os.environ, ZEMBO_PROBE_SERVER=state)
    print(f"--- probe server {state}", flush=True)
    return subprocess.run([args.wine, args.exe] + args.gtest, env=env).returncode


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--wine", required=True)
    ap.add_argument("--exe", required=True)
    ap.add_argument("--url", required=True)
    ap.add_argument("gtest", nargs="*")
    args = ap.parse_args()

    url = urllib.parse.urlsplit(args.url)
    if url.hostname != "127.0.0.1" or url.port is None:
        print(f"skipped: the probe URL {args.url} is not 127.0.0.1 with a port")
        return 77

    server = start_server(url.port)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        running = run(args, "running")
    finally:
        server.shutdown()
        server.server_close()
    stopped = run(args, "stopped")
    return 0 if running == 0 and stopped == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
