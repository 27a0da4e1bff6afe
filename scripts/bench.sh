#!/bin/bash
# Runs every benchmark that stands behind a figure of docs/performance.md, in one go on this
# machine, and prints the figures as one table beside their goals. The two sides of each ratio
# are stepped in turn inside one process, so the machine's load falls on both alike; the
# absolute times still move with the load, which is printed with the table.
#
#   bash scripts/bench.sh [--core N] [--build DIR]
#
# --core pins the headless and physics benchmarks to one core (default: the last one).
set -euo pipefail
cd "$(dirname "$0")/.."

core=$(($(nproc) - 1))
build=build/ci
while [ $# -gt 0 ]; do
    case "$1" in
    --core) core=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bash scripts/bench.sh [--core N] [--build DIR]" >&2; exit 2 ;;
    esac
done

if [ "$build" = build/ci ]; then
    cmake --preset ci >/dev/null
    cmake --build --preset ci -j"$(nproc)" >/dev/null
fi
bench=$(cd "$build/bench" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # NAME FILTER [ENV...] -- runs one benchmark program into $out/NAME.json
    local name=$1 prog=$2 filter=$3
    shift 3
    echo "running $name ..." >&2
    (cd "$bench" && env "$@" ./"$prog" --benchmark_filter="$filter" \
        --benchmark_format=json --benchmark_out="$out/$name.json" >/dev/null 2>"$out/$name.err") || {
        echo "$name failed:" >&2
        cat "$out/$name.err" >&2
        exit 1
    }
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run physics physics_step 'EngineOverBare' taskset -c "$core"
run headless race_headless 'level:5' taskset -c "$core"
for lp in 2 4 15; do
    run "frame$lp" frame_ratio 'msaa:0' LP_NUM_THREADS=$lp SDL_VIDEODRIVER=offscreen
done
run process process_costs '.' LP_NUM_THREADS=4
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$out" "$(nproc)" "$core" "$load_before" "$load_after" <<'EOF'
import json, sys, pathlib

out, cores, core, before, after = sys.argv[1:]
def cases(name):
    data = json.loads(pathlib.Path(out, name + ".json").read_text())
    return {b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}

def find(name, part):
    for key, b in cases(name).items():
        if part in key:
            return b
    raise SystemExit(f"{name}: no case named like {part!r}")

rows = []
def row(figure, value, goal):
    rows.append((figure, value, goal))

for racers, goal in (("1", ""), ("4", "≤ 1.10"), ("16", ""), ("64", "≤ 1.20"), ("256", "")):
    b = find("physics", f"racers:{racers}")
    row(f"physics step, engine ÷ bare Bullet, {racers} racer" + ("" if racers == "1" else "s"), f"{b['ratio']:.2f}", goal)
h = find("headless", "level:5")
row("headless race, level 5 with three robots, game s per wall s, one pinned core",
    f"{h['game_per_wall']:.0f} (a race {h['race_ms']:.1f} ms)", "≥ 1,000")
for lp in ("2", "4", "15"):
    f = find(f"frame{lp}", "msaa:0")
    goal = {"2": "≤ 20 ms", "4": "≤ 12 ms"}.get(lp, "")
    row(f"race frame, LP_NUM_THREADS={lp}, mean / p95 / p99",
        f"{f['race_ms']:.1f} / {f['race_p95']:.1f} / {f['race_p99']:.1f} ms", goal)
    row(f"race ÷ empty frame, LP_NUM_THREADS={lp}", f"{f['race/empty']:.2f}", "≤ 1.6")
f4 = find("frame4", "msaa:0")
row("heap allocations per race frame", f"{f4['race_allocs']:.1f}", "")
row("draw calls per race frame, world + interface",
    f"{f4['race_world_calls']:.0f} + {f4['race_ui_calls']:.0f}", "")
s = find("process", "cold:0")
row("start of the process to the end of the first frame (teardown included)",
    f"{s['process_ms']:.0f} ms (first frame {s['first_frame_ms']:.0f} ms)", "≤ 150 ms")
w = find("process", "WindowedPeak")
bare = find("process", "BareClearAndSwap")
row("windowed peak memory (a bare SDL + GL clear-and-swap program)",
    f"{w['peak_MiB']:.1f} MiB ({bare['peak_MiB']:.1f} MiB)", "≤ 110 MiB")
peaks = [find("process", f"HeadlessPeak/level:{n}")["peak_MiB"] for n in range(1, 6)]
row("headless peak memory, levels 1–5", f"{min(peaks):.1f}–{max(peaks):.1f} MiB", "≤ 20 MiB")

print(f"\n{cores} cores; headless and physics pinned to core {core}; "
      f"load average {before} before, {after} after.\n")
print("| figure | now | goal |\n|---|---|---|")
for figure, value, goal in rows:
    print(f"| {figure} | {value} | {goal} |")
EOF
