#!/usr/bin/env python3
"""Generates the stand-in game server's sample player from the shipped catalogues.

Every city, prop, equipment, soldier and hero template id it names is read from the catalogues
that gen_catalogues.py writes, so the sample always matches what the client loads.
Standard library only and deterministic: running it twice gives the same bytes.
Run from anywhere:  python3 tools/gen_data/gen_player.py [--resources DIR] [--check]

Writes, under <resources>/devserver:
  player_state.json             the params of "game_user.info" for an account with a role
  new_roles.json                per country, the manors and heroes of a role made on the server
  replies/<cmd>.json            the replies that carry the rest of the sample player (OUTPUTS below)
  pushes/<name>.json            pushes that carry the sample player's state (a block's p.pushes)
--check builds the same files in memory and reports every file on disk that differs from them and
every id that the catalogues do not hold; exit status 1 on any problem.

Adding to the sample: write one small block, `def add_<what>(p, cat)`, that adds to the Player `p`
(its profile keys, record lists or reply files) what one screen needs, and append it to BLOCKS.
Use `cat` to pick ids (never write an id by hand that the catalogues could drop) and the helpers
of Player to build records. Times are tokens the server fills in when it sends: "{now+600}".
"""
import argparse
import itertools
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_catalogues  # noqa: E402

COUNTRY = 6          # the sample player's country (益), capital 成都
ROLE_ID = 10001


def now(offset=0):
    """A clock token, filled in with the server's time when the server sends it."""
    if offset == 0:
        return "{now}"
    return "{now%+d}" % offset


# ---------------------------------------------------------------------------------------------
# The catalogues, as shipped

class Catalogues:
    def __init__(self, resources):
        self.resources = resources
        plist = os.path.join(resources, "new", "plist")

        def records(name):
            return gen_catalogues.read_records(os.path.join(plist, name))

        self.cities = {int(r["id"]): r for r in records("city.xml")}
        self.props = {int(r["id"]): r for r in records("bm_property.xml")}
        self.equipment = {int(r["id"]): r for r in records("equipment.xml")}
        self.soldiers = {int(r["id"]): r for r in records("soilder.xml")}
        self.swordmen = {int(r["id"]): r for r in records("swordman.xml")}

    def capital(self, country=COUNTRY):
        return gen_catalogues.CAPITALS[country]

    def cities_of(self, country, ctype=None):
        """Ids of the cities the catalogue gives the country, ascending, optionally of one type."""
        return sorted(c for c, r in self.cities.items()
                      if r["belong"] == str(country) and (ctype is None or r["type"] == str(ctype)))

    def city_name(self, cid):
        return self.cities[cid]["name"]

    def props_of_type(self, ptype):
        return sorted(p for p, r in self.props.items() if r["type"] == str(ptype))

    def equipment_of(self, kind, level):
        """The first equipment of the kind (10 weapon, 15 armour, 20 book, 30 horse) at the level."""
        return min(e for e, r in self.equipment.items()
                   if r["type"] == str(kind) and r["level_demand"] == str(level))

    def template(self, grade, index=0):
        """The index-th hero template of the grade (10, 15 or 20)."""
        return sorted(t for t, r in self.swordmen.items() if r["level"] == str(grade))[index]


# ---------------------------------------------------------------------------------------------
# The sample player being built

HERO_FIELDS = 42
PROFILE_RECORD_KEYS = ("city_status", "user_pro", "equipment_product", "heros", "manors")


def hero_record(hid, template, status, city, target=0, status_time=0, soldier=0, soldiers=0, food=0,
                experience=1500, physical=1000, slots=None, worn=None, mandated=0, mandate_end=0, points=0,
                loyalty=80, recogn=0):
    """A HeroRecord of 42 fields from a hero template; slots: 5 PropertyUsedRecords or "",
    worn: pieces for weapon, armour, book, horse or None."""
    t = template
    slots = slots or [""] * 5
    worn = worn or [None] * 4
    rec = [hid, int(t["id"]), t["name"], t["image"], 1, status, city, target, status_time, physical,
           experience, int(t["leadership"]), int(t["kungfu"]), int(t["tough"]), int(t["intell"]),
           int(t["characters"]), int(t["skill"]), 100,
           int(t["infantry_trend"]), int(t["engineer_trend"]), int(t["horse_trend"]), int(t["politic_trend"])]
    rec += slots
    rec += [soldier, soldiers, 10, food, mandated, mandate_end, points]
    rec += ["$".join(str(v) for v in w) if w else "" for w in worn]
    rec += [3, 0, loyalty, recogn]
    assert len(rec) == HERO_FIELDS
    return rec


class Player:
    def __init__(self, country=COUNTRY):
        self.country = country   # blocks place the player's cities in this country
        self.profile = {}        # plain keys of "game_user.info", in insertion order
        self.city_status = []    # [city id, owner country, war flag, traffic]
        self.props = []          # [record id, kind, prop id, count]
        self.bag = []            # equipment pieces no hero wears (22-field lists)
        self.heroes = []         # 42-field lists
        self.manors = []         # 9- or 10-field lists
        self.replies = {}        # "cmd" -> reply file object
        self.pushes = {}         # name -> push file object, built once the state is complete
        self._next_piece = 3001
        self._next_prop_record = 1

    # ---- record helpers ----

    @staticmethod
    def prop_used(prop_id, end_time):
        """A PropertyUsedRecord: a timed prop that runs until end_time."""
        return "0$0$%d$0$%s" % (prop_id, end_time)

    def piece(self, equipment_id, quality=2, strengthen=0, bind=0, identified=1, extra=0):
        """A new EquipmentProductRecord (22 fields); `extra` raises the second values."""
        pid = self._next_piece
        self._next_piece += 1
        first = [quality + 1, quality, quality, quality]          # leadership, kungfu, tough, intell
        trends = [1 if quality >= 3 else 0, 0, 0, 1 if quality >= 4 else 0]  # infantry, horse, engineer, politic
        second = [extra] * 4 if identified else [0] * 4
        return [pid, equipment_id, quality] + first + trends + [strengthen, bind, identified] + second + [0, 0, 0, 0]

    def add_prop(self, prop_id, count, kind=10):
        self.props.append([self._next_prop_record, kind, prop_id, count])
        self._next_prop_record += 1

    def hero(self, hid, template, status, city, **kw):
        """A HeroRecord (see hero_record) of the player's own."""
        rec = hero_record(hid, template, status, city, **kw)
        self.heroes.append(rec)
        return rec

    # ---- output ----

    def state(self):
        out = dict(self.profile)
        out["city_status"] = "!".join(",".join(str(v) for v in r) for r in self.city_status)
        out["user_pro"] = "!".join(",".join(str(v) for v in r) for r in self.props)
        out["equipment_product"] = "!".join("$".join(str(v) for v in r) for r in self.bag)
        out["heros"] = "!".join(",".join(str(v) for v in r) for r in self.heroes)
        out["manors"] = "!".join(",".join(str(v) for v in r) for r in self.manors)
        return out


# ---------------------------------------------------------------------------------------------
# Blocks: each adds what one part of the game shows. Keep them small and separate.

def add_profile(p, cat):
    """Identity, resources, sciences and tuning of the role."""
    p.profile.update({
        "time": now(), "create_time": now(-604800), "id": ROLE_ID, "rank": 30, "offical_position": 0,
        "reputation": 1200, "experience": 500, "country_id": COUNTRY, "country": "益",
        "supply": 8000, "food": 52000, "copper": 31000, "wood": 48000, "gold_consum": 0, "gold": 1000,
        "iron": 27000, "silver": 20000, "recru_times": 15,
        "leasshipS": 2, "createiveS": 1, "infantryS": 1, "engineerS": 0, "horseS": 1, "infantryDS": 1,
        "engineerDS": 0, "horseDS": 0, "horseD": 0, "infantryD": 1, "engineerD": 0, "transportS": 1,
        "fresh_code": "", "special_code": 0, "citysuf": "",
        "name": "益州牧", "resume": "愿与诸君共守益州，同心戮力，早定天下。", "image": "male3", "secret": "",
        "client_params": "600,1,1800,10,20,1,20|20|18|30|28|26|12|12|10|30,5|7|13,1,0,0,0",
        "unread_mail": 1,
        "kmzs": Player.prop_used(50, now(86400)),
        "soul": 0, "genius": 10, "honour": 300,
    })


def add_army_group(p, cat):
    """The player leads an army group."""
    p.profile.update({"army_group_id": 301, "army_group_name": "益州军", "army_job": 1})


def add_cities(p, cat):
    """Every catalogue city with its owner; one city of the country at war, one lost to a neighbour."""
    capital = cat.capital()
    at_war = cat.cities_of(COUNTRY, 20)[-1]
    lost = cat.cities_of(COUNTRY, 30)[-1]
    for cid in sorted(cat.cities):
        owner = int(cat.cities[cid]["belong"] or 0)
        if cid == lost:
            owner = 7
        p.city_status.append([cid, owner, 1 if cid == at_war else 0, 1000 if cid != capital else 3000])


def manor_cities(cat, country):
    """The capital and three other cities of the country where the player has manors: a town, a
    provincial city and a famous city where the country has them, else its next cities."""
    capital = cat.capital(country)
    chosen = [capital]
    for ctype in (40, 70, 60):
        for c in cat.cities_of(country, ctype) + cat.cities_of(country):
            if c not in chosen:
                chosen.append(c)
                break
    assert len(chosen) == 4, "four cities of country %d" % country
    return chosen


def add_manors(p, cat):
    """A manor in each manor city: one building with the builder prop running, one building
    automatically, one idle, one new."""
    capital, second, third, fourth = manor_cities(cat, p.country)
    builder = 30   # the prop that raises the building queue
    assert builder in cat.props, "prop %d" % builder
    p.manors += [
        [501, capital, cat.city_name(capital) + "庄园", 120, 0, 1, Player.prop_used(builder, now(86400)), 300, 2,
         0],
        [502, second, cat.city_name(second) + "庄园", 40, 0, 1, "", 100, 1, now(7200)],
        [503, third, cat.city_name(third) + "庄园", 0, 0, 1, "", 0, 0, 0],
        [504, fourth, cat.city_name(fourth) + "庄园", 10, 0, 1, "", 20, 0],
    ]


def add_props(p, cat):
    """A stack of every prop type, and each prop that a screen asks for by id."""
    named = [10, 20, 30, 40, 50, 60, 70, 80, 90, 93, 97, 100, 110, 120, 130, 150, 151, 160, 170, 210, 250,
             300, 305, 410, 411, 415, 420, 430, 510, 511, 512, 800, 905, 970]
    by_type = {}
    for pid in sorted(cat.props):
        by_type.setdefault(cat.props[pid]["type"], pid)
    wanted = sorted(set(named) | set(by_type.values()))
    for i, pid in enumerate(wanted):
        p.add_prop(pid, 1 + (i * 7) % 12)


def add_bag(p, cat):
    """Pieces in the bag: each kind, several levels and qualities, bound and unbound, identified
    and not, strengthened to the limit and a dark piece."""
    for kind in (10, 15, 20, 30):
        p.bag.append(p.piece(cat.equipment_of(kind, 1), quality=1))
        p.bag.append(p.piece(cat.equipment_of(kind, 10), quality=3, strengthen=5, extra=1))
        p.bag.append(p.piece(cat.equipment_of(kind, 30), quality=4, bind=1, identified=0))
    p.bag.append(p.piece(cat.equipment_of(10, 40), quality=5, strengthen=11, bind=-1, extra=2))
    p.bag.append(p.piece(cat.equipment_of(15, 20), quality=40, strengthen=12, bind=1, extra=3))


def add_heroes(p, cat):
    """Heroes in three cities and on the road between them: idle, marching, unorganised, dead,
    mandated, each with soldiers of a different type, some wearing equipment and running props."""
    capital, second, third, fourth = manor_cities(cat, p.country)
    guide_target = gen_catalogues.GUIDE_TARGETS[p.country]
    assert guide_target in cat.cities, "city %d" % guide_target
    for soldier in (1, 2, 4, 5, 7, 10):
        assert soldier in cat.soldiers, "soldier type %d" % soldier
    # No hero wears a piece above its own level (levels by experience: 2001 and 2005 are 4, 2004 is 11).
    full = [p.piece(cat.equipment_of(kind, 1), quality=3) for kind in (10, 15, 20, 30)]
    p.hero(2001, cat.swordmen[cat.template(15)], 20, capital, soldier=4, soldiers=800, food=3500,
           slots=["", "", Player.prop_used(110, now(43200)), "", ""], worn=full, experience=1500)
    p.hero(2002, cat.swordmen[cat.template(10, 0)], 20, capital, soldier=1, soldiers=500, food=1000,
           experience=300)
    p.hero(2003, cat.swordmen[cat.template(10, 1)], 10, 0, experience=0, physical=999)
    p.hero(2004, cat.swordmen[cat.template(20)], 30, capital, target=guide_target, status_time=now(600),
           soldier=10, soldiers=1200, food=6000, experience=40000,
           slots=[Player.prop_used(100, now(3600)), Player.prop_used(130, now(3600)), "",
                  Player.prop_used(120, now(3600)), ""],
           worn=[p.piece(cat.equipment_of(10, 10), quality=5, extra=2), None, None,
                 p.piece(cat.equipment_of(30, 10), quality=4)], points=3)
    p.hero(2005, cat.swordmen[cat.template(10, 2)], 20, second, soldier=2, soldiers=600, food=2000,
           experience=2500, worn=[None, p.piece(cat.equipment_of(15, 1), quality=2), None, None])
    p.hero(2006, cat.swordmen[cat.template(15, 1)], 30, second, target=third, status_time=now(1800),
           soldier=5, soldiers=700, food=2500, experience=5200)
    p.hero(2007, cat.swordmen[cat.template(10, 3)], 20, third, soldier=7, soldiers=300, food=900,
           experience=800, mandated=1, mandate_end=now(43200))
    p.hero(2008, cat.swordmen[cat.template(10, 4)], 20, fourth, soldier=2, soldiers=400, food=1200,
           experience=1200, points=2)
    p.hero(2009, cat.swordmen[cat.template(10, 5)], 50, 0, status_time=now(900), experience=700, physical=0,
           loyalty=60)


