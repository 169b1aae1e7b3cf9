#!/usr/bin/env python3
"""Draws the sample pictures of the world map and the main menu under Resources/new.

Sample data, so that the client shows a land instead of an empty scene: the sixteen map tiles
(each home country's land in its own tone around its cities, the roads' courses on it) and the
minimap picture, drawn from the shipped new/plist/city.xml and road.xml; a road picture for every
(dx, dy) the road catalogue has; the city pictures of every type in both forms; the owners' flags;
the fire frames; the ring and map-icon pictures; the main menu's bars, switches and buttons at
sizes that fit their places; the glow sheet; the close button of the pop-up screens; the default
and the sample player's head; the forum's headers, badge and buttons, and the stand-in web
service's sample forum pictures; the chat window's bubbles, menu buttons, heads, big flags and
title, and the tab buttons of the tab windows; the country window's title, head frame, level
badge and name strip; the army-group window's title, the pop-ups' box and the slider; the manor scene's ground, places, badge, construction frames and buttons,
and the troop screen's frame, sliders and arrows; the lottery wheel's face, pointer, buttons, bar,
coins and the pictures of its sample prizes; the workshop's quality frames; the auction house's
titles and the pictures of its sample listings; the march dialog's number boxes and silver mark;
the ground tiles of the map outside a city; the battle's panels and buttons.
Then (sample_screens.py) the login, server-list, role-creation and loading screens, the pictures
many screens share, the head bar with the six resources, an icon for every prop, skill and
equipment kind of the catalogues, the soldiers, every head the catalogues and the sample data
name, and a sample for any other picture a layout, a catalogue or the code names
(picture_names.py), at the size its widgets give it. Words on pictures are Chinese, from the
string table where it has them (the font of fonts-wqy-microhei). Stored as palette pictures,
but the map's land.

Deterministic (no randomness, fixed drawing order). Needs Pillow (Debian's python3-pil).
Run from anywhere:  python3 tools/gen_data/gen_pictures.py [--out Resources] [--check]
--check draws everything in memory and fails when a committed picture is missing or its pixels
differ (pixels, not file bytes, so another zlib does not matter).
"""
import argparse
import io
import json
import math
import os
import plistlib
import sys
import xml.etree.ElementTree as ET

try:
    from PIL import Image, ImageDraw
except ImportError:  # pragma: no cover - told to the user
    sys.exit("gen_pictures: Pillow is missing (apt-get install python3-pil)")

import gen_battle_pictures
import picture_names
import sample_art
import sample_battle
import sample_screens
from sample_art import shade

MAP = 3200
GRID = 80
TILE = 800
BLOCK = 20          # the land is coloured per block of 20 x 20 map pixels
COAST = 260         # farther than this from every city is sea
COUNTRIES = (1, 3, 5, 6, 7, 8)
CITY_TYPES = (10, 20, 30, 40, 45, 50, 60, 70, 80)

# Tones by country id (0 and unknown: no country).
TONE = {0: (150, 150, 140), 1: (196, 92, 80), 3: (88, 128, 196), 5: (96, 168, 96),
        6: (204, 176, 84), 7: (150, 104, 176), 8: (72, 168, 168)}
SEA = (52, 92, 140)
ROAD = (120, 84, 48)

# City picture size by type (capital, second, third, fourth, fifth, gate, known, country, imperial).
CITY_SIZE = {10: (96, 80), 20: (88, 72), 30: (80, 66), 40: (72, 60), 45: (72, 60), 50: (64, 64),
             60: (80, 66), 70: (84, 70), 80: (100, 84)}
CITY_COLOUR = {10: (214, 190, 120), 20: (196, 180, 140), 30: (180, 170, 150), 40: (170, 160, 150),
               45: (160, 160, 160), 50: (150, 130, 110), 60: (200, 160, 120), 70: (190, 150, 170),
               80: (230, 200, 90)}

RING_BUTTONS = [("jincheng", "进城", (70, 140, 200)), ("fengdi", "封地", (90, 170, 90)),
                ("armyhouse", "军营", (190, 120, 60)), ("chuzheng", "出征", (200, 70, 60)),
                ("maps_arrow", "自动", (120, 120, 200))]

# Main menu buttons: file stem, caption, size.
BAR_BUTTONS = [("liaotian", "聊天"), ("paihang", "排行"), ("guojia", "国家"), ("juntuan", "军团"),
               ("geren", "个人"), ("wujiang", "武将"), ("fengdi", "封地"), ("shangcheng", "商城"),
               ("xinjian", "邮件"), ("haoyou", "好友"), ("luntan", "论坛"), ("shezhi", "设置"),
               ("baoguo", "背包"), ("kuaijie", "更多"), ("fuben", "副本"), ("zhuanpan", "转盘"),
               ("fenghuo", "烽火台"), ("xunlian", "训练"), ("bangzhu", "帮助")]
HEAD_BUTTONS = [("huodong", "活动"), ("renwu", "任务"), ("jingji", "竞技"), ("tongzhi", "邀请")]
# Country names by id, as the string table gives them.
COUNTRY_KEYS = {0: ("country_fei", "无"), 1: ("country_liang", "凉"), 3: ("country_you", "幽"),
                5: ("country_xu", "徐"), 6: ("country_yi", "益"), 7: ("country_jing", "荆"), 8: ("country_yang", "扬")}
STRINGS = None


def word(key, fallback):
    """The string table's words for a function, or the fallback where the table has none."""
    return STRINGS.get(key, fallback) if STRINGS else fallback


def country_name(country):
    return word(*COUNTRY_KEYS.get(country, ("", str(country))))
BUTTON = 76
HEAD_BUTTON = 60
# The default head and the small heads of the role pictures a new player can choose.
HEADS = ("default",) + tuple("male%d" % i for i in range(1, 29)) + tuple("female%d" % i for i in range(1, 11))


def read_records(path, tag, fields):
    root = ET.parse(path).getroot()
    out = []
    for node in root.iter(tag):
        rec = {}
        for f in fields:
            child = node.find(f)
            rec[f] = int(child.text) if child is not None and child.text else 0
        out.append(rec)
    return out


def caption(draw, box, text, fill=(255, 255, 255, 255)):
    sample_art.words(draw, box, text, fill=fill)


def round_button(size, colour, text, pressed):
    return sample_art.round_icon_button(size, colour, text, pressed)


def next_button():
    """The guide girl's "next": low enough that, drawn at 0.8 below her bubble's text, it stays clear
    of a second line, its word as large as the pill allows."""
    img = Image.new("RGBA", (100, 30), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, 99, 29), radius=14, fill=(90, 140, 70, 245), outline=(40, 60, 25, 255), width=2)
    sample_art.words(d, (12, 2, 88, 28), "下一步")
    return img


def ring_button(size, colour, pressed):
    """A round button whose face runs out to the picture's sides across its middle (a superellipse,
    not a circle): a title of four characters at size 18 is 72 wide, and on a circle of this size its
    ends would touch the rim. Opaque, so nothing laid under it shows through."""
    k = 4                       # drawn four times larger, then reduced, for smooth edges
    big = size * k
    c = (big - 1) / 2.0

    def outline(r, n=3.0, start=0, end=360):
        pts = []
        for i in range(start, end + 1):
            a = math.radians(i)
            x, y = math.cos(a), math.sin(a)
            pts.append((c + r * math.copysign(abs(x) ** (2.0 / n), x), c + r * math.copysign(abs(y) ** (2.0 / n), y)))
        return pts

    img = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = shade(colour, 0.72 if pressed else 1.0)
    d.polygon(outline(c), fill=(60, 36, 18, 255))
    d.polygon(outline(c - 1.5 * k), fill=body + (255,))
    # A highlight along the top, above where the title goes.
    d.line(outline(c - 5 * k, start=218, end=322), fill=shade(colour, 1.35) + (255,), width=2 * k)
    return img.resize((size, size), Image.BOX)


def panel(size, colour, alpha=220, border=(220, 190, 120)):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=10, fill=colour + (alpha,),
                        outline=border + (255,), width=3)
    return img


# ---- the map ----

def land(cities, roads):
    """The whole 3200 x 3200 map: country tones by nearest city, sea far from cities, roads."""
    img = Image.new("RGB", (MAP, MAP), SEA)
    d = ImageDraw.Draw(img)
    points = [(c["x"] * GRID, c["y"] * GRID, c["belong"]) for c in cities]
    half = BLOCK // 2
    for by in range(0, MAP, BLOCK):
        my = MAP - by - half            # map y of the block's centre (map origin bottom-left)
        for bx in range(0, MAP, BLOCK):
            mx = bx + half
            best, second, owner = None, None, 0
            for px, py, belong in points:
                dd = (px - mx) * (px - mx) + (py - my) * (py - my)
                if best is None or dd < best:
                    second, best, owner = best, dd, belong
                elif second is None or dd < second:
                    second = dd
            if best is None or best > COAST * COAST:
                continue
            tone = TONE.get(owner, TONE[0])
            # Lighter near the city, darker towards the edge of its land.
            factor = 1.08 - 0.25 * (best ** 0.5) / COAST
            d.rectangle((bx, by, bx + BLOCK - 1, by + BLOCK - 1), fill=shade(tone, factor))
    by_id = {c["id"]: c for c in cities}
    for r in roads:
        a, b = by_id.get(r["city1"]), by_id.get(r["city2"])
        if not a or not b:
            continue
        d.line((a["x"] * GRID, MAP - a["y"] * GRID, b["x"] * GRID, MAP - b["y"] * GRID), fill=ROAD, width=7)
    return img


