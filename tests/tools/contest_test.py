#!/usr/bin/env python3
"""The contest on every level, seeds 1-4: the pilot wins every race and the fastest robot (the
player idle) finishes within 1.25 times the pilot's time; a novice wins level 1 at least 3 times
of 4 and loses level 5 every time; an idle player is last and all three robots finish.

    contest_test.py SWELL

The same races as tools/race_tables.py, whose tables of 20 seeds stand in docs/robots.md."""
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import race_tables  # noqa: E402

SEEDS = (1, 2, 3, 4)
LEVELS = (1, 2, 3, 4, 5)
BOUND = 1.25


def main():
    swell = sys.argv[1]
    players = {p.name: p for p in race_tables.PLAYERS}
    todo = [(name, level, seed) for name in ("pilot", "novice", "idle") for level in LEVELS
            for seed in SEEDS]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        runs = list(pool.map(lambda t: race_tables.race(swell, players[t[0]], t[1], t[2]), todo))
    got = {(x["player"], x["level"], x["seed"]): x for x in runs}
    faults = []
    for level in LEVELS:
        for seed in SEEDS:
            pilot, idle = got["pilot", level, seed], got["idle", level, seed]
            where = "level %d seed %d" % (level, seed)
            if pilot["place"] != 1:
                faults.append("%s: the pilot came %s" % (where, pilot["place"]))
            if len(idle["robots"]) != 3:
                faults.append("%s: %d robots not home with the player idle"
                              % (where, 3 - len(idle["robots"])))
            elif pilot["seconds"] and idle["robots"][0] > BOUND * pilot["seconds"]:
                faults.append("%s: the fastest robot took %.2f s, over %.2f times the pilot's %.2f"
                              % (where, idle["robots"][0], BOUND, pilot["seconds"]))
            if idle["place"] != 4:
                faults.append("%s: the idle player came %s" % (where, idle["place"]))
    wins = [got["novice", 1, s]["place"] == 1 for s in SEEDS]
    if sum(wins) < 3:
        faults.append("level 1: the novice won %d of %d" % (sum(wins), len(SEEDS)))
    for s in SEEDS:
        if got["novice", 5, s]["place"] == 1:
            faults.append("level 5 seed %d: the novice won" % s)
    for f in faults:
        print("FAIL: " + f)
    print("%d races, %d faults" % (len(runs), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
