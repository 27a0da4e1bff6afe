#!/usr/bin/env python3
"""The texts of the race screen that stand over the open world (sky, sea, foam) carry a ring in
a colour that contrasts with their own by at least 4.5:1, so they read over whatever is behind
them; texts on the interface's panels are not listed here."""
import json
import os
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OVER_THE_WORLD = ["Canvas/RankSelf", "Canvas/RankSelf/Suffix", "Canvas/TrickPopup",
                  "Canvas/GoldCounter/Count"]
# The colours a trick popup takes (game/flow/TrickPopups.cpp), beside its own.
POPUP_COLOURS = [(1.0, 0.85, 0.25), (0.45, 0.95, 0.45), (1.0, 0.45, 0.4)]


def luminance(rgb):
    def channel(c):
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb[:3])
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def find(objects, path):
    first, _, rest = path.partition("/")
    for o in objects:
        if o["name"] == first:
            return find(o.get("children", []), rest) if rest else o
    return None


class HudContrast(unittest.TestCase):
    def test_texts_over_the_world_are_ringed_in_a_contrasting_colour(self):
        with open(os.path.join(ROOT, "assets", "scenes", "main.json")) as f:
            scene = json.load(f)
        for path in OVER_THE_WORLD:
            with self.subTest(path):
                node = find(scene["objects"], path)
                self.assertIsNotNone(node)
                text = next(c for c in node["components"] if c["type"] == "Text")
                self.assertGreater(text.get("outline", 0), 0)
                colours = [text["color"]] + (POPUP_COLOURS if path.endswith("Popup") else [])
                for colour in colours:
                    self.assertGreaterEqual(contrast(colour, text["outlineColor"]), 4.5, colour)

    def test_the_measure_itself(self):
        self.assertAlmostEqual(contrast((1, 1, 1), (0, 0, 0)), 21.0)
        self.assertAlmostEqual(contrast((0.5, 0.5, 0.5), (0.5, 0.5, 0.5)), 1.0)


if __name__ == "__main__":
    unittest.main()
