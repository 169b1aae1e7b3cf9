"""Drawing pieces the sample pictures share: Chinese words fitted to a box, buttons, title
plates, arrows, backgrounds, figures built from a few shapes, item icons that tell kinds apart,
and the palette the pictures are stored in.

Deterministic: no randomness; whatever varies between pictures comes from their names.
"""
import math
import os
import plistlib
import zlib

from PIL import Image, ImageDraw, ImageFont

FONT_FILE = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
_fonts = {}


def font(size):
    size = max(6, int(size))
    if size not in _fonts:
        try:
            _fonts[size] = ImageFont.truetype(FONT_FILE, size)
        except OSError as e:  # pragma: no cover - told to the user
            raise SystemExit("sample art: the Chinese font %s is missing (apt-get install fonts-wqy-microhei): %s"
                             % (FONT_FILE, e))
    return _fonts[size]


class Strings:
    """The client's string table: the words a picture carries for a function the table names."""

    def __init__(self, resources):
        self.table = {}
        for name in ("string_cn.plist", "string_cn_2.plist"):
            try:
                with open(os.path.join(resources, "new", "text", name), "rb") as f:
                    self.table.update(plistlib.load(f))
            except (OSError, ValueError):
                pass

    def get(self, key, fallback):
        value = self.table.get(key)
        return value if isinstance(value, str) and value and "%" not in value else fallback


def shade(colour, factor):
    return tuple(max(0, min(255, int(c * factor))) for c in colour[:3])


def words(draw, box, text, fill=(255, 255, 255, 255), size=None, stroke=(40, 24, 12, 255)):
    """The text centred in the box at the largest size up to `size` that fits it."""
    if not text:
        return
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    size = size or h * 0.62
    size = max(6, int(min(size, h * 0.8)))
    width = 2 if size >= 20 else 1
    while size > 6:
        l, t, r, b = draw.textbbox((0, 0), text, font=font(size), stroke_width=width)
        if r - l <= w - 4 and b - t <= h:
            break
        size -= 1
        width = 2 if size >= 20 else 1
    draw.text(((x0 + x1) / 2, (y0 + y1) / 2), text, font=font(size), anchor="mm", fill=fill,
              stroke_width=width if stroke else 0, stroke_fill=stroke)


def palette(img, colours=48):
    """Stored as a palette picture: a few kilobytes instead of tens."""
    if img.mode == "P":
        return img
    return img.convert("RGBA").quantize(colors=colours, method=Image.FASTOCTREE)


def opaque_palette(img):
    """As palette(), but the opaque pixels stay opaque (the octree can leave their alpha at 254): for
    window frames, which must not let the screen behind show through."""
    q = palette(img)
    if q.palette.mode != "RGBA":
        return q
    entries = q.getpalette(rawmode="RGBA")
    q.putpalette([255 if i % 4 == 3 and v == 254 else v for i, v in enumerate(entries)], rawmode="RGBA")
    return q


def name_number(name):
    """A stable number for a name, to vary looks between pictures."""
    return zlib.crc32(name.encode("utf-8"))


# ---- buttons, plates, arrows ----

