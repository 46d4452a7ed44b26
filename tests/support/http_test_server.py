#!/usr/bin/env python3
"""Loopback HTTP server for the download tests and benchmark.

Usage: http_test_server.py ROOT_DIR REQUEST_LOG [TLS_PEM]
Binds 127.0.0.1 on an ephemeral port and prints the port on the first line of
stdout. Every request path is appended to REQUEST_LOG as it arrives. With
TLS_PEM (key and certificate in one file) it speaks HTTPS.

Paths:
  /bytes/N            200, N bytes of the pattern byte(i) = i % 251
  /file/NAME          200, the file ROOT_DIR/NAME
  /status/CODE        that status with a short body
  /redirect/K/REST    302 chain of K hops, then /REST
  /loop               302 to itself, for ever
  /slow/N/MS          200, N pattern bytes in 10 pieces, MS milliseconds apart
  /silent             accepts the request and never answers
  /cut/N              announces N pattern bytes, sends half, closes
  /announce/N/SENT/MS announces N bytes, sends SENT in 10 pieces MS apart, closes
  /stream/N           200, N pattern bytes as a chunked body (no length announced)
  /endless/N          as /stream/N, but the body never ends: after N bytes the
                      connection is dropped instead of the last chunk
  /hold/N             as /stream/N, but after N bytes the connection stays open
                      and silent instead of the last chunk
  /to/SCHEME/HOST:PORT/REST
                      302 to SCHEME://HOST:PORT/REST
  /tofile             302 to a file: URL
  /record/NAME        200 "ok"; keeps the request as received in ROOT/NAME: the
                      request line, each header line as "Name: value", an empty
                      line and the body (any method)
  /raw/NAME           sends ROOT/NAME as the whole reply (status line, header
                      lines, body) and closes
Methods other than GET (POST, PUT, DELETE, ...) reach the same paths.
"""
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1]
LOG_PATH = sys.argv[2]
LOG_LOCK = threading.Lock()
PATTERN = bytes(i % 251 for i in range(251 * 4096))  # a whole number of periods


def pattern(start, length):
    out = bytearray()
    offset = start % 251
    while length > 0:
        piece = PATTERN[offset:offset + length]
        out += piece
        length -= len(piece)
        offset = 0
    return bytes(out)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body_head(self, length, status=200):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(length))
        self.send_header("Connection", "close")
        self.end_headers()

    def do_GET(self):
        with LOG_LOCK, open(LOG_PATH, "a") as log:
            log.write(self.path + "\n")
        parts = self.path.strip("/").split("/")
        try:
            getattr(self, "route_" + parts[0])(*parts[1:])
        except (BrokenPipeError, ConnectionResetError):
            pass

    def do_POST(self):
        self.do_GET()

    do_PUT = do_POST
    do_DELETE = do_POST

    def route_record(self, name):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length) if length > 0 else b""
        head = "%s %s\n" % (self.command, self.path)
        head += "".join("%s: %s\n" % (key, value) for key, value in self.headers.items())
        with open(os.path.join(ROOT, name), "wb") as f:
            f.write(head.encode("latin-1") + b"\n" + body)
        self.send_body_head(2)
        self.wfile.write(b"ok")

    def route_raw(self, name):
        with open(os.path.join(ROOT, name), "rb") as f:
            self.wfile.write(f.read())
        self.wfile.flush()
        self.close_connection = True

    def route_bytes(self, n):
        n = int(n)
        self.send_body_head(n)
        sent = 0
        while sent < n:
            piece = min(len(PATTERN), n - sent)
            self.wfile.write(PATTERN[:piece])  # a multiple of 251 keeps the pattern going
            sent += piece

    def route_file(self, name):
        path = os.path.join(ROOT, name)
        if not os.path.isfile(path):
            return self.route_status("404")
        with open(path, "rb") as f:
            data = f.read()
        self.send_body_head(len(data))
        self.wfile.write(data)

    def route_status(self, code):
        body = b"status page"
        self.send_body_head(len(body), int(code))
        self.wfile.write(body)

    def redirect_to(self, location):
        self.send_response(302)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.send_header("Connection", "close")
        self.end_headers()

    def route_redirect(self, hops, *rest):
        hops = int(hops)
        self.redirect_to("/redirect/%d/%s" % (hops - 1, "/".join(rest)) if hops > 1 else "/" + "/".join(rest))

    def route_to(self, scheme, hostport, *rest):
        self.redirect_to("%s://%s/%s" % (scheme, hostport, "/".join(rest)))

    def route_tofile(self):
        self.redirect_to("file:///etc/hostname")

    def route_loop(self):
        self.redirect_to("/loop")

    def route_slow(self, n, ms):
        n, delay = int(n), int(ms) / 1000.0
        self.send_body_head(n)
        step = max(1, n // 10)
        for start in range(0, n, step):
            self.wfile.write(pattern(start, min(step, n - start)))
            self.wfile.flush()
            time.sleep(delay)

    def route_announce(self, n, sent, ms):
        sent, delay = int(sent), int(ms) / 1000.0
        self.send_body_head(int(n))
        step = max(1, sent // 10)
        for start in range(0, sent, step):
            self.wfile.write(pattern(start, min(step, sent - start)))
            self.wfile.flush()
            time.sleep(delay)
        self.close_connection = True

    def route_stream(self, n, ends=True, holds=False):
        n = int(n)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Transfer-Encoding", "chunked")
        self.send_header("Connection", "close")
        self.end_headers()
        sent = 0
        while sent < n:
            piece = min(len(PATTERN), n - sent)
            self.wfile.write(b"%x\r\n" % piece + PATTERN[:piece] + b"\r\n")
            sent += piece
        if ends:
            self.wfile.write(b"0\r\n\r\n")
        elif holds:
            self.wfile.flush()
            time.sleep(3600)
        self.close_connection = True

    def route_endless(self, n):
        self.route_stream(n, ends=False)

    def route_hold(self, n):
        self.route_stream(n, ends=False, holds=True)

    def route_silent(self):
        time.sleep(3600)

    def route_cut(self, n):
        n = int(n)
        self.send_body_head(n)
        self.wfile.write(pattern(0, n // 2))
        self.wfile.flush()
        self.close_connection = True


class Server(ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 64


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) > 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
