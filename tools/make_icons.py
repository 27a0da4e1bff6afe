#!/usr/bin/env python3
"""Draws the installed game's icons: a curling wave over a sunset sky, in the sizes the web
app manifest lists (icon-192.png, icon-512.png)."""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import write_png  # noqa: E402

SIZES = (192, 512)
SKY_TOP = (255, 170, 90)
SKY_LOW = (255, 220, 150)
SEA = (8, 110, 200)
DEEP = (10, 60, 140)
FOAM = (245, 250, 255)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def pixel_of(size):
    def pixel(x, y):
        u, v = x / size, y / size
        # The wave's crest: a swell that rises to the right and curls over.
        crest = 0.62 - 0.22 * math.sin(math.pi * min(1.0, u * 1.1)) * (0.4 + 0.6 * u)
        if v < crest - 0.025:
            c = mix(SKY_TOP, SKY_LOW, v / max(crest, 1e-3))
        elif v < crest + 0.02:
            c = FOAM
        else:
            c = mix(SEA, DEEP, (v - crest) / max(1.0 - crest, 1e-3))
        # The sun, low over the sea.
        if math.hypot(u - 0.3, v - 0.33) < 0.11 and v < crest - 0.025:
            c = (255, 245, 210)
        return (*c, 255)
    return pixel


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out", help="folder to write the icons into")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        write_png(os.path.join(args.out, f"icon-{size}.png"), size, size, pixel_of(size))


if __name__ == "__main__":
    main()