def button(size, colour, text="", pressed=False, radius=None, text_colour=(255, 244, 214, 255)):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = shade(colour, 0.72 if pressed else 1.0)
    r = radius if radius is not None else max(4, min(w, h) // 4)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=shade(body, 0.55) + (255,))
    d.rounded_rectangle((2, 2, w - 3, h - 3), radius=max(2, r - 2), fill=body + (255,),
                        outline=(232, 200, 120, 255), width=2 if min(w, h) > 24 else 1)
    if h > 20:
        d.rounded_rectangle((5, 4, w - 6, max(6, h // 2 - 1)), radius=max(2, r - 4), fill=shade(body, 1.18) + (255,))
    if text:
        words(d, (4, 2, w - 4, h - 2), text, fill=text_colour)
    return img


def round_icon_button(size, colour, text="", pressed=False):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = shade(colour, 0.72 if pressed else 1.0)
    d.ellipse((1, 1, w - 2, h - 2), fill=body + (245,), outline=(60, 36, 18, 255), width=3)
    d.ellipse((6, 6, w - 7, h - 7), outline=shade(colour, 1.35) + (255,), width=2)
    if text:
        words(d, (w * 0.12, h * 0.2, w * 0.88, h * 0.8), text)
    return img


def plate(size, text, colour=(128, 42, 30), text_colour=(255, 226, 150, 255)):
    """A title plate: a dark red board with gold edges and its words."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.polygon([(0, h // 2), (h // 3, 0), (w - 1 - h // 3, 0), (w - 1, h // 2), (w - 1 - h // 3, h - 1), (h // 3, h - 1)],
              fill=colour + (245,), outline=(236, 196, 100, 255))
    d.line((h // 3, 3, w - 1 - h // 3, 3), fill=(236, 196, 100, 255), width=1)
    d.line((h // 3, h - 4, w - 1 - h // 3, h - 4), fill=(236, 196, 100, 255), width=1)
    words(d, (h // 2, 2, w - h // 2, h - 2), text, fill=text_colour)
    return img


def frame(size, colour=(52, 40, 30), alpha=235, border=(214, 180, 110), radius=10):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    width = 3 if min(w, h) > 30 else 1
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=min(radius, min(w, h) // 3), fill=colour + (alpha,),
                        outline=border + (255,), width=width)
    return img


def arrow(size, direction, colour=(236, 190, 80)):
    """A pager arrow: a pointed shape inside the picture, pointing left or right."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    pad = max(2, min(w, h) // 10)
    if direction == "left":
        pts = [(pad, h / 2), (w - pad, pad), (w - pad - w * 0.18, h / 2), (w - pad, h - pad)]
    else:
        pts = [(w - pad, h / 2), (pad, pad), (pad + w * 0.18, h / 2), (pad, h - pad)]
    d.polygon(pts, fill=colour + (255,), outline=shade(colour, 0.4) + (255,))
    return img


def bar(size, colour, back=False):
    """A bar track (back) or its fill."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    r = max(1, h // 2)
    if back:
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=(26, 20, 16, 235), outline=(170, 140, 90, 255))
    else:
        d.rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=colour + (255,))
        if h > 6:
            d.rounded_rectangle((2, 1, w - 3, h // 2), radius=max(1, r - 1), fill=shade(colour, 1.25) + (255,))
    return img


# ---- backgrounds ----

def landscape(size, sky=(64, 92, 140), hills=((70, 92, 76), (52, 74, 60)), ground=(92, 76, 56), sun=True):
    """A land under a sky: bands of sky, two rows of hills, a walled city and the ground."""
    w, h = size
    img = Image.new("RGB", size, sky)
    d = ImageDraw.Draw(img)
    for i in range(6):                       # the sky lighter towards the horizon
        d.rectangle((0, h * i // 12, w, h * (i + 1) // 12), fill=shade(sky, 0.7 + 0.06 * i))
    if sun:
        d.ellipse((w * 0.68, h * 0.1, w * 0.68 + w * 0.16, h * 0.1 + w * 0.16), fill=(240, 214, 150))
    for row, colour in enumerate(hills):
        base = h * (0.52 + 0.08 * row)
        pts = [(0, h)]
        for k in range(9):
            x = w * k / 8
            peak = base - h * (0.06 + 0.05 * ((k * 7 + row * 3) % 4) / 3)
            pts += [(x - w / 16, base), (x, peak)]
        pts += [(w, base), (w, h)]
        d.polygon(pts, fill=colour)
    top = h * 0.66
    d.rectangle((0, top, w, h), fill=ground)
    cx = w / 2
    wall = shade(ground, 0.72)
    d.rectangle((cx - w * 0.3, top - h * 0.05, cx + w * 0.3, top + h * 0.02), fill=wall)
    for k in range(13):
        x = cx - w * 0.3 + k * w * 0.05
        d.rectangle((x, top - h * 0.065, x + w * 0.025, top - h * 0.05), fill=wall)
    d.polygon([(cx - w * 0.12, top - h * 0.05), (cx, top - h * 0.12), (cx + w * 0.12, top - h * 0.05)],
              fill=shade(ground, 0.5))
    d.rectangle((cx - w * 0.09, top - h * 0.09, cx + w * 0.09, top - h * 0.05), fill=shade(ground, 0.62))
    d.rectangle((cx - w * 0.03, top - h * 0.02, cx + w * 0.03, top + h * 0.02), fill=shade(ground, 0.35))
    for k in range(5):                       # roads in the foreground
        d.line((cx, top + h * 0.02, w * k / 4, h), fill=shade(ground, 1.18), width=max(2, w // 80))
    return img


# ---- figures ----

SKIN = ((246, 214, 180), (236, 196, 158), (224, 182, 142))
HAIR = ((34, 26, 22), (60, 40, 28), (22, 22, 30), (90, 60, 40))
ROBES = ((170, 50, 46), (50, 90, 160), (60, 130, 80), (150, 110, 40), (110, 60, 140), (60, 60, 70),
         (190, 120, 60), (40, 110, 120))


def figure(size, name, female=None, bust=False):
    """A person from a few shapes: robe, shoulders, face, hair or helmet; its looks from the name."""
    w, h = size
    n = name_number(name)
    if female is None:
        female = name.startswith("female") or name == "guide_girl"
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    robe = ROBES[n % len(ROBES)]
    skin = SKIN[(n >> 3) % len(SKIN)]
    hair = HAIR[(n >> 5) % len(HAIR)]
    cx = w / 2
    head_r = w * (0.2 if bust else 0.13)
    head_y = h * (0.38 if bust else 0.2)
    # Body: a robe widening to the ground (whole figure) or shoulders (bust).
    if bust:
        d.pieslice((cx - w * 0.46, head_y + head_r * 0.6, cx + w * 0.46, head_y + head_r * 0.6 + h * 0.9), 180, 360,
                   fill=robe + (255,), outline=shade(robe, 0.5) + (255,), width=2)
        d.polygon([(cx - w * 0.1, head_y + head_r * 1.0), (cx, head_y + head_r * 2.2), (cx + w * 0.1, head_y + head_r * 1.0)],
                  fill=shade(robe, 1.35) + (255,))
    else:
        d.polygon([(cx - w * 0.16, head_y + head_r * 1.1), (cx + w * 0.16, head_y + head_r * 1.1),
                   (cx + w * (0.36 if female else 0.3), h - 2), (cx - w * (0.36 if female else 0.3), h - 2)],
                  fill=robe + (255,), outline=shade(robe, 0.5) + (255,))
        d.rectangle((cx - w * 0.17, h * 0.5, cx + w * 0.17, h * 0.54), fill=shade(robe, 0.45) + (255,))  # belt
        d.polygon([(cx - w * 0.07, head_y + head_r * 1.1), (cx, head_y + head_r * 2.4), (cx + w * 0.07, head_y + head_r * 1.1)],
                  fill=shade(robe, 1.35) + (255,))
    # Hair behind the face.
    if female:
        d.ellipse((cx - head_r * 1.25, head_y - head_r * 1.25, cx + head_r * 1.25, head_y + head_r * 0.7), fill=hair + (255,))
        for side in (-1, 1):                 # long hair down both sides, clear of the chin
            x_in, x_out = cx + side * head_r * 0.8, cx + side * head_r * 1.3
            d.rectangle((min(x_in, x_out), head_y - head_r * 0.2, max(x_in, x_out), head_y + head_r * 2.2), fill=hair + (255,))
    d.ellipse((cx - head_r, head_y - head_r, cx + head_r, head_y + head_r), fill=skin + (255,),
              outline=shade(skin, 0.6) + (255,), width=max(1, int(w / 90)))
    # Eyes and mouth.
    ey = head_y - head_r * 0.05
    er = max(1, head_r * 0.11)
    for ex in (cx - head_r * 0.38, cx + head_r * 0.38):
        d.ellipse((ex - er, ey - er, ex + er, ey + er), fill=(30, 24, 20, 255))
    d.line((cx - head_r * 0.25, head_y + head_r * 0.45, cx + head_r * 0.25, head_y + head_r * 0.45),
           fill=(170, 70, 60, 255), width=max(1, int(head_r / 10)))
    if female:
        d.chord((cx - head_r * 1.1, head_y - head_r * 1.25, cx + head_r * 1.1, head_y + head_r * 0.4), 180, 360,
                fill=hair + (255,))
        d.ellipse((cx - head_r * 0.5, head_y - head_r * 1.75, cx + head_r * 0.5, head_y - head_r * 0.85), fill=hair + (255,))
        d.line((cx - head_r * 0.7, head_y - head_r * 1.1, cx + head_r * 0.7, head_y - head_r * 1.6),
               fill=(230, 190, 80, 255), width=max(1, int(head_r / 7)))   # a hairpin
    elif (n >> 7) % 2:
        # A helmet with a plume.
        metal = (150, 150, 160) if (n >> 9) % 2 else (196, 160, 70)
        d.chord((cx - head_r * 1.15, head_y - head_r * 1.35, cx + head_r * 1.15, head_y + head_r * 0.5), 180, 360,
                fill=metal + (255,), outline=shade(metal, 0.5) + (255,))
        d.polygon([(cx - head_r * 0.15, head_y - head_r * 1.2), (cx, head_y - head_r * 2.0), (cx + head_r * 0.15, head_y - head_r * 1.2)],
                  fill=(200, 40, 40, 255))
    else:
        # A topknot and beard.
        d.chord((cx - head_r * 1.05, head_y - head_r * 1.15, cx + head_r * 1.05, head_y + head_r * 0.3), 180, 360,
                fill=hair + (255,))
        d.ellipse((cx - head_r * 0.35, head_y - head_r * 1.6, cx + head_r * 0.35, head_y - head_r * 0.9), fill=hair + (255,))
        if (n >> 11) % 2:
            d.polygon([(cx - head_r * 0.5, head_y + head_r * 0.6), (cx, head_y + head_r * 1.5), (cx + head_r * 0.5, head_y + head_r * 0.6)],
                      fill=hair + (255,))
    return img


# A small head sits inside the 84-wide head frame of the lists, whose rows stand 92 apart.
SMALL_HEAD = (72, 72)


def head(size, name, ring=(230, 200, 140)):
    """A round head picture: a bust on a coloured disc with a ring."""
    w, h = size
    n = name_number(name)
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    back = shade(ROBES[(n >> 13) % len(ROBES)], 0.5)
    d = ImageDraw.Draw(img)
    d.ellipse((2, 2, w - 3, h - 3), fill=back + (255,))
    bust = figure(size, name, bust=True)
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).ellipse((3, 3, w - 4, h - 4), fill=255)
    clipped = Image.new("RGBA", size, (0, 0, 0, 0))
    clipped.paste(bust, (0, 0), Image.composite(bust, clipped, mask).split()[3])
    img.alpha_composite(clipped)
    ImageDraw.Draw(img).ellipse((2, 2, w - 3, h - 3), outline=ring + (255,), width=max(2, w // 25))
    return img


# ---- item icons ----

# The game's colours of the qualities: white, green, blue, purple, orange.
QUALITY = {1: (210, 210, 210), 2: (90, 200, 90), 3: (70, 120, 235), 4: (170, 80, 200), 5: (255, 140, 20)}


def _shape(d, kind, box, colour):
    """One kind's shape in the box: what tells props and pieces apart at a glance."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    dark = shade(colour, 0.5) + (255,)
    fill = colour + (255,)
    light = shade(colour, 1.35) + (255,)
    if kind == "sword":
        d.polygon([(cx - w * 0.06, y1 - h * 0.3), (cx, y0), (cx + w * 0.06, y1 - h * 0.3)], fill=light, outline=dark)
        d.rectangle((cx - w * 0.2, y1 - h * 0.3, cx + w * 0.2, y1 - h * 0.24), fill=dark)
        d.rectangle((cx - w * 0.04, y1 - h * 0.24, cx + w * 0.04, y1), fill=fill)
    elif kind == "blade":
        d.polygon([(x0 + w * 0.2, y1 - h * 0.3), (x0 + w * 0.75, y0), (x1 - w * 0.05, y0 + h * 0.15), (x0 + w * 0.3, y1 - h * 0.2)],
                  fill=light, outline=dark)
        d.line((x0 + w * 0.25, y1 - h * 0.25, x0 + w * 0.05, y1), fill=dark, width=max(2, int(w / 10)))
    elif kind == "spear":
        # Upright, its head at the top's middle: the corners carry the level mark and the bound badge.
        d.line((cx, y0 + h * 0.3, cx, y1), fill=(120, 80, 40, 255), width=max(2, int(w / 12)))
        d.polygon([(cx - w * 0.1, y0 + h * 0.32), (cx, y0), (cx + w * 0.1, y0 + h * 0.32)], fill=light, outline=dark)
    elif kind == "axe":
        d.line((x0 + w * 0.2, y1, x0 + w * 0.65, y0 + h * 0.1), fill=(120, 80, 40, 255), width=max(2, int(w / 10)))
        d.pieslice((x0 + w * 0.35, y0, x1, y0 + h * 0.6), 200, 380, fill=light, outline=dark)
    elif kind == "hammer":
        d.line((cx, y0 + h * 0.3, cx, y1), fill=(120, 80, 40, 255), width=max(2, int(w / 10)))
        d.ellipse((cx - w * 0.3, y0, cx + w * 0.3, y0 + h * 0.5), fill=fill, outline=dark, width=2)
    elif kind == "bow":
        d.arc((x0 + w * 0.05, y0, x1 - w * 0.3, y1), 270, 90, fill=fill, width=max(2, int(w / 9)))
        d.line((cx - w * 0.05, y0 + 2, cx - w * 0.05, y1 - 2), fill=(240, 240, 220, 255), width=1)
        d.line((x0, cy, x1, cy), fill=dark, width=2)
    elif kind == "halberd":
        # Its blade ends short of the top right corner, where the level mark stands.
        px = x0 + w * 0.36
        d.line((px, y0, px, y1), fill=(120, 80, 40, 255), width=max(2, int(w / 12)))
        d.polygon([(px, y0), (px + w * 0.3, y0 + h * 0.2), (px, y0 + h * 0.4)], fill=light, outline=dark)
        d.polygon([(px - w * 0.08, y0), (px, y0 - h * 0.05), (px + w * 0.08, y0 + h * 0.2)], fill=light)
    elif kind == "armour":
        d.polygon([(x0 + w * 0.15, y0 + h * 0.15), (cx - w * 0.12, y0), (cx + w * 0.12, y0), (x1 - w * 0.15, y0 + h * 0.15),
                   (x1 - w * 0.05, y0 + h * 0.45), (x1 - w * 0.22, y0 + h * 0.4), (x1 - w * 0.2, y1), (x0 + w * 0.2, y1),
                   (x0 + w * 0.22, y0 + h * 0.4), (x0 + w * 0.05, y0 + h * 0.45)], fill=fill, outline=dark)
        for k in range(3):
            y = y0 + h * (0.45 + 0.15 * k)
            d.line((x0 + w * 0.24, y, x1 - w * 0.24, y), fill=dark, width=1)
    elif kind == "shield":
        d.polygon([(x0 + w * 0.1, y0), (x1 - w * 0.1, y0), (x1 - w * 0.1, cy), (cx, y1), (x0 + w * 0.1, cy)],
                  fill=fill, outline=dark)
        d.ellipse((cx - w * 0.12, cy - h * 0.2, cx + w * 0.12, cy + h * 0.04), fill=light)
    elif kind == "helmet":
        d.chord((x0 + w * 0.1, y0 + h * 0.1, x1 - w * 0.1, y1 + h * 0.3), 180, 360, fill=fill, outline=dark)
        d.rectangle((x0 + w * 0.1, cy + h * 0.15, x1 - w * 0.1, cy + h * 0.3), fill=dark)
        d.polygon([(cx - w * 0.05, y0 + h * 0.12), (cx, y0 - h * 0.05), (cx + w * 0.05, y0 + h * 0.12)], fill=(200, 40, 40, 255))
    elif kind == "book":
        d.rectangle((x0 + w * 0.15, y0 + h * 0.05, x1 - w * 0.15, y1 - h * 0.05), fill=fill, outline=dark, width=2)
        d.rectangle((x0 + w * 0.15, y0 + h * 0.05, x0 + w * 0.27, y1 - h * 0.05), fill=dark)
        d.rectangle((cx - w * 0.05, y0 + h * 0.18, x1 - w * 0.22, y0 + h * 0.5), fill=(240, 228, 196, 255))
    elif kind == "scroll":
        d.rectangle((x0 + w * 0.1, y0 + h * 0.2, x1 - w * 0.1, y1 - h * 0.2), fill=(236, 222, 180, 255), outline=dark)
        for x in (x0 + w * 0.05, x1 - w * 0.15):
            d.rectangle((x, y0 + h * 0.12, x + w * 0.1, y1 - h * 0.12), fill=fill, outline=dark)
        for k in range(3):
            y = y0 + h * (0.35 + 0.12 * k)
            d.line((x0 + w * 0.25, y, x1 - w * 0.25, y), fill=dark, width=1)
    elif kind == "horse":
        d.polygon([(x0 + w * 0.25, y1), (x0 + w * 0.3, cy), (x0 + w * 0.5, y0 + h * 0.1), (x0 + w * 0.62, y0),
                   (x1 - w * 0.05, y0 + h * 0.35), (x1 - w * 0.15, y0 + h * 0.45), (x0 + w * 0.65, y0 + h * 0.3),
                   (x0 + w * 0.7, y1)], fill=fill, outline=dark)
        d.polygon([(x0 + w * 0.5, y0 + h * 0.1), (x0 + w * 0.3, y0 + h * 0.3), (x0 + w * 0.32, cy)], fill=dark)
    elif kind == "chest":
        d.rectangle((x0 + w * 0.08, y0 + h * 0.35, x1 - w * 0.08, y1 - h * 0.08), fill=fill, outline=dark, width=2)
        d.chord((x0 + w * 0.08, y0 + h * 0.1, x1 - w * 0.08, y0 + h * 0.6), 180, 360, fill=light, outline=dark)
        d.rectangle((cx - w * 0.08, y0 + h * 0.3, cx + w * 0.08, y0 + h * 0.5), fill=(240, 210, 80, 255), outline=dark)
    elif kind == "sack":
        d.ellipse((x0 + w * 0.1, y0 + h * 0.25, x1 - w * 0.1, y1), fill=fill, outline=dark, width=2)
        d.polygon([(cx - w * 0.15, y0 + h * 0.3), (cx - w * 0.2, y0 + h * 0.05), (cx + w * 0.2, y0 + h * 0.05),
                   (cx + w * 0.15, y0 + h * 0.3)], fill=fill, outline=dark)
        d.line((cx - w * 0.18, y0 + h * 0.28, cx + w * 0.18, y0 + h * 0.28), fill=dark, width=2)
    elif kind == "pill":
        d.ellipse((x0 + w * 0.15, y0 + h * 0.15, x1 - w * 0.15, y1 - h * 0.15), fill=fill, outline=dark, width=2)
        d.ellipse((x0 + w * 0.3, y0 + h * 0.25, cx, cy), fill=light)
    elif kind == "token":
        d.rounded_rectangle((x0 + w * 0.2, y0, x1 - w * 0.2, y1), radius=int(w / 8), fill=fill, outline=dark, width=2)
        d.rounded_rectangle((x0 + w * 0.3, y0 + h * 0.12, x1 - w * 0.3, y1 - h * 0.12), radius=int(w / 12), outline=light, width=2)
    elif kind == "talisman":
        d.rectangle((x0 + w * 0.25, y0, x1 - w * 0.25, y1), fill=(236, 210, 90, 255), outline=dark)
        d.line((cx, y0 + h * 0.1, cx, y1 - h * 0.1), fill=colour + (255,), width=max(2, int(w / 12)))
        d.line((cx - w * 0.15, y0 + h * 0.3, cx + w * 0.15, y0 + h * 0.45), fill=colour + (255,), width=max(1, int(w / 16)))
    elif kind == "stone":
        d.polygon([(cx, y0), (x1 - w * 0.05, y0 + h * 0.35), (x1 - w * 0.2, y1), (x0 + w * 0.2, y1), (x0 + w * 0.05, y0 + h * 0.35)],
                  fill=fill, outline=dark)
        d.polygon([(cx, y0), (x1 - w * 0.05, y0 + h * 0.35), (cx, y0 + h * 0.45)], fill=light)
    elif kind == "ingot":
        d.polygon([(x0 + w * 0.05, y0 + h * 0.4), (x1 - w * 0.05, y0 + h * 0.4), (x1 - w * 0.2, y1 - h * 0.1),
                   (x0 + w * 0.2, y1 - h * 0.1)], fill=fill, outline=dark)
        d.ellipse((cx - w * 0.2, y0 + h * 0.15, cx + w * 0.2, y0 + h * 0.55), fill=light, outline=dark)
    elif kind == "coin":
        d.ellipse((x0 + w * 0.05, y0 + h * 0.05, x1 - w * 0.05, y1 - h * 0.05), fill=fill, outline=dark, width=2)
        d.rectangle((cx - w * 0.1, cy - h * 0.1, cx + w * 0.1, cy + h * 0.1), fill=dark)
    elif kind == "horn":
        d.polygon([(x0 + w * 0.1, cy - h * 0.1), (x0 + w * 0.35, cy - h * 0.1), (x1 - w * 0.1, y0 + h * 0.1),
                   (x1 - w * 0.1, y1 - h * 0.1), (x0 + w * 0.35, cy + h * 0.1), (x0 + w * 0.1, cy + h * 0.1)],
                  fill=fill, outline=dark)
    elif kind == "log":
        d.rectangle((x0 + w * 0.15, y0 + h * 0.3, x1 - w * 0.05, y1 - h * 0.3), fill=fill, outline=dark)
        d.ellipse((x0, y0 + h * 0.3, x0 + w * 0.3, y1 - h * 0.3), fill=light, outline=dark)
    elif kind == "grain":
        for k in (-1, 0, 1):
            d.line((cx + k * w * 0.15, y1, cx + k * w * 0.25, y0 + h * 0.2), fill=dark, width=2)
            for j in range(4):
                y = y0 + h * (0.15 + 0.12 * j)
                d.ellipse((cx + k * w * 0.22 - w * 0.06, y, cx + k * w * 0.22 + w * 0.06, y + h * 0.12), fill=fill)
    elif kind == "flag":
        d.line((x0 + w * 0.2, y0, x0 + w * 0.2, y1), fill=(100, 70, 40, 255), width=max(2, int(w / 14)))
        d.polygon([(x0 + w * 0.22, y0), (x1, y0 + h * 0.2), (x0 + w * 0.22, y0 + h * 0.45)], fill=fill, outline=dark)
    elif kind == "bean":
        for k, (ox, oy) in enumerate(((-0.15, 0.05), (0.15, -0.05), (0, 0.2))):
            d.ellipse((cx + w * (ox - 0.18), cy + h * (oy - 0.14), cx + w * (ox + 0.18), cy + h * (oy + 0.14)),
                      fill=fill, outline=dark)
    elif kind == "soul":
        d.ellipse((cx - w * 0.3, cy - h * 0.1, cx + w * 0.3, y1 - h * 0.05), fill=fill)
        d.polygon([(cx - w * 0.25, cy), (cx, y0), (cx + w * 0.25, cy)], fill=fill)
        d.ellipse((cx - w * 0.12, cy + h * 0.05, cx + w * 0.12, cy + h * 0.25), fill=light)
    elif kind == "feather":
        d.line((x0 + w * 0.2, y1, x1 - w * 0.2, y0), fill=dark, width=max(1, int(w / 16)))
        d.polygon([(x0 + w * 0.25, y1 - h * 0.2), (x0 + w * 0.35, cy), (x1 - w * 0.2, y0), (cx + w * 0.15, cy + h * 0.1)],
                  fill=fill, outline=dark)
    elif kind == "scale":
        for k, (ox, oy) in enumerate(((0, -0.2), (-0.2, 0.05), (0.2, 0.05), (0, 0.3))):
            d.chord((cx + w * (ox - 0.22), cy + h * (oy - 0.22), cx + w * (ox + 0.22), cy + h * (oy + 0.22)), 0, 180,
                    fill=fill, outline=dark)
    elif kind == "cloth":
        d.polygon([(x0 + w * 0.1, y0 + h * 0.25), (x1 - w * 0.1, y0 + h * 0.1), (x1 - w * 0.15, y1 - h * 0.2),
                   (x0 + w * 0.15, y1 - h * 0.05)], fill=fill, outline=dark)
        for k in range(3):
            y = y0 + h * (0.35 + 0.15 * k)
            d.line((x0 + w * 0.2, y + h * 0.05, x1 - w * 0.2, y - h * 0.05), fill=light, width=1)
    else:  # "skill": a burst
        pts = []
        for k in range(16):
            r = (0.45 if k % 2 == 0 else 0.22) * min(w, h)
            a = math.pi * 2 * k / 16
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        d.polygon(pts, fill=fill, outline=dark)


KIND_COLOURS = {
    "sword": (200, 210, 224), "blade": (210, 214, 220), "spear": (200, 206, 216), "axe": (190, 196, 206),
    "hammer": (150, 150, 160), "bow": (170, 110, 60), "halberd": (200, 206, 216), "armour": (120, 130, 150),
    "shield": (170, 120, 60), "helmet": (180, 160, 90), "book": (60, 110, 160), "scroll": (150, 60, 40),
    "horse": (150, 100, 60), "chest": (180, 110, 50), "sack": (196, 170, 110), "pill": (200, 60, 60),
    "token": (200, 160, 60), "talisman": (200, 40, 40), "stone": (90, 170, 200), "ingot": (150, 150, 160),
    "coin": (200, 200, 210), "horn": (200, 150, 70), "log": (140, 96, 56), "grain": (230, 190, 70),
    "flag": (200, 50, 40), "bean": (110, 180, 80), "soul": (150, 100, 220), "skill": (240, 170, 60),
}


def item_icon(size, kind, quality, colour=None, back=(40, 32, 26), mark=None):
    """A cell of an item: the quality's frame, a dark ground, the kind's shape and a word on it.
    Quality None: a plain edge, for pictures whose quality frame the game draws over them."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    edge = shade(back, 2.2) if quality is None else QUALITY.get(quality, QUALITY[1])
    r = max(3, w // 8)
    d.rounded_rectangle((0, 0, w - 1, h - 1), radius=r, fill=shade(edge, 0.45) + (255,))
    d.rounded_rectangle((max(2, w // 20), max(2, h // 20), w - 1 - max(2, w // 20), h - 1 - max(2, h // 20)),
                        radius=max(2, r - 2), fill=back + (255,), outline=edge + (255,), width=max(1, w // 30))
    pad = w * 0.18
    _shape(d, kind, (pad, pad, w - pad, h - pad), colour or KIND_COLOURS.get(kind, (200, 200, 200)))
    if mark:
        # A badge in the lower right corner, clear of the shape's middle.
        d.ellipse((w * 0.56, h * 0.56, w * 0.94, h * 0.94), fill=(30, 22, 16, 230), outline=edge + (255,))
        words(d, (w * 0.56, h * 0.56, w * 0.94, h * 0.94), mark, fill=(255, 250, 235, 255), size=h * 0.26)
    return img


# Shapes of props by the end of their names, and of pieces by their type and weapon word.
# Materials: one shape each, told apart further by their colour.
MATERIALS = (("寒玉", "stone", (170, 230, 240)), ("墨玉", "stone", (50, 90, 70)), ("琉璃", "stone", (120, 170, 250)),
             ("云母", "stone", (220, 220, 230)), ("赤金", "ingot", (230, 110, 50)), ("丝绸", "cloth", (220, 80, 120)),
             ("犀角", "horn", (230, 220, 190)), ("鹿筋", "log", (170, 90, 70)), ("蛟鳞", "scale", (60, 160, 140)),
             ("凤羽", "feather", (250, 120, 40)), ("强化", "stone", (240, 80, 60)), ("进阶", "stone", (250, 200, 60)))
# Skills by what they do, as the last word of their names says.
SKILL_COLOURS = (("击", (230, 70, 50)), ("斩", (220, 40, 60)), ("援", (80, 190, 90)), ("壁", (80, 130, 220)),
                 ("袭", (240, 150, 40)), ("射", (230, 210, 60)), ("吼", (170, 90, 220)), ("阵", (60, 180, 190)))
GRADE_WORDS = ("(大)", "(中)", "(小)", "五品", "四品", "三品", "二品", "一品", "高级", "中级", "初级")
MARKED_KINDS = ("token", "talisman", "pill", "chest", "sack", "coin", "horn")
PROP_WORDS = (("宝箱", "chest"), ("宝匣", "chest"), ("礼包", "chest"), ("礼盒", "chest"), ("袋", "coin"),
              ("包", "sack"), ("丹", "pill"), ("符", "talisman"), ("令", "token"), ("传音", "horn"),
              ("石", "stone"), ("玄铁", "ingot"), ("精铜", "ingot"), ("铁", "ingot"), ("铜", "ingot"),
              ("书", "book"), ("状", "scroll"), ("豆", "bean"), ("将魂", "soul"), ("白银", "coin"),
              ("黄金", "ingot"), ("木", "log"), ("粮", "grain"), ("皮", "armour"), ("布", "scroll"),
              ("旗", "flag"))
WEAPON_WORDS = (("剑", "sword"), ("刀", "blade"), ("枪", "spear"), ("斧", "axe"), ("锤", "hammer"),
                ("弓", "bow"), ("戟", "halberd"))
ARMOUR_WORDS = (("盾", "shield"), ("盔", "helmet"), ("冠", "helmet"))
PIECE_KINDS = {"10": "sword", "15": "armour", "20": "book", "30": "horse"}
# Quality words: small, middle and large; grades; metals.
QUALITY_WORDS = (("(大)", 4), ("(中)", 3), ("(小)", 1), ("五品", 5), ("四品", 4), ("三品", 3), ("二品", 2),
                 ("一品", 1), ("高级", 4), ("中级", 3), ("初级", 2), ("天工", 5), ("玄铁", 4), ("黄金", 4),
                 ("白银", 3), ("青铜", 2), ("神秘", 5))


def prop_look(name, type_):
    """Shape, colour (None: the shape's own) and the word on the icon of a prop."""
    if type_ == "25":
        colour = next((c for word, c in SKILL_COLOURS if name.endswith(word)), (240, 170, 60))
        return "skill", colour, name[:1] or None
    for word, kind, colour in MATERIALS:
        if word in name:
            return kind, colour, None
    kind = prop_kind(name, type_)
    if kind in MARKED_KINDS:
        # Many props share these shapes: the first word of the name tells them apart.
        bare = name
        for word in GRADE_WORDS:
            bare = bare.replace(word, "")
        return kind, None, bare[:1] or None
    return kind, None, None


def prop_kind(name, type_):
    if type_ == "25":
        return "skill"
    for word, kind in PROP_WORDS:
        if word in name:
            return kind
    return {"10": "token", "15": "token", "20": "talisman", "40": "sack", "50": "chest", "55": "coin",
            "60": "pill", "80": "horn"}.get(type_, "stone")


def prop_quality(name, type_):
    for word, quality in QUALITY_WORDS:
        if word in name:
            return quality
    return {"25": 3, "50": 2, "10": 2}.get(type_, 1)


def piece_kind(name, type_):
    words_ = WEAPON_WORDS if type_ == "10" else ARMOUR_WORDS if type_ == "15" else ()
    for word, kind in words_:
        if name.endswith(word) or word in name:
            return kind
    return PIECE_KINDS.get(type_, "stone")


# The six resources of the top bar: food, wood, iron, copper, silver, gold.
RESOURCES = (("food", "grain"), ("wood", "log"), ("iron", "ingot"), ("copper", "coin"), ("silver", "coin"),
             ("gold", "ingot"))
RESOURCE_COLOURS = {"food": (230, 190, 70), "wood": (140, 96, 56), "iron": (140, 146, 156),
                    "copper": (196, 120, 60), "silver": (210, 210, 220), "gold": (240, 200, 60)}


def resource_icon(size, resource):
    kind = dict(RESOURCES)[resource]
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    _shape(ImageDraw.Draw(img), kind, (1, 1, size[0] - 1, size[1] - 1), RESOURCE_COLOURS[resource])
    return img
