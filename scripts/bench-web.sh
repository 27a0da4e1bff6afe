#!/usr/bin/env bash
# The browser's frame time beside the desktop's on this machine, at a phone's 1170x2532 pixels
# with the same antialiasing: the desktop build (`swell --bench-frames N --autoplay`, offscreen
# EGL, Mesa's software rasteriser) and the test-and-bench page in headless Chromium (software
# WebGL; the shipped page's own files), run alternately RUNS times each so that the machine's load falls on both alike.
# Prints each run, the medians and their ratio as a Markdown table.
#
#   bash scripts/bench-web.sh [FRAMES [RUNS [MSAA]]]     (default 300 frames, 3 runs, 4x)
# Needs build/ci/swell (cmake --preset ci) and build/web/page (cmake --preset web).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

frames=${1:-300}
runs=${2:-3}
msaa=${3:-4}
desktop=build/ci/swell
page=build/web/test-page
[[ -x $desktop ]] || { echo "no $desktop: cmake --preset ci && cmake --build --preset ci" >&2; exit 1; }
[[ -f $page/index.html && -f build/web/page/build.json ]] ||
    { echo "no $page: cmake --preset web && cmake --build --preset web" >&2; exit 1; }

work=$(mktemp -d)
python3 scripts/serve_web.py --port 0 --port-file "$work/port" build/web >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 50); do [[ -s $work/port ]] && break; sleep 0.1; done
port=$(cat "$work/port")

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
desk=()
web=()
inside=()
for i in $(seq "$runs"); do
    line=$(SDL_VIDEODRIVER=offscreen "$desktop" --bench-frames "$frames" --autoplay --seed 7 \
        --level 1 --size 1170x2532 --msaa "$msaa" --data-dir "$work/data$i" 2>/dev/null |
        grep -E '^bench: [0-9]+ frames at ' || true)
    # Only the frame line: the desktop prints other "bench:" lines (its start-up times) too.
    [[ $(wc -l <<<"$line") -eq 1 && $line == *" ms per frame"* ]] ||
        { echo "run $i: the desktop printed no single frame line: '$line'" >&2; exit 1; }
    d=$(sed -E 's/.*: ([0-9.]+) ms per frame.*/\1/' <<<"$line")
    json=$(NODE_PATH="$PWD/build/web-node/node_modules" node scripts/bench-web.mjs \
        "http://127.0.0.1:$port/test-page" "$frames" "$msaa")
    # Frame to frame, as the desktop's figure is; the game's own work in the frame beside it.
    w=$(node -e 'const b = JSON.parse(process.argv[1]); console.log(b.frameToFrame.meanMs.toFixed(3))' "$json")
    k=$(node -e 'const b = JSON.parse(process.argv[1]); console.log(b.meanMs.toFixed(3))' "$json")
    size=$(node -e 'const b = JSON.parse(process.argv[1]); console.log(b.width + "x" + b.height)' "$json")
    [[ $size == 1170x2532 ]] || { echo "the page drew at $size, not 1170x2532" >&2; exit 1; }
    desk+=("$d")
    web+=("$w")
    inside+=("$k")
    echo "run $i: desktop $d ms, browser $w ms per frame ($k ms inside the frame)" >&2
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
md=$(median "${desk[@]}")
mw=$(median "${web[@]}")
mk=$(median "${inside[@]}")
echo "| run | desktop (ms/frame) | browser (ms/frame) | browser, inside the frame |"
echo "|---|---|---|---|"
for i in $(seq "$runs"); do echo "| $i | ${desk[i - 1]} | ${web[i - 1]} | ${inside[i - 1]} |"; done
echo "| median | $md | $mw | $mk |"
echo
awk -v w="$mw" -v d="$md" 'BEGIN {printf "browser / desktop: %.2f\n", w / d}'
echo "$frames frames, 1170x2532, ${msaa}x MSAA, $(nproc) cores, load average $load_before before, $load_after after"
echo "desktop: $(SDL_VIDEODRIVER=offscreen "$desktop" --bench-frames 1 --size 64x64 --msaa "$msaa" --log-level info --data-dir "$work/probe" 2>&1 | grep -o 'drawing with.*' | head -1)"
