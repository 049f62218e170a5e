"""A headless LibreOffice with the extension installed, for the checks: a
throwaway user profile, the extension added to it with `unopkg add`, and
soffice listening on a local socket, driven through Debian's Python-UNO.

LibreOffice refuses to add an extension to a user profile as root; run as
root, the profile belongs to the unprivileged user `nobody` and unopkg and
soffice run as that user."""
import os
import shutil
import socket
import subprocess
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

START_SECONDS = 60


def as_user():
    """The command prefix that runs LibreOffice as an ordinary user."""
    if os.geteuid() != 0:
        return []
    return ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def properties(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)


class Office:
    """with Office(oxt) as office: office.desktop, office.new_spreadsheet() ...
    `options` go to soffice; `env` adds to its environment (a language, a
    display); headless=False shows its windows."""

    def __init__(self, oxt, options=(), headless=True, env=None):
        self.oxt = os.path.abspath(oxt)
        self.options = list(options)
        self.headless = headless
        self.extra_env = dict(env or {})

    def __enter__(self):
        self.work = tempfile.mkdtemp(prefix="voltaryx-calc-")
        os.chmod(self.work, 0o777)
        self.home = os.path.join(self.work, "home")
        os.mkdir(self.home)
        os.chmod(self.home, 0o777)
        self.profile = "file://" + os.path.join(self.work, "profile")
        oxt = os.path.join(self.work, os.path.basename(self.oxt))
        shutil.copyfile(self.oxt, oxt)
        os.chmod(oxt, 0o644)
        self.env = dict(os.environ, HOME=self.home, **self.extra_env)
        self.env.pop("PYTHONPATH", None)
        add = subprocess.run(as_user() + ["unopkg", "add", "-s", "-env:UserInstallation=" + self.profile, oxt],
                             env=self.env, capture_output=True, text=True)
        if add.returncode != 0:
            shutil.rmtree(self.work, ignore_errors=True)
            raise RuntimeError("unopkg add failed: %s %s" % (add.stdout, add.stderr))
        port = free_port()
        command = as_user() + ["soffice", "--norestore", "--nologo", "--nodefault",
                               "-env:UserInstallation=" + self.profile,
                               "--accept=socket,host=127.0.0.1,port=%d;urp;" % port] + self.options
        if self.headless:
            command.insert(len(as_user()) + 1, "--headless")
        # soffice's own messages, shown when it does not start.
        self.log = open(os.path.join(self.work, "soffice.log"), "w")
        self.process = subprocess.Popen(command, env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + START_SECONDS
        while True:
            try:
                self.context = resolver.resolve(
                    "uno:socket,host=127.0.0.1,port=%d;urp;StarOffice.ComponentContext" % port)
                break
            except Exception:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    with open(os.path.join(self.work, "soffice.log"), errors="replace") as f:
                        log = f.read()[-2000:]
                    self.__exit__(None, None, None)
                    raise RuntimeError("soffice did not start: " + log)
                time.sleep(0.2)
        self.desktop = self.context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop",
                                                                             self.context)
        return self

    def __exit__(self, *exc):
        try:
            if getattr(self, "desktop", None) is not None:
                self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)
        return False

    def load(self, path_or_url, hidden=True):
        url = path_or_url if ":" in path_or_url.split("/")[0] else uno.systemPathToFileUrl(os.path.abspath(path_or_url))
        return self.desktop.loadComponentFromURL(url, "_blank", 0, properties(Hidden=hidden))

    def new_spreadsheet(self, hidden=True):
        return self.load("private:factory/scalc", hidden)

    def shared_folder(self):
        """A folder both this process and soffice may write."""
        return self.work
