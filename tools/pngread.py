"""Minimal PNG reader for the pictures the game writes: 8-bit RGB or RGBA, not interlaced
(stdlib only). Gives rows of (r, g, b) tuples."""
import struct
import zlib


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(path):
    """(width, height, rows): rows[y][x] = (r, g, b), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, idat, header = 8, bytearray(), None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("%s: only 8-bit RGB/RGBA, not interlaced" % path)
    n = 3 if colour == 2 else 4
    raw = zlib.decompress(bytes(idat))
    stride = width * n
    rows, prev, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - n] if i >= n else 0
            b = prev[i]
            c = prev[i - n] if i >= n else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + _paeth(a, b, c)) & 255
        rows.append([tuple(line[x * n:x * n + 3]) for x in range(width)])
        prev = line
    return width, height, rows


def side_by_side(pictures, gap=8, background=(20, 24, 32)):
    """One picture of the given ones, each (width, height, rows) as read_png gives, in a row:
    (width, height, pixel), pixel(x, y) giving (r, g, b, a)."""
    height = max(h for _, h, _ in pictures)
    width = sum(w for w, _, _ in pictures) + gap * (len(pictures) - 1)
    starts, x = [], 0
    for w, _, _ in pictures:
        starts.append(x)
        x += w + gap

    def pixel(px, py):
        for (w, h, rows), x0 in zip(pictures, starts):
            if x0 <= px < x0 + w:
                return rows[py][px - x0] + (255,) if py < h else background + (255,)
        return background + (255,)
    return width, height, pixel
