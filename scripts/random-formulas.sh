#!/bin/bash
# Prints random formulas, COUNT for every worksheet function (default 2000),
# one a line, the same ones on every run: the formulas on which the targets'
# results are compared (scripts/compare-targets.sh, the web add-in's tests).
#
#   scripts/random-formulas.sh [COUNT]
set -u -o pipefail

count=${1:-2000}

# name (and after a space a label of its own), then each argument: LO:HI a
# uniform double, s a selector (0 or 1), zLO:HI zero or a uniform double,
# iLO:HI an integer, eLO:HI ten to a uniform power.
awk -v count="$count" 'BEGIN {
    srand(20240601)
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
}'
