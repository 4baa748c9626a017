#!/usr/bin/env python3
"""The HTTP origin of the server tests, on 127.0.0.1 at the port given.

  /hello         200, "hello from the origin"
  /proxy-auth    407 with a Basic proxy challenge, as an origin that fishes
                 for proxy credentials would, and "no credentials"; 200 and
                 "credentials came" once a Proxy-Authorization line arrives
  /direct.pac    an auto-configuration script that answers DIRECT
"""
import http.server
import sys

PAC = b'function FindProxyForURL(url, host) { return "DIRECT"; }\n'


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, fmt, *args):
        sys.stderr.write("origin: " + (fmt % args) + "\n")

    def answer(self, status, body, content_type="text/plain", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if "://" in path:
            path = "/" + path.split("://", 1)[1].split("/", 1)[-1]
        if path == "/hello":
            self.answer(200, b"hello from the origin")
        elif path == "/proxy-auth":
            if self.headers.get("Proxy-Authorization") is not None:
                self.answer(200, b"credentials came")
            else:
                self.answer(407, b"no credentials",
                            extra=[("Proxy-Authenticate", 'Basic realm="origin"')])
        elif path == "/direct.pac":
            self.answer(200, PAC, "application/x-ns-proxy-autoconfig")
        else:
            self.answer(404, b"not here")

    do_HEAD = do_GET


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.serve_forever()


if __name__ == "__main__":
    main()
