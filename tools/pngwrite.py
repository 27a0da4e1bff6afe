"""Minimal RGBA PNG writer shared by the sprite generators (stdlib only)."""
import os
import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def encode_png(width, height, pixel):
    """PNG bytes of a width x height RGBA image; pixel(x, y) gives (r, g, b, a) in 0..255,
    top row first."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # filter: none
        for x in range(width):
            r, g, b, a = pixel(x, y)
            rows += bytes((_clamp(r), _clamp(g), _clamp(b), _clamp(a)))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + _chunk(b"IEND", b""))


def write_png(path, width, height, pixel):
    # Written beside the target and renamed, so a failure never leaves half a file.
    data = encode_png(width, height, pixel)
    tmp = str(path) + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def _clamp(v):
    return max(0, min(255, int(round(v))))
