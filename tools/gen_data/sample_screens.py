"""The sample pictures of the first screens (login, server list, role creation, loading), the
shared pictures many screens use, the catalogues' icons and heads, and a sample for every
other picture a layout, a catalogue or the code names, at the size its widgets give it.
"""
import os

from PIL import Image, ImageDraw

import picture_names
import sample_art as art
from sample_art import shade, words

GAME_NAME = "群雄逐鹿"
GOLD = (236, 196, 100)
WOOD = (150, 100, 50)
RED = (150, 46, 34)


def title_art(size, subtitle=None):
    """The game's name in large gold words on a dark red band, with a subtitle line."""
    w, h = size
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    band = h * (0.72 if subtitle else 1.0)
    d.polygon([(0, band / 2), (band / 3, 0), (w - band / 3, 0), (w - 1, band / 2), (w - band / 3, band - 1), (band / 3, band - 1)],
              fill=(120, 30, 24, 230), outline=GOLD + (255,))
    words(d, (band / 2, 4, w - band / 2, band - 4), GAME_NAME, fill=(255, 222, 120, 255), size=band * 0.7,
          stroke=(70, 20, 10, 255))
    if subtitle:
        words(d, (w * 0.15, band + 2, w * 0.85, h - 2), subtitle, fill=(250, 240, 220, 255))
    return img


