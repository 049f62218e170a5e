#!/bin/bash
# Builds the Python package's wheels build/package/voltaryx-<version>-py3-none-<platform>.whl
# for Linux x86-64 (the release preset's library, built here), 64-bit Arm
# Linux, 32-bit and 64-bit Windows (the aarch64, win32 and win64 presets;
# scripts/test-all.sh builds them), with Debian's python3-build, and checks
# them: each wheel's tags and files, the library inside it against the
# command line on its own target, and the Linux x86-64 wheel installed into
# a fresh venv with its tests and the examples notebook.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/package-inputs.sh
require_built package-python "native, aarch64, win32 and win64" \
    build/native/voltaryx build/aarch64/libvoltaryx.so build/win32/voltaryx.dll build/win64/voltaryx.dll
version=$(build/native/voltaryx --version)
build_release_library

out=build/package
stage=build/python
rm -rf "$stage"
mkdir -p "$out" "$stage"
rm -f "$out"/voltaryx-*.whl
wheel() {
    local platform=$1 library=$2 strip=$3
    local dir="$stage/$platform"
    mkdir -p "$dir"
    cp -r python/pyproject.toml python/setup.py python/README.md python/voltaryx "$dir/"
    cp "$library" "$dir/voltaryx/"
    "$strip" --strip-unneeded "$dir/voltaryx/$(basename "$library")"
    VOLTARYX_WHEEL_PLATFORM=$platform VOLTARYX_VERSION=$version \
        /usr/bin/python3 -m build --no-isolation --wheel --outdir "$out" "$dir" >"$dir.log" 2>&1 ||
        { cat "$dir.log" >&2; exit 1; }
}
wheel linux_x86_64 build/release/libvoltaryx.so strip
wheel linux_aarch64 build/aarch64/libvoltaryx.so aarch64-linux-gnu-strip
wheel win32 build/win32/voltaryx.dll i686-w64-mingw32-strip
wheel win_amd64 build/win64/voltaryx.dll x86_64-w64-mingw32-strip
ls -l "$out"/voltaryx-"$version"-*.whl
PYTHONPATH="$root/tools" /usr/bin/python3 -B -m voltaryx_tools.checks.python_wheels "$root" "$version" "$out"
