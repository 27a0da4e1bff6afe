#!/bin/bash
# Runs every benchmark that stands behind a figure of docs/performance.md, in one go on this
# machine, and prints the figures as one table beside their goals. The two sides of each ratio
# are stepped in turn inside one process, so the machine's load falls on both alike; the
# absolute times still move with the load, which is printed with the table.
#
#   bash scripts/bench.sh [--core N] [--build OLD_BUILD] [--skip-build]
#
# This tree's ci build is (re)built first, with at most half the cores, and measured. With
# --build, a second build folder (an older commit's ci build) is measured in the same run, each
# benchmark of the old build straight before the same one of this build, and the table gets a
# column for each. The old build's own benchmark programs are run, so its bench/ folder should
# be this tree's (git checkout NEW -- bench/ in the old tree before building it); the table
# says when it is not, and leaves out the figures an old benchmark cannot give.
# --core pins the headless and physics benchmarks to one core (default: the last one).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: bash scripts/bench.sh [--core N] [--build OLD_BUILD] [--skip-build]"
    echo "  --core N        pin the headless and physics benchmarks to core N (default: the last)"
    echo "  --build DIR     also measure the ci build in DIR, side by side with this tree's"
    echo "  --skip-build    measure build/ci as it stands"
}

core=$(($(nproc) - 1))
old=
skip_build=0
while [ $# -gt 0 ]; do
    case "$1" in
    --core) core=$2; shift 2 ;;
    --build) old=$(cd "$2" && pwd); shift 2 ;;
    --skip-build) skip_build=1; shift ;;
    -h | --help) usage; exit 0 ;;
    *) usage >&2; exit 2 ;;
    esac
done

if [ "$skip_build" = 0 ]; then
    # Half the cores at most: the machine is shared, and a build that takes every core slows
    # everyone else's work (and any benchmark running beside it).
    jobs=$(($(nproc) / 2))
    [ "$jobs" -ge 1 ] || jobs=1
    cmake --preset ci >/dev/null
    cmake --build --preset ci -j"$jobs" >/dev/null