def first_screens(pics, strings):
    """What a new player sees first: the login screen, the server list, role creation and the
    loading screen."""
    pics["new/login/main.png"] = art.landscape((640, 1136))
    pics["new/login/create_bg.png"] = art.landscape((640, 1136), sky=(92, 70, 60), hills=((96, 80, 62), (74, 60, 48)),
                                                    ground=(70, 56, 44), sun=False)
    loading = art.landscape((640, 1136), sky=(44, 56, 84), hills=((56, 70, 64), (40, 54, 48)), ground=(64, 54, 44))
    loading.paste(title_art((460, 150), "天下大势 · 分久必合"), (90, 180), title_art((460, 150), "天下大势 · 分久必合"))
    pics["new/public/loading.png"] = loading
    pics["new/login/game_name.png"] = title_art((460, 150), "乱世争雄 · 一统天下")
    pics["new/login/game_name_xy.png"] = title_art((460, 150), "逍遥版")
    pics["new/public/sliderProgressBg.png"] = art.bar((540, 30), None, back=True)
    pics["new/public/sliderProgress.png"] = art.bar((530, 22), (90, 190, 70))
    pics["new/gui/loadingbar.png"] = art.bar((200, 20), (90, 190, 70))

    # The login panel: its buttons carry their titles in the layout, so no words of their own. The server
    # button is narrow enough for the zone button centred 180 left of it; the enter button is wide enough
    # for its version label, 60 from its right edge, to stay clear of its title.
    for stem, size, colour in (("btn_account", (360, 64), (80, 60, 44)), ("btn_server", (260, 64), (80, 60, 44)),
                               ("btn_enter", (340, 96), (170, 60, 36))):
        pics["new/login/%s.png" % stem] = art.button(size, colour)
        pics["new/login/%s1.png" % stem] = art.button(size, colour, pressed=True)
    pics["new/login/panel_bg.png"] = art.opaque_palette(art.frame((600, 460), (44, 34, 26), alpha=255))
    pics["new/login/fwqkuang1.png"] = art.frame((560, 380), (30, 24, 20), alpha=200, border=(170, 140, 90))
    pics["new/login/kuang0.png"] = art.button((160, 56), (90, 70, 50))
    pics["new/login/kuang1.png"] = art.button((160, 56), (170, 110, 50), pressed=True)
    pics["new/login/kuang2.png"] = art.button((240, 56), (70, 56, 44))
    pics["new/login/zoneIcon.png"] = art.round_icon_button((90, 90), (120, 40, 30))
    pics["new/login/btn_notic.png"] = art.round_icon_button((80, 80), (150, 90, 40), "公告")
    pics["new/login/btn_notic1.png"] = art.round_icon_button((80, 80), (150, 90, 40), "公告", pressed=True)
    state = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
    ImageDraw.Draw(state).ellipse((6, 6, 33, 33), fill=(80, 210, 80, 255), outline=(20, 80, 20, 255), width=3)
    pics["new/login/server_state.png"] = state
    for stem, text, colour in (("jian", "荐", (200, 60, 40)), ("new", "新", (220, 40, 40)),
                               ("weihu", "维护", (110, 110, 110)), ("yugao", "预告", (60, 110, 180))):
        size = (44, 44) if len(text) == 1 else (64, 32)
        badge = Image.new("RGBA", size, (0, 0, 0, 0))
        d = ImageDraw.Draw(badge)
        if len(text) == 1:
            d.ellipse((1, 1, size[0] - 2, size[1] - 2), fill=colour + (255,), outline=(255, 230, 160, 255), width=2)
        else:
            d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=8, fill=colour + (255,), outline=(255, 230, 160, 255))
        words(d, (0, 0) + size, text)
        pics["new/login/%s.png" % stem] = badge
    rating = Image.new("RGBA", (110, 140), (0, 0, 0, 0))
    d = ImageDraw.Draw(rating)
    d.polygon([(4, 4), (105, 4), (105, 90), (55, 135), (4, 90)], fill=(40, 130, 70, 255), outline=(240, 240, 220, 255))
    words(d, (8, 10, 102, 70), "12+", fill=(255, 255, 255, 255))
    words(d, (14, 72, 96, 100), "适龄提示", fill=(255, 255, 255, 255))
    pics["new/login/12small.png"] = rating
    warn = Image.new("RGBA", (48, 48), (0, 0, 0, 0))
    d = ImageDraw.Draw(warn)
    d.polygon([(24, 2), (46, 44), (2, 44)], fill=(240, 190, 40, 255), outline=(120, 70, 10, 255))
    words(d, (12, 14, 36, 44), "!", fill=(60, 30, 10, 255), stroke=None)
    pics["new/public/warn.png"] = warn
    spark = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    d = ImageDraw.Draw(spark)
    for r, a in ((15, 50), (11, 110), (7, 200), (3, 255)):
        d.ellipse((16 - r, 16 - r, 16 + r, 16 + r), fill=(255, 200, 120, a))
    pics["new/map/fire100.png"] = spark
    # Role creation: the nickname box, the random-name die and the selection arrows.
    pics["new/login/null.png"] = art.frame((40, 40), (24, 18, 14), alpha=200, border=(200, 170, 110), radius=6)
    # 40 wide: the nickname box ends 20 short of the die's centre.
    die = art.button((40, 40), (230, 226, 214))
    d = ImageDraw.Draw(die)
    for x, y in ((11, 11), (20, 20), (29, 29), (29, 11), (11, 29)):
        d.ellipse((x - 3, y - 3, x + 3, y + 3), fill=(170, 40, 30, 255))
    pics["new/login/btn_random.png"] = die


