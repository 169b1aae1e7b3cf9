#!/usr/bin/env python3
"""Generates the sample catalogues shipped under Resources/new/plist.

Standard library only and deterministic (fixed seed), so running it twice gives the same bytes.
Run from anywhere:  python3 tools/gen_data/gen_catalogues.py [--out Resources] [--check]

Writes:
  new/plist/city.xml, road.xml            world map: 278 cities on the 39 x 39 grid, connected roads
  new/plist/city4apple.xml, road4apple.xml review map: the capital-to-centre trunks only
  new/plist/bm_property.xml               props
  new/plist/equipment.xml                 equipment kinds (weapon 10, armour 15, book 20, horse 30)
  new/plist/soilder.xml                   the ten soldier types
  new/plist/swordman.xml                  hero templates
  new/plist/name.plist                    random role names (surnames, male parts, female parts)
  new/plist/keywords.xml                  sensitive words
--check only validates the files already on disk.
"""
import argparse
import os
import plistlib
import random
import sys
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

SEED = 20261225
CITY_COUNT = 278          # the road graph of the march dialog holds at most 278 nodes
GRID_MIN, GRID_MAX = 1, 39  # the map is 3200 px square and cities sit on an 80 px grid

# Country id -> capital city id (column * 1000 + row); fixed by the client.
CAPITALS = {1: 4029, 3: 20039, 5: 36029, 6: 3011, 7: 20001, 8: 36011}
CAPITAL_NAMES = {1: "姑臧", 3: "蓟城", 5: "下邳", 6: "成都", 7: "襄阳", 8: "建业"}
CENTRE = 20020            # the imperial city; many guide steps and menus open it
CENTRE_NAME = "洛阳"
# The newbie guide marches to these cities, one per country, two cells from the capital.
GUIDE_TARGETS = {1: 6029, 3: 20037, 5: 34028, 6: 5012, 7: 20003, 8: 34011}
# Further cities that screens name by id (ring layout near the bottom edge, label placement).
NAMED_EXTRA = [22002, 18002, 13026]

CITY_TYPES_LIMIT = {10: 300, 20: 150, 30: 100, 40: 80, 45: 50, 50: 20, 60: 200, 70: 250, 80: 500}


def cid(x, y):
    return x * 1000 + y


def cxy(c):
    return c // 1000, c % 1000


def xml_doc(root, item, records):
    """records: list of lists of (element, value); value None writes an empty element."""
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<%s>" % root]
    for rec in records:
        out.append("  <%s>" % item)
        for name, value in rec:
            if value is None or value == "":
                out.append("    <%s></%s>" % (name, name))
            else:
                out.append("    <%s>%s</%s>" % (name, escape(str(value)), name))
        out.append("  </%s>" % item)
    out.append("</%s>" % root)
    return ("\n".join(out) + "\n").encode("utf-8")


# ---------------------------------------------------------------------------------------------
# World map

