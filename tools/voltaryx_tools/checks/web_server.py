"""Checks web/serve.py on an assembled site, talking to 127.0.0.1 only and
with every wait bounded:

- it refuses a folder without a site, and a taken port, with one line;
- it serves over HTTPS with a server certificate for localhost and
  127.0.0.1 alone (not an authority), which verifies against the cert.pem
  it keeps, with a key readable by its owner only; a second start keeps
  the same certificate (trusted once, it stays trusted), and an authority
  certificate left by an earlier version is replaced;
- each file comes back as built, with its web type and CORS allowed, the
  icons cacheable and the rest uncached; a missing file is 404, a path
  with a NUL 400, and a link out of the root is not followed;
- an idle connection that never says a word holds up nobody: a request
  beside it is answered at once, and so are many at the same time;
- no error ends in a Python traceback.

    python3 -m voltaryx_tools.checks.web_server SITE_FOLDER
"""

import concurrent.futures
import os
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time

from voltaryx_tools import SOURCE
from voltaryx_tools.checks.report import finish

SERVER = os.path.join(SOURCE, "web", "serve.py")
TYPES = [("taskpane.html", "text/html; charset=utf-8"), ("functions.js", "text/javascript; charset=utf-8"),
         ("functions.json", "application/json; charset=utf-8"), ("voltaryx.wasm", "application/wasm"),
         ("manifest.xml", "application/xml; charset=utf-8"), ("icons/icon-16.png", "image/png"),
         ("help/t101.htm", "text/html; charset=utf-8")]
CACHEABLE = "public, max-age=86400"
TIMEOUT = 10  # seconds for any one answer
CONCURRENT = 400


class Served:
    """serve.py on a free port, its stderr kept in a file."""

    def __init__(self, root, cert_dir, work):
        self.log = open(os.path.join(work, "serve-%d.log" % time.monotonic_ns()), "w+")
        self.process = subprocess.Popen([sys.executable, SERVER, "--root", root, "--port", "0",
                                         "--cert-dir", cert_dir],
                                        stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.address = self.process.stdout.readline().strip()
        self.port = int(self.address.rsplit(":", 1)[1].strip("/")) if self.address else 0
        self.context = ssl.create_default_context(cafile=os.path.join(cert_dir, "cert.pem"))

    def get(self, path, timeout=TIMEOUT):
        """(status, headers by lower-case name, body) of a GET to 127.0.0.1 with the certificate
        checked for localhost."""
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=timeout)
        with self.context.wrap_socket(connection, server_hostname="localhost") as tls:
            tls.sendall(("GET /%s HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n" % path).encode())
            data = b""
            while True:
                chunk = tls.recv(65536)
                if not chunk:
                    break
                data += chunk
        head, _, body = data.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        if len(lines[0].split()) < 2:
            return 0, {}, b""  # closed without an answer
        headers = {k.lower(): v for k, v in (line.split(": ", 1) for line in lines[1:] if ": " in line)}
        return int(lines[0].split()[1]), headers, body

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=TIMEOUT)
        self.log.seek(0)
        return self.log.read()


def certificate_text(cert_dir):
    return subprocess.run(["openssl", "x509", "-in", os.path.join(cert_dir, "cert.pem"), "-noout", "-text"],
                          capture_output=True, text=True, check=True).stdout


def check_certificate(cert_dir, failures):
    text = certificate_text(cert_dir)
    lines = [line.strip() for line in text.splitlines()]
    after = lambda heading: lines[lines.index(heading) + 1] if heading in lines else None  # noqa: E731
    if after("X509v3 Basic Constraints: critical") != "CA:FALSE":
        failures.append("the certificate is not a critical CA:FALSE one: %r" % after("X509v3 Basic Constraints:"))
    if after("X509v3 Subject Alternative Name:") != "DNS:localhost, IP Address:127.0.0.1":
        failures.append("the certificate's names: %r" % after("X509v3 Subject Alternative Name:"))
    mode = os.stat(os.path.join(cert_dir, "key.pem")).st_mode & 0o777
    if mode != 0o600:
        failures.append("key.pem has mode %o, not 600" % mode)


def check_files(served, site, failures):
    for path, kind in TYPES:
        status, headers, body = served.get(path)
        with open(os.path.join(site, path), "rb") as f:
            if status != 200 or body != f.read():
                failures.append("%s: %d, not the built file" % (path, status))
        if headers.get("content-type") != kind:
            failures.append("%s: type %s" % (path, headers.get("content-type")))
        cache = CACHEABLE if path.startswith("icons/") else "no-store"
        if headers.get("access-control-allow-origin") != "*" or headers.get("cache-control") != cache:
            failures.append("%s: CORS or caching headers %s" % (path, headers))
    for path, wanted in (("no-such-file.js", 404), ("%00", 400), ("help/%00.htm", 400)):
        status = served.get(path)[0]
        if status != wanted:
            failures.append("/%s answered %d, not %d" % (path, status, wanted))


