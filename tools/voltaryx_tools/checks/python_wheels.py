#!/usr/bin/python3
"""Checks the Python package's wheels as a user meets them:

- each of the four is tagged py3-none-<platform>, holds the package and
  the one library of its platform, and pip of a fresh venv accepts it for
  that platform and for no other;
- the library inside each wheel gives the command line's results to the
  bit on the random formulas, run on its own target (the Windows ones under
  Wine, aarch64 under qemu-user) by the call runner of that build;
- the Linux x86-64 wheel, installed into a fresh venv that sees Debian's
  numpy and pandas, passes the package's tests (python/tests) and runs the
  examples notebook without an error (saved executed, and as HTML, in
  build/python/).

    python3 -m voltaryx_tools.checks.python_wheels ROOT VERSION FOLDER
"""
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from voltaryx_tools.catalogue import registrations
from voltaryx_tools.targets import library_calls, random_formulas

ROOT, VERSION, FOLDER = sys.argv[1:4]
TOOLS = os.path.join(ROOT, "tools")

CLI = os.path.join(ROOT, "build", "native", "voltaryx")
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run")
# platform: (library, its build)
PLATFORMS = {
    "linux_x86_64": ("libvoltaryx.so", "release"),
    "linux_aarch64": ("libvoltaryx.so", "aarch64"),
    "win32": ("voltaryx.dll", "win32"),
    "win_amd64": ("voltaryx.dll", "win64"),
}
MODULES = sorted(f for f in os.listdir(os.path.join(ROOT, "python", "voltaryx")) if f.endswith(".py"))

failures = []


def fail(message):
    failures.append(message)
    print("python_wheels: " + message, file=sys.stderr)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, encoding="utf-8", **kwargs)


def wheel_path(platform):
    return os.path.join(FOLDER, "voltaryx-%s-py3-none-%s.whl" % (VERSION, platform))


def check_contents(platform, library):
    dist_info = "voltaryx-%s.dist-info/" % VERSION
    with zipfile.ZipFile(wheel_path(platform)) as wheel:
        names = set(wheel.namelist())
        expected = {"voltaryx/" + m for m in MODULES} | {"voltaryx/" + library} | {
            dist_info + f for f in ("METADATA", "WHEEL", "RECORD", "top_level.txt")}
        if names != expected:
            fail("%s holds %s, not %s" % (platform, sorted(names ^ expected), "the package and its library"))
        info = wheel.read(dist_info + "WHEEL").decode()
        for line in ("Root-Is-Purelib: false", "Tag: py3-none-%s" % platform):
            if line not in info.splitlines():
                fail("%s: its WHEEL file lacks %r" % (platform, line))


def check_pip_platforms(python, work):
    """pip installs each wheel for its platform only."""
    for platform in PLATFORMS:
        for target_platform in PLATFORMS:
            target = os.path.join(work, "pip-%s-%s" % (platform, target_platform))
            answer = run([python, "-m", "pip", "install", "--no-index", "--no-deps", "--only-binary=:all:",
                          "--platform", target_platform, "--python-version", "3.12", "--target", target,
                          wheel_path(platform)])
            accepted = answer.returncode == 0
            if accepted != (platform == target_platform):
                fail("pip %s the %s wheel for %s: %s" % ("accepts" if accepted else "refuses", platform,
                                                          target_platform, answer.stderr.strip()[-300:]))


def check_library_in_wheel(platform, library, build, work, formulas, cli):
    """The wheel's own library, run by its target's call runner."""
    folder = os.path.join(work, "library-" + platform)
    os.makedirs(folder)
    with zipfile.ZipFile(wheel_path(platform)) as wheel:
        with open(os.path.join(folder, library), "wb") as f:
            f.write(wheel.read("voltaryx/" + library))
    build_dir = os.path.join(ROOT, "build", build)
    if platform.startswith("win"):
        # Windows finds the DLL beside the program.
        shutil.copy(os.path.join(build_dir, "voltaryx_calls.exe"), folder)
        runner = [WINE_RUN, "--prefix", os.path.join(build_dir, "wine-prefix"), "--arch", build,
                  os.path.join(folder, "voltaryx_calls.exe")]
    else:
        runner = ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu", "-E", "LD_LIBRARY_PATH=" + folder,
                  os.path.join(build_dir, "voltaryx_calls")]
    try:
        results = library_calls.runner_results(runner, formulas)
    except RuntimeError as e:
        fail("the library of the %s wheel: %s" % (platform, e))
        return
    differ = library_calls.differences(formulas, cli, results)
    library_calls.report("in the %s wheel" % platform, formulas, differ)
    if differ:
        fail("the library of the %s wheel differs from the command line" % platform)


def check_installed(python, work):
    """The Linux x86-64 wheel in the venv: its tests and the notebook."""
    answer = run([python, "-m", "pip", "install", "--no-index", "--no-deps", wheel_path("linux_x86_64")])
    if answer.returncode != 0:
        fail("pip did not install the wheel: " + answer.stderr.strip()[-500:])
        return
    env = {k: v for k, v in os.environ.items() if k not in ("VOLTARYX_LIBRARY", "PYTHONPATH")}
    where = run([python, "-c", "import voltaryx; print(voltaryx.__file__)"], cwd=work, env=env)
    if not where.stdout.startswith(os.path.join(work, "venv")):
        fail("the venv imports voltaryx from %r" % where.stdout.strip())
    # The tools beside the installed package: the tests' random formulas and
    # the notebook's runner.
    env.update(VOLTARYX_CLI=CLI, PYTHONPATH=TOOLS, VOLTARYX_FORMULAS="2000")
    tests = os.path.join(ROOT, "python", "tests")
    answer = subprocess.run([python, "-B", "-m", "unittest", "discover", "-s", tests, "-t", tests], cwd=work, env=env)
    if answer.returncode != 0:
        fail("the package's tests failed in the venv")
    out = os.path.join(ROOT, "build", "python")
    answer = subprocess.run([python, "-B", "-m", "voltaryx_tools.checks.notebook",
                             os.path.join(ROOT, "python", "examples", "voltaryx_examples.ipynb"), out], cwd=work,
                            env=env)
    if answer.returncode != 0:
        fail("the examples notebook did not run in the venv")


def main():
    formulas = list(random_formulas.formulas(500))
    cli = registrations.evaluate(CLI, formulas, raw=True)
    with tempfile.TemporaryDirectory() as work:
        venv = os.path.join(work, "venv")
        subprocess.run(["/usr/bin/python3", "-m", "venv", "--system-site-packages", venv], check=True)
        python = os.path.join(venv, "bin", "python")
        for platform, (library, build) in PLATFORMS.items():
            if not os.path.isfile(wheel_path(platform)):
                fail("no wheel " + wheel_path(platform))
                continue
            print("%s: %d bytes" % (os.path.basename(wheel_path(platform)), os.path.getsize(wheel_path(platform))))
            check_contents(platform, library)
            if platform != "linux_x86_64":
                check_library_in_wheel(platform, library, build, work, formulas, cli)
        check_pip_platforms(python, work)
        check_installed(python, work)
    if failures:
        sys.exit(1)
    print("python_wheels: the four wheels are what they must be")


if __name__ == "__main__":
    main()
