#!/usr/bin/env python3
# Draws the IDE's 32x32 icons (the main form's actions and the window icon) and the about
# box's logo, and writes them as PNG files beside this script. Run it again after changing
# a drawing.
import math
import os
import struct
import zlib

SIZE = 32  # drawings are made on a 32 by 32 plane, whatever the picture's size
SUB = 4  # samples per pixel along each axis


class Canvas:
    def __init__(self, size=SIZE):
        self.size = size
        self.scale = SIZE / size
        self.px = [[(0.0, 0.0, 0.0, 0.0)] * size for _ in range(size)]

    def fill(self, inside, colour):
        """Blends colour over every pixel by the share of its samples that inside() accepts."""
        r, g, b, a = [c / 255.0 for c in colour]
        n = SUB * SUB
        k = self.scale
        for y in range(self.size):
            row = self.px[y]
            for x in range(self.size):
                hits = 0
                for sy in range(SUB):
                    py = (y + (sy + 0.5) / SUB) * k
                    for sx in range(SUB):
                        if inside((x + (sx + 0.5) / SUB) * k, py):
                            hits += 1
                if not hits:
                    continue
                cover = a * hits / n
                dr, dg, db, da = row[x]
                oa = cover + da * (1 - cover)
                if oa <= 0:
                    continue
                mix = lambda s, d: (s * cover + d * da * (1 - cover)) / oa
                row[x] = (mix(r, dr), mix(g, dg), mix(b, db), oa)

    def png(self, comment):
        raw = bytearray()
        for row in self.px:
            raw.append(0)
            for r, g, b, a in row:
                raw += bytes(int(round(max(0.0, min(1.0, c)) * 255)) for c in (r, g, b, a))

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"tEXt", b"Comment\x00" + comment.encode("latin-1"))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# Shapes: each returns a predicate over a point.

def rect(x0, y0, x1, y1, radius=0.0):
    def inside(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        if radius <= 0:
            return True
        cx = min(max(x, x0 + radius), x1 - radius)
        cy = min(max(y, y0 + radius), y1 - radius)
        return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2
    return inside


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def ring(cx, cy, r0, r1, a0=0.0, a1=360.0):
    """An annulus between angles a0 and a1 (degrees, clockwise from east, y down)."""
    def inside(x, y):
        d = math.hypot(x - cx, y - cy)
        if not (r0 <= d <= r1):
            return False
        angle = math.degrees(math.atan2(y - cy, x - cx)) % 360
        return (angle - a0) % 360 <= (a1 - a0) % 360 or a1 - a0 >= 360
    return inside


def polygon(points):
    def inside(x, y):
        result = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                result = not result
            j = i
        return result
    return inside


def line(x0, y0, x1, y1, width):
    """A stroke with round ends."""
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy or 1e-9

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        return (x - x0 - t * dx) ** 2 + (y - y0 - t * dy) ** 2 <= (width / 2) ** 2
    return inside


def outlined(canvas, shape_outer, shape_inner, edge, body):
    canvas.fill(shape_outer, edge)
    canvas.fill(shape_inner, body)


DARK = (40, 40, 48, 255)
WHITE = (255, 255, 255, 255)
GREEN = (46, 170, 70, 255)
DARK_GREEN = (20, 110, 40, 255)
RED = (210, 40, 40, 255)
DARK_RED = (130, 20, 20, 255)
BLUE = (50, 100, 200, 255)
DARK_BLUE = (25, 55, 120, 255)
YELLOW = (240, 196, 60, 255)
BROWN = (170, 120, 30, 255)
GREY = (200, 205, 215, 255)


# The drawings.

def icon(c):
    outlined(c, rect(1, 1, 31, 31, 6), rect(2.5, 2.5, 29.5, 29.5, 5), DARK_BLUE, BLUE)
    c.fill(line(8, 8, 16, 25, 4.5), WHITE)
    c.fill(line(24, 8, 16, 25, 4.5), WHITE)
    c.fill(circle(25, 24, 2.5), YELLOW)


def img_open(c):
    c.fill(polygon([(2, 8), (11, 8), (14, 11), (28, 11), (28, 27), (2, 27)]), BROWN)
    c.fill(polygon([(3.5, 12.5), (30.5, 12.5), (27, 26), (3.5, 26)]), YELLOW)


def page(c, x0, y0, x1, y1, fold=7):
    outline = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.fill(polygon(outline), DARK)
    inner = [(x0 + 1.3, y0 + 1.3), (x1 - fold - 0.5, y0 + 1.3), (x1 - 1.3, y0 + fold + 0.5),
             (x1 - 1.3, y1 - 1.3), (x0 + 1.3, y1 - 1.3)]
    c.fill(polygon(inner), WHITE)
    c.fill(polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)]), GREY)


