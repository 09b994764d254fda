#!/usr/bin/env python3
"""Loopback HTTP and HTTPS server for the HTTP client's tests and benchmark.

Listens on 127.0.0.1 only, on ports the system picks, with four listeners:
plain HTTP, a second plain HTTP listener (http_other: another server for
redirects to point at), HTTPS with a certificate of a test CA (which the tests
trust) and HTTPS with a certificate of a second CA that nobody trusts; and a
plain HTTP listener on ::1 (http_v6) where the system lets one open. On
start it makes both CAs and their localhost/127.0.0.1 certificates with the
openssl command in DIR, then writes DIR/server.txt ("name=value" lines) once
every listener is up. It ends by itself after --lifetime seconds.

Requests are /<tag>/<action>?<params>. Each request of a tag other than "-"
is appended to DIR/log/<tag>.log as one line of tab-separated fields:
conn (a number per TCP connection), listener, method, path, headers (the raw
header lines, hex) and body (hex). DIR/log/<tag>.max holds the most requests
of that tag that were in progress at once.

Actions:
  reply    answer with the params: status (200), body (text, %-escapes allowed)
           or size (that many bytes of a repeating a..z pattern), chunked=1,
           close=1 (no length, end by closing), delay=ms before answering,
           gzip=valid|cut|badcrc|short|two|zlib|garbage|empty|huge (the body,
           encoded so, with Content-Encoding from ce, default "gzip"),
           deflate=1 (zlib data, Content-Encoding: deflate), ce alone (that
           Content-Encoding on the plain body),
           drop=N (announce the whole length, send N bytes, close),
           setcookie=<text> (a Set-Cookie header),
           location=<url> (a Location header, for a redirect status),
           announce=N (Content-Length N and no body, as a 304 may answer),
           endless=1 (no length, Connection: close, body bytes until the
           client goes away).
  long     answer 302 with a Location of exactly len=N characters: the path
           /<tag>/listener/ (kind=rel) or the URL of listener to=<name>
           (kind=abs) with that path, filled up with the letter fill=<c>.
  hops     answer 302 to hops?left=<left - 1> while left=N is above 0, with
           pad=K header lines of 4000 bytes each; then 200 "done".
The root path (/ and any query) answers 200 with "<listener> <path>", the
path as the request line gave it.
  listener answer 200 with the name of the listener that took the request.
  selfredirect  answer 302 with Location: the same path with n=<n + 1> as its
           query, so that every redirect names a new URL and none ends.
  never    read the request and never answer (until the client goes away).
  noread   read the request head only, then wait without reading the body.
"""
import argparse
import gzip
import http.server
import os
import select
import socket
import socketserver
import ssl
import struct
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

HOLD_SECONDS = 60  # the longest that never/noread keep a connection


