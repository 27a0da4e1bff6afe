#!/usr/bin/env bash
# The browser build's first download as the server sends it: each file of the build
# (build/web/page/build.json lists them) as its .br copy, which scripts/serve_web.py and a
# host set up as docs/hosting.md says send to every browser that takes brotli, or as it is
# where no copy was written (the icons); gzip beside it for browsers without brotli.
# Fails above 5 MB.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

page=build/web/page
limit=$((5 * 1024 * 1024))
[[ -f $page/build.json ]] || { echo "no $page/build.json: cmake --build --preset web" >&2; exit 1; }
mapfile -t files < <(python3 -c 'import json, sys; print("\n".join(json.load(open(sys.argv[1]))["files"]))' "$page/build.json")
files+=(build.json sw.js)
total_raw=0
total_gz=0
total_br=0
for f in "${files[@]}"; do
    raw=$(stat -c %s "$page/$f")
    gz=$raw
    br=$raw
    [[ -f $page/$f.gz ]] && gz=$(stat -c %s "$page/$f.gz")
    [[ -f $page/$f.br ]] && br=$(stat -c %s "$page/$f.br")
    total_raw=$((total_raw + raw))
    total_gz=$((total_gz + gz))
    total_br=$((total_br + br))
    printf '%-22s %9d bytes, sent as gzip %9d, as brotli %9d\n' "$f" "$raw" "$gz" "$br"
done
mb() { awk "BEGIN{printf \"%.2f\", $1 / 1048576}"; }
printf 'download: %d bytes (%s MB) raw; sent %d bytes (%s MB) as brotli, %d (%s MB) as gzip; limit 5 MB\n' \
    "$total_raw" "$(mb $total_raw)" "$total_br" "$(mb $total_br)" "$total_gz" "$(mb $total_gz)"
if ((total_br > limit || total_gz > limit)); then
    echo "the first download is larger than 5 MB" >&2
    exit 1
fi
