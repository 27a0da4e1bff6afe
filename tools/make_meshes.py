#!/usr/bin/env python3
"""Writes the racers' body mesh (assets/meshes/surfer_body.json): one mesh in three parts, so that
a racer's look can colour its shirt and its hair while its skin stays as it is.

  part 0  neck and shoulders (skin)      drawn with material slot 0
  part 1  torso (the look's body colour) drawn with material slot 1
  part 2  ponytail (the look's hair)     drawn with material slot 2

Coordinates are the surfer's own (y up, +z ahead, feet at y = 0), so the renderer's object sits
at the surfer's origin with no scale."""
import argparse
import json
import math
import os

RINGS, SEGMENTS = 10, 16


def rotate_x(p, degrees):
    a = math.radians(degrees)
    x, y, z = p
    return (x, y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a))


def ellipsoid(centre, radii, tilt=0.0):
    """Vertices, normals and outward triangles of an ellipsoid tilted about x (its top leans ahead for > 0)."""
    rx, ry, rz = radii
    positions, normals, triangles = [], [], []
    for i in range(RINGS + 1):
        polar = math.pi * (i / RINGS - 0.5)
        for j in range(SEGMENTS + 1):
            azimuth = 2 * math.pi * j / SEGMENTS
            u = (math.cos(polar) * math.sin(azimuth), math.sin(polar),
                 math.cos(polar) * math.cos(azimuth))
            p = rotate_x((u[0] * rx, u[1] * ry, u[2] * rz), tilt)
            n = rotate_x((u[0] / rx, u[1] / ry, u[2] / rz), tilt)
            length = math.sqrt(sum(c * c for c in n)) or 1.0
            positions.append(tuple(c + o for c, o in zip(p, centre)))
            normals.append(tuple(c / length for c in n))
    for i in range(RINGS):
        for j in range(SEGMENTS):
            a = i * (SEGMENTS + 1) + j
            b, c, d = a + 1, a + SEGMENTS + 1, a + SEGMENTS + 2
            triangles += [(a, c, b), (b, c, d)]
    return positions, normals, outward(positions, triangles, centre)


def outward(positions, triangles, centre):
    """Orders each triangle so that its face normal points away from the shape's centre."""
    out = []
    for a, b, c in triangles:
        pa, pb, pc = positions[a], positions[b], positions[c]
        e1 = [pb[k] - pa[k] for k in range(3)]
        e2 = [pc[k] - pa[k] for k in range(3)]
        n = (e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
             e1[0] * e2[1] - e1[1] * e2[0])
        mid = [(pa[k] + pb[k] + pc[k]) / 3 - centre[k] for k in range(3)]
        if sum(n[k] * n[k] for k in range(3)) < 1e-12:
            continue  # a pole's sliver
        out.append((a, b, c) if sum(n[k] * mid[k] for k in range(3)) >= 0 else (a, c, b))
    return out


def body_mesh():
    parts = [
        # Neck and shoulders, under the head.
        [ellipsoid((0, 1.66, 0.08), (0.1, 0.12, 0.1)),
         ellipsoid((0, 1.5, 0.04), (0.3, 0.08, 0.16), tilt=12)],
        # Torso, leaning forward like a rider on a board.
        [ellipsoid((0, 1.22, 0.02), (0.25, 0.36, 0.16), tilt=12)],
        # A ponytail down the back of the head: seen from behind, as the camera sees rivals.
        [ellipsoid((0, 1.78, -0.2), (0.09, 0.2, 0.08), tilt=25),
         ellipsoid((0, 1.6, -0.25), (0.07, 0.12, 0.07), tilt=10)],
    ]
    positions, normals, indices, sub_meshes = [], [], [], []
    for shapes in parts:
        first = len(indices)
        for p, n, tris in shapes:
            base = len(positions)
            positions += p
            normals += n
            for t in tris:
                indices += [base + k for k in t]
        sub_meshes.append([first, len(indices) - first])
    r = lambda v: [round(c, 4) for c in v]  # noqa: E731
    return {"positions": [r(p) for p in positions], "normals": [r(n) for n in normals],
            "indices": indices, "subMeshes": sub_meshes}


def write(path, data):
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        json.dump(data, f, separators=(",", ":"))
        f.write("\n")
    os.replace(tmp, path)
    print(os.path.relpath(path))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "assets", "meshes"),
                        help="meshes folder (default: assets/meshes)")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    write(os.path.join(args.out, "surfer_body.json"), body_mesh())


if __name__ == "__main__":
    main()
