#!/usr/bin/env python3
"""Draws the interface sprites: the countdown badge, the speed-lines overlay and the icons."""
import argparse
import math
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import write_png  # noqa: E402


def badge(size=256):
    """An orange disc with a white rim. The countdown fades its image colour to clear white and
    back to opaque white, so the colour has to live in the sprite, not in the image tint."""
    r_out = size / 2 - 2
    r_ring = r_out - 14
    c = size / 2

    def pixel(x, y):
        d = math.hypot(x + 0.5 - c, y + 0.5 - c)
        alpha = max(0.0, min(1.0, r_out - d + 0.5)) * 255  # anti-aliased outer edge
        if d > r_ring + 0.5:
            return (255, 255, 255, alpha)
        shade = 1.0 - 0.25 * (y / size)  # light from above
        ring = max(0.0, min(1.0, d - r_ring + 0.5))
        base = (255 * shade, 128 * shade, 24 * shade)
        return tuple(b + (255 - b) * ring for b in base) + (alpha,)
    return size, size, pixel


def speed_lines(width=270, height=480, count=90, seed=7):
    """White streaks pointing at the screen centre, densest at the edges, clear in the middle."""
    rng = random.Random(seed)
    streaks = [(rng.uniform(0, 2 * math.pi), rng.uniform(0.006, 0.016), rng.uniform(0.6, 0.95))
               for _ in range(count)]
    cx, cy = width / 2, height / 2

    def pixel(x, y):
        # Measured in screen-relative units, so the clear middle is an ellipse fitting the screen.
        dx, dy = (x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy
        radius = math.hypot(dx, dy)
        angle = math.atan2(dy, dx)
        alpha = 0.0
        for a, half_width, start in streaks:
            if radius < start:
                continue
            diff = abs((angle - a + math.pi) % (2 * math.pi) - math.pi)
            w = half_width * (1.0 + 2.0 * (radius - start))
            if diff < w:
                fade = min(1.0, (radius - start) / 0.15)
                alpha = max(alpha, (1.0 - diff / w) * fade)
        return (255, 255, 255, alpha * 255)
    return width, height, pixel


def _coverage(inside, x, y, samples=4):
    """How much of pixel (x, y) the shape `inside(px, py)` covers, from a grid of samples."""
    hits = 0
    for i in range(samples):
        for j in range(samples):
            hits += inside(x + (i + 0.5) / samples, y + (j + 0.5) / samples)
    return hits / (samples * samples)


def _icon(inside, size=128):
    """A white icon on clear: the button's round face behind it gives the colour."""
    def pixel(x, y):
        return (255, 255, 255, 255 * _coverage(lambda px, py: inside(px / size, py / size), x, y))
    return size, size, pixel


def _speaker(u, v):
    """A speaker facing right, in unit coordinates (0..1, y down)."""
    box = 0.18 <= u <= 0.34 and 0.38 <= v <= 0.62
    cone = 0.34 <= u <= 0.54 and abs(v - 0.5) <= 0.12 + (u - 0.34) * 1.25
    return box or cone


def sound_on():
    def inside(u, v):
        r = math.hypot(u - 0.52, v - 0.5)
        waves = u > 0.6 and any(abs(r - ring) < 0.035 for ring in (0.16, 0.28)) and \
            abs(v - 0.5) < (u - 0.52) * 1.1
        return _speaker(u, v) or waves
    return _icon(inside)


def sound_off():
    def inside(u, v):
        # A cross where the waves would be.
        a, b = u - 0.73, v - 0.5
        cross = abs(a) < 0.13 and abs(b) < 0.13 and (abs(a - b) < 0.05 or abs(a + b) < 0.05)
        return _speaker(u, v) or cross
    return _icon(inside)


def pause():
    return _icon(lambda u, v: 0.28 <= v <= 0.72 and (0.3 <= u <= 0.43 or 0.57 <= u <= 0.7))


SPRITES = {"ui/badge": badge, "ui/speed_lines": speed_lines, "ui/sound_on": sound_on,
           "ui/sound_off": sound_off, "ui/pause": pause}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Write the interface sprites (%s) as RGBA PNG files." % ", ".join(SPRITES))
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sprites"),
                        help="sprites folder (default: assets/sprites)")
    args = parser.parse_args()
    for name, make in SPRITES.items():
        path = os.path.join(args.out, name + ".png")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        write_png(path, *make())
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
