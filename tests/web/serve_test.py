#!/usr/bin/env python3
"""The page's server: a NUL in the path is a bad request (no traceback), the
Server header names no Python version, the page's files come with their
isolation headers (and without them under --plain), a precompressed copy
goes with its Content-Encoding only to a request that accepts it.""" 

import gzip
import http.client
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
serve = os.path.join(here, "..", "..", "src", "host", "web", "serve.py")

with tempfile.TemporaryDirectory() as site:
    with open(os.path.join(site, "index.html"), "w") as f:
        f.write("<p>page</p>")
    page = b"<p>page</p>"
    with open(os.path.join(site, "index.html.gz"), "wb") as f:
        f.write(gzip.compress(page))
    with open(os.path.join(site, "index.html.br"), "wb") as f:
        f.write(b"brotli stand-in")  # only its choice is tested
    server = subprocess.Popen([sys.executable, serve, "--port", "0", "--quiet", site],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        line = server.stdout.readline()
        port = int(line.split("127.0.0.1:")[1].split("/")[0])
        failures = []

        def get(path, headers=None):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            c.request("GET", path, headers=headers or {})
            r = c.getresponse()
            r.body = r.read()
            c.close()
            return r

        r = get("/index.html")
        if r.status != 200 or r.getheader("Cross-Origin-Embedder-Policy") != "require-corp":
            failures.append(f"index.html: {r.status} {r.getheaders()}")
        if "Python" in (r.getheader("Server") or ""):
            failures.append(f"Server header names Python: {r.getheader('Server')}")
        # Compressed copies: the best the request accepts, none unasked.
        cases = [("/index.html", None, None, page), ("/index.html", "gzip", "gzip", page),
                 ("/", "gzip, deflate", "gzip", page), ("/index.html", "gzip, br", "br", b"brotli stand-in"),
                 ("/index.html", "br;q=0, gzip", "gzip", page), ("/index.html", "gzip;q=0", None, page),
                 ("/index.html", "identity", None, page)]
        for path, accept, coding, body in cases:
            r = get(path, {"Accept-Encoding": accept} if accept else {})
            got = gzip.decompress(r.body) if coding == "gzip" else r.body
            if (r.status, r.getheader("Content-Encoding"), got) != (200, coding, body) or \
                    not r.getheader("Content-Type", "").startswith("text/html") or \
                    int(r.getheader("Content-Length")) != len(r.body):
                failures.append(f"{path} accepting {accept}: {r.status} {r.getheaders()} {r.body[:40]!r}")
        for path in ("/%00", "/index.html%00.js", "/a%00/b"):
            r = get(path)
            if r.status != 400:
                failures.append(f"{path}: status {r.status}, not 400")
    finally:
        server.terminate()
        _, err = server.communicate(timeout=10)
    # --plain: as a static host, no isolation (the service worker adds it).
    server = subprocess.Popen([sys.executable, serve, "--port", "0", "--quiet", "--plain", site],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        port = int(server.stdout.readline().split("127.0.0.1:")[1].split("/")[0])
        r = get("/index.html")
        if r.status != 200 or r.getheader("Cross-Origin-Embedder-Policy") is not None:
            failures.append(f"--plain index.html: {r.status} {r.getheaders()}")
    finally:
        server.terminate()
        server.communicate(timeout=10)
    if "Traceback" in err:
        failures.append("a traceback on stderr:\n" + err)
    if failures:
        print("\n".join(failures))
        sys.exit(1)
    print("serve: 6 passed, 0 failed")
