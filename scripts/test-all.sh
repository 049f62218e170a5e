#!/bin/bash
# The one test command: installs what is missing, configures and builds the
# targets through their presets (native Linux with sanitizers, the 32-bit
# and the 64-bit Windows add-in, the C library for 64-bit Arm, the web
# add-in's WebAssembly module), and runs every target's tests, the Windows
# ones under Wine, the Arm ones under qemu-user, the web ones in
# Node, headless Chromium and JavaScriptCore, then compares the targets'
# results on random formulas and builds and checks the release zip and the
# Python wheels. Beside the gcc sanitizer
# build, a clang build with address, undefined-behaviour and function-type
# sanitizers runs every test and the fuzz targets, and a ThreadSanitizer
# build runs the thread tests. Runs everything it can and exits non-zero
# when any step failed.
set -u -o pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1
presets=(native clang-asan win32 win64 aarch64 wasm)
jobs=$(nproc 2>/dev/null || echo 2)
failed=()

step() {
    local name=$1
    shift
    local start=$SECONDS
    echo "=== $name"
    if "$@"; then
        echo "=== $name: done in $((SECONDS - start)) s"
    else
        echo "=== $name: FAILED after $((SECONDS - start)) s"
        failed+=("$name")
        return 1
    fi
}

step "install-deps" bash scripts/install-deps.sh || exit 1

declare -A built
# Whether every preset named was built.
built_all() {
    local preset
    for preset in "$@"; do
        [[ -n "${built[$preset]:-}" ]] || return 1
    done
}
for preset in "${presets[@]}"; do
    step "configure $preset" cmake --preset "$preset" &&
        step "build $preset" cmake --build --preset "$preset" --parallel "$jobs" &&
        built[$preset]=yes
done

for preset in "${presets[@]}"; do
    built_all "$preset" || continue
    step "test $preset" ctest --preset "$preset" --output-on-failure --parallel "$jobs"
done

# The clang-asan build also holds the fuzz targets (label fuzz, left out
# of its test preset): each runs for a bounded time, all at once on the
# machine's cores.
if built_all clang-asan; then
    step "fuzz" ctest --preset fuzz
fi

# The programs that call the add-in from many threads, the batch mode among
# them, under ThreadSanitizer (label tsan).
step "configure clang-tsan" cmake --preset clang-tsan &&
    step "build clang-tsan" cmake --build --preset clang-tsan --parallel "$jobs" &&
    step "test clang-tsan" ctest --preset clang-tsan --parallel "$jobs"

# The same formulas must give the same doubles on every target; the release
# zip holds files of all three.
if built_all native win32 win64; then
    step "compare targets" ctest --preset targets
    step "package" bash scripts/package.sh
    # The LibreOffice extension, and its tests in headless LibreOffice.
    step "package calc" bash scripts/package-calc.sh &&
        step "test calc" ctest --preset calc --parallel "$jobs"
fi
# The Python package's wheels, over the library of four builds.
if built_all native win32 win64 aarch64; then
    step "package python" bash scripts/package-python.sh
fi
# The web add-in's site and zip, from the native and the wasm builds.
if built_all native wasm; then
    step "package web" bash scripts/package-web.sh
fi

echo
if ((${#failed[@]} > 0)); then
    echo "test-all: FAILED: ${failed[*]} (after $SECONDS s)"
    exit 1
fi
echo "test-all: every target built and passed its tests (in $SECONDS s)"
