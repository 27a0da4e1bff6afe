#!/usr/bin/env bash
# Replays a recorded run (swell --record) headless, or in a window, and compares its report with
# the report of the run that was recorded: the same races (outcome, order, times, positions),
# scenes, stored level and frame count.
#
#   replay_recording.sh SWELL RECORDING EXPECTED_REPORT WORKDIR [window]
#
# A window replay needs a display (an X server, or SDL_VIDEODRIVER=offscreen).
# The recording's header gives the seed and the values stored when the run began; the replay
# starts from a data directory that holds just those.
set -euo pipefail

swell=$1
recording=$2
expected=$3
work=$4
mode=${5:-headless}
where=(--headless)
[[ "$mode" == "window" ]] && where=(--size 270x480)
rm -rf "$work"
mkdir -p "$work/data"

seed=$(awk '$1 == "#" && $2 == "seed" { print $3; exit }' "$recording")
[[ -n "$seed" ]] || { echo "FAIL: $recording has no '# seed' line" >&2; exit 1; }
awk 'BEGIN { printf "{" }
     $1 == "#" && $2 == "stored" { printf "%s\"%s\": %s", (n++ ? ", " : ""), $3, $4 }
     END { print "}" }' "$recording" >"$work/data/settings.json"

ALSOFT_DRIVERS=null "$swell" "${where[@]}" --seed "$seed" --data-dir "$work/data" --input "$recording" \
    --report "$work/replayed.json" --log "$work/log.txt" >"$work/stdout.txt" 2>&1 ||
    { echo "FAIL: the replay exited with $?" >&2; cat "$work/stdout.txt" >&2; exit 1; }

if [[ "$mode" == window ]] && ! grep -q 'drawing with' "$work/log.txt"; then
    echo "FAIL: the window replay drew nothing (no window?)" >&2
    cat "$work/stdout.txt" >&2
    exit 1
fi

python3 "$(dirname "$0")/same_run.py" "$expected" "$work/replayed.json" "the $mode replay"
echo "PASS ($mode replay)"