def pattern(size):
    unit = bytes(range(ord("a"), ord("z") + 1))
    whole = unit * (size // len(unit) + 1)
    return whole[:size]


def gzip_body(kind, data):
    """The body for gzip=<kind>, made from data."""
    valid = gzip.compress(data, mtime=0)
    if kind == "valid":
        return valid
    if kind == "empty":
        return b""
    if kind == "cut":
        return valid[: max(len(valid) // 2, 11)]
    if kind == "badcrc":
        crc = struct.unpack("<I", valid[-8:-4])[0] ^ 0xFFFFFFFF
        return valid[:-8] + struct.pack("<I", crc) + valid[-4:]
    if kind == "short":  # the trailer announces fewer bytes than it holds
        size = struct.unpack("<I", valid[-4:])[0]
        return valid[:-4] + struct.pack("<I", max(size - 1, 0))
    if kind == "huge":  # the trailer announces 4 GB - 1
        return valid[:-4] + b"\xff\xff\xff\xff"
    if kind == "two":
        return valid + gzip.compress(b"+second", mtime=0)
    if kind == "zlib":
        return zlib.compress(data)
    if kind == "garbage":
        return b"\x1f\x8bthis is not deflate data at all"
    raise ValueError(kind)


class State:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.next_conn = 0
        self.active = {}
        self.most = {}
        self.ports = {}

    def new_connection(self):
        with self.lock:
            self.next_conn += 1
            return self.next_conn

    def begin(self, tag):
        with self.lock:
            now = self.active.get(tag, 0) + 1
            self.active[tag] = now
            if now > self.most.get(tag, 0):
                self.most[tag] = now
                path = os.path.join(self.folder, "log", tag + ".max")
                with open(path + ".tmp", "w") as f:
                    f.write("%d\n" % now)
                os.replace(path + ".tmp", path)

    def end(self, tag):
        with self.lock:
            self.active[tag] -= 1

    def record(self, tag, fields):
        line = "\t".join("%s=%s" % kv for kv in fields) + "\n"
        with self.lock:
            with open(os.path.join(self.folder, "log", tag + ".log"), "a") as f:
                f.write(line)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ZemboTestServer/1.0"
    disable_nagle_algorithm = True  # head and body go out at once

    def log_message(self, *args):
        pass

    def setup(self):
        context = self.server.tls_context
        if context is not None:
            self.request.settimeout(10)
            self.request = context.wrap_socket(self.request, server_side=True)
            self.request.settimeout(None)
        self.conn_id = self.server.state.new_connection()
        super().setup()

    def handle(self):
        try:
            super().handle()
        except (ConnectionError, ssl.SSLError, socket.timeout, OSError):
            pass

    def do_GET(self):
        self.serve()

    do_POST = do_PUT = do_DELETE = do_PATCH = do_HEAD = do_OPTIONS = do_GET

    def read_body(self):
        length = self.headers.get("Content-Length")
        if length is not None:
            return self.rfile.read(int(length))
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            data = b""
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    self.rfile.readline()
                    return data
                data += self.rfile.read(size)
                self.rfile.readline()
        return b""

    def serve(self):
        url = urllib.parse.urlsplit(self.path)
        parts = url.path.split("/")
        tag = parts[1] if len(parts) > 1 and parts[1] else "-"
        action = parts[2] if len(parts) > 2 else "reply"
        params = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True,
                                             encoding="latin-1"))
        body = b"" if action == "noread" else self.read_body()
        state = self.server.state
        if url.path == "/":
            self.reply({"body": "%s %s" % (self.server.name, self.path)})
            return
        if tag != "-":
            head = "".join("%s: %s\r\n" % (k, v) for k, v in self.headers.items())
            state.record(tag, [("conn", self.conn_id), ("listener", self.server.name),
                               ("method", self.command), ("path", self.path),
                               ("headers", head.encode("latin-1").hex()),
                               ("body", body.hex())])
            state.begin(tag)
        try:
            if action in ("never", "noread"):
                self.hold(action == "never")
            elif action == "listener":
                self.reply({"body": self.server.name})
            elif action == "long":
                if params.get("kind") == "abs":
                    prefix = "http://127.0.0.1:%d/%s/listener/" % (
                        state.ports[params.get("to", self.server.name)], tag)
                else:
                    prefix = "/%s/listener/" % tag
                fill = params.get("fill", "M") * (int(params["len"]) - len(prefix))
                self.reply({"status": "302", "location": prefix + fill})
            elif action == "hops":
                left = int(params.get("left", "0"))
                pad = params.get("pad", "0")
                if left > 0:
                    self.reply({"status": "302", "pad": pad,
                                "location": "%s?left=%d&pad=%s" % (url.path, left - 1, pad)})
                else:
                    self.reply({"body": "done"})
            elif action == "selfredirect":
                n = int(params.get("n", "0")) + 1
                self.reply({"status": "302", "location": "%s?n=%d" % (url.path, n)})
            else:
                self.reply(params)
        finally:
            if tag != "-":
                state.end(tag)

    def hold(self, read):
        """Keeps the connection without answering until the client leaves;
        without read, leaves whatever the client sends unread."""
        self.close_connection = True
        end = time.monotonic() + HOLD_SECONDS
        while time.monotonic() < end:
            if not read:
                time.sleep(0.5)
                continue
            ready, _, _ = select.select([self.connection], [], [], 0.5)
            if ready:
                try:
                    if not self.connection.recv(65536):
                        return
                except OSError:
                    return

    def reply(self, params):
        delay = int(params.get("delay", "0"))
        if delay:
            time.sleep(delay / 1000.0)
        status = int(params.get("status", "200"))
        if "size" in params:
            data = pattern(int(params["size"]))
        else:
            data = params.get("body", "").encode("latin-1")
        headers = []
        if "gzip" in params:
            data = gzip_body(params["gzip"], data)
            headers.append(("Content-Encoding", params.get("ce", "gzip")))
        elif params.get("deflate") == "1":
            data = zlib.compress(data)
            headers.append(("Content-Encoding", "deflate"))
        elif "ce" in params:
            headers.append(("Content-Encoding", params["ce"]))
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        if "setcookie" in params:
            self.send_header("Set-Cookie", params["setcookie"])
        if "location" in params:
            self.send_header("Location", params["location"])
        for i in range(int(params.get("pad", "0"))):
            self.send_header("X-Pad-%d" % i, "p" * 4000)
        for name, value in headers:
            self.send_header(name, value)
        if params.get("chunked") == "1":
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(0, len(data), 1000):
                piece = data[i:i + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
            return
        if params.get("endless") == "1":
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            chunk = pattern(65536)
            end = time.monotonic() + HOLD_SECONDS
            while time.monotonic() < end:
                self.wfile.write(chunk)
            return
        if "announce" in params:
            self.send_header("Content-Length", params["announce"])
            self.end_headers()
            return
        if params.get("close") == "1":
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(data)
            self.close_connection = True
            return
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command == "HEAD":
            return
        if "drop" in params:
            self.wfile.write(data[: int(params["drop"])])
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        self.wfile.write(data)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256

    def __init__(self, name, state, tls_context, address="127.0.0.1"):
        self.name = name
        self.state = state
        self.tls_context = tls_context
        if ":" in address:
            self.address_family = socket.AF_INET6
        super().__init__((address, 0), Handler)

    def handle_error(self, request, client_address):
        pass


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_ca(folder, name, common_name):
    key = os.path.join(folder, name + ".key")
    pem = os.path.join(folder, name + ".pem")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256", "-days", "7",
            "-keyout", key, "-out", pem, "-subj", "/CN=" + common_name,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("x509", "-in", pem, "-outform", "der", "-out", os.path.join(folder, name + ".der"))
    return key, pem


def make_server_cert(folder, name, ca_key, ca_pem):
    key = os.path.join(folder, name + ".key")
    csr = os.path.join(folder, name + ".csr")
    pem = os.path.join(folder, name + ".pem")
    ext = os.path.join(folder, name + ".ext")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=critical,digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost,IP:127.0.0.1\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=localhost")
    openssl("x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key, "-CAcreateserial",
            "-sha256", "-days", "7", "-out", pem, "-extfile", ext)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(pem, key)
    return context


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--dir", required=True)
    ap.add_argument("--lifetime", type=int, default=1800)
    args = ap.parse_args()
    folder = os.path.abspath(args.dir)
    os.makedirs(os.path.join(folder, "log"), exist_ok=True)
    info = os.path.join(folder, "server.txt")
    if os.path.exists(info):
        os.remove(info)

    ca_key, ca_pem = make_ca(folder, "ca", "ZemboUtilityLib Test CA")
    trusted = make_server_cert(folder, "server", ca_key, ca_pem)
    other_key, other_pem = make_ca(folder, "untrusted-ca", "ZemboUtilityLib Untrusted CA")
    untrusted = make_server_cert(folder, "untrusted-server", other_key, other_pem)

    state = State(folder)
    servers = [Server("http", state, None), Server("http_other", state, None),
               Server("https", state, trusted),
               Server("https_untrusted", state, untrusted)]
    try:
        servers.append(Server("http_v6", state, None, "::1"))
    except OSError:
        pass
    state.ports = {s.name: s.server_address[1] for s in servers}
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()

    lines = ["%s=%d" % (s.name, s.server_address[1]) for s in servers]
    lines.append("ca=" + os.path.join(folder, "ca.der"))
    with open(info + ".tmp", "w") as f:
        f.write("\n".join(lines) + "\n")
    os.replace(info + ".tmp", info)

    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
