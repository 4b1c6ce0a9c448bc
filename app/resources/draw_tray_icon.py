#!/usr/bin/env python3
"""Draws the tray icon, tray_icon.png: a 44 x 44 RGBA picture of a selection frame holding three
lines of text. A dark outline around a light fill keeps it readable on light and dark panels alike.
Run it from anywhere; it writes the PNG beside itself. Uses nothing beyond the standard library."""

import math
import os
import struct
import zlib

SIZE = 44
SAMPLES = 6  # per axis, for anti-aliasing

DARK = (30, 32, 36)
LIGHT = (246, 247, 249)


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance from a point to a rounded rectangle (negative inside)."""
    qx = abs(px - cx) - (hw - r)
    qy = abs(py - cy) - (hh - r)
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def capsule(px, py, x0, x1, y, r):
    """Signed distance from a point to a horizontal bar with round ends."""
    cx = min(max(px, x0), x1)
    return math.hypot(px - cx, py - y) - r


def shade(px, py):
    """The colour of one sample, or None outside the icon."""
    frame = rounded_box(px, py, 22, 22, 18.5, 17, 7)
    if frame > 0:
        return None
    inner = rounded_box(px, py, 22, 22, 15.5, 14, 4.5)
    if inner > 0:
        return DARK
    for x1, y in ((32.5, 15.5), (28.5, 22), (30.5, 28.5)):
        if capsule(px, py, 11.5, x1, y, 1.7) <= 0:
            return DARK
    return LIGHT


def render():
    rows = []
    for y in range(SIZE):
        row = bytearray()
        for x in range(SIZE):
            r = g = b = a = 0.0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    colour = shade(x + (sx + 0.5) / SAMPLES, y + (sy + 0.5) / SAMPLES)
                    if colour:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        a += 1
            if a:
                row += bytes((round(r / a), round(g / a), round(b / a),
                              round(255 * a / SAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    target = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tray_icon.png")
    with open(target, "wb") as out:
        out.write(png(render()))
