#!/usr/bin/env python3
"""Course files: every fault is reported as FILE:LINE with what is wrong."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import make_courses  # noqa: E402

GOOD = """# a comment line
title Test Bay   # and a trailing one
look lagoon
water from z=-20 tiles=122221

finish z=140
gold line z=30..45 x=3
rocks z=35 lanes=-6,4 size=1.2
bomb z=45 x=-4
shore left from z=30 to 50 narrows to x=-6
boom z=52 x=-12..-5
wave z=60 height=1.5 length=10
board z=80 x=0
"""


def course_with(line, replacing=None):
    if replacing is None:
        return GOOD + line + "\n"
    return GOOD.replace(replacing, line)


class CourseFiles(unittest.TestCase):
    def test_a_good_course_reads_every_feature(self):
        c = make_courses.parse_course(GOOD, "t.course")
        self.assertEqual(c.title, "Test Bay")
        self.assertEqual(c.finish, 140.0)
        self.assertEqual(c.water_z1, -20 + 20 + 40 + 40 + 40 + 40 + 20)
        kinds = [f.kind for f in c.features]
        for kind in ("wave", "rocks", "gold", "bomb", "shore", "board", "boom"):
            self.assertIn(kind, kinds)
        stage = make_courses.stage_scene("level-9", c)
        self.assertEqual(stage["objects"][0]["children"][0]["name"], "Finishline")

    def test_the_robots_line_sets_what_it_names_and_the_template_the_rest(self):
        def tuning(text):
            stage = make_courses.stage_scene("t", make_courses.parse_course(text, "t.course"))
            comps = stage["objects"][0]["components"]
            return next(c for c in comps if c["type"] == "RobotTuning")
        plain = tuning(GOOD)
        self.assertEqual(plain["MaxForce"], make_courses.ROBOT_TUNING["MaxForce"])
        self.assertEqual(plain["Drag"], make_courses.ROBOT_DRAG)
        tuned = tuning(course_with("robots max=30.5 min=30 drag=0.7"))
        self.assertEqual((tuned["MaxForce"], tuned["MinForce"], tuned["Drag"]), (30.5, 30, 0.7))
        for field in ("AccelerationForce", "AISpeedAdd", "MaxForwardSpeed"):
            self.assertEqual(tuned[field], plain[field], field)
        self.assertEqual(set(tuned) - {"type"}, set(make_courses.ROBOT_KEYS.values()))

    def test_a_byte_order_mark_is_skipped(self):
        plain = make_courses.read_course(GOOD.encode("utf-8"), "t.course")
        marked = make_courses.read_course(b"\xef\xbb\xbf" + GOOD.encode("utf-8"), "t.course")
        self.assertEqual(marked.title, plain.title)
        self.assertEqual([f.kind for f in marked.features], [f.kind for f in plain.features])
        # Only at the start: one further on is text like any other, and refused as such.
        with self.assertRaises(make_courses.CourseError):
            make_courses.read_course((GOOD + "\ufeffwave z=9\n").encode("utf-8"), "t.course")

    def test_each_fault_names_its_line_and_what_is_wrong(self):
        # (text, line, piece of the message)
        cases = [
            (course_with("wave z=50 heigth=1 length=9"), 14, "expected `wave z=Z height=H"),
            (course_with("whale z=50"), 14, "unknown feature 'whale'"),
            (course_with("finish z=120"), 14, "a second 'finish' line (the first is line 6)"),
            (course_with("rocks z=90 lanes=0"), 14,
             "lies under the flight off the wave of line 12"),
            (course_with("look jungle", "look lagoon"), 3, "unknown look 'jungle'"),
            (course_with("water from z=-20 tiles=123221", "water from z=-20 tiles=122221"), 4,
             "tiles character 2 ('3') is not a water tile"),
            (course_with("water from z=-20 tiles=12", "water from z=-20 tiles=122221"), 6,
             "less than 20 past the finish line"),
            (course_with("bomb z=12 x=0"), 14, "lies on the robots' start grid"),
            (course_with("bomb z=135 x=0"), 14, "not at least 10 before the finish line"),
            (course_with("rocks z=40 lanes=-6,11"), 14, "x=11 is outside the racing band"),
            (course_with("shore right from z=30 to 50 narrows to x=2"), 14,
             "would reach the straight line from the start"),
            (course_with("shore left from z=30 to 50 narrows to x=6"), 14,
             "a left shore narrows to negative x"),
            (course_with("wave z=30 height=8 length=20"), 14, "height=8 is not within 0.2..6"),
            (course_with("wave z=30 height=4 length=5"), 14, "steeper than 1 in 2"),
            (course_with("gold line z=50..40 x=0"), 14, "must run forward"),
            # Digits of other scripts, which a reader of "any digit" took for numbers.
            (course_with("water from z=-20 tiles=1²2221", "water from z=-20 tiles=122221"), 4,
             "tiles character 1 ('²') is not a water tile"),
            (course_with("bomb z=٤٥ x=0"), 14, "bomb: expected `bomb z=Z x=X`"),
            # The place's air and water.
            (course_with("sky zenith=2f7fe0 horizon=#c4e4fb"), 14, "expected `sky zenith=RRGGBB"),
            (course_with("fog color=cfe9fb distance=5"), 14, "distance=5 is not within 30..2000"),
            (course_with("light color=ffffff intensity=1 ambient=808080 sun=120,0"), 14,
             "sun height 120 is not within -10..90 degrees"),
            (course_with("light color=ffffff intensity=1 ambient=808080 sun=65," + "9" * 400), 14,
             "sun turn inf is not within -360..360 degrees"),
            (course_with("light color=ffffff intensity=1 ambient=808080 sun=65,-400"), 14,
             "sun turn -400 is not within -360..360 degrees"),
            (course_with("sea color=16a6dc deep=0a5eb0 foam=ffffff pattern=1,3,0,1"), 14,
             "pattern ripples=3 is not within 0..2"),
            (course_with("sky zenith=000000 horizon=ffffff") + "sky zenith=000000 horizon=ffffff\n",
             15, "a second 'sky' line"),
            # The robots' tuning.
            (course_with("robots max=20 pace=3"), 14, "unknown key 'pace'"),
            (course_with("robots max=20 max=21"), 14, "a key given twice"),
            (course_with("robots max=12"), 14, "min=16 and max=12: need 0 <= min <= max"),
            (course_with("robots drag=9"), 14, "drag=9 is not within 0..5"),
            (course_with("robots max=3" + "9" * 400), 14, "MaxForce=inf is not within -1000..1000"),
            (course_with("robots max=fast"), 14, "expected `robots [max=F]"),
        ]
        for text, line, says in cases:
            with self.subTest(says=says):
                with self.assertRaises(make_courses.CourseError) as raised:
                    make_courses.parse_course(text, "t.course")
                message = str(raised.exception)
                self.assertTrue(message.startswith("t.course:%d: " % line), message)
                self.assertIn(says, message)

    def test_the_air_and_water_reach_the_stage_look(self):
        text = course_with("sky zenith=ff0000 horizon=00ff00\n"
                           "sea color=0000ff deep=000080 foam=ffffff pattern=0.5,1,0,2")
        stage = make_courses.stage_scene("level-9", make_courses.parse_course(text, "t.course"))
        look = [c for c in stage["objects"][0]["components"] if c["type"] == "StageLook"]
        self.assertEqual(len(look), 1)
        self.assertEqual(look[0]["SkyZenith"], [1.0, 0.0, 0.0, 1.0])
        self.assertEqual(look[0]["SkyHorizon"], [0.0, 1.0, 0.0, 1.0])
        self.assertEqual(look[0]["WaterDeep"], [0.0, 0.0, 0.502, 1.0])
        self.assertEqual(look[0]["WaterPattern"], [0.5, 1.0, 0.0, 2.0])
        # Lines left out keep the component's own values: nothing is written for them.
        self.assertNotIn("FogColor", look[0])
        self.assertNotIn("SunHeight", look[0])

    def test_a_file_that_is_not_utf8_names_the_line(self):
        data = GOOD.replace("title Test Bay", "title Test B\xe9y").encode("latin-1")
        with self.assertRaises(make_courses.CourseError) as raised:
            make_courses.read_course(data, "t.course")
        self.assertRegex(str(raised.exception), r"^t\.course:2: not UTF-8 text \(byte \d+")

    def test_a_missing_line_names_the_file(self):
        with self.assertRaises(make_courses.CourseError) as raised:
            make_courses.parse_course("look lagoon\nfinish z=100\n", "t.course")
        self.assertEqual(str(raised.exception), "t.course: no 'water' line")

    def test_the_shipped_courses_read(self):
        folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets",
                              "courses")
        for name in sorted(os.listdir(folder)):
            if name.endswith(".course"):
                with open(os.path.join(folder, name)) as f:
                    make_courses.parse_course(f.read(), name)


if __name__ == "__main__":
    unittest.main()
