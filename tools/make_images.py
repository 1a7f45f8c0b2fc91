#!/usr/bin/env python3
"""Draws the game's interface pictures into content/images/: the logo of the splash and the
loading screen, the music and sound switches' icons, the close cross. Shapes are signed
distances, sampled 4 x 4 per pixel, so the edges are smooth and the same bytes come out on every
run. Icons are white on transparent: the scene tints them by the image's colour.

    python3 tools/make_images.py [OUTPUT_FOLDER]     (default: content/images)
"""
import math
import os
import struct
import sys
import zlib

SAMPLES = 4


def png(path, width, height, rgba_rows):
    raw = b"".join(b"\x00" + bytes(row) for row in rgba_rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def render(width, height, layers):
    """layers: (inside(x, y) -> bool, (r, g, b)) painted in order; x, y in 0..1 of the height."""
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) / height
                    y = (py + (sy + 0.5) / SAMPLES) / height
                    colour = None
                    for inside, c in layers:
                        if inside(x, y):
                            colour = c
                    if colour is not None:
                        acc[0] += colour[0]
                        acc[1] += colour[1]
                        acc[2] += colour[2]
                        acc[3] += 1
            n = SAMPLES * SAMPLES
            a = acc[3] / n
            if acc[3] > 0:
                row += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3])]
            else:
                row += [255, 255, 255]
            row.append(round(a * 255))
        rows.append(row)
    return rows


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, w):
    return lambda x, y: (r - w) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ellipse(cx, cy, rx, ry, degrees):
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))

    def inside(x, y):
        dx, dy = x - cx, y - cy
        u, v = dx * c + dy * s, -dx * s + dy * c
        return (u / rx) ** 2 + (v / ry) ** 2 <= 1

    return inside


def segment(ax, ay, bx, by, half):
    def inside(x, y):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        return (x - ax - t * vx) ** 2 + (y - ay - t * vy) ** 2 <= half * half

    return inside


def polygon(points):
    def inside(x, y):
        hit = False
        for i in range(len(points)):
            (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit

    return inside


def arc(cx, cy, r, w, half_angle):
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        return abs(d - r) <= w / 2 and abs(math.degrees(math.atan2(y - cy, x - cx))) <= half_angle

    return inside


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


WHITE = (255, 255, 255)


def note():
    return any_of(
        ellipse(0.33, 0.74, 0.12, 0.085, -20), ellipse(0.71, 0.66, 0.12, 0.085, -20),
        segment(0.43, 0.72, 0.43, 0.24, 0.035), segment(0.81, 0.64, 0.81, 0.16, 0.035),
        polygon([(0.395, 0.20), (0.845, 0.12), (0.845, 0.25), (0.395, 0.33)]))


def speaker():
    return any_of(polygon([(0.12, 0.38), (0.30, 0.38), (0.50, 0.18), (0.50, 0.82), (0.30, 0.62),
                           (0.12, 0.62)]))


def waves():
    return any_of(arc(0.50, 0.5, 0.17, 0.07, 50), arc(0.50, 0.5, 0.31, 0.07, 50))


def slash():
    return segment(0.16, 0.84, 0.84, 0.16, 0.05)


def cross(cx, cy, size, half):
    return any_of(segment(cx - size, cy - size, cx + size, cy + size, half),
                  segment(cx - size, cy + size, cx + size, cy - size, half))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "content", "images")
    os.makedirs(out, exist_ok=True)
    icon = 128
    pictures = {
        "music_on.png": (icon, icon, [(note(), WHITE)]),
        "music_off.png": (icon, icon, [(note(), WHITE), (slash(), WHITE)]),
        "sound_on.png": (icon, icon, [(speaker(), WHITE), (waves(), WHITE)]),
        "sound_off.png": (icon, icon, [(speaker(), WHITE), (cross(0.74, 0.5, 0.11, 0.04), WHITE)]),
        "close.png": (icon, icon, [(cross(0.5, 0.5, 0.2, 0.06), WHITE)]),
        # Two discs joined by a bar, the swinging one's path round the pivot dashed behind.
        "logo.png": (384, 192, [
            (lambda x, y: ring(0.62, 0.5, 0.47, 0.025)(x, y)
             and int((math.degrees(math.atan2(y - 0.5, x - 0.62)) + 180) // 15) % 2 == 0, (255, 209, 102)),
            (segment(0.62, 0.5, 1.38, 0.5, 0.045), (244, 241, 234)),
            (circle(0.62, 0.5, 0.24), (242, 84, 91)),
            (ring(0.62, 0.5, 0.16, 0.04), (255, 255, 255)),
            (circle(1.38, 0.5, 0.24), (255, 209, 102)),
            (ring(1.38, 0.5, 0.16, 0.04), (255, 255, 255)),
        ]),
    }
    for name, (w, h, layers) in pictures.items():
        png(os.path.join(out, name), w, h, render(w, h, layers))
        print(os.path.join(out, name))


if __name__ == "__main__":
    main()
