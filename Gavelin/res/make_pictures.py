#!/usr/bin/env python3
"""Draws the GUI's pictures (icons and splash bitmaps) and writes Pictures.rc that names them.

usage: make_pictures.py <output folder> <manifest file>

Shapes are signed distance functions filled with one pixel of anti-aliasing, so every size is drawn, not scaled.
"""
import math
import os
import struct
import sys


def clamp(v, lo=0.0, hi=1.0):
    return lo if v < lo else hi if v > hi else v


class Canvas:
    def __init__(self, w, h, background=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(background) for _ in range(w * h)]

    def fill(self, sdf, color, box=None):
        """Blends color where sdf(x, y) < 0; sdf is in pixels, x and y are pixel centres."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        x0, y0 = max(0, int(x0) - 1), max(0, int(y0) - 1)
        x1, y1 = min(self.w, int(x1) + 2), min(self.h, int(y1) + 2)
        r, g, b, a = color
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                cover = clamp(0.5 - sdf(x + 0.5, y + 0.5)) * a
                if cover <= 0:
                    continue
                p = self.px[row + x]
                out_a = cover + p[3] * (1 - cover)
                if out_a <= 0:
                    continue
                for i, c in enumerate((r, g, b)):
                    p[i] = (c * cover + p[i] * p[3] * (1 - cover)) / out_a
                p[3] = out_a

    def vgradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(1, self.h - 1)
            c = [top[i] + (bottom[i] - top[i]) * t for i in range(3)] + [1.0]
            for x in range(self.w):
                self.px[y * self.w + x] = list(c)


# Signed distance functions (negative inside), all in pixels.
def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def rrect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return d


def capsule(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = clamp((px * vx + py * vy) / (vx * vx + vy * vy or 1))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width / 2


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def grow(f, by):
    return lambda x, y: f(x, y) - by


BLUE = (0.11, 0.36, 0.72, 1.0)
DARK = (0.08, 0.16, 0.30, 1.0)
WHITE = (1.0, 1.0, 1.0, 1.0)
YELLOW = (0.98, 0.80, 0.30, 1.0)
BROWN = (0.62, 0.45, 0.10, 1.0)
GREEN = (0.20, 0.62, 0.32, 1.0)
ORANGE = (0.93, 0.52, 0.12, 1.0)


def power_symbol(c, cx, cy, r, stroke, color):
    gap = capsule(cx, cy - r * 1.3, cx, cy - r * 0.2, stroke * 1.4)
    c.fill(subtract(ring(cx, cy, r, stroke), gap), color, (cx - r - stroke, cy - r - stroke, cx + r + stroke, cy + r + stroke))
    c.fill(capsule(cx, cy - r * 1.05, cx, cy - r * 0.25, stroke / 2), color, (cx - stroke, cy - r * 1.2 - stroke, cx + stroke, cy))


def icon_app(s):
    c = Canvas(s, s)
    c.fill(rrect(s * 0.04, s * 0.04, s * 0.96, s * 0.96, s * 0.18), BLUE)
    power_symbol(c, s / 2, s * 0.54, s * 0.27, max(1.5, s * 0.09), WHITE)
    return c


def icon_timer(s):
    c = Canvas(s, s)
    c.fill(circle(s / 2, s / 2, s * 0.46), ORANGE)
    c.fill(circle(s / 2, s / 2, s * 0.36), WHITE)
    w = max(1.0, s * 0.05)
    c.fill(capsule(s / 2, s / 2, s / 2, s * 0.24, w), DARK)
    c.fill(capsule(s / 2, s / 2, s * 0.70, s * 0.58, w), DARK)
    return c


def icon_folder(s):
    c = Canvas(s, s)
    edge = max(1.0, s / 24)
    tab = rrect(s * 0.06, s * 0.16, s * 0.46, s * 0.36, s * 0.05)
    body = rrect(s * 0.06, s * 0.26, s * 0.94, s * 0.86, s * 0.07)
    c.fill(grow(tab, edge), BROWN)
    c.fill(grow(body, edge), BROWN)
    c.fill(tab, YELLOW)
    c.fill(body, YELLOW)
    c.fill(rrect(s * 0.06, s * 0.36, s * 0.94, s * 0.86, s * 0.07), (1.0, 0.88, 0.45, 1.0))
    return c


def icon_network(s):
    c = Canvas(s, s)
    w = max(1.0, s * 0.06)
    nodes = [(s * 0.5, s * 0.2), (s * 0.18, s * 0.78), (s * 0.82, s * 0.78)]
    for (ax, ay), (bx, by) in [(nodes[0], nodes[1]), (nodes[1], nodes[2]), (nodes[2], nodes[0])]:
        c.fill(capsule(ax, ay, bx, by, w / 2), DARK)
    for x, y in nodes:
        c.fill(rrect(x - s * 0.17, y - s * 0.13, x + s * 0.17, y + s * 0.13, s * 0.03), DARK)
        c.fill(rrect(x - s * 0.13, y - s * 0.09, x + s * 0.13, y + s * 0.09, s * 0.02), (0.45, 0.72, 0.98, 1.0))
    return c


def icon_group(s):
    c = Canvas(s, s)
    for cx, color in ((s * 0.33, (0.35, 0.75, 0.45, 1.0)), (s * 0.67, GREEN)):
        c.fill(circle(cx, s * 0.32, s * 0.15), color)
        c.fill(rrect(cx - s * 0.26, s * 0.52, cx + s * 0.26, s * 1.05, s * 0.2), color, (0, 0, s, s))
    return c


# A 5 x 7 pixel font for the splash's word mark, drawn as rounded cells so that it stays crisp at every size.
FONT = {
    'G': ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    'a': ["00000", "00000", "01110", "00001", "01111", "10001", "01111"],
    'v': ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    'e': ["00000", "00000", "01110", "10001", "11111", "10000", "01110"],
    'l': ["01100", "00100", "00100", "00100", "00100", "00100", "01110"],
    'i': ["00100", "00000", "01100", "00100", "00100", "00100", "01110"],
    'n': ["00000", "00000", "10110", "11001", "10001", "10001", "10001"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    ' ': ["00000"] * 7,
}


def draw_text(c, text, x, y, cell, color):
    for ch in text:
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    x0, y0 = x + col * cell, y + row * cell
                    c.fill(rrect(x0, y0, x0 + cell * 1.02, y0 + cell * 1.02, cell * 0.25), color,
                           (x0, y0, x0 + cell + 1, y0 + cell + 1))
        x += 6 * cell


def splash(scale):
    w, h = round(400 * scale), round(250 * scale)
    c = Canvas(w, h)
    c.vgradient((0.07, 0.20, 0.42), (0.02, 0.07, 0.18))
    c.fill(capsule(0, h * 0.72, w, h * 0.72, max(1.0, scale)), (0.35, 0.55, 0.85, 0.6))
    power_symbol(c, w * 0.17, h * 0.42, h * 0.17, h * 0.05, (0.55, 0.80, 1.0, 1.0))
    cell = 5 * scale
    draw_text(c, "Gavelin", w * 0.32, h * 0.27, cell, WHITE)
    draw_text(c, "2015", w * 0.32, h * 0.27 + 9 * cell, cell * 0.6, (0.55, 0.80, 1.0, 1.0))
    return c


def bmp_bytes(c):
    """24-bit bottom-up BMP."""
    stride = (c.w * 3 + 3) & ~3
    rows = bytearray()
    for y in range(c.h - 1, -1, -1):
        row = bytearray()
        for x in range(c.w):
            r, g, b, _ = c.px[y * c.w + x]
            row += bytes((round(b * 255), round(g * 255), round(r * 255)))
        rows += row + b"\0" * (stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def ico_bytes(canvases):
    """An icon file with one 32-bit image (alpha, empty AND mask) per size."""
    images = []
    for c in canvases:
        pixels = bytearray()
        for y in range(c.h - 1, -1, -1):
            for x in range(c.w):
                r, g, b, a = c.px[y * c.w + x]
                pixels += bytes((round(b * 255), round(g * 255), round(r * 255), round(a * 255)))
        mask_stride = ((c.w + 31) // 32) * 4
        info = struct.pack("<IiiHHIIiiII", 40, c.w, c.h * 2, 1, 32, 0, len(pixels), 0, 0, 0, 0)
        images.append((c.w, info + pixels + b"\0" * (mask_stride * c.h)))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 80)
ICONS = {128: ("Gavelin.ico", icon_app), 187: ("Timer.ico", icon_timer), 184: ("Network.ico", icon_network),
         185: ("Group.ico", icon_group), 186: ("Folder.ico", icon_folder)}
# Splash bitmaps by DPI set: 96 -> 310, 120 -> 269, 144 -> 268, 192 -> 270, 240 -> 271.
SPLASHES = {310: 1.0, 269: 1.25, 268: 1.5, 270: 2.0, 271: 2.5}


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main():
    out, manifest = sys.argv[1], os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    lines = ["// Written by make_pictures.py: the program's pictures and its manifest.\n"]
    for rid, (name, draw) in sorted(ICONS.items()):
        path = os.path.join(out, name)
        write_if_changed(path, ico_bytes([draw(s) for s in ICON_SIZES]))
        lines.append('%d ICON "%s"\n' % (rid, path))
    for rid, scale in sorted(SPLASHES.items()):
        path = os.path.join(out, "Splash%d.bmp" % rid)
        write_if_changed(path, bmp_bytes(splash(scale)))
        lines.append('%d BITMAP "%s"\n' % (rid, path))
    lines.append('1 24 "%s"\n' % manifest)
    write_if_changed(os.path.join(out, "Pictures.rc"), "".join(lines).encode("utf-8"))


if __name__ == "__main__":
    main()
