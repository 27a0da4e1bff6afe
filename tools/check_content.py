#!/usr/bin/env python3
"""Checks the content files against the registered component types: fields, references, assets,
tags and layers, and that every interface button is the topmost element at its centre."""
import argparse
import json
import os
import struct
import subprocess
import sys
import wave

import check_shores
import game_tables

# The schema comes from the game itself (swell --dump-types): field kinds are "bool", "int",
# "float", "string", "vec2", "vec3", "vec4", "object", "comp:Type" (component reference),
# "asset:Type"; a leading "[]" makes it a list.
TYPES = {}        # component type -> {field: kind}
ACCEPTS = {}      # (component type, field) -> component types the reference takes
BEHAVIOURS = set()
OPERATIONS = {}   # component type -> operation names
GAME_CONFIG = {}  # field -> kind
POINTER_HANDLERS = {"InputField", "Button", "TouchPad"}


def field_kind(d):
    kind = d["kind"]
    if kind == "component":
        kind = "comp:" + (d.get("target") or "Component")
    elif kind == "asset":
        kind = "asset:" + d["target"]
    return ("[]" if d["list"] else "") + kind


def load_schema(dump):
    for name, t in dump["components"].items():
        TYPES[name] = {f: field_kind(d) for f, d in t["fields"].items()}
        for f, d in t["fields"].items():
            if "accepts" in d:
                ACCEPTS[(name, f)] = set(d["accepts"])
        if t["behaviour"]:
            BEHAVIOURS.add(name)
        OPERATIONS[name] = set(t["operations"])
    config = dump["records"].get("GameConfig", {"fields": {}})
    GAME_CONFIG.update({f: field_kind(d) for f, d in config["fields"].items()})


CONFIG_NEEDED = ["DeadEffect", "StartGreen", "StartRed", "Gold", "WaveNormal", "WavePerfect",
                 "Flydown", "Success", "AgainstWood"]

TAGS = set(game_tables.tags().values())
BUILTIN_MESHES = {"cube", "plane", "quad", "sphere", "cylinder", "capsule"}
OBJECT_KEYS = {"name", "tag", "layer", "active", "position", "rotation", "scale", "components",
               "children", "prefab"}
