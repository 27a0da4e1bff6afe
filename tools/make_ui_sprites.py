#!/usr/bin/env python3
"""Draws the interface sprites: the countdown badge and the speed-lines overlay."""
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


SPRITES = {"ui/badge": badge, "ui/speed_lines": speed_lines}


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