class MapBuilder:
    def __init__(self, rng):
        self.rng = rng
        self.cities = []          # ids in creation order
        self.city_set = set()
        self.roads = []           # (a, b) pairs in creation order
        self.road_set = set()
        self.trunk = set()        # cities on the capital-to-centre trunks
        self.trunk_mode = False   # cities added now belong to a trunk

    def add_city(self, c):
        if c not in self.city_set:
            self.city_set.add(c)
            self.cities.append(c)
        if self.trunk_mode:
            self.trunk.add(c)

    def has_road(self, a, b):
        return (min(a, b), max(a, b)) in self.road_set

    def crosses(self, a, b):
        """A diagonal a-b would cross the other diagonal of the same unit square."""
        (ax, ay), (bx, by) = cxy(a), cxy(b)
        if ax == bx or ay == by:
            return False
        return self.has_road(cid(ax, by), cid(bx, ay))

    def add_road(self, a, b):
        """Adds a road between two grid neighbours; a crossing diagonal is routed over a corner."""
        if a == b or self.has_road(a, b):
            return
        if self.crosses(a, b):
            (ax, ay), (bx, by) = cxy(a), cxy(b)
            corner = cid(bx, ay)
            self.add_city(corner)
            self.add_road(a, corner)
            self.add_road(corner, b)
            return
        self.road_set.add((min(a, b), max(a, b)))
        self.roads.append((a, b))

    def path(self, a, b):
        """Cells of an 8-connected line from a to b (both included)."""
        (x0, y0), (x1, y1) = cxy(a), cxy(b)
        dx, dy = abs(x1 - x0), abs(y1 - y0)
        sx = 1 if x1 > x0 else -1
        sy = 1 if y1 > y0 else -1
        err = dx - dy
        cells = [cid(x0, y0)]
        x, y = x0, y0
        while (x, y) != (x1, y1):
            e2 = 2 * err
            if e2 > -dy:
                err -= dy
                x += sx
            if e2 < dx:
                err += dx
                y += sy
            cells.append(cid(x, y))
        return cells

    def lay(self, a, b, trunk=False):
        self.trunk_mode = trunk
        prev = None
        for c in self.path(a, b):
            self.add_city(c)
            if prev is not None:
                self.add_road(prev, c)
            prev = c
        self.trunk_mode = False

    def neighbours8(self, c):
        x, y = cxy(c)
        for ddx in (-1, 0, 1):
            for ddy in (-1, 0, 1):
                if (ddx or ddy) and GRID_MIN <= x + ddx <= GRID_MAX and GRID_MIN <= y + ddy <= GRID_MAX:
                    yield cid(x + ddx, y + ddy)

    def nearest_city(self, c, among):
        x, y = cxy(c)
        return min(among, key=lambda o: (abs(cxy(o)[0] - x) + abs(cxy(o)[1] - y), o))

    def build(self):
        # Trunks: capital -> guide target -> imperial city.
        for country in sorted(CAPITALS):
            cap, tgt = CAPITALS[country], GUIDE_TARGETS[country]
            self.lay(cap, tgt, trunk=True)
            self.lay(tgt, CENTRE, trunk=True)
        for c in (22002, 18002):          # two towns beside the southern capital
            self.lay(CAPITALS[7], c, trunk=True)
        # Border roads between neighbouring capitals.
        ring = [CAPITALS[c] for c in (6, 1, 3, 5, 8, 7)]
        for i, a in enumerate(ring):
            self.lay(a, ring[(i + 1) % len(ring)])
        # 13026 sits on its own branch.
        extra = 13026
        self.lay(self.nearest_city(extra, sorted(self.trunk)), extra, trunk=True)
        assert len(self.cities) < CITY_COUNT, len(self.cities)

        # Side roads: short walks from existing towns into empty land until the map is full.
        directions = [(1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)]
        while len(self.cities) < CITY_COUNT:
            start = self.rng.choice(self.cities)
            ddx, ddy = self.rng.choice(directions)
            length = self.rng.randint(1, 4)
            cur = start
            for _ in range(length):
                if len(self.cities) >= CITY_COUNT:
                    break
                x, y = cxy(cur)
                nx, ny = x + ddx, y + ddy
                if not (GRID_MIN <= nx <= GRID_MAX and GRID_MIN <= ny <= GRID_MAX):
                    break
                nxt = cid(nx, ny)
                if nxt in self.city_set:
                    break
                crowd = sum(1 for n in self.neighbours8(nxt) if n in self.city_set)
                if crowd > 2:
                    break
                if self.crosses(cur, nxt):
                    break
                self.add_city(nxt)
                self.add_road(cur, nxt)
                cur = nxt
        # A routed crossing may have added a corner town; trim the last side towns (leaves only).
        while len(self.cities) > CITY_COUNT:
            c = self.cities.pop()
            self.city_set.discard(c)
            self.roads = [r for r in self.roads if c not in r]
            self.road_set = {(min(a, b), max(a, b)) for a, b in self.roads}

        # A few shortcuts between neighbouring towns make loops.
        pairs = []
        for c in sorted(self.city_set):
            for n in self.neighbours8(c):
                if n in self.city_set and c < n and not self.has_road(c, n):
                    pairs.append((c, n))
        self.rng.shuffle(pairs)
        added = 0
        for a, b in pairs:
            if added >= 24:
                break
            if self.crosses(a, b):
                continue
            self.road_set.add((a, b))
            self.roads.append((a, b))
            added += 1


def normalise_road(a, b):
    """city1 is the western end (or the southern one on a column), so every road picture is one
    of "10", "01", "11" and "1-1"."""
    (ax, ay), (bx, by) = cxy(a), cxy(b)
    if (ax, ay) > (bx, by):
        a, b = b, a
    return a, b


def connected(nodes, roads):
    adj = {n: set() for n in nodes}
    for a, b in roads:
        adj[a].add(b)
        adj[b].add(a)
    start = next(iter(nodes))
    seen, stack = {start}, [start]
    while stack:
        for n in adj[stack.pop()]:
            if n not in seen:
                seen.add(n)
                stack.append(n)
    return len(seen) == len(nodes)


CITY_FIRST = list("青白赤黄乌金银铜铁石云风雷霜雪龙虎凤鹤鹿马牛羊松柏桑柳梅兰竹桃李杏枣栗槐榆泉溪河湖海沙丘岭峰林")
CITY_SECOND = list("阳城州陵安平江川原山水口亭邑塞堡津渡谷野田")


def city_names(rng, ids, types):
    """Unique two-character names; gates end in 关."""
    used = set(CAPITAL_NAMES.values()) | {CENTRE_NAME}
    names = {}
    for c in ids:
        if c in CAPITALS.values():
            names[c] = CAPITAL_NAMES[[k for k, v in CAPITALS.items() if v == c][0]]
            continue
        if c == CENTRE:
            names[c] = CENTRE_NAME
            continue
        for _ in range(1000):
            first = rng.choice(CITY_FIRST)
            second = "关" if types[c] == 50 else rng.choice(CITY_SECOND)
            n = first + second
            if n not in used:
                break
        else:
            raise RuntimeError("ran out of city names")
        used.add(n)
        names[c] = n
    return names


