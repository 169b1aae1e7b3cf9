#!/usr/bin/env python3
"""The picture list finds each kind of source and the existence check names what is missing."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import picture_names  # noqa: E402


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class Fixture(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        root = self.dir.name
        self.resources = os.path.join(root, "Resources")
        self.code = os.path.join(root, "Classes")
        layout = {"version": 1, "root": {"kind": "Panel", "bgImage": "new/a/bg.png", "children": [
            {"kind": "Button", "size": [90, 56], "normal": "new/a/left.png", "pressed": "new/a/left.png"},
            {"kind": "Button", "size": [60, 80], "normal": "new/a/left.png"},
            {"kind": "Button", "size": [60, 80], "normal": "new/a/left.png", "titleText": "返回"},
            {"kind": "ImageView", "size": [40, 40], "scale9": True, "image": "new/a/nine.png"}]}}
        write(self.resources, "new/screen.json", json.dumps(layout, ensure_ascii=False))
        write(self.resources, "new/plist/bm_property.xml",
              "<propertys><property><id>7</id><type>90</type><image>7</image></property>"
              "<property><id>701</id><type>25</type><image>701</image></property></propertys>")
        write(self.resources, "new/plist/equipment.xml",
              "<equipments><equipment><id>3</id><image>3</image><type>10</type></equipment></equipments>")
        write(self.resources, "devserver/replies/user.info.json", json.dumps({"image": "male9", "bad": {"head": "../x"}}))
        write(self.resources, "devserver/replies/activity.list.json", json.dumps({"list": [{"id": 1, "type": 4}]}))
        write(self.resources, "devserver/country_list.json", json.dumps({"countries": [{"id": 4, "capital": 9}]}))
        hero = ["0"] * 42
        hero[3], hero[4], hero[5], hero[27] = "female7", "2", "30", "6"
        idle = list(hero)
        idle[3], idle[27] = "../up", "0"
        write(self.resources, "devserver/player_state.json",
              json.dumps({"heros": ",".join(hero) + "!" + ",".join(idle) + "!short,record"}))
        write(self.code, "ui/Thing.cpp", 'auto* s = Sprite::create("new/b/lit.png");\n'
                                         'std::string head = "new/b/" + name + ".png";\n'
                                         'cache->addSpriteFramesWithFile("new/b/sheet.plist");\n'
                                         'readTable("new/text/words.plist");\n')

    def tearDown(self):
        self.dir.cleanup()

    def test_every_source_is_listed(self):
        names = picture_names.everything(self.resources, self.code)
        for path in ("new/a/bg.png", "new/a/left.png", "new/a/nine.png", "new/pic/prop/7.png",
                     "new/pic/skill/701.png", "new/pic/equipment/3.png", "new/pic/hero_head/male9.png",
                     "new/pic/hero_head/small/male9.png", "new/pic/hero_head/default.png",
                     "new/menu/activity/act4.png", "new/b/lit.png", "new/battle/country4.png",
                     "new/map/city/flag4.png", "new/battle/country0.png", "new/public/flag_big0.png",
                     "new/pic/hero_head/female7.png", "new/menu/hero/job2.png", "new/public/hero_status_30.png",
                     "new/city_in/soilder6.png", "new/b/sheet.plist"):
            self.assertIn(path, names.sources)
        # A path built from parts and a name that is not a safe file name are not pictures to ship.
        self.assertNotIn("new/b/.png", names.sources)
        self.assertFalse(any("../x" in p for p in names.sources))
        self.assertNotIn("new/pic/prop/701.png", names.sources)
        self.assertNotIn("new/map/city/flag0.png", names.sources)     # no country: no flag over a city
        self.assertNotIn("new/menu/activity/act1.png", names.sources)  # an id, not a type
        self.assertNotIn("new/city_in/soilder0.png", names.sources)    # a hero without soldiers
        self.assertNotIn("new/text/words.plist", names.sources)        # a table, not a sheet
        self.assertFalse(any("../up" in p for p in names.sources))

    def test_size_is_the_one_most_widgets_give(self):
        names = picture_names.everything(self.resources, self.code)
        self.assertEqual(names.size("new/a/left.png"), (60, 80))
        self.assertIsNone(names.size("new/a/nine.png"))     # nine-sliced: any size
        self.assertEqual(names.titles["new/a/left.png"], "返回")

    def test_existence_check_names_each_missing_picture_and_its_source(self):
        names = picture_names.everything(self.resources, self.code)
        for path in names.sources:
            if path != "new/a/left.png":
                write(self.resources, path, "x")
        run = subprocess.run([sys.executable, os.path.join(HERE, "picture_names.py"), "--exists",
                              "--resources", self.resources, "--code", self.code],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout)
        self.assertIn("missing new/a/left.png (named by new/screen.json)", run.stdout)
        self.assertIn("1 of %d named pictures missing" % len(names.sources), run.stdout)
        write(self.resources, "new/a/left.png", "x")
        run = subprocess.run([sys.executable, os.path.join(HERE, "picture_names.py"), "--exists",
                              "--resources", self.resources, "--code", self.code],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
