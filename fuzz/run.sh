#!/bin/bash
# Runs every fuzz target at once for SECONDS of wall time (60 unless given
# or set in VOLTARYX_FUZZ_SECONDS), the targets sharing the machine's
# cores: with fewer cores than targets each gets its share. New inputs go to
# the build folder, never into the seed corpora of fuzz/corpus/. Exits non-zero when a
# target found a fault; its input is left as BUILD/fuzz/findings/TARGET-*.
#
#   bash fuzz/run.sh [BUILD_DIR] [SECONDS]
set -u -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/clang-asan}" && pwd) || exit 1
seconds=${2:-${VOLTARYX_FUZZ_SECONDS:-60}}
targets=(formula csv functions parallel lifecycle batch)

findings="$build/fuzz/findings"
mkdir -p "$findings"
pids=()
for target in "${targets[@]}"; do
    corpus="$build/fuzz/corpus/$target"
    mkdir -p "$corpus"
    "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$corpus" "$root/fuzz/corpus/$target" >"$build/fuzz/$target.log" 2>&1 &
    pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz/$target.log" | grep -o '[0-9]*$')
        echo "fuzz $target: ${runs:-?} inputs in ${seconds} s, every property held"
    else
        failed=1
        echo "fuzz $target: FAILED (log: $build/fuzz/$target.log)"
        grep -E 'property violated|ERROR:|runtime error' "$build/fuzz/$target.log" | head -5
        ls "$findings/$target-"* 2>/dev/null
    fi
done
exit $failed