def build_world(rng):
    mb = MapBuilder(rng)
    mb.build()
    cities = sorted(mb.city_set)
    roads = [normalise_road(a, b) for a, b in mb.roads]

    degree = {c: 0 for c in cities}
    for a, b in roads:
        degree[a] += 1
        degree[b] += 1

    # City types.
    types = {}
    for c in CAPITALS.values():
        types[c] = 10
    types[CENTRE] = 80
    free = [c for c in cities if c not in types]
    rng.shuffle(free)
    # Gates: towns on the trunks with two roads, a few cells from both ends.
    def far_from_hubs(c):
        x, y = cxy(c)
        hubs = list(CAPITALS.values()) + [CENTRE]
        return all(abs(x - cxy(h)[0]) + abs(y - cxy(h)[1]) >= 4 for h in hubs)
    gate_candidates = [c for c in free if c in mb.trunk and degree[c] == 2 and far_from_hubs(c)
                       and c not in GUIDE_TARGETS.values() and c not in NAMED_EXTRA]
    for c in gate_candidates[:14]:
        types[c] = 50
    free = [c for c in free if c not in types]
    # Famous cities: the busiest crossroads.
    free.sort(key=lambda c: (-degree[c], c))
    for c in free[:12]:
        types[c] = 60
    free = [c for c in free if c not in types]
    rng.shuffle(free)
    # Provincial cities: the two towns of each country nearest its capital that are still free.
    for country, cap in sorted(CAPITALS.items()):
        cx, cy = cxy(cap)
        near = sorted((c for c in free if c not in types),
                      key=lambda c: (abs(cxy(c)[0] - cx) + abs(cxy(c)[1] - cy), c))
        for c in near[2:4]:
            types[c] = 70
    free = [c for c in free if c not in types]
    plan = [20] * 40 + [30] * 60 + [40] * 70
    for i, c in enumerate(free):
        types[c] = plan[i] if i < len(plan) else 45

    # Home country: the nearest capital, except around the imperial city, which belongs to nobody.
    belong = {}
    ex, ey = cxy(CENTRE)
    for c in cities:
        x, y = cxy(c)
        if abs(x - ex) + abs(y - ey) <= 6:
            belong[c] = None
            continue
        best = min(CAPITALS.items(),
                   key=lambda kv: (abs(cxy(kv[1])[0] - x) + abs(cxy(kv[1])[1] - y), kv[0]))
        belong[c] = best[0]

    names = city_names(rng, cities, types)
    records = {}
    for c in cities:
        x, y = cxy(c)
        t = types[c]
        res = {10: 20, 80: 30, 70: 15, 60: 15}.get(t, rng.choice([0, 0, 5, 5, 10]))
        copper = {10: 20, 80: 30}.get(t, rng.choice([0, 0, 5, 10]))
        recru = {10: 20, 80: 30, 50: 10}.get(t, rng.choice([0, 5, 5, 10]))
        fight = {50: 20, 80: 15, 10: 10, 60: 10}.get(t, rng.choice([0, 0, 0, 5]))
        records[c] = [("id", c), ("name", names[c]), ("x", x), ("y", y), ("type", t),
                      ("belong", belong[c]), ("resource_addition", res),
                      ("copper_addition", copper), ("recru_addition", recru),
                      ("limit_no", CITY_TYPES_LIMIT[t]), ("fighting_addition", fight)]

    # Review map: the trunks, which reach every capital and the imperial city.
    review = sorted(mb.trunk)
    review_set = set(review)
    review_roads = [r for r in roads if r[0] in review_set and r[1] in review_set]
    return cities, roads, records, review, review_roads


def city_xml(ids, records):
    return xml_doc("citys", "city", [records[c] for c in ids])


def road_xml(roads):
    return xml_doc("roads", "road", [[("id", i + 1), ("city1", a), ("city2", b)]
                                     for i, (a, b) in enumerate(roads)])


# ---------------------------------------------------------------------------------------------
# Props

