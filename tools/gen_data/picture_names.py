#!/usr/bin/env python3
"""Lists every picture the client can ask for by name, and where the name comes from.

Sources: the shipped layouts (with the sizes their widgets give each picture), the catalogues
(props, skill books, equipment, soldiers, heroes, cities), the picture names written in the
game's code, and the names the code builds from server data, taken from what the sample player
and the stand-in server's replies hold.

Used by the picture generator (what to draw, at what size) and by its existence test:
  python3 tools/gen_data/picture_names.py [--resources Resources] [--code Classes] --exists
fails, naming each one, when a listed picture is not shipped.
"""
import argparse
import glob
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

PICTURE = re.compile(r"\.(png|jpg)$")
# The code also names sprite sheets, whose frames it asks for by name.
SHEET = re.compile(r"\.plist$")
# Widget keys holding pictures, and whether the picture is shown at the widget's size.
SIZED_KEYS = {"normal", "pressed", "disabled", "image", "bgImage", "background", "backgroundSelected",
              "backgroundDisabled", "bar", "progressBar"}
# A name written in the code: a literal path, or the head of a path the code completes.
CODE_PATH = re.compile(r'"(new/[A-Za-z0-9_./-]+?)"')


def records(path, tag):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return []
    return [{c.tag: (c.text or "").strip() for c in node} for node in root.iter(tag)]


class Names:
    """Picture path -> the sources that name it; layout sizes per path."""

    def __init__(self):
        self.sources = {}
        self.sizes = {}
        self.titles = {}      # path -> a title text a layout draws over it

    def add(self, path, source, size=None, title=None):
        self.sources.setdefault(path, set()).add(source)
        if size and size[0] > 0 and size[1] > 0:
            self.sizes.setdefault(path, []).append((int(round(size[0])), int(round(size[1]))))
        if title:
            self.titles.setdefault(path, title)

    def size(self, path, default=None):
        """The size most of its widgets give it (the larger on a tie)."""
        seen = self.sizes.get(path)
        if not seen:
            return default
        return max(set(seen), key=lambda s: (seen.count(s), s[0] * s[1]))


def layouts(resources, names):
    for path in sorted(glob.glob(os.path.join(resources, "new", "**", "*.json"), recursive=True)):
        rel = os.path.relpath(path, resources)
        try:
            with open(path, encoding="utf-8") as f:
                doc = json.load(f)
        except (OSError, ValueError):
            continue
        if not isinstance(doc, dict) or "root" not in doc:
            continue

        def walk(node):
            if isinstance(node, dict):
                size = node.get("size") if isinstance(node.get("size"), list) and len(node["size"]) == 2 else None
                seen = set()       # a widget counts once for each of its pictures
                for key, value in node.items():
                    if isinstance(value, str) and PICTURE.search(value) and value not in seen:
                        seen.add(value)
                        sized = size if key in SIZED_KEYS and not node.get("scale9") else None
                        names.add(value, rel, sized, node.get("titleText") if key in ("normal", "pressed") else None)
                for value in node.values():
                    walk(value)
            elif isinstance(node, list):
                for value in node:
                    walk(value)
        walk(doc["root"])


def catalogues(resources, names):
    plist = os.path.join(resources, "new", "plist")
    for prop in records(os.path.join(plist, "bm_property.xml"), "property"):
        folder = "skill" if prop.get("type") == "25" else "prop"
        names.add("new/pic/%s/%s.png" % (folder, prop.get("image") or prop.get("id")), "bm_property.xml")
    for piece in records(os.path.join(plist, "equipment.xml"), "equipment"):
        names.add("new/pic/equipment/%s.png" % (piece.get("image") or piece.get("id")), "equipment.xml")
    for hero in records(os.path.join(plist, "swordman.xml"), "swordman"):
        for small in ("", "small/"):
            names.add("new/pic/hero_head/%s%s.png" % (small, hero.get("image") or hero.get("id")), "swordman.xml")
        if hero.get("skill", "0") not in ("", "0"):
            names.add("new/pic/skill/%s.png" % hero["skill"], "swordman.xml")
    for soldier in records(os.path.join(plist, "soilder.xml"), "soilder"):
        names.add("new/city_in/soilder%s.png" % soldier.get("id"), "soilder.xml")
    for city in records(os.path.join(plist, "city.xml"), "city"):
        names.add("new/map/city/%s.png" % city.get("type"), "city.xml")
        names.add("new/map/city/%s_1.png" % city.get("type"), "city.xml")


