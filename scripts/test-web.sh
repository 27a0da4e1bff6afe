#!/usr/bin/env bash
# The browser build and its tests in headless Chromium with a phone's screen and touch; run
# before every submission that touches the web backend, the renderer or the page. Installs what
# is missing (setup.sh --web), builds the web preset, serves the page on a free loopback port,
# runs tests/web/browser_test.mjs (screenshots in build/web/browser-test/) and measures the
# download size. Exits non-zero when a step fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/setup.sh --web
export NODE_PATH=/usr/share/nodejs
cmake --preset web
cmake --build --preset web

page=build/web/page
out=build/web/browser-test
rm -rf "$out"
mkdir -p "$out"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$page" >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" \
        2>/dev/null && break
    sleep 0.1
done

NODE_PATH="$PWD/build/web-node/node_modules" node tests/web/browser_test.mjs \
    "http://127.0.0.1:$port" "$out"
bash scripts/web-size.sh
