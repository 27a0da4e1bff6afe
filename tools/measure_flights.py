#!/usr/bin/env python3
"""Measures the flight off every wave of every course and writes assets/courses/level-N.flights.

The pilot races each level headless; for each of its take-offs the file gives where it left the
wave, its speed, nose-up pitch and spin rate, how many physics steps it stayed in the air, and
what the flight laws make of that flight: the landing angle with the finger up all the way, with
it held all the way, and which counts of held steps (hold first, then lift) land within 90
degrees. The spin rate carries over from flight to flight, so the windows move as a race goes on.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_courses  # noqa: E402

TOP_RATE = 15.0  # MaxRotateSpeed of the player's surfer


def spin(rate, hold, steps):
    total = 0.0
    for i in range(steps):
        rate = rate + (TOP_RATE - rate) * 0.04 if i < hold else rate * 0.98
        total += rate
    return total


def off_course(pitch):
    a = pitch % 360.0
    return 360.0 - a if a > 180.0 else a


def windows(ok):
    """[True, True, False, True] -> "0-1, 3"."""
    out, start = [], None
    for i, good in enumerate(ok + [False]):
        if good and start is None:
            start = i
        if not good and start is not None:
            out.append("%d" % start if i - 1 == start else "%d-%d" % (start, i - 1))
            start = None
    return ", ".join(out) or "none"


def measure(swell, level, seed):
    with tempfile.TemporaryDirectory() as data:
        run = subprocess.run([swell, "--headless", "--autoplay", "--level", str(level),
                              "--races", "1", "--max-seconds", "150", "--seed", str(seed),
                              "--data-dir", data, "--report", "-"],
                             check=True, capture_output=True, text=True)
    return json.loads(run.stdout)["races"][0]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, ".."))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--swell", default=os.environ.get("SWELL") or
                        make_courses.default_swell(root), help="the swell executable")
    parser.add_argument("--courses", default=os.path.join(root, "assets", "courses"))
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("levels", nargs="*", type=int, default=[1, 2, 3, 4, 5])
    args = parser.parse_args()
    for level in args.levels:
        name = "level-%d" % level
        with open(os.path.join(args.courses, name + ".course")) as f:
            course = make_courses.parse_course(f.read(), name + ".course")
        crests = [(w.num("z") + w.num("length"), w) for w in course.of("wave")]
        race = measure(args.swell, level, args.seed)
        lines = ["# Flights off the waves of %s, measured by tools/measure_flights.py: the pilot "
                 "on seed %d, %s in %.1f s." % (name, args.seed, race["outcome"], race["seconds"]),
                 "# 50 physics steps a second. pitch: nose up at take-off; rate: spin rate at "
                 "take-off (degrees a step);",
                 "# up / held: landing angle with the finger up / down all the way; land with: "
                 "held steps, then lifted, that land within 90.",
                 "# wave                          take-off z  speed  pitch  rate  steps  "
                 "landed  up    held  land with"]
        for f in race["player_flights"]:
            wave = max((c for c in crests if c[0] <= f["z"] + 1), default=(0, None),
                       key=lambda c: c[0])[1]
            steps = f.get("steps", 0)
            up = off_course(f["pitch"] + spin(f["rate"], 0, steps))
            held = off_course(f["pitch"] + spin(f["rate"], steps, steps))
            ok = [off_course(f["pitch"] + spin(f["rate"], m, steps)) <= 90 for m in
                  range(steps + 1)]
            what = ("wave z=%g height=%g length=%g" % (wave.num("z"), wave.num("height"),
                                                       wave.num("length"))) if wave else "?"
            lines.append("%-32s %9.1f %6.1f %6.1f %5.1f %6d %6.0f %5.0f %5.0f  %s" % (
                what, f["z"], f["speed"], f["pitch"], f["rate"], steps, f.get("landing", -1),
                up, held, windows(ok)))
        path = os.path.join(args.courses, name + ".flights")
        with open(path, "w") as out:
            out.write("\n".join(lines) + "\n")
        print(os.path.relpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main())
