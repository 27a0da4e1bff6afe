#!/usr/bin/env bash
# A race played by hand in a real window under a virtual X server (xdotool moves the mouse and
# types), recorded with --record, then replayed headless and in a window with --input: the replay must end the
# same way, with the same order, finish times and positions. On the way, the name typed into
# the name field ("banana", with its a's) must not skip a level.
#
#   window_record.sh SWELL WORKDIR
#
# Exits 77 (skipped) when xvfb-run or xdotool is missing. The window steps real frame times,
# which the recording keeps, so the replay is exact however the machine kept pace.
set -euo pipefail

swell=$1
work=$2

source "$(dirname "$0")/window_game.sh"
if [[ "${3:-}" != "--inside" ]]; then
    needs_tools xvfb-run xdotool python3
    rm -rf "$work"
    mkdir -p "$work"
    rerun_in_xvfb 220 85 "$0" "$swell" "$work"
fi

start_game "$work" "$swell" --size 540x960 --seed 3 --data-dir "$work/played-data" \
    --record "$work/race.txt" --races 1 --max-seconds 60 --report "$work/played.json" \
    --log "$work/log.txt"

# start_game waits for the start screen; a field takes typing only from the frame after the
# press that focused it, and a sanitizer build under load draws few frames a second: give it
# time (the recording keeps whatever came).
sleep 2.5
# Window pixels are half the 1080 x 1920 layout's. A fresh data folder is a first launch: the
# guide is up and holds the name field above its button, at (540, 880) there; START is at
# (540, 1560).
xdotool mousemove --window "$window" 270 440 click 1
sleep 1
xdotool type --delay 150 banana
sleep 0.5
xdotool mousemove --window "$window" 270 780 click 1
# The race starts 3.9 s after the press; hold the finger from then on, swerve right and back.
sleep 4.5
xdotool mousemove --window "$window" 270 720 mousedown 1
sleep 1
for _ in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- 16 0
    sleep 0.05
done
sleep 1
for _ in 1 2 3 4 5 6; do
    xdotool mousemove_relative -- -16 0
    sleep 0.05
done
# Keep holding until the race ends and the window closes by itself (--races 1).
for _ in $(seq 1 50); do
    kill -0 "$game" 2>/dev/null || break
    sleep 1
done
xdotool mouseup 1 2>/dev/null || true

wait "$game" || { echo "FAIL: swell exited with $?" >&2; cat "$work/stdout.txt" >&2; exit 1; }
trap - EXIT
[[ -s "$work/race.txt" ]] || { echo "FAIL: no recording was written" >&2; exit 1; }
echo "recorded $(grep -c ' frame ' "$work/race.txt") frame times and" \
    "$(grep -vc -e '^#' -e ' frame ' "$work/race.txt") events"

python3 - "$work/played.json" <<'PY'
import json, sys
played = json.load(open(sys.argv[1]))
races = played["races"]
if len(races) != 1:
    sys.exit(f"FAIL: the played run holds {len(races)} races, not 1")
race = races[0]
print(f"played: {race['outcome']} on level {race['level']} as {race['player']['name']!r} in "
      f"{race['seconds']:.3f} s, order {race['order']}, {played['frames']} frames")
if race["player"]["name"] != "banana" or race["level"] != 1 or played["stored_level"] != 1:
    sys.exit("FAIL: typing the name changed the level or lost the name")
PY

# Replayed and compared the way a recorded race in tests/app/recordings is, headless and in a
# window.
bash "$(dirname "$0")/replay_recording.sh" "$swell" "$work/race.txt" "$work/played.json" \
    "$work/replay"
bash "$(dirname "$0")/replay_recording.sh" "$swell" "$work/race.txt" "$work/played.json" \
    "$work/window-replay" window