def build_props(rng):
    P = []

    def add(pid, name, ptype, info):
        P.append((pid, name, ptype, info))

    boxes = ["新手礼包", "铜钱宝箱", "白银宝箱", "黄金宝箱", "神秘宝箱", "装备宝箱", "材料宝箱", "节日礼盒", "签到礼包"]
    for i, n in enumerate(boxes, start=1):
        add(i, n, 50, "打开后可随机获得铜币或装备。")
    add(10, "工匠令", 10, "庄园建造加速，持续1天。")
    add(20, "高级工匠令", 10, "庄园建造加速，持续3天。")
    add(30, "鲁班令", 10, "庄园建造加速并增加建造队列，持续3天。")
    add(40, "自动建造令", 10, "庄园按计划自动建造，可叠加使用。")
    add(50, "伐木令", 15, "木材产量提高30%，每个持续1天。")
    add(60, "丰年令", 15, "粮食产量提高30%，每个持续1天。")
    add(70, "铸币令", 15, "铜币产量提高30%，每个持续1天。")
    add(80, "冶铁令", 15, "铁矿产量提高30%，每个持续1天。")
    add(90, "募兵令", 15, "征兵速度提高，每个持续1天。")
    add(93, "虎符", 10, "立即为庄园增加30000预备兵。")
    add(97, "兵符", 10, "立即为庄园增加10000预备兵。")
    slots = [(100, "铁甲符", "防御提高"), (110, "战意符", "攻击提高"),
             (120, "疾行符", "行军加快"), (130, "统御符", "统帅提高")]
    for base, name, effect in slots:
        for k, size in enumerate(["小", "中", "大"]):
            hours = (k + 1) * 12
            add(base + k, "%s(%s)" % (name, size), 20,
                "武将%s，持续%d小时。" % (effect, hours))
    for k, size in enumerate(["小", "中", "大"]):
        add(140 + k, "鼓舞符(%s)" % size, 20, "武将士气提高，持续%d小时。" % ((k + 1) * 12))
    add(150, "体力丹", 20, "恢复武将300点体力，上限1000。")
    add(151, "忠义丹", 20, "提高武将忠诚，上限100。")
    add(160, "转职书·步骑", 20, "在步兵与骑兵之间转换武将兵种。")
    add(170, "转职书·器械", 20, "将武将兵种转为器械。")
    add(210, "洗髓丹", 20, "重置武将的属性点与性格。")
    add(220, "易容丹", 20, "改变武将的容貌。")
    add(250, "经验书", 20, "为武将增加经验。")
    add(300, "招贤令", 90, "在招贤馆招募名将时消耗。")
    add(305, "委任状", 90, "委任武将自动征战12小时时消耗。")
    for i, (res, unit) in enumerate([("粮草", "粮食"), ("木料", "木材"), ("铁锭", "铁矿")]):
        for k, (size, amount) in enumerate([("小", 5000), ("中", 20000), ("大", 100000)]):
            add(310 + i * 3 + k, "%s包(%s)" % (res, size), 40, "打开获得%d%s。" % (amount, unit))
    for k, (size, amount) in enumerate([("小", 1000), ("中", 5000), ("大", 20000)]):
        add(320 + k, "银两袋(%s)" % size, 55, "打开获得%d银两。" % amount)
    for k, n in enumerate(["青铜宝匣", "白银宝匣", "黄金宝匣", "玄铁宝匣", "天工宝匣"]):
        add(330 + k, n, 50, "打开获得铜币，并有机会获得装备。")
    add(410, "强化石", 90, "强化装备时消耗。")
    add(411, "进阶石", 90, "装备进阶时消耗。")
    add(415, "幸运豆", 90, "转动幸运转盘时消耗。")
    add(420, "天赋丹", 60, "使用后提高主公天赋。")
    add(510, "千里传音", 80, "向全服玩家发送一条广播。")
    add(511, "国家传音", 80, "向本国玩家发送一条广播。")
    add(512, "军团传音", 80, "向本军团成员发送一条广播。")

    skill_first = list("破奔铁烈神天雷疾连回虎龙鹰火冰")
    skill_second = ["阵", "击", "壁", "斩", "射", "袭", "吼", "守", "援", "策"]
    skill_names = []
    used = set()
    while len(skill_names) < 60:
        n = rng.choice(skill_first) + rng.choice(skill_second)
        if n not in used:
            used.add(n)
            skill_names.append(n)
    # The march filter lists every skill book up to 763; the last three take fixed names so the
    # seeded draws that follow stay as they were.
    skill_names += [n for n in ("八卦阵", "七星斩", "长坂吼") if n not in used]
    for i, n in enumerate(skill_names):
        add(701 + i, n, 25, "技能书：%s。武将学会后可在战斗中施放。" % n)

    mats = ["玄铁", "精铜", "寒玉", "兽皮", "丝绸", "檀木", "云母", "赤金", "墨玉", "琉璃",
            "犀角", "鹿筋", "蛟鳞", "凤羽"]
    grades = ["一品", "二品", "三品", "四品", "五品"]
    filler = list(range(430, 500)) + list(range(520, 600)) + list(range(800, 860))
    combos = [(m, g) for m in mats for g in grades]
    for pid, (m, g) in zip(filler, combos * 4):
        add(pid, "%s%s" % (g, m) if pid < 800 else "%s%s碎片" % (g, m), 90,
            "锻造与合成装备的材料。")

    add(905, "补给粮", 90, "为武将出征补给的粮草。")
    for pid, n in [(910, "粮食"), (920, "木材"), (930, "铁矿"), (940, "铜币"), (950, "银两"),
                   (960, "金币")]:
        add(pid, n, 90, "资源：%s。" % n)
    add(970, "将魂", 90, "招募名将的凭证。")
    P.sort()
    ids = [p[0] for p in P]
    assert len(ids) == len(set(ids)), "duplicate prop id"
    return P


def props_xml(props):
    return xml_doc("propertys", "property",
                   [[("id", pid), ("name", n), ("type", t), ("image", str(pid)), ("info", info)]
                    for pid, n, t, info in props])


# ---------------------------------------------------------------------------------------------
# Equipment

EQUIP_KINDS = [
    (10, ["剑", "刀", "枪", "戟", "斧", "弓", "锤"], ["青锋", "寒铁", "龙纹", "破军", "追风", "赤霄", "断岳",
                                              "流星", "镇岳", "惊雷", "沧浪", "玄冥", "飞鸿"]),
    (15, ["甲", "铠", "袍", "盾", "盔", "衣"], ["皮革", "锁子", "鱼鳞", "明光", "山文", "玄武", "金丝",
                                          "犀皮", "乌金", "天蚕", "护心", "凌云", "龙鳞"]),
    (20, ["兵法", "阵图", "策论", "韬略", "兵书", "秘录"], ["孙子", "六韬", "三略", "尉缭", "握奇", "司马",
                                                  "太公", "吴子", "鬼谷", "孟德", "卧龙", "凤雏", "遁甲"]),
    (30, ["马", "驹", "骑", "骥"], ["黄骠", "青骢", "白龙", "乌骓", "紫骍", "赤兔", "的卢", "爪黄",
                                 "绝影", "照夜", "汗血", "踏雪", "飞电"]),
]
LEVELS = [1, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60]


