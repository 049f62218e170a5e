#!/bin/bash
# Assembles the web add-in's site in build/web/site from the native build
# (the voltaryx tool and the web variant of the help pages) and the wasm build (voltaryx.wasm),
# for the base URL given (default https://localhost:3000), and writes and
# checks the release zip build/package/Voltaryx-web-<version>.zip. The
# version is the one the add-in's getVER answers.
#
#   bash scripts/package-web.sh [BASE_URL]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
wasm=${WASM_MODULE:-build/wasm/voltaryx.wasm}
source scripts/package-inputs.sh
require_built package-web "native and wasm" build/native/voltaryx "$wasm"
version=$(build/native/voltaryx --version)
zip="build/package/Voltaryx-web-$version.zip"
export PYTHONPATH="$root/tools"
/usr/bin/python3 -B -m voltaryx_tools.web.build_addin_site --voltaryx build/native/voltaryx --wasm "$wasm" \
    --help-site build/native/help/web-site --out build/web/site ${1:+--base-url "$1"}
/usr/bin/python3 -B -m voltaryx_tools.packaging.make_web_zip "$root" "$version" build/web/site "$zip"
/usr/bin/python3 -B -m voltaryx_tools.checks.web_zip "$root" "$version" build/web/site "$wasm" "$zip"
