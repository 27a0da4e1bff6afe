#!/usr/bin/env python3
"""Draws the racers' flag sprites (flag/0 ... flag/12) as small PNG pictures."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pngwrite import write_png  # noqa: E402

WIDTH, HEIGHT = 64, 40

RED = (214, 40, 40)
WHITE = (250, 250, 250)
BLUE = (30, 80, 180)
NAVY = (20, 40, 110)
YELLOW = (252, 209, 22)
GREEN = (0, 150, 70)
ORANGE = (255, 136, 30)
BLACK = (30, 30, 30)
TEAL = (0, 150, 150)
SKY = (90, 170, 235)
PURPLE = (120, 60, 170)


def horizontal(*bands):
    return lambda x, y: bands[min(len(bands) - 1, y * len(bands) // HEIGHT)]


def vertical(*bands):
    return lambda x, y: bands[min(len(bands) - 1, x * len(bands) // WIDTH)]


def nordic(field, cross, inner=None):
    # Cross shifted toward the hoist, optionally with a thinner inner cross.
    cx, cy = 22, HEIGHT // 2

    def pick(x, y):
        if inner and (abs(x - cx) < 3 or abs(y - cy) < 3):
            return inner
        if abs(x - cx) < 6 or abs(y - cy) < 6:
            return cross
        return field
    return pick


def centred_cross(field, cross):
    def pick(x, y):
        inside = abs(x - WIDTH // 2) < 14 and abs(y - HEIGHT // 2) < 14
        if inside and (abs(x - WIDTH // 2) < 4 or abs(y - HEIGHT // 2) < 4):
            return cross
        return field
    return pick


def disc(field, dot, radius=11):
    def pick(x, y):
        dx, dy = x + 0.5 - WIDTH / 2, y + 0.5 - HEIGHT / 2
        return dot if dx * dx + dy * dy < radius * radius else field
    return pick


def diagonal(upper, lower):
    return lambda x, y: upper if x * HEIGHT + y * WIDTH < WIDTH * HEIGHT else lower


def diamond(field, shape, centre):
    def pick(x, y):
        d = abs(x + 0.5 - WIDTH / 2) / (WIDTH / 2 - 4) + abs(y + 0.5 - HEIGHT / 2) / (HEIGHT / 2 - 3)
        if d < 0.45:
            return centre
        return shape if d < 1.0 else field
    return pick


def chevron(point, upper, lower):
    def pick(x, y):
        if x < (HEIGHT / 2 - abs(y + 0.5 - HEIGHT / 2)) * 1.3:
            return point
        return upper if y < HEIGHT // 2 else lower
    return pick


def stripes(a, b, count=5):
    return lambda x, y: a if (y * count // HEIGHT) % 2 == 0 else b


# Thirteen clearly different designs; the index is the flag number the game draws.
FLAGS = [
    vertical(GREEN, WHITE, ORANGE),
    vertical(BLUE, YELLOW, RED),
    horizontal(BLACK, RED, YELLOW),
    horizontal(WHITE, BLUE, RED),
    horizontal(RED, WHITE),
    nordic(RED, WHITE),
    nordic(SKY, YELLOW),
    disc(WHITE, RED),
    diagonal(YELLOW, GREEN),
    stripes(BLUE, WHITE),
    diamond(GREEN, YELLOW, NAVY),
    centred_cross(RED, WHITE),
    chevron(TEAL, WHITE, PURPLE),
]


def draw(design):
    def pixel(x, y):
        # A one-pixel dark edge keeps pale flags readable against the sky.
        if x in (0, WIDTH - 1) or y in (0, HEIGHT - 1):
            return (40, 40, 40, 255)
        r, g, b = design(x, y)
        return (r, g, b, 255)
    return pixel


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Write the flag sprites flag/0 ... flag/%d (%d x %d PNG, RGBA)."
        % (len(FLAGS) - 1, WIDTH, HEIGHT))
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "sprites", "flag"),
                        help="output folder (default: assets/sprites/flag)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for index, design in enumerate(FLAGS):
        path = os.path.join(args.out, "%d.png" % index)
        write_png(path, WIDTH, HEIGHT, draw(design))
        print(os.path.relpath(path))


if __name__ == "__main__":
    main()