def shared_pictures(pics, strings):
    """Pictures many screens share."""
    for side in ("left", "right"):
        pics["new/public/arrow_%s.png" % side] = art.arrow((90, 56), side)
    pics["new/public/lable_btn.png"] = art.button((104, 48), (96, 70, 46))
    pics["new/public/lable_btn_sel.png"] = art.button((104, 48), (190, 130, 50))
    pics["new/public/help_topic.png"] = art.button((500, 60), (80, 62, 46))
    pics["new/public/help_topic_sel.png"] = art.button((500, 60), (170, 120, 50))
    plus = art.round_icon_button((40, 40), (70, 150, 70))
    d = ImageDraw.Draw(plus)
    d.rectangle((11, 18, 28, 21), fill=(255, 255, 255, 255))
    d.rectangle((18, 11, 21, 28), fill=(255, 255, 255, 255))
    pics["new/public/btn_add.png"] = plus
    helper = art.round_icon_button((48, 48), (60, 110, 170))
    words(ImageDraw.Draw(helper), (8, 6, 40, 42), "?", fill=(255, 255, 255, 255))
    pics["new/public/btn_helper.png"] = helper
    glow = Image.new("RGBA", (120, 120), (0, 0, 0, 0))
    d = ImageDraw.Draw(glow)
    for r, a in ((58, 40), (50, 80), (42, 120)):
        d.ellipse((60 - r, 60 - r, 60 + r, 60 + r), outline=(255, 230, 120, a), width=8)
    pics["new/public/high_light100.png"] = glow
    pics["new/public/button1.png"] = art.button((160, 60), (60, 120, 70))
    pics["new/public/button2.png"] = art.button((160, 60), (60, 120, 70), pressed=True)
    pics["new/public/button7.png"] = art.button((160, 60), (120, 120, 120))
    pics["new/public/prop_frame.png"] = art.item_icon((100, 100), "none", 1)
    pics["new/public/guide_item_bg.png"] = art.frame((540, 190), (60, 46, 34), alpha=230)
    # 110 wide, so that a name of five characters at size 20 (100) keeps clear of the border, and no wider
    # than the narrowest grid's step; the box drawn 1 in from each side, so that a grid starting its cells
    # at x -1 shows no sliver of the next page's first cell at its right edge.
    for name, colour, alpha, border in (("propBox1", (70, 54, 40), 240, (214, 180, 110)),
                                        ("propBox2", (150, 110, 50), 250, (255, 230, 120))):
        cell = Image.new("RGBA", (110, 148), (0, 0, 0, 0))
        ImageDraw.Draw(cell).rounded_rectangle((1, 0, 108, 147), radius=10, fill=colour + (alpha,),
                                               outline=border + (255,), width=2)
        pics["new/package/%s.png" % name] = cell
    bound = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    d = ImageDraw.Draw(bound)
    d.rounded_rectangle((1, 1, 28, 28), radius=6, fill=(190, 40, 30, 255), outline=(255, 220, 140, 255))
    words(d, (1, 1, 29, 29), strings.get("equip_bind", "绑定")[:1])
    pics["new/public/ep_bind.png"] = bound
    given = Image.new("RGBA", (30, 30), (0, 0, 0, 0))
    d = ImageDraw.Draw(given)
    d.rounded_rectangle((1, 1, 28, 28), radius=6, fill=(60, 120, 190, 255), outline=(220, 240, 255, 255))
    words(d, (1, 1, 29, 29), strings.get("friend_give", "赠送")[:1])
    pics["new/public/send_word.png"] = given
    # The clock's 84 with a margin: the battle's hero panel stands at its left.
    pics["new/public/timeBox.png"] = art.frame((120, 40), (20, 16, 12), alpha=200, border=(150, 120, 80))
    pics["new/menu/top/textdisplaybox.png"] = art.frame((600, 44), (30, 20, 14), alpha=200, border=(200, 160, 90))
    # The four chat lines are 440 wide from x 5: the panel runs past them by the toggle's width, so the toggle
    # at its right end lies beside the lines and not over their last characters.
    pics["new/menu/top/chat_bg.png"] = art.frame((485, 92), (20, 16, 12), alpha=170, border=(120, 100, 70))
    tab = art.button((40, 92), (90, 70, 50), radius=8)
    words(ImageDraw.Draw(tab), (4, 8, 36, 84), "聊", fill=(255, 240, 210, 255))
    pics["new/public/chat_lable.png"] = tab
    waiting = Image.new("RGBA", (80, 80), (0, 0, 0, 0))
    d = ImageDraw.Draw(waiting)
    for k in range(8):
        d.pieslice((4, 4, 75, 75), k * 45, k * 45 + 30, fill=(240, 220, 160, 60 + 24 * k))
    d.ellipse((22, 22, 57, 57), fill=(0, 0, 0, 0))
    pics["new/public/waiting.png"] = waiting
    # The records' subtitle bar, laid 90 left of its text: wide enough for "世界Boss战斗记录".
    pics["new/public/wenzibg.png"] = art.frame((460, 44), (90, 40, 30), alpha=220, border=(200, 160, 90))
    hand = Image.new("RGBA", (60, 60), (0, 0, 0, 0))
    d = ImageDraw.Draw(hand)
    d.polygon([(8, 52), (30, 4), (52, 52)], fill=(250, 215, 170, 255), outline=(120, 70, 40, 255))
    pics["new/public/clip_slider_hand.png"] = hand
    ring = Image.new("RGBA", (90, 90), (0, 0, 0, 0))
    ImageDraw.Draw(ring).ellipse((4, 4, 85, 85), outline=(255, 230, 120, 255), width=5)
    pics["new/public/clip_slider1.png"] = ring
    for kind, colour in ((1, (190, 60, 40)), (2, (60, 110, 190)), (3, (70, 150, 80)), (4, (150, 90, 170)),
                         (5, (190, 150, 50))):
        badge = Image.new("RGBA", (40, 40), (0, 0, 0, 0))
        d = ImageDraw.Draw(badge)
        d.rounded_rectangle((1, 1, 38, 38), radius=8, fill=colour + (255,), outline=(255, 230, 160, 255), width=2)
        words(d, (1, 1, 39, 39), "将")
        pics["new/menu/hero/job%d.png" % kind] = badge


