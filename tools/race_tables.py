#!/usr/bin/env python3
"""Measures the race tables of docs/courses.md and docs/robots.md and writes them there.

Every way of playing in PLAYERS races every level on every seed (levels 1-5, seeds 1-20 unless
told), one headless race each (`swell --headless --level L --races 1 --seed S` plus the mode's
flags), in a data directory of its own, at most --jobs at once. The tables then go between the
marker lines `<!-- race_tables: NAME -->` and `<!-- /race_tables -->` of the two documents
(--write), or to standard output. --json keeps every race's result, --from-json makes the
tables again from such a file without racing.

To measure another way of playing, add it to PLAYERS: it gets its rows in every table.
"""
import argparse
import concurrent.futures
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
from dataclasses import dataclass

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TITLES = {1: "Lagoon", 2: "Coral Reef", 3: "Sunset Bay", 4: "Storm Coast", 5: "Volcano Run"}


@dataclass(frozen=True)
class Player:
    name: str
    about: str   # how the documents describe it
    args: tuple  # flags beside --level, --races 1 and --seed
    script: str = None  # an --input script, if the mode plays from one
    times_robots: bool = False  # the race goes on until every robot is home (robots' table)


PLAYERS = [
    Player("pilot", "the pilot (`--autoplay`)", ("--autoplay",)),
    Player("novice", "a novice (`--autoplay novice`): holds the finger from the start, presses "
           "again when the press stopped counting or the surfer lies capsized, never steers",
           ("--autoplay", "novice")),
    Player("idle", "a player who only clicks START (`--input` of `0.5 click StartButton`)",
           ("--max-seconds", "150"), "0.5 click StartButton\n", times_robots=True),
]


def race(swell, player, level, seed):
    """One race; what the tables need of its report."""
    with tempfile.TemporaryDirectory(prefix="swell-tables-") as data:
        cmd = [swell, "--headless", "--data-dir", data, "--report", "-", "--level", str(level),
               "--races", "1", "--seed", str(seed), *player.args]
        if player.script is not None:
            path = os.path.join(data, "input.txt")
            with open(path, "w", encoding="utf-8") as f:
                f.write(player.script)
            cmd += ["--input", path]
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=900, check=True)
    r = json.loads(done.stdout)["races"][0]
    me = next(x for x in r["racers"] if x["player"])
    robots = [x for x in r["racers"] if not x["player"]]
    lead = max(robots, key=lambda x: x["z"])
    return {
        "player": player.name, "level": level, "seed": seed, "outcome": r["outcome"],
        "place": me["place"], "seconds": me["finish_seconds"] if me["finished"] else None,
        "flights": r["player"]["flights"], "flips": r["player"]["flips"],
        "robots": sorted(x["finish_seconds"] for x in robots if x["finished"]),
        # How far behind the lead robot was when the player finished, along the course.
        "lead_behind": me["z"] - lead["z"] if me["finished"] and not lead["finished"] else None,
    }


def span(values, digits=1):
    """'median (fastest-slowest)' of a list of numbers, or a dash."""
    if not values:
        return "–"
    med = statistics.median(values)
    lo, hi = min(values), max(values)
    return f"{med:.{digits}f} ({lo:.{digits}f}–{hi:.{digits}f})"


def places_table(runs):
    lines = ["| player | level | races | 1st | 2nd | 3rd | 4th | player home | player's time, s "
             "| flights / flips | lead robot behind, m |",
             "|---|---|---|---|---|---|---|---|---|---|---|"]
    for player in PLAYERS:
        for level in TITLES:
            mine = [x for x in runs if x["player"] == player.name and x["level"] == level]
            if not mine:
                continue
            count = [sum(1 for x in mine if x["place"] == p) for p in range(1, 5)]
            home = [x["seconds"] for x in mine if x["seconds"] is not None]
            flights = statistics.median(x["flights"] for x in mine)
            flips = statistics.median(x["flips"] for x in mine)
            behind = [x["lead_behind"] for x in mine if x["lead_behind"] is not None]
            lines.append(f"| {player.name} | {level} {TITLES[level]} | {len(mine)} | "
                         f"{' | '.join(map(str, count))} | {len(home)} | "
                         f"{span(home, 2)} | {flights:g} / {flips:g} | {span(behind)} |")
    return "\n".join(lines)


def robots_table(runs):
    lines = ["| player | level | first robot, s | second | third | robots not home |",
             "|---|---|---|---|---|---|"]
    for player in (p for p in PLAYERS if p.times_robots):
        for level in TITLES:
            mine = [x for x in runs if x["player"] == player.name and x["level"] == level]
            if not mine:
                continue
            cells = [span([x["robots"][k] for x in mine if len(x["robots"]) > k])
                     for k in range(3)]
            missing = sum(3 - len(x["robots"]) for x in mine)
            lines.append(f"| {player.name} | {level} {TITLES[level]} | {' | '.join(cells)} | "
                         f"{missing} |")
    return "\n".join(lines)


