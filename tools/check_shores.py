"""Checks a stage scene's banks and what stands on them, from the colliders' shapes: every bank a
racer can be pushed into is a shore (tag "haian", layer 9) that carries it up over itself, so
that the fall check's ray finds the shore under it; a wall met from the water instead holds the
racer against its side. Trees, rocks, posts and signs within a racer's reach have a collider, so
nothing is ridden through. Used by check_content.py for every scene with a water slab."""
import math

import game_tables

TAGS = game_tables.tags()
LAYERS = game_tables.layers()

RACER_Y = 0.3       # the board's side, what meets a bank first
RACER_HALF = 0.5    # half the board's width: the racer's centre when its side touches
SHORE_RAY = (1.0, 2.0)  # from this far above the racer, this long, straight down
PROBE_STEP = 1.0    # along the course, between the sideways probes
# How far up a beach a racer can come: one pushed sideways at the rivals' shove (20 units a
# second) slides about this far before the fall check decides. Props beyond it are scenery.
BEACH_REACH = 12.0
STANDS = 0.5        # a part reaching higher than this above the water can be run into
RACER_TOP = 4.0     # nothing wholly above this (on the highest beach) touches a racer
EPS = 0.05
BUILTIN_BOUNDS = {"cube": (0.5, 0.5, 0.5), "sphere": (0.5, 0.5, 0.5), "plane": (5.0, 0.0, 5.0),
                  "quad": (0.5, 0.5, 0.0), "cylinder": (0.5, 1.0, 0.5), "capsule": (0.5, 1.0, 0.5)}


# -- small vector algebra -----------------------------------------------------------------------

