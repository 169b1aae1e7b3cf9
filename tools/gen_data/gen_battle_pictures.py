#!/usr/bin/env python3
"""Generates the battle's sample pictures, sprite sheets and bitmap fonts under Resources/new.

Standard library only and deterministic, so running it twice gives the same bytes. Every picture is
small and tells itself apart by its colour.
Run from anywhere:  python3 tools/gen_data/gen_battle_pictures.py [--out Resources] [--check]

Writes (paths under new/):
  battle/skill/bebeated.plist + .png      the loading scene's hit sheet
  city_out/selected1..6, selected11..16.png                      the rings under units
  city_out/info%d.png                     unit markers (the flags come with the world map's)
  fonts/word/xue.fnt, xueb.fnt + .png     the damage figures
  battle/<war type>/map_1..4.png          the four pictures of each war type's map
  gui/selected01.png, selected02.png      the check boxes
The soldiers' sheets, the skills' sheets, the battle's panels and buttons with words, the soldiers'
pictures, the skill icons, the heads and the own unit's marker are gen_pictures.py's.
--check only compares the files on disk with what would be written.
"""
import argparse
import os
import struct
import sys
import zlib

COUNTRIES = [0, 1, 3, 5, 6, 7, 8]
SKILLS = [701, 703, 705]

# 3 x 5 glyphs for the stamped tags and the bitmap fonts.
GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111", "K": "101101110101101",
    "L": "100100100100111", "M": "101111111101101", "N": "110101101101101", "O": "010101101101010",
    "P": "110101110100100", "R": "110101110101101", "S": "011100010001110", "T": "111010010010010",
    "U": "101101101101111", "V": "101101101101010", "W": "101101111111101", "X": "101101010101101",
    "Y": "101101010010010", "-": "000000111000000", " ": "000000000000000", "+": "000010111010000",
}


def png(width, height, pixels):
    """RGBA rows (bytearray of width * 4 each) -> PNG bytes."""
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


