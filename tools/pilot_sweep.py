#!/usr/bin/env python3
"""Races the pilot over many seeds and levels and checks that every run ends with it first.

Each run is `swell --headless --autoplay --level L --races 1 --seed S --report FILE` in a data
directory of its own, at most --jobs at once. With --chain, each seed also races on from every
level to the last in one run (`--level L --races N`), as a player going on from level to level
does, so the later races start from other states of the random generator. A run passes when it
ends by itself (no warning, exit 0, within --timeout seconds of wall time) with every race's
outcome "success" and the player first in each. Prints one line per failed run and a summary;
--markdown writes the summary as a table, --json every run's result (level, seed, outcome, place, finish time, the
finishing order) for comparing two builds. The runs in KNOWN, which once went wrong, are raced
every time beside the sweep, from the level stored in their data directory as they were found.
"""
import argparse
import concurrent.futures
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def parse_span(text):
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


# Runs that once went wrong, raced every time as they were found: (stored level, seed, races).
# Seed 299 from a stored level 2 left the pilot's surfer capsized on level 4, and the run never
# ended. Level 4 alone on seed 259, and level 3 on to 5 on seed 163, lost level 4: the pilot
# swerved across a rock at z = 103 towards a clear lane on the far side.
KNOWN = [(2, 299, 3), (4, 259, 1), (3, 163, 3)]


def run_one(swell, level, seed, races, timeout, stored=False):
    with tempfile.TemporaryDirectory(prefix="swell-sweep-") as data:
        report = os.path.join(data, "report.json")
        cmd = [swell, "--headless", "--autoplay", "--races", str(races), "--seed", str(seed),
               "--data-dir", data, "--report", report]
        if stored:
            with open(os.path.join(data, "settings.json"), "w", encoding="utf-8") as f:
                json.dump({"LEVEL": level}, f)
        else:
            cmd += ["--level", str(level)]
        result = {"level": level, "seed": seed, "races": races, "stored": stored}
        try:
            done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                  timeout=timeout, text=True)
        except subprocess.TimeoutExpired:
            result.update(outcome="hung", problem=f"still running after {timeout} s")
            return result
        try:
            with open(report, encoding="utf-8") as f:
                rep = json.load(f)
        except (OSError, ValueError) as e:
            result.update(outcome="no report", problem=f"exit {done.returncode}: {e}")
            return result
    problems = []
    if done.returncode != 0:
        problems.append(f"exit {done.returncode}")
    warnings = rep.get("log", {}).get("warning", 0)
    if warnings:
        problems.append(f"{warnings} warnings")
    result["results"] = []
    raced = rep.get("races") or []
    if len(raced) < races:
        problems.append(f"{len(raced)} of {races} races")
    for race in raced:
        player = next((r for r in race.get("racers", []) if r.get("player")), {})
        one = {"level": race.get("level"), "outcome": race.get("outcome"),
               "place": player.get("place"), "seconds": player.get("finish_seconds"),
               "order": race.get("order"),
               "at": [round(player.get(k, 0.0), 2) for k in ("x", "y", "z")]}
        result["results"].append(one)
        if one["outcome"] != "success" or one["place"] != 1:
            problems.append(f"level {one['level']}: outcome {one['outcome']}, place "
                            f"{one['place']} at x, y, z = {one['at']}")
    if problems:
        result["problem"] = "; ".join(problems)
    return result


def markdown(results, levels):
    lines = ["| level | races | pilot first | failed (seed) | median win (s) | slowest win (s) |",
             "|---|---|---|---|---|---|"]
    for level in levels:
        wins, failed, count = [], [], 0
        for run in results:
            for race in run.get("results", []):
                if race["level"] != level:
                    continue
                count += 1
                if race["outcome"] == "success" and race["place"] == 1 and race["seconds"]:
                    wins.append(race["seconds"])
                else:
                    failed.append(run["seed"])
            if run["level"] == level and not run.get("results"):
                count += 1
                failed.append(run["seed"])
        wins.sort()
        mid = f"{wins[len(wins) // 2]:.2f}" if wins else "–"
        slow = f"{wins[-1]:.2f}" if wins else "–"
        names = ", ".join(str(s) for s in failed) or "none"
        lines.append(f"| {level} | {count} | {len(wins)} | {names} | {mid} | {slow} |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--swell", default=os.environ.get("SWELL") or
                        os.path.join(ROOT, "build", "ci", "swell"))
    parser.add_argument("--seeds", default="1-300", help="e.g. 1-300 or 299")
    parser.add_argument("--levels", default="1-5", help="e.g. 1-5 or 4")
    parser.add_argument("--jobs", type=int, default=4, help="runs at once (at most 6)")
    parser.add_argument("--timeout", type=float, default=120.0,
                        help="wall seconds before a run counts as hung")
    parser.add_argument("--chain", action="store_true",
                        help="also race on from each level to the last, one run per seed")
    parser.add_argument("--markdown", help="write the summary table here")
    parser.add_argument("--json", help="write every run's result here")
    args = parser.parse_args()
    seeds, levels = parse_span(args.seeds), parse_span(args.levels)
    jobs = max(1, min(6, args.jobs))
    runs = [(level, seed, 1) for level in levels for seed in seeds]
    if args.chain:
        runs += [(level, seed, levels[-1] - level + 1) for level in levels[:-1] for seed in seeds]
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        known = [pool.submit(run_one, args.swell, *r, args.timeout, True) for r in KNOWN]
        results = list(pool.map(lambda r: run_one(args.swell, *r, args.timeout), runs))
        known = [k.result() for k in known]
    failed = [r for r in known + results if "problem" in r]
    for r in failed:
        start = f"stored level {r['level']}" if r["stored"] else f"--level {r['level']}"
        print(f"{start} --races {r['races']} --seed {r['seed']}: {r['problem']}")
    for r in known:
        print(f"seed {r['seed']} from a stored level {r['level']}, --races {r['races']}: " +
              ("; ".join(f"level {x['level']} {x['outcome']}, place {x['place']}, "
                         f"{x['seconds']:.2f} s" for x in r.get("results", []) if x["seconds"])
               if "problem" not in r else r["problem"]))
    print(f"{len(results) - len([r for r in results if 'problem' in r])} of {len(results)} runs "
          f"ended with the pilot first in every race")
    if args.markdown:
        with open(args.markdown, "w", encoding="utf-8") as f:
            f.write(markdown(results, levels))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(known + results, f, indent=1)
            f.write("\n")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
