#!/usr/bin/env python3
"""The sample player's generator in check mode: the shipped files pass, and each kind of drift
(a hand edit, a file left out, a catalogue that lost an id the sample names) is reported."""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = os.path.join(SOURCE, "tools", "gen_data", "gen_player.py")


def run(resources, *extra):
    r = subprocess.run([sys.executable, GENERATOR, "--resources", resources] + list(extra),
                       capture_output=True, text=True)
    return r.returncode, r.stderr


def drop_record(path, tag, record_id):
    """Removes the catalogue record whose <id> is record_id."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    start = text.index("<id>%d</id>" % record_id)
    begin = text.rindex("<%s>" % tag, 0, start)
    end = text.index("</%s>" % tag, start) + len("</%s>" % tag)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text[:begin] + text[end:])


class GenPlayerCheck(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="gen_player_")
        self.res = os.path.join(self.tmp, "Resources")
        shutil.copytree(os.path.join(SOURCE, "Resources", "new", "plist"), os.path.join(self.res, "new", "plist"))
        shutil.copytree(os.path.join(SOURCE, "Resources", "devserver"), os.path.join(self.res, "devserver"))

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def test_shipped_files_pass(self):
        self.assertEqual(run(os.path.join(SOURCE, "Resources"), "--check"), (0, ""))

    def path(self, *parts):
        return os.path.join(self.res, *parts)

    def test_drift_is_reported(self):
        def append(path, text):
            with open(path, "a", encoding="utf-8") as f:
                f.write(text)

        def replace(path, old, new):
            with open(path, encoding="utf-8") as f:
                text = f.read()
            self.assertIn(old, text)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace(old, new))

        cases = [
            ("a hand edit", lambda: append(self.path("devserver", "player_state.json"), " "),
             "player_state.json differs"),
            ("a reply left out", lambda: os.remove(self.path("devserver", "replies", "buddy.list.json")),
             "buddy.list.json differs"),
            # The windows follow their rows: a row changed by hand leaves its window behind.
            ("a ranked hero renamed in his row",
             lambda: replace(self.path("devserver", "replies", "country.swordman_ranking_list.json"), "诸葛瑾", "诸葛恪"),
             "user_swordman.base_info.json differs"),
            # One player, one country: a row that moves him to another leaves the other lists behind.
            ("a ranked hero's owner of another country in that list",
             lambda: replace(self.path("devserver", "replies", "country.swordman_ranking_list.json"),
                             '"owner": "关云岚",\n     "country_name": "幽"', '"owner": "关云岚",\n     "country_name": "益"'),
             "关云岚 is of 幽 in country.game_user and of 益 in country.swordman_ranking_list"),
            # One post, one holder: a ranked player given another post clashes with the country's lists.
            ("a ranked player's post changed",
             lambda: replace(self.path("devserver", "replies", "country.game_user.json"),
                             '"name": "马孟起",\n     "country_name": "益",\n     "agName": "益州军",\n     "offical": 20',
                             '"name": "马孟起",\n     "country_name": "益",\n     "agName": "益州军",\n     "offical": 30'),
             "马孟起 holds post 20 in country.people and 30 in country.game_user"),
            ("a ranked player's post held by another",
             lambda: replace(self.path("devserver", "replies", "country.game_user.json"),
                             '"name": "马孟起",\n     "country_name": "益",\n     "agName": "益州军",\n     "offical": 20',
                             '"name": "马孟起",\n     "country_name": "益",\n     "agName": "益州军",\n     "offical": 30'),
             "post 30 of 益 is held by 马孟起 in country.game_user and 黄汉升 in country.game_user"),
            # The player's own rooms hear only his country and his army group.
            ("a speaker of another country in the country room",
             lambda: replace(self.path("devserver", "chat_players.json"), '"rooms": ["World", "Country3"]',
                             '"rooms": ["World", "Country6"]'),
             "chat_players: 吕奉先 of 幽 speaks in Country6"),
            ("a speaker of no army group in the army room",
             lambda: replace(self.path("devserver", "chat_players.json"), '"rooms": ["World", "Country6"]',
                             '"rooms": ["World", "Country6", "Army301"]'),
             "chat_players: 貂蝉 speaks in Army301, his card's army group is None"),
            ("the lobby's attempts changed",
             lambda: replace(self.path("devserver", "replies", "northfight.get_team_list.json"), '"{world_northfight_times+3}"', '"{world_northfight_times+4}"'),
             "northfight.get_team_detials.json differs"),
            ("the lobby's attempt price changed",
             lambda: replace(self.path("devserver", "replies", "northfight.get_team_list.json"), '"price": 10', '"price": 12'),
             "northfight.get_team_detials.json differs"),
            ("a prop gone from the catalogue",
             lambda: drop_record(self.path("new", "plist", "bm_property.xml"), "property", 905), "unknown prop 905"),
            ("a soldier type gone from the catalogue",
             lambda: drop_record(self.path("new", "plist", "soilder.xml"), "soilder", 10), "soldier type 10"),
            ("a city gone from the catalogue",
             lambda: drop_record(self.path("new", "plist", "city.xml"), "city", 5012), "city 5012"),
        ]
        for what, spoil, message in cases:
            with self.subTest(what):
                self.tearDown()
                self.setUp()
                spoil()
                code, err = run(self.res, "--check")
                self.assertEqual(code, 1, what)
                self.assertIn(message, err, what)

    def test_a_player_told_two_ways_is_reported(self):
        sys.path.insert(0, os.path.dirname(GENERATOR))
        import gen_player
        cat = gen_player.Catalogues(os.path.join(SOURCE, "Resources"))
        self.assertEqual(gen_player.post_and_level_disagreements(gen_player.build(cat), cat), [])

        def member(p, name):
            rows = p.replies["army_group.memberlist"]["$default"]["army_group_members_array"]
            return next(r for r in rows if r["name"] == name)

        def own_post(p):
            member(p, "益州牧")["official_position"] = 10

        def level(p):
            member(p, "马孟起")["experience"] = 40000

        for spoil, messages in [
                (own_post, ["益州牧 holds post 0 in the own profile and 10 in army_group.memberlist",
                            "post 10 of 益 is held by 益州牧 in army_group.memberlist and 赵云飞 in country.people"]),
                (level, ["马孟起 has experience 40000 in army_group.memberlist and 825000 in country.game_user"])]:
            with self.subTest(spoil.__name__):
                p = gen_player.build(cat)
                spoil(p)
                self.assertEqual(gen_player.post_and_level_disagreements(p, cat), messages)

    def test_writing_twice_gives_the_same_bytes(self):
        self.assertEqual(run(self.res)[0], 0)
        def read(name):
            with open(self.path("devserver", name), "rb") as f:
                return f.read()

        first = {n: read(n) for n in ("player_state.json", "replies/mail_list.json")}
        self.assertEqual(run(self.res)[0], 0)
        for name, data in first.items():
            self.assertEqual(read(name), data, name)
        self.assertEqual(run(self.res, "--check"), (0, ""))


class ShippedWorld(unittest.TestCase):
    """What the shipped stand-in world shows agrees with itself from screen to screen."""

    def reply(self, name):
        with open(os.path.join(SOURCE, "Resources", "devserver", "replies", name + ".json"), encoding="utf-8") as f:
            return json.load(f)

    def test_every_mail_list_runs_newest_first(self):
        kinds = self.reply("mail_list")["$cases"]
        pages = kinds["1"]["$cases"]
        lists = {"personal": [m for n in sorted(pages, key=int) for m in pages[n]["$reply"]["mail_array"]]}
        lists.update({"kind " + k: c["$reply"]["mail_array"] for k, c in kinds.items() if k != "1"})
        for what, mails in lists.items():
            with self.subTest(what):
                self.assertGreater(len(mails), 1)
                ages = [int(re.fullmatch(r"\{date-(\d+)\}", m["send_time"]).group(1)) for m in mails]
                self.assertEqual(ages, sorted(set(ages)), [m["id"] for m in mails])

    def test_a_team_room_counts_the_powers_the_selection_shows(self):
        # Worked by hand, the most soldiers times the type's attack (刀盾兵 12, 轻骑兵 15) times
        # 1 + kungfu/200 + intelligence/400 + toughness/400, over 100, cut:
        # 唐豹鸿 (worn pieces add 16, 12, 12, 12): (83 * 20 + 77 * 10) = 2430, factor 1.8125: 528.5, 660.7;
        # 禹斗: 63 * 20 + 57 * 10 = 1830, factor 1.57: 344.8; 成辉裕: 64 * 20 + 67 * 10 = 1950, factor 1.5475: 362.1.
        cases = [("2001!1", "唐豹鸿,3,刀盾兵,4,528"), ("2001!4", "唐豹鸿,3,轻骑兵,4,660"),
                 ("2002!1", "禹斗,1,刀盾兵,2,344"), ("2003!1", "成辉裕,2,刀盾兵,1,362")]
        for mode in ("northfight", "bossfight"):
            world = self.reply(mode + ".organize")["$world"]
            for key, text in cases:
                with self.subTest(mode=mode, hero=key):
                    self.assertEqual(world[mode + "_team"]["$each"][key], text)
                    self.assertEqual(world[mode + "_power"]["$each"][key], int(text.split(",")[4]))
            with self.subTest(mode=mode, room="before the selection"):
                alone = self.reply(mode + ".get_team_detials")["$cases"]["0"]["$cases"]["0"]
                self.assertEqual(alone["mem_list"][0]["hero"], "唐豹鸿,3,轻骑兵,4,660|禹斗,1,刀盾兵,2,344")
                self.assertEqual(alone["power"], 1004)


if __name__ == "__main__":
    unittest.main()
