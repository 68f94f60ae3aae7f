#!/usr/bin/env python3
"""Serves the built page on 127.0.0.1 with the headers that shared memory
needs: the page must be cross-origin isolated for its threads and for the
audio worklet to read the program's memory. With --plain it sends none, as a
static host does: the page's service worker adds them. A file with a
precompressed copy beside it (NAME.br, NAME.gz) is sent as that copy, with
Content-Encoding, to a request that accepts it.

    serve.py [--port N] [--quiet] [--plain] DIR

Port 0 takes a free port. The first line printed names the address."""

import argparse
import email.utils
import functools
import http.server
import os
import sys

# Best first: the copies web.sh makes beside the page's files.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses)."""
    out = set()
    for part in (header or "").split(","):
        name, *params = [p.strip() for p in part.split(";")]
        q = 1.0
        for p in params:
            if p.startswith("q="):
                try:
                    q = float(p[2:])
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.lower())
    return out


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".html": "text/html; charset=utf-8",
        ".bin": "application/octet-stream",
        ".webmanifest": "application/manifest+json",
        ".svg": "image/svg+xml",
    }
    quiet = False
    plain = False
    # The Server header names the program, not the Python it runs on.
    server_version = "VORDANE"
    sys_version = ""

    def send_head(self):
        # A path the file system cannot take (a NUL byte in it) is a bad
        # request, not a traceback.
        try:
            return self.send_encoded() or super().send_head()
        except ValueError:
            self.send_error(400, "Bad path")
            return None

    def send_encoded(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and self.path.split("?")[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return None
        ok = accepted(self.headers.get("Accept-Encoding"))
        for coding, suffix in ENCODINGS:
            if coding in ok and os.path.isfile(path + suffix):
                f = open(path + suffix, "rb")
                st = os.fstat(f.fileno())
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(path))
                self.send_header("Content-Encoding", coding)
                self.send_header("Content-Length", str(st.st_size))
                self.send_header("Last-Modified", email.utils.formatdate(st.st_mtime, usegmt=True))
                self.send_header("Vary", "Accept-Encoding")
                self.end_headers()
                return f
        return None

    def end_headers(self):
        if not self.plain:
            self.send_header("Cross-Origin-Opener-Policy", "same-origin")
            self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
            self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        # A rebuilt page is taken at the next reload.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def list_directory(self, path):
        self.send_error(404, "No listing")
        return None

    def log_message(self, format, *args):
        if not self.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the VORDANE page on 127.0.0.1.")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--quiet", action="store_true", help="log no requests")
    parser.add_argument("--plain", action="store_true", help="no isolation headers (the service worker adds them)")
    parser.add_argument("dir")
    args = parser.parse_args()
    Handler.quiet = args.quiet
    Handler.plain = args.plain
    handler = functools.partial(Handler, directory=args.dir)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler)
    except OSError as e:
        print(f"serve.py: cannot listen on 127.0.0.1:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    print(f"Serving VORDANE on http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
