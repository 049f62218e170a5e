#!/usr/bin/env python3
"""A minimal HTTPS server for the custom-function tests: serves --root on
localhost with a self-signed certificate that openssl makes for the run,
and prints the address it serves on as its first line (--port 0 picks a
free port). Stands in for the add-in's own local server in the tests."""
import argparse
import functools
import http.server
import ssl
import subprocess
import sys
import tempfile
from pathlib import Path


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm"}

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as cert_dir:
        key, cert = Path(cert_dir, "key.pem"), Path(cert_dir, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost",
                        "-keyout", str(key), "-out", str(cert)], check=True, capture_output=True)
        handler = functools.partial(Handler, directory=args.root)
        server = http.server.ThreadingHTTPServer(("localhost", args.port), handler)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        print(f"https://localhost:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    sys.exit(main())
