#!/usr/bin/env python3
"""Bombs in the content: the course tool's bomb passes the content check, and a bomb whose
bodied piece holds a child (which the set-off would never release) is refused."""
import copy
import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import check_content  # noqa: E402
import make_courses  # noqa: E402

# Just the types a bomb is made of; no field is checked here beyond what the bomb writes.
SCHEMA = {"components": {}, "records": {}}
for kind, fields in {
        "BombTrigger": {},
        "Rigidbody": {f: "bool" for f in ("useGravity", "isKinematic", "freezeRotationX",
                                          "freezeRotationY", "freezeRotationZ")},
        "BoxCollider": {"size": "vec3", "center": "vec3", "isTrigger": "bool"},
        "MeshRenderer": {"mesh": "string"}}.items():
    SCHEMA["components"][kind] = {
        "fields": {f: {"kind": k, "list": False} for f, k in fields.items()},
        "behaviour": kind == "BombTrigger", "operations": []}
for f in ("mass", "drag", "angularDrag"):
    SCHEMA["components"]["Rigidbody"]["fields"][f] = {"kind": "float", "list": False}
for f in ("friction", "bounciness"):
    SCHEMA["components"]["BoxCollider"]["fields"][f] = {"kind": "float", "list": False}
SCHEMA["components"]["MeshRenderer"]["fields"]["sharedMaterials"] = {
    "kind": "string", "list": True}
check_content.load_schema(SCHEMA)


def tool_bomb():
    course = make_courses.parse_course(
        "look lagoon\nwater from z=-20 tiles=122221\nfinish z=140\nbomb z=45 x=-4\n", "t.course")
    f = next(f for f in course.features if f.kind == "bomb")
    return make_courses.bomb(course, f, 1)


def bomb_faults(bomb):
    with tempfile.TemporaryDirectory() as root:
        path = os.path.join(root, "stage.json")
        with open(path, "w") as out:
            json.dump({"name": "stage", "objects": [bomb]}, out)
        checker = check_content.Checker(root)
        checker.check_scene_file(path)
    return [e for e in checker.errors if "bomb" in e]


def bodied(o):
    return any(c["type"] == "Rigidbody" for c in o.get("components", []))


def walk(o):
    yield o
    for c in o.get("children", []):
        yield from walk(c)


class Bombs(unittest.TestCase):
    def test_the_tools_bomb_has_only_leaves_with_bodies_and_passes(self):
        bomb = tool_bomb()
        pieces = [o for o in walk(bomb) if o is not bomb and bodied(o)]
        self.assertGreaterEqual(len(pieces), 5)
        for piece in pieces:
            self.assertNotIn("children", piece, piece["name"])
        self.assertEqual(bomb_faults(bomb), [])

    def test_a_bodied_piece_with_a_child_is_refused(self):
        bomb = tool_bomb()
        for o in walk(bomb):
            if o is not bomb and bodied(o):
                o["children"] = [{"name": "Look"}]
                break
        faults = bomb_faults(bomb)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("Look", faults[0])
        self.assertIn("never be released", faults[0])

    def test_a_body_on_the_barrel_that_holds_the_staves_is_refused_too(self):
        # The staves would be released and the barrel, a body, would stay where it stood.
        bomb = tool_bomb()
        barrel = next(o for o in walk(bomb) if o.get("children") and o is not bomb)
        barrel.setdefault("components", []).append(copy.deepcopy(
            next(c for o in walk(bomb) for c in o.get("components", [])
                 if c["type"] == "Rigidbody")))
        self.assertEqual(len(bomb_faults(bomb)), 1)


if __name__ == "__main__":
    unittest.main()
