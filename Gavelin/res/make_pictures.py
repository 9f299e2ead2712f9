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


def timer_picture(scale):
    """The shutdown timer dialog's picture on its left: a clock over a power symbol on a dusk gradient."""
    w, h = round(88 * scale), round(216 * scale)
    c = Canvas(w, h)
    c.vgradient((0.10, 0.24, 0.48), (0.02, 0.07, 0.18))
    cx, cy, r = w / 2, h * 0.30, w * 0.32
    c.fill(circle(cx, cy, r + 2 * scale), ORANGE)
    c.fill(circle(cx, cy, r - 2 * scale), WHITE)
    stroke = max(1.0, 2.5 * scale)
    for i in range(12):
        a = i * math.pi / 6
        c.fill(capsule(cx + math.sin(a) * r * 0.78, cy - math.cos(a) * r * 0.78,
                       cx + math.sin(a) * r * 0.86, cy - math.cos(a) * r * 0.86, stroke / 2), DARK)
    c.fill(capsule(cx, cy, cx, cy - r * 0.62, stroke), DARK)
    c.fill(capsule(cx, cy, cx + r * 0.45, cy + r * 0.25, stroke), DARK)
    power_symbol(c, cx, h * 0.70, w * 0.20, max(1.5, 5 * scale), (0.55, 0.80, 1.0, 1.0))
    return c


def about_banner(scale):
    """The About box's banner across its top: the word mark beside the power symbol."""
    w, h = round(480 * scale), round(80 * scale)
    c = Canvas(w, h)
    c.vgradient((0.07, 0.20, 0.42), (0.02, 0.07, 0.18))
    c.fill(capsule(0, h * 0.86, w, h * 0.86, max(1.0, scale)), (0.35, 0.55, 0.85, 0.6))
    power_symbol(c, h * 0.55, h * 0.52, h * 0.24, h * 0.07, (0.55, 0.80, 1.0, 1.0))
    cell = 4 * scale
    draw_text(c, "Gavelin", h * 1.1, h * 0.2, cell, WHITE)
    draw_text(c, "2015", h * 1.1 + 44 * cell, h * 0.2 + 2.8 * cell, cell * 0.6, (0.55, 0.80, 1.0, 1.0))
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


# Strips of images side by side, each drawn in a cell of its own at the cell's size.
RED = (0.82, 0.18, 0.16, 1.0)
GREY = (0.55, 0.57, 0.60, 1.0)
PURPLE = (0.45, 0.30, 0.70, 1.0)
SCREEN_ON = (0.30, 0.80, 0.40, 1.0)


def monitor(c, x, y, s, screen):
    """A host: a monitor with its screen colour, in a cell of size s at (x, y)."""
    edge = max(1.0, s / 16)
    c.fill(rrect(x + s * 0.08, y + s * 0.12, x + s * 0.92, y + s * 0.72, s * 0.06), DARK)
    c.fill(rrect(x + s * 0.08 + edge * 1.5, y + s * 0.12 + edge * 1.5, x + s * 0.92 - edge * 1.5,
                 y + s * 0.72 - edge * 1.5, s * 0.03), screen)
    c.fill(rrect(x + s * 0.40, y + s * 0.72, x + s * 0.60, y + s * 0.82, 0), DARK)
    c.fill(rrect(x + s * 0.25, y + s * 0.82, x + s * 0.75, y + s * 0.90, s * 0.03), DARK)


def cell_icon(draw):
    """Draws an icon function's picture into a strip cell."""
    def paint(c, x, y, s):
        icon = draw(int(s))
        for yy in range(icon.h):
            for xx in range(icon.w):
                r, g, b, a = icon.px[yy * icon.w + xx]
                if a <= 0:
                    continue
                p = c.px[(y + yy) * c.w + x + xx]
                for i, v in enumerate((r, g, b)):
                    p[i] = v * a + p[i] * (1 - a)
    return paint


def glyph_check(c, x, y, s, color):
    w = max(1.2, s * 0.12)
    c.fill(capsule(x + s * 0.22, y + s * 0.52, x + s * 0.42, y + s * 0.72, w), color)
    c.fill(capsule(x + s * 0.42, y + s * 0.72, x + s * 0.78, y + s * 0.28, w), color)


def glyph_cross(c, x, y, s, color):
    w = max(1.2, s * 0.11)
    c.fill(capsule(x + s * 0.27, y + s * 0.27, x + s * 0.73, y + s * 0.73, w), color)
    c.fill(capsule(x + s * 0.73, y + s * 0.27, x + s * 0.27, y + s * 0.73, w), color)