def build_equipment(rng):
    rows = []
    eid = 1
    for kind, nouns, adjectives in EQUIP_KINDS:
        used = set()
        for li, level in enumerate(LEVELS):
            for v in range(4):
                for _ in range(200):
                    n = adjectives[li] + rng.choice(nouns)
                    if v:
                        n = adjectives[(li + v * 3) % len(adjectives)] + rng.choice(nouns)
                    if n not in used:
                        break
                else:
                    n = "%s%d" % (adjectives[li] + nouns[0], v)
                used.add(n)
                base = 2 + level // 2 + rng.randint(0, 3)
                side = rng.randint(0, 2) + level // 10
                attrs = {"leadership": side, "kungfu": side, "intell": side, "tough": side}
                main = {10: "kungfu", 15: "tough", 20: "intell", 30: "leadership"}[kind]
                attrs[main] = base
                if kind == 30 and v % 2:
                    attrs["kungfu"] = base // 2
                rows.append([("id", eid), ("name", n), ("dark_name", "暗金" + n),
                             ("image", str(eid)), ("type", kind), ("level_demand", level),
                             ("leadership", attrs["leadership"]), ("kungfu", attrs["kungfu"]),
                             ("intell", attrs["intell"]), ("tough", attrs["tough"])])
                eid += 1
    return rows


# ---------------------------------------------------------------------------------------------
# Soldiers and hero templates

SOLDIERS = [
    # id, name, class, attack, defence, life, speed, load, consume, atk range, move, wood, food, iron, recruits, comment
    (1, "刀盾兵", 10, 12, 14, 100, 20, 10, 1, 1, 2, 10, 20, 5, 1, "步兵，攻守平衡。"),
    (2, "长枪兵", 10, 16, 16, 110, 20, 10, 1, 1, 2, 15, 25, 10, 1, "步兵，克制骑兵。"),
    (3, "重甲步兵", 10, 20, 24, 130, 18, 12, 2, 1, 2, 20, 35, 20, 1, "步兵，防御出众。"),
    (4, "轻骑兵", 20, 15, 10, 100, 30, 20, 2, 1, 4, 15, 30, 10, 1, "骑兵，行军迅速。"),
    (5, "弓骑兵", 20, 20, 12, 105, 28, 18, 2, 2, 3, 25, 35, 15, 1, "骑兵，可远程射击。"),
    (6, "重骑兵", 20, 26, 18, 125, 26, 22, 3, 1, 3, 30, 45, 30, 1, "骑兵，冲锋凶猛。"),
    (7, "投石车", 30, 24, 6, 90, 12, 30, 2, 3, 1, 40, 30, 20, 1, "器械，攻城利器。"),
    (8, "冲车", 30, 30, 10, 120, 12, 35, 2, 1, 1, 50, 35, 30, 1, "器械，专破城门。"),
    (9, "霹雳车", 30, 36, 8, 100, 10, 40, 3, 4, 1, 60, 40, 40, 1, "器械，射程最远。"),
    (10, "虎豹骑", 40, 32, 26, 150, 30, 25, 3, 1, 4, 50, 60, 50, 2, "精锐亲军，需两名预备兵。"),
]


def soldiers_xml():
    cols = ["id", "name", "type", "attack", "defence", "life", "speed", "loadage", "consume",
            "attack_range", "move_range", "need_wood", "need_food", "need_iron", "need_recuri",
            "comment"]
    return xml_doc("soilders", "soilder", [list(zip(cols, row)) for row in SOLDIERS])


SURNAMES = ("赵钱孙李周吴郑王冯陈褚卫蒋沈韩杨朱秦尤许何吕施张孔曹严华金魏陶姜戚谢邹喻柏水窦章云苏潘葛"
            "奚范彭郎鲁韦昌马苗凤花方俞任袁柳酆鲍史唐费廉岑薛雷贺倪汤滕殷罗毕郝邬安常乐于时傅皮卞齐康"
            "伍余元卜顾孟平黄和穆萧尹姚邵湛汪祁毛禹狄米贝明臧计伏成戴谈宋茅庞熊纪舒屈项祝董梁杜阮蓝闵"
            "席季麻强贾路娄危江童颜郭梅盛林刁钟徐邱骆高夏蔡田樊胡凌霍虞万支柯昝管卢莫经房裘缪干解应宗"
            "丁宣贲邓郁单杭洪包诸左石崔吉钮龚程嵇邢滑裴陆荣翁荀羊於惠甄曲家封芮羿储靳汲邴糜松井段富巫"
            "乌焦巴弓牧隗山谷车侯宓蓬全郗班仰秋仲伊宫宁仇栾暴甘钭厉戎祖武符刘景詹束龙叶幸司韶郜黎蓟薄"
            "印宿白怀蒲邰从鄂索咸籍赖卓蔺屠蒙池乔阴胥能苍双闻莘党翟谭贡劳逄姬申扶堵冉宰郦雍")
