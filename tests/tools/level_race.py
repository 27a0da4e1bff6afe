#!/usr/bin/env python3
"""One level raced headless by the pilot on several seeds: it must win every time, with flights
and flips in its report and no error or stage warning in the log.

usage: level_race.py SWELL LEVEL WORKDIR [SEED ...]"""
import json
import os
import shutil
import subprocess
import sys


def main():
    swell, level, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    seeds = [int(s) for s in sys.argv[4:]] or [1, 2, 3]
    faults = []
    for seed in seeds:
        data = os.path.join(work, "seed-%d" % seed)
        shutil.rmtree(data, ignore_errors=True)
        os.makedirs(data)
        log = os.path.join(data, "run.log")
        run = subprocess.run([swell, "--headless", "--autoplay", "--level", str(level),
                              "--races", "1", "--max-seconds", "150", "--seed", str(seed),
                              "--data-dir", data, "--log", log, "--report", "-"],
                             capture_output=True, text=True)
        where = "level %d, seed %d" % (level, seed)
        if run.returncode != 0:
            faults.append("%s: exit %d: %s" % (where, run.returncode, run.stderr.strip()))
            continue
        report = json.loads(run.stdout)
        race = report["races"][0] if report["races"] else {}
        player = race.get("player", {})
        print("%s: %s in %.1f s, place %s, %s flights, %s flips, %s crash landings" % (
            where, race.get("outcome"), race.get("seconds", 0), player.get("place"),
            player.get("flights"), player.get("flips"), player.get("crash_landings")))
        if race.get("outcome") != "success" or player.get("place") != 1:
            pos = next((r for r in race.get("racers", []) if r.get("player")), {})
            faults.append("%s: %s, place %s, the pilot stopped at x=%.1f z=%.1f" % (
                where, race.get("outcome"), player.get("place"), pos.get("x", 0), pos.get("z", 0)))
        if not player.get("flights") or not player.get("flips"):
            faults.append("%s: no flights or no flips in the pilot's report" % where)
        # Winning the last level starts the game over at level 1.
        if race.get("outcome") == "success" and report["stored_level"] != level % 5 + 1:
            faults.append("%s: level %d stored after the win" % (where, report["stored_level"]))
        if report["log"]["error"]:
            faults.append("%s: %d errors logged" % (where, report["log"]["error"]))
        with open(log) as f:
            if "no stage scene" in f.read():
                faults.append("%s: a stage was missing" % where)
    for f in faults:
        print("FAIL " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
