#!/usr/bin/env bash
# The browser build and its tests in headless Chromium with a phone's screen and touch; run
# before every submission that touches the web backend, the renderer or the page (CI does not:
# a cold emscripten build is too slow for it). Installs what is missing (setup.sh --web),
# builds the web preset, serves the page on a free loopback port, runs
# tests/web/browser_test.mjs (screenshots in build/web/browser-test/) and measures the download
# size. Names each step as it starts, and exits non-zero naming the step that failed.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

step="start"
announce() {
    step="$1"
    echo "== test-web: $step"
}
trap 'echo "test-web: FAILED at: $step" >&2' ERR

announce "setup (scripts/setup.sh --web)"
bash scripts/setup.sh --web
export NODE_PATH=/usr/share/nodejs
announce "configure (cmake --preset web)"
cmake --preset web
announce "build (cmake --build --preset web; the second build for the deploy test)"
cmake --build --preset web
cmake --build --preset web --target swell_page_b_stamp

out=build/web/browser-test
rm -rf "$out"
mkdir -p "$out"

# The shipped page at /page/, the test page at /test-page/, and /live/ switched between the
# two builds by the tests.
announce "serve build/web on the loopback address (scripts/serve_web.py --test-control)"
python3 scripts/serve_web.py --test-control --port 0 --port-file "$out/port" \
    --deploy a=build/web/page --deploy b=build/web/page-b build/web >"$out/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    [[ -s $out/port ]] && break
    sleep 0.1
done
[[ -s $out/port ]] || { echo "the page server did not start (see $out/server.log)" >&2; false; }
port=$(cat "$out/port")

announce "browser tests (tests/web/browser_test.mjs, headless Chromium; screenshots in $out)"
NODE_PATH="$PWD/build/web-node/node_modules" node tests/web/browser_test.mjs \
    "http://127.0.0.1:$port" "$out" | tee "$out/results.txt"
announce "download size (scripts/web-size.sh, at most 5 MB as sent)"
bash scripts/web-size.sh
echo "test-web: PASSED: $(tail -n 1 "$out/results.txt") in the browser, download within 5 MB"