def badge(c, x, y, s, color):
    c.fill(circle(x + s * 0.5, y + s * 0.5, s * 0.44), color)


def page(c, x, y, s, lines):
    c.fill(rrect(x + s * 0.2, y + s * 0.08, x + s * 0.8, y + s * 0.92, s * 0.05), GREY)
    c.fill(rrect(x + s * 0.24, y + s * 0.12, x + s * 0.76, y + s * 0.88, s * 0.03), WHITE)
    for i in range(lines):
        yy = y + s * (0.28 + 0.16 * i)
        c.fill(capsule(x + s * 0.32, yy, x + s * 0.68, yy, max(0.6, s * 0.035)), BLUE)


def toolbar_images(c, x, y, s, index):
    """The nine toolbar pictures, in the strip's order."""
    w = max(1.5, s * 0.07)
    if index == 0:    # new host
        monitor(c, x, y, s, (0.55, 0.78, 1.0, 1.0))
        c.fill(circle(x + s * 0.76, y + s * 0.24, s * 0.2), GREEN)
        c.fill(capsule(x + s * 0.76, y + s * 0.14, x + s * 0.76, y + s * 0.34, w * 0.6), WHITE)
        c.fill(capsule(x + s * 0.66, y + s * 0.24, x + s * 0.86, y + s * 0.24, w * 0.6), WHITE)
    elif index == 1:  # delete host
        monitor(c, x, y, s, (0.55, 0.78, 1.0, 1.0))
        c.fill(circle(x + s * 0.76, y + s * 0.24, s * 0.2), RED)
        c.fill(capsule(x + s * 0.66, y + s * 0.24, x + s * 0.86, y + s * 0.24, w * 0.6), WHITE)
    elif index == 2:  # properties
        page(c, x, y, s, 3)
        c.fill(circle(x + s * 0.72, y + s * 0.72, s * 0.18), BLUE)
        c.fill(capsule(x + s * 0.72, y + s * 0.66, x + s * 0.72, y + s * 0.8, w * 0.5), WHITE)
    elif index in (3, 4, 5, 8):  # power on, power off, reboot, sleep
        color = {3: GREEN, 4: RED, 5: ORANGE, 8: PURPLE}[index]
        badge(c, x, y, s, color)
        if index == 8:
            c.fill(subtract(circle(x + s * 0.5, y + s * 0.5, s * 0.24), circle(x + s * 0.62, y + s * 0.42, s * 0.2)),
                   WHITE)
        else:
            power_symbol(c, x + s * 0.5, y + s * 0.54, s * 0.22, w, WHITE)
            if index == 5:
                c.fill(circle(x + s * 0.5, y + s * 0.54, s * 0.05), WHITE)
    elif index == 6:  # view style
        for row in range(3):
            yy = y + s * (0.22 + 0.22 * row)
            c.fill(rrect(x + s * 0.14, yy, x + s * 0.3, yy + s * 0.14, s * 0.02), BLUE)
            c.fill(capsule(x + s * 0.4, yy + s * 0.07, x + s * 0.86, yy + s * 0.07, w * 0.5), DARK)
    elif index == 7:  # help
        badge(c, x, y, s, BLUE)
        c.fill(subtract(ring(x + s * 0.5, y + s * 0.4, s * 0.14, w), rrect(x + s * 0.2, y + s * 0.4, x + s * 0.5,
                                                                            y + s * 0.7, 0)), WHITE)
        c.fill(capsule(x + s * 0.5, y + s * 0.54, x + s * 0.5, y + s * 0.6, w * 0.5), WHITE)
        c.fill(circle(x + s * 0.5, y + s * 0.74, w * 0.6), WHITE)


def tree_images(c, x, y, s, index):
    """Tree nodes: root, host, group, folder, (unused: a page), network, log root, log entry."""
    if index == 0:
        cell_icon(icon_app)(c, x, y, s)
    elif index == 1:
        monitor(c, x, y, s, (0.55, 0.78, 1.0, 1.0))
    elif index == 2:
        cell_icon(icon_group)(c, x, y, s)
    elif index == 3:
        cell_icon(icon_folder)(c, x, y, s)
    elif index == 4:
        page(c, x, y, s, 2)
    elif index == 5:
        cell_icon(icon_network)(c, x, y, s)
    elif index == 6:
        c.fill(rrect(x + s * 0.16, y + s * 0.1, x + s * 0.84, y + s * 0.9, s * 0.08), (0.20, 0.45, 0.60, 1.0))
        c.fill(rrect(x + s * 0.3, y + s * 0.2, x + s * 0.76, y + s * 0.8, s * 0.04), WHITE)
        c.fill(rrect(x + s * 0.16, y + s * 0.1, x + s * 0.3, y + s * 0.9, s * 0.04), (0.12, 0.30, 0.42, 1.0))
    elif index == 7:
        page(c, x, y, s, 4)