def mat_mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def mat_vec(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


def rotation(degrees):
    """The engine's Euler rotation: about z, then x, then y."""
    x, y, z = (math.radians(d) for d in degrees)
    rx = [[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]]
    ry = [[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]]
    rz = [[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]]
    return mat_mul(ry, mat_mul(rx, rz))


class Box:
    """An oriented box: centre, unit axes (columns of `axes`) and half extents along them."""
    def __init__(self, centre, axes, half, node, trigger):
        self.centre, self.axes, self.half = centre, axes, half
        self.node, self.trigger = node, trigger

    def local(self, p):
        d = [p[i] - self.centre[i] for i in range(3)]
        return [sum(self.axes[i][k] * d[k] for k in range(3)) for i in range(3)]

    def contains(self, p, eps=EPS):
        q = self.local(p)
        return all(abs(q[i]) <= self.half[i] + eps for i in range(3))

    def entry(self, origin, direction, length):
        """Distance along the segment at which it enters the box, or None (also when it starts
        inside, as the game's ray casts count it)."""
        o = self.local(origin)
        d = [sum(self.axes[i][k] * direction[k] for k in range(3)) for i in range(3)]
        t0, t1 = 0.0, length
        for i in range(3):
            if abs(d[i]) < 1e-12:
                if abs(o[i]) > self.half[i]:
                    return None
                continue
            a, b = (-self.half[i] - o[i]) / d[i], (self.half[i] - o[i]) / d[i]
            t0, t1 = max(t0, min(a, b)), min(t1, max(a, b))
            if t0 > t1:
                return None
        if all(abs(o[i]) < self.half[i] for i in range(3)):
            return None
        return t0

    def aabb(self):
        ext = [sum(abs(self.axes[i][k]) * self.half[k] for k in range(3)) for i in range(3)]
        return [self.centre[i] - ext[i] for i in range(3)], [self.centre[i] + ext[i] for i in range(3)]


class Node:
    def __init__(self, data, parent):
        self.data, self.parent = data, parent
        self.name = data.get("name", "?")
        self.path = (parent.path + "/" if parent else "") + self.name
        self.tag = data.get("tag", "Untagged")
        self.layer = data.get("layer", 0)
        rot = rotation(data.get("rotation", [0, 0, 0]))
        scale = data.get("scale", [1, 1, 1])
        pos = data.get("position", [0, 0, 0])
        if parent:
            offset = mat_vec(parent.rot, [parent.scale[i] * pos[i] for i in range(3)])
            self.pos = [parent.pos[i] + offset[i] for i in range(3)]
            self.rot = mat_mul(parent.rot, rot)
            self.scale = [parent.scale[i] * scale[i] for i in range(3)]
        else:
            self.pos, self.rot, self.scale = list(pos), rot, list(scale)
        self.components = data.get("components", [])

    def has(self, kind):
        return any(c.get("type") == kind for c in self.components)

    def box(self, centre, half, trigger):
        c = mat_vec(self.rot, [self.scale[i] * centre[i] for i in range(3)])
        axes = [[self.rot[r][k] for r in range(3)] for k in range(3)]
        return Box([self.pos[i] + c[i] for i in range(3)], axes,
                   [abs(self.scale[i]) * half[i] for i in range(3)], self, trigger)


def flatten(objects, parent=None, out=None):
    out = [] if out is None else out
    for o in objects:
        n = Node(o, parent)
        out.append(n)
        flatten(o.get("children", []), n, out)
    return out


def colliders(nodes):
    out = []
    for n in nodes:
        for c in n.components:
            kind, centre = c.get("type"), c.get("center", [0, 0, 0])
            trigger = bool(c.get("isTrigger", False))
            if kind == "BoxCollider":
                out.append(n.box(centre, [v / 2 for v in c.get("size", [1, 1, 1])], trigger))
            elif kind == "SphereCollider":
                r = c.get("radius", 0.5)
                out.append(n.box(centre, [r, r, r], trigger))
            elif kind == "CapsuleCollider":
                r, h = c.get("radius", 0.5), c.get("height", 2.0)
                out.append(n.box(centre, [r, max(r, h / 2), r], trigger))
    return out


def parts(nodes):
    """Boxes round the built-in shapes the scene draws (the water's own meshes are not props)."""
    out = []
    for n in nodes:
        for c in n.components:
            mesh = c.get("mesh", "") if c.get("type") == "MeshRenderer" else ""
            shape = mesh[len("builtin/"):] if mesh.startswith("builtin/") else None
            if shape in BUILTIN_BOUNDS:
                out.append(n.box([0, 0, 0], BUILTIN_BOUNDS[shape], False))
    return out


def is_shore(node):
    return node.tag == TAGS["kShore"] and node.layer == LAYERS["kShore"]


def passes_by(box):
    """What a racer meets on the water that is not a bank: the water and its wave faces,
    obstacles, and loose pieces (a bomb's) that move when hit."""
    n = box.node
    return n.tag in (TAGS["kWater"], TAGS["kObstacle"]) or n.has("Rigidbody")


def water_slab(nodes):
    for n in nodes:
        if n.tag == TAGS["kWater"] and n.has("WaterTile"):
            for b in colliders([n]):
                if not b.trigger:
                    return b
    return None


def check_stage(scene, where):
    """Faults of a stage scene as "WHERE: message" strings; none for a scene without water."""
    nodes = flatten(scene.get("objects", []))
    slab = water_slab(nodes)
    if slab is None:
        return []
    (x0, _, z0), (x1, _, z1) = slab.aabb()
    half = max(abs(x0), abs(x1))
    solid = [b for b in colliders(nodes) if not b.trigger]
    faults = []
    seen = set()

    def fault(key, message):
        if key not in seen:
            seen.add(key)
            faults.append("%s: %s" % (where, message))

    z = math.ceil(z0)
    while z <= z1:
        for side in (-1.0, 1.0):
            origin, direction, length = [0.0, RACER_Y, z], [side, 0.0, 0.0], half + 6.0
            hits = sorted(((t, b) for b in solid if not passes_by(b)
                           for t in [b.entry(origin, direction, length)] if t is not None),
                          key=lambda hit: hit[0])
            name = "left" if side < 0 else "right"
            if not hits:
                fault(("open", name), "nothing stops a racer leaving the water on the %s at "
                      "z=%g" % (name, z))
                continue
            t, bank = hits[0]
            if not is_shore(bank.node):
                fault(("tag", bank.node.path), "%s, a bank a racer meets at x=%.1f z=%g, is not a "
                      "shore (tag %r on layer %d)" % (bank.node.path, side * t, z, TAGS["kShore"],
                                                       LAYERS["kShore"]))
                continue
            above = [side * (t - RACER_HALF), RACER_Y + SHORE_RAY[0], z]
            down = [0.0, -1.0, 0.0]
            under = [b for b in solid if is_shore(b.node)
                     and b.entry(above, down, SHORE_RAY[1]) is not None]
            if not under:
                fault(("wall", bank.node.path), "%s is a wall at x=%.1f z=%g: a racer pushed "
                      "against it is not over the shore, so the fall check never crashes it "
                      "(give it a slope it slides up)" % (bank.node.path, side * t, z))
        z += PROBE_STEP

    every = colliders(nodes)
    reach = half + BEACH_REACH
    for p in parts(nodes):
        lo, hi = p.aabb()
        if hi[1] <= STANDS or lo[1] >= RACER_TOP or not (z0 <= p.centre[2] <= z1):
            continue
        if lo[0] >= reach or hi[0] <= -reach:
            continue
        # Up its middle, within its shape: every point is in a collider (its own, or the ground
        # it is sunk in); one in the open air is a place a racer passes through the prop.
        y, top = max(lo[1], RACER_Y), min(hi[1], RACER_TOP)
        while y <= top + 1e-9:
            point = [p.centre[0], y, p.centre[2]]
            if p.contains(point, 0.0) and not any(b.contains(point) for b in every):
                fault(("prop", p.node.path), "%s stands within a racer's reach (x=%.1f y=%.1f "
                      "z=%.1f) with no collider: it would be ridden through"
                      % (p.node.path, point[0], y, point[2]))
                break
            y = top if y < top and y + 0.5 > top else y + 0.5
    return faults
