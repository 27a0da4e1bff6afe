#!/usr/bin/env python3
"""Turns the course files assets/courses/level-N.course into the stage scenes
assets/scenes/level-N.json, and writes the water tile templates and their meshes.

A course file holds one feature a line; "#" starts a comment. The water surface is laid by the
game itself: after writing a stage, the tool runs `swell --edit SCENE --call
Stage/Water:WaterTile.ResetWater`, the same command a course author runs after changing the
tiles by hand. See docs/courses.md for the features and how to rebuild a course."""
import argparse
import math
import os
import random
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_tables  # noqa: E402
from make_scenes import (ROBOT_DRAG, ROBOT_TUNING, comp, dumps, mesh, obj, part,  # noqa: E402
                         write)

TAGS = game_tables.tags()
LAYERS = game_tables.layers()
TRIGGER_LAYER = 2  # what ray casts leave out, so that look-ahead probes see through zones

BAND = 10.0           # the racing band is |x| < 10
WATER_HALF = 12.0     # the water reaches past the band, under the banks' edges
GRID_CLEAR_Z = 25.0   # the robots start within z 4..16: nothing is laid before this
STRAIGHT_LINE = 3.0   # a shore never comes closer to x = 0 than this
FINISH_MARGIN = 20.0  # water beyond the finish line, for the slowing down
TOP_SPEED = 34.0      # a surfer at full push, units per second
GRAVITY = 9.81


def flight_reach(height, length, speed=TOP_SPEED):
    """How far past the crest a surfer at `speed` comes down, leaving along the face."""
    slope = math.atan2(height, length)
    up, along = speed * math.sin(slope), speed * math.cos(slope)
    return along * (up + math.sqrt(up * up + 2 * GRAVITY * height)) / GRAVITY

# The water tile templates, counted from 1 in a course's "tiles" text: name, length along z.
WATER_TILES = [("WaterShort", 20.0), ("WaterLong", 40.0)]

# What each kind of place is built from: sand, rocks, buoys and what grows on the banks. Its
# sky, fog, light and water are lines of the course file (see AIR).
LOOKS = {
    "lagoon": dict(sand="sand", rock="rock", buoy="buoy_red", trees="palm", seed=1),
    "reef": dict(sand="sand_white", rock="rock", buoy="buoy_white", trees="palm", seed=2),
    "sunset": dict(sand="sand_warm", rock="rock", buoy="buoy_red", trees="palm", seed=3),
    "storm": dict(sand="sand_dark", rock="rock_dark", buoy="buoy_white", trees="pine", seed=4),
    "volcano": dict(sand="sand_black", rock="rock_dark", buoy="buoy_red", trees="cone", seed=5),
}


# ---------------------------------------------------------------------------------------------
# Reading course files

class CourseError(Exception):
    pass


NUM = r"-?\d+(?:\.\d+)?"

# kind: (pattern of the rest of the line, how it reads)
GRAMMAR = {
    "title": (r"(?P<text>\S.*)", "title TEXT"),
    "look": (r"(?P<look>\w+)", "look " + "|".join(LOOKS)),
    "water": (r"from z=(?P<z>%s) tiles=(?P<tiles>\S+)" % NUM, "water from z=Z tiles=DIGITS"),
    "finish": (r"z=(?P<z>%s)" % NUM, "finish z=Z"),
    "wave": (r"z=(?P<z>%s) height=(?P<height>%s) length=(?P<length>%s)"
             r"(?: x=(?P<x0>%s)\.\.(?P<x1>%s))?" % (NUM, NUM, NUM, NUM, NUM),
             "wave z=Z height=H length=L [x=A..B]"),
    "rocks": (r"z=(?P<z>%s) lanes=(?P<lanes>%s(?:,%s)*)(?: size=(?P<size>%s))?"
              % (NUM, NUM, NUM, NUM), "rocks z=Z lanes=X,X,... [size=S]"),
    "boom": (r"z=(?P<z>%s) x=(?P<x0>%s)\.\.(?P<x1>%s)" % (NUM, NUM, NUM), "boom z=Z x=A..B"),
    "reef": (r"z=(?P<z>%s) x=(?P<x0>%s)\.\.(?P<x1>%s)" % (NUM, NUM, NUM), "reef z=Z x=A..B"),
    "gold": (r"line z=(?P<z0>%s)\.\.(?P<z1>%s) x=(?P<x>%s)(?: step=(?P<step>%s))?"
             % (NUM, NUM, NUM, NUM), "gold line z=A..B x=X [step=S]"),
    "bomb": (r"z=(?P<z>%s) x=(?P<x>%s)" % (NUM, NUM), "bomb z=Z x=X"),
    "shore": (r"(?P<side>left|right) from z=(?P<z0>%s) to (?P<z1>%s) narrows to x=(?P<x>%s)"
              % (NUM, NUM, NUM), "shore left|right from z=A to B narrows to x=X"),
    "board": (r"z=(?P<z>%s) x=(?P<x>%s)" % (NUM, NUM), "board z=Z x=X"),
    "root": (r"z=(?P<z>%s) x=(?P<x>%s)" % (NUM, NUM), "root z=Z x=X"),
}
# The place's air and water: colours as six hex digits (rrggbb), distances in units.
HEX = r"[0-9a-fA-F]{6}"
GRAMMAR.update({
    "sky": (r"zenith=(?P<zenith>%s) horizon=(?P<horizon>%s)" % (HEX, HEX),
            "sky zenith=RRGGBB horizon=RRGGBB"),
    "fog": (r"color=(?P<color>%s) distance=(?P<distance>%s)" % (HEX, NUM),
            "fog color=RRGGBB distance=D"),
    "light": (r"color=(?P<color>%s) intensity=(?P<intensity>%s) ambient=(?P<ambient>%s) "
              r"sun=(?P<height>%s),(?P<turn>%s)" % (HEX, NUM, HEX, NUM, NUM),
              "light color=RRGGBB intensity=I ambient=RRGGBB sun=HEIGHT,TURN"),
    "sea": (r"color=(?P<color>%s) deep=(?P<deep>%s) foam=(?P<foam>%s) "
            r"pattern=(?P<glints>%s),(?P<ripples>%s),(?P<caps>%s),(?P<scale>%s)"
            % (HEX, HEX, HEX, NUM, NUM, NUM, NUM),
            "sea color=RRGGBB deep=RRGGBB foam=RRGGBB pattern=GLINTS,RIPPLES,WHITECAPS,SCALE"),
})
AIR = ("sky", "fog", "light", "sea")
# How hard the robots race here, written into them when the stage loads; a key left out keeps
# the robot template's value. Keys: the course file's name, the field it sets.
ROBOT_KEYS = {"max": "MaxForce", "min": "MinForce", "accel": "AccelerationForce",
              "add": "AISpeedAdd", "speed": "MaxForwardSpeed", "drag": "Drag"}