def field_table(runs):
    lines = ["| player | levels | races | 1st | 2nd | 3rd | 4th | player home | robots not home |",
             "|---|---|---|---|---|---|---|---|---|"]
    for player in PLAYERS:
        mine = [x for x in runs if x["player"] == player.name]
        if not mine:
            continue
        levels = sorted({x["level"] for x in mine})
        count = [sum(1 for x in mine if x["place"] == p) for p in range(1, 5)]
        home = sum(1 for x in mine if x["seconds"] is not None)
        # A robot still out is only a fault where the race waits for every robot.
        stalled = (f"{sum(3 - len(x['robots']) for x in mine)}" if player.times_robots else "–")
        lines.append(f"| {player.name} | {levels[0]}–{levels[-1]} | {len(mine)} | "
                     f"{' | '.join(map(str, count))} | {home} | {stalled} |")
    return "\n".join(lines)


def contest_table(runs):
    """Per level, how the three kinds of player fare against the robots: the pilot's wins, the
    fastest robot's time (player idle) over the pilot's on the same seed, the novice's places
    and the idle player's last places."""
    lines = ["| level | pilot 1st | fastest robot / pilot, median (max) | novice 1st | "
             "novice 2nd–4th | idle last | robots not home (idle) |",
             "|---|---|---|---|---|---|---|"]

    def of(name, level):
        return {x["seed"]: x for x in runs if x["player"] == name and x["level"] == level}

    for level in TITLES:
        pilot, novice, idle = of("pilot", level), of("novice", level), of("idle", level)
        if not (pilot or novice or idle):
            continue
        ratios = [idle[s]["robots"][0] / pilot[s]["seconds"] for s in pilot
                  if s in idle and idle[s]["robots"] and pilot[s]["seconds"]]
        ratio = f"{statistics.median(ratios):.2f} ({max(ratios):.2f})" if ratios else "–"
        first = sum(1 for x in novice.values() if x["place"] == 1)
        last = sum(1 for x in idle.values() if x["place"] == 4)
        missing = sum(3 - len(x["robots"]) for x in idle.values())
        lines.append(f"| {level} {TITLES[level]} | "
                     f"{sum(1 for x in pilot.values() if x['place'] == 1)} of {len(pilot)} | "
                     f"{ratio} | {first} of {len(novice)} | {len(novice) - first} of "
                     f"{len(novice)} | {last} of {len(idle)} | {missing} |")
    return "\n".join(lines)


def tables(runs, seeds):
    note = (f"Seeds {seeds[0]}–{seeds[-1]}, one race each; times are game seconds from the race\n"
            f"start, as median (fastest–slowest). Made by `tools/race_tables.py`.")
    return {
        "places": note + "\n\n" + places_table(runs),
        "robots": note + "\n\n" + robots_table(runs),
        "field": note + "\n\n" + field_table(runs),
        "contest": note + "\n\n" + contest_table(runs),
    }


MARK = re.compile(r"(<!-- race_tables: (\w+) -->\n).*?(<!-- /race_tables -->)", re.S)


def write_into(path, made):
    with open(path, encoding="utf-8") as f:
        text = f.read()
    names = []

    def fill(m):
        names.append(m.group(2))
        if m.group(2) not in made:
            raise SystemExit(f"{path}: no table called {m.group(2)!r}")
        return m.group(1) + made[m.group(2)] + "\n" + m.group(3)

    text = MARK.sub(fill, text)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return names


def parse_span(text):
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--swell", default=os.environ.get("SWELL") or
                        os.path.join(ROOT, "build", "ci", "swell"))
    parser.add_argument("--seeds", default="1-20")
    parser.add_argument("--levels", default="1-5")
    parser.add_argument("--players", default=",".join(p.name for p in PLAYERS),
                        help="which of the ways of playing to race, by name")
    parser.add_argument("--jobs", type=int, default=4, help="races at once (at most 6)")
    parser.add_argument("--json", help="write every race's result here")
    parser.add_argument("--from-json", help="make the tables from this file instead of racing")
    parser.add_argument("--write", action="store_true",
                        help="put the tables into docs/courses.md and docs/robots.md")
    args = parser.parse_args()
    seeds = parse_span(args.seeds)
    if args.from_json:
        with open(args.from_json, encoding="utf-8") as f:
            runs = json.load(f)
        seeds = sorted({x["seed"] for x in runs})
    else:
        wanted = set(args.players.split(","))
        unknown = wanted - {p.name for p in PLAYERS}
        if unknown:
            parser.error(f"no such player: {', '.join(sorted(unknown))}")
        todo = [(p, level, seed) for p in PLAYERS if p.name in wanted
                for level in parse_span(args.levels) for seed in seeds]
        with concurrent.futures.ThreadPoolExecutor(max(1, min(6, args.jobs))) as pool:
            runs = list(pool.map(lambda t: race(args.swell, *t), todo))
    if args.json:
        with open(args.json, "w", encoding="utf-8") as f:
            json.dump(runs, f, indent=1)
            f.write("\n")
    made = tables(runs, seeds)
    if args.write:
        for doc in ("courses.md", "robots.md"):
            names = write_into(os.path.join(ROOT, "docs", doc), made)
            print(f"docs/{doc}: {', '.join(names) or 'no marker lines'}")
    else:
        for name, table in made.items():
            print(f"<!-- race_tables: {name} -->\n{table}\n<!-- /race_tables -->\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
