#!/bin/sh
# Screenshots of help pages as a reader sees them, for looking at by eye:
#   help/render_pages.sh SITE_DIRECTORY OUTPUT_DIRECTORY PAGE...
# Needs Debian's chromium and a CJK font (fonts-wqy-zenhei); not part of the
# test command.
set -eu
site=$1
out=$2
shift 2
mkdir -p "$out"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for page in "$@"; do
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
        --user-data-dir="$profile" --window-size=900,2600 \
        --screenshot="$out/${page%.htm}.png" "file://$(cd "$site" && pwd)/$page" 2>/dev/null
done