COMPOUND_SURNAMES = ["司马", "上官", "欧阳", "夏侯", "诸葛", "皇甫", "公孙", "慕容", "令狐", "宇文"]
MALE_PARTS = ("伯仲叔季子文武德仁义礼智信忠孝勇毅刚强健威雄豪杰英俊贤良方正平安康宁泰和顺昌"
              "盛兴旺隆丰裕富贵荣华显达明亮光辉耀煌峰岳岩松柏林森楠桐梓枫杨柳江河海涛波澜泉"
              "溪川云霄天宇宙辰星斗汉唐宋元龙虎豹鹏鹤鸿雁飞翔腾跃奔驰骏骐骥远志恒坚定安邦国"
              "栋梁材士彦翰墨书诗超越卓群鼎铭勋烈焕炳钧铎锋锐锦韬略谋猷鉴衡权谦逊让恭俭朴敦厚"
              "笃诚实睿哲思远虑")
FEMALE_PARTS = ("婉娴静淑慧敏秀丽美艳娇媚倩影柔雅芳芬香兰蕙芝莲荷菊梅桂桃杏樱花蕊燕莺鹂凤鸾"
                "珠玉琼瑶琳琅璇玑环佩钗钿月霜雪露冰清洁素纯真青黛碧翠红紫彤丹霞"
                "馨宁安怡悦欣嘉佳好妙姝姣娥嫣妍娟媛姿容颜韵诗琴画绮罗绫纱绣锦织巧灵秋春夏晴")


def unique_chars(text):
    seen, out = set(), []
    for ch in text:
        if ch not in seen:
            seen.add(ch)
            out.append(ch)
    return out


def name_lists():
    surnames = unique_chars(SURNAMES) + COMPOUND_SURNAMES
    male = unique_chars(MALE_PARTS)
    female = unique_chars(FEMALE_PARTS)
    assert len(surnames) >= 255, len(surnames)
    assert len(male) >= 150, len(male)
    assert len(female) >= 100, len(female)
    return surnames[:255], male[:150], female[:100]


def build_swordmen(rng, skill_ids):
    surnames, male, _ = name_lists()
    rows = []
    used = set()
    skills = list(skill_ids[:48])       # the last twelve skill books belong to no template
    engineer_skill = 708                # a repair bonus that needs an engineer hero
    for tid in range(1, 121):
        if tid % 10 == 0:
            grade = 20
        elif tid % 3 == 0:
            grade = 15
        else:
            grade = 10
        while True:
            n = rng.choice(surnames[:120]) + rng.choice(male) + (rng.choice(male) if rng.random() < 0.5 else "")
            if n not in used:
                used.add(n)
                break
        character = rng.choice([10, 20, 30, 40, 50, 60])
        if grade == 20 and tid % 40 == 0:
            character = 70
        trend = rng.choice([10, 20, 30])
        skill = 0
        if grade >= 15 and skills:
            skill = skills.pop(0)
            if skill == engineer_skill:
                trend = 30
        trend_text = "" if tid % 25 == 7 else trend   # a few templates leave their trend empty
        lo, hi = {10: (40, 70), 15: (60, 85), 20: (80, 99)}[grade]
        attrs = [rng.randint(lo, hi) for _ in range(4)]
        trends = [rng.randint(0, 3 if grade == 10 else 5) for _ in range(4)]
        main = {10: 0, 20: 1, 30: 2}[trend]
        trends[main] = max(trends[main], 2 if grade == 10 else 4)
        rows.append([("id", tid), ("name", n), ("image", str(tid)), ("level", grade),
                     ("characters", character), ("trend", trend_text), ("skill", skill),
                     ("kungfu", attrs[0]), ("tough", attrs[1]), ("intell", attrs[2]),
                     ("leadership", attrs[3]), ("infantry_trend", trends[0]),
                     ("engineer_trend", trends[2]), ("horse_trend", trends[1]),
                     ("politic_trend", trends[3]),
                     ("comment", "%s，%s之将。" % (n, {10: "寻常", 15: "知名", 20: "绝世"}[grade]))])
    return rows


# ---------------------------------------------------------------------------------------------
# Role names and sensitive words

def name_plist():
    surnames, male, female = name_lists()
    return plistlib.dumps([surnames, male, female], fmt=plistlib.FMT_XML, sort_keys=False)


KEYWORD_GROUPS = [
    ("cheat", ["外挂", "外挂软件", "加速器", "脚本挂机", "刷金币", "刷元宝"]),
    ("trade", ["代练", "代充", "私服", "卖号", "收号", "低价元宝"]),
    ("fraud", ["客服电话", "官方客服", "中奖通知", "免费领取"]),
]


def keywords_xml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', "<keywords>"]
    for group, words in KEYWORD_GROUPS:
        out.append('  <group name="%s">' % group)
        for w in words:
            out.append("    <word>%s</word>" % escape(w))
        out.append("  </group>")
    out.append("</keywords>")
    return ("\n".join(out) + "\n").encode("utf-8")


# ---------------------------------------------------------------------------------------------
# Validation of what is on disk

