#!/usr/bin/env python3
"""Draws the artwork of the folder icon library shipped with Halvorn (data/FolderIcons).

All of it is our own: gradients, patterns and badges computed here, written as PNG with the
standard library alone, so the pictures can be made again exactly from this file.
"""
import math
import struct
import sys
import zlib
from pathlib import Path

SIDE = 256


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    Path(path).write_bytes(png)


def mix(a, b, t):
    t = max(0.0, min(1.0, t))
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3))


def gradient(top, bottom):
    def pixel(x, y):
        # Diagonal, from the top left corner to the bottom right one.
        return mix(top, bottom, (x + y) / (2 * (SIDE - 1))) + (255,)
    return pixel


def stripes(back, fore, period):
    def pixel(x, y):
        return (fore if ((x + y) // period) % 2 else back) + (255,)
    return pixel


def dots(back, fore, period, radius):
    def pixel(x, y):
        cx = (x // period) * period + period / 2
        cy = (y // period) * period + period / 2
        inside = math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= radius
        return (fore if inside else back) + (255,)
    return pixel


def checks(back, fore, period):
    def pixel(x, y):
        return (fore if (x // period + y // period) % 2 else back) + (255,)
    return pixel


def rings(back, fore, period):
    def pixel(x, y):
        distance = math.hypot(x + 0.5 - SIDE / 2, y + 0.5 - SIDE / 2)
        return (fore if int(distance // period) % 2 else back) + (255,)
    return pixel


def badge(colour, inside):
    """A shape on transparency, its edge smoothed by sampling each pixel four times."""
    def pixel(x, y):
        hits = sum(inside(x + dx, y + dy) for dx in (0.25, 0.75) for dy in (0.25, 0.75))
        return colour + (round(255 * hits / 4),)
    return pixel


def disc(x, y):
    return math.hypot(x - SIDE / 2, y - SIDE / 2) <= SIDE * 0.42


def diamond(x, y):
    return abs(x - SIDE / 2) + abs(y - SIDE / 2) <= SIDE * 0.45


def flower(x, y):
    # Five petals: the radius bound falls linearly from each petal tip to the notch between two.
    dx, dy = x - SIDE / 2, y - SIDE / 2
    radius = math.hypot(dx, dy)
    angle = math.atan2(dy, dx) + math.pi / 2
    sector = (angle % (2 * math.pi / 5)) / (2 * math.pi / 5)
    outer, inner = SIDE * 0.46, SIDE * 0.2
    edge = inner + (outer - inner) * abs(1 - 2 * sector) ** 1.0
    return radius <= edge


ARTWORK = {
    "Posters/sunset.png": gradient((255, 149, 0), (255, 45, 120)),
    "Posters/ocean.png": gradient((0, 122, 255), (48, 209, 200)),
    "Posters/forest.png": gradient((52, 199, 89), (16, 90, 60)),
    "Posters/lavender.png": gradient((191, 160, 255), (120, 80, 220)),
    "Posters/cafe.png": gradient((236, 214, 180), (120, 80, 50)),
    "Posters/slate.png": gradient((142, 142, 147), (58, 58, 60)),
    "Posters/blue-stripes.png": stripes((220, 235, 255), (0, 100, 220), 16),
    "Posters/polka-dots.png": dots((255, 240, 245), (255, 55, 95), 32, 9),
    "Posters/checks.png": checks((245, 245, 245), (60, 60, 67), 32),
    "Posters/tree-rings.png": rings((222, 190, 140), (160, 110, 60), 12),
    "Icons/round-badge.png": badge((0, 122, 255), disc),
    "Icons/diamond-badge.png": badge((255, 159, 10), diamond),
    "Icons/flower-badge.png": badge((255, 204, 0), flower),
}


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "data/FolderIcons")
    for name, pixel in ARTWORK.items():
        path = folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        write_png(path, SIDE, SIDE, pixel)


if __name__ == "__main__":
    main()