def top_bar(size=(450, 130)):
    """The head bar: the head's ring, the six resource icons and their slots."""
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((0, 0, size[0] - 1, size[1] - 1), radius=10, fill=(40, 34, 28, 230),
                        outline=(220, 190, 120, 255), width=3)
    d.ellipse((18, 34, 102, 118), fill=(70, 60, 50, 255), outline=(220, 190, 120, 255), width=3)
    # Slots in the order food, wood, iron, copper, silver, gold; their texts are centred at x 194 and 318.
    places = ((130, 33), (254, 33), (130, 61), (254, 61), (130, 93), (254, 93))
    for (x, y), (resource, _) in zip(places, art.RESOURCES):
        d.rounded_rectangle((x + 24, y, x + 106, y + 22), radius=6, fill=(20, 16, 12, 255))
        img.alpha_composite(art.resource_icon((22, 22), resource), (x, y))
    return img


def catalogue_icons(pics, resources):
    """An icon for every prop, skill book and equipment kind, one for every hero skill, the
    soldiers' pictures and the heads of every hero template."""
    plist = os.path.join(resources, "new", "plist")
    for prop in picture_names.records(os.path.join(plist, "bm_property.xml"), "property"):
        folder = "skill" if prop.get("type") == "25" else "prop"
        name, kind = prop.get("name", ""), prop.get("type", "")
        shape, colour, mark = art.prop_look(name, kind)
        pics["new/pic/%s/%s.png" % (folder, prop.get("image") or prop.get("id"))] = art.item_icon(
            (80, 80), shape, art.prop_quality(name, kind), colour=colour, mark=mark)
    # A piece's quality is its record's, not its kind's: the cells and dialogs draw that frame over
    # the picture, so the picture itself has a plain edge, never another quality's colour.
    for piece in picture_names.records(os.path.join(plist, "equipment.xml"), "equipment"):
        kind = art.piece_kind(piece.get("name", ""), piece.get("type", ""))
        pics["new/pic/equipment/%s.png" % (piece.get("image") or piece.get("id"))] = art.item_icon(
            (80, 80), kind, None)
    for hero in picture_names.records(os.path.join(plist, "swordman.xml"), "swordman"):
        skill = hero.get("skill", "0")
        if skill not in ("", "0"):
            pics.setdefault("new/pic/skill/%s.png" % skill, art.item_icon((80, 80), "skill", 3))
    for soldier in picture_names.records(os.path.join(plist, "soilder.xml"), "soilder"):
        pics["new/city_in/soilder%s.png" % soldier.get("id")] = soldier_picture(soldier.get("id", "1"), soldier.get("type", "10"))


SOLDIER_WEAPONS = {"10": "sword", "20": "bow", "30": "spear", "40": "hammer", "50": "halberd"}


