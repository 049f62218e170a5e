#!/usr/bin/env python3
"""Serves the built web add-in over HTTPS on this machine, for trying it in
Excel on the web or on a Mac:

    python3 web/serve.py --root build/web/site --port 3000

The certificate is made once by openssl, for localhost, and kept with its
key in build/web/cert/ under the current folder (cert.pem, key.pem; or in
--cert-dir), so that it is trusted once and stays trusted; the guide says
how to trust it. The first line printed is
the address served (--port 0 takes a free port). Files are served with
their web types, with CORS allowed (Excel on the web loads the functions'
metadata from another origin) and without caching, so that a rebuilt site
is seen at once. Ctrl+C stops it.
"""
import argparse
import functools
import http.server
import os
import ssl
import subprocess
import sys

DEFAULT_CERT_DIR = os.path.join("build", "web", "cert")
CERT_DAYS = 825  # the longest validity that macOS accepts for a server certificate


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".mjs": "text/javascript", ".json": "application/json",
                      ".wasm": "application/wasm", ".htm": "text/html", ".html": "text/html",
                      ".xml": "application/xml"}

    def guess_type(self, path):
        kind = super().guess_type(path)
        text = kind.startswith("text/") or kind in ("application/json", "application/xml")
        return kind + "; charset=utf-8" if text and "charset" not in kind else kind

    def end_headers(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("serve: %s %s\n" % (self.address_string(), format % args))


def certificate(cert_dir):
    """cert.pem and key.pem in cert_dir, made by openssl when missing."""
    cert, key = os.path.join(cert_dir, "cert.pem"), os.path.join(cert_dir, "key.pem")
    if not (os.path.isfile(cert) and os.path.isfile(key)):
        os.makedirs(cert_dir, exist_ok=True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-sha256",
                        "-days", str(CERT_DAYS), "-subj", "/CN=localhost",
                        "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                        "-addext", "extendedKeyUsage=serverAuth",
                        "-keyout", key, "-out", cert], check=True, capture_output=True)
        os.chmod(key, 0o600)
    return cert, key


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the built site (build/web/site)")
    parser.add_argument("--port", type=int, default=3000)
    parser.add_argument("--cert-dir", default=DEFAULT_CERT_DIR)
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.root, "manifest.xml")):
        sys.exit("serve: %s holds no built site (manifest.xml)" % args.root)
    cert, key = certificate(args.cert_dir)
    server = http.server.ThreadingHTTPServer(("localhost", args.port),
                                             functools.partial(Handler, directory=args.root))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("https://localhost:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
