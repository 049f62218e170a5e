#!/bin/bash
# Evaluates the same random formulas, a few thousand for every worksheet
# function, with the command-line tool of each built target (native, and the
# two Windows builds under Wine) and reports every function whose results
# differ in any bit, with examples. The worksheet functions must give the
# same doubles on every target; this shows where they do not. When the wasm
# preset is built, the web add-in's module is compared too, in Node, headless
# Chromium and JavaScriptCore (its npm packages installed: npm ci --prefix web).
#
#   scripts/compare-targets.sh [FORMULAS_PER_FUNCTION]     (default 2000)
#
# Run after the three presets are built (NATIVE_CLI names another native
# build's program, WASM_MODULE another voltaryx.wasm). Exits 1 when any
# result differs.
set -u -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$root/scripts/random-formulas.sh" "$count" > "$work/formulas"

run() {
    local name=$1
    shift
    if ! "$@" --raw - < "$work/formulas" > "$work/$name"; then
        echo "compare-targets: $name did not evaluate the formulas" >&2
        exit 2
    fi
}
run native "${NATIVE_CLI:-$root/build/native/voltaryx}"
for preset in win32 win64; do
    run "$preset" "$root/scripts/wine-run" --prefix "$root/build/$preset/wine-prefix" --arch "$preset" \
        "$root/build/$preset/voltaryx.exe"
done

status=0
paste -d'|' "$work/formulas" "$work/native" "$work/win32" "$work/win64" | awk -F'|' '
    { total++; split($1, call, "("); name = call[1] }
    $2 != $3 || $2 != $4 {
        differ[name]++
        if (differ[name] <= 3) example[name] = example[name] sprintf("    %s\n      native %s\n      win32  %s\n      win64  %s\n", $1, $2, $3, $4)
    }
    END {
        for (name in differ) { printf "%s: %d of the formulas differ\n%s", name, differ[name], example[name]; bad = 1 }
        if (!bad) printf "every one of %d results is the same on all three targets\n", total
        exit bad
    }' || status=1

wasm=${WASM_MODULE:-$root/build/wasm/voltaryx.wasm}
if [[ -f $wasm ]]; then
    engines=()
    for engine in node chromium jsc; do
        if ! "$root/web/test/run_engine.sh" "$engine" "$wasm" "$work/formulas" > "$work/$engine"; then
            echo "compare-targets: $engine did not evaluate the formulas" >&2
            exit 2
        fi
        engines+=("$engine=$work/$engine")
    done
    node "$root/web/test/compare_bits.mjs" "$work/formulas" "$work/native" "${engines[@]}" || status=1
fi
exit $status