def soldier_picture(ident, type_):
    """A unit's picture: a small figure with its branch's weapon, its colour from its id."""
    img = Image.new("RGBA", (64, 80), (0, 0, 0, 0))
    body = art.figure((44, 76), "soldier%s" % ident, female=False)
    img.alpha_composite(body, (4, 2))
    weapon = Image.new("RGBA", (30, 60), (0, 0, 0, 0))
    art._shape(ImageDraw.Draw(weapon), SOLDIER_WEAPONS.get(type_, "spear"), (2, 2, 28, 58), (210, 210, 220))
    img.alpha_composite(weapon, (34, 10))
    return img


def heads(pics, names):
    """Every head the code can build from the catalogues and the sample data: a bust on a disc
    for the small heads, a portrait for the large ones."""
    for path in sorted(names.sources):
        for prefix, small in (("new/pic/hero_head/small/", True), ("new/pic/hero_head/", False)):
            if path.startswith(prefix) and "/" not in path[len(prefix):]:
                name = path[len(prefix):-4]
                pics[path] = art.head(art.SMALL_HEAD, name) if small else portrait(name)
                break


def portrait(name):
    img = Image.new("RGBA", (200, 220), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    back = shade(art.ROBES[(art.name_number(name) >> 13) % len(art.ROBES)], 0.45)
    d.rounded_rectangle((0, 0, 199, 219), radius=14, fill=back + (255,), outline=GOLD + (255,), width=4)
    img.alpha_composite(art.figure((190, 214), name, bust=True), (5, 3))
    return img


def guide_girl():
    """The guide: a standing girl in a long robe, hands folded at her sash, hair in a bun."""
    # No wider than her figure: centred 210 left of her bubble, she ends left of its text.
    w, h = 104, 500
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    cx = w / 2
    robe, under, sash = (150, 96, 178), (246, 230, 206), (214, 96, 120)
    skin, hair = art.SKIN[0], art.HAIR[0]
    line = shade(robe, 0.5) + (255,)
    hy, hr = 66, 29                      # head centre and radius: about an eighth of her height
    # Long hair behind her shoulders.
    d.rounded_rectangle((cx - 33, hy - 10, cx + 33, 196), radius=18, fill=hair + (255,))
    # Skirt from the waist to the hem, its lighter underskirt showing down the front.
    d.polygon([(cx - 25, 214), (cx + 25, 214), (cx + 50, h - 14), (cx - 50, h - 14)], fill=robe + (255,), outline=line)
    d.polygon([(cx - 9, 214), (cx + 9, 214), (cx + 18, h - 15), (cx - 18, h - 15)], fill=under + (255,))
    d.line((cx - 50, h - 24, cx + 50, h - 24), fill=shade(robe, 0.7) + (255,), width=5)   # hem band
    for side in (-1, 1):                 # shoes below the hem
        d.ellipse((cx + side * 20 - 11, h - 20, cx + side * 20 + 11, h - 4), fill=(60, 40, 40, 255))
    # Bodice from the shoulders to the waist, with a crossed collar.
    d.polygon([(cx - 38, 118), (cx + 38, 118), (cx + 26, 214), (cx - 26, 214)], fill=robe + (255,), outline=line)
    d.pieslice((cx - 38, 104, cx + 38, 134), 180, 360, fill=robe + (255,))
    d.polygon([(cx - 14, 106), (cx, 150), (cx + 14, 106), (cx + 6, 106), (cx, 128), (cx - 6, 106)], fill=under + (255,))
    d.line((cx - 14, 106, cx + 2, 160), fill=under + (255,), width=4)
    # Wide sleeves hanging from the shoulders.
    for side in (-1, 1):
        sx = lambda x: cx + side * x
        d.polygon([(sx(30), 112), (sx(42), 122), (sx(51), 262), (sx(26), 268), (sx(16), 228), (sx(24), 150)],
                  fill=shade(robe, 0.88) + (255,), outline=line)
        d.line((sx(51), 262, sx(26), 268), fill=under + (255,), width=4)   # cuff
    # Sash and its ribbons, the hands folded over it.
    d.rectangle((cx - 27, 200, cx + 27, 216), fill=sash + (255,), outline=shade(sash, 0.5) + (255,))
    d.polygon([(cx - 4, 216), (cx + 4, 216), (cx + 9, 300), (cx + 1, 296), (cx - 7, 304)], fill=sash + (255,))
    d.ellipse((cx - 16, 208, cx + 16, 230), fill=skin + (255,), outline=shade(skin, 0.6) + (255,))
    # Neck, face and the hair over her brow.
    d.rectangle((cx - 8, hy + hr - 6, cx + 8, 110), fill=skin + (255,))
    d.ellipse((cx - hr * 0.92, hy - hr, cx + hr * 0.92, hy + hr * 1.08), fill=skin + (255,),
              outline=shade(skin, 0.6) + (255,), width=1)
    d.chord((cx - hr - 3, hy - hr - 6, cx + hr + 3, hy + hr * 0.5), 180, 360, fill=hair + (255,))
    d.polygon([(cx - hr - 3, hy - 4), (cx - hr + 6, hy - 4), (cx - hr + 4, hy + 26), (cx - hr - 3, hy + 30)], fill=hair + (255,))
    d.polygon([(cx + hr + 3, hy - 4), (cx + hr - 6, hy - 4), (cx + hr - 4, hy + 26), (cx + hr + 3, hy + 30)], fill=hair + (255,))
    d.ellipse((cx - 17, hy - hr - 30, cx + 17, hy - hr + 4), fill=hair + (255,))            # the bun
    d.line((cx - 24, hy - hr - 6, cx + 24, hy - hr - 22), fill=(230, 190, 80, 255), width=3)  # a hairpin
    d.ellipse((cx + 20, hy - hr - 27, cx + 28, hy - hr - 19), fill=(220, 60, 70, 255))
    # Eyes, cheeks and mouth.
    for ex in (cx - 10, cx + 10):
        d.ellipse((ex - 3, hy + 1, ex + 3, hy + 8), fill=(30, 24, 20, 255))
        d.ellipse((ex - 5, hy + 12, ex + 3 if ex < cx else ex + 5, hy + 16), fill=(240, 170, 160, 255))
    d.arc((cx - 6, hy + 12, cx + 6, hy + 20), 20, 160, fill=(170, 60, 60, 255), width=2)
    return img


# ---- everything else that is named ----

# Words of the title pictures and labelled pictures by file stem.
TITLES = {
    "baoguo": "背包", "renwu": "任务", "xinjian": "邮件", "huodong": "活动", "shezhi": "设置", "geren": "个人信息",
    "paihang": "排行", "shangcheng": "商城", "liaotian": "聊天",
}


def generic(path, size, title):
    """A sample for a picture nothing else draws, from what its name says it is."""
    stem = os.path.basename(path)[:-4].lower()
    pressed = stem.endswith(("1", "2", "_sel", "sel", "_press", "_on"))
    if "/title/" in path or stem in TITLES:
        return art.plate(size, TITLES.get(stem.rstrip("0123456789"), ""))
    if "left" in stem or "right" in stem:
        return art.arrow(size, "left" if "left" in stem else "right")
    if any(k in stem for k in ("btn", "button", "anniu", "lable", "tab")):
        return art.button(size, (170, 120, 50) if pressed else (100, 74, 48))
    if any(k in stem for k in ("bar", "progress", "slider", "tiao")):
        return art.bar(size, (90, 190, 70), back="bg" in stem)
    return art.frame(size, (52, 40, 30), alpha=230)


def named_pictures(pics, names, others):
    """A sample for every named picture no other stage (nor another generator) draws."""
    for path in sorted(names.sources):
        if path in pics or path in others or not path.startswith("new/") or not path.endswith((".png", ".jpg")):
            continue
        default = (200, 50) if "/title/" in path else (80, 80)
        pics[path] = generic(path, names.size(path, default), names.titles.get(path))