def host_images(c, x, y, s, index):
    """Host power states: on, off, unknown."""
    if index == 0:
        monitor(c, x, y, s, SCREEN_ON)
    elif index == 1:
        monitor(c, x, y, s, (0.25, 0.27, 0.30, 1.0))
    else:
        monitor(c, x, y, s, (0.80, 0.82, 0.85, 1.0))
        w = max(0.8, s * 0.06)
        c.fill(subtract(ring(x + s * 0.5, y + s * 0.33, s * 0.09, w), rrect(x + s * 0.3, y + s * 0.33, x + s * 0.5,
                                                                             y + s * 0.5, 0)), DARK)
        c.fill(circle(x + s * 0.5, y + s * 0.6, w * 0.7), DARK)


def state_images(c, x, y, s, index):
    """Action item states: waiting, failed, succeeded, cancelled, running, skipped."""
    if index == 0:
        c.fill(circle(x + s * 0.5, y + s * 0.5, s * 0.4), GREY)
        c.fill(circle(x + s * 0.5, y + s * 0.5, s * 0.3), WHITE)
        c.fill(capsule(x + s * 0.5, y + s * 0.5, x + s * 0.5, y + s * 0.28, max(0.7, s * 0.05)), DARK)
        c.fill(capsule(x + s * 0.5, y + s * 0.5, x + s * 0.66, y + s * 0.5, max(0.7, s * 0.05)), DARK)
    elif index == 1:
        badge(c, x, y, s, RED)
        glyph_cross(c, x, y, s, WHITE)
    elif index == 2:
        badge(c, x, y, s, GREEN)
        glyph_check(c, x, y, s, WHITE)
    elif index == 3:
        badge(c, x, y, s, ORANGE)
        c.fill(rrect(x + s * 0.28, y + s * 0.43, x + s * 0.72, y + s * 0.57, s * 0.03), WHITE)
    elif index == 4:
        badge(c, x, y, s, BLUE)
        cx, cy = x + s * 0.56, y + s * 0.5
        tri = lambda px, py: max(px - (cx + s * 0.14), (abs(py - cy) - s * 0.2) + (px - (cx - s * 0.16)) * 0.6)
        c.fill(tri, WHITE, (cx - s * 0.2, cy - s * 0.25, cx + s * 0.2, cy + s * 0.25))
    elif index == 5:
        badge(c, x, y, s, GREY)
        w = max(1.0, s * 0.08)
        c.fill(capsule(x + s * 0.3, y + s * 0.32, x + s * 0.48, y + s * 0.5, w), WHITE)
        c.fill(capsule(x + s * 0.48, y + s * 0.5, x + s * 0.3, y + s * 0.68, w), WHITE)
        c.fill(capsule(x + s * 0.52, y + s * 0.32, x + s * 0.7, y + s * 0.5, w), WHITE)
        c.fill(capsule(x + s * 0.7, y + s * 0.5, x + s * 0.52, y + s * 0.68, w), WHITE)


def strip(draw, count, cell_w, cell_h, background, disabled=False):
    c = Canvas(cell_w * count, cell_h, background)
    for i in range(count):
        draw(c, i * cell_w, 0, min(cell_w, cell_h), i)
    if disabled:
        # Greyed pictures on the toolbar's mask colour.
        for p in c.px:
            if tuple(round(v * 255) for v in p[:3]) == (0, 128, 128):
                continue
            grey = 0.55 + 0.35 * (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2])
            p[0] = p[1] = p[2] = grey
    return c


def convex(points):
    """A convex polygon, corners clockwise on the screen (y down)."""
    edges = []
    for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
        nx, ny = by - ay, ax - bx
        length = math.hypot(nx, ny) or 1
        edges.append((ax, ay, nx / length, ny / length))
    return lambda x, y: max((x - ax) * nx + (y - ay) * ny for ax, ay, nx, ny in edges)