SCREEN = (1080.0, 1920.0)


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.notes = []

    def error(self, where, message):
        self.errors.append("%s: %s" % (where, message))

    # -- assets ---------------------------------------------------------------------------
    def asset_path(self, kind, name):
        folders = {"Mesh": ("meshes", ".json"), "Material": ("materials", ".json"),
                   "Texture": ("textures", ".png"), "Sprite": ("sprites", ".png"),
                   "SoundClip": ("sounds", ".wav"), "Prefab": ("prefabs", ".json"),
                   "TextAsset": ("text", ".txt")}
        folder, ext = folders.get(kind, ("config", ".json"))
        return os.path.join(self.root, folder, name + ext)

    def check_asset(self, where, kind, name):
        if kind == "Mesh" and name.startswith("builtin/"):
            if name[len("builtin/"):] not in BUILTIN_MESHES:
                self.error(where, "unknown built-in mesh %r" % name)
            return
        if not os.path.isfile(self.asset_path(kind, name)):
            self.error(where, "no %s asset %r (%s)" % (kind, name,
                                                        os.path.relpath(self.asset_path(kind, name))))

    # -- values ---------------------------------------------------------------------------
    def check_value(self, where, kind, value, scene, accepts=None):
        if kind.startswith("[]"):
            if not isinstance(value, list):
                self.error(where, "expected a list")
                return
            for i, v in enumerate(value):
                self.check_value("%s[%d]" % (where, i), kind[2:], v, scene, accepts)
            return
        number = (int, float)
        if kind == "bool":
            ok = isinstance(value, bool)
        elif kind == "int":
            ok = isinstance(value, int) and not isinstance(value, bool)
        elif kind == "float":
            ok = isinstance(value, number) and not isinstance(value, bool)
        elif kind == "string":
            ok = isinstance(value, str)
        elif kind in ("vec2", "vec3", "vec4"):
            n = int(kind[3])
            ok = isinstance(value, list) and len(value) == n and all(
                isinstance(v, number) and not isinstance(v, bool) for v in value)
        elif kind == "object" or kind.startswith("comp:"):
            if value is None:
                return
            ok = isinstance(value, dict) and isinstance(value.get("object"), str)
            if ok:
                scene.pending.append((where, kind, value, accepts))
        elif kind.startswith("asset:"):
            if value is None:
                return
            ok = isinstance(value, str)
            if ok:
                self.check_asset(where, kind[6:], value)
        else:
            raise AssertionError(kind)
        if not ok:
            self.error(where, "expected %s, got %s" % (kind, json.dumps(value)))

    # -- scenes ---------------------------------------------------------------------------
    def check_scene_file(self, path, template=False):
        with open(path) as f:
            data = json.load(f)
        scene = Scene(os.path.relpath(path), template)
        roots = [data] if template else data.get("objects", [])
        for o in roots:
            self.walk(scene, o, None)
        for where, kind, value, accepts in scene.pending:
            self.resolve(scene, where, kind, value, accepts)
        self.check_bombs(scene)
        return scene

    def check_bombs(self, scene):
        """A set-off bomb lets go only of the pieces without children: a piece with a body and
        children would stay put, a wall where the bomb was."""
        for node in scene.nodes.values():
            if "BombTrigger" not in node.components:
                continue
            for piece in node.walk():
                if piece is not node and "Rigidbody" in piece.components and piece.children:
                    self.error('%s: object "%s"' % (scene.file, piece.path),
                               "a bomb's piece with a body has children (%s): it would never "
                               "be released" % ", ".join(c.name for c in piece.children))

    def walk(self, scene, o, parent):
        name = o.get("name")
        if "prefab" in o:
            self.check_asset("%s: template instance" % scene.file, "Prefab", o["prefab"])
        if not isinstance(name, str) or not name:
            self.error(scene.file, "object without a name under %r" % (parent.path if parent else ""))
            return
        node = Node(name, parent, o)
        where = '%s: object "%s"' % (scene.file, node.path)
        for key in o:
            if key not in OBJECT_KEYS:
                self.error(where, "unknown key %r" % key)
        if o.get("tag", "Untagged") not in TAGS:
            self.error(where, "tag %r is not one of the game's tags" % o["tag"])
        layer = o.get("layer", 0)
        if not isinstance(layer, int) or not 0 <= layer <= 31:
            self.error(where, "layer must be 0..31")
        for key in ("position", "rotation", "scale"):
            if key in o:
                self.check_value("%s, %s" % (where, key), "vec3", o[key], scene)
        if node.path in scene.nodes:
            self.error(where, "two objects with the same path")
        scene.nodes[node.path] = node
        for c in o.get("components", []):
            kind = c.get("type")
            cwhere = "%s, component %s" % (where, kind)
            if kind not in TYPES:
                self.error(cwhere, "unknown component type")
                continue
            node.components.append(kind)
            for field, value in c.items():
                if field == "type":
                    continue
                if field == "enabled":
                    if kind not in BEHAVIOURS:
                        self.error(cwhere, '"enabled" on a component that is not a behaviour')
                    self.check_value(cwhere + ', field "enabled"', "bool", value, scene)
                    continue
                if field not in TYPES[kind]:
                    self.error(cwhere, 'unknown field "%s"' % field)
                    continue
                self.check_value('%s, field "%s"' % (cwhere, field), TYPES[kind][field], value,
                                 scene, ACCEPTS.get((kind, field)))
        if parent:
            parent.children.append(node)
        else:
            scene.roots.append(node)
        for child in o.get("children", []):
            self.walk(scene, child, node)

    def resolve(self, scene, where, kind, value, accepts):
        path = value["object"]
        if scene.template and path in ("", "."):
            node = scene.roots[0]
        elif scene.template:
            node = scene.nodes.get(scene.roots[0].path + "/" + path)
        else:
            node = scene.nodes.get(path)
        if node is None:
            self.error(where, "no object at path %r" % path)
            return
        if kind == "object":
            if "component" in value:
                self.error(where, "an object reference names no component")
            return
        want = kind[5:]
        name = value.get("component")
        candidates = [c for c in node.components if c in (accepts or ())]
        if name is not None:
            if name not in node.components:
                self.error(where, "object %r has no %s" % (path, name))
            elif name not in (accepts or ()):
                self.error(where, "%s on %r is not a %s" % (name, path, want))
        elif not candidates:
            self.error(where, "object %r carries no %s" % (path, want))

    # -- interface ------------------------------------------------------------------------
    def check_buttons(self, scene):
        canvas_roots = [n for n in scene.roots if "RectTransform" in n.components]
        for root in canvas_roots:
            for node in root.walk():
                if "Button" not in node.components:
                    continue
                self.check_button_operation(scene, node)
                self.check_button_on_top(scene, root, node)

    def check_button_operation(self, scene, node):
        comp = component(node, "Button")
        target = comp.get("target")
        op = comp.get("operation")
        where = '%s: object "%s", component Button' % (scene.file, node.path)
        if not target:
            self.error(where, "no target")
            return
        tnode = scene.nodes.get(target["object"])
        tkind = target.get("component") or next(
            (c for c in (tnode.components if tnode else []) if c in BEHAVIOURS), None)
        if tkind in OPERATIONS and op not in OPERATIONS[tkind]:
            self.error(where, "%s has no operation %r" % (tkind, op))

    def check_button_on_top(self, scene, root, button):
        """The button must be hit at its centre when its own panel is up, whether or not the
        first-run guide shows."""
        chain = set(id(n) for n in button.ancestors())
        for guide_shown in (False, True):
            def active(n):
                if id(n) in chain:
                    return True
                if "GuidePanel" in n.components:
                    return guide_shown
                return n.data.get("active", True)
            rects = layout(root, active)
            if id(button) not in rects:
                continue
            centre = rects[id(button)][0]
            top = None
            for n in root.walk():
                if id(n) in rects and takes_input(n) and contains(rects[id(n)][1], centre):
                    top = n
            if top is not button:
                self.error('%s: button "%s"' % (scene.file, button.path),
                           "not the topmost element at its centre (hits %s%s)"
                           % (top.path if top else "nothing",
                              ", guide shown" if guide_shown else ""))

    # -- other files ----------------------------------------------------------------------
    def check_config(self):
        path = os.path.join(self.root, "config", "GameConfig.json")
        where = os.path.relpath(path)
        with open(path) as f:
            data = json.load(f)
        if data.get("type") != "GameConfig":
            self.error(where, 'expected "type": "GameConfig"')
        scene = Scene(where, False)
        for field, kind in GAME_CONFIG.items():
            if field not in data:
                self.error(where, 'field "%s" missing' % field)
                continue
            self.check_value('%s, field "%s"' % (where, field), kind, data[field], scene)
        for field in data:
            if field != "type" and field not in GAME_CONFIG:
                self.error(where, 'unknown field "%s"' % field)
        for field in CONFIG_NEEDED:
            if data.get(field) is None:
                self.error(where, 'field "%s" is read by the game and must be set' % field)

    def check_sounds(self):
        folder = os.path.join(self.root, "sounds")
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".wav"):
                continue
            path = os.path.join(folder, name)
            try:
                with wave.open(path) as w:
                    if w.getsampwidth() != 2 or w.getnchannels() != 1:
                        self.error(os.path.relpath(path), "expected 16-bit mono PCM")
                    if w.getnframes() < w.getframerate() * 0.05:
                        self.error(os.path.relpath(path), "shorter than 50 ms")
            except wave.Error as e:
                self.error(os.path.relpath(path), str(e))

    def check_flags(self):
        for i in range(13):
            path = os.path.join(self.root, "sprites", "flag", "%d.png" % i)
            if not os.path.isfile(path):
                self.error(os.path.relpath(path), "missing")
                continue
            with open(path, "rb") as f:
                head = f.read(24)
            if head[:8] != b"\x89PNG\r\n\x1a\n":
                self.error(os.path.relpath(path), "not a PNG file")

    def check_materials(self):
        folder = os.path.join(self.root, "materials")
        keys = {"shader", "color", "texture", "transparent", "floats", "vectors"}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            with open(path) as f:
                data = json.load(f)
            for key in data:
                if key not in keys:
                    self.error(os.path.relpath(path), "unknown key %r" % key)
            if "texture" in data:
                self.check_asset(os.path.relpath(path), "Texture", data["texture"])


