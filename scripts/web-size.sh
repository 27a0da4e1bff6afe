#!/usr/bin/env bash
# The browser build's first download, compressed as a server would send it (gzip -9 and
# brotli): the .wasm, the packed assets and the page's scripts. Fails above 5 MB.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

page=build/web/page
limit=$((5 * 1024 * 1024))
total_gz=0
total_br=0
for f in swell.wasm swell.data swell.js page.js index.html; do
    raw=$(stat -c %s "$page/$f")
    gz=$(gzip -9 -c "$page/$f" | wc -c)
    br=$(brotli -q 11 -c "$page/$f" | wc -c)
    total_gz=$((total_gz + gz))
    total_br=$((total_br + br))
    printf '%-12s %9d bytes, gzip %9d, brotli %9d\n' "$f" "$raw" "$gz" "$br"
done
printf 'download     gzip %d bytes (%.2f MB), brotli %d bytes (%.2f MB); limit 5 MB\n' \
    "$total_gz" "$(awk "BEGIN{print $total_gz / 1048576}")" "$total_br" "$(awk "BEGIN{print $total_br / 1048576}")"
if ((total_gz > limit)); then
    echo "the first download is larger than 5 MB" >&2
    exit 1
fi