def add_training(p, cat):
    """The training hall's list: heroes training normally and at the high rate, and one done."""
    p.replies["train_swordman.list"] = {"ts_array": [
        {"id": 2002, "status": 20, "begin_time": now(-3600), "times": 8, "got_exp": 200, "total_exp": 1600},
        {"id": 2005, "status": 30, "begin_time": now(-600), "times": 4, "got_exp": 50, "total_exp": 1200},
        {"id": 2008, "status": 40, "begin_time": now(-90000), "times": 24, "got_exp": 4800, "total_exp": 4800},
    ]}
    # Once the run has taken the training's experience, the hero whose training was done is idle again.
    done = dict(p.replies["train_swordman.list"])
    p.replies["train_swordman.list"] = {
        "$by_world": "training_taken",
        "$cases": {"0": done},
        "$default": {"ts_array": [t for t in done["ts_array"] if t["status"] != 40]}}


def add_mails(p, cat):
    """Mails of the four kinds: personal mail over three pages from other players, one page each of
    army-group mail, fight reports and system mail, unread ones among them, a mail with a gift to
    claim and one whose gift was claimed; the unread counts and the body of every mail."""
    def mail(mid, sender, title, day, read, gift=None):
        # A date of the run's present: a mail of day 25 came a day ago, of day 24 two days ago, each
        # at an hour of its own that grows with the id (ids of a kind stay under 24 apart), so the
        # later ids came earlier and each list runs newest first.
        back = (26 - day) * 86400 + (mid % 100 + 4) * 3600 + (mid * 7) % 60 * 60
        m = {"id": mid, "sender_name": sender, "title": title, "send_time": "{date-%d}" % back, "is_readed": read}
        if gift is not None:
            m["is_accepted"] = gift
        return m

    players = ["张飞燕", "关云岚", "赵子玉", "马孟起", "黄汉升"]
    personal = []
    for i in range(12):
        read = 0 if i in (0, 2, 6) else 1
        gift = False if i == 0 else True if i == 3 else None
        personal.append(mail(101 + i, players[i % 5], ["城下相见", "借粮一事", "共守泉阳", "谢礼", "问安",
                                                     "军情", "约战", "结盟", "换马", "议和", "兵书", "归期"][i],
                             25 - i // 2, read, gift))
    pages = [personal[0:5], personal[5:10], personal[10:12]]
    by_page = {str(n + 1): {"$as": "mail_list1", "$reply": {"mail_array": rows, "total_page": len(pages)}}
               for n, rows in enumerate(pages)}
    by_page_default = by_page["1"]
    kinds = {
        2: [mail(201, "张飞燕", "明日共攻泉阳", 24, 0), mail(202, "张飞燕", "军团集结", 23, 1)],
        3: [mail(301, "战报", "攻城战报", 24, 0), mail(302, "战报", "守城战报", 22, 1)],
        4: [mail(401, "系统", "登录奖励", 25, 0, False), mail(402, "系统", "新手礼包", 20, 1, True)],
    }
    cases = {"1": {"$by": "page_no", "$cases": by_page, "$default": by_page_default}}
    for kind, rows in kinds.items():
        cases[str(kind)] = {"$as": "mail_list%d" % kind, "$reply": {"mail_array": rows, "total_page": 1}}
    for rows in [personal] + list(kinds.values()):
        backs = [int(m["send_time"][len("{date-"):-1]) for m in rows]
        assert backs == sorted(backs), "a mail list out of date order: %s" % [m["id"] for m in rows]
    p.replies["mail_list"] = {"$by": "mail_type", "$cases": cases,
                              "$default": {"$as": "mail_list1", "$reply": {"mail_array": [], "total_page": 0}}}
    unread = [sum(1 for m in rows if not m["is_readed"]) for rows in (personal, kinds[2], kinds[3], kinds[4])]
    p.replies["not_readed_mail"] = dict(zip(("privateMails", "armyGroupMails", "fightInfoMails",
                                             "systemInfoMails"), unread))
    # Each body reads as its kind of mail: letters from players, orders of the army group, the
    # fight reports' outcome, and the system's notes of the gift beside them.
    texts = {
        101: "主公，我军已至泉阳城下，何时出兵，望早定夺。",
        102: "近日军中缺粮，可否借粮一万，秋收后加倍奉还。",
        103: "泉阳兵少，愿与主公合兵共守，以拒强敌。",
        104: "前日承蒙相助，特备薄礼一份，聊表谢意。",
        105: "久未通信，不知主公近来安好？",
        106: "探马来报，敌军三万正向我国边境集结，请早作防备。",
        107: "久闻主公武艺超群，明日午时城外一战，如何？",
        108: "你我两国唇齿相依，愿结为盟好，共抗强敌。",
        109: "我有良马一匹，愿换主公的宝刀，不知意下如何？",
        110: "连年征战，百姓困苦，愿与贵国罢兵言和。",
        111: "所托兵书已寻得，不日派人送到府上。",
        112: "离家日久，不知主公何日班师？",
        201: "明日辰时全军集结，共攻泉阳，请各位按时出兵。",
        202: "军团即将出征，请各位成员尽快前往国都集结。",
        301: "我军攻城得胜，敌军溃退，城池已被我军占领。",
        302: "敌军来犯，我军坚守城池，敌军败退。",
        401: "感谢主公今日登录，奖励已随本邮件附上，请点击领取。",
        402: "欢迎主公来到天下，新手礼包已随本邮件附上，请查收。",
    }
    bodies = {str(m["id"]): {"content": texts[m["id"]]} for m in personal + kinds[2] + kinds[3] + kinds[4]}
    p.replies["mail_content"] = {"$by": "mail_id", "$cases": bodies, "$default": {"content": ""}}
    gold, prop = 960, min(cat.props_of_type(10))
    assert gold in cat.props
    p.replies["task.get_mail_award"] = {"giftArray": [{"id": prop, "quantity": 2, "type": 10},
                                                      {"id": gold, "quantity": 100, "type": 30}]}
    p.replies["delete_mail"] = {}
    p.replies["game_user.mark_mail"] = {}
    # The whole state again with the guide at the mail step, for the guide's script.
    p.pushes["guide_ckyj"] = lambda q: {"cmd": "game_user.info", "params": dict(q.state(), fresh_code="CKYJ")}


def add_friends(p, cat):
    """Friends, two of them online for chat."""
    p.replies["buddy.list"] = {"buddy_list": [
        {"id": 801, "name": "张飞燕", "experience": 12000, "chat_user_id": 7},
        {"id": 802, "name": "关云岚", "experience": 50000},
        {"id": 803, "name": "赵子玉", "experience": 800, "chat_user_id": 9},
    ]}


def add_auction(p, cat):
    """Six pages of ten auction listings, props (a skill book among them) and equipment pieces of
    every strengthen mark, ending from 10 minutes to 2 hours on so both countdown colours show;
    the fixed-price pages too, and two friends whose own listings fill two pages and one page."""
    skills = cat.props_of_type(25)[-1:]  # the battle pictures draw the first ones
    props = skills + [pid for pid in sorted(cat.props) if cat.props[pid]["type"] != "25"][:9]
    pieces = [cat.equipment_of(kind, level) for kind in (10, 15, 20, 30) for level in (1, 10, 30)]
    names = {"张飞燕": 801, "关云岚": 802}

    def listing(lid, k):
        # A bidding row's price is its highest bid so far, the one its bid dialog names.
        price = 100 + lid % 97 * 10
        row = {"id": lid, "price": price, "quantity": 1 + lid % 3, "nickname": "益州商人",
               "progress": "%d/5" % (1 + lid % 5), "price_time": now(600 + lid % 10 * 700),
               "highest": price, "end_time": now(86400 + lid * 60)}
        if k % 2 == 0:
            pid = props[(lid // 2) % len(props)]
            row.update({"type": 10, "good_id": pid, "name": cat.props[pid]["name"]})
        else:
            eid = pieces[(lid // 2) % len(pieces)]
            rec = cat.equipment[eid]
            row.update({"type": 30, "good_id": 50000 + lid, "name": rec["name"],
                        "pro3": "%s,%d" % (rec["image"], lid % 14), "pro2": 1 + lid % 5,
                        "pro1": "Lv.%s" % rec["level_demand"]})
        return row

    def pages(base, count, total, rows=10):
        cases = {}
        for page in range(1, count + 1):
            n = rows if page < count else max(1, rows // 2 if count > 1 else rows)
            listings = [listing(base + page * 100 + k, k) for k in range(n)]
            cases[str(page)] = {"total_page": total, "tarde_array": listings}
        return {"$by": "page_no", "$cases": cases, "$default": {"total_page": total, "tarde_array": []}}

    bidding = pages(0, 6, 6)
    bidding["$cases"]["6"]["tarde_array"] = [listing(600 + k, k) for k in range(10)]

    # The filter: "type" 1 props only, 2 pieces only; "quality" 20, 30, 40 pieces of blue, purple,
    # orange frames (3, 4, 5) or better; the rows are the unfiltered pages' own, ten a page.
    every = [row for n in sorted(bidding["$cases"], key=int) for row in bidding["$cases"][n]["tarde_array"]]

    def paged(rows):
        total = max(1, (len(rows) + 9) // 10)
        return {"$by": "page_no",
                "$cases": {str(n + 1): {"total_page": total, "tarde_array": rows[n * 10:(n + 1) * 10]}
                           for n in range(total)},
                "$default": {"total_page": total, "tarde_array": []}}

    def of_quality(frame):
        return {"$by": "type", "$cases": {"1": paged([])},
                "$default": paged([r for r in every if r["type"] == 30 and r["pro2"] >= frame])}
    p.replies["user_trade.pricing_list"] = {
        "$by": "quality", "$cases": {str(q): of_quality(frame) for q, frame in ((20, 3), (30, 4), (40, 5))},
        "$default": {"$by": "type", "$cases": {"1": paged([r for r in every if r["type"] == 10]),
                                               "2": paged([r for r in every if r["type"] == 30])},
                     "$default": bidding}}
    fixed = pages(1000, 6, 6)
    fixed["$cases"]["6"]["tarde_array"] = [listing(1600 + k, k) for k in range(10)]
    p.replies["user_trade.list"] = {
        "$by": "buddy_id",
        "$cases": {str(names["张飞燕"]): pages(8000, 2, 2), str(names["关云岚"]): pages(9000, 1, 1)},
        "$default": fixed}
    p.replies["buddy.list4Sall"] = {"buddy_list": [{"id": fid, "name": name} for name, fid in names.items()]}
def cities_held(p, country):
    return sum(1 for r in p.city_status if r[1] == country)


def country_grades(cities):
    """The size and population grades of a country of so many cities (a grade of every 12)."""
    size = min(5, cities // 12)
    return size, min(5, size + 1)


def add_country_ranking(p, cat):
    """The countries by the cities they hold on the map, the player's own with the figures and the
    king of its country window; 扬 is in disorder (its size shows as the least)."""
    rows = []
    for country in sorted(COUNTRY_NAMES, key=lambda c: (-cities_held(p, c), c)):
        cities = cities_held(p, country)
        size, people = country_grades(cities)
        row = {"countryId": country, "city_no": cities, "status": 1 if country == 8 else 0,
               "country_size": size, "popu_size": people}
        king = p.profile["name"] if country == p.country else KINGS.get(country)
        if king:
            row["king_name"] = king
        rows.append(row)
    page = {"total_page": 1, "country_ranking_array": rows}
    p.replies["country.country_ranking_list"] = {"$by": "page_no", "$cases": {"1": page}, "$default": page}


def add_country(p, cat):
    """The player is the country's king (rank 65, so the allotment tab and the notice editing show);
    the country's information, two pages of people, its office holders, commanders and legions."""
    p.profile["rank"] = 65
    names = ["赵云飞", "马孟起", "黄汉升", "魏文长", "姜伯约", "王平", "廖化", "马岱", "张翼", "吴懿",
             "关兴", "张苞", "李严", "法正", "黄权", "费祎", "董允", "蒋琬", "杨仪", "邓芝"]
    groups = ["青龙军", "白虎营", "玄武卫", "朱雀营", "飞熊军"]
    heads = ["male3", "default"]
    ranks = [60, 50, 40, 30, 27, 23, 20, 20, 10, 5]

    # The first five serve in the player's own group; five others command the country's legions; a
    # ranked player's figures are the ranking's.
    legion_heads = [names[i] for i in (5, 7, 8, 9, 12)]
    ranked = {e["name"]: e for e in ranked_players(cat)}

    def group_of(i):
        if i < ARMY_MEMBERS:
            return p.profile["army_group_name"]
        return groups[legion_heads.index(names[i])] if names[i] in legion_heads else None

    def person(i):
        entry = {"id": 20001 + i, "name": names[i], "reputation": 5000 - i * 180, "experience": 90000 - i * 4000,
                 "rank": ranks[i % 10], "head": heads[i % 2], "image": heads[(i + 1) % 2]}
        r = ranked.get(names[i])
        if r:
            entry.update(reputation=r["reputation"], experience=r["experience"], rank=r["rank"], head=r["head"])
        if group_of(i):
            entry["army_group_name"] = group_of(i)
        if i < 9:
            entry["official_position"] = (i + 1) * 10
        return entry

    # The cities the country holds, the lost one left out.
    cities = cities_held(p, p.country)
    size, people = country_grades(cities)
    p.replies["country.info"] = {
        "name": "益", "city_no": cities, "country_size": size, "king_name": p.profile["name"],
        "country_pepole_size": people, "depot": 250000,
        "inside_anno": "诸君勤练兵马，屯田积粮。", "outside_anno": "益国愿与诸国修好。"}
    p.replies["country.modify_anno"] = {}
    p.replies["country.people"] = {
        "$by": "page_no",
        "$cases": {"2": {"total_page": 2, "country_people_array": [person(i) for i in range(10, 20)]}},
        "$default": {"total_page": 2, "country_people_array": [person(i) for i in range(10)]}}
    p.replies["country.rank_assign"] = {}
    p.replies["country.position"] = {"total_page": 1, "country_position_array": [
        dict({"name": names[i], "reputation": person(i)["reputation"], "salary": 900 - i * 80, "position": (i + 1) * 10,
              "head": person(i)["head"]}, **({"army_group_name": group_of(i)} if group_of(i) else {}))
        for i in range(9)]}
    commanders = []
    for i, (grade, index) in enumerate([(20, 0), (15, 0), (15, 1), (10, 0), (10, 1), (10, 2), (10, 3), (10, 4)]):
        tid = cat.template(grade, index)
        t = cat.swordmen[tid]
        commanders.append({"id": 3001 + i, "name": t["name"], "swordman_id": int(tid), "intell": int(t["intell"]),
                           "kungfu": int(t["kungfu"]), "leadership": int(t["leadership"]), "tough": int(t["tough"]),
                           "owner": names[i], "level": 30 - i, "image": t["image"]})
    p.replies["country.swordman"] = {"total_page": 1, "country_swordman_array": commanders}
    p.replies["country.army"] = {"total_page": 1, "depot": 250000, "country_army_group_array": [
        {"army_group_id": 501 + i, "army_group_name": g, "commander_name": legion_heads[i], "people_no": 30 - i * 4,
         "reputation": 12000 - i * 1500, "sNum": 60000 - i * 7000, "depot": 8000 - i * 900}
        for i, g in enumerate(groups)]}


def add_workshop(p, cat):
    """The blacksmith's answers: an identification, a recast, the probability help, a composition
    that succeeds (no "message") into a better weapon of the compose slot's level, and the mall
    offer of the strengthening stone (prop 410). The bag already holds what the screens list."""
    p.replies["equipment_product.recognize"] = {
        "message": "", "quality": 4, "leadership": 6, "kungfu": 5, "tough": 4, "intell": 3,
        "it": 2, "ht": 1, "et": 0, "pt": 1, "kungfu2": 1, "tough2": 1}
    p.replies["equipment_product.re_create"] = {"message": ""}
    weapon = cat.equipment_of(10, 1)
    p.replies["user_pro.compose"] = {
        "bind": 0, "eq_id": weapon, "quality": 3, "leadership": 4, "kungfu": 4, "tough": 3, "intell": 3,
        "it": 1, "ht": 0, "et": 0, "pt": 1, "kungfu2": 1, "stren_level": 0}
    stone = 410
    assert stone in cat.props
    p.replies["mall.signle"] = {"$by": "goodsId", "$cases": {str(stone): {"id": 41, "price": 5, "unit": 1}},
                                "$default": {"message": "该商品未上架"}}
    p.replies["mall.buy"] = {"message": ""}


def add_help(p, cat):
    """The help texts by id: the lottery wheel's chances (5); any other id, as the blacksmith's
    screens ask, gets the workshop's probabilities."""
    p.replies["help.help_detail"] = {
        "$by": "id",
        "$cases": {"5": {"title": "转盘概率",
                         # Both wheels hold silver, gold, props and pieces: the chances name kinds, not one wheel's prizes.
                         "content": "银两：25%\n金币：5%\n道具：60%\n装备：10%"}},
        "$default": {"message": "", "title": "概率说明",
                     "content": "鉴定：蓝色五成，紫色三成，橙色一成。\n合成：结果比四件中最低的品质高一级。"}}


def add_march(p, cat):
    """The march dialog: a hero strong enough for a foreign target beside a weak one in the second
    manor city, two pages of mandated heroes of other players, and the march replies."""
    _, second, _, _ = manor_cities(cat, p.country)
    assert 10 in cat.soldiers, "soldier type 10"
    p.hero(2010, cat.swordmen[cat.template(20, 1)], 20, second, soldier=10, soldiers=8000, food=40000,
           experience=60000)
    owners = ["张飞燕", "关云岚", "赵子玉"]
    pages = {}
    for page in (1, 2):
        heroes = []
        for i in range(3 if page == 1 else 1):
            t = cat.swordmen[cat.template(10, 6 + i + (page - 1) * 3)]
            heroes.append({"id": 3000 + page * 10 + i, "name": t["name"], "image": t["image"], "sNum": 300 + 100 * i,
                           "sId": (1, 4, 7)[i], "food": 2000, "physical": 800, "swordman_id": int(t["id"]),
                           "hitTmies": 5 + i, "power": 600 + 900 * i, "user": owners[i]})
        pages[str(page)] = {"total_page": 2, "sw_array": heroes}
    p.replies["city.army_mandated_new"] = {"$by": "page_no", "$cases": pages, "$default": pages["1"]}
    # The heroes sent are remembered (the capital's lists leave them out), and the silver stays spent.
    p.replies["user_swordman.to_battle"] = {"$reply": {"needSilver": 100},
                                            "$world": {"marched": "sw_ids", "silver_left": -100}}
    p.replies["user_swordman.to_battle_mandated"] = {}


def add_hero_window(p, cat):
    """The hero window's equipment page: more identified pieces than one page of twelve holds, of
    each kind and one better weapon, so a put-on has something to compare."""
    for kind in (10, 15, 20, 30):
        p.bag.append(p.piece(cat.equipment_of(kind, 1), quality=2, extra=1))
    p.bag.append(p.piece(cat.equipment_of(10, 10), quality=4, strengthen=10, extra=2))


def add_player_card(p, cat):
    """The player window, the friends and writing a mail: another player of the own country with a
    lower rank for the card, a supply box and a signature, a friend list that grows by one after an
    add and shrinks back after a delete, and every request of these screens answered."""
    p.profile["supply"] = max(p.profile.get("supply", 0), 1)
    p.profile["honour"] = max(p.profile.get("honour", 0), 1)
    friends = p.replies["buddy.list"]["buddy_list"]
    added = friends + [{"id": 804, "name": "马孟起", "experience": 3000, "chat_user_id": 11}]
    p.replies["buddy.list"] = {"$sequence": [{"buddy_list": friends}, {"buddy_list": added}, {"buddy_list": friends}]}
    p.replies["buddy.delete"] = {}
    p.replies["game_user.modify_desc"] = {}
    p.replies["game_user.supply"] = {}
    p.replies["send_mail"] = {}


def hand_file(cat, *parts):
    """A file of devserver/ written by hand, that generated replies must agree with."""
    with open(os.path.join(cat.resources, "devserver", *parts), encoding="utf-8") as f:
        return json.load(f)


# The six countries by the ids the client uses, named as its string table names them.
COUNTRY_NAMES = {1: "凉", 3: "幽", 5: "徐", 6: "益", 7: "荆", 8: "扬"}
# The emperors of the other countries, ranked players of their own (荆 has none).
KINGS = {1: "徐公明", 3: "关云岚", 5: "赵子玉", 8: "太史慈"}


# How many of the country's people serve in the player's army group.
ARMY_MEMBERS = 5


def ranked_players(cat):
    """The level ranking's rows, page by page."""
    ranking = hand_file(cat, "replies", "country.game_user.json")
    return [e for k in sorted(ranking["$cases"], key=int) for e in ranking["$cases"][k]["gameuser_ranking_array"]]


def add_person_cards(p, cat):
    """Every other player of the sample world has the card of his own: the ranking pages are the
    world's word on the ranked ones (country, army group, rank, fame, experience, head), the own
    country's people and the chat's players give the rest; an unknown name is refused."""
    cards = {}

    def card(name, **kw):
        if name == p.profile["name"] or name in cards:
            return
        c = {"name": name, "id": 9801 + len(cards), "image": "male3", "experi": 1000, "country": p.profile["country"],
             "honour": 1 + len(cards) % 40, "offical_position": 0, "rank": 10, "reputation": 100, "genius": 1 + len(cards) % 9,
             "resume": "同心协力。"}
        c.update({k: v for k, v in kw.items() if v is not None})
        cards[name] = c

    for e in ranked_players(cat):
        card(e["name"], image=e.get("head"), experi=e.get("experience"), country=e.get("country_name"),
             army_group_name=e.get("agName"), offical_position=e.get("offical", 0), rank=e.get("rank"),
             reputation=e.get("reputation"))
    for page in [p.replies["country.people"]["$default"]] + list(p.replies["country.people"]["$cases"].values()):
        for e in page["country_people_array"]:
            card(e["name"], id=e["id"], image=e["head"], experi=e["experience"], army_group_name=e.get("army_group_name"),
                 offical_position=e.get("official_position", 0), rank=e["rank"], reputation=e["reputation"])
    # The army group ranking's commanders lead the groups it names.
    for e in reply_rows(hand_file(cat, "replies", "country.army_group.json"), "armygroup_ranking_array"):
        card(e["commander_name"], country=COUNTRY_NAMES.get(e["country_id"]), army_group_name=e["army_group_name"])
    for e in hand_file(cat, "chat_players.json")["players"]:
        card(e["nick_name"], image=e["head"], country=COUNTRY_NAMES.get(e["country_id"], p.profile["country"]),
             rank=e["rank"])
    for step in p.replies["buddy.list"]["$sequence"]:
        for e in step["buddy_list"]:
            card(e["name"], id=e["id"], experi=e["experience"])
            # A friend's row shows the level of his card.
            e["experience"] = cards[e["name"]]["experi"]
    p.replies["game_user.get_info_by_name"] = {
        "$by": "name", "$cases": {name: cards[name] for name in sorted(cards)},
        "$default": {"message": "查无此人"}}


def add_captives(p, cat):
    """The player's heroes held captive by others, the captives the player holds, the capture log
    and each captive's rescue or visit window, from one list: a window shows its row's captive, and
    the log tells of each capture at its row's time."""
    held_by_others = [  # (id, name, head, capturer, hours ago, gold, silver, loyalty)
        (7001, "关云长", "male1", "曹孟德", 1, 20, 2000, 60), (7002, "张翼德", "male2", "孙仲谋", 2, 18, 1800, 55),
        (7003, "赵子龙", "male3", "曹孟德", 3, 16, 1600, 70), (7004, "马孟起", "male4", "孙仲谋", 4, 14, 1400, 50),
        (7005, "黄汉升", "male5", "曹孟德", 5, 12, 1200, 65), (7006, "魏文长", "female1", "孙仲谋", 6, 10, 1000, 40)]
    held = [  # (id, name, head, owner, hours ago, gold, silver, loyalty)
        (7011, "张文远", "male2", "刘景升", 1.5, 10, 1000, 45), (7012, "徐公明", "male3", "袁本初", 2.5, 12, 1200, 50),
        (7013, "许仲康", "male4", "刘景升", 3.5, 14, 1400, 35), (7014, "于文则", "male5", "袁本初", 4.5, 16, 1600, 60),
        (7015, "乐文谦", "female1", "刘景升", 5.5, 18, 1800, 30), (7016, "李曼成", "male1", "袁本初", 6.5, 20, 2000, 55)]
    name = "{role_name}"

    def row(c, owner, capturer):
        ago = int(c[4] * 3600)
        return {"id": c[0], "name": c[1], "image": c[2], "owner": owner, "capturername": capturer,
                "capture_time": now(-ago), "escape_time": now(2 * ago)}

    def pages(key, rows, per_page):
        total = (len(rows) + per_page - 1) // per_page
        return {"$by": "page_no",
                "$cases": {str(n + 1): {key: rows[n * per_page:(n + 1) * per_page], "total_page": total}
                           for n in range(total)},
                "$default": {key: [], "total_page": total}}

    theirs = [row(c, name, c[3]) for c in held_by_others]
    ours = [row(c, c[3], name) for c in held]
    p.replies["user_swordman.captured_list"] = pages("captured_array", theirs, 5)
    p.replies["user_swordman.capture_list"] = pages("capture_array", ours, 5)
    info = {}
    for c, r in zip(held_by_others + held, theirs + ours):
        mine = c in held_by_others
        info[str(c[0])] = {"id": c[0], "need_gold": c[5], "need_silver": c[6], "loyal": c[7], "image": c[2],
                           "name": c[1], "belong": r["owner"], "user_id": "{role_id}" if mine else 9700 + c[0] % 100,
                           "capture_time": r["capture_time"], "escape_time": r["escape_time"],
                           "capturername": r["capturername"]}
    p.replies["user_swordman.capture_info"] = {"$by": "id", "$cases": info, "$default": {"message": "该武将已不在俘虏营中"}}
    log = sorted([(c[4], "%s俘虏了%s的武将%s。" % (c[3], name, c[1])) for c in held_by_others] +
                 [(c[4], "%s俘虏了%s的武将%s。" % (name, c[3], c[1])) for c in held])
    p.replies["user_swordman.capture_rec"] = pages(
        "array", [{"log": text, "operate_time": now(-int(ago * 3600))} for ago, text in log], 6)


def add_battles(p, cat):
    """Each battle mode its own sample battle: the player's heroes (the team room's members in the
    north fight and at the world boss) against the foes of that mode, every unit on a cell of its
    own far enough from the others that the names over the units stand clear (one column a side,
    two rows apart, the sides four diagonals apart), then a walk, attacks, a skill and a help. The reply's other keys stay as the
    hand files give them; a friendly duel counts no winning streak."""
    cols = 15   # the replay grid

    def soldier_id(name):
        return next(sid for sid, r in cat.soldiers.items() if r["name"] == name)

    own_heroes = [h for h in p.heroes if h[5] == 20 and h[27]]

    def own(n, owner="{role_name}", country=None):
        return [{"name": h[2], "head": h[3], "soldier": h[27], "soldiers": h[28], "owner": owner,
                 "country": country if country is not None else p.country,
                 "figures": (h[12], h[14], h[11], h[13]), "skill": h[16]} for h in own_heroes[:n]]

    def team(cmd):
        units = []
        for m in p.replies[cmd + ".get_team_detials"]["$cases"]["0"]["$default"]["mem_list"]:
            for text in m["hero"].split("|")[:2]:
                name, template, soldier, level, power = text.split(",")
                t = cat.swordmen[int(template)]
                # The room counts power; an own hero fights with the soldiers he has, another
                # player's with as many soldiers as his power.
                own = [h[28] for h in p.heroes if h[2] == name and m["name"] == "{role_name}"]
                units.append({"name": name, "head": t["image"], "soldier": soldier_id(soldier),
                              "soldiers": own[0] if own else int(power), "owner": m["name"],
                              "country": m["country_id"] if isinstance(m["country_id"], int) else p.country,
                              "figures": (int(t["kungfu"]), int(t["intell"]), int(t["leadership"]), int(t["tough"])),
                              "skill": int(t["skill"])})
        return units

    def foes(owner, country, names, soldiers=(1, 4, 7, 2), base=900):
        return [{"name": n, "head": str(1 + i), "soldier": soldiers[i % len(soldiers)], "soldiers": base - 100 * i,
                 "owner": owner, "country": country, "figures": (80 - 3 * i, 60, 70, 65), "skill": 0}
                for i, n in enumerate(names)]

    def cells(count, total):
        # One column a side: the cells whose column + row is `total`, rows two apart about the middle.
        out = []
        for r in range(count):
            d = 2 * r - (count - 1)
            if (d - total) % 2:
                d += 1
            x, y = (total - d) // 2, (total + d) // 2
            out.append(y * cols + x)
        return out

    def battle(mine, theirs, highlight, totals=(10, 14)):
        units = []
        for side, group, total in ((0, mine, totals[0]), (1, theirs, totals[1])):
            for u, cell in zip(group, cells(len(group), total)):
                units.append(dict(u, id=len(units) + 1, cell=cell, side=side))
        listing = "!".join("%d,%s,%d,0,%s,%d,%d,%d,10" % (u["id"], u["name"], u["country"], u["owner"], u["cell"],
                                                        u["soldier"], u["soldiers"]) for u in units)
        a = [u for u in units if u["side"] == 0]
        b = [u for u in units if u["side"] == 1]
        plan = []   # (caption, actor, kind, path, targets [(unit, loss)], help [(unit, gain)])
        for u in a[:2]:
            plan.append(("%s前进" % u["name"], u, None, [u["cell"] + 1], [], []))
        plan.append(("%s攻击%s" % (a[0]["name"], b[0]["name"]), a[0], 0, [], [(b[0], 150)], []))
        if len(a) > 2:
            plan.append(("%s援助%s" % (a[2]["name"], a[0]["name"]), a[2], 2, [], [(b[-1], 100)], [(a[0], 120)]))
        plan.append(("%s施放技能" % a[-1]["name"], a[-1], 1, [], [(t, 90) for t in b[:3]], []))
        plan.append(("%s反击%s" % (b[0]["name"], a[0]["name"]), b[0], 0, [b[0]["cell"] - 1], [(a[0], 80)], []))
        tracks = []
        for n, (caption, u, kind, path, targets, helped) in enumerate(plan):
            k, i, m, t = u["figures"]
            f = [caption, str(len(plan)), str(n + 1), str(u["id"]), str(u["country"]),
                 str((u["skill"] if u["skill"] > 700 else 701) if kind == 1 else 0), u["head"],
                 "武力 %d" % k, "智力 %d" % i, "统帅 %d" % m, "坚韧 %d" % t, "速度 8", highlight, "",
                 cat.soldiers[u["soldier"]]["name"], "!".join(str(c) for c in path), "0"]
            if kind is not None:
                f += [str(kind), "0", "$".join("%d!%d!%d!%d!0!0!0!0!0!0" % (v["id"], v["country"], v["cell"], loss)
                                               for v, loss in targets)]
                if kind == 2:
                    f.append("$".join("%d!%d!%d" % (v["id"], v["country"], gain) for v, gain in helped))
                elif kind == 1:
                    f += ["", "0"]
            tracks.append(",".join(f))
        rounds = [tracks[:2], tracks[2:]]
        return listing, [{"sfsaRound": [{"track": t} for t in r]} for r in rounds if r]

    arena = p.replies["compete.opp_details"]["$cases"]["4876"]["cs_array"]
    rival = []
    for i, h in enumerate(arena):
        f = h["heroStr"].split(",")
        rival.append({"name": f[2], "head": f[3], "soldier": (4, 1)[i % 2], "soldiers": 900 - 100 * i, "owner": "孙策",
                      "country": 3, "figures": (int(f[12]), int(f[14]), int(f[11]), int(f[13])), "skill": int(f[16])})
    chat_rival = [{"name": "吕布", "head": "12", "soldier": 4, "soldiers": 1200, "owner": "吕奉先", "country": 3,
                   "figures": (99, 40, 80, 70), "skill": 0}]
    modes = {
        "compete.challenge": (own(3), rival, "连胜 3"),
        "fightworld.challenge": (own(3), foes("守关将领", 0, ["守将甲", "守将乙", "守将丙"]), "第1关"),
        "yellow.challenge": (own(3), foes("黄巾军", 0, ["张角", "张宝", "张梁", "波才"]), "征讨黄巾"),
        "treasure.challenge": (own(3), foes("山贼", 0, ["山贼头目", "山贼喽啰"]), "夺宝"),
        "northfight.challenge": (team("northfight"), foes("北狄", 0, ["左贤王", "右贤王", "当户", "骨都侯"]), "北伐"),
        "compete.compare_challenge": (own(1), chat_rival, "切磋"),
    }
    modes["northfight.review_war"] = modes["northfight.challenge"]
    for cmd, (mine, theirs, highlight) in modes.items():
        reply = hand_file(cat, "replies", cmd + ".json")
        reply = reply["$cases"]["0"] if "$by_world" in reply else reply   # the sample pair's battle
        body = reply.get("$reply", reply)
        body["list"], body["sfsa"] = battle(mine, theirs, highlight)
        p.replies[cmd] = reply

    # Once the selection is confirmed the team fights as the room holds it: the heroes ticked with
    # the troop types chosen, which the selection's organize keeps in the run's world item by item.
    # Any of the heroes may be sent, so each has a unit id and a cell of his own (two diagonals of
    # six), and the foes, numbered after them, act on the whole team.
    team_cells = cells(6, 10) + cells(6, 6)
    # The world boss's live grid shows its bottom left corner first, about nine diagonals wide, and
    # the camera follows only from the first pushed step: the team and the boss stand inside that
    # view (diagonals of six, four and two heroes, the boss three diagonals beyond).
    boss_cells = cells(6, 5) + cells(4, 3) + cells(2, 1)
    boss_totals = (5, 8)

    def chosen_battle(cmd, theirs, highlight, team_cells=team_cells, their_total=14):
        organize = p.replies[cmd + ".organize"]["$world"]
        organize[cmd + "_units"] = {"$split": "rlt_str", "$join": "!", "$each": {
            "%d!%d" % (h[0], s): "%d,%s,%d,0,%s,%d,%d,%d,10" % (n + 1, h[2], p.country, p.profile["name"],
                                                               team_cells[n], s, h[28])
            for n, h in enumerate(p.heroes) for s in sorted(cat.soldiers)}}
        organize[cmd + "_hit"] = {"$split": "rlt_str", "$join": "$", "$each": {
            "%d" % h[0]: "%d!%d!%d!%d!0!0!0!0!0!0" % (n + 1, p.country, team_cells[n], min(90, h[28]))
            for n, h in enumerate(p.heroes)}}
        foes_ = [dict(u, id=len(p.heroes) + 1 + i, side=1, cell=c)
                 for i, (u, c) in enumerate(zip(theirs, cells(len(theirs), their_total)))]
        listing = "{world_%s_units}!" % cmd + "!".join(
            "%d,%s,%d,0,%s,%d,%d,%d,10" % (u["id"], u["name"], u["country"], u["owner"], u["cell"], u["soldier"],
                                          u["soldiers"]) for u in foes_)
        plan = [("%s前进" % foes_[0]["name"], foes_[0], None, [foes_[0]["cell"] - 1])]
        if len(foes_) > 1:
            plan.append(("%s前进" % foes_[1]["name"], foes_[1], None, [foes_[1]["cell"] - 1]))
        plan.append(("%s施放技能" % foes_[0]["name"], foes_[0], 1, []))
        tracks = []
        for n, (caption, u, kind, path) in enumerate(plan):
            k, i, m, t = u["figures"]
            f = [caption, str(len(plan)), str(n + 1), str(u["id"]), str(u["country"]), "701" if kind == 1 else "0",
                 u["head"], "武力 %d" % k, "智力 %d" % i, "统帅 %d" % m, "坚韧 %d" % t, "速度 8", highlight, "",
                 cat.soldiers[u["soldier"]]["name"], "!".join(str(c) for c in path), "0"]
            if kind == 1:
                f += ["1", "0", "{world_%s_hit}" % cmd, "", "0"]
            tracks.append(",".join(f))
        return listing, tracks

    listing, tracks = chosen_battle("northfight", modes["northfight.challenge"][1], "北伐")
    for cmd in ("northfight.challenge", "northfight.review_war"):
        mine = json.loads(json.dumps(p.replies[cmd]))
        chosen = mine.get("$reply", mine)
        chosen["list"], chosen["sfsa"] = listing, [{"sfsaRound": [{"track": t} for t in tracks]}]
        p.replies[cmd] = {"$by_world": "northfight_team", "$cases": {"0": p.replies[cmd]}, "$default": mine}

    # The world boss is fought live: the units come with the entry, then the steps one by one.
    boss = {"name": "魔王", "head": "20", "soldier": 10, "soldiers": 90000, "owner": "世界Boss", "country": 0,
            "figures": (99, 50, 90, 90), "skill": 0}
    reply = hand_file(cat, "replies", "bossfight.enter_battle.json")
    reply = reply["$cases"]["0"] if "$by_world" in reply else reply
    listing, rounds = battle(team("bossfight"), [boss], "讨伐", boss_totals)
    reply["$reply"]["list0"] = listing
    steps = [r["track"] for rnd in rounds for r in rnd["sfsaRound"]]
    end = reply["$pushes"][-1]

    def entry(listing, steps):
        return dict(reply, **{"$reply": dict(reply["$reply"], list0=listing), "$pushes": [
            {"cmd": "war_boss.details", "delay": 1 if n == 0 else 1.5, "params": {"track": t}}
            for n, t in enumerate(steps)] + [end]})
    p.replies["bossfight.enter_battle"] = {"$by_world": "bossfight_team", "$cases": {"0": entry(listing, steps)},
                                           "$default": entry(*chosen_battle("bossfight", [boss], "讨伐", boss_cells,
                                                                            boss_totals[1]))}


def add_auction_memory(p, cat):
    """The auction remembers the run's bid and purchase: a bid on a row of the first bidding page
    makes it the row's price under the player's name; a listing bought leaves the first fixed-price
    page."""
    bidding = p.replies["user_trade.pricing_list"]["$default"]["$default"]
    first = bidding["$cases"]["1"]

    def bid_on(lid):
        rows = [dict(r, price="{world_bid_price}", highest="{world_bid_price}", nickname="{role_name}")
                if r["id"] == lid else r for r in first["tarde_array"]]
        return dict(first, tarde_array=rows)
    bidding["$cases"]["1"] = {"$by_world": "bid_listing",
                              "$cases": {str(r["id"]): bid_on(r["id"]) for r in first["tarde_array"]},
                              "$default": first}
    quote = p.replies["user_trade.quote"]
    p.replies["user_trade.quote"] = {"$reply": quote, "$world": {"bid_listing": "ut_id", "bid_price": "quote",
                                                                 "gold_left": -quote["fee"]}}

    fixed = p.replies["user_trade.list"]["$default"]
    shop = fixed["$cases"]["1"]
    fixed["$cases"]["1"] = {
        "$by_world": "bought_listing",
        "$cases": {str(r["id"]): dict(shop, tarde_array=[o for o in shop["tarde_array"] if o["id"] != r["id"]])
                   for r in shop["tarde_array"]},
        "$default": shop}
    buy = p.replies["user_trade.buy"]
    buy["$cases"] = {k: {"$reply": v, "$world": {"bought_listing": "ut_id", "gold_left": -v["fee"]}}
                     for k, v in buy["$cases"].items()}


def add_army_window(p, cat):
    """The player commands its army group: the group's figures, members, applicants and the replies of
    every management action; founding and joining answer as for a player who left the group."""
    p.profile["army_job"] = 0
    p.replies["army_group.info"] = {"name": p.profile["army_group_name"], "commander": p.profile["name"],
                                    "pepoleno": 6, "troops": 42000, "reputation": 8600, "depot": 2000000,
                                    "anno": "每日巡城，按时领粮。"}
    # The player as his state tells him; the others are the country's people of the group, with
    # their posts and figures.
    # The player's supply is the state's, with the food the run transferred ("game_user.transfer_food").
    members = [dict({"id": p.profile["id"], "name": p.profile["name"], "job": 0,
                     "reputation": p.profile["reputation"], "supply": "{world_supply+%d}" % p.profile["supply"],
                     "rank": p.profile["rank"], "experience": p.profile["experience"], "head": p.profile["image"]},
                    **({"official_position": p.profile["offical_position"]} if p.profile["offical_position"] else {}))]
    people = [e for e in p.replies["country.people"]["$default"]["country_people_array"]
              if e.get("army_group_name") == p.profile["army_group_name"]]
    for i, e in enumerate(people):
        members.append(dict({"id": 9101 + i, "name": e["name"], "job": 1 if i == 0 else 2, "reputation": e["reputation"],
                             "supply": 300000 + i * 150000, "rank": e["rank"], "experience": e["experience"],
                             "head": e["head"]}, **({"official_position": e["official_position"]}
                                                    if e.get("official_position") else {})))
    # Once the player has handed the group to a member (by the member's id), that one leads and the
    # player is an ordinary member, in the list and the group's figures alike.
    def handed_to(leader):
        rows = [dict(m) for m in members]
        for m in rows:
            if m["id"] == leader:
                m["job"] = 0
            elif m["id"] == p.profile["id"]:
                m["job"] = 2
        return {"total_page": 1, "army_group_members_array": rows}
    info = p.replies["army_group.info"]
    p.replies["army_group.memberlist"] = {
        "$by_world": "army_leader",
        "$cases": {str(m["id"]): handed_to(m["id"]) for m in members[1:]},
        "$default": {"total_page": 1, "army_group_members_array": members}}
    p.replies["army_group.info"] = {
        "$by_world": "army_leader",
        "$cases": {str(m["id"]): dict(info, commander=m["name"]) for m in members[1:]},
        "$default": info}
    p.replies["army_group.applicantlist"] = {"total_page": 1, "army_group_applicants_array": [
        dict({"applicant_id": 9201 + i, "name": name, "experience": 20000 - i * 5000, "rank": 10 + i * 10,
              "reputation": 1500 - i * 400}, **({"job": 40} if i == 0 else {}))
        for i, name in enumerate(["关兴", "张苞", "廖化"])]}
    for cmd in ("modify_anno", "kick_away", "set_vice", "fire_vice", "approve", "quit", "dismiss", "apply"):
        p.replies["army_group." + cmd] = {}
    p.replies["army_group.change"] = {"$reply": {}, "$world": {"army_leader": "target_id"}}
    p.replies["army_group.dispatch_food"] = {"$reply": {}, "$world": {"army_allots": 1}}
    p.replies["army_group.create"] = {"id": 302, "army_group_name": "{role_name}的军团"}


def add_activities(p, cat):
    """The activities window: three events (one whose reward waits, one finished, one running
    without a take), their details, and the rewards of a take."""
    events = [{"id": 1, "type": "1", "status": 2}, {"id": 2, "type": "2", "status": 1},
              {"id": 3, "type": "3", "status": 0}]
    p.replies["activity.list"] = {"activities_array": events}
    # The daily gift's words and its take name the same things, as the catalogue calls them.
    food, silver = 910, 950
    food_name, silver_name = cat.props[food]["name"], cat.props[silver]["name"]
    daily = {"name": "每日登录", "detail": "每日登录游戏即可领取一份%s与%s。" % (food_name, silver_name),
             "gift": "%s×5000，%s×100" % (food_name, silver_name), "type": 1}
    details = {
        "1": daily,
        "2": {"name": "首次充值", "detail": "首次充值任意金额，即送黄金宝箱一个。", "gift": "黄金宝箱×1", "type": 1},
        "3": {"name": "攻城掠地", "detail": "活动期间攻下城池最多的国家，全体国民得赏。", "gift": "按国家排名发放", "type": 10},
    }
    p.replies["activity.detail"] = {"$by": "id", "$cases": details, "$default": details["1"]}
    p.replies["activity.join_activity"] = {"giftArray": [{"id": food, "quantity": 5000, "type": 30},
                                                         {"id": silver, "quantity": 100, "type": 30}]}


def add_auction_trade(p, cat):
    """The auction dialogs: bids accepted, two own listings (a prop and a piece) at fee rate 2, take-backs, price
    suggestions and sales accepted."""
    eid = cat.equipment_of(10, 30)
    # A bid holds the gold bid until another outbids it: the script bids 300.
    p.replies["user_trade.quote"] = {"fee": 300}
    prop = sorted(pid for pid in cat.props if cat.props[pid]["type"] != "25")[0]
    rec = cat.equipment[eid]
    p.replies["user_trade.my_list"] = {"cost": 2, "tarde_array": [
        {"id": 7001, "good_id": prop, "type": 10, "name": cat.props[prop]["name"], "end_time": now(86400),
         "price": 500, "quantity": 2},
        {"id": 7002, "good_id": 50001, "type": 30, "name": rec["name"], "end_time": now(90000), "price": 800,
         "quantity": 1, "pro3": "%s,5" % rec["image"], "pro2": 4, "pro1": "Lv.%s" % rec["level_demand"]}]}
    p.replies["user_trade.get_back"] = {}
    p.replies["buddy.get_isPrice"] = {"$as": "buddy.isPrice", "$reply": {"price": 120}}
    p.replies["user_trade.add_pro"] = {"fee": 24}
    p.replies["user_trade.add_equip"] = {"fee": 40}
    p.replies["user_trade.resale"] = {"fee": 30}


def add_city_out_dialogs(p, cat):
    """The dialogs of the ground menu outside the capital: a third hero waiting there with the
    soldier type of the first, so that soldiers can move between two of them, the heroes' numbers
    as the server lists them, another player's unit, the supply, the food transfer and an army camp
    of two pages of mandated heroes, one page of members and one of all heroes."""
    capital, _, _, _ = manor_cities(cat, p.country)
    assert 4 in cat.soldiers, "soldier type 4"
    p.hero(2011, cat.swordmen[cat.template(10, 9)], 20, capital, soldier=4, soldiers=300, food=200,
           experience=900)
    waiting = [h for h in p.heroes if h[5] == 20 and h[6] == capital]
    p.replies["city.swordman_list"] = {"swordman_array": [{"id": h[0], "food": h[30], "s_num": h[28]}
                                                          for h in waiting]}
    p.replies["manor.exchangeSolider"] = {"message": ""}
    p.replies["city.sw_info"] = {"level": 12, "kungfu": 70, "intel": 55, "tough": 61, "leadS": 66, "food": 1800,
                                 "skill": int(cat.swordmen[cat.template(15, 1)]["skill"])}
    p.replies["city.supply"] = {}
    p.replies["game_user.transfer_food"] = {"$reply": {}, "$world": {"supply": "+food"}}
    p.replies["city.to_army_camp"] = {"total_swordman_num": 9, "total_swordman_mandted_num": 4,
                                      "total_troops_num": 7200, "total_troops_mandated_num": 2600}
    owners = ["张飞燕", "关云岚", "赵子玉"]
    pages = {}
    for page in (1, 2):
        rows = []
        for i in range(3 if page == 1 else 1):
            t = cat.swordmen[cat.template(10, 6 + i + (page - 1) * 3)]
            rows.append({"id": 3100 + page * 10 + i, "name": t["name"], "image": t["image"], "user": owners[i],
                         "sNum": 400 + 100 * i, "physical": 900, "food": 1500, "remain": 3600 * (i + 1) + 125})
        pages[str(page)] = {"total_page": 2, "sw_array": rows}
    p.replies["city.army_mandated"] = {"$by": "page_no", "$cases": pages, "$default": pages["1"]}
    # The camp's header counts the mandated heroes and troops of its pages, and each member's row his own.
    mandated = [r for page in pages.values() for r in page["sw_array"]]
    camp = p.replies["city.to_army_camp"]
    camp["total_swordman_mandted_num"] = len(mandated)
    camp["total_troops_mandated_num"] = sum(r["sNum"] for r in mandated)
    p.replies["city.army_member"] = {"total_page": 1, "members_array": [
        {"id": 801 + i, "name": n, "head": ("male1", "female1")[i % 2], "sol_num": 3000 - 500 * i,
         "mandated_num": sum(1 for r in mandated if r["user"] == n), "all_num": 3} for i, n in enumerate(owners)]}
    # All the camp's heroes: the player's own waiting there and the mandated ones of the members,
    # which the header counts.
    every = [{"id": h[0], "name": h[2], "image": h[3], "swordman_id": h[1], "user": p.profile["name"],
              "sNum": h[28], "physical": h[9], "food": h[30]} for h in waiting]
    every += [{"id": r["id"], "name": r["name"], "image": r["image"], "swordman_id": int(r["image"]), "user": r["user"],
               "sNum": r["sNum"], "physical": r["physical"], "food": r["food"]} for r in mandated]

    def paged(rows, per=4):   # four rows a page, as the camp's list shows them
        pages = [rows[i:i + per] for i in range(0, len(rows), per)] or [[]]
        cases = {str(n + 1): {"total_page": len(pages), "sw_array": page} for n, page in enumerate(pages)}
        return {"$by": "page_no", "$cases": cases, "$default": cases["1"]}
    p.replies["city.army_all"] = paged(every)

    def header(rows):
        return dict(camp, total_swordman_num=len(rows), total_troops_num=sum(r["sNum"] for r in rows))
    p.replies["city.to_army_camp"] = header(every)
    # Heroes of the capital sent marching ("sw_ids", in any order) have left its lists for the run.
    gone = {}
    for n in range(1, len(waiting) + 1):
        for sent in itertools.permutations([h[0] for h in waiting], n):
            gone[",".join(str(i) for i in sent)] = set(sent)

    def without(reply, key, sent):
        return dict(reply, **{key: [r for r in reply[key] if r["id"] not in sent]})
    p.replies["city.army_all"] = {"$by_world": "marched",
                                  "$cases": {ids: paged([r for r in every if r["id"] not in sent])
                                             for ids, sent in gone.items()},
                                  "$default": p.replies["city.army_all"]}
    for cmd, key in (("city.swordman_list", "swordman_array"),):
        p.replies[cmd] = {"$by_world": "marched", "$cases": {ids: without(p.replies[cmd], key, sent)
                                                            for ids, sent in gone.items()},
                          "$default": p.replies[cmd]}
    p.replies["city.to_army_camp"] = {"$by_world": "marched",
                                      "$cases": {ids: header([r for r in every if r["id"] not in sent])
                                                 for ids, sent in gone.items()},
                                      "$default": p.replies["city.to_army_camp"]}
    # Each hero sent from a city is on the march to the city chosen: the server says so hero by
    # hero (after the step has kept the target), so the hero lists show it marching.
    march = p.replies["user_swordman.to_battle"]
    heroes = {h[0]: h for h in p.heroes}
    sends = {}
    for city in sorted({h[6] for h in p.heroes if h[5] == 20}):
        here = [h[0] for h in p.heroes if h[5] == 20 and h[6] == city]
        for n in range(1, len(here) + 1):
            for sent in itertools.permutations(here, n):
                sends[",".join(str(i) for i in sent)] = dict(march, **{"$pushes": [
                    {"cmd": "system.info", "delay": 0.2 if i == 0 else 0, "params": {
                        "info": "hero_info", "item": "to_battle", "hero_id": hid, "target": "{world_march_target}",
                        "physical": heroes[hid][9], "arriveTime": "{now+600}", "food": heroes[hid][30]}}
                    for i, hid in enumerate(sent)]})
    march["$world"]["march_target"] = "city_id"
    p.replies["user_swordman.to_battle"] = {"$by": "sw_ids", "$cases": sends, "$default": march}


def add_hero_list(p, cat):
    """The hero list and the troops and props pages: a hero in battle beside the others of every
    status, a second grade of two pills and a morale pill, the props used on heroes the other
    blocks leave out, and the replies of withdrawing, reviving, mandating and using props, with
    every pill in the mall."""
    capital, _, _, _ = manor_cities(cat, p.country)
    p.hero(2012, cat.swordmen[cat.template(10, 6)], 40, capital, soldier=1, soldiers=200, food=400,
           experience=900)
    pills = [base + grade for base in (100, 110, 120, 130, 140) for grade in range(3)]
    # A few more stacks only: the bag's pages (twelve stacks each) stay as its script knows them.
    extra = [101, 111, 140, 220, cat.props_of_type(25)[1]]
    for pid in pills + extra:
        assert pid in cat.props, "prop %d" % pid
    have = {r[2] for r in p.props}
    for i, pid in enumerate(extra):
        if pid not in have:
            p.add_prop(pid, 2 + i % 3)
    p.replies["user_swordman.cancel_battle"] = {}
    p.replies["user_swordman.relive_hero_inquiry"] = {"hint": "复活该武将需要花费20黄金，确定复活吗？"}
    p.replies["user_swordman.revive"] = {"$reply": {"need_name": "goldCoin", "need_num": 20}, "$world": {"gold_left": -20}}
    p.replies["user_swordman.mandated"] = {}
    p.replies["user_swordman.mandated_batch"] = {}
    p.replies["user_pro.use_sw_batch"] = {}
    p.replies["user_pro.use_tly"] = {}
    cases = p.replies["mall.signle"]["$cases"]
    for i, pid in enumerate(pills):
        cases[str(pid)] = {"id": 60 + i, "price": 2 + i % 3, "unit": 1}


def add_strengthen(p, cat):
    """Strengthening, advancing and decomposing: an unbound horse of quality 40 at level 9 (sorted
    last, after the bag's other pieces), a step that succeeds with an added value and a trend, the
    advance price and an advance that succeeds, a decomposition that yields stones, and the mall
    offer of the advancing stone (prop 411)."""
    p.bag.append(p.piece(cat.equipment_of(30, 1), quality=40, strengthen=9, extra=1))
    p.replies["equipment_product.strengthen_n"] = {
        "message": "", "add": "kungfu", "addValue": 2, "trend": "horse", "lvl_str": ""}
    p.replies["equipment_product.enhance_inquiry"] = {"message": "", "need_gold": 142, "need_metal": 10}
    p.replies["equipment_product.enhance"] = {"message": "", "add": "", "addValue": 0, "trend": "", "lvl_str": ""}
    p.replies["equipment_product.decompose_batch"] = {"message": "", "metal_sum": 23}
    stone = 411
    assert stone in cat.props
    p.replies["mall.signle"]["$cases"][str(stone)] = {"id": 42, "price": 10, "unit": 1}


def add_recruit_hall(p, cat):
    """The recruit hall: an ordinary candidate waiting at entry, a famous one from a copper draw,
    a quick run of prop draws that stops at its third (famous) hero, the take, and the recruiting
    odds among the help texts (id 4)."""
    famous = cat.swordmen[12]
    assert famous["level"] == "15" and 300 in cat.props, "template 12 of grade 15 and prop 300"
    have = {r[2] for r in p.props}
    if 300 not in have:
        p.add_prop(300, 5)

    def ordinary(cid, name, image, kungfu):
        return {"id": cid, "name": name, "image": image, "leadership": 46, "kungfu": kungfu, "tough": 41,
                "intell": 38, "infantry_trend": 3, "horse_trend": 2, "engineer_trend": 1, "politic_trend": 2,
                "characters": 10, "life": 0}

    drawn = {"id": 9102, "base_id": int(famous["id"])}
    p.replies["user_swordman.last_cry_out"] = dict(ordinary(9101, "石敢当", "male3", 50), captured_num=0)
    p.replies["user_swordman.cry_out"] = {
        "$by": "consume",
        "$cases": {"1": drawn,
                   "3": {"$sequence": [ordinary(9103, "林长风", "male5", 47), ordinary(9104, "苏小荷", "female1", 44),
                                       {"id": 9105, "base_id": int(famous["id"])}]}},
        "$default": {"message": "招贤方式不对"}}
    # The take names the candidate asked for by id: an ordinary one is a hero of the lowest grade with
    # the candidate's own name, head and figures, a famous one its template's hero.
    plain = cat.swordmen[min(t for t, r in cat.swordmen.items() if r["level"] == "10")]
    candidates = [p.replies["user_swordman.last_cry_out"]] + p.replies["user_swordman.cry_out"]["$cases"]["3"]["$sequence"][:2]
    taken = {}
    for n, c in enumerate(candidates + [drawn, {"id": 9105, "base_id": int(famous["id"])}]):
        template = famous if "base_id" in c else dict(plain, **{k: str(c[k]) for k in (
            "name", "image", "leadership", "kungfu", "tough", "intell", "characters", "infantry_trend",
            "horse_trend", "engineer_trend", "politic_trend")})
        hero = p.hero(2013 + n, template, 10, 0)
        p.heroes.remove(hero)
        taken[str(c["id"])] = {"hero": ",".join(str(v) for v in hero)}
    # A candidate taken is the player's hero: the hall has nobody waiting when the run comes back.
    p.replies["user_swordman.confirm_recru"] = {
        "$by": "id", "$cases": {k: {"$reply": v, "$world": {
            "recruited": "id", "recruited_hero": {"$split": "id", "$each": {k: "0!" + v["hero"]}}}}
            for k, v in taken.items()},
        "$default": {"message": "该武将已离开"}}
    waiting = p.replies["user_swordman.last_cry_out"]
    p.replies["user_swordman.last_cry_out"] = {
        "$by_world": "recruited", "$cases": {k: {"captured_num": waiting["captured_num"]} for k in taken},
        "$default": waiting}
    p.replies["help.help_detail"]["$cases"]["4"] = {
        "title": "招贤概率", "content": "普通武将：90%\n大师级武将：8%\n名将：2%"}


def add_mall(p, cat):
    """The mall and recharge: fourteen props (two pages) and three equipment pieces on sale, nine
    skill books for soul points (the sample player holds 500), purchases accepted (an equipment
    purchase names its new piece), the recharge products without a limit, below it and at it, the
    purchase wish, and the pay push that credits the second product's gold and gift."""
    props = sorted(pid for pid in cat.props if cat.props[pid]["type"] not in ("25", "20"))[:14]
    p.profile["soul"] = 500
    goods = [{"goods_id": pid, "price": 5 + i, "unit": 1 if i % 2 == 0 else 2, "id": 500 + i}
             for i, pid in enumerate(props)]
    pieces = [cat.equipment_of(kind, 1) for kind in (10, 15, 30)]
    equipment = [{"goods_id": eid, "price": 100 + 10 * i, "unit": 1, "id": 600 + i} for i, eid in enumerate(pieces)]
    p.replies["mall.list"] = {"$by": "type", "$cases": {
        "10": {"$as": "mall.list10", "$reply": {"goods_array": goods}},
        "30": {"$as": "mall.list30", "$reply": {"goods_array": equipment}}}}
    # What a purchase costs stays spent for the run: the pay push below counts from what is left.
    def paid(good):
        return {"gold_left" if good["unit"] == 1 else "silver_left": "-quantity*%d" % good["price"]}
    buys = {str(g["id"]): {"$reply": {"message": ""}, "$world": paid(g)} for g in goods}
    buys.update({str(g["id"]): {"$reply": {"message": "", "epIds": str(60001 + i)}, "$world": paid(g)}
                 for i, g in enumerate(equipment)})
    p.replies["mall.buy"] = {"$by": "id", "$cases": buys, "$default": p.replies["mall.buy"]}
    skills = sorted(pid for pid in cat.props if cat.props[pid]["type"] == "25")
    offers = [pid for pid in skills if pid not in MALL_SKILLS_DRAWN_ELSEWHERE][:9]
    p.replies["user_swordman.skill_list"] = {"skill_array": [{"pro_id": pid, "price": 100 + 20 * i}
                                                             for i, pid in enumerate(offers)]}
    p.replies["user_swordman.buy_skill"] = {"message": ""}
    p.replies["product.list"] = {"goods_array": [
        {"inner_id": "com.vesk.gold.60", "price": "6", "quantity": 60, "gift_nums": 0, "limit": 0, "bought": 0},
        {"inner_id": "com.vesk.gold.300", "price": "30", "quantity": 300, "gift_nums": 30, "limit": 3, "bought": 1},
        {"inner_id": "com.vesk.gold.980", "price": "98", "quantity": 980, "gift_nums": 120, "limit": 1,
         "bought": 1}]}
    p.replies["product.buy_wish"] = {}
    # A payment made elsewhere buys the second product: its gold and its gift on what the run left.
    bought = p.replies["product.list"]["goods_array"][1]
    p.pushes["pay_success"] = lambda q: {"cmd": "system.info", "params": {
        "info": "ANDROID_PAY_SUCCE",
        "gold_coin": "{world_gold_left+%d}" % (q.profile["gold"] + bought["quantity"] + bought["gift_nums"]),
        "silver_coin": "{world_silver_left+%d}" % q.profile["silver"]}}


# Skill pictures that the hero pages' block draws; the mall offers others.
MALL_SKILLS_DRAWN_ELSEWHERE = (701, 703, 705, 760, 763)


def add_sciences(p, cat):
    """The sciences page: a full row (the hero science at its top level 11, so the hero limit of 12
    holds the sample's twelve heroes), a gold-priced row (the manor science at level 8), copper
    rows for the rest, and upgrades accepted."""
    p.profile["leasshipS"] = 11
    p.profile["createiveS"] = 8
    # The server decides: a science at its top level is refused ("science_type" is the row + 1).
    p.replies["game_user.science"] = {"$by": "science_type", "$cases": {"1": {"message": "该科技已达最高等级"}},
                                      "$default": {}}


def add_training_start_and_exchange(p, cat):
    """The training hall's orders accepted (a start, a stop, a collection), and the recruit hall's
    hero exchange offering three famous heroes and a master for 200 soul points, accepted."""
    p.replies["train_swordman.begin_train"] = {}
    p.replies["train_swordman.stop_train"] = {}
    p.replies["train_swordman.get_exp"] = {"$reply": {}, "$world": {"training_taken": 1}}
    offer = [cat.template(20, i) for i in range(3)] + [cat.template(15, 2)]
    p.replies["user_swordman.exchange_base"] = {
        "need_soul": 200, "open_day": 12, "base_ids": ",".join(str(t) for t in sorted(offer, reverse=True)),
        "txt1": "每次兑换消耗200将魂", "txt2": "开服满7天后开放兑换"}
    p.replies["user_swordman.confirm_exchange"] = {}


def hero_experience(p, level):
    """The least experience of a hero level, as the client reckons it: level n to n + 1 takes
    (n - 1)^2 * 100 plus item 10 of the tuning."""
    addend = int(p.profile["client_params"].split(",")[10])
    return sum((k - 1) ** 2 * 100 + addend for k in range(1, level + 1))


def foreign_hero(p, cat, hid, template_id, name, image, level, stats=None):
    """The HeroRecord of another player's hero: its own id, name, picture and level, and the
    figures its listing shows (leadership, kungfu, tough, intell) where it has one."""
    t = dict(cat.swordmen[template_id], name=name, image=image)
    if stats:
        t.update({k: str(v) for k, v in stats.items()})
    rec = hero_record(hid, t, 20, 0, experience=hero_experience(p, level))
    return ",".join(str(v) for v in rec)


def add_ranked_heroes(p, cat):
    """The hero window of a ranked hero or a country's commander answers for the hero tapped: the
    ranking pages and the commanders list are the world's word on name, picture, level and figures."""
    ranking = hand_file(cat, "replies", "country.swordman_ranking_list.json")
    grade20 = sorted(t for t, r in cat.swordmen.items() if r["level"] == "20")
    cases = {}
    rows = [e for k in sorted(ranking["$cases"], key=int) for e in ranking["$cases"][k]["swordman_ranking_array"]]
    for i, e in enumerate(rows):
        tid = e.get("swordman_id") or grade20[i % len(grade20)]
        stats = {k: e[k] for k in ("leadership", "kungfu", "tough", "intell")}
        cases[str(e["id"])] = {"heroStr": foreign_hero(p, cat, e["id"], tid, e["name"], e["image"], e["level"], stats)}
    for c in p.replies["country.swordman"]["country_swordman_array"]:
        stats = {k: c[k] for k in ("leadership", "kungfu", "tough", "intell")}
        cases[str(c["id"])] = {"heroStr": foreign_hero(p, cat, c["id"], c["swordman_id"], c["name"], c["image"],
                                                       c["level"], stats)}
    p.replies["user_swordman.base_info"] = {"$by": "id", "$cases": cases, "$default": {"message": "查无此武将"}}


def add_arena(p, cat):
    """The arena: the top list (its first eight, in order) and the four opponents just above the
    player's place 36 in the console are one table of entries, each with heroes of its own
    ("compete.opp_details" by the entry's id); the console's logs name its opponents."""
    def entry(eid, name, head, country, rank, reputation, power, level, group=None):
        e = {"id": eid, "head": head, "name": name, "country_id": country, "rank": rank,
             "reputation": reputation, "power": power, "level": level}
        if group:
            e["army_group_name"] = group
        return e

    top = [entry(5000, "马超", "male1", 1, 10, 9000, 52000, 60, "龙骧军"),
           entry(5001, "黄忠", "male2", 3, 20, 8400, 48900, 58, "虎贲营"),
           entry(5002, "典韦", "male3", 5, 23, 7800, 45800, 56),
           entry(5003, "许褚", "male4", 1, 27, 7200, 42700, 54, "虎贲营"),
           entry(5004, "赵云", "male5", 3, 30, 6600, 39600, 52, "龙骧军"),
           entry(5005, "关羽", "male6", 5, 40, 6000, 36500, 50),
           entry(5006, "张飞", "male7", 1, 50, 5400, 33400, 48, "龙骧军"),
           entry(5007, "曹操", "male8", 3, 60, 4800, 30300, 46, "虎贲营")]
    near = [entry(4876, "孙策", "male3", 3, 27, 3000, 21000, 40),
            entry(4877, "周瑜", "male5", 3, 23, 2900, 20500, 39),
            entry(4878, "貂蝉", "female2", 6, 20, 2800, 20000, 38),
            entry(4879, "吕布", "male8", 5, 20, 2700, 19500, 37)]
    p.replies["compete.top_list"] = {"user_list": top}
    places = (32, 33, 34, 35)
    first, second, third, fourth = (e["name"] for e in near)   # places 32 to 35
    # The run's fights and bought attempts count in: each challenge uses an attempt and is won (the
    # sample's fights are), each purchase adds one; the player's own log tells of each fight, newest first.
    # A fight won against one above takes that one's place, who steps down to the player's 36; the
    # newest row of the player's own log names it. (The run keeps the last one beaten.)
    def status(fights, beaten=None):
        won = [{"row": "你挑战获胜，获得 银两 ×500 声望 ×20"}] * fights
        mine = 36
        if beaten is not None:
            mine = places[near.index(beaten)]
            won[0] = {"row": "你击败了 %s，排名升至第 %d 名，获得 银两 ×500 声望 ×20" % (beaten["name"], mine)}
        return {
            "times": "{world_arena_times+5}", "win_times": "{world_arena_won+12}", "ranking": mine, "gift": 800,
            "cold_time": 3725, "buy_times": "{world_arena_bought+1}",
            "user_list": [dict({k: e[k] for k in ("id", "head", "name", "country_id")},
                               ranking=36 if e is beaten else place)
                          for e, place in zip(near, places)],
            "logsfso": {
                "log_system": [{"row": "%s 挑战 %s 失败" % (fourth, first)},
                               {"row": "%s 挑战 %s 失败" % (third, second)}, {"row": "%s 连胜 5 场" % first}],
                # The one the player passed now stands below and challenges back.
                "log_person": won + [{"row": "你击败了 张辽，排名升至第 36 名"}, {"row": "张辽 挑战你失败"}]}}
    def after(fights):
        return {"$by_world": "arena_beaten", "$cases": {str(e["id"]): status(fights, e) for e in near},
                "$default": status(fights)}
    p.replies["compete.status"] = {"$by_world": "arena_won",
                                   "$cases": dict({"0": status(0)}, **{str(n): after(n) for n in range(1, 5)}),
                                   "$default": after(5)}
    # The next attempt costs two gold more than the last (the console asks (bought + 1) * 2, the
    # sample having bought one), and what it costs stays spent for the run's payments.
    def buy(bought):
        return {"$reply": {}, "$world": {"arena_times": 1, "arena_bought": 1, "gold_left": -(bought + 2) * 2}}
    p.replies["compete.buy"] = {"$by_world": "arena_bought", "$cases": {str(n): buy(n) for n in range(10)},
                                "$default": buy(10)}
    own = {h[1] for h in p.heroes}
    grade15 = sorted(t for t, r in cat.swordmen.items() if r["level"] == "15" and t not in own)
    cases = {}
    for i, e in enumerate(top + near):
        heroes = []
        for j in range(2 + i % 2):
            t = cat.swordmen[grade15[(i * 3 + j) % len(grade15)]]
            heroes.append({"heroStr": foreign_hero(p, cat, 60000 + i * 10 + j, int(t["id"]), t["name"], t["image"],
                                                   max(1, e["level"] - 2 * j))})
        cases[str(e["id"])] = {"cs_array": heroes}
    p.replies["compete.opp_details"] = {"$by": "id", "$cases": cases, "$default": {"message": "查无此人"}}


def add_auction_pieces(p, cat):
    """A listed piece's dialog shows the piece of its row: "user_swordman.ep_info" by the piece id
    gives the row's equipment, quality (its frame) and strengthen mark; a purchase costs the
    listing's price."""
    def rows(reply):
        if "$by" in reply:
            for case in list(reply["$cases"].values()) + [reply.get("$default", {})]:
                yield from rows(case)
        else:
            yield from reply.get("tarde_array", [])

    by_look = {(r["name"], r["image"], r["level_demand"]): e for e, r in sorted(cat.equipment.items(), reverse=True)}
    pieces, prices = {}, {}
    for cmd in ("user_trade.pricing_list", "user_trade.list", "user_trade.my_list"):
        for row in rows(p.replies[cmd]):
            if cmd == "user_trade.list":
                prices[str(row["id"])] = {"fee": row["price"]}
            if row["type"] != 30:
                continue
            image, mark = row["pro3"].split(",")
            eid = by_look[(row["name"], image, row["pro1"][len("Lv."):])]
            q = row["pro2"]
            record = [row["good_id"], eid, q, q + 1, q, q, q, 1 if q >= 3 else 0, 0, 0, 1 if q >= 4 else 0,
                      int(mark), 0, 1, 1, 1, 1, 1, 0, 0, 0, 0]
            pieces[str(row["good_id"])] = {"ep_str": "$".join(str(f) for f in record)}
    p.replies["user_swordman.ep_info"] = {"$by": "ep_id", "$cases": pieces, "$default": {"message": "该物品已下架"}}
    p.replies["user_trade.buy"] = {"$by": "ut_id", "$cases": prices, "$default": {"message": "该物品已下架"}}


def hero_level(p, experience):
    """The hero level of an experience, as the client reckons it (see hero_experience)."""
    level = 1
    while hero_experience(p, level + 1) <= experience:
        level += 1
    return level


def selection_power(p, cat, h, soldier):
    """A hero's power as the fight's hero selection shows it: the most soldiers he leads (leadership
    times 20 plus kungfu times item 8 of the tuning, times 10 when that is 1 or less) of the type, by
    its attack and his kungfu, intelligence and toughness with what he wears, cut to a whole number."""
    worn = [f.split("$") for f in h[34:38] if f]

    def total(own, first):   # own value, the worn pieces' first and second values
        return int(own) + sum(int(w[first]) + int(w[first + 11]) for w in worn)
    lead, kung, tough, intell = total(h[11], 3), total(h[12], 4), total(h[13], 5), total(h[14], 6)
    rate = int(p.profile["client_params"].split(",")[8])
    troops = lead * 20 + kung * rate * 10 if rate <= 1 else lead * 20 + kung * rate
    a = float(troops) * int(cat.soldiers[soldier]["attack"]) if troops > 0 else 0.0
    return int(a * (1 + kung / 200.0 + intell / 400.0 + tough / 400.0) / 100)


def add_team_rooms(p, cat):
    """The rooms of the north fight and the world boss: a team just made holds only the player, its
    heroes as its own records give them; once the run has fought a challenge, two players of the own
    country have joined. A hero
    text is name, template (its colour), soldier type, level and strength, here its soldiers."""
    def hero_text(name, template, soldier, level, soldiers):
        return "%s,%d,%s,%d,%d" % (name, template, cat.soldiers[soldier]["name"], level, soldiers)

    # An own hero counts in the room with the power the hero selection shows for him and his type.
    mine = [h for h in p.heroes if h[5] == 20 and h[27]][:2]
    me = {"name": "{role_name}", "country_id": "{country_id}", "id": "{role_id}",
          "hero": "|".join(hero_text(h[2], h[1], h[27], hero_level(p, h[10]), selection_power(p, cat, h, h[27]))
                           for h in mine)}
    own = {h[1] for h in p.heroes}
    # From the far end of the grade, so the arena's entries keep other heroes.
    others = [t for t in sorted(cat.swordmen, reverse=True) if t not in own and cat.swordmen[t]["level"] == "15"]
    people = p.replies["country.people"]["$default"]["country_people_array"][:2]
    allies = []
    for i, person in enumerate(people):
        heroes = []
        for j in range(3 - i):
            t = cat.swordmen[others[i * 3 + j]]
            heroes.append(hero_text(t["name"], int(t["id"]), (4, 1, 7)[j], 40 - 5 * i - j, 900 - 100 * j))
        allies.append({"name": person["name"], "country_id": p.country, "id": person["id"], "hero": "|".join(heroes)})

    def power(members):
        return sum(int(h.split(",")[4]) for m in members for h in m["hero"].split("|") if h)

    # The lobby's attempts: what the run bought and fought counts in, in the lobby and the room alike.
    north_list = hand_file(cat, "replies", "northfight.get_team_list.json")["$cases"]["1"]
    for cmd, extra in (("northfight", {"clear_cost": 20, "level": 20, "can_buy_times": north_list["can_buy_times"],
                                      "times": north_list["times"], "price": north_list["price"], "cold_time": 3725,
                                      "allow_inviting": False}),
                       ("bossfight", {"allow_inviting": True})):
        team = {"remove_cost": 500, "id": 701 if cmd == "northfight" else 702}

        def room(own, own_power, allies_power):
            return {"$by_world": cmd + "_fights",
                    "$cases": {"0": dict(team, power=own_power, mem_list=[own], **extra)},
                    "$default": dict(team, power=allies_power, mem_list=[own] + allies, **extra)}
        # Once the selection is confirmed, the room holds the heroes ticked there with the troop
        # types chosen ("rlt_str": hero id, soldier type and tactic of each, the tactic unseen here),
        # and the team's power is the sum of their powers as the selection showed them.
        chosen = dict(me, hero="{world_%s_team}" % cmd)
        p.replies[cmd + ".get_team_detials"] = {
            "$by_world": cmd + "_team",
            "$cases": {"0": room(me, power([me]), power([me] + allies))},
            "$default": room(chosen, "{world_%s_power}" % cmd, "{world_%s_power+%d}" % (cmd, power(allies)))}
        p.replies[cmd + ".organize"] = {"$reply": {}, "$world": {
            cmd + "_team": {"$split": "rlt_str", "$join": "|", "$each": {
                "%d!%d" % (h[0], s): hero_text(h[2], h[1], s, hero_level(p, h[10]), selection_power(p, cat, h, s))
                for h in p.heroes for s in sorted(cat.soldiers)}},
            cmd + "_power": {"$split": "rlt_str", "$each": {
                "%d!%d" % (h[0], s): selection_power(p, cat, h, s) for h in p.heroes for s in sorted(cat.soldiers)}}}}


BLOCKS = [add_profile, add_army_group, add_cities, add_manors, add_props, add_bag, add_heroes, add_training,
          add_mails, add_friends, add_country, add_workshop, add_help, add_auction, add_march, add_hero_window,
          add_player_card, add_activities, add_auction_trade, add_city_out_dialogs, add_hero_list, add_army_window, add_strengthen, add_recruit_hall, add_mall, add_sciences,
          add_training_start_and_exchange, add_country_ranking, add_person_cards, add_ranked_heroes, add_arena, add_auction_pieces,
          add_team_rooms, add_captives, add_battles, add_auction_memory]


# ---------------------------------------------------------------------------------------------
# Checks of the built player against the catalogues

def fields(text, sep):
    return [] if text == "" else text.split(sep)


def check_player(p, cat):
    problems = []
    known = set(cat.cities)
    for r in p.city_status:
        if r[0] not in known:
            problems.append("city_status: unknown city %s" % r[0])
    for r in p.props:
        if r[2] not in cat.props:
            problems.append("user_pro: unknown prop %s" % r[2])

    def check_piece(piece, where):
        if len(piece) != 22:
            problems.append("%s: piece of %d fields" % (where, len(piece)))
        elif int(piece[1]) not in cat.equipment:
            problems.append("%s: unknown equipment %s" % (where, piece[1]))

    for piece in p.bag:
        check_piece(piece, "equipment_product")
    ids = [piece[0] for piece in p.bag]
    hero_cities = set()
    for h in p.heroes:
        where = "hero %s" % h[0]
        if len(h) not in (40, 41, 42):
            problems.append("%s: %d fields" % (where, len(h)))
            continue
        if h[1] not in cat.swordmen:
            problems.append("%s: unknown template %s" % (where, h[1]))
        for c in (h[6], h[7]):
            if c and c not in known:
                problems.append("%s: unknown city %s" % (where, c))
        if h[27] and h[27] not in cat.soldiers:
            problems.append("%s: unknown soldier type %s" % (where, h[27]))
        if h[16] and h[16] not in cat.props:
            problems.append("%s: unknown skill %s" % (where, h[16]))
        for slot in h[22:27]:
            if slot and int(slot.split("$")[2]) not in cat.props:
                problems.append("%s: unknown prop in a slot" % where)
        for kind, worn in zip((10, 15, 20, 30), h[34:38]):
            if worn:
                piece = worn.split("$")
                check_piece(piece, where)
                if int(piece[1]) in cat.equipment and cat.equipment[int(piece[1])]["type"] != str(kind):
                    problems.append("%s: a piece of kind %s in the slot of kind %d"
                                    % (where, cat.equipment[int(piece[1])]["type"], kind))
                if int(piece[1]) in cat.equipment and int(cat.equipment[int(piece[1])]["level_demand"]) > hero_level(p, h[10]):
                    problems.append("%s: of level %d wears a piece of level %s" % (
                        where, hero_level(p, h[10]), cat.equipment[int(piece[1])]["level_demand"]))
                ids.append(int(piece[0]))
        if h[5] in (20, 30, 40):
            hero_cities.add(h[6])
    if len(ids) != len(set(ids)):
        problems.append("equipment: piece ids repeat")
    if len(hero_cities) < 3:
        problems.append("heroes stand in %d cities, want 3 or more" % len(hero_cities))
    hero_ids = [h[0] for h in p.heroes]
    if len(hero_ids) != len(set(hero_ids)):
        problems.append("heroes: ids repeat")
    for m in p.manors:
        if m[1] not in known:
            problems.append("manor %s: unknown city %s" % (m[0], m[1]))
        if len(m) not in (9, 10):
            problems.append("manor %s: %d fields" % (m[0], len(m)))
    if cat.capital(p.country) not in [m[1] for m in p.manors]:
        problems.append("manors: none in the capital")
    limit = p.profile.get("leasshipS", 0) + 1   # the recruit hall's hero limit
    if len(p.heroes) > limit:
        problems.append("%d heroes over the hero limit %d" % (len(p.heroes), limit))
    # What one screen adds up, another shows as the total; what one row says of a friend, his card says.
    for cmd in ("northfight.get_team_detials", "bossfight.get_team_detials"):
        def rooms(reply):
            if "$cases" not in reply:
                return [reply] if reply else []
            return [r for case in list(reply["$cases"].values()) + [reply.get("$default", {})] for r in rooms(case)]
        # A room of the heroes the selection sent: its text and power are the run's world, which
        # the selection's organize sets from one hero's text and soldiers item by item.
        organize = p.replies.get(cmd.split(".")[0] + ".organize", {}).get("$world", {})
        texts = organize.get(cmd.split(".")[0] + "_team", {}).get("$each", {})
        strengths = organize.get(cmd.split(".")[0] + "_power", {}).get("$each", {})
        for key, text in texts.items():
            if int(text.split(",")[4]) != strengths.get(key):
                problems.append("%s: hero %s of power %s in the room, team power counts %s"
                                % (cmd, key, text.split(",")[4], strengths.get(key)))
        for room in rooms(p.replies.get(cmd, {})):
            chosen = [m for m in room["mem_list"] if m["hero"].startswith("{world_")]
            members = sum(int(h.split(",")[4]) for m in room["mem_list"] if m not in chosen
                          for h in m["hero"].split("|") if h)
            shown = room["power"]
            if chosen:   # "{world_X_power}" or "{world_X_power+N}": the chosen heroes' powers and N
                offset = str(shown).rstrip("}").split("+")
                shown = int(offset[1]) if len(offset) > 1 else 0
            if shown != members:
                problems.append("%s: team power %s, its members' powers %d" % (cmd, room["power"], members))
    cards = p.replies.get("game_user.get_info_by_name", {}).get("$cases", {})
    for step in p.replies.get("buddy.list", {}).get("$sequence", []):
        for e in step["buddy_list"]:
            if e["name"] in cards and cards[e["name"]]["experi"] != e["experience"]:
                problems.append("buddy.list: %s of experience %d, %d on his card"
                                % (e["name"], e["experience"], cards[e["name"]]["experi"]))
    if p.country == COUNTRY:
        problems += country_disagreements(p, cat)
        problems += post_and_level_disagreements(p, cat)
        problems += chat_room_disagreements(p, cat)
    for t in p.replies.get("train_swordman.list", {}).get("$cases", {}).get("0", {}).get("ts_array", []):
        if t["id"] not in hero_ids:
            problems.append("train_swordman.list: unknown hero %s" % t["id"])
    return problems


def country_disagreements(p, cat):
    """Every player the world names is of one country in every list that tells it: the rankings,
    the emperors, the arena, the chat, the cards and the own country's people."""
    ids = {name: cid for cid, name in COUNTRY_NAMES.items()}
    told = {}   # name -> {country id: where}

    def tell(name, country, where):
        country = ids.get(country, country)
        told.setdefault(name, {}).setdefault(country, where)

    def rows(reply, key):
        if "$cases" not in reply:
            return reply.get(key, [])
        return [r for case in list(reply["$cases"].values()) + [reply.get("$default", {})] for r in rows(case, key)]

    def reply(cmd):
        return p.replies[cmd] if cmd in p.replies else hand_file(cat, "replies", cmd + ".json")

    tell(p.profile["name"], p.country, "the own profile")
    for cmd, key, name, country in (("country.game_user", "gameuser_ranking_array", "name", "country_name"),
                                    ("country.swordman_ranking_list", "swordman_ranking_array", "owner", "country_name"),
                                    ("country.army_group", "armygroup_ranking_array", "commander_name", "country_id"),
                                    ("country.country_ranking_list", "country_ranking_array", "king_name", "countryId"),
                                    ("compete.top_list", "user_list", "name", "country_id"),
                                    ("compete.status", "user_list", "name", "country_id")):
        for r in rows(reply(cmd), key):
            if name in r:
                tell(r[name], r[country], cmd)
    for r in rows(p.replies["country.people"], "country_people_array"):
        tell(r["name"], p.country, "country.people")
    for e in hand_file(cat, "chat_players.json")["players"]:
        tell(e["nick_name"], e["country_id"], "chat_players")
    for name, c in p.replies["game_user.get_info_by_name"]["$cases"].items():
        tell(name, c["country"], "game_user.get_info_by_name")
    return ["%s is of %s" % (name, " and of ".join("%s in %s" % (COUNTRY_NAMES.get(c, c), where)
                                                  for c, where in sorted(by.items(), key=str)))
            for name, by in sorted(told.items()) if len(by) > 1]


def reply_rows(reply, key):
    """The rows under `key` of a reply and of each of its cases."""
    if "$cases" not in reply:
        return reply.get(key, [])
    return [r for case in list(reply["$cases"].values()) + [reply.get("$default", {})] for r in reply_rows(case, key)]


def post_and_level_disagreements(p, cat):
    """Every player the world names holds one post and has one experience (his level) in every list
    that tells them, and a post of the own country has one holder."""
    posts, levels = {}, {}   # name -> {value: where}
    holders = {}             # post of the own country -> {name: where}
    own = COUNTRY_NAMES[p.country]

    def tell(name, post, experience, where, country=own):
        if post is not None:
            posts.setdefault(name, {}).setdefault(post, where)
            if post and country in (own, p.country):
                holders.setdefault(post, {}).setdefault(name, where)
        if experience is not None:
            levels.setdefault(name, {}).setdefault(experience, where)

    tell(p.profile["name"], p.profile["offical_position"], p.profile["experience"], "the own profile")
    for e in ranked_players(cat):
        tell(e["name"], e.get("offical", 0), e["experience"], "country.game_user", e["country_name"])
    for e in reply_rows(p.replies["country.people"], "country_people_array"):
        tell(e["name"], e.get("official_position", 0), e["experience"], "country.people")
    for e in reply_rows(p.replies["country.position"], "country_position_array"):
        tell(e["name"], e["position"], None, "country.position")
    for e in reply_rows(p.replies["army_group.memberlist"], "army_group_members_array"):
        tell(e["name"], e.get("official_position", 0), e["experience"], "army_group.memberlist")
    for name, c in p.replies["game_user.get_info_by_name"]["$cases"].items():
        tell(name, c["offical_position"], c["experi"], "game_user.get_info_by_name", c["country"])

    def told(by):
        return " and ".join("%s in %s" % (v, where) for v, where in sorted(by.items(), key=str))

    return (["%s holds post %s" % (name, told(by)) for name, by in sorted(posts.items()) if len(by) > 1] +
            ["%s has experience %s" % (name, told(by)) for name, by in sorted(levels.items()) if len(by) > 1] +
            ["post %s of %s is held by %s" % (post, own, told(by)) for post, by in sorted(holders.items()) if len(by) > 1])


def chat_room_disagreements(p, cat):
    """A chat player speaks in a country's room only of that country, in the own army group's room
    only as one of its members by his card."""
    problems = []
    cards = p.replies["game_user.get_info_by_name"]["$cases"]
    army_room = "Army%d" % p.profile["army_group_id"]
    for e in hand_file(cat, "chat_players.json")["players"]:
        name = e["nick_name"]
        for room in e["rooms"]:
            if room.startswith("Country") and room != "Country%d" % e["country_id"]:
                problems.append("chat_players: %s of %s speaks in %s" % (name, COUNTRY_NAMES.get(e["country_id"]), room))
            if room == army_room and cards.get(name, {}).get("army_group_name") != p.profile["army_group_name"]:
                problems.append("chat_players: %s speaks in %s, his card's army group is %s"
                                % (name, room, cards.get(name, {}).get("army_group_name")))
    return problems


# ---------------------------------------------------------------------------------------------

def build(cat, country=COUNTRY):
    p = Player(country)
    for block in BLOCKS:
        block(p, cat)
    return p


def to_json(obj):
    return (json.dumps(obj, ensure_ascii=False, indent=2) + "\n").encode("utf-8")


# The keys of a role made on the server that follow its country: its manors and its heroes stand
# in that country's cities.
NEW_ROLE_KEYS = ("manors", "heros")


def outputs(p, others):
    """File name under devserver/ -> bytes; `others`: the same player built in each country."""
    # The hero the run recruits joins the sample's state: the world value is "0!" and his record,
    # standing for the last record's closing 0, so a run that recruits nobody sends the state as it is.
    state = p.state()
    assert state["heros"].endswith(",0")
    state["heros"] = state["heros"][:-1] + "{world_recruited_hero}"
    files = {"player_state.json": to_json(state)}
    new_roles = {}
    for other in others:
        state = other.state()
        new_roles[str(other.country)] = {k: state[k] for k in NEW_ROLE_KEYS}
    files["new_roles.json"] = to_json(new_roles)
    for cmd, reply in sorted(p.replies.items()):
        files["replies/%s.json" % cmd] = to_json(reply)
    for name, make in sorted(p.pushes.items()):
        files["pushes/%s.json" % name] = to_json(make(p))
    return files


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--resources", default=os.path.join(here, "..", "..", "Resources"))
    ap.add_argument("--check", action="store_true",
                    help="compare the files on disk with what would be written, and check the ids")
    args = ap.parse_args()
    resources = os.path.normpath(args.resources)

    cat = Catalogues(resources)
    try:
        p = build(cat)
        others = [build(cat, country) for country in sorted(gen_catalogues.CAPITALS)]
    except (AssertionError, KeyError, ValueError) as e:
        # A block asked the catalogues for something they no longer hold.
        print("problem: the catalogues lack what the sample player needs: %s" % e, file=sys.stderr)
        return 1
    problems = check_player(p, cat)
    for other in others:
        problems += ["country %d: %s" % (other.country, m) for m in check_player(other, cat)]
    files = outputs(p, others)
    base = os.path.join(resources, "devserver")
    for name, data in files.items():
        path = os.path.join(base, name)
        if args.check:
            try:
                with open(path, "rb") as f:
                    on_disk = f.read()
            except OSError:
                on_disk = None
            if on_disk != data:
                problems.append("%s differs from what tools/gen_data/gen_player.py writes" % path)
        elif not problems:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    for msg in problems:
        print("problem:", msg, file=sys.stderr)
    if not args.check and not problems:
        print("sample player: %d heroes, %d manors, %d prop stacks, %d pieces in the bag; %d reply files"
              % (len(p.heroes), len(p.manors), len(p.props), len(p.bag), len(p.replies)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