GRAMMAR["robots"] = (r"(?P<pairs>[a-z]+=%s(?: [a-z]+=%s)*)" % (NUM, NUM),
                     "robots [max=F] [min=F] [accel=F] [add=F] [speed=F] [drag=F]")
ONCE = {"title", "look", "water", "finish", "robots", *AIR}


class Feature:
    def __init__(self, kind, values, line):
        self.kind = kind
        self.line = line
        self.v = values

    def num(self, key, default=None):
        value = self.v.get(key)
        return default if value is None else float(value)


def read_course(data, where):
    """A course from the bytes of its file; raises CourseError("FILE[:LINE]: ...")."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data[:e.start].count(b"\n") + 1
        raise CourseError("%s:%d: not UTF-8 text (byte %d of the file)" % (where, line, e.start))
    # A byte-order mark is how some editors begin a UTF-8 file; it is no part of the course.
    if text.startswith("\ufeff"):
        text = text[1:]
    return parse_course(text, where)


def parse_course(text, where):
    """The features of a course, in file order; raises CourseError("FILE:LINE: ...")."""
    features = []
    seen = {}
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        here = "%s:%d" % (where, number)
        kind, _, rest = line.partition(" ")
        rest = " ".join(rest.split())
        if kind not in GRAMMAR:
            raise CourseError("%s: unknown feature %r (known: %s)"
                              % (here, kind, ", ".join(sorted(GRAMMAR))))
        pattern, usage = GRAMMAR[kind]
        # ASCII only: "\d" would take other scripts' digits, which float() then reads.
        m = re.fullmatch(pattern, rest, re.ASCII)
        if not m:
            raise CourseError("%s: %s: expected `%s`, got `%s`" % (here, kind, usage, line))
        if kind in ONCE and kind in seen:
            raise CourseError("%s: a second %r line (the first is line %d)"
                              % (here, kind, seen[kind]))
        seen[kind] = number
        features.append(Feature(kind, m.groupdict(), number))
    for kind in ("look", "water", "finish"):
        if kind not in seen:
            raise CourseError("%s: no %r line" % (where, kind))
    course = Course(where, features)
    course.validate()
    return course


class Course:
    def __init__(self, where, features):
        self.where = where
        self.features = features
        self.one = {f.kind: f for f in features if f.kind in ONCE}
        self.title = self.one["title"].v["text"] if "title" in self.one else ""
        self.look = LOOKS.get(self.one["look"].v["look"])
        self.finish = self.one["finish"].num("z")
        water = self.one["water"]
        self.tiles = water.v["tiles"]
        self.water_z0 = water.num("z")
        lengths = dict(enumerate((length for _, length in WATER_TILES), 1))
        # Only tile digits count here; validate() names any other character.
        self.water_z1 = self.water_z0 + sum(lengths.get(int(c), 0) for c in self.tiles
                                            if "0" <= c <= "9")

    def of(self, kind):
        return [f for f in self.features if f.kind == kind]

    def fail(self, f, message):
        raise CourseError("%s:%d: %s: %s" % (self.where, f.line, f.kind, message))

    def validate(self):
        look = self.one["look"]
        if self.look is None:
            self.fail(look, "unknown look %r (known: %s)" % (look.v["look"], ", ".join(LOOKS)))
        water = self.one["water"]
        for i, c in enumerate(self.tiles):
            if not ("1" <= c <= str(len(WATER_TILES))):
                self.fail(water, "tiles character %d (%r) is not a water tile (%s)"
                          % (i, c, ", ".join("%d %s" % (n, t[0])
                                             for n, t in enumerate(WATER_TILES, 1))))
        if self.water_z0 > -5:
            self.fail(water, "the water must begin behind the start line (z <= -5)")
        finish = self.one["finish"]
        if self.finish < 2 * GRID_CLEAR_Z:
            self.fail(finish, "z=%g is too close to the start" % self.finish)
        if self.water_z1 < self.finish + FINISH_MARGIN:
            self.fail(finish, "the water ends at z=%g, less than %g past the finish line"
                      % (self.water_z1, FINISH_MARGIN))
        for f in self.features:
            zs = [f.num(k) for k in ("z", "z0", "z1") if f.v.get(k) is not None]
            if f.kind in ONCE or not zs:
                continue
            if min(zs) < GRID_CLEAR_Z:
                self.fail(f, "z=%g lies on the robots' start grid (keep z >= %g)"
                          % (min(zs), GRID_CLEAR_Z))
            if max(zs) > self.finish - 10:
                self.fail(f, "z=%g is not at least 10 before the finish line (z=%g)"
                          % (max(zs), self.finish))
            xs = [f.num(k) for k in ("x",) if f.v.get(k) is not None]
            if f.kind == "rocks":
                xs = [float(x) for x in f.v["lanes"].split(",")]
            if f.kind in ("boom", "reef"):
                xs = [f.num("x0"), f.num("x1")]
            reach = WATER_HALF if f.kind in ("boom", "reef", "root") else BAND
            if f.kind != "shore" and any(abs(x) > reach for x in xs):
                self.fail(f, "x=%g is outside %s (-%g..%g)"
                          % (max(xs, key=abs), "the water" if reach > BAND else
                             "the racing band", reach, reach))
            getattr(self, "check_" + f.kind, lambda f: None)(f)
        self.check_flight_paths()
        self.check_air()
        self.check_robots()

    def robot_tuning(self):
        """The robots' fields on this course: the template's, with the course's own over them."""
        fields = {v: ROBOT_TUNING[v] for v in ROBOT_KEYS.values() if v in ROBOT_TUNING}
        fields["Drag"] = ROBOT_DRAG
        line = self.one.get("robots")
        if line:
            for pair in line.v["pairs"].split():
                key, value = pair.split("=")
                fields[ROBOT_KEYS[key]] = float(value)
        return fields

    def check_robots(self):
        line = self.one.get("robots")
        if not line:
            return
        keys = [pair.split("=")[0] for pair in line.v["pairs"].split()]
        for key in keys:
            if key not in ROBOT_KEYS:
                self.fail(line, "unknown key %r (known: %s)" % (key, ", ".join(ROBOT_KEYS)))
        if len(set(keys)) != len(keys):
            self.fail(line, "a key given twice")
        t = self.robot_tuning()
        # A pushes and speeds of hundreds are already no race; a value of hundreds of digits is
        # infinity, which no stage can hold.
        for field, value in t.items():
            if not abs(value) <= 1000.0:
                self.fail(line, "%s=%g is not within -1000..1000" % (field, value))
        if not 0.0 <= t["MinForce"] <= t["MaxForce"]:
            self.fail(line, "min=%g and max=%g: need 0 <= min <= max"
                      % (t["MinForce"], t["MaxForce"]))
        if not 0.0 <= t["Drag"] <= 5.0:
            self.fail(line, "drag=%g is not within 0..5" % t["Drag"])
        if t["MaxForwardSpeed"] <= 0.0 or t["AccelerationForce"] <= 0.0:
            self.fail(line, "speed and accel must be above 0")

    def check_air(self):
        fog, light, sea = (self.one.get(k) for k in ("fog", "light", "sea"))
        if fog and not 30.0 <= fog.num("distance") <= 2000.0:
            self.fail(fog, "distance=%g is not within 30..2000" % fog.num("distance"))
        if light and not 0.0 <= light.num("intensity") <= 3.0:
            self.fail(light, "intensity=%g is not within 0..3" % light.num("intensity"))
        if light and not -10.0 <= light.num("height") <= 90.0:
            self.fail(light, "sun height %g is not within -10..90 degrees" % light.num("height"))
        # A turn past a full circle says nothing more, and a huge one is no angle at all.
        if light and not -360.0 <= light.num("turn") <= 360.0:
            self.fail(light, "sun turn %g is not within -360..360 degrees" % light.num("turn"))
        for key in ("glints", "ripples", "caps"):
            if sea and not 0.0 <= sea.num(key) <= 2.0:
                self.fail(sea, "pattern %s=%g is not within 0..2" % (key, sea.num(key)))
        if sea and not 0.1 <= sea.num("scale") <= 4.0:
            self.fail(sea, "pattern scale=%g is not within 0.1..4" % sea.num("scale"))

    def check_flight_paths(self):
        # A surfer in the air over a rock or a bomb comes down on it, not on the water, and
        # goes on spinning there: what lies under a flight is a trap, not a challenge.
        for w in self.of("wave"):
            crest = w.num("z") + w.num("length")
            reach = crest + flight_reach(w.num("height"), w.num("length")) + 8.0
            for f in self.features:
                if f.kind in ONCE or f.kind in ("gold", "board", "root") or f is w:
                    continue
                z = f.num("z", f.num("z0"))
                if crest < z < reach:
                    self.fail(f, "z=%g lies under the flight off the wave of line %d "
                              "(it comes down by z=%d)" % (z, w.line, reach))

    def check_wave(self, f):
        h, length = f.num("height"), f.num("length")
        if not 0.2 <= h <= 6.0:
            self.fail(f, "height=%g is not within 0.2..6" % h)
        if not 4.0 <= length <= 60.0:
            self.fail(f, "length=%g is not within 4..60" % length)
        if h / length > 0.5:
            self.fail(f, "a face of %g over %g is steeper than 1 in 2" % (h, length))

    def check_gold(self, f):
        if f.num("z1") <= f.num("z0"):
            self.fail(f, "the line must run forward (z=A..B with A < B)")
        if f.num("step", 3.0) < 1.0:
            self.fail(f, "step=%g is less than 1" % f.num("step"))

    def check_boom(self, f):
        if f.num("x1") <= f.num("x0"):
            self.fail(f, "x=A..B needs A < B")

    check_reef = check_boom

    def check_shore(self, f):
        x, left = f.num("x"), f.v["side"] == "left"
        if f.num("z1") <= f.num("z0"):
            self.fail(f, "the shore must run forward (from z=A to B with A < B)")
        if (x >= 0) if left else (x <= 0):
            self.fail(f, "a %s shore narrows to %s x" % (f.v["side"], "negative" if left
                                                         else "positive"))
        if abs(x) < STRAIGHT_LINE:
            self.fail(f, "x=%g would reach the straight line from the start (keep |x| >= %g)"
                      % (x, STRAIGHT_LINE))
        if abs(x) > BAND - 0.5:
            self.fail(f, "x=%g leaves no shore inside the racing band (keep |x| <= %g)"
                      % (x, BAND - 0.5))


