#!/bin/bash
# Evaluates the same random formulas, a few thousand for every worksheet
# function, with the command-line tool of each built target (native, and the
# two Windows builds under Wine) and reports every function whose results
# differ in any bit, with examples. The worksheet functions must give the
# same doubles on every target; this shows where they do not.
#
#   scripts/compare-targets.sh [FORMULAS_PER_FUNCTION]     (default 2000)
#
# Run after the three presets are built (NATIVE_CLI names another native
# build's program). Exits 1 when any result differs.
set -u -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
count=${1:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name (and after a space a label of its own), then each argument: LO:HI a
# uniform double, s a selector (0 or 1), h a selector that is no whole
# number or is coerced to one (halves and their neighbours, negative and
# huge ones, texts, booleans), zLO:HI zero or a uniform double, iLO:HI an
# integer, eLO:HI ten to a uniform power.
awk -v count="$count" 'BEGIN {
    srand(20240601)
    n_h = split("0.5 0.49999999999999994 0.5000000000000001 -0.49999999999999994 -0.5 1.5 1.4999999999999998 " \
        "2.5 2.4999999999999996 65535.5 65535.49999999999 65536 4503599627370495.5 1e300 -1e300 -1 0.3 0.7 " \
        "\"0.5\" \"0.49999999999999994\" \"-0.5\" \"1.5\" TRUE FALSE \"1e300\"", selectors, " ")
    ranges["Apermm2ToCmils"] = "0.1:20"
    ranges["CmilsToApermm2"] = "100:2000"
    ranges["GetCin"] = "85:265 47:63 1:200 50:300 s"
    ranges["LClpft"] = "1:1000 10:80 1:100 z0.01:10"
    ranges["SkinDepth"] = "50:1e6 20:150"
    ranges["RacSine"] = "0.001:1 0.1:2 50:1e6 20:150 s"
    ranges["RacSquare"] = "0.001:1 0.1:2 50:1e6 20:150 s"
    ranges["IrmsTrapeziaWave"] = "0.1:10 0:5 0:1"
    ranges["IrmsTriangulaWaveDCM"] = "0.1:10 0:1"
    ranges["IrmsTriangulaWaveCCM"] = "0.1:10 0:5"
    ranges["IrmsRectangularWave"] = "0.1:10 0:1"
    ranges["WindingTemprise"] = "1:10 10:15 s 20:30 30:100"
    ranges["CapStepdown"] = "100:265 i50:60 s 10:1000 1:100"
    ranges["IavStepdown"] = "100:265 i50:60 s 10:1000 0.1:5"
    ranges["GetVminIc"] = "85:265 47:63 1:200 1:470 s"
    ranges["ECDeltaTc"] = "0.1:5 0.01:1 5:30 10:50"
    ranges["ECDeltaTj"] = "1:20 5:30"
    ranges["ECLifeTime"] = "1000:10000 i85:105 20:100 z0:3 0.5:3"
    ranges["ECLifeTimeB"] = "1000:10000 i85:105 20:100 0:20 5:30"
    ranges["Ltyp_buck_lnkpower"] = "100:370 5:24 0.01:0.2 0.1:0.5 z0:0.1 5:10 50:66"
    ranges["Ltyp_boostbuck_lnkpower"] = "5:24 0.01:0.2 0.1:0.5 z0:0.1 50:66"
    ranges["WidthConstaint"] = "0.1:20 5:50 0.5:3 s"
    ranges["IConstaint"] = "0.1:10 5:50 0.5:3 s"
    ranges["PowerWorkWR"] = "1:200 150:175 25:100 0:2 0:1 0:10 z0:3"
    ranges["PowerWork"] = "1:200 150:175 25:100 0:2 z0:50"
    ranges["RTsa"] = "1:200 150:175 1:50 25:100 0:2 0:1 0:3"
    ranges["RCTTS"] = "1:1000 1:1000 1:1000"
    ranges["RCSTT"] = "1:1000 1:1000 1:1000"
    ranges["RCDT"] = "1:1000 0.1:100 20:24 0:20"
    ranges["RCCT"] = "1:1000 0.1:100 20:24 0:20"
    ranges["CR"] = "0.001:1000 1:1e6"
    ranges["LR"] = "0.001:1000 1:1e6"
    ranges["STA"] = "0.1:100 0.1:100"
    ranges["STB"] = "0.1:100 0.1:100 i0:360"
    ranges["SQ"] = "0.1:100 0.1:100 0:360"
    # Angles of ten million degrees and far beyond: sines of arguments past
    # a million radians, reduced through the bits of 2/pi.
    ranges["STB large"] = "0.1:100 0.1:100 e7:300"
    ranges["SQ large"] = "0.1:100 0.1:100 e7:300"
    # Selectors that are no whole numbers, each converted as Excel rounds.
    ranges["GetCin selectors"] = "85:265 47:63 1:200 50:300 h"
    ranges["GetVminIc selectors"] = "85:265 47:63 1:200 1:470 h"
    ranges["RacSine selectors"] = "0.001:1 0.1:2 50:1e6 20:150 h"
    ranges["WindingTemprise selectors"] = "1:10 10:15 h 20:30 30:100"
    ranges["IavStepdown selectors"] = "100:265 i50:60 h 10:1000 0.1:5"
    ranges["IConstaint selectors"] = "0.1:10 5:50 0.5:3 h"
    ranges["DofC"] = "0.01:1000"
    ranges["ResistorParallel"] = "1:1000 1:1000 1:1000 1:1000"
    for (name in ranges) {
        n = split(ranges[name], args, " ")
        split(name, label, " ")
        for (k = 0; k < count; ++k) {
            line = label[1] "("
            for (a = 1; a <= n; ++a) {
                arg = args[a]
                if (arg == "s") { value = int(rand() * 2) }
                else if (arg == "h") { value = selectors[1 + int(rand() * n_h)] }
                else {
                    kind = substr(arg, 1, 1)
                    if (kind == "z" || kind == "i" || kind == "e") arg = substr(arg, 2)
                    split(arg, range, ":")
                    value = range[1] + (range[2] - range[1]) * rand()
                    if (kind == "i") value = int(value)
                    else if (kind == "e") value = sprintf("%.17g", 10 ^ value)
                    else if (kind == "z" && rand() < 0.5) value = 0
                    else value = sprintf("%.17g", value)
                }
                line = line (a > 1 ? "," : "") value
            }
            print line ")"
        }
    }
}' > "$work/formulas"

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
    }'