class Canvas:
    def __init__(self, width, height, colour=(0, 0, 0, 0)):
        self.w, self.h = width, height
        self.rows = [bytearray(bytes(colour) * width) for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.rows[y][x * 4:x * 4 + 4] = bytes(colour)

    def rect(self, x0, y0, x1, y1, colour):
        x0, y0, x1, y1 = max(0, x0), max(0, y0), min(self.w, x1), min(self.h, y1)
        if x0 >= x1:
            return
        for y in range(y0, y1):
            self.rows[y][x0 * 4:x1 * 4] = bytes(colour) * (x1 - x0)

    def frame(self, x0, y0, x1, y1, colour, thick=2):
        self.rect(x0, y0, x1, y0 + thick, colour)
        self.rect(x0, y1 - thick, x1, y1, colour)
        self.rect(x0, y0, x0 + thick, y1, colour)
        self.rect(x1 - thick, y0, x1, y1, colour)

    def disc(self, cx, cy, r, colour, hole=0):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                d = (x - cx) ** 2 + (y - cy) ** 2
                if hole * hole <= d <= r * r:
                    self.put(x, y, colour)

    def text(self, x, y, s, colour, scale=2):
        for ch in s.upper():
            bits = GLYPHS.get(ch, GLYPHS[" "])
            for i, b in enumerate(bits):
                if b == "1":
                    self.rect(x + (i % 3) * scale, y + (i // 3) * scale, x + (i % 3 + 1) * scale,
                              y + (i // 3 + 1) * scale, colour)
            x += 4 * scale

    def blit(self, other, ox, oy):
        for y in range(other.h):
            self.rows[oy + y][ox * 4:(ox + other.w) * 4] = other.rows[y]

    def data(self):
        return png(self.w, self.h, self.rows)


def hue(n, light=200):
    """A distinct opaque colour for a number."""
    r = (n * 97 + 60) % 256
    g = (n * 57 + 120) % 256
    b = (n * 151 + 30) % 256
    scale = light / max(r, g, b, 1)
    return (min(255, int(r * scale)), min(255, int(g * scale)), min(255, int(b * scale)), 255)


WHITE, BLACK, RED, GOLD = (255, 255, 255, 255), (20, 20, 20, 255), (220, 30, 30, 255), (240, 200, 40, 255)


def tagged(width, height, colour, tag, scale=2, border=BLACK):
    c = Canvas(width, height, colour)
    c.frame(0, 0, width, height, border)
    c.text(4, 4, tag, border, scale)
    return c


def sheet_plist(texture, frames):
    """frames: list of (name, x, y, w, h) -> plist text (format 2)."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "<dict>", "\t<key>frames</key>", "\t<dict>"]
    for name, x, y, w, h in frames:
        out += ["\t\t<key>%s</key>" % name, "\t\t<dict>",
                "\t\t\t<key>frame</key>", "\t\t\t<string>{{%d,%d},{%d,%d}}</string>" % (x, y, w, h),
                "\t\t\t<key>offset</key>", "\t\t\t<string>{0,0}</string>",
                "\t\t\t<key>rotated</key>", "\t\t\t<false/>",
                "\t\t\t<key>sourceSize</key>", "\t\t\t<string>{%d,%d}</string>" % (w, h), "\t\t</dict>"]
    out += ["\t</dict>", "\t<key>metadata</key>", "\t<dict>", "\t\t<key>format</key>", "\t\t<integer>2</integer>",
            "\t\t<key>textureFileName</key>", "\t\t<string>%s</string>" % texture, "\t</dict>", "</dict>", "</plist>", ""]
    return "\n".join(out).encode("utf-8")


def atlas(files, base, cells, cols):
    """cells: list of (frame name, Canvas) of one size -> base.plist and base.png."""
    w, h = cells[0][1].w, cells[0][1].h
    rows = (len(cells) + cols - 1) // cols
    big = Canvas(w * cols, h * rows)
    frames = []
    for i, (name, c) in enumerate(cells):
        x, y = (i % cols) * w, (i // cols) * h
        big.blit(c, x, y)
        frames.append((name, x, y, w, h))
    files[base + ".png"] = big.data()
    files[base + ".plist"] = sheet_plist(os.path.basename(base) + ".png", frames)


def font(files, base, colour, scale):
    """A digits-only bitmap font: base.fnt and base.png."""
    gw, gh = 3 * scale, 5 * scale
    page = Canvas((gw + 2) * 10, gh + 2)
    lines = ['info face="%s" size=%d bold=0 italic=0 charset="" unicode=1 stretchH=100 smooth=0 aa=1 '
             'padding=0,0,0,0 spacing=1,1' % (os.path.basename(base), gh),
             "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0" % (gh + 2, gh, page.w, page.h),
             'page id=0 file="%s.png"' % os.path.basename(base), "chars count=10"]
    for d in range(10):
        x = d * (gw + 2) + 1
        page.text(x, 1, str(d), colour, scale)
        lines.append("char id=%d x=%d y=1 width=%d height=%d xoffset=0 yoffset=0 xadvance=%d page=0 chnl=15"
                     % (48 + d, x, gw, gh, gw + scale))
    files[base + ".png"] = page.data()
    files[base + ".fnt"] = ("\n".join(lines) + "\n").encode("utf-8")


# The map of each war type: its folder and picture format, and its ground tone.
MAPS = [("new/battle/pvp/map_%d.png", (70, 110, 60)), ("new/battle/yellow/map_%d.png", (150, 130, 60)),
        ("new/battle/north_fight/map_%d.png", (90, 110, 130)), ("new/battle/fight_world/map_%d.png", (110, 80, 70)),
        ("new/battle/treasure/map_%d.png", (120, 100, 40)), ("new/battle/pvp/pvp_map_%d.png", (80, 80, 90))]


def battle_map(n, tone):
    c = Canvas(904, 600, (tone[0] + n * 8, tone[1], tone[2], 255))
    line = (50, 80, 40, 255)
    for k in range(-600, 904, 60):  # a diamond lattice
        for y in range(0, 600, 2):
            for x in (k + y, k + 600 - y):
                c.put(x, y, line)
    c.frame(0, 0, 904, 600, line, 3)
    return c


def build():
    files = {}

    # The loading scene's sheets.
    hits = []
    for k in range(1, 7):
        c = Canvas(60, 60)
        c.disc(30, 30, 8 + k * 3, (255, 120 - k * 15, 0, 200), 4 + k * 3)
        hits.append(("bebeated%d.png" % k, c))
    atlas(files, "new/battle/skill/bebeated", hits, 6)

    # Rings and markers.
    for k in list(range(1, 7)) + list(range(11, 17)):
        c = Canvas(80, 40)
        colour = (40, 230, 90, 220) if k < 10 else (240, 60, 50, 220)
        for y in range(40):
            for x in range(80):
                d = ((x - 40) / 38.0) ** 2 + ((y - 20) / 18.0) ** 2
                if 0.55 + (k % 10) * 0.03 <= d <= 1.0:
                    c.put(x, y, colour)
        files["new/city_out/selected%d.png" % k] = c.data()
    for country in COUNTRIES:
        mark = Canvas(24, 24)
        mark.disc(12, 12, 11, hue(country * 11 + 5))
        mark.text(9, 7, str(country), BLACK, 2)
        files["new/city_out/info%d.png" % country] = mark.data()

    font(files, "new/fonts/word/xue", RED, 4)
    font(files, "new/fonts/word/xueb", GOLD, 6)
    for path, tone in MAPS:
        for n in range(1, 5):
            files[path % n] = battle_map(n, tone).data()

    # The check boxes.
    files["new/gui/selected01.png"] = tagged(40, 40, (90, 90, 90, 255), "", 2, WHITE).data()
    on = tagged(40, 40, (90, 90, 90, 255), "", 2, WHITE)
    on.rect(10, 10, 30, 30, (60, 220, 80, 255))
    files["new/gui/selected02.png"] = on.data()
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "Resources"))
    parser.add_argument("--check", action="store_true")
    args = parser.parse_args()
    files = build()
    stale = []
    for rel, data in sorted(files.items()):
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        stale.append(rel)
            except OSError:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if args.check:
        if stale:
            print("out of date: " + ", ".join(stale), file=sys.stderr)
            return 1
        print("%d battle files up to date" % len(files))
    else:
        print("wrote %d battle files" % len(files))
    return 0


if __name__ == "__main__":
    sys.exit(main())
