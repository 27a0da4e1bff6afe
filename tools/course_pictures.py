#!/usr/bin/env python3
"""Draws the pictures of docs/courses.md: for each level a frame mid-race behind the pilot, and
the whole course seen from above (a copy of the assets whose main camera hangs over the course,
with the bend of the world turned off and the interface hidden). Needs a swell built with the
window front end; runs on the offscreen video driver, no display needed."""
import argparse
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_courses  # noqa: E402
import pngread  # noqa: E402
import pngwrite  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ABOVE_SIZE = (540, 960)


def find(objects, path):
    first, _, rest = path.partition("/")
    for o in objects:
        if o.get("name") == first:
            return find(o.get("children", []), rest) if rest else o
    return None


def overview_assets(work, course):
    """Assets in which the main camera looks straight down at the middle of `course`."""
    assets = os.path.join(work, "assets")
    os.makedirs(os.path.join(assets, "scenes"))
    for entry in os.listdir(os.path.join(ROOT, "assets")):
        if entry != "scenes":
            os.symlink(os.path.join(ROOT, "assets", entry), os.path.join(assets, entry))
    for entry in os.listdir(os.path.join(ROOT, "assets", "scenes")):
        shutil.copy(os.path.join(ROOT, "assets", "scenes", entry),
                    os.path.join(assets, "scenes", entry))
    path = os.path.join(assets, "scenes", "main.json")
    with open(path) as f:
        scene = json.load(f)
    camera = find(scene["objects"], "Main Camera")
    z0, z1 = -15.0, course.finish + 15.0
    # The portrait frame's 60 degrees from top to bottom span the course's length, which runs
    # up the picture.
    height = (z1 - z0) / 2 / math.tan(math.radians(30))
    camera["position"] = [0, round(height, 2), round((z0 + z1) / 2, 2)]
    camera["rotation"] = [90, 0, 0]
    for c in camera["components"]:
        if c["type"] == "GameCamera":
            c["FollowObj"] = None
        if c["type"] == "Camera":
            c["farPlane"] = round(height * 3, 1)
    for c in find(scene["objects"], "Main Camera/WorldCurver")["components"]:
        c["curveStrength"] = 0.0
    find(scene["objects"], "Canvas")["active"] = False
    with open(path, "w") as f:
        json.dump(scene, f)
    # Seen from this high the place's fog would hide the course: it is thinned for the picture.
    for entry in os.listdir(os.path.join(assets, "scenes")):
        path = os.path.join(assets, "scenes", entry)
        with open(path) as f:
            stage = json.load(f)
        looks = [c for o in stage.get("objects", []) for c in o.get("components", [])
                 if c.get("type") == "StageLook"]
        for look in looks:
            look["FogDistance"] = round(height * 20, 1)
        if looks:
            with open(path, "w") as f:
                json.dump(stage, f)
    return assets


def shoot(swell, level, size, at, out, data, assets=None, autoplay=False):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
    if assets:
        env["SWELL_ASSETS"] = assets
    cmd = [swell, "--level", str(level), "--size", "%dx%d" % size, "--data-dir", data,
           "--screenshot", "%s@%.2f" % (out, at), "--max-seconds", "%.2f" % (at + 0.2)]
    if autoplay:
        cmd.append("--autoplay")
    subprocess.run(cmd, env=env, check=True, capture_output=True)
    print(os.path.relpath(out))


def halved(path):
    """A picture at half its size (each pixel the mean of four), as (width, height, rows)."""
    w, h, rows = pngread.read_png(path)
    out = []
    for y in range(0, h - 1, 2):
        a, b = rows[y], rows[y + 1]
        out.append([tuple((a[x][c] + a[x + 1][c] + b[x][c] + b[x + 1][c]) // 4 for c in range(3))
                    for x in range(0, w - 1, 2)])
    return w // 2, h // 2, out


def five_places(paths, out):
    """The pictures at half size in one row, so the five places can be told apart at a glance."""
    width, height, pixel = pngread.side_by_side([halved(p) for p in paths], gap=6)
    pngwrite.write_png(out, width, height, pixel)
    print(os.path.relpath(out))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--swell", default=os.environ.get("SWELL") or
                        make_courses.default_swell(ROOT))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "courses"))
    parser.add_argument("--race-at", type=float, nargs=5, default=[9.0, 10.5, 12.5, 16.0, 19.0],
                        help="game seconds of the mid-race frame of each level")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for level in range(1, 6):
        with open(os.path.join(ROOT, "assets", "courses", "level-%d.course" % level)) as f:
            course = make_courses.parse_course(f.read(), "level-%d.course" % level)
        with tempfile.TemporaryDirectory() as work:
            shoot(args.swell, level, (540, 960), args.race_at[level - 1],
                  os.path.join(args.out, "level-%d-race.png" % level),
                  os.path.join(work, "race"), autoplay=True)
            assets = overview_assets(work, course)
            shoot(args.swell, level, ABOVE_SIZE, 1.0,
                  os.path.join(args.out, "level-%d-above.png" % level),
                  os.path.join(work, "above"), assets=assets)
    five_places([os.path.join(args.out, "level-%d-race.png" % level) for level in range(1, 6)],
                 os.path.join(args.out, "places.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
