# Sourced by the packaging scripts: the checks and builds of what they pack.

# Exits with "NAME: FILE is missing: build the PRESETS presets first" when
# any FILE has not been built (is no file).
require_built() {
    local name=$1 presets=$2 built
    shift 2
    for built in "$@"; do
        if [[ ! -f $built ]]; then
            echo "$name: $built is missing: build the $presets presets first" >&2
            exit 1
        fi
    done
}

# The release preset's C library for Linux x86-64, build/release/libvoltaryx.so:
# the native build's has sanitizers.
build_release_library() {
    cmake --preset release >/dev/null
    cmake --build --preset release --target voltaryx_library
}