class Scene:
    def __init__(self, file, template):
        self.file = file
        self.template = template
        self.nodes = {}
        self.roots = []
        self.pending = []
        self.button_targets = {}


class Node:
    def __init__(self, name, parent, data):
        self.name = name
        self.parent = parent
        self.data = data
        self.path = parent.path + "/" + name if parent else name
        self.components = []
        self.children = []

    def walk(self):
        yield self
        for c in self.children:
            yield from c.walk()

    def ancestors(self):
        n = self
        while n:
            yield n
            n = n.parent


def component(node, kind):
    for c in node.data.get("components", []):
        if c.get("type") == kind:
            return c
    return {}


def takes_input(node):
    if any(k in POINTER_HANDLERS for k in node.components):
        return True
    for kind in ("Image", "Text"):
        c = component(node, kind)
        if c and c.get("raycastTarget", kind == "Image"):
            return True
    return False


def layout(root, active):
    """Screen rectangles (x, y, w, h) of the active elements, with their centres."""
    out = {}

    def place(node, parent_rect):
        if not active(node):
            return
        rt = component(node, "RectTransform")
        if not rt:
            return
        px, py, pw, ph = parent_rect
        amin = rt.get("anchorMin", [0.5, 0.5])
        amax = rt.get("anchorMax", [0.5, 0.5])
        pivot = rt.get("pivot", [0.5, 0.5])
        pos = rt.get("anchoredPosition", [0, 0])
        size = rt.get("sizeDelta", [100, 100])
        w = (amax[0] - amin[0]) * pw + size[0]
        h = (amax[1] - amin[1]) * ph + size[1]
        ax = px + (amin[0] + (amax[0] - amin[0]) * pivot[0]) * pw + pos[0]
        ay = py + (amin[1] + (amax[1] - amin[1]) * pivot[1]) * ph + pos[1]
        rect = (ax - pivot[0] * w, ay - pivot[1] * h, w, h)
        out[id(node)] = ((rect[0] + w / 2, rect[1] + h / 2), rect)
        for c in node.children:
            place(c, rect)

    place(root, (0.0, 0.0) + SCREEN)
    return out


