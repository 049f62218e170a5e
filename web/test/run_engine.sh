#!/bin/bash
# Evaluates formulas (one a line) through voltaryx.wasm in one JavaScript
# engine and prints one JSON result line per formula.
#
#   web/test/run_engine.sh node|chromium|jsc WASM FORMULAS
set -u -o pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
engine=$1 wasm=$2 formulas=$3
case $engine in
    node) exec node "$here/run_node.mjs" "$wasm" "$formulas" ;;
    chromium) exec node "$here/run_chromium.mjs" "$wasm" "$formulas" ;;
    jsc) exec jsc -m "$here/run_jsc.mjs" -- "$wasm" "$formulas" ;;
    *) echo "run_engine: unknown engine $engine" >&2; exit 2 ;;
esac