def tiles(whole):
    out = {}
    for i in range(16):
        x0, y0 = (i % 4) * TILE, (i // 4) * TILE   # tile 1 top-left ... tile 16 bottom-right
        out["new/map/bg_map/worldmap_%d.png" % (i + 1)] = whole.crop((x0, y0, x0 + TILE, y0 + TILE))
    return out


def road_picture(dx, dy):
    w, h = abs(dx) * GRID + 12, abs(dy) * GRID + 12
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy = w / 2, h / 2
    # From the first city to the second, image y pointing down.
    start = (cx - dx * GRID / 2, cy + dy * GRID / 2)
    end = (cx + dx * GRID / 2, cy - dy * GRID / 2)
    d.line(start + end, fill=(236, 214, 160, 230), width=5)
    d.line(start + end, fill=ROAD + (255,), width=2)
    return img


def city_picture(kind, manor):
    w, h = CITY_SIZE[kind]
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    wall = CITY_COLOUR[kind]
    dark = shade(wall, 0.55)
    top = h // 3
    d.rectangle((4, top, w - 5, h - 4), fill=wall + (255,), outline=dark + (255,), width=2)
    for x in range(4, w - 8, 10):           # battlements
        d.rectangle((x, top - 6, x + 5, top), fill=wall + (255,), outline=dark + (255,))
    d.rectangle((w // 2 - 9, h - 22, w // 2 + 9, h - 4), fill=dark + (255,))   # gate
    d.polygon([(w // 2 - 14, top), (w // 2, 4), (w // 2 + 14, top)], fill=shade(wall, 0.8) + (255,),
              outline=dark + (255,))
    if manor:                                # the player's own manor: a green banner
        # On the wall beside the roof, below the top rows and off the edges: the map sets the city's
        # name label at the picture's top edge right of the middle, the owner's flag at its top-left
        # corner, and a wide neighbouring city may cover this one's sides.
        pole = w // 2 + 16
        d.line((pole, h - 6, pole, top + 2), fill=(60, 40, 20, 255), width=2)
        d.polygon([(pole + 1, top + 2), (pole + 12, top + 8), (pole + 1, top + 14)], fill=(60, 200, 80, 255),
                  outline=(20, 90, 30, 255))
    return img


def flag(country, height=36):
    img = Image.new("RGBA", (30, height), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.line((4, height - 1, 4, 1), fill=(60, 40, 20, 255), width=3)
    d.rectangle((5, 2, 28, 18), fill=TONE[country] + (255,), outline=(30, 30, 30, 255))
    caption(d, (5, 2, 28, 18), country_name(country))
    return img


def fire(frame):
    img = Image.new("RGBA", (48, 56), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    sway = (-4, -2, 0, 2, 4, 1)[frame - 1]
    tall = (30, 36, 40, 34, 38, 32)[frame - 1]
    d.polygon([(8, 54), (24 + sway, 54 - tall - 12), (40, 54)], fill=(230, 90, 30, 220))
    d.polygon([(15, 54), (24 + sway // 2, 54 - tall), (33, 54)], fill=(250, 190, 60, 235))
    d.polygon([(20, 54), (24, 54 - tall // 2), (28, 54)], fill=(255, 245, 180, 255))
    return img


def ring_background():
    img = Image.new("RGBA", (220, 220), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    # Nearly opaque: the names of the cities under the ring stay dim behind its text.
    d.ellipse((2, 2, 217, 217), fill=(20, 24, 32, 240), outline=(220, 190, 120, 255), width=4)
    d.ellipse((60, 60, 159, 159), outline=(220, 190, 120, 160), width=2)
    return img


def map_icon(pressed):
    """A compass over its caption: the needle keeps to the upper half, the word has the lower
    third inside the rim to itself."""
    img = panel((80, 80), shade((200, 170, 110), 0.75 if pressed else 1.0), alpha=240)
    d = ImageDraw.Draw(img)
    d.polygon([(40, 6), (45, 24), (40, 42), (35, 24)], fill=(180, 50, 40, 255))
    d.polygon([(40, 24), (45, 24), (40, 42), (35, 24)], fill=(70, 60, 55, 255))
    d.line((18, 24, 62, 24), fill=(60, 40, 20, 255), width=2)
    sample_art.words(d, (6, 45, 74, 76), "地图", fill=(255, 244, 214, 255), size=22)
    return img


# ---- the main menu ----

def hide_button(hidden):
    """The head bar's hide button: 40 high, so it stays clear of the invitations button under
    it; its arrow points the way the bar will slide."""
    img = panel((40, 40), (50, 40, 30) if hidden else (90, 70, 50), alpha=240)
    d = ImageDraw.Draw(img)
    if hidden:
        d.polygon([(14, 10), (28, 20), (14, 30)], fill=(240, 220, 160, 255))
    else:
        d.polygon([(26, 10), (12, 20), (26, 30)], fill=(240, 220, 160, 255))
    return img


def switch(index):
    img = round_button((80, 80), (90, 110, 150), "", index % 2 == 0)
    d = ImageDraw.Draw(img)
    if index <= 2:   # expand: an arrow to the left
        d.polygon([(54, 22), (24, 40), (54, 58)], fill=(255, 240, 200, 255))
    else:            # collapse: an arrow to the right
        d.polygon([(26, 22), (56, 40), (26, 58)], fill=(255, 240, 200, 255))
    return img


def glow_sheet():
    """Seven frames of a turning ring of light, in one sheet with its frame list."""
    size, frames = 90, 7
    sheet = Image.new("RGBA", (size * frames, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(sheet)
    listing = {}
    for i in range(frames):
        x0 = i * size
        d.ellipse((x0 + 6, 6, x0 + size - 7, size - 7), outline=(255, 230, 120, 200), width=5)
        start = i * 360 // frames
        d.arc((x0 + 3, 3, x0 + size - 4, size - 4), start, start + 90, fill=(255, 255, 220, 255), width=8)
        listing["roundlight%d.png" % (i + 1)] = {
            "frame": "{{%d,0},{%d,%d}}" % (x0, size, size), "offset": "{0,0}", "rotated": False,
            "sourceColorRect": "{{0,0},{%d,%d}}" % (size, size), "sourceSize": "{%d,%d}" % (size, size)}
    meta = {"format": 2, "textureFileName": "roundlight.png", "size": "{%d,%d}" % (size * frames, size)}
    data = plistlib.dumps({"frames": listing, "metadata": meta}, sort_keys=True)
    return sheet, data


def close_button():
    img = round_button((72, 72), (170, 50, 40), "", False)
    d = ImageDraw.Draw(img)
    d.line((24, 24, 48, 48), fill=(255, 255, 255, 255), width=6)
    d.line((48, 24, 24, 48), fill=(255, 255, 255, 255), width=6)
    return img


def head_picture(name):
    return sample_art.head(sample_art.SMALL_HEAD, name)


# ---- the chat window ----

CHAT_HEADS = ("male1", "male5", "female1")


def bubble(fill):
    """A speech bubble small enough to be nine-sliced up to any line."""
    img = Image.new("RGBA", (60, 50), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((1, 1, 58, 48), radius=12, fill=fill + (255,), outline=(90, 80, 60, 255), width=2)
    return img


def big_flag(country):
    img = Image.new("RGBA", (100, 120), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.line((10, 118, 10, 4), fill=(60, 40, 20, 255), width=6)
    d.rectangle((13, 8, 96, 70), fill=TONE[country] + (255,), outline=(30, 30, 30, 255), width=2)
    caption(d, (13, 8, 96, 70), country_name(country))
    return img


def chat_pictures():
    pics = {}
    pics["new/menu/other/talkBoxMe.png"] = bubble((176, 226, 150))
    pics["new/menu/other/talkBoxOther.png"] = bubble((250, 248, 236))
    # anniu.png / anniu2.png, the menu's buttons, are the manor's round buttons.
    for name in CHAT_HEADS:
        pics["new/pic/hero_head/small/%s.png" % name] = head_picture(name)
    for country in (0,) + COUNTRIES:
        pics["new/public/flag_big%d.png" % country] = big_flag(country)
    title = panel((160, 44), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 160, 44), "聊天")
    pics["new/menu/title/liaotian.png"] = title
    pics["new/public/chat_send.png"] = panel((70, 52), (70, 140, 90), alpha=250)
    pics["new/public/chat_send2.png"] = panel((70, 52), (50, 100, 64), alpha=250)
    # The tab buttons of the tab windows, which the chat is the first of to show.
    pics["new/public/button19.png"] = panel((108, 52), (110, 80, 50), alpha=250)
    pics["new/public/button20.png"] = panel((108, 52), (190, 140, 70), alpha=250)
    return pics


# ---- the lottery wheel ----



def wheel_face():
    """Twelve sectors around the centre, slot 1 at the top, 30 degrees apart."""
    img = Image.new("RGBA", (460, 450), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    box = (230 - 218, 225 - 218, 230 + 218, 225 + 218)
    for i in range(12):
        start = -90 - 15 + 30 * (i - 1)
        tone = (150, 60, 50) if i % 2 else (200, 150, 70)
        d.pieslice(box, start, start + 30, fill=tone + (255,), outline=(60, 30, 20, 255), width=2)
    d.ellipse((230 - 60, 225 - 60, 230 + 60, 225 + 60), fill=(70, 40, 30, 255))
    return img


def wheel_pointer():
    """Points to the top at rotation 0: the tip above the centre, nothing below it."""
    img = Image.new("RGBA", (40, 260), (0, 0, 0, 0))
    ImageDraw.Draw(img).polygon([(20, 4), (36, 130), (4, 130)], fill=(240, 230, 200, 255), outline=(60, 30, 20, 255))
    return img


def coin(colour, text):
    img = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((2, 2, 45, 45), fill=colour + (255,), outline=shade(colour, 0.5) + (255,), width=3)
    caption(d, (0, 0, 48, 48), text)
    return img


def lottery_pictures():
    pics = {}
    pics["new/menu/lotteryturn/lottery_bg.png"] = wheel_face()
    pics["new/menu/lotteryturn/lottery_turn1.png"] = wheel_pointer()
    pics["new/menu/lotteryturn/lottery_start.png"] = round_button((110, 110), (200, 60, 40), "开始", False)
    pics["new/menu/lotteryturn/lotterySlider.png"] = panel((400, 28), (40, 30, 26), alpha=250)
    pics["new/menu/lotteryturn/lotteryProgress.png"] = panel((400, 28), (230, 170, 40), alpha=250)
    pics["new/menu/lotteryturn/bean.png"] = coin((120, 180, 80), "豆")
    title = panel((240, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 240, 50), "幸运转盘")
    pics["new/menu/other/lotteryturn.png"] = title
    pics["new/public/goldnull.png"] = coin((230, 190, 40), "金")
    pics["new/public/silvernull.png"] = coin((200, 200, 210), "银")
    chances = panel((500, 80), (90, 60, 40), alpha=245)
    caption(ImageDraw.Draw(chances), (0, 0, 500, 80), word("probability", "概率"))
    pics["new/public/probablity.png"] = chances
    # The custom button style most screens ask for; 100 wide, as a probability button stands 110 beside its
    # action button and the information buttons are centred 50 from the screen's right edge.
    pics["new/public/button12.png"] = panel((100, 52), (150, 100, 50), alpha=250)
    pics["new/public/button13.png"] = panel((100, 52), (110, 70, 36), alpha=250)
    pics["new/public/button14.png"] = panel((100, 52), (90, 90, 90), alpha=250)
    # Its prizes' pictures are the catalogues' icons.
    return pics


def country_pictures():
    """The country window's own: its title, the head frame, the level badge and the name strip
    of its lists (its big flags are the chat's)."""
    pics = {}
    title = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), word("country_rank", "国家"))
    pics["new/city_in/guojia.png"] = title
    frame = Image.new("RGBA", (84, 84), (0, 0, 0, 0))
    ImageDraw.Draw(frame).ellipse((2, 2, 81, 81), outline=(230, 200, 140, 255), width=5)
    pics["new/public/herobg.png"] = frame
    badge = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    ImageDraw.Draw(badge).ellipse((0, 0, 29, 29), fill=(200, 60, 40, 255), outline=(250, 220, 120, 255), width=2)
    pics["new/public/lvl.png"] = badge
    # As wide as the head frame and 22 high: a name centred at (frame width / 2, 8 to 10) lies on its middle.
    pics["new/public/wenzibeijing3.png"] = panel((84, 22), (20, 20, 20), alpha=160, border=(20, 20, 20))
    return pics


def city_out_pictures():
    """The map outside a city: six ground tiles of 1000 x 900 (lower row 1-3, upper row 4-6) with
    the 25 x 25 grid's lines drawn across them."""
    pics = {}
    whole = Image.new("RGBA", (3000, 1800), (118, 140, 86, 255))
    d = ImageDraw.Draw(whole)
    # Grid lines in the picture's top-left coordinates; the engine's y runs upwards.
    for k in range(26):
        for a, b in (((60 * k, 946 + 34 * k), (60 * k + 1500, 946 + 34 * k - 850)),
                     ((60 * k, 946 - 34 * k), (60 * k + 1500, 946 - 34 * k + 850))):
            d.line(((a[0], 1800 - a[1]), (b[0], 1800 - b[1])), fill=(92, 112, 66, 255), width=2)
    for i in range(6):
        x, y = (i % 3) * 1000, (i // 3) * 900
        pics["new/city_out/map/chengwai_%d.png" % (i + 1)] = whole.crop((x, 900 - y, x + 1000, 1800 - y))
    # Its corner buttons to the inner city and the world map are the manor's.
    return pics


def city_out_dialog_pictures(pics):
    """The army camp window's title (its pages use the public frames and the country's arrows)."""
    title = panel((220, 50), (70, 60, 40), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 220, 50), word("army_house", "军营"))
    pics["new/city_out/juntuanyingdi.png"] = title


def player_pictures():
    """The player window's own: its title, the large heads of the sample player and its friends,
    the honour pictures (1, 5, 25 and 125), the profile's bar, supply box and buttons."""
    pics = {}
    title = panel((200, 50), (120, 40, 30), alpha=240)
    # The window's own name, as on the main menu's button, over its profile and science pages alike.
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), "个人")
    pics["new/menu/title/geren.png"] = title
    for name in ("male3", "male5", "female1"):
        pics["new/pic/hero_head/%s.png" % name] = head_picture(name).resize((200, 200))
    pics["new/public/honour.png"] = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    for i, colour in enumerate(((170, 120, 60), (190, 190, 200), (230, 190, 60), (200, 60, 60)), start=1):
        star = Image.new("RGBA", (36, 36), (0, 0, 0, 0))
        ImageDraw.Draw(star).regular_polygon((18, 18, 16), 5, fill=colour + (255,), outline=(60, 40, 20, 255))
        pics["new/public/honour%d.png" % i] = star
    pics["new/public/progress.png"] = panel((240, 24), (80, 170, 70), alpha=255)
    pics["new/public/supply.png"] = sample_art.resource_icon((80, 80), "food")
    pics["new/public/button30.png"] = panel((110, 56), (150, 100, 50), alpha=250)
    pics["new/public/button31.png"] = panel((110, 56), (110, 70, 36), alpha=250)
    rank = panel((100, 36), (60, 90, 150), alpha=250)
    caption(ImageDraw.Draw(rank), (0, 0, 100, 36), "排行")
    pics["new/public/lowerLine5.png"] = rank
    friends = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(friends), (0, 0, 200, 50), word("user_friend", "好友"))
    pics["new/city_in/haoyou.png"] = friends
    for name, colour, label in (("chat", (70, 140, 90), word("chat_private", "私聊")), ("mail", (70, 100, 160), "邮件"),
                                ("duel", (170, 90, 40), word("chat_qiecuo", "切磋")), ("delete", (150, 40, 40), "删除")):
        button = panel((60, 50), colour, alpha=250)
        # Inside the gold rim (3 wide, rounded 10).
        caption(ImageDraw.Draw(button), (6, 8, 54, 42), label)
        pics["new/public/friend_%s.png" % name] = button
    return pics


def army_pictures():
    """The army-group window's title, the box of the tips (the pop-ups' box) and the hand-out's
    slider: its bar, its filled part and its ball."""
    title = panel((200, 50), (40, 70, 120), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), word("army_rank", "军团"))
    ball = Image.new("RGBA", (36, 36), (0, 0, 0, 0))
    ImageDraw.Draw(ball).ellipse((1, 1, 34, 34), fill=(230, 200, 120, 255), outline=(90, 60, 30, 255), width=3)
    return {"new/city_in/juntuan.png": title,
            # Wider than the 600 the pop-ups wrap their message at.
            "new/public/popup_boxbg.png": sample_art.opaque_palette(panel((620, 400), (50, 40, 30), alpha=255)),
            # The troop guide's own slider shows at this size, as wide as the hand's sweep over it
            # and clear of the number box beside it; the other sliders size theirs.
            "new/public/gundongtiao.png": panel((160, 20), (30, 30, 30), alpha=230, border=(120, 100, 70)),
            "new/public/gundongtiao3.png": panel((160, 20), (200, 150, 60), alpha=240, border=(120, 100, 70)),
            "new/public/gundongtiao2.png": ball}


def settings_pictures(pics):
    """The settings window's title, the GM tools' plus button and the share pop-up's picture, text
    frame and two share buttons."""
    title = panel((200, 50), (120, 40, 30), alpha=240)
    # The window's own name, as on the main menu's button: its first tab is only one of its pages.
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), "设置")
    pics["new/menu/title/shezhi.png"] = title
    pics["new/public/jia.png"] = round_button((44, 44), (70, 140, 90), "+", False)
    share = panel((560, 420), (60, 90, 130), alpha=255)
    caption(ImageDraw.Draw(share), (0, 340, 560, 420), "分享")
    pics["new/public/share.png"] = sample_art.opaque_palette(share)
    pics["new/public/smallFrame0.png"] = panel((60, 60), (240, 235, 220), alpha=255)
    pics["new/public/share_friend.png"] = round_button((60, 60), (70, 160, 70), "友", False)
    pics["new/public/share_friend_round.png"] = round_button((60, 60), (60, 120, 200), "圈", False)


def mail_pictures():
    """The mail window's and the activities window's own: their titles, the unread and gift marks of
    a mail row, the claimed-gift box, the paging arrows, the finish stamp, one picture per event
    type of the sample list and the rule lines between an event's texts."""
    pics = {}
    for name, text in (("xinjian", "邮件"), ("huodong", "活动")):
        title = panel((200, 50), (120, 40, 30), alpha=240)
        caption(ImageDraw.Draw(title), (0, 0, 200, 50), text)
        pics["new/menu/title/%s.png" % name] = title
    unread = Image.new("RGBA", (36, 28), (0, 0, 0, 0))
    d = ImageDraw.Draw(unread)
    d.rectangle((2, 4, 33, 25), fill=(240, 230, 200, 255), outline=(150, 60, 40, 255), width=2)
    d.line((2, 4, 18, 16, 33, 4), fill=(150, 60, 40, 255), width=2)
    pics["new/public/mail_unread.png"] = unread
    gift = panel((44, 44), (200, 60, 50), alpha=255, border=(240, 200, 80))
    ImageDraw.Draw(gift).rectangle((19, 2, 24, 41), fill=(240, 200, 80, 255))
    pics["new/public/mail_gift.png"] = gift
    claimed = panel((44, 44), (120, 110, 100), alpha=255, border=(200, 190, 170))
    caption(ImageDraw.Draw(claimed), (0, 0, 44, 44), "已领")
    pics["new/menu/libao.png"] = claimed
    for name, points in (("page_left", ((44, 8), (14, 25), (44, 42))), ("page_right", ((16, 8), (46, 25), (16, 42)))):
        arrow = Image.new("RGBA", (60, 50), (0, 0, 0, 0))
        ImageDraw.Draw(arrow).polygon(points, fill=(230, 190, 90, 255), outline=(90, 60, 20, 255))
        pics["new/public/%s.png" % name] = arrow
    # Small enough that, at the task rows' right end, it stays clear of a centred four-character title.
    stamp = Image.new("RGBA", (80, 46), (0, 0, 0, 0))
    d = ImageDraw.Draw(stamp)
    d.rounded_rectangle((2, 2, 77, 43), radius=8, outline=(200, 40, 40, 255), width=4)
    caption(d, (0, 0, 80, 46), "完成", fill=(200, 40, 40, 255))
    pics["new/menu/finish.png"] = stamp
    for kind, colour, text in ((1, (70, 120, 170), "每日登录"), (2, (170, 110, 50), "首充好礼"),
                               (3, (150, 50, 50), "攻城略地")):
        banner = panel((540, 100), colour, alpha=250)
        caption(ImageDraw.Draw(banner), (0, 0, 540, 100), text)
        pics["new/menu/activity/act%d.png" % kind] = banner
    for name, text in (("activity_name", "活动名称"), ("activity_detail", "活动详情"), ("activity_gift", "活动奖励")):
        line = panel((540, 30), (80, 60, 40), alpha=230)
        caption(ImageDraw.Draw(line), (0, 0, 540, 30), text)
        pics["new/public/%s.png" % name] = line
    return pics


# The map's land pictures: many tones, kept as they are.
LARGE_RGB = {"new/map/bg_map/smallmap.png"} | {"new/map/bg_map/worldmap_%d.png" % i for i in range(1, 17)}


def everything(resources):
    global STRINGS
    STRINGS = sample_art.Strings(resources)
    plist = os.path.join(resources, "new", "plist")
    cities = read_records(os.path.join(plist, "city.xml"), "city", ("id", "x", "y", "type", "belong"))
    roads = read_records(os.path.join(plist, "road.xml"), "road", ("id", "city1", "city2"))
    pics = {}
    whole = land(cities, roads)
    pics.update(tiles(whole))
    minimap_pictures(pics, whole)

    by_id = {c["id"]: c for c in cities}
    steps = set()
    for r in roads:
        a, b = by_id.get(r["city1"]), by_id.get(r["city2"])
        if a and b:
            steps.add((b["x"] - a["x"], b["y"] - a["y"]))
    for dx, dy in sorted(steps):
        pics["new/map/road/%d%d.png" % (dx, dy)] = road_picture(dx, dy)

    for kind in sorted(set(CITY_TYPES) | {c["type"] for c in cities if c["type"] in CITY_SIZE}):
        pics["new/map/city/%d.png" % kind] = city_picture(kind, False)
        pics["new/map/city/%d_1.png" % kind] = city_picture(kind, True)
    for country in COUNTRIES:
        pics["new/map/city/flag%d.png" % country] = flag(country)
    for i in range(1, 7):
        pics["new/map/fire%d.png" % i] = fire(i)
    pics["new/map/promt.png"] = ring_background()
    # The plate each line of the manor ring's and the city ring's text stands on, stretched to the line;
    # no border, so the plates of a text's lines make one board.
    plate = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
    ImageDraw.Draw(plate).rounded_rectangle((0, 0, 23, 23), radius=6, fill=(16, 20, 28, 235))
    pics["new/map/promt_text.png"] = plate
    for stem, text, colour in RING_BUTTONS:
        normal, pressed = (stem + "0", stem + "1") if stem == "maps_arrow" else (stem, stem + "2")
        pics["new/map/%s.png" % normal] = round_button((64, 64), colour, text, False)
        pics["new/map/%s.png" % pressed] = round_button((64, 64), colour, text, True)
    pics["new/menu/map_icon.png"] = map_icon(False)
    pics["new/menu/map_icon2.png"] = map_icon(True)

    menu_bg = (36, 30, 26)
    # Each bar ends at the window's right edge where it shows: the long bottom bar from W - 530, the
    # short one from W - 270, the columns from W - 80. The long bar's first 10 are clear: the closed
    # side bar, the same picture, waits at W - 10.
    long_bar = Image.new("RGBA", (530, 100), (0, 0, 0, 0))
    long_bar.paste(panel((520, 100), menu_bg), (10, 0))
    pics["new/menu/top/menu_bar1.png"] = long_bar
    pics["new/menu/top/menu_bar3.png"] = panel((270, 100), menu_bg)
    pics["new/menu/top/menu_bar2.png"] = panel((80, 480), menu_bg)
    pics["new/menu/top/menu_bar4.png"] = panel((80, 200), menu_bg)
    # Just round the switch (80 at 92 from the right, 3 up), clear of the bars' last buttons.
    pics["new/menu/top/rightdown.png"] = panel((100, 100), (60, 44, 30), alpha=200)
    for i in range(1, 5):
        pics["new/menu/top/menuSwitch%d.png" % i] = switch(i)
    for stem, text in BAR_BUTTONS:
        for name, pressed in ((stem, False), (stem + "2", True)):
            button = round_button((BUTTON, BUTTON), (150, 110, 60), text, pressed)
            if stem in ("bangzhu", "liaotian"):
                # The closed bars leave their first button's first 10 on screen at the right edge:
                # clear there.
                clear = Image.new("RGBA", (BUTTON + 10, BUTTON), (0, 0, 0, 0))
                clear.paste(button, (10, 0))
                button = clear
            pics["new/menu/%s.png" % name] = button
    for stem, text in HEAD_BUTTONS:
        pics["new/menu/%s.png" % stem] = round_button((HEAD_BUTTON, HEAD_BUTTON), (70, 110, 150), text, False)
        pics["new/menu/%s2.png" % stem] = round_button((HEAD_BUTTON, HEAD_BUTTON), (70, 110, 150), text, True)
    pics["new/menu/hide1.png"] = hide_button(False)
    pics["new/menu/hide2.png"] = hide_button(True)
    pay = panel((60, 40), (200, 150, 40), alpha=250)
    caption(ImageDraw.Draw(pay), (0, 0, 60, 40), "充值")
    pics["new/menu/paynor.png"] = pay
    pics["new/menu/daohang/daohang1.png"] = round_button((96, 120), (200, 120, 160), "导航", False)
    pics["new/menu/daohang/daohang2.png"] = round_button((96, 120), (200, 120, 160), "导航", True)
    for country in (0,) + COUNTRIES:
        # 38 high on a short pole: the battle's forces list puts one at 21 up in each 40-high row.
        pics["new/battle/country%d.png" % country] = flag(country, 26).resize((44, 38), Image.NEAREST)
    for name in HEADS:
        pics["new/pic/hero_head/small/%s.png" % name] = head_picture(name)
    pics["new/public/close.png"] = close_button()
    pics.update(chat_pictures())
    pics.update(lottery_pictures())
    forum_pictures(pics)
    pics.update(country_pictures())
    pics.update(army_pictures())
    pics.update(player_pictures())
    settings_pictures(pics)


    pics.update(mail_pictures())
    manor_pictures(pics)
    inner_city_pictures(pics)
    workshop_pictures(pics)
    strengthen_pictures(pics)
    auction_pictures(pics, resources)
    auction_dialog_pictures(pics)
    march_pictures(pics)
    hero_pictures(pics)
    country_change_pictures(pics)
    captive_pictures(pics)
    pics.update(city_out_pictures())
    fight_console_pictures(pics)
    city_out_dialog_pictures(pics)
    campaign_and_gift_pictures(pics)
    recruit_hall_pictures(pics)
    guide_pictures(pics)
    mall_pictures(pics, resources)
    ranking_pictures(pics)
    storage_pictures(pics)
    training_and_exchange_pictures(pics)
    live_battle_pictures(pics)
    team_lobby_pictures(pics)
    task_pictures(pics)
    battle_pictures(pics)
    sheet, listing = glow_sheet()
    pics["new/menu/effect/roundlight.png"] = sheet
    files = {"new/menu/effect/roundlight.plist": listing}
    sample_battle.soldier_sheets(pics, files)
    sample_battle.skill_sheets(pics, files, resources)
    sample_battle.marker_pictures(pics)
    sample_battle.upgrade_sheet(pics, files)
    sample_screens.first_screens(pics, STRINGS)
    sample_screens.shared_pictures(pics, STRINGS)
    pics["new/menu/person.png"] = sample_screens.top_bar()
    names = picture_names.everything(resources, os.path.join(resources, "..", "Classes"))
    sample_screens.catalogue_icons(pics, resources)
    sample_screens.heads(pics, names)
    sample_screens.named_pictures(pics, names, set(gen_battle_pictures.build()))
    for rel in pics:
        if rel not in LARGE_RGB:
            pics[rel] = sample_art.palette(pics[rel])
    return pics, files


# ---- the sciences page and the rankings window ----

def science_name(kind):
    """A science's name in the words the string table uses for it: the hero, manor and transport
    sciences, then the attack, life and critical-hit sciences of infantry, horse and engineers."""
    if kind < 3:
        return (("统帅",), (word("manor", "庄园"),), ("运输",))[kind]
    troop = ("步兵", "骑兵", "器械")[(kind - 3) % 3]
    effect = (word("attack", "攻击"), word("solider_life", "生命"), "暴击")[(kind - 3) // 3]
    return (troop, effect)


def ranking_pictures(pics):
    """The twelve science pictures, the gold and copper of a science's price, and the rankings
    window's title."""
    for k in range(12):
        colour = ((170, 120, 60), (90, 140, 70), (70, 110, 160), (160, 60, 50))[k // 3]
        img = panel((80, 80), shade(colour, 1.0 - 0.12 * (k % 3)), alpha=255)
        d = ImageDraw.Draw(img)
        # Inside the rim and below the level badge on the top right corner; a two-part name in two lines.
        name = science_name(k)
        if len(name) > 1:
            sample_art.words(d, (10, 20, 70, 46), name[0], size=24)
            sample_art.words(d, (10, 46, 70, 72), name[1], size=24)
        else:
            sample_art.words(d, (10, 24, 70, 68), name[0], size=26)
        pics["new/menu/science/keji%d.png" % k] = img
    pics["new/city_in/huangjin.png"] = coin((230, 190, 60), "金").resize((30, 30))
    pics["new/city_in/coin.png"] = coin((190, 120, 60), "铜").resize((30, 30))
    title = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), "排行榜")
    pics["new/menu/title/paihang.png"] = title


# ---- the blacksmith's workshop ----

# Frame colours of the piece qualities: the sample's small steps and the game's 10 to 40.
QUALITY_FRAMES = ((1, (200, 200, 200)), (2, (90, 200, 90)), (3, (70, 110, 230)), (4, (163, 73, 164)),
                  (5, (255, 127, 0)), (10, (200, 200, 200)), (20, (70, 110, 230)), (30, (163, 73, 164)),
                  (40, (255, 127, 0)))


def quality_frame(colour):
    # 96 square: the hero window stacks its worn pieces 97 apart.
    img = Image.new("RGBA", (96, 96), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((2, 2, 93, 93), radius=10, outline=colour + (255,), width=5)
    return img


def workshop_pictures(pics):
    for quality, colour in QUALITY_FRAMES:
        pics["new/public/smallFrame%d.png" % quality] = quality_frame(colour)
        if quality < 10:
            # Composing steps a quality up by ten: the sample's small qualities land on 11 to 15.
            pics["new/public/smallFrame%d.png" % (quality + 10)] = quality_frame(colour)
    # The probability pop-up's header is the lottery's.


def strengthen_pictures(pics):
    """The strengthen screen's copper coin and the decomposition window's title (its tick is the
    hero pages' one)."""
    pics["new/public/coin.png"] = coin((184, 115, 51), "铜")
    title = panel((240, 50), (120, 70, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 240, 50), word("ring_resolve", "分解"))
    pics["new/city_in/resove_equip.png"] = title


# ---- the arena and fight-world consoles ----

def fight_console_pictures(pics):
    """The opponents' head rings and ranking badges, the ranking's power button and the gates."""
    ring = Image.new("RGBA", (110, 110), (0, 0, 0, 0))
    ImageDraw.Draw(ring).ellipse((2, 2, 107, 107), outline=(214, 178, 96, 255), width=6)
    pics["new/public/touxiangdi.png"] = ring
    pics["new/battle/pvp/ranking.png"] = panel((64, 28), (150, 40, 30), alpha=235)
    # 100 wide: the login screen's two policy links stand 100 apart.
    for name, factor in (("lowerLine3", 1.0), ("lowerLine4", 0.7)):
        line = Image.new("RGBA", (100, 40), (0, 0, 0, 0))
        ImageDraw.Draw(line).line((6, 34, 94, 34), fill=shade((230, 200, 120), factor) + (255,), width=3)
        pics["new/public/%s.png" % name] = line
    pics["new/battle/fightworld/gate.png"] = panel((170, 110), (90, 60, 40), alpha=235)
    pics["new/battle/fightworld/gate_sel.png"] = panel((170, 110), (170, 110, 40), alpha=250, border=(255, 230, 140))


# ---- the campaign and treasure consoles, the invitation list and the gift window ----

def campaign_and_gift_pictures(pics):
    """The campaign's gates and marker, the treasure gates and the two titles."""
    pics["new/battle/yellow/gate.png"] = panel((100, 70), (120, 90, 30), alpha=235)
    marker = Image.new("RGBA", (90, 90), (0, 0, 0, 0))
    ImageDraw.Draw(marker).polygon([(45, 4), (86, 86), (4, 86)], fill=(230, 60, 40, 255), outline=(255, 220, 120, 255))
    pics["new/battle/yellow/marker.png"] = marker
    pics["new/battle/treasure/gate.png"] = panel((260, 110), (60, 80, 120), alpha=235, border=(240, 210, 120))
    title = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), "邀请")
    pics["new/menu/tongzhi3.png"] = title
    gift = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(gift), (0, 0, 200, 50), word("friend_give", "赠送"))
    pics["new/city_in/friend_give.png"] = gift


# ---- the battle's panels and buttons ----

# Both fight panels stand at the window's right edge: 272 holds the 263-wide forces list at x 6
# inside the 3-pixel border, and leaves 8 between the panel and the end of the follow box's label
# (centred 300 from the edge, two characters of 20).
FIGHT_PANEL_WIDTH = 272

def battle_pictures(pics):
    """The battle's hero panel, the fight panel of the city outside, the return and challenge
    buttons, the chat opener and the gate of the city outside."""
    # 516 wide: the last value centred at 445 ends inside its border, and the panel stays clear of
    # the 120-wide clock box in the top right corner.
    hero = panel((516, 210), (30, 40, 70), alpha=230, border=(200, 180, 120))
    ImageDraw.Draw(hero).rectangle((60, 40, 170, 160), outline=(200, 180, 120, 255), width=2)
    pics["new/battle/hero_info.png"] = hero
    # Closed, only its top 42 show: the title, with the acting unit's line (239 up) wholly under it.
    fight = panel((FIGHT_PANEL_WIDTH, 300), (40, 30, 20), alpha=230, border=(200, 180, 120))
    caption(ImageDraw.Draw(fight), (0, 6, FIGHT_PANEL_WIDTH, 44), "战况", fill=(240, 220, 160, 255))
    pics["new/battle/fight_info2.png"] = fight
    for name, factor in (("return_1", 1.0), ("return_2", 0.7)):
        pics["new/battle/%s.png" % name] = round_button((70, 70), shade((150, 100, 50), factor), "返回", factor < 1)
    # Under its opponent's 100-high head, one 120 pitch from the next.
    challenge = sample_art.button((100, 30), (170, 40, 30), "挑战")
    pics["new/battle/pvp/tiaozhan.png"] = challenge
    pics["new/menu/open_chat.png"] = round_button((60, 60), (40, 90, 160), "聊天", False)
    gate = city_picture(50, False).resize((90, 70))
    pics["new/city_out/gate1.png"] = gate


# ---- the live battle ----

def live_battle_pictures(pics):
    """The live battle's fight panel: its title, the city's flag, name and four values above the
    forces list."""
    # Closed, only its top 42 show: the title, with the city's flag and name (442 up) wholly under it.
    height = 512
    fight = panel((FIGHT_PANEL_WIDTH, height), (40, 30, 20), alpha=230, border=(200, 180, 120))
    draw = ImageDraw.Draw(fight)
    caption(draw, (0, 6, FIGHT_PANEL_WIDTH, 40), "战况", fill=(240, 220, 160, 255))
    # Rows of the values, counted from the panel's bottom edge as the layer places them.
    for label, y in (("治安", 397), ("城墙", 360), ("道路", 322), ("加成", 285)):
        caption(draw, (10, height - y - 16, 130, height - y + 16), label, fill=(220, 200, 140, 255))
    draw.line((10, height - 260, FIGHT_PANEL_WIDTH - 10, height - 260), fill=(200, 180, 120, 255), width=2)
    pics["new/battle/fight_info.png"] = fight


# ---- the march dialog ----

def march_pictures(pics):
    """The march dialog's number boxes and its silver mark."""
    pics["new/public/button21_normal.png"] = panel((50, 40), (240, 232, 210), alpha=255, border=(120, 100, 70))
    coin = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    ImageDraw.Draw(coin).ellipse((2, 2, 27, 27), fill=(200, 200, 210, 255), outline=(120, 120, 130, 255), width=2)
    pics["new/public/silver.png"] = coin


# ---- the forum ----

def forum_header(text, colour):
    """A post's header strip: the post's own carries its word at the left; a reply's has a seal there
    instead, for the floor number the post view writes centred 25 from the left."""
    img = panel((540, 30), colour, alpha=235)
    d = ImageDraw.Draw(img)
    if text:
        caption(d, (6, 0, 60, 30), text)
    else:
        d.rounded_rectangle((5, 3, 45, 27), radius=8, fill=shade(colour, 1.6) + (255,), outline=(220, 190, 120, 255), width=2)
    return img


# A picture for an item the catalogues do not hold (the catalogues' own are drawn last).
UNLISTED_ITEM = sample_art.item_icon((80, 80), "stone", 1)


def forum_sample(size, colour, label):
    """A sample forum picture: bands of the colour with the label in the middle."""
    w, h = size
    img = Image.new("RGB", size, colour)
    d = ImageDraw.Draw(img)
    for i in range(0, w, w // 8):
        d.rectangle((i, 0, i + w // 16, h), fill=shade(colour, 0.75))
    d.rectangle((0, h * 2 // 3, w, h), fill=shade(colour, 0.55))
    caption(d, (0, 0, w, h), label)
    return img


def forum_pictures(pics):
    """The forum's headers, badge and plus button, the pictures its layouts name, and the stand-in
    web service's sample pictures in both sizes."""
    pics["new/menu/louzhu.png"] = forum_header("楼主", (120, 60, 40))
    pics["new/menu/zuozhe.png"] = forum_header("", (60, 70, 90))
    gm = panel((44, 30), (200, 160, 40), alpha=250)
    caption(ImageDraw.Draw(gm), (0, 0, 44, 30), "GM")
    pics["new/battle/gm.png"] = gm
    pics["new/public/plus.png"] = round_button((40, 40), (90, 150, 90), "+", False)
    # Window frames are opaque: what lies behind a window must not show through its texts.
    pics["new/public/frame_big.png"] = sample_art.opaque_palette(panel((600, 900), (44, 36, 30), alpha=255))
    pics["new/public/list_row.png"] = panel((420, 64), (70, 56, 44), alpha=230)
    pics["new/public/list_row_sel.png"] = panel((420, 64), (110, 86, 60), alpha=230)
    pics["new/public/button5.png"] = panel((160, 60), (150, 100, 50), alpha=250)
    pics["new/public/button6.png"] = panel((160, 60), (110, 70, 36), alpha=250)
    pics["new/public/lowerLine1.png"] = panel((200, 40), (60, 90, 110), alpha=240)
    pics["new/public/lowerLine2.png"] = panel((200, 40), (40, 60, 80), alpha=240)
    pics["new/public/inputbox.png"] = panel((40, 40), (240, 232, 210), alpha=255, border=(120, 100, 70))
    pics["new/public/check_bg.png"] = panel((40, 40), (230, 220, 200), alpha=255, border=(90, 70, 40))
    mark = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(mark).line((8, 20, 17, 30, 33, 9), fill=(40, 140, 40, 255), width=5)
    pics["new/public/check_mark.png"] = mark
    samples = {"sample1.png": (70, 130, 180), "sample2.png": (205, 133, 63), "sample3.png": (60, 179, 113)}
    for name, colour in samples.items():
        label = "示例" + name[6:-4]
        # Low enough for the post view's row, whose height counts the text alone, to hold a line
        # or two of text under it.
        pics["devserver/forum_pictures/" + name] = forum_sample((240, 120), colour, label)
        pics["devserver/forum_pictures/B" + name] = forum_sample((1280, 720), colour, label + " 原图")


# ---- the manor ----

# Place pictures by what stands on them: waste land, empty land and the six building kinds.
PLACE_LOOKS = {0: ("荒地", (120, 104, 80)), 8: ("空地", (150, 170, 100)), 10: ("矿场", (130, 130, 140)),
               20: ("林场", (70, 130, 60)), 30: ("农场", (200, 180, 80)), 40: ("民居", (190, 120, 90)),
               50: ("兵营", (170, 70, 60)), 60: ("将作司", (110, 90, 160))}


def place_picture(kind, pressed):
    """A place's tile in the top 120 of a 140 x 160 picture: the countdown panel stands 140 up the
    place's button, so the tile must reach that high. The 40 left clear under it lie beneath the
    tiles below, which are drawn over it."""
    label, colour = PLACE_LOOKS[kind]
    img = Image.new("RGBA", (140, 160), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = shade(colour, 0.75 if pressed else 1.0)
    d.polygon([(70, 8), (136, 60), (70, 112), (4, 60)], fill=body + (240,), outline=(50, 40, 30, 255))
    if kind not in (0, 8):
        d.rectangle((46, 30, 94, 70), fill=shade(colour, 0.6) + (255,), outline=(40, 30, 20, 255), width=2)
        d.polygon([(40, 32), (70, 12), (100, 32)], fill=shade(colour, 0.45) + (255,))
    caption(d, (0, 72, 140, 100), label)
    return img


def manor_pictures(pics):
    """The manor scene's ground, places, badge, construction frames, ring buttons and corner
    buttons, and the troop screen's frame, sliders and arrows."""
    ground = Image.new("RGBA", (1136, 1136), (96, 128, 72, 255))
    d = ImageDraw.Draw(ground)
    for i in range(0, 1136, 71):
        d.line((0, i, 1136, i), fill=(88, 118, 66, 255))
        d.line((i, 0, i, 1136), fill=(88, 118, 66, 255))
    pics["new/city_in/manor_bg.png"] = ground
    for kind in PLACE_LOOKS:
        pics["new/city_in/place%d.png" % kind] = place_picture(kind, False)
        pics["new/city_in/place%d_2.png" % kind] = place_picture(kind, True)
    badge = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(badge).ellipse((1, 1, 38, 38), fill=(60, 40, 120, 255), outline=(230, 200, 120, 255), width=3)
    pics["new/city_in/lvl.png"] = badge
    for i in range(3):
        frame = Image.new("RGBA", (60, 60), (0, 0, 0, 0))
        fd = ImageDraw.Draw(frame)
        fd.line((10, 50, 50, 10 + 10 * i), fill=(120, 80, 40, 255), width=6)
        fd.rectangle((36 + 3 * i, 4 + 10 * i, 56, 20 + 10 * i), fill=(160, 160, 170, 255))
        pics["new/city_in/cuizi%d.png" % i] = frame
    # 82 across: the chat's name menu sets these 80 apart, so they can be no wider; the face fills the
    # picture's width where the title lies.
    pics["new/city_in/anniu.png"] = ring_button(82, (160, 120, 60), False)
    pics["new/city_in/anniu2.png"] = ring_button(82, (160, 120, 60), True)
    for name, text in (("to_city", "城内"), ("to_world", "世界")):
        pics["new/city_in/%s.png" % name] = round_button((96, 96), (80, 120, 170), text, False)
        pics["new/city_in/%s2.png" % name] = round_button((96, 96), (80, 120, 170), text, True)
    pics["new/manor/organ_bg.png"] = sample_art.opaque_palette(panel((560, 800), (44, 36, 30), alpha=255))
    pics["new/manor/slider_bar.png"] = panel((260, 30), (60, 50, 40), alpha=255)
    pics["new/manor/slider_fill.png"] = panel((260, 30), (170, 130, 60), alpha=255)
    pics["new/manor/slider_ball.png"] = round_button((40, 40), (220, 200, 150), "", False)
    pics["new/manor/arrow_left.png"] = round_button((40, 60), (120, 100, 70), "<", False)
    pics["new/manor/arrow_right.png"] = round_button((40, 60), (120, 100, 70), ">", False)


# ---- the inner city ----

# The seven buildings in building order: picture stem, label, colour, size.
INNER_CITY_BUILDINGS = (
    ("chengmen", "城门", (150, 120, 90), (130, 110)),
    ("zhaoxianguan", "招贤馆", (170, 80, 70), (140, 120)),
    ("fengdi", "封地", (90, 150, 80), (130, 110)),
    ("wanggong", "王宫", (200, 160, 60), (170, 140)),
    ("junjichu", "军机处", (80, 100, 160), (140, 120)),
    ("tiejiangpu", "铁匠铺", (110, 110, 120), (130, 110)),
    ("shichang", "市场", (160, 110, 160), (140, 110)),
)


def inner_city_building(colour, size, label, pressed):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    body = shade(colour, 0.75 if pressed else 1.0)
    d.rectangle((10, h // 3, w - 10, h - 24), fill=body + (255,), outline=(40, 30, 20, 255), width=2)
    d.polygon([(4, h // 3 + 2), (w // 2, 4), (w - 4, h // 3 + 2)], fill=shade(colour, 0.5) + (255,),
              outline=(40, 30, 20, 255))
    d.rectangle((w // 2 - 10, h - 50, w // 2 + 10, h - 24), fill=(50, 36, 24, 255))
    caption(d, (0, h - 24, w, h), label)
    return img


def inner_city_pictures(pics):
    """The inner city's ground with its walls and streets and the seven buildings, normal and pressed."""
    ground = Image.new("RGBA", (1136, 1136), (132, 120, 96, 255))
    d = ImageDraw.Draw(ground)
    d.rectangle((40, 40, 1096, 1096), outline=(90, 80, 70, 255), width=24)
    for i in range(142, 1136, 142):
        d.line((60, i, 1076, i), fill=(150, 138, 112, 255), width=10)
        d.line((i, 60, i, 1076), fill=(150, 138, 112, 255), width=10)
    pics["new/city_in/chengneiditu.png"] = ground
    for stem, label, colour, size in INNER_CITY_BUILDINGS:
        pics["new/city_in/%s.png" % stem] = inner_city_building(colour, size, label, False)
        pics["new/city_in/%s2.png" % stem] = inner_city_building(colour, size, label, True)


# ---- the auction house ----

def auction_pictures(pics, resources):
    """The house's and the filter's title pictures, and a picture of every prop and equipment
    piece the stand-in server's auction listings show that no other screen drew (the small
    frames are the workshop's)."""
    for name, text, colour in (("auction_house", "拍卖行", (140, 90, 40)), ("filter", "筛选", (90, 90, 130))):
        title = panel((240, 44), colour, alpha=245)
        caption(ImageDraw.Draw(title), (0, 0, 240, 44), text)
        pics["new/city_in/%s.png" % name] = title
    props = {int(r["id"]): r for r in read_records(os.path.join(resources, "new", "plist", "bm_property.xml"),
                                                   "property", ("id", "type"))}
    def listings(node):
        if isinstance(node, dict):
            if "type" in node and "good_id" in node:
                yield node
            for v in node.values():
                yield from listings(v)
        elif isinstance(node, list):
            for v in node:
                yield from listings(v)

    for cmd in ("user_trade.pricing_list", "user_trade.list"):
        with open(os.path.join(resources, "devserver", "replies", cmd + ".json"), encoding="utf-8") as f:
            replies = json.load(f)
        for row in listings(replies):
            if row["type"] == 10:
                pid = row["good_id"]
                folder = "skill" if props.get(pid, {}).get("type") == 25 else "prop"
                pics.setdefault("new/pic/%s/%d.png" % (folder, pid), UNLISTED_ITEM)
            elif row["type"] == 30:
                eid = int(row["pro3"].split(",")[0])
                pics.setdefault("new/pic/equipment/%d.png" % eid, UNLISTED_ITEM)


def auction_dialog_pictures(pics):
    """The title pictures of the bid, purchase and selling dialogs and of the item chooser (the chooser
    and the selling dialog share one: the items put up for auction)."""
    for name, text, colour in (("jingpai", "竞拍", (150, 80, 40)), ("goumai", "购买", (60, 120, 70)),
                               ("auction_select", "拍卖物品", (110, 80, 140))):
        title = panel((240, 44), colour, alpha=245)
        caption(ImageDraw.Draw(title), (0, 0, 240, 44), text)
        pics["new/city_in/%s.png" % name] = title


# ---- the hero list and the troops and props pages ----

HERO_STATUS_COLOURS = ((10, (150, 150, 150), "未编"), (20, (70, 150, 80), "待命"), (30, (70, 110, 200), "出征"),
                       (40, (200, 70, 50), "战斗"), (50, (60, 50, 50), "阵亡"))
# The troops page's five pill kinds (1 morale, 2 life, 3 defence, 4 attack, 5 experience).
HERO_PILL_KINDS = ((1, "士气", (200, 120, 40)), (2, "生命", (200, 60, 80)), (3, "防御", (80, 120, 170)),
                   (4, "攻击", (190, 60, 40)), (5, "经验", (120, 90, 170)))


def status_mark(colour, text):
    """A hero's status mark: 40 across, as the hero strip puts its centre 20 below its top edge; a thin
    rim leaves the words the whole width."""
    img = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse((1, 1, 38, 38), fill=colour + (245,), outline=(60, 36, 18, 255), width=2)
    sample_art.words(d, (1, 8, 39, 32), text)
    return img


def hero_pictures(pics):
    """The hero window's title, the status marks of the list, the troops page's pill and mandate
    buttons and arrows, the tick of the batch pills and the hero props' pictures (the prop boxes are
    sample_screens' shared pictures)."""
    title = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), word("hero", "武将"))
    pics["new/menu/wujiangtitle.png"] = title
    for status, colour, text in HERO_STATUS_COLOURS:
        pics["new/public/hero_status_%d.png" % status] = status_mark(colour, text)
    for kind, text, colour in HERO_PILL_KINDS:
        pics["new/public/hero_pill%d.png" % kind] = round_button((80, 80), colour, text, False)
        pics["new/public/hero_pill%d_2.png" % kind] = round_button((80, 80), shade(colour, 0.45), text, True)
    pics["new/public/hero_mandate.png"] = round_button((80, 80), (60, 150, 140), "委任", False)
    pics["new/public/hero_mandate_2.png"] = round_button((80, 80), shade((60, 150, 140), 0.45), "委任", True)
    for side, points in (("Left", ((30, 4), (4, 24), (30, 44))), ("Right", ((4, 4), (30, 24), (4, 44)))):
        arrow = Image.new("RGBA", (34, 48), (0, 0, 0, 0))
        ImageDraw.Draw(arrow).polygon(points, fill=(240, 200, 90, 255), outline=(90, 60, 20, 255))
        pics["new/public/turnPage%s.png" % side] = arrow
    tick = Image.new("RGBA", (36, 36), (0, 0, 0, 0))
    ImageDraw.Draw(tick).line(((5, 18), (14, 29), (31, 6)), fill=(60, 220, 60, 255), width=6)
    pics["new/public/tick.png"] = tick


def recruit_hall_pictures(pics):
    """The recruit hall's lives badge and the quick recruiting screen's title."""
    # An oval that holds the count laid at (15, height - 25); short enough that on the hero page it stays below
    # the kind badge in the head's top left corner.
    badge = Image.new("RGBA", (30, 36), (0, 0, 0, 0))
    ImageDraw.Draw(badge).ellipse((1, 1, 28, 34), fill=(200, 50, 60, 255), outline=(255, 220, 200, 255), width=2)
    pics["new/public/life.png"] = badge
    title = panel((240, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 240, 50), "一键招募")
    pics["new/city_in/yjzj.png"] = title


def guide_pictures(pics):
    """The newbie guide's overlay: the hole's shape, the pointing hand, the text bubbles, the guide
    girl, her next button and the skip button."""
    hole = Image.new("RGBA", (100, 100), (0, 0, 0, 0))
    ImageDraw.Draw(hole).ellipse((4, 4, 95, 95), fill=(255, 255, 255, 60), outline=(255, 230, 120, 255), width=4)
    pics["new/public/clip_guide.png"] = hole
    for name, lift in (("hand1", 0), ("hand2", 6)):
        hand = Image.new("RGBA", (60, 60), (0, 0, 0, 0))
        d = ImageDraw.Draw(hand)
        d.polygon([(8, 52 - lift), (30, 4), (52, 52 - lift)], fill=(250, 215, 170, 255), outline=(120, 70, 40, 255))
        d.rectangle((22, 40 - lift, 38, 58 - lift), fill=(250, 215, 170, 255), outline=(120, 70, 40, 255))
        pics["new/public/%s.png" % name] = hand
    # The arrow's bubble holds its 250-wide text centred 10 right of its middle; light, for the dark text.
    # Opaque: what the guide points at lies right beside its bubble and would read through it.
    pics["new/public/info_bg.png"] = panel((300, 150), (250, 240, 215), alpha=255, border=(160, 110, 60))
    pics["new/public/guide_girl_bg.png"] = panel((400, 200), (250, 240, 215), alpha=255, border=(160, 110, 60))
    pics["new/public/guide_girl.png"] = sample_screens.guide_girl()
    pics["new/public/clip_next.png"] = next_button()
    pics["new/public/clip_break.png"] = round_button((80, 80), (120, 120, 120), "跳过", False)


def country_change_pictures(pics):
    """The mark over a country the change-of-country chooser cannot offer."""
    mark = panel((120, 120), (90, 30, 30), alpha=230)
    d = ImageDraw.Draw(mark)
    d.line((20, 20, 100, 100), fill=(230, 60, 50, 255), width=10)
    d.line((100, 20, 20, 100), fill=(230, 60, 50, 255), width=10)
    pics["new/public/country_unavailable.png"] = mark


def captive_pictures(pics):
    """The captive rows' action button and the visit and rescue pop-up's headings."""
    pics["new/public/button15.png"] = panel((100, 44), (170, 90, 40), alpha=240)
    pics["new/public/button16.png"] = panel((100, 44), shade((170, 90, 40), 0.6), alpha=240)
    for name, text, colour in (("baifang", word("visit_hero", "拜访"), (60, 110, 160)), ("jiuyuan", word("save_hero", "救援"), (160, 60, 50))):
        heading = panel((200, 56), colour, alpha=240)
        caption(ImageDraw.Draw(heading), (0, 0, 200, 56), text)
        pics["new/menu/other/%s.png" % name] = heading


# ---- the mall and recharge ----

def mall_pictures(pics, resources):
    """The mall's title, the recharge window's limit badge, the soul-point coin, and a picture of
    every prop, equipment piece and skill book the stand-in server's mall offers that no other
    screen drew."""
    for path in ("new/menu/title/shangcheng.png", "new/menu/other/xiangou.png", "new/menu/other/jianghun.png"):
        assert path not in pics, path
    title = panel((240, 50), (150, 60, 40), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 240, 50), "商城")
    pics["new/menu/title/shangcheng.png"] = title
    badge = panel((64, 28), (200, 40, 40), alpha=250)
    caption(ImageDraw.Draw(badge), (0, 0, 64, 28), "限购")
    pics["new/menu/other/xiangou.png"] = badge
    pics["new/menu/other/jianghun.png"] = coin((150, 90, 200), "魂")
    props = {int(r["id"]): r for r in read_records(os.path.join(resources, "new", "plist", "bm_property.xml"),
                                                   "property", ("id", "type"))}
    replies = os.path.join(resources, "devserver", "replies")
    with open(os.path.join(replies, "mall.list.json"), encoding="utf-8") as f:
        cases = json.load(f)["$cases"]
    for row in cases["10"]["$reply"]["goods_array"]:
        pid = row["goods_id"]
        folder = "skill" if props.get(pid, {}).get("type") == 25 else "prop"
        pics.setdefault("new/pic/%s/%d.png" % (folder, pid), UNLISTED_ITEM)
    for row in cases["30"]["$reply"]["goods_array"]:
        eid = row["goods_id"]
        pics.setdefault("new/pic/equipment/%d.png" % eid, UNLISTED_ITEM)
    with open(os.path.join(replies, "user_swordman.skill_list.json"), encoding="utf-8") as f:
        offers = json.load(f)["skill_array"]
    for row in offers:
        pid = row["pro_id"]
        pics.setdefault("new/pic/skill/%d.png" % pid, UNLISTED_ITEM)


def storage_pictures(pics):
    """The equipment storage's lock cell, the bound mark and the rent panel's background."""
    for name, colour in (("suo", (150, 150, 160)), ("suo2", (200, 200, 120))):
        lock = Image.new("RGBA", (72, 72), (0, 0, 0, 0))
        d = ImageDraw.Draw(lock)
        d.arc((18, 4, 54, 44), 180, 360, fill=colour + (255,), width=7)
        d.rectangle((10, 28, 62, 68), fill=colour + (255,), outline=(60, 60, 60, 255))
        pics["new/package/%s.png" % name] = lock
    pics["new/package/equip_info_bg.png"] = sample_art.opaque_palette(
        panel((600, 460), (50, 40, 30), alpha=255, border=(200, 170, 90)))


# ---- the minimap ----

MINIMAP = MAP // 6          # the map at one sixth of its size
SELECTOR = (106, 189)       # the 640 x 1136 window at one sixth


def minimap_pictures(pics, whole):
    """The minimap's frame (the whole map at one sixth), the border laid over it, the selector
    frame, a dot for every country, for a city at war (10) and for the player's manor (11), and
    the search button."""
    pics["new/map/bg_map/smallmap.png"] = whole.resize((MINIMAP, MINIMAP), Image.NEAREST)
    # Laid over the map at the map's own size, its border inside the map's edge: the search box and the
    # close button hung at the map's corners stay clear of it.
    border = Image.new("RGBA", (MINIMAP, MINIMAP), (0, 0, 0, 0))
    d = ImageDraw.Draw(border)
    d.rectangle((0, 0, MINIMAP - 1, MINIMAP - 1), outline=(120, 84, 40, 255), width=6)
    d.rectangle((2, 2, MINIMAP - 3, MINIMAP - 3), outline=(220, 190, 120, 255), width=2)
    for cx, cy in ((7, 7), (MINIMAP - 8, 7), (7, MINIMAP - 8), (MINIMAP - 8, MINIMAP - 8)):
        d.ellipse((cx - 6, cy - 6, cx + 6, cy + 6), fill=(220, 190, 120, 255), outline=(90, 60, 30, 255))
    pics["new/map/bg_map/smallmap1.png"] = border
    selector = Image.new("RGBA", SELECTOR, (255, 255, 255, 40))
    d = ImageDraw.Draw(selector)
    d.rectangle((0, 0, SELECTOR[0] - 1, SELECTOR[1] - 1), outline=(255, 240, 120, 255), width=3)
    pics["new/map/bg_map/selector.png"] = selector
    dots = dict((country, TONE[country]) for country in (0,) + COUNTRIES)
    dots[10] = (240, 40, 30)
    dots[11] = (80, 230, 90)
    for code, colour in sorted(dots.items()):
        dot = Image.new("RGBA", (10, 10), (0, 0, 0, 0))
        ImageDraw.Draw(dot).ellipse((0, 0, 9, 9), fill=shade(colour, 1.15) + (255,), outline=(20, 20, 20, 255))
        pics["new/map/ccolor%d.png" % code] = dot
    search = round_button((50, 50), (70, 110, 150), "", False)
    d = ImageDraw.Draw(search)
    d.ellipse((12, 10, 32, 30), outline=(250, 250, 250, 255), width=3)
    d.line((29, 28, 39, 39), fill=(250, 250, 250, 255), width=4)
    pics["new/map/sousuo.png"] = search


def training_and_exchange_pictures(pics):
    """The training hall's two titles (the first also heads the training start) and the hero
    exchange's title."""
    for path, size, colour, text in (("new/city_in/wujiangxunlian.png", (260, 50), (120, 40, 30), word("hero_train", "武将训练")),
                                     ("new/city_in/wjxl.png", (360, 40), (80, 60, 40), "训练60级以下的空闲武将"),
                                     ("new/city_in/hero_change.png", (240, 50), (120, 40, 30), word("change_hero", "武将兑换"))):
        assert path not in pics, path
        title = panel(size, colour, alpha=240)
        caption(ImageDraw.Draw(title), (0, 0) + size, text)
        pics[path] = title


# ---- the team lobbies of the world boss and the north fight ----

def team_lobby_pictures(pics):
    """The two modes' title pictures and the records pop-up's header."""
    for rel, colour, label in (("new/battle/pvp/world_boss.png", (150, 40, 40), word("boss_fight", "世界Boss")),
                               ("new/battle/north_fight/north_fight.png", (50, 80, 140), word("north_fight", "北伐"))):
        title = panel((260, 56), colour, alpha=245, border=(240, 210, 130))
        caption(ImageDraw.Draw(title), (0, 0, 260, 56), label)
        pics[rel] = title
    header = panel((300, 50), (90, 70, 40), alpha=240)
    caption(ImageDraw.Draw(header), (0, 0, 300, 50), "战斗记录")
    pics["new/public/view_info.png"] = header


def task_pictures(pics):
    """The task window's title (its finish mark is the activities' stamp, drawn with the mails)."""
    title = panel((200, 50), (120, 40, 30), alpha=240)
    caption(ImageDraw.Draw(title), (0, 0, 200, 50), "任务")
    pics["new/menu/title/renwu.png"] = title


def pixels(img):
    # Colours, not palette indices: another Pillow may order a palette differently.
    return img.size, img.convert("RGBA").tobytes()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "Resources"))
    ap.add_argument("--check", action="store_true", help="compare with the committed pictures")
    args = ap.parse_args()
    pics, files = everything(args.out)
    bad = []
    for rel in sorted(pics):
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with Image.open(path) as old:
                    old.load()
                    if pixels(old) != pixels(pics[rel]):
                        bad.append(rel + " differs")
            except OSError:
                bad.append(rel + " missing")
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        buf = io.BytesIO()
        pics[rel].save(buf, "PNG", optimize=False, compress_level=9)
        with open(path, "wb") as f:
            f.write(buf.getvalue())
    for rel in sorted(files):
        path = os.path.join(args.out, rel)
        if args.check:
            try:
                with open(path, "rb") as f:
                    if f.read() != files[rel]:
                        bad.append(rel + " differs")
            except OSError:
                bad.append(rel + " missing")
            continue
        with open(path, "wb") as f:
            f.write(files[rel])
    if bad:
        print("gen_pictures: %d of %d files out of date; run tools/gen_data/gen_pictures.py:"
              % (len(bad), len(pics) + len(files)))
        for line in bad:
            print("  " + line)
        return 1
    print("gen_pictures: %d files %s" % (len(pics) + len(files), "match" if args.check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