def img_new(c):
    page(c, 6, 2, 26, 30)
    c.fill(circle(23, 24, 5), YELLOW)
    c.fill(line(23, 20.5, 23, 27.5, 1.8), BROWN)
    c.fill(line(19.5, 24, 26.5, 24, 1.8), BROWN)


def floppy(c, x, y, s):
    k = s / 26.0
    outlined(c, rect(x, y, x + s, y + s, 2 * k), rect(x + 1.3, y + 1.3, x + s - 1.3, y + s - 1.3, 1.5 * k),
             DARK_BLUE, BLUE)
    c.fill(rect(x + 6 * k, y + 1.3, x + 20 * k, y + 9 * k), GREY)
    c.fill(rect(x + 15 * k, y + 2.5 * k, x + 18 * k, y + 7.5 * k), DARK_BLUE)
    c.fill(rect(x + 4 * k, y + 13 * k, x + 22 * k, y + s - 1.3), WHITE)


def img_save(c):
    floppy(c, 3, 3, 26)


def img_save_all(c):
    floppy(c, 1, 1, 20)
    floppy(c, 11, 11, 20)


def triangle_right(x0, y0, x1, y1):
    return polygon([(x0, y0), (x1, (y0 + y1) / 2), (x0, y1)])


def go(c):
    outlined(c, circle(16, 16, 14), circle(16, 16, 12.5), DARK_GREEN, GREEN)
    c.fill(triangle_right(12, 8.5, 24, 23.5), WHITE)


def stop(c):
    outlined(c, rect(4, 4, 28, 28, 3), rect(5.5, 5.5, 26.5, 26.5, 2), DARK_RED, RED)


def pause(c):
    for x in (7, 18):
        outlined(c, rect(x, 5, x + 7, 27, 1.5), rect(x + 1.3, 6.3, x + 5.7, 25.7, 1), DARK_BLUE, BLUE)


def play(c):
    c.fill(triangle_right(7, 4, 28, 28), DARK_GREEN)
    c.fill(triangle_right(8.8, 7.2, 25, 24.8), GREEN)


def break_pt(c):
    outlined(c, circle(16, 16, 11), circle(16, 16, 9.5), DARK_RED, RED)
    c.fill(circle(13, 12.5, 3), (240, 130, 130, 255))


def hand(c):
    skin, edge = (250, 214, 170, 255), (150, 100, 60, 255)
    fingers = [(8, 9), (13, 5), (18, 5), (23, 8)]
    for x, top in fingers:
        c.fill(line(x, top, x, 20, 5.6), edge)
    c.fill(line(5, 15, 10, 23, 5.6), edge)
    c.fill(rect(5.2, 16, 26.3, 28, 5), edge)
    for x, top in fingers:
        c.fill(line(x, top, x, 20, 3.4), skin)
    c.fill(line(5, 15, 10, 23, 3.4), skin)
    c.fill(rect(6.5, 17, 25, 26.8, 4), skin)


def code_lines(c, rows):
    for y in rows:
        c.fill(rect(3, y, 13, y + 2), GREY)


def arrow_head(tip_x, tip_y, direction, size=5.0):
    dx, dy = direction
    px, py = -dy, dx
    return polygon([(tip_x, tip_y),
                    (tip_x - dx * size + px * size, tip_y - dy * size + py * size),
                    (tip_x - dx * size - px * size, tip_y - dy * size - py * size)])


