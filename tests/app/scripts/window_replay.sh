#!/usr/bin/env bash
# A script with its own frame times, and a recording made in a window, each replayed in a
# window and headless: every replay has the frames and the report of the run it replays.
#
#   window_replay.sh SWELL WORKDIR
#
# Runs under SDL's offscreen driver (no X server needed); exits 77 (skipped) when it gives no
# GL context here.
set -euo pipefail

swell=$1
work=$2
here=$(dirname "$0")
rm -rf "$work"
mkdir -p "$work"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null

# Uneven frames, as a busy window has them, under the pilot's play: into the race and past its
# first jumps.
cat >"$work/uneven.txt" <<'TXT'
0 frame 0.013
2 frame 0.031
5.5 frame 0.0171
9 frame 0.009
12 end
TXT
common=(--seed 4 --input "$work/uneven.txt" --autoplay)

"$swell" --size 270x480 "${common[@]}" --data-dir "$work/window-data" --record "$work/race.txt" \
    --report "$work/window.json" --log "$work/window-log.txt" >"$work/window-out.txt" 2>&1 ||
    { echo "FAIL: the window run exited with $?" >&2; cat "$work/window-out.txt" >&2; exit 1; }
if ! grep -q 'drawing with' "$work/window-log.txt"; then
    echo "SKIP: no window with a GL context here"
    cat "$work/window-out.txt"
    exit 77
fi
"$swell" --headless "${common[@]}" --data-dir "$work/headless-data" \
    --report "$work/headless.json" >"$work/headless-out.txt" 2>&1 ||
    { echo "FAIL: the headless run exited with $?" >&2; cat "$work/headless-out.txt" >&2; exit 1; }
python3 "$here/same_run.py" "$work/headless.json" "$work/window.json" "the scripted window run"

# The window's recording, in both.
bash "$here/replay_recording.sh" "$swell" "$work/race.txt" "$work/window.json" \
    "$work/replay-headless"
bash "$here/replay_recording.sh" "$swell" "$work/race.txt" "$work/window.json" \
    "$work/replay-window" window
echo "PASS"
