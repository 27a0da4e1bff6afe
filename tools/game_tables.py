#!/usr/bin/env python3
"""The game's tag and layer tables, read from the C++ headers that define them
(game/core/Tags.h and game/core/Layers.h), so that the content tools and the game agree.

As a module: tags() gives {constant: tag}, layers() gives {constant: layer number}.
As a program: prints both tables as JSON, or with --check compares them against the JSON that
another program (the C++ side of the same tables) prints."""
import argparse
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

_TAG = re.compile(r'^inline constexpr const char\* (k\w+) = "([^"\\]*)";')
_LAYER = re.compile(r"^inline constexpr int (k\w+) = (\d+);")
_ALL = re.compile(r"inline constexpr [\w: *]+ kAll\[\] = \{([^}]*)\};")


def _read(header, prefix, pattern, convert):
    path = os.path.join(ROOT, "game", "core", header)
    where = os.path.relpath(path)
    with open(path, encoding="utf-8") as f:
        source = f.read()
    table = {}
    for number, line in enumerate(source.splitlines(), 1):
        text = line.strip()
        if not text.startswith(prefix) or "kAll[]" in text:
            continue
        # Every constant of the table starts with the prefix; one the pattern misses is an
        # error, not a tag the tools silently do not know.
        m = pattern.match(text)
        if not m:
            raise SystemExit("%s:%d: cannot read this line of the table: %s"
                             % (where, number, text))
        if m.group(1) in table:
            raise SystemExit("%s:%d: %s defined twice" % (where, number, m.group(1)))
        table[m.group(1)] = convert(m.group(2))
    # The game walks kAll; it must name every constant, or the two sides would differ.
    m = _ALL.search(" ".join(source.split()))
    listed = re.findall(r"k\w+", m.group(1)) if m else None
    if listed != list(table):
        raise SystemExit("%s: kAll must list every constant in order: %s, has %s"
                         % (where, list(table), listed))
    return table


def tags():
    """{constant name: tag text}, in the header's order."""
    return _read("Tags.h", "inline constexpr const char*", _TAG, str)


def layers():
    """{constant name: layer number}, in the header's order."""
    return _read("Layers.h", "inline constexpr int", _LAYER, int)


def tables():
    """Both tables as the game lists them: the tag texts and the layer numbers, in order."""
    return {"tags": list(tags().values()), "layers": list(layers().values())}


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", metavar="PROGRAM",
                        help="run PROGRAM, which prints the tables as JSON, and fail unless it "
                             "prints exactly what the headers hold")
    args = parser.parse_args()
    mine = tables()
    if not args.check:
        json.dump(mine, sys.stdout, indent=2)
        print()
        return 0
    theirs = json.loads(subprocess.run([args.check], check=True, capture_output=True,
                                       text=True).stdout)
    if theirs != mine:
        print("the tools read %s\nthe game has %s" % (json.dumps(mine), json.dumps(theirs)),
              file=sys.stderr)
        return 1
    print("tag and layer tables agree")
    return 0


if __name__ == "__main__":
    sys.exit(main())