# ---------------------------------------------------------------------------------------------
# Building the stage

def r(v):
    return round(float(v), 4) + 0.0


def vec(*values):
    return [r(v) for v in values]


def box(size, center=(0, 0, 0), trigger=False, friction=0.0):
    return comp("BoxCollider", size=vec(*size), center=vec(*center), isTrigger=trigger,
                friction=friction, bounciness=0.0)


def zone(name, tag, z0, z1, x0, x1, y0, y1, extra=()):
    """A trigger volume spanning x0..x1, y0..y1, z0..z1, on the layer ray casts leave out."""
    return obj(name, [box((x1 - x0, y1 - y0, z1 - z0), trigger=True), *extra], tag=tag,
               layer=TRIGGER_LAYER, position=vec((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))


def water(course):
    first = WATER_TILES[int(course.tiles[0]) - 1][1]
    length = course.water_z1 - course.water_z0
    # Tile 0's pivot is the object's origin; the slab under all of them is one collider, so that
    # no seam between tiles can catch a board.
    slab = box((2 * WATER_HALF, 1.0, length), (0, -0.5, length / 2 - first / 2))
    tiles = comp("WaterTile", WaterPrefabs=[name for name, _ in WATER_TILES],
                 WaterCfg=course.tiles)
    return obj("Water", [slab, tiles], tag=TAGS["kWater"], layer=LAYERS["kWater"],
               position=vec(0, 0, course.water_z0 + first / 2))


# Every bank is the same beach: sand that comes up out of the water at its edge and rises
# inland at BEACH_TILT, with no friction, so a racer pushed onto it slides up and lies over the
# shore when the fall check looks (a wall would hold it against its side instead). Behind the
# side beaches a dune stops what slides on.
BEACH_TILT = 12.0   # degrees
BEACH_WIDTH = 12.0  # across the tilted sand box
BEACH_THICK = 1.0
BEACH_UNDER = 1.5   # how far the sand reaches under the water past its edge
SIDE_PIECE = 20.0   # visual pieces along z, short enough for the world's bend to curve them
DUNE_HEIGHT = 2.5   # the dune above the beach's top, where a racer sliding up stops


def beach_rise(inland):
    """Height of a beach's sand `inland` units from its water edge (negative: under water)."""
    return inland * math.tan(math.radians(BEACH_TILT))


def beach_top():
    """How far inland the tilted sand reaches, and its height there."""
    a = math.radians(BEACH_TILT)
    u = BEACH_WIDTH - BEACH_UNDER
    return u * math.cos(a), u * math.sin(a)


def beach_centre():
    """Centre of the tilted sand box, (inland, up) from its water edge."""
    a = math.radians(BEACH_TILT)
    u = BEACH_WIDTH / 2 - BEACH_UNDER
    return u * math.cos(a) + BEACH_THICK / 2 * math.sin(a), u * math.sin(a) - BEACH_THICK / 2 * math.cos(a)


def shore_box(size, center=(0, 0, 0)):
    return box(size, center, friction=0.0)


def banks(course):
    z0, z1 = course.water_z0 - 20, course.water_z1 + 20
    count = int(math.ceil((z1 - z0) / SIDE_PIECE))
    length = count * SIDE_PIECE
    zc = z0 + length / 2
    ci, cy = beach_centre()
    top_in, top_y = beach_top()
    flat = 40.0                                    # the dry sand behind the beach
    flat_x = WATER_HALF + top_in - 0.3 + flat / 2  # overlapping the beach's top a little
    dune_x = WATER_HALF + top_in + 6.0
    out = []
    for name, side in (("ShoreLeft", -1), ("ShoreRight", 1)):
        s = float(side)
        slope = obj("Beach", [shore_box((BEACH_WIDTH, BEACH_THICK, length))],
                    [part("Sand%d" % i, "cube", course.look["sand"],
                          vec(0, 0, -length / 2 + SIDE_PIECE * (i + 0.5)),
                          vec(BEACH_WIDTH, BEACH_THICK, SIDE_PIECE)) for i in range(count)],
                    tag=TAGS["kShore"], layer=LAYERS["kShore"],
                    position=vec(s * (WATER_HALF + ci), cy, zc),
                    rotation=vec(0, 0, s * BEACH_TILT))
        dry = obj("Dry", [shore_box((flat, 1.0, length))],
                  [part("Sand%d" % i, "cube", course.look["sand"],
                        vec(0, 0, -length / 2 + SIDE_PIECE * (i + 0.5)),
                        vec(flat, 1.0, SIDE_PIECE)) for i in range(count)],
                  tag=TAGS["kShore"], layer=LAYERS["kShore"],
                  position=vec(s * flat_x, top_y - 0.5, zc))
        # The dune faces the water across the dry sand: what reaches it is over the shore.
        dune = obj("Dune", [shore_box((3.0, DUNE_HEIGHT + 1.0, length))],
                   [part("Ridge%d" % i, "capsule", course.look["sand"],
                         vec(0, 0, -length / 2 + SIDE_PIECE * (i + 0.5)),
                         vec(4.0, (DUNE_HEIGHT + 1.0) / 2, SIDE_PIECE * 1.25))
                    for i in range(count)],
                   tag=TAGS["kShore"], layer=LAYERS["kShore"],
                   position=vec(s * dune_x, top_y + DUNE_HEIGHT / 2 - 0.5, zc))
        out.append(obj(name, children=[slope, dry, dune]))
    return out


def side_ground(x):
    """Height of the side banks' sand at x (0 over the water)."""
    top_in, top_y = beach_top()
    inland = abs(x) - WATER_HALF
    return 0.0 if inland <= 0 else min(top_y, beach_rise(inland))


def post(name, material, x, thick, height):
    """A post standing in the water: an obstacle with its own collider, never ridden through."""
    return obj(name, [box((thick + 0.05, height, thick + 0.05), (0, height / 2, 0))],
               [part("Pole", "cylinder", material, [0, height / 2, 0],
                     vec(thick, height / 2, thick))],
               tag=TAGS["kObstacle"], position=vec(x, 0, 0))


def finish_line(course):
    return obj("Finishline", children=[
        part("Strip", "cube", "checker", [0, 0.02, 0], [2 * WATER_HALF, 0.04, 4]),
        post("PostLeft", "buoy_white", -11.5, 0.4, 5.0),
        post("PostRight", "buoy_white", 11.5, 0.4, 5.0),
        part("Banner", "cube", "checker", [0, 5.2, 0], [23.4, 1.2, 0.2]),
    ], position=vec(0, 0, course.finish))


def wave(course, f, k):
    """A ramp of water rising `height` over `length`, its timing zones on the face and the
    take-off zone at the crest. Only the face is solid; the back is looks only, so a flight
    ends on the open water behind the wave."""
    z, h, length = f.num("z"), f.num("height"), f.num("length")
    x0, x1 = f.num("x0", -WATER_HALF), f.num("x1", WATER_HALF)
    width, xc = x1 - x0, (x0 + x1) / 2
    slope = math.atan2(h, length)
    deg = math.degrees(slope)
    thick = 1.0
    face_len = math.hypot(h, length)
    # The box's top face runs from (z, 0) to (z + length, h).
    cy = h / 2 - thick / 2 * math.cos(slope)
    cz = z + length / 2 + thick / 2 * math.sin(slope)
    # The collider is the straight face; what shows is a swell over it (see swell_mesh).
    face = obj("Face", [box((width, thick, face_len))], tag=TAGS["kWater"],
               layer=LAYERS["kWater"], position=vec(xc, cy, cz), rotation=vec(-deg, 0, 0))
    swell = obj("Swell", [comp("MeshRenderer", mesh=SWELL_MESH,
                               sharedMaterials=["water", "foam"])],
                position=vec(xc, 0, z), scale=vec(width, h, length))
    top = h + 3.0
    zones = [
        zone("Wave", TAGS["kWave"], z - 1.0, z, x0, x1, -0.5, 3.0),
        zone("Up", TAGS["kUp"], z, z + 0.35 * length, x0, x1, -0.5, top),
        zone("TooSoon", TAGS["kTooSoon"], z + 0.35 * length, z + 0.55 * length, x0, x1, -0.5,
             top),
        zone("Good", TAGS["kGoodWave"], z + 0.55 * length, z + 0.75 * length, x0, x1, -0.5,
             top),
        zone("Perfect", TAGS["kPerfect"], z + 0.75 * length, z + length + 2.2, x0, x1, -0.5,
             top),
        # Past the crest by more than half a board: the whole board has left the face when the
        # spin starts, so the flight ends on the water, not on the face's edge.
        zone("TooLate", TAGS["kTakeOff"], z + length + 2.2, z + length + 3.4, x0, x1, -0.5,
             top),
    ]
    return obj("Wave%d" % k, children=[face, swell, *zones])


def rock(name, x, z, size, look):
    # One object per rock: the tag and the collider sit together, as the contact reads them.
    return obj(name, [box((size, size * 1.1, size), (0, size * 0.35, 0))],
               [part("Stone", "sphere", look["rock"], vec(0, size * 0.2, 0),
                     vec(size * 1.15, size * 1.0, size * 1.05), [0, 30, 0]),
                part("Chip", "sphere", look["rock"], vec(size * 0.35, size * 0.05, -size * 0.2),
                     vec(size * 0.5, size * 0.45, size * 0.5))],
               tag=TAGS["kObstacle"], position=vec(x, 0, z))


def rocks(course, f, k):
    size = f.num("size", 1.6)
    lanes = [float(x) for x in f.v["lanes"].split(",")]
    return obj("Rocks%d" % k, children=[rock("Rock%d" % i, x, f.num("z"), size, course.look)
                                        for i, x in enumerate(lanes)])


def line_obstacle(name, kind, x0, x1, z, look, height=0.8, depth=1.2):
    """A boom of floats or a reef across x0..x1: one obstacle with one collider."""
    mid = (x0 + x1) / 2
    children = []
    if kind == "boom":
        x, n = max(x0, -11.0), 0
        end = min(x1, 11.0)
        while x < end - 1e-6:
            w = min(1.0, end - x)
            children.append(part("Float%d" % n, "cube", "float_yellow" if n % 2 == 0 else
                                 "buoy_white", vec(x + w / 2 - mid, height / 2, 0),
                                 vec(w * 0.92, height, depth)))
            x += w
            n += 1
    else:
        width = x1 - x0
        for i, (fx, dz, s) in enumerate(((0.3, 0.1, 0.62), (0.7, -0.1, 0.55), (0.5, 0.0, 0.4))):
            children.append(part("Rock%d" % i, "sphere", look["rock"],
                                 vec(x0 + width * fx - mid, 0.25, dz),
                                 vec(width * s, 1.3 * s, depth * 1.1)))
    # The collider reaches half a unit under the water: the robots' lane probes run at the
    # surfer's own height, which sits a hair below the surface as often as above it.
    return obj(name, [box((x1 - x0, height + 0.5, depth), (0, (height - 0.5) / 2, 0))],
               children, tag=TAGS["kObstacle"], position=vec(mid, 0, z))


def gold_line(course, f, k):
    step = f.num("step", 3.0)
    z0, z1, x = f.num("z0"), f.num("z1"), f.num("x")
    pieces = []
    n = int(math.floor((z1 - z0) / step + 1e-6)) + 1
    for i in range(n):
        # The pick-up animation and the removal both wait, disabled, for the surfer's touch.
        pieces.append(obj("Gold%d" % i, [
            comp("SphereCollider", radius=0.9, center=[0, 0.9, 0], isTrigger=True,
                 friction=0.0, bounciness=0.0),
            comp("Animator", enabled=False, controller="gold"),
            comp("AutoDestroy", enabled=False),
        ], [part("Coin", "cylinder", "gold", [0, 0.9, 0], [0.7, 0.08, 0.7], [90, 0, 0])],
            tag=TAGS["kGold"], layer=TRIGGER_LAYER, position=vec(x, 0, z0 + i * step)))
    return obj("GoldLine%d" % k, children=pieces)


def bomb(course, f, k):
    """A barrel bomb: a trigger round it, and leaf pieces held kinematic until it goes off.
    The set-off lets go only of pieces without children, so each piece carries its own look:
    scaled to its size, with a unit box that the scale brings to the same size."""
    def piece(name, material, position, size):
        return obj(name, [comp("Rigidbody", mass=0.3, drag=0.5, angularDrag=0.5, useGravity=True,
                               isKinematic=True, freezeRotationX=False, freezeRotationY=False,
                               freezeRotationZ=False),
                          box((1, 1, 1)), mesh("cube", [material])],
                   position=vec(*position), scale=vec(*size))
    staves = [piece("Stave%d" % i, "bomb_body" if i % 2 else "buoy_red",
                    (0.45 * math.sin(i * math.pi / 2), 0.7, 0.45 * math.cos(i * math.pi / 2)),
                    (0.5 if i % 2 == 0 else 0.2, 1.3, 0.2 if i % 2 == 0 else 0.5))
              for i in range(4)]
    lid = piece("Lid", "bomb_body", (0, 1.45, 0), (0.9, 0.15, 0.9))
    fuse = piece("Fuse", "post_wood", (0, 1.75, 0), (0.1, 0.45, 0.1))
    return obj("Bomb%d" % k, [comp("BombTrigger"), box((2.0, 2.6, 2.0), (0, 1.3, 0), True)],
               [obj("Barrel", children=staves + [lid]), fuse], layer=TRIGGER_LAYER,
               position=vec(f.num("x"), 0, f.num("z")))


def shore(course, f, k):
    """A beach that closes in on one side: it runs in from the band's edge over 12 units, holds
    its edge at x from z0 to z1 and runs out again. It is the side banks' beach (see banks), so a
    surfer steered onto it slides up and is over the shore when the fall check looks. A boom in
    front of it warns the robots, whose road search steers round obstacles only."""
    left = f.v["side"] == "left"
    s = -1.0 if left else 1.0
    edge, z0, z1 = abs(f.num("x")), f.num("z0"), f.num("z1")
    outer = BAND + 1.0
    taper = 12.0
    # The tapers run on past the side banks' edge, so that their boxes' ends lie buried in the
    # side beach: an end standing in the water would be a wall.
    past = WATER_HALF + 2.0
    run = taper * (past - edge) / (outer - edge)
    points = [(past, z0 - run), (edge, z0), (edge, z1), (past, z1 + run)]
    ci, cy = beach_centre()
    pieces = []
    for i in range(3):
        (xa, za), (xb, zb) = points[i], points[i + 1]
        length = math.hypot(xb - xa, zb - za)
        # For the right side, mirrored below: the segment runs along (-sin a, cos a) and the
        # beach rises inland along (cos a, sin a), which is the box turned by -a about y.
        a = math.atan2(xa - xb, zb - za)
        yaw = -a
        mx, mz = (xa + xb) / 2, (za + zb) / 2
        cx = mx + ci * math.cos(a)
        cz = mz + ci * math.sin(a)
        pieces.append(obj("Beach%d" % i, [shore_box((BEACH_WIDTH, BEACH_THICK, length + 0.5))],
                          [part("Sand", "cube", course.look["sand"], [0, 0, 0],
                                vec(BEACH_WIDTH, BEACH_THICK, length + 0.5))],
                          tag=TAGS["kShore"], layer=LAYERS["kShore"],
                          position=vec(s * cx, cy, cz),
                          rotation=vec(0, s * math.degrees(yaw), s * BEACH_TILT)))
    warn = line_obstacle("Warning", "boom", -BAND - 1 if left else edge - 0.5,
                         -edge + 0.5 if left else BAND + 1, z0 - taper - 4.0, course.look)
    palms = []
    for i, z in enumerate(frange(z0 + 3, z1 - 2, 9.0)):
        inland = 4.5 + 1.5 * (i % 2)
        palms.append(tree("Palm%d" % i, course.look, s * (edge + inland), z,
                          beach_rise(inland)))
    return obj("Shore%d" % k, children=pieces + [warn] + palms)


def frange(a, b, step):
    out = []
    v = a
    while v <= b + 1e-6:
        out.append(v)
        v += step
    return out


def board(course, f, k):
    """A flip board: a striped gate hung over the water, its trigger where a flight passes."""
    gate = [post("PostLeft", "post_wood", -2.2, 0.25, 5.0),
            post("PostRight", "post_wood", 2.2, 0.25, 5.0),
            part("Bar", "cube", "board_stripe", [0, 4.9, 0], [4.6, 0.5, 0.2]),
            part("Flag", "cube", "board_red", [0, 4.3, 0], [1.6, 0.7, 0.05])]
    return obj("FlipBoard%d" % k, [comp("Board"), box((4.0, 4.5, 1.0), (0, 2.5, 0), True)],
               gate, tag=TAGS["kFlip"], layer=TRIGGER_LAYER,
               position=vec(f.num("x"), 0, f.num("z")))


def root(course, f, k):
    """A signpost the course author tilts with R while trying out the look of a stage."""
    return obj("Root%d" % k, [comp("Root"), box((0.3, 3.2, 0.3), (0, 1.6, 0))],
               [part("Post", "cylinder", "post_wood", [0, 1.5, 0], [0.2, 1.5, 0.2]),
                part("Sign", "cube", course.look["buoy"], [0, 2.8, 0], [1.4, 0.8, 0.1])],
               tag=TAGS["kObstacle"], position=vec(f.num("x"), 0, f.num("z")))


def tree(name, look, x, z, ground=0.0):
    """A tree standing on the sand at height `ground`. Its trunk (or the whole of a low one) is a
    shore collider: a racer that slides up the beach into it stops there, over the shore."""
    kind = look["trees"]
    lean = -8 if x < 0 else 8

    def standing(size, centre, children):
        return obj(name, [shore_box(size, centre)], children, tag=TAGS["kShore"],
                   layer=LAYERS["kShore"], position=vec(x, ground, z))
    if kind == "palm":
        return standing((0.8, 4.4, 0.8), (0, 2.2, 0), [
            part("Trunk", "cylinder", "post_wood", [0, 2.2, 0], [0.45, 2.2, 0.45], [0, 0, lean]),
            part("Leaves", "sphere", "palm_leaf", [0.6 if x < 0 else -0.6, 4.5, 0],
                 [3.2, 0.9, 3.2])])
    if kind == "pine":
        return standing((1.4, 4.2, 1.4), (0, 2.1, 0), [
            part("Trunk", "cylinder", "post_wood", [0, 1.2, 0], [0.35, 1.2, 0.35]),
            part("Crown", "capsule", "palm_leaf", [0, 3.6, 0], [1.8, 2.4, 1.8])])
    return standing((2.2, 4.0, 2.2), (0, 1.8, 0), [
        part("Cone", "capsule", look["rock"], [0, 1.5, 0], [2.6, 2.2, 2.6]),
        part("Glow", "sphere", "buoy_red", [0, 3.3, 0], [0.8, 0.4, 0.8])])


def scenery(course):
    rng = random.Random(course.look["seed"])
    items = []
    narrowed = [(f.v["side"], f.num("z0") - 14, f.num("z1") + 14) for f in course.of("shore")]
    z = course.water_z0 + 10
    i = 0
    while z < course.water_z1:
        for side in (-1, 1):
            if rng.random() < 0.55:
                x = side * rng.uniform(15.0, 22.0)
                items.append(tree("Tree%d" % i, course.look, x, z + rng.uniform(-4, 4),
                                  side_ground(x)))
                i += 1
            if rng.random() < 0.35:
                s = rng.uniform(1.0, 2.0)
                x = side * rng.uniform(13.5, 16.0)
                zb, turn = z + rng.uniform(-6, 6), rng.randrange(0, 180)
                items.append(obj("Boulder%d" % i, [shore_box((s * 1.2, s, s * 1.0))],
                                 [part("Stone", "sphere", course.look["rock"], [0, 0, 0],
                                       vec(s * 1.4, s, s * 1.1))],
                                 tag=TAGS["kShore"], layer=LAYERS["kShore"],
                                 position=vec(x, side_ground(x) + 0.2, zb),
                                 rotation=[0, turn, 0]))
                i += 1
        z += 14.0
    buoys = []
    z, n = 0.0, 0
    while z <= course.finish:
        for side, tag in ((-1, "L"), (1, "R")):
            name = "left" if side < 0 else "right"
            if any(s == name and a <= z <= b for s, a, b in narrowed):
                continue
            buoys.append(part("Buoy%s%d" % (tag, n), "sphere",
                              course.look["buoy"] if n % 2 == 0 else "buoy_white",
                              [side * 10.9, 0.1, r(z)], [0.6, 0.6, 0.6]))
        z += 25.0
        n += 1
    return [obj("Scenery", children=items), obj("Buoys", children=buoys)]


BUILDERS = {"wave": wave, "rocks": rocks, "gold": gold_line, "bomb": bomb, "shore": shore,
            "board": board, "root": root,
            "boom": lambda c, f, k: line_obstacle("Boom%d" % k, "boom", f.num("x0"), f.num("x1"),
                                                  f.num("z"), c.look),
            "reef": lambda c, f, k: line_obstacle("Reef%d" % k, "reef", f.num("x0"), f.num("x1"),
                                                  f.num("z"), c.look)}


def colour(hex_digits):
    return [r(int(hex_digits[i:i + 2], 16) / 255.0) for i in (0, 2, 4)] + [1.0]


def stage_look(course):
    """The place's sky, fog, light and water, which the stage hands to the renderer. A line the
    course leaves out keeps the component's own values, a clear day on blue water."""
    fields = {}
    sky, fog, light, sea = (course.one.get(k) for k in AIR)
    if sky:
        fields.update(SkyZenith=colour(sky.v["zenith"]), SkyHorizon=colour(sky.v["horizon"]))
    if fog:
        fields.update(FogColor=colour(fog.v["color"]), FogDistance=r(fog.num("distance")))
    if light:
        fields.update(LightColor=colour(light.v["color"]),
                      LightIntensity=r(light.num("intensity")),
                      Ambient=colour(light.v["ambient"]), SunHeight=r(light.num("height")),
                      SunTurn=r(light.num("turn")))
    if sea:
        fields.update(WaterColor=colour(sea.v["color"]), WaterDeep=colour(sea.v["deep"]),
                      FoamColor=colour(sea.v["foam"]),
                      WaterPattern=vec(*(sea.num(k)
                                         for k in ("glints", "ripples", "caps", "scale"))))
    return comp("StageLook", **fields)


def stage_scene(name, course):
    start = part("StartMark", "cube", "buoy_white", [0, 0.01, 1.6], [20, 0.02, 0.3])
    pieces = []
    counts = {}
    for f in course.features:
        if f.kind in BUILDERS:
            counts[f.kind] = counts.get(f.kind, 0) + 1
            pieces.append(BUILDERS[f.kind](course, f, counts[f.kind]))
    tuning = comp("RobotTuning", **{k: r(v) for k, v in course.robot_tuning().items()})
    stage = obj("Stage", [stage_look(course), tuning], children=[finish_line(course), water(course), *banks(course), start,
                                   *pieces, *scenery(course)])
    return {"name": name, "objects": [stage]}


# ---------------------------------------------------------------------------------------------
# Water tile templates: flat grids, fine enough for the world's bend to curve them.

def water_mesh(length, width=2 * WATER_HALF, step_x=2.0, step_z=2.5):
    nx, nz = int(round(width / step_x)), int(round(length / step_z))
    positions, uvs, normals, indices = [], [], [], []
    for j in range(nz + 1):
        for i in range(nx + 1):
            x, z = -width / 2 + i * step_x, -length / 2 + j * step_z
            positions.append(vec(x, 0, z))
            uvs.append(vec(i / nx, j * step_z / 20.0))
            normals.append([0, 1, 0])
    for j in range(nz):
        for i in range(nx):
            a = j * (nx + 1) + i
            b, c, d = a + 1, a + nx + 1, a + nx + 2
            indices += [a, c, b, b, c, d]
    return {"positions": positions, "uvs": uvs, "normals": normals, "indices": indices}


# A wave as it shows: one mesh for every wave, scaled to its width, height and face length.
SWELL_MESH = "swell"
SWELL_BACK = 0.6    # the back falls away over this share of the face's length
SWELL_TOE = 0.12    # the face curves up out of the flat water over +-this share
SWELL_SINK = -0.05  # where the swell meets the flat water, just under it
SWELL_FOAM = (0.84, 1.0 + 0.18)  # the foam's span along, from low on the face over the crest


def swell_height(t, u):
    """The swell's height (1 = the crest) at t along (0 the face's foot, 1 its crest) and u
    across (-0.5..0.5). The face follows the collider's straight ramp between a curved foot and
    a rounded crest; the back falls away in a smooth curve; the ends sink into the water."""
    a = SWELL_TOE
    if t <= -a:
        face = 0.0
    elif t < a:
        face = (t + a) ** 2 / (4 * a)
    else:
        face = t
    back = math.cos(min(1.0, max(0.0, (t - 1.0) / SWELL_BACK)) * math.pi / 2) ** 2 if t > 1 \
        else 2.0
    k = 0.1  # a polynomial smooth minimum rounds the crest
    m = max(k - abs(face - back), 0.0) / k
    y = min(face, back) - m * m * k / 4
    ends = 1.0 - smoothstep(0.43, 0.5, abs(u))
    return SWELL_SINK + (y - SWELL_SINK) * ends


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def swell_mesh(nu=24, nt=48):
    """Part 0 the water, brighter towards the crest as a thin lip lets light through; part 1
    the foam along the crest, fading down the face, a hair above the water."""
    t0, t1 = -SWELL_TOE - 0.03, 1.0 + SWELL_BACK + 0.03
    positions, colors, indices = [], [], []

    def grid(ts, lift, color_of):
        first = len(positions)
        for t in ts:
            for i in range(nu + 1):
                u = -0.5 + i / nu
                positions.append(vec(u, swell_height(t, u) + lift, t))
                colors.append(color_of(t))
        out = []
        for j in range(len(ts) - 1):
            for i in range(nu):
                a = first + j * (nu + 1) + i
                b, c, d = a + 1, a + nu + 1, a + nu + 2
                out += [a, c, b, b, c, d]
        return out

    def water_tone(t):
        v = 0.82 + 0.4 * smoothstep(0.0, 1.0, t) if t <= 1.0 else 1.22 - 0.4 * (t - 1.0) / SWELL_BACK
        return vec(v, v, v, 1)

    def foam_tone(t):
        fa, fb = SWELL_FOAM
        alpha = smoothstep(fa, fa + 0.1, t) * (1.0 - smoothstep(fb - 0.08, fb, t))
        return vec(1, 1, 1, alpha)

    ts = [t0 + (t1 - t0) * j / nt for j in range(nt + 1)]
    indices += grid(ts, 0.0, water_tone)
    water_count = len(indices)
    fa, fb = SWELL_FOAM
    indices += grid([fa + (fb - fa) * j / 12 for j in range(13)], 0.025, foam_tone)
    return {"positions": positions, "colors": colors, "indices": indices,
            "subMeshes": [[0, water_count], [water_count, len(indices) - water_count]]}


def water_template(name, mesh_name):
    return obj(name, [comp("MeshRenderer", mesh=mesh_name, sharedMaterials=["water"])],
               tag=TAGS["kWater"], layer=LAYERS["kWater"])


# ---------------------------------------------------------------------------------------------

def default_swell(root):
    for sub in ("build/ci/swell", "build/default/swell", "build/debug/swell"):
        path = os.path.join(root, sub)
        if os.access(path, os.X_OK):
            return path
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.normpath(os.path.join(here, ".."))
    assets = os.path.join(root, "assets")
    parser = argparse.ArgumentParser(
        description="Build the stage scenes from the course files (assets/courses/*.course) and "
        "write the water tile templates. Each stage's water is then laid by `swell --edit ... "
        "--call Stage/Water:WaterTile.ResetWater`.")
    parser.add_argument("--courses", default=os.path.join(assets, "courses"),
                        help="folder of the course files (default: assets/courses)")
    parser.add_argument("--out", default=assets,
                        help="assets folder to write scenes/, prefabs/ and meshes/ into "
                        "(default: assets)")
    parser.add_argument("--swell", default=os.environ.get("SWELL") or default_swell(root),
                        help="the swell executable that lays the water (default: $SWELL, or "
                        "the first of build/ci, build/default, build/debug)")
    parser.add_argument("--check", action="store_true",
                        help="only read the course files and report their faults")
    parser.add_argument("levels", nargs="*", help="only these courses, e.g. level-2")
    args = parser.parse_args()

    names = sorted(n[:-len(".course")] for n in os.listdir(args.courses)
                   if n.endswith(".course"))
    unknown = [n for n in args.levels if n not in names]
    if unknown:
        parser.error("no course file for %s" % ", ".join(unknown))
    courses = {}
    for name in args.levels or names:
        path = os.path.join(args.courses, name + ".course")
        with open(path, "rb") as f:
            data = f.read()
        try:
            courses[name] = read_course(data, os.path.relpath(path))
        except CourseError as e:
            print("error: %s" % e, file=sys.stderr)
            return 1
    if args.check:
        print("%d course(s) ok" % len(courses))
        return 0
    if not args.swell:
        parser.error("no swell executable found; build it or give --swell")

    for folder in ("scenes", "prefabs", "meshes"):
        os.makedirs(os.path.join(args.out, folder), exist_ok=True)
    for name, length in WATER_TILES:
        mesh_name = "water_%d" % int(length)
        write(os.path.join(args.out, "meshes", mesh_name + ".json"), water_mesh(length))
        write(os.path.join(args.out, "prefabs", name + ".json"), water_template(name, mesh_name))
    write(os.path.join(args.out, "meshes", SWELL_MESH + ".json"), swell_mesh())
    env = dict(os.environ, SWELL_ASSETS=args.out)
    for name, course in courses.items():
        scene = os.path.join(args.out, "scenes", name + ".json")
        write(scene, stage_scene(name, course))
        done = subprocess.run([args.swell, "--headless", "--edit", scene, "--call",
                               "Stage/Water:WaterTile.ResetWater"], env=env,
                              capture_output=True, text=True)
        if done.returncode != 0:
            sys.stderr.write(done.stdout + done.stderr)
            print("error: laying the water of %s failed" % name, file=sys.stderr)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
