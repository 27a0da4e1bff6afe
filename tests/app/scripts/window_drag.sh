#!/usr/bin/env bash
# A real window under a virtual X server, played with xdotool: press start, put the finger down
# in the lower half after GO!, and either drag it sideways ("drag") or keep it still ("hold");
# the run's report must then show the surfer moved to the right, or still in the middle.
#
#   window_drag.sh SWELL WORKDIR drag|hold
#
# Exits 77 (skipped) when xvfb-run or xdotool is missing. Without --input the game steps real
# frame times, so its clock keeps pace with the wall clock that the waits below go by; should
# the machine be too slow for that, the finger lands during the countdown instead, where
# dragging steers all the same.
set -euo pipefail

swell=$1
work=$2
mode=$3
case "$mode" in
    drag | hold) ;;
    *) echo "mode must be drag or hold, not '$mode'" >&2; exit 2 ;;
esac

source "$(dirname "$0")/window_game.sh"
if [[ "${4:-}" != "--inside" ]]; then
    needs_tools xvfb-run xdotool
    rm -rf "$work"
    mkdir -p "$work"
    # Distinct first display numbers, so that the two modes run side by side under ctest -j.
    first=$([[ "$mode" == drag ]] && echo 90 || echo 95)
    rerun_in_xvfb 60 "$first" "$0" "$swell" "$work" "$mode"
fi

start_game "$work" "$swell" --size 540x960 --seed 1 --data-dir "$work/data" \
    --report "$work/report.json" --max-seconds 10 --log "$work/log.txt"
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

# Window pixels are half the 1080 x 1920 layout's: START sits at (540, 1560) there.
xdotool mousemove --window "$window" 270 780
sleep 0.3
# A press held for a moment, as a finger does: a slow build (a sanitizer's, under load) draws
# a few frames a second, and a click within one frame would be down and up in the same frame.
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
# GO! shows 3 s after the press and the race starts at 3.9 s.
sleep 5
xdotool mousemove --window "$window" 200 720 mousedown 1
sleep 0.3
# Eight steps of 20 window pixels (40 in the layout, one metre across the course each), slow
# enough that every step gets a physics step of its own. The hold run keeps the finger still.
for _ in 1 2 3 4 5 6 7 8; do
    [[ "$mode" == drag ]] && xdotool mousemove_relative -- 20 0
    sleep 0.1
done
sleep 0.5
xdotool mouseup 1

wait "$game" || { echo "FAIL: swell exited with $?" >&2; cat "$work/stdout.txt" >&2; exit 1; }
trap - EXIT

# The report is indented JSON with sorted keys: the player's "x" follows its "player": true.
x=$(awk '/"player": true/ { p = 1 } p && /"x":/ { gsub(/[",]/, "", $2); print $2; exit }' \
    "$work/report.json")
if [[ -z "$x" ]]; then
    echo "FAIL: no player position in $work/report.json" >&2
    exit 1
fi
echo "player x after the run: $x"
if [[ "$mode" == drag ]]; then
    awk -v x="$x" 'BEGIN { exit !(x > 1.0) }' || { echo "FAIL: a drag to the right left x at $x" >&2; exit 1; }
else
    awk -v x="$x" 'BEGIN { exit !(x > -0.5 && x < 0.5) }' || { echo "FAIL: a still finger moved x to $x" >&2; exit 1; }
fi
echo "PASS"