# Keys the client looks up in the main string table (the fallback table holds only texts of
# our own for situations the client handles its own way).
REQUIRED_TEXT_KEYS = """
is_published version zfchannel is_use_sdk_login is_use_sdk_pay
bm_zonghe bm_mengjiang bm_zhijiang bm_moushi bm_nengchen bm_chongfeng bm_junzhu
hero_char_desc10 hero_char_desc20 hero_char_desc30 hero_char_desc40 hero_char_desc50
hero_char_desc60 hero_char_desc70
country_fei country_liang country_you country_xu country_yi country_jing country_yang
bm_chengxiang bm_sikong bm_taiwei bm_situ bm_dadudu bm_piaoqijiangjun bm_tingwei bm_taichang
bm_zhubu
bm_jiandie bm_youren bm_guomin bm_cishi bm_zhoumu bm_zhonglangjiang bm_dajiangjun bm_dasima
bm_gong bm_guowang bm_huangdi
bm_zuijin bm_zuigao bm_zuidi bm_zuiduo bm_zuishao bm_zuida bm_zuixiao
bm_weibianzhu bm_daimingzhong bm_chuzhengzhong bm_zhandouzhong bm_zhenwang
bm_kuangchang bm_linchang bm_nongchang bm_minju bm_bingying bm_jianzaosi
one_city two_city three_city four_city five_city city_gate known_city country_city imperial_city
weapon_str amrour_str book_str horse_str can_not_bind already_bind not_bind
equip_lvl_demand equip_type equip_kungfu equip_tough equip_intell equip_leadership
num_wan num_yi manor
sfs_reconnect_ask sfs_kick data_error http_reconnect_ask quit_game_ask
war_warn war_start war_end war_start_tip war_end_info sys_army_accept
hero_captured_tip hero_addi_disabled pay_succ sys_rank_change sys_army_lead sys_vice_army_cancel
sys_vice_army_lead sys_army_dismiss sys_kick_army dispatch_food_hint recruit_times_refresh
offical_position_refresh kmzs_disabled manor_lb_disabled get_success
confirm cancel number_err mall_buy_success help_select_pls help_package_tab help_rank_tag
guide_to_ckbz1 guide_to_ckbz2 guide_to_sure guide_to_buy guide_to_end guide_to_jzjz11
guide_to_world pass_guide_warm guid_enter_manor_err
version_update_pls already_login account_create account_limit_err checked_approve_first
select_server_pls input_mail_account del_user del_user_tip login_input_err sign_pass_err2
sign_pass_err forget_input_err delusr_ask1 delusr_ask2 delusr_succ sign_input_succ
modify_pass_succ forget_pass_succ user_contract privacy_policy checked_approve server_tab
server_change_limit
choice_input input_nickname_pls string_illegall select_character_pls goto_login_ask
load_local_res
""".split()

# Format texts and the conversions they must hold, in order.
TEXT_FORMATS = {
    "num_wan": ["d"], "num_yi": ["f"], "war_warn": ["s", "s"], "war_start": ["s"],
    "war_end": ["s"], "war_end_info": ["s"], "sys_army_accept": ["s"],
    "hero_captured_tip": ["s"], "hero_addi_disabled": ["s", "s"], "dispatch_food_hint": ["d"],
    "manor_lb_disabled": ["s"], "mall_buy_success": ["d", "s"], "server_tab": ["d"],
    "yellow_gate_no": ["d"],
}

BUILD_SETTINGS = ["web_base_published", "web_base_test", "web_base_local", "website",
                  "game_login_password", "review_role_name", "texture_archive_key"]


def conversions(text):
    import re
    return [m[-1] for m in re.findall(r"%(?!%)[-+ #0]*\d*(?:\.\d+)?[a-zA-Z]", text)]


def check_texts(out):
    import json
    problems = []
    tables = {}
    for name in ("string_cn.plist", "string_cn_2.plist"):
        with open(os.path.join(out, "new", "text", name), "rb") as f:
            table = plistlib.load(f)
        if not isinstance(table, dict) or not all(isinstance(v, str) for v in table.values()):
            problems.append("%s: not a dictionary of texts" % name)
        tables[name] = table
    main = tables["string_cn.plist"]
    for k in REQUIRED_TEXT_KEYS:
        if k not in main:
            problems.append("string_cn.plist: key %s missing" % k)
    if main.get("is_published") != "false":
        problems.append("string_cn.plist: a development build has is_published false")
    for k, want in TEXT_FORMATS.items():
        if conversions(main.get(k, "")) != want:
            problems.append("string_cn.plist: %s should hold %s" % (k, want))
    for k, v in main.items():
        if k not in TEXT_FORMATS and conversions(v):
            problems.append("string_cn.plist: %s is not a format but holds %%" % k)
    with open(os.path.join(out, "config", "build.json"), encoding="utf-8") as f:
        settings = json.load(f)
    for k in BUILD_SETTINGS:
        if not isinstance(settings.get(k), str) or not settings[k]:
            problems.append("build.json: %s missing" % k)
    for k in ("web_base_published", "web_base_test", "web_base_local"):
        if not settings.get(k, "").endswith("/VeskManager/"):
            problems.append("build.json: %s must end in /VeskManager/" % k)
    return problems