def contains(rect, p):
    x, y, w, h = rect
    return x <= p[0] <= x + w and y <= p[1] <= y + h


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(
        description="Check scenes, templates, configuration, materials, sounds and flags under "
        "the assets folder. Exit status 1 lists every fault found.")
    parser.add_argument("--assets", default=os.path.join(here, "..", "assets"),
                        help="assets folder (default: assets)")
    source = parser.add_mutually_exclusive_group(required=True)
    source.add_argument("--swell", help="the swell executable: its --dump-types gives the schema")
    source.add_argument("--types", help="a saved `swell --dump-types` listing")
    args = parser.parse_args()
    if args.swell:
        dump = json.loads(subprocess.run([args.swell, "--dump-types"], check=True,
                                         capture_output=True, text=True).stdout)
    else:
        with open(args.types) as f:
            dump = json.load(f)
    load_schema(dump)
    check = Checker(os.path.normpath(args.assets))
    scenes = os.path.join(check.root, "scenes")
    for name in sorted(os.listdir(scenes)):
        if name.endswith(".json"):
            scene = check.check_scene_file(os.path.join(scenes, name))
            check.check_buttons(scene)
            with open(os.path.join(scenes, name)) as f:
                check.errors += check_shores.check_stage(json.load(f), scene.file)
    prefabs = os.path.join(check.root, "prefabs")
    for name in sorted(os.listdir(prefabs)):
        if name.endswith(".json"):
            check.check_scene_file(os.path.join(prefabs, name), template=True)
    check.check_config()
    check.check_materials()
    check.check_sounds()
    check.check_flags()
    for n in check.notes:
        print("note: " + n)
    for e in check.errors:
        print("error: " + e)
    if check.errors:
        print("%d fault(s) found" % len(check.errors))
        return 1
    print("content ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
