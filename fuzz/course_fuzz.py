#!/usr/bin/env python3
"""Mutation fuzzer of the course file reader (tools/make_courses.py), which is Python and so
out of libFuzzer's reach. Each input is a mutated course file, read as the course tool reads
one and built into its stage scene. The contract: either the stage is built and is plain JSON
(no NaN or infinity, which the game's scene reader refuses), or the tool says what is wrong
as "FILE:LINE: ..." (or "FILE: ..." for what concerns the whole file). Anything else, an
exception or an error without its place, is a finding.

    fuzz/course_fuzz.py SECONDS [--findings DIR] [--corpus DIR] [--regressions DIR] [--seed N]
    fuzz/course_fuzz.py --run FILE...        one input each, with the traceback of a finding

Prints the same stat:: lines as the libFuzzer targets; exits 1 when it found anything."""
import argparse
import hashlib
import json
import os
import random
import re
import sys
import time
import traceback

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_courses  # noqa: E402

WHERE = "fuzz.course"
PLACED = re.compile(r"^%s(:\d+)?: \S" % re.escape(WHERE))

# Words of the format, numbers at and past every limit, and characters that look like digits
# or spaces to some readers and not to others.
TOKENS = sorted(make_courses.GRAMMAR) + sorted(make_courses.LOOKS) + [
    "z=", "x=", "..", ",", "-", "=", " ", "  ", "\t", "#", "\n", "\r\n", "\r", "line", "left",
    "right", "from", "to", "narrows", "tiles=", "lanes=", "height=", "length=", "step=",
    "size=", "0", "-0", "0.0", "1", "9", "25", "1e9", "9" * 400, "0.000001", "-99999",
    "²", "٣", "١٢", "\u00a0", "\ufeff", "\x00", "\x1b", "é",
]


def mutate(rng, data):
    """One to four random edits of bytes, lines and tokens."""
    for _ in range(rng.randint(1, 4)):
        op = rng.randrange(7)
        if op == 0 and data:  # flip a byte
            i = rng.randrange(len(data))
            data = data[:i] + bytes([data[i] ^ (1 << rng.randrange(8))]) + data[i + 1:]
        elif op == 1:  # insert a token
            i = rng.randint(0, len(data))
            data = data[:i] + rng.choice(TOKENS).encode("utf-8") + data[i:]
        elif op == 2 and data:  # delete a span
            i = rng.randrange(len(data))
            data = data[:i] + data[i + rng.randint(1, 16):]
        elif op == 3:  # drop, copy or swap whole lines
            lines = data.split(b"\n")
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            choice = rng.randrange(3)
            if choice == 0:
                del lines[i]
            elif choice == 1:
                lines.insert(j, lines[i])
            else:
                lines[i], lines[j] = lines[j], lines[i]
            data = b"\n".join(lines)
        elif op == 4:  # replace a number by another
            numbers = list(re.finditer(rb"-?\d+(?:\.\d+)?", data))
            if numbers:
                m = rng.choice(numbers)
                new = rng.choice([b"0", b"-1", b"1e3", b"9" * 30, b"0.5", b"-40", b"700",
                                  str(rng.uniform(-50, 700)).encode()])
                data = data[:m.start()] + new + data[m.end():]
        elif op == 5 and data:  # a byte that is not UTF-8
            i = rng.randint(0, len(data))
            data = data[:i] + bytes([rng.choice([0x80, 0xc3, 0xe2, 0xff])]) + data[i:]
        else:  # a line of another course
            lines = data.split(b"\n")
            lines.insert(rng.randrange(len(lines) + 1),
                         rng.choice(SEED_LINES) if SEED_LINES else b"")
            data = b"\n".join(lines)
    return data


def raised(what, e):
    """A finding for an exception: its kind (type and innermost line) and its traceback."""
    frame = traceback.extract_tb(e.__traceback__)[-1]
    kind = "%s at %s:%d" % (type(e).__name__, os.path.basename(frame.filename), frame.lineno)
    return kind, "%s raised\n%s" % (what, "".join(traceback.format_exception(e)))


def run_one(data):
    """None when the contract holds; otherwise (kind of fault, what happened)."""
    try:
        course = make_courses.read_course(data, WHERE)
    except make_courses.CourseError as e:
        if not PLACED.match(str(e)):
            return "an error without FILE:LINE", "an error without FILE:LINE: %r" % str(e)
        return None
    except Exception as e:  # noqa: BLE001 - any other exception is the finding
        return raised("reading", e)
    try:
        scene = make_courses.stage_scene("level-9", course)
        json.dumps(scene, allow_nan=False)
    except Exception as e:  # noqa: BLE001
        return raised("building the stage", e)
    return None


def read_all(folder):
    out = []
    if folder and os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    out.append(f.read())
    return out


SEED_LINES = []


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("seconds", nargs="?", type=float, default=30.0)
    parser.add_argument("--run", nargs="+", metavar="FILE", help="run these inputs only")
    parser.add_argument("--findings", default=os.path.join(ROOT, "build/fuzz/findings/course"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "assets/courses"))
    parser.add_argument("--regressions", default=os.path.join(ROOT, "fuzz/regressions/course"))
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()

    if args.run:
        bad = 0
        for path in args.run:
            with open(path, "rb") as f:
                why = run_one(f.read())
            print("%s: %s" % (path, why[1] if why else "ok"))
            bad |= why is not None
        return int(bad)

    # Kept inputs that once broke the contract must hold it now.
    failed = 0
    for data in read_all(args.regressions):
        why = run_one(data)
        if why:
            print("regression still fails: %s" % why[0])
            failed += 1

    seeds = [d for d in read_all(args.corpus) if d]
    SEED_LINES.extend(line for d in seeds for line in d.split(b"\n") if line.strip())
    rng = random.Random(args.seed if args.seed is not None else os.getpid())
    os.makedirs(args.findings, exist_ok=True)
    found = set()
    runs = 0
    # A fuzzer, not a test: it runs for a span of wall time.
    end = time.monotonic() + args.seconds
    while time.monotonic() < end and len(found) < 20:
        data = mutate(rng, rng.choice(seeds))
        runs += 1
        why = run_one(data)
        if why is None:
            continue
        kind = why[0]  # one finding per kind of fault
        if kind in found:
            continue
        found.add(kind)
        name = "crash-" + hashlib.sha1(data).hexdigest()
        with open(os.path.join(args.findings, name), "wb") as f:
            f.write(data)
        print("finding %s: %s" % (name, kind))
    print("stat::number_of_executed_units: %d" % runs)
    print("stat::average_exec_per_sec:     %d" % (runs / max(args.seconds, 1e-9)))
    return 1 if found or failed else 0


if __name__ == "__main__":
    sys.exit(main())