fi
new=$(cd build/ci && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

builds=(new)
[ -n "$old" ] && builds=(old new)
dir_of() { if [ "$1" = old ]; then echo "$old"; else echo "$new"; fi; }

# The commit each build was made from, and whether the old build's benchmarks are this tree's.
describe() {
    local src
    src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt" 2>/dev/null || true)
    [ -n "$src" ] && git -C "$src" rev-parse --short HEAD 2>/dev/null || echo "?"
}
same_bench=yes
if [ -n "$old" ]; then
    old_src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$old/CMakeCache.txt" 2>/dev/null || true)
    if [ -z "$old_src" ] || ! diff -rq bench "$old_src/bench" >/dev/null 2>&1; then same_bench=no; fi
fi

# NAME PROGRAM FILTER [ENV...]: runs the benchmark of each build into $out/BUILD/NAME.json,
# the old build's first. A failing run leaves no file and its figures show as "—".
run() {
    local name=$1 prog=$2 filter=$3
    shift 3
    for b in "${builds[@]}"; do
        mkdir -p "$out/$b"
        local bench
        bench="$(dir_of "$b")/bench"
        echo "running $name ($b) ..." >&2
        (cd "$bench" && env "$@" ./"$prog" --benchmark_filter="$filter" \
            --benchmark_format=json --benchmark_out="$out/$b/$name.json" \
            >/dev/null 2>"$out/$b/$name.err") || {
            echo "$name ($b) failed:" >&2
            tail -5 "$out/$b/$name.err" >&2
            rm -f "$out/$b/$name.json"
        }
    done
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run physics physics_step 'EngineOverBare' taskset -c "$core"
run headless race_headless 'level:5' taskset -c "$core"
run frame4 frame_ratio 'msaa:0/width:540' LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen
run frame2 frame_ratio 'msaa:0/width:540' LP_NUM_THREADS=2 SDL_VIDEODRIVER=offscreen
run frame4big frame_ratio 'msaa:0/width:1080' LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen
run budget frame_ratio 'GameHoldsBudget' LP_NUM_THREADS=4 SDL_VIDEODRIVER=offscreen
run process process_costs '.' LP_NUM_THREADS=4
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$out" "$(nproc)" "$core" "$load_before" "$load_after" "${builds[*]}" \
    "$(describe "$new")" "$([ -n "$old" ] && describe "$old" || echo)" "$same_bench" <<'EOF'
import json, sys, pathlib

out, cores, core, before, after, builds, new_commit, old_commit, same_bench = sys.argv[1:]
builds = builds.split()

def cases(build, name):
    path = pathlib.Path(out, build, name + ".json")
    if not path.exists():
        return {}
    data = json.loads(path.read_text())
    return {b["name"]: b for b in data["benchmarks"]
            if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred")}

def find(build, name, part):
    for key, b in cases(build, name).items():
        if part in key:
            return b
    return None

rows = []  # (figure, {build: text}, goal, verdict)
def row(figure, fn, goal="", verdict=None):
    values = {}
    for b in builds:
        try:
            values[b] = fn(b)
        except (KeyError, TypeError, ZeroDivisionError):
            values[b] = None
    try:
        said = verdict(values) if verdict else ""
    except (KeyError, TypeError, ZeroDivisionError):
        said = ""  # a figure missing from a run
    rows.append((figure, values, goal, said))

def met(ok):
    return "met" if ok else "not met"

def num(b, name, part, counter):
    c = find(b, name, part)
    return None if c is None or counter not in c else c[counter]

for racers, goal in (("1", None), ("4", 1.10), ("16", None), ("64", 1.20), ("256", None)):
    row(f"physics step, engine ÷ careful bare Bullet, {racers} racer" + ("" if racers == "1" else "s"),
        lambda b, r=racers: f"{num(b, 'physics', f'racers:{r}', 'ratio'):.2f}",
        f"≤ {goal:.2f}" if goal else "",
        (lambda v, g=goal, r=racers: met(num("new", "physics", f"racers:{r}", "ratio") <= g)) if goal else None)

def headless(b):
    c = find(b, "headless", "level:5")
    if c is None or c.get("level") != 5:
        return None  # a benchmark that does not pin the level times other levels
    return f"{c['game_per_wall']:.0f} (a race {c['race_ms']:.1f} ms)"
row("headless race, true level 5 with three robots and the pilot, game s per wall s, one pinned core",
    headless, "≥ 1,000", lambda v: met(num("new", "headless", "level:5", "game_per_wall") >= 1000))

def frame(name, counters=("race_ms", "race_p95")):
    return lambda b: " / ".join(f"{num(b, name, 'msaa:0', c):.1f}" for c in counters) + " ms"
row("race frame, 540 × 960, 4 threads, render scale 1.0, mean / p95", frame("frame4"),
    "≤ 0.75 × old's mean",
    lambda v: met(num("new", "frame4", "msaa:0", "race_ms") <= 0.75 * num("old", "frame4", "msaa:0", "race_ms"))
    if "old" in builds else "")
row("  the same, new ÷ old (means)", lambda b: (
    f"{num('new', 'frame4', 'msaa:0', 'race_ms') / num('old', 'frame4', 'msaa:0', 'race_ms'):.2f}"
    if b == "new" and "old" in builds else None))
row("race frame, 540 × 960, 2 threads, render scale 1.0, median / p95", frame("frame2", ("race_p50", "race_p95")),
    "median ≤ 20 ms", lambda v: met(num("new", "frame2", "msaa:0", "race_p50") <= 20.0))
row("race frame, 1080 × 1920, 4 threads, render scale 1.0, mean / p95", frame("frame4big"))
row("the game's own frame, 1080 × 1920, 4 threads, scale of its choice: p95 (median, mean scale)",
    lambda b: f"{num(b, 'budget', 'Budget', 'frame_p95'):.1f} ms ({num(b, 'budget', 'Budget', 'frame_p50'):.1f} ms, "
              f"{num(b, 'budget', 'Budget', 'mean_scale'):.2f})",
    "p95 ≤ 16.7 ms", lambda v: met(num("new", "budget", "Budget", "frame_p95") <= 16.7))
row("race ÷ empty frame, 540 × 960, 4 threads", lambda b: f"{num(b, 'frame4', 'msaa:0', 'race/empty'):.2f}")
row("heap allocations per race frame", lambda b: f"{num(b, 'frame4', 'msaa:0', 'race_allocs'):.1f}")
row("draw calls per race frame, world + interface",
    lambda b: f"{num(b, 'frame4', 'msaa:0', 'race_world_calls'):.0f} + {num(b, 'frame4', 'msaa:0', 'race_ui_calls'):.0f}")
row("start of the process to the end of the first frame (teardown included)",
    lambda b: f"{num(b, 'process', 'cold:0', 'process_ms'):.0f} ms (first frame {num(b, 'process', 'cold:0', 'first_frame_ms'):.0f} ms)",
    "≤ 150 ms", lambda v: met(num("new", "process", "cold:0", "process_ms") <= 150))
row("windowed peak memory, median of 5, above the bare SDL + GL program's",
    lambda b: f"{num(b, 'process', 'WindowedPeak/', 'peak_MiB') - num(b, 'process', 'BareClearAndSwap', 'peak_MiB'):.1f} MiB "
              f"({num(b, 'process', 'WindowedPeak/', 'peak_MiB'):.1f} − {num(b, 'process', 'BareClearAndSwap', 'peak_MiB'):.1f})",
    "≤ 35 MiB", lambda v: met(num("new", "process", "WindowedPeak/", "peak_MiB")
                              - num("new", "process", "BareClearAndSwap", "peak_MiB") <= 35))
row("  the same, at a fixed render scale with nothing pacing the loop, median of 3",
    lambda b: f"{num(b, 'process', 'WindowedPeakUnpaced', 'peak_MiB') - num(b, 'process', 'BareClearAndSwap', 'peak_MiB'):.1f} MiB")
def headless_peaks(b):
    p = [num(b, "process", f"HeadlessPeak/level:{n}", "peak_MiB") for n in range(1, 6)]
    return f"{min(p):.1f}–{max(p):.1f} MiB"
row("headless peak memory, levels 1–5, three races", headless_peaks, "≤ 20 MiB",
    lambda v: met(max(num("new", "process", f"HeadlessPeak/level:{n}", "peak_MiB") for n in range(1, 6)) <= 20))

print(f"\n{cores} cores; headless and physics pinned to core {core}; "
      f"load average {before} before, {after} after.")
print(f"new: {new_commit}" + (f"; old: {old_commit}" if "old" in builds else ""))
if "old" in builds and same_bench != "yes":
    print("the old build's bench/ is not this tree's: its figures come from its own benchmarks")
print()
head = " | ".join(builds)
print(f"| figure | {head} | goal | |\n|---|" + "---|" * len(builds) + "---|---|")
for figure, values, goal, verdict in rows:
    cells = " | ".join(values[b] if values[b] is not None else "—" for b in builds)
    print(f"| {figure} | {cells} | {goal} | {verdict} |")
EOF