def _values(node, keys):
    """Every value under one of the keys, anywhere in a JSON document."""
    if isinstance(node, dict):
        for k, v in node.items():
            if k in keys and isinstance(v, (str, int)) and not isinstance(v, bool):
                yield str(v)
            yield from _values(v, keys)
    elif isinstance(node, list):
        for v in node:
            yield from _values(v, keys)


def _server_documents(resources):
    for path in sorted(glob.glob(os.path.join(resources, "devserver", "**", "*.json"), recursive=True)):
        try:
            with open(path, encoding="utf-8") as f:
                yield os.path.relpath(path, resources), json.load(f)
        except (OSError, ValueError):
            continue


SAFE = re.compile(r"^[A-Za-z0-9_-]+$")
# The heads a new player can choose (role creation) and the default one.
ROLE_HEADS = ("default",) + tuple("male%d" % i for i in range(1, 29)) + tuple("female%d" % i for i in range(1, 11))


# The pictures of a country by its id (no country: 0, which has no flag over a city).
COUNTRY_PICTURES = ("new/battle/country%d.png", "new/public/flag_big%d.png", "new/map/ccolor%d.png")


def hero_records(text, source, names):
    """The pictures of heroes sent as records ("!" between heroes, "," between fields): the head
    (field 3), the kind (4), the status (5) and the soldiers' type (27)."""
    for record in text.split("!"):
        fields = record.split(",")
        if len(fields) < 28:
            continue
        head, kind, status, soldiers = fields[3], fields[4], fields[5], fields[27]
        if SAFE.match(head):
            for small in ("", "small/"):
                names.add("new/pic/hero_head/%s%s.png" % (small, head), source)
        if kind.isdigit():
            names.add("new/menu/hero/job%s.png" % kind, source)
        if status.isdigit():
            names.add("new/public/hero_status_%s.png" % status, source)
        if soldiers.isdigit() and soldiers != "0":
            names.add("new/city_in/soilder%s.png" % soldiers, source)


def server_data(resources, names):
    """Names the code builds from server data: heads, heroes' kinds, statuses and soldiers,
    countries' flags, activity types."""
    for head in ROLE_HEADS:
        for small in ("", "small/"):
            names.add("new/pic/hero_head/%s%s.png" % (small, head), "role heads")
    countries = {0}
    for rel, doc in _server_documents(resources):
        if rel.endswith("country_list.json"):
            countries.update(int(c) for c in _values(doc, ("id",)) if c.isdigit())
        countries.update(int(c) for c in _values(doc, ("country_id",)) if c.isdigit())
    for country in sorted(countries):
        for form in COUNTRY_PICTURES + (("new/map/city/flag%d.png",) if country else ()):
            names.add(form % country, "countries")
    for rel, doc in _server_documents(resources):
        for text in _values(doc, ("heros",)):
            hero_records(text, rel, names)
        for head in _values(doc, ("image", "head", "user_image")):
            if SAFE.match(head):
                for small in ("", "small/"):
                    names.add("new/pic/hero_head/%s%s.png" % (small, head), rel)
        for kind in _values(doc, ("type",)) if rel.endswith("activity.list.json") else ():
            names.add("new/menu/activity/act%s.png" % kind, rel)


def code(code_dir, names):
    """Literal picture and sprite-sheet paths written in the game's code."""
    for path in sorted(glob.glob(os.path.join(code_dir, "**", "*.*"), recursive=True)):
        if not path.endswith((".cpp", ".h")):
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for m in CODE_PATH.finditer(text):
            sheet = SHEET.search(m.group(1)) and not m.group(1).startswith(("new/plist/", "new/text/"))
            if PICTURE.search(m.group(1)) or sheet:
                names.add(m.group(1), os.path.relpath(path, os.path.dirname(code_dir)))


def everything(resources, code_dir=None):
    names = Names()
    layouts(resources, names)
    catalogues(resources, names)
    server_data(resources, names)
    if code_dir:
        code(code_dir, names)
    return names


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.join(here, "..", "..")
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--resources", default=os.path.join(root, "Resources"))
    ap.add_argument("--code", default=os.path.join(root, "Classes"))
    ap.add_argument("--exists", action="store_true", help="fail when a named picture is not shipped")
    args = ap.parse_args()
    names = everything(args.resources, args.code)
    if not args.exists:
        for path in sorted(names.sources):
            print(path, names.size(path) or "", ",".join(sorted(names.sources[path])))
        return 0
    missing = [p for p in sorted(names.sources) if not os.path.isfile(os.path.join(args.resources, p))]
    for path in missing:
        print("missing %s (named by %s)" % (path, ", ".join(sorted(names.sources[path]))))
    print("picture_names: %d of %d named pictures missing" % (len(missing), len(names.sources)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
