#!/bin/sh
# No exception can leave the module if nothing in it allocates with operator
# new or throws: the Linux module's dynamic imports show it (the Windows
# modules link the C++ library in, so only the Linux one can show it so).
#
#   module_throws_nothing.sh MODULE
set -u
imports=$(nm -D --undefined-only "$1") || exit 1
found=$(echo "$imports" | c++filt |
    grep -E 'operator new|operator delete|__cxa_throw|__cxa_allocate_exception|__throw_')
if [ -n "$found" ]; then
    echo "the module imports what allocates or throws:"
    echo "$found"
    exit 1
fi
