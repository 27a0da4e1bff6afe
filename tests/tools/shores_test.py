#!/usr/bin/env python3
"""The content check of banks and props: a bank a racer can be pushed into must carry it up
over a shore collider, and nothing that stands within reach may lack a collider."""
import copy
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_shores  # noqa: E402
import make_courses  # noqa: E402
from make_scenes import obj, part  # noqa: E402

COURSE = """look lagoon
water from z=-20 tiles=1111111
finish z=100
shore right from z=40 to 60 narrows to x=6
board z=75 x=0
"""
TAGS, LAYERS = make_courses.TAGS, make_courses.LAYERS


def stage():
    return make_courses.stage_scene("level-9", make_courses.parse_course(COURSE, "t.course"))


def children(scene):
    return scene["objects"][0]["children"]


def named(scene, name):
    return next(o for o in children(scene) if o["name"] == name)


def replace_bank(side, new):
    def change(scene):
        kids = children(scene)
        kids[kids.index(named(scene, side))] = new
    return change


def wall(tag=TAGS["kShore"], layer=LAYERS["kShore"]):
    """The old right bank: a box three high standing at the water's edge."""
    return obj("ShoreRight", [make_courses.box((48, 3, 200), (36, 1, 60))], tag=tag, layer=layer)


def retag(name, tag, layer):
    def change(scene):
        for o in named(scene, name)["children"]:
            o["tag"], o["layer"] = tag, layer
    return change


def add(item):
    return lambda scene: children(scene).append(item)


def turn_taper_wrong_way(scene):
    # The closing shore's first taper turned the mirror way about y: its corner stands in the
    # band as a wall (how the shores were once built).
    beach = named(scene, "Shore1")["children"][0]
    beach["rotation"][1] = -beach["rotation"][1]


def strip_post_collider(scene):
    gate = named(scene, "FlipBoard1")["children"][0]
    gate.pop("components")
    gate["tag"] = "Untagged"


LOOK = make_courses.LOOKS["lagoon"]
CASES = [
    # (what, change to the stage, piece of the fault or None for none)
    ("the stage as built", lambda s: None, None),
    ("a bank that is a wall", replace_bank("ShoreRight", wall()), "is a wall at x=12.0"),
    ("an untagged bank", retag("ShoreLeft", "Untagged", 0), "is not a shore (tag 'haian'"),
    ("a shore tag on the wrong layer", retag("ShoreLeft", TAGS["kShore"], 0), "is not a shore"),
    ("no bank at all", lambda s: children(s).remove(named(s, "ShoreLeft")),
     "nothing stops a racer leaving the water on the left"),
    ("a taper turned the wrong way", turn_taper_wrong_way, "Stage/Shore1/Beach0 is a wall"),
    ("a bare palm on the beach",
     add(part("Palm", "cylinder", "post_wood", [15, 2.2, 30], [0.45, 2.2, 0.45])),
     "Stage/Palm stands within a racer's reach"),
    ("a palm with its collider", add(make_courses.tree("Palm", LOOK, 15, 30, 0.6)), None),
    ("a bare palm beyond reach",
     add(part("Palm", "cylinder", "post_wood", [30, 2.2, 30], [0.45, 2.2, 0.45])), None),
    ("a flip board's post with no collider", strip_post_collider,
     "Stage/FlipBoard1/PostLeft/Pole stands within a racer's reach"),
    ("a buoy floating low", add(part("Buoy", "sphere", "buoy_red", [10.9, 0.1, 30],
                                     [0.6, 0.6, 0.6])), None),
]


class Shores(unittest.TestCase):
    def test_cases(self):
        for what, change, fault in CASES:
            with self.subTest(what):
                scene = copy.deepcopy(stage())
                change(scene)
                faults = check_shores.check_stage(scene, "t.json")
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertTrue(any(fault in f for f in faults), faults)

    def test_a_scene_without_water_is_not_a_stage(self):
        self.assertEqual(check_shores.check_stage({"objects": [wall()]}, "menu.json"), [])

    def test_the_engine_turns_z_then_x_then_y(self):
        # A beach tilted 12 degrees about z and turned 90 about y rises towards -z.
        r = check_shores.rotation([0, 90, 12])
        up_end = check_shores.mat_vec(r, [1, 0, 0])
        self.assertAlmostEqual(up_end[1], 0.2079, places=3)
        self.assertAlmostEqual(up_end[2], -0.9781, places=3)


if __name__ == "__main__":
    unittest.main()
