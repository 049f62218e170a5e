#!/bin/bash
# Builds the LibreOffice Calc extension build/package/Voltaryx-<version>.oxt
# from the native build's command-line tool (the registrations), the release
# preset's C library for Linux x86-64 (built here: the native build's has
# sanitizers, which LibreOffice cannot load) and the win32 and win64 builds'
# voltaryx.dll (scripts/test-all.sh builds them). The test preset `calc`
# checks it in headless LibreOffice.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
source scripts/package-inputs.sh
require_built package-calc "native, win32 and win64" \
    build/native/voltaryx build/win32/voltaryx.dll build/win64/voltaryx.dll
version=$(build/native/voltaryx --version)
build_release_library

stage=build/calc
rm -rf "$stage"
mkdir -p "$stage"
strip --strip-unneeded -o "$stage/libvoltaryx.so" build/release/libvoltaryx.so
i686-w64-mingw32-strip --strip-unneeded -o "$stage/voltaryx-x86.dll" build/win32/voltaryx.dll
x86_64-w64-mingw32-strip --strip-unneeded -o "$stage/voltaryx-x86_64.dll" build/win64/voltaryx.dll
oxt="build/package/Voltaryx-$version.oxt"
PYTHONPATH="$root/tools" /usr/bin/python3 -B -m voltaryx_tools.calc.make_extension \
    --voltaryx build/native/voltaryx --version "$version" \
    --linux-x86-64 "$stage/libvoltaryx.so" --windows-x86 "$stage/voltaryx-x86.dll" \
    --windows-x86-64 "$stage/voltaryx-x86_64.dll" --out "$oxt"
ls -l "$oxt"
