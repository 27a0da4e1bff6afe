#!/usr/bin/env bash
# Serves the browser build (build/web/page) over http as a static host should (its compressed
# copies with their Content-Encoding, application/wasm, revalidated caching: see
# docs/hosting.md). On the loopback address by default; give an address to reach it from a
# phone on the same network:
#   bash scripts/serve-web.sh                 # http://127.0.0.1:8080/
#   bash scripts/serve-web.sh 0.0.0.0 8080    # every interface of this machine
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

address=${1:-127.0.0.1}
port=${2:-8080}
page=build/web/page
if [[ ! -f "$page/build.json" ]]; then
    echo "no browser build in $page: run cmake --preset web && cmake --build --preset web" >&2
    exit 1
fi
exec python3 scripts/serve_web.py --bind "$address" --port "$port" "$page"