def arrow_button(s, up, state):
    """The external program page's up or down button in one state: normal, pressed, disabled or hover."""
    c = Canvas(s, s, FACE)
    edge = max(1.0, s / 24)
    border = {'normal': GREY, 'pressed': BLUE, 'disabled': (0.75, 0.76, 0.78, 1.0), 'hover': BLUE}[state]
    face = {'normal': (0.97, 0.97, 0.97, 1.0), 'pressed': (0.80, 0.87, 0.97, 1.0), 'disabled': FACE,
            'hover': (0.90, 0.95, 1.0, 1.0)}[state]
    ink = {'normal': BLUE, 'pressed': DARK, 'disabled': (0.70, 0.71, 0.73, 1.0), 'hover': BLUE}[state]
    c.fill(rrect(0.5, 0.5, s - 0.5, s - 0.5, s * 0.16), border)
    c.fill(rrect(0.5 + edge, 0.5 + edge, s - 0.5 - edge, s - 0.5 - edge, s * 0.12), face)
    shift = edge if state == 'pressed' else 0.0
    cx, top, bottom, half = s / 2 + shift, s * 0.3 + shift, s * 0.7 + shift, s * 0.26
    if up:
        points = [(cx, top), (cx + half, bottom), (cx - half, bottom)]
    else:
        points = [(cx - half, top), (cx + half, top), (cx, bottom)]
    c.fill(convex(points), ink)
    return c


DPI_SETS = (96, 120, 144, 192, 240)
# The arrow buttons by DPI set: (up, down) pictures, each normal, pressed, disabled, hover.
ARROWS = {
    96: ((315, 317, 316, 243), (302, 304, 303, 226)),
    120: ((235, 248, 239, 244), (218, 231, 222, 227)),
    144: ((236, 249, 240, 245), (219, 232, 223, 228)),
    192: ((237, 250, 241, 246), (220, 233, 224, 229)),
    240: ((238, 251, 242, 247), (221, 234, 225, 230)),
}
FACE = (240 / 255, 240 / 255, 240 / 255, 1.0)
TEAL = (0.0, 128 / 255, 128 / 255, 1.0)
# (ids by DPI set, drawing, images, cell width and height at 96 dpi, background, greyed)
STRIPS = [
    ((312, 201, 192, 202, 203), toolbar_images, 9, 48, 47, FACE, False),
    ((313, 204, 193, 205, 206), toolbar_images, 9, 48, 47, TEAL, True),
    ((314, 215, 191, 216, 217), tree_images, 8, 16, 16, (1, 1, 1, 1), False),
    ((306, 211, 212, 213, 214), host_images, 3, 32, 32, (1, 1, 1, 1), False),
    ((305, 207, 208, 209, 210), host_images, 3, 16, 16, (1, 1, 1, 1), False),
    ((300, 198, 197, 199, 200), state_images, 6, 16, 16, (1, 1, 1, 1), False),
]

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 80)
ICONS = {128: ("Gavelin.ico", icon_app), 132: ("Action.ico", icon_app), 187: ("Timer.ico", icon_timer), 184: ("Network.ico", icon_network),
         185: ("Group.ico", icon_group), 186: ("Folder.ico", icon_folder)}
# Splash bitmaps by DPI set: 96 -> 310, 120 -> 269, 144 -> 268, 192 -> 270, 240 -> 271.
SPLASHES = {310: 1.0, 269: 1.25, 268: 1.5, 270: 2.0, 271: 2.5}
# The shutdown timer dialog's picture and the About banner by DPI set (96, 120, 144, 192, 240).
PICTURES = [((309, 252, 194, 254, 255), "Timer", timer_picture), ((311, 260, 262, 264, 267), "About", about_banner)]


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
    for ids, name, draw in PICTURES:
        for rid, dpi in zip(ids, DPI_SETS):
            path = os.path.join(out, "%s%d.bmp" % (name, rid))
            write_if_changed(path, bmp_bytes(draw(dpi / 96)))
            lines.append('%d BITMAP "%s"\n' % (rid, path))
    for ids, draw, count, cell_w, cell_h, background, disabled in STRIPS:
        for rid, dpi in zip(ids, DPI_SETS):
            path = os.path.join(out, "Strip%d.bmp" % rid)
            w, h = cell_w * dpi // 96, cell_h * dpi // 96
            write_if_changed(path, bmp_bytes(strip(draw, count, w, h, background, disabled)))
            lines.append('%d BITMAP "%s"\n' % (rid, path))
    for dpi, pair in sorted(ARROWS.items()):
        size = 24 * dpi // 96
        for up, ids in zip((True, False), pair):
            for rid, state in zip(ids, ('normal', 'pressed', 'disabled', 'hover')):
                path = os.path.join(out, "Arrow%d.bmp" % rid)
                write_if_changed(path, bmp_bytes(arrow_button(size, up, state)))
                lines.append('%d BITMAP "%s"\n' % (rid, path))
    lines.append('1 24 "%s"\n' % manifest)
    write_if_changed(os.path.join(out, "Pictures.rc"), "".join(lines).encode("utf-8"))


if __name__ == "__main__":
    main()
