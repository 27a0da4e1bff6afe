#!/usr/bin/env bash
# Replays a recorded run (swell --record) headless and compares its report with the report of
# the run that was recorded: the same races (outcome, order, times, positions), scenes, stored
# level and frame count.
#
#   replay_recording.sh SWELL RECORDING EXPECTED_REPORT WORKDIR
#
# The recording's header gives the seed and the values stored when the run began; the replay
# starts from a data directory that holds just those.
set -euo pipefail

swell=$1
recording=$2
expected=$3
work=$4
rm -rf "$work"
mkdir -p "$work/data"

seed=$(awk '$1 == "#" && $2 == "seed" { print $3; exit }' "$recording")
[[ -n "$seed" ]] || { echo "FAIL: $recording has no '# seed' line" >&2; exit 1; }
awk 'BEGIN { printf "{" }
     $1 == "#" && $2 == "stored" { printf "%s\"%s\": %s", (n++ ? ", " : ""), $3, $4 }
     END { print "}" }' "$recording" >"$work/data/settings.json"

"$swell" --headless --seed "$seed" --data-dir "$work/data" --input "$recording" \
    --report "$work/replayed.json" >"$work/stdout.txt" 2>&1 ||
    { echo "FAIL: the replay exited with $?" >&2; cat "$work/stdout.txt" >&2; exit 1; }

python3 - "$expected" "$work/replayed.json" <<'PY'
import json, sys
played, replayed = (json.load(open(p)) for p in sys.argv[1:3])
keys = ("races", "scenes", "stored_level", "frames", "game_seconds")
different = [k for k in keys if played.get(k) != replayed.get(k)]
for k in different:
    print(f"recorded {k}: {json.dumps(played.get(k))}", file=sys.stderr)
    print(f"replayed {k}: {json.dumps(replayed.get(k))}", file=sys.stderr)
if different:
    sys.exit("FAIL: the replay differs in " + ", ".join(different))
for race in replayed["races"]:
    print(f"{race['outcome']} on level {race['level']} in {race['seconds']:.3f} s, "
          f"order {race['order']}")
PY
echo "PASS"
