"""The battle's sprite sheets: the soldiers' walking, attacking and standing frames as small
figures with their branch's weapon, and the skills' effects and banners with the skills' names.
"""
import os
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

import gen_battle_pictures
import sample_art as art
from sample_art import shade, words

CELL = (64, 80)
# Nine kinds of soldier, by the order of their animations: weapon and robe colour.
SOLDIER_LOOKS = (("sword", (170, 60, 50)), ("spear", (60, 100, 170)), ("halberd", (70, 140, 80)),
                 ("bow", (150, 110, 40)), ("bow", (110, 70, 150)), ("spear", (170, 120, 60)),
                 ("hammer", (90, 90, 100)), ("axe", (150, 70, 110)), ("halberd", (60, 130, 140)))
# Frames 1-4 walk, 5-7 attack, 8-10 stand; facings up, down, left, right.
FACINGS = ("up", "down", "left", "right")


def soldier_frame(kind, facing, k):
    weapon, robe = SOLDIER_LOOKS[kind - 1]
    img = Image.new("RGBA", CELL, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    bob = (0, 2, 0, 2)[k - 1] if k <= 4 else 0
    d.ellipse((14, 70, 50, 78), fill=(0, 0, 0, 70))                       # the shadow
    stride = (-4, 0, 4, 0)[k - 1] if k <= 4 else 0
    for x in (26 + stride, 38 - stride):                                    # legs
        d.rectangle((x - 3, 56 - bob, x + 3, 72 - bob), fill=(50, 40, 32, 255))
    d.polygon([(22, 30 - bob), (42, 30 - bob), (48, 60 - bob), (16, 60 - bob)], fill=robe + (255,),
              outline=shade(robe, 0.5) + (255,))
    d.rectangle((18, 46 - bob, 46, 49 - bob), fill=shade(robe, 0.45) + (255,))
    d.ellipse((23, 10 - bob, 41, 28 - bob), fill=(236, 200, 162, 255), outline=(120, 80, 50, 255))
    d.chord((21, 6 - bob, 43, 24 - bob), 180, 360, fill=(150, 150, 160, 255), outline=(70, 70, 80, 255))
    if facing == "up":                                                      # seen from behind
        d.ellipse((24, 12 - bob, 40, 27 - bob), fill=(150, 150, 160, 255))
    elif facing == "down":
        d.point([(28, 18 - bob), (36, 18 - bob)], fill=(30, 24, 20, 255))
    else:
        d.point([(37, 18 - bob)], fill=(30, 24, 20, 255))
    # The weapon: held up while walking and standing, thrust forward while attacking.
    tool = Image.new("RGBA", (34, 50), (0, 0, 0, 0))
    art._shape(ImageDraw.Draw(tool), weapon, (2, 2, 32, 48), (214, 214, 224))
    if 5 <= k <= 7:
        tool = tool.rotate(-30 * (k - 4), resample=Image.NEAREST, expand=False)
    img.alpha_composite(tool, (34, 16 - bob))
    if facing == "left":
        img = img.transpose(Image.FLIP_LEFT_RIGHT)
    return img


def sheet(cells, cols):
    w, h = cells[0][1].size
    rows = (len(cells) + cols - 1) // cols
    big = Image.new("RGBA", (w * cols, h * rows), (0, 0, 0, 0))
    frames = []
    for i, (name, img) in enumerate(cells):
        x, y = (i % cols) * w, (i // cols) * h
        big.paste(img, (x, y))
        frames.append((name, x, y, w, h))
    return big, frames


def add_sheet(pics, files, base, cells, cols):
    big, frames = sheet(cells, cols)
    pics[base + ".png"] = big
    files[base + ".plist"] = gen_battle_pictures.sheet_plist(os.path.basename(base) + ".png", frames)


def soldier_sheets(pics, files):
    """360 frames "soldier%d.png" in three sheets of 120: 36 animations of ten frames."""
    for s in range(3):
        cells = []
        for n in range(s * 120 + 1, s * 120 + 121):
            i = (n - 1) // 10
            cells.append(("soldier%d.png" % n, soldier_frame(i // 4 + 1, FACINGS[i % 4], (n - 1) % 10 + 1)))
        add_sheet(pics, files, "new/battle/soldier/army_%d" % (s + 1), cells, 12)


def skill_names(resources):
    names = {}
    try:
        root = ET.parse(os.path.join(resources, "new", "plist", "bm_property.xml")).getroot()
    except (OSError, ET.ParseError):
        return names
    for node in root.iter("property"):
        if (node.findtext("type") or "").strip() == "25":
            names[int(node.findtext("id"))] = (node.findtext("name") or "").strip()
    return names


def burst(size, colour, radius, ring):
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx, cy = w / 2, h / 2
    d.ellipse((cx - radius, cy - radius, cx + radius, cy + radius), outline=colour + (230,), width=ring)
    d.ellipse((cx - radius * 0.5, cy - radius * 0.5, cx + radius * 0.5, cy + radius * 0.5), fill=shade(colour, 1.3) + (200,))
    return img


def skill_sheets(pics, files, resources):
    """The loading scene's two sheets of skill effects and the canned fight's skills: four
    effect frames and the banner with the skill's name each."""
    names = skill_names(resources)
    add_sheet(pics, files, "new/battle/skill/skill_last",
              [("skill_last%d.png" % k, burst((60, 60), (250, 200, 80), 10 + 6 * k, 4)) for k in range(1, 4)], 3)
    add_sheet(pics, files, "new/battle/skill/skillattack",
              [("skillattack%d.png" % k, art.plate((160, 60), "技能", colour=(170, 40 + k * 12, 30))) for k in range(1, 8)], 4)
    bright = ((250, 180, 60), (120, 200, 250), (240, 100, 70))
    for i, skill in enumerate(gen_battle_pictures.SKILLS):
        colour = bright[i % len(bright)]
        cells = [("%d_%d.png" % (skill, k), burst((160, 80), colour, 10 + k * 7, 6 + k * 2)) for k in range(1, 5)]
        cells.append(("skilla%d.png" % skill, art.plate((160, 80), names.get(skill, "技能"), colour=shade(colour, 0.55))))
        add_sheet(pics, files, "new/battle/skill/%d" % skill, cells, 5)


def marker_pictures(pics):
    """The own unit's marker."""
    mark = Image.new("RGBA", (24, 24), (0, 0, 0, 0))
    d = ImageDraw.Draw(mark)
    d.ellipse((1, 1, 22, 22), fill=(240, 200, 40, 255), outline=(90, 60, 10, 255))
    words(d, (1, 1, 23, 23), "我", fill=(60, 30, 10, 255), stroke=None)
    pics["new/city_out/myself.png"] = mark


# The level-up effect's pictures by kind: a building, the player, a hero, a piece identified, a
# famous hero recruited.
UPGRADE_WORDS = (("jianzhu", "建筑升级"), ("zhugong", "主公升级"), ("wujiang", "武将升级"),
                 ("zhuangbei", "鉴定成功"), ("mingjiang", "招得名将"))


def upgrade_sheet(pics, files):
    """The level-up effect: seven frames of a widening ring of light, then the kind's words."""
    size = (240, 120)
    cells = []
    for k in range(1, 8):
        img = Image.new("RGBA", size, (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        rx, ry = 14 + 15 * k, 7 + 7 * k
        d.ellipse((120 - rx, 60 - ry, 120 + rx, 60 + ry), outline=(255, 230, 120, 250 - 20 * k), width=6)
        d.ellipse((120 - rx / 2, 60 - ry / 2, 120 + rx / 2, 60 + ry / 2), fill=(255, 250, 210, 200 - 20 * k))
        cells.append(("shengji_%d.png" % k, img))
    for stem, text in UPGRADE_WORDS:
        img = Image.new("RGBA", size, (0, 0, 0, 0))
        words(ImageDraw.Draw(img), (6, 20, 234, 100), text, fill=(255, 220, 90, 255), size=52, stroke=(110, 40, 10, 255))
        cells.append(("shengji_%s.png" % stem, img))
    add_sheet(pics, files, "new/menu/effect/shengji", cells, 4)
