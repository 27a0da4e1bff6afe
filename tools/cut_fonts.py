#!/usr/bin/python3
"""Cuts the interface's two DejaVu faces down to the characters the game can show, for the
browser build's download: every character of the robots' name list and of the game's texts,
and the Latin (U+0020-U+024F), Greek (U+0370-U+03FF) and Cyrillic (U+0400-U+04FF) blocks.
Writes the cut faces to assets/fonts/ and the characters both of them draw to
engine/ui/FontCharacters.cpp, which the name field takes its characters from.

Needs fontTools (Debian: python3-fonttools) and fonts-dejavu-core. Run from anywhere:
    /usr/bin/python3 tools/cut_fonts.py [--fonts DIR]    (Debian's Python, which has fontTools)
"""
import argparse
import pathlib
import shutil
import subprocess

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
FACES = ['DejaVuSans.ttf', 'DejaVuSans-Bold.ttf']
BLOCKS = [(0x20, 0x24F), (0x370, 0x3FF), (0x400, 0x4FF)]
# Where the game's shown texts come from: the name list, the scenes and prefabs (labels), the
# configuration, and the game's and the front end's sources (texts built in code).
TEXT_SOURCES = ['assets/text/*.txt', 'assets/scenes/*.json', 'assets/prefabs/*.json',
                'assets/config/*.json', 'game/**/*.cpp', 'game/**/*.h', 'app/**/*.cpp',
                'app/**/*.h']


def shown_characters():
    chars = set()
    for lo, hi in BLOCKS:
        chars.update(range(lo, hi + 1))
    for pattern in TEXT_SOURCES:
        for f in sorted(ROOT.glob(pattern)):
            chars.update(ord(c) for c in f.read_text(encoding='utf-8') if ord(c) >= 0x20)
    return chars


def cut(source, target, chars):
    options = subset.Options()
    options.layout_features = ['*']  # kerning and the rest, for the characters kept
    options.hinting = False          # the interface rasterises outlines without hints
    options.name_IDs = ['*']         # the licence and the names stay with the font
    options.notdef_outline = True
    font = TTFont(source)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=sorted(chars))
    sub.subset(font)
    font.save(target)


def drawn(path):
    return set(TTFont(path).getBestCmap().keys())


def ranges(points):
    out = []
    for p in sorted(points):
        if out and out[-1][1] == p - 1:
            out[-1][1] = p
        else:
            out.append([p, p])
    return out


def write_table(path, points):
    rows = ['    {0x%04X, 0x%04X},' % (lo, hi) for lo, hi in ranges(points)]
    path.write_text("""// Written by tools/cut_fonts.py from the cut faces in assets/fonts: do not edit; run the tool.
#include "engine/ui/FontCharacters.h"

#include <algorithm>
#include <iterator>

namespace engine {

namespace {

struct Range {
    char32_t first, last;
};

// What both faces draw, in order; the characters of the game's texts are among them.
constexpr Range kDrawn[] = {
%s
};

}  // namespace

bool fontDraws(char32_t c) {
    const Range* r = std::upper_bound(std::begin(kDrawn), std::end(kDrawn), c,
                                      [](char32_t v, const Range& x) { return v < x.first; });
    return r != std::begin(kDrawn) && c <= std::prev(r)->last;
}

}  // namespace engine
""" % '\n'.join(rows))
    tool = shutil.which('clang-format-14') or shutil.which('clang-format')
    if tool:
        subprocess.run([tool, '-i', str(path)], check=True, cwd=ROOT)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--fonts', default='/usr/share/fonts/truetype/dejavu',
                    help="where fonts-dejavu-core's faces are")
    args = ap.parse_args()
    chars = shown_characters()
    out = ROOT / 'assets' / 'fonts'
    out.mkdir(exist_ok=True)
    both = None
    for face in FACES:
        source = pathlib.Path(args.fonts) / face
        cut(source, out / face, chars)
        got = drawn(out / face)
        missing = sorted(c for c in chars if c not in drawn(source) and c >= 0x20)
        print('%s: %d -> %d bytes, %d characters (%d asked for are not in the face)' %
              (face, source.stat().st_size, (out / face).stat().st_size, len(got), len(missing)))
        both = got if both is None else both & got
    write_table(ROOT / 'engine' / 'ui' / 'FontCharacters.cpp', both)
    print('engine/ui/FontCharacters.cpp: %d characters in %d ranges' % (len(both), len(ranges(both))))


if __name__ == '__main__':
    main()