def read_records(path):
    root = ET.parse(path).getroot()
    return [{c.tag: (c.text or "") for c in rec} for rec in root]


def check(out):
    plist_dir = os.path.join(out, "new", "plist")
    problems = []

    def p(name):
        return os.path.join(plist_dir, name)

    for main, review, expect in [("city.xml", "road.xml", CITY_COUNT),
                                 ("city4apple.xml", "road4apple.xml", None)]:
        cities = read_records(p(main))
        ids = [int(c["id"]) for c in cities]
        if len(ids) != len(set(ids)):
            problems.append("%s: duplicate city ids" % main)
        if expect is not None and len(ids) != expect:
            problems.append("%s: %d cities, want %d" % (main, len(ids), expect))
        if len(ids) > CITY_COUNT:
            problems.append("%s: more than %d cities" % (main, CITY_COUNT))
        for c in cities:
            x, y = int(c["x"]), int(c["y"])
            if int(c["id"]) != cid(x, y):
                problems.append("%s: city %s not at its grid point" % (main, c["id"]))
            if not (GRID_MIN <= x <= GRID_MAX and GRID_MIN <= y <= GRID_MAX):
                problems.append("%s: city %s off the map" % (main, c["id"]))
        for need in list(CAPITALS.values()) + [CENTRE]:
            if need not in ids:
                problems.append("%s: city %d missing" % (main, need))
        roads = [(int(r["city1"]), int(r["city2"])) for r in read_records(p(review))]
        idset = set(ids)
        for a, b in roads:
            if a not in idset or b not in idset:
                problems.append("%s: road %d-%d names an unknown city" % (review, a, b))
        if not connected(idset, [r for r in roads if r[0] in idset and r[1] in idset]):
            problems.append("%s: road graph not connected" % review)
    main_ids = {int(c["id"]) for c in read_records(p("city.xml"))}
    for need in list(GUIDE_TARGETS.values()) + NAMED_EXTRA:
        if need not in main_ids:
            problems.append("city.xml: city %d missing" % need)

    props = read_records(p("bm_property.xml"))
    if len(props) < 300 or len({r["id"] for r in props}) != len(props):
        problems.append("bm_property.xml: %d props or duplicate ids" % len(props))
    equip = read_records(p("equipment.xml"))
    if len(equip) < 200 or {r["type"] for r in equip} != {"10", "15", "20", "30"}:
        problems.append("equipment.xml: %d pieces or wrong kinds" % len(equip))
    soldiers = read_records(p("soilder.xml"))
    if sorted(int(s["id"]) for s in soldiers) != list(range(1, 11)):
        problems.append("soilder.xml: want soldier types 1 to 10")
    heroes = read_records(p("swordman.xml"))
    if len(heroes) < 100:
        problems.append("swordman.xml: %d templates" % len(heroes))
    prop_ids = {int(r["id"]) for r in props}
    for h in heroes:
        if int(h["skill"]) and int(h["skill"]) not in prop_ids:
            problems.append("swordman.xml: template %s has an unknown skill" % h["id"])
    with open(p("name.plist"), "rb") as f:
        names = plistlib.load(f)
    if len(names) != 3 or len(names[0]) < 255 or len(names[1]) < 150 or len(names[2]) < 100:
        problems.append("name.plist: too few names")
    kw = ET.parse(p("keywords.xml")).getroot()
    words = [w.text for g in kw for w in g if w.tag == "word"]
    if not words or any(len(w.encode("utf-8")) % 3 for w in words):
        problems.append("keywords.xml: empty or a word that is not whole three-byte characters")
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=os.path.join(here, "..", "..", "Resources"))
    ap.add_argument("--check", action="store_true", help="only validate the files on disk")
    args = ap.parse_args()
    out = os.path.normpath(args.out)

    if not args.check:
        rng = random.Random(SEED)
        cities, roads, records, review, review_roads = build_world(rng)
        props = build_props(rng)
        skill_ids = [pid for pid, _, t, _ in props if t == 25]
        files = {
            "city.xml": city_xml(cities, records),
            "road.xml": road_xml(roads),
            "city4apple.xml": city_xml(review, records),
            "road4apple.xml": road_xml(review_roads),
            "bm_property.xml": props_xml(props),
            "equipment.xml": xml_doc("equipments", "equipment", build_equipment(rng)),
            "soilder.xml": soldiers_xml(),
            "swordman.xml": xml_doc("swordmans", "swordman", build_swordmen(rng, skill_ids)),
            "name.plist": name_plist(),
            "keywords.xml": keywords_xml(),
        }
        plist_dir = os.path.join(out, "new", "plist")
        os.makedirs(plist_dir, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(plist_dir, name), "wb") as f:
                f.write(data)
        lengths = {}
        for a, b in roads:
            (ax, ay), (bx, by) = cxy(a), cxy(b)
            d = abs(ax - bx) + abs(ay - by)
            lengths[d] = lengths.get(d, 0) + 1
        print("cities %d, roads %d (lengths %s); review cities %d, roads %d"
              % (len(cities), len(roads), dict(sorted(lengths.items())), len(review),
                 len(review_roads)))

    problems = check(out) + check_texts(out)
    for msg in problems:
        print("problem:", msg, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