def check_idle_and_many(served, failures):
    """A request beside a connection that never says anything, then many
    at once."""
    idle = socket.create_connection(("127.0.0.1", served.port), timeout=TIMEOUT)
    try:
        start = time.monotonic()
        try:
            status = served.get("manifest.xml", timeout=5)[0]
        except OSError as error:
            status = "no answer (%s)" % error
        seconds = time.monotonic() - start
        print("web_server: with an idle connection open, a request answered %s in %.3f s" % (status, seconds))
        if status != 200:
            failures.append("with an idle connection open a request got %s" % status)
        start = time.monotonic()
        with concurrent.futures.ThreadPoolExecutor(max_workers=CONCURRENT) as pool:
            def one(_):
                try:
                    return served.get("functions.json", timeout=20)[0]
                except OSError as error:
                    return type(error).__name__
            statuses = list(pool.map(one, range(CONCURRENT)))
        answered = statuses.count(200)
        print("web_server: %d requests at once beside it: %d answered in %.2f s"
              % (CONCURRENT, answered, time.monotonic() - start))
        if answered != CONCURRENT:
            failures.append("%d of %d requests at once were not answered: %s"
                            % (CONCURRENT - answered, CONCURRENT, sorted(set(statuses) - {200})))
    finally:
        idle.close()


def check_links(work, failures):
    """A root whose links lead out of it, and one that stays inside."""
    root = os.path.join(work, "linked")
    os.makedirs(root)
    with open(os.path.join(root, "manifest.xml"), "w") as f:
        f.write("<x/>")
    with open(os.path.join(work, "secret.txt"), "w") as f:
        f.write("outside the root")
    os.symlink(os.path.join(work, "secret.txt"), os.path.join(root, "secret.txt"))
    os.symlink(work, os.path.join(root, "up"))
    os.symlink("manifest.xml", os.path.join(root, "same.xml"))
    served = Served(root, os.path.join(work, "cert"), work)
    try:
        for path, wanted in (("secret.txt", 404), ("up/secret.txt", 404), ("same.xml", 200)):
            status, _, body = served.get(path)
            if status != wanted or b"outside the root" in body:
                failures.append("linked /%s answered %d, not %d" % (path, status, wanted))
    finally:
        return served.stop()


def check_refusals(site, work, failures):
    logs = []
    refused = subprocess.run([sys.executable, SERVER, "--root", work, "--port", "0",
                              "--cert-dir", os.path.join(work, "cert")], capture_output=True, text=True)
    if refused.returncode == 0 or "no built site" not in refused.stderr:
        failures.append("a folder without a site was served: %r" % refused.stderr)
    taken = socket.socket()
    taken.bind(("127.0.0.1", 0))
    taken.listen(1)
    try:
        port = taken.getsockname()[1]
        refused = subprocess.run([sys.executable, SERVER, "--root", site, "--port", str(port),
                                  "--cert-dir", os.path.join(work, "cert")],
                                 capture_output=True, text=True, timeout=TIMEOUT)
        lines = refused.stderr.strip().splitlines()
        if refused.returncode == 0 or len(lines) != 1 or "port %d is taken" % port not in lines[0]:
            failures.append("a taken port: exit %d, %r" % (refused.returncode, refused.stderr))
        logs.append(refused.stderr)
    finally:
        taken.close()
    return logs


def check_authority_replaced(site, work, failures):
    """A certificate authority in the certificate folder, as earlier
    versions made it, is replaced by a server certificate."""
    cert_dir = os.path.join(work, "old-cert")
    os.makedirs(cert_dir)
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1",
                    "-keyout", os.path.join(cert_dir, "key.pem"), "-out", os.path.join(cert_dir, "cert.pem")],
                   check=True, capture_output=True)
    served = Served(site, cert_dir, work)
    try:
        if served.get("manifest.xml")[0] != 200:
            failures.append("with the replaced certificate the site is not served")
    finally:
        log = served.stop()
    if "CA:TRUE" in certificate_text(cert_dir) or "was a certificate authority" not in log:
        failures.append("an authority certificate was kept: %r" % log)
    check_certificate(cert_dir, failures)
    return log


def main():
    site = sys.argv[1]
    failures = []
    logs = []
    work = tempfile.mkdtemp(prefix="voltaryx-serve-")
    try:
        cert_dir = os.path.join(work, "cert")
        certificates = []
        for run in range(2):
            served = Served(site, cert_dir, work)
            try:
                if not served.address.startswith("https://localhost:"):
                    failures.append("run %d: address %r" % (run, served.address))
                    continue
                check_certificate(cert_dir, failures)
                check_files(served, site, failures)
                if run == 0:
                    check_idle_and_many(served, failures)
                status = served.get("manifest.xml")[0]
                if status != 200:
                    failures.append("after the bad requests the server answered %d" % status)
            finally:
                logs.append(served.stop())
            with open(os.path.join(cert_dir, "cert.pem"), "rb") as f:
                certificates.append(f.read())
        if len(certificates) == 2 and certificates[0] != certificates[1]:
            failures.append("the second start made a new certificate")
        logs.append(check_links(work, failures))
        logs += check_refusals(site, work, failures)
        logs.append(check_authority_replaced(site, work, failures))
        for log in logs:
            if "Traceback" in log:
                failures.append("a traceback: %s" % log[log.index("Traceback"):][:300])
    finally:
        shutil.rmtree(work, ignore_errors=True)
    sys.exit(finish("web_server", site, failures, "served over HTTPS with the kept server certificate"))


if __name__ == "__main__":
    main()
