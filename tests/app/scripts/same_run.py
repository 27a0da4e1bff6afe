#!/usr/bin/env python3
"""Compares two run reports (swell --report) as a replay must match: the same races (outcome,
order, times, positions), scenes, stored level, frame count and game time.

    same_run.py EXPECTED_REPORT REPORT [WHAT]

Prints each race of REPORT; exits non-zero naming what differs."""
import json
import sys

KEYS = ("races", "scenes", "stored_level", "frames", "game_seconds")

expected, got = (json.load(open(p)) for p in sys.argv[1:3])
what = sys.argv[3] if len(sys.argv) > 3 else "the replay"
different = [k for k in KEYS if expected.get(k) != got.get(k)]
for k in different:
    print(f"expected {k}: {json.dumps(expected.get(k))}", file=sys.stderr)
    print(f"{what} {k}: {json.dumps(got.get(k))}", file=sys.stderr)
if different:
    sys.exit(f"FAIL: {what} differs in " + ", ".join(different))
for race in got["races"]:
    print(f"{what}: {race['outcome']} on level {race['level']} in {race['seconds']:.3f} s, "
          f"order {race['order']}")
print(f"{what}: {got['frames']} frames, {got['game_seconds']:.3f} s")