def step_into(c):
    code_lines(c, (4, 10, 16, 22, 28))
    c.fill(line(22, 3, 22, 20, 3), DARK_BLUE)
    c.fill(arrow_head(22, 26, (0, 1), 6), DARK_BLUE)
    c.fill(circle(22, 29, 2.2), RED)


def step_over(c):
    code_lines(c, (4, 10, 16, 22, 28))
    c.fill(ring(20, 17, 7, 10, 180, 360), DARK_BLUE)
    c.fill(line(11.5, 17, 11.5, 20, 3), DARK_BLUE)
    c.fill(arrow_head(28.5, 24, (0, 1), 5.5), DARK_BLUE)
    c.fill(line(28.5, 17, 28.5, 19, 3), DARK_BLUE)
    c.fill(circle(20, 28, 2.2), RED)


def step_out_of(c):
    code_lines(c, (4, 10, 16, 22, 28))
    c.fill(rect(17, 18, 29, 30, 2), GREY)
    c.fill(line(23, 26, 23, 10, 3), DARK_BLUE)
    c.fill(arrow_head(23, 3, (0, -1), 6), DARK_BLUE)


def bug(c):
    legs = [(11, 13, 4, 9), (10, 18, 3, 18), (11, 23, 4, 28),
            (21, 13, 28, 9), (22, 18, 29, 18), (21, 23, 28, 28)]
    for x0, y0, x1, y1 in legs:
        c.fill(line(x0, y0, x1, y1, 1.8), DARK)
    c.fill(line(14, 6, 10, 2, 1.5), DARK)
    c.fill(line(18, 6, 22, 2, 1.5), DARK)
    c.fill(circle(16, 8, 4.5), DARK)
    outlined(c, ellipse(16, 19, 8, 10), ellipse(16, 19, 6.6, 8.6), DARK, RED)
    c.fill(line(16, 11, 16, 28, 1.4), DARK)
    for x, y in ((12.5, 16), (19.5, 16), (12.5, 22), (19.5, 22)):
        c.fill(circle(x, y, 1.6), DARK)


def logo(c):
    # A phone whose screen shows the window icon's V over lines of code.
    c.fill(rect(7, 1, 25, 31, 3), DARK)
    c.fill(rect(9, 4.5, 23, 26, 0.8), BLUE)
    for y, width in ((6, 8), (8, 11), (10, 6), (21.5, 9), (23.5, 5)):
        c.fill(rect(10.5, y, 10.5 + width, y + 0.9, 0.4), (120, 160, 230, 255))
    c.fill(line(12, 12, 16, 20, 2.2), WHITE)
    c.fill(line(20, 12, 16, 20, 2.2), WHITE)
    c.fill(circle(20.5, 19.5, 1.3), YELLOW)
    c.fill(circle(16, 28, 1.1), GREY)


ICONS = {
    "Icon.png": icon,
    "ImgOpen.png": img_open,
    "ImgNew.png": img_new,
    "ImgSave.png": img_save,
    "ImgSaveAll.png": img_save_all,
    "Go.png": go,
    "Stop.png": stop,
    "Pause.png": pause,
    "Play.png": play,
    "BreakPt.png": break_pt,
    "Hand.png": hand,
    "StepInto2.png": step_into,
    "StepOver2.png": step_over,
    "StepOutOf2.png": step_out_of,
    "Bug.png": bug,
}

PICTURES = {
    "LogoMobile.png": (logo, 384),
}


def main():
    folder = os.path.dirname(os.path.abspath(__file__))
    drawings = [(name, draw, SIZE) for name, draw in ICONS.items()]
    drawings += [(name, draw, size) for name, (draw, size) in PICTURES.items()]
    for name, draw, size in drawings:
        canvas = Canvas(size)
        draw(canvas)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(canvas.png("Generated by makeicons.py"))


if __name__ == "__main__":
    main()
