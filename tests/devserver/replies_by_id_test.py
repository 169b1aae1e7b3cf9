#!/usr/bin/env python3
"""The shipped replies that name one player, hero, listing or city answer for the one asked: two
different ids of a reply's cases give two different answers, and an id the world lacks is refused;
the screens that show one thing twice see it alike."""
import glob
import json
import os
import re
import unittest

REPLIES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Resources",
                                        "devserver", "replies"))

# command: the request parameter that names the one asked after
BY_ID = [
    ("game_user.get_info_by_name", "name"),
    ("user_swordman.base_info", "id"),
    ("compete.opp_details", "id"),
    ("user_swordman.ep_info", "ep_id"),
    ("mail_content", "mail_id"),
    ("activity.detail", "id"),
    ("user_swordman.capture_info", "id"),
    ("user_swordman.confirm_recru", "id"),
]


def load(cmd):
    with open(os.path.join(REPLIES, cmd + ".json"), encoding="utf-8") as f:
        return json.load(f)


class RepliesById(unittest.TestCase):
    def test_two_ids_two_answers(self):
        for cmd, param in BY_ID:
            with self.subTest(cmd=cmd):
                reply = load(cmd)
                self.assertEqual(reply.get("$by"), param, "%s chooses by %s" % (cmd, param))
                cases = reply["$cases"]
                self.assertGreaterEqual(len(cases), 2)
                seen = {}
                for key, answer in cases.items():
                    text = json.dumps(answer, sort_keys=True, ensure_ascii=False)
                    self.assertNotIn(text, seen, "%s: %s answers as %s" % (cmd, key, seen.get(text)))
                    seen[text] = key

    def test_hero_and_piece_records_carry_their_own_id(self):
        # A window shows what was tapped: the record inside names the id it was asked for.
        for cmd, inner in (("user_swordman.base_info", "heroStr"), ("user_swordman.ep_info", "ep_str")):
            with self.subTest(cmd=cmd):
                for key, answer in load(cmd)["$cases"].items():
                    sep = "," if inner == "heroStr" else "$"
                    self.assertEqual(answer[inner].split(sep)[0], key)

    def test_ranked_hero_window_agrees_with_its_row(self):
        ranking = load("country.swordman_ranking_list")
        windows = load("user_swordman.base_info")["$cases"]
        for page in ranking["$cases"].values():
            for row in page["swordman_ranking_array"]:
                with self.subTest(hero=row["name"]):
                    f = windows[str(row["id"])]["heroStr"].split(",")
                    self.assertEqual((f[2], f[3]), (row["name"], row["image"]))
                    self.assertEqual([int(v) for v in f[11:15]],
                                     [row[k] for k in ("leadership", "kungfu", "tough", "intell")])

    def test_arena_places_agree(self):
        # The top list's rows are places 1, 2, ...; an opponent of the console stands at its own
        # place above the player's, so none of them is in the top list at another place.
        top = [e["id"] for e in load("compete.top_list")["user_list"]]
        status = load("compete.status")["$cases"]["0"]
        details = load("compete.opp_details")["$cases"]
        for opp in status["user_list"]:
            with self.subTest(opponent=opp["name"]):
                if opp["id"] in top:
                    self.assertEqual(top.index(opp["id"]) + 1, opp["ranking"])
                self.assertLess(opp["ranking"], status["ranking"])
                self.assertTrue(details[str(opp["id"])]["cs_array"])
        for eid in top:
            self.assertIn(str(eid), details)
        # A fight won takes the place of the one beaten, who steps down to the player's; the places
        # stay one each and the player's own log names the one beaten and the place taken.
        names = {opp["id"]: opp["name"] for opp in status["user_list"]}
        reply = load("compete.status")
        for fights, after in list(reply["$cases"].items()) + [("5", reply["$default"])]:
            beaten = after.get("$cases", {"": after})
            for opp_id, s in list(beaten.items()) + ([("", after["$default"])] if "$default" in after else []):
                with self.subTest(fights=fights, beaten=opp_id):
                    places = [opp["ranking"] for opp in s["user_list"]] + [s["ranking"]]
                    self.assertEqual(sorted(places), [32, 33, 34, 35, 36])
                    if opp_id:
                        was = next(o["ranking"] for o in status["user_list"] if str(o["id"]) == opp_id)
                        self.assertEqual(s["ranking"], was)
                        self.assertIn("%s，排名升至第 %d 名" % (names[int(opp_id)], was),
                                      s["logsfso"]["log_person"][0]["row"])

    def test_heroes_sent_marching_leave_the_capitals_lists(self):
        def listed(reply, key):   # the rows of every page
            pages = reply["$cases"].values() if "$by" in reply else [reply]
            return [r for page in pages for r in page[key]]

        for cmd, key in (("city.army_all", "sw_array"), ("city.swordman_list", "swordman_array")):
            reply = load(cmd)
            home = {r["id"] for r in listed(reply["$default"], key)}
            for sent, after in reply["$cases"].items():
                with self.subTest(cmd=cmd, sent=sent):
                    self.assertEqual({r["id"] for r in listed(after, key)}, home - {int(i) for i in sent.split(",")})
        # The camp's header counts the heroes and soldiers of its list of all heroes, before and after.
        heroes, header = load("city.army_all"), load("city.to_army_camp")
        for sent in [None] + list(heroes["$cases"]):
            with self.subTest(camp_after=sent):
                shown = heroes["$cases"][sent] if sent else heroes["$default"]
                rows = listed(shown, "sw_array")
                self.assertEqual({p["total_page"] for p in shown["$cases"].values()}, {len(shown["$cases"])})
                h = header["$cases"][sent] if sent else header["$default"]
                self.assertEqual((h["total_swordman_num"], h["total_troops_num"]),
                                 (len(rows), sum(r["sNum"] for r in rows)))
                mandated = [r for r in rows if r["id"] >= 3000]   # the members'; the player's own are 20xx
                self.assertEqual((h["total_swordman_mandted_num"], h["total_troops_mandated_num"]),
                                 (len(mandated), sum(r["sNum"] for r in mandated)))
        # The word that each hero sent is marching names the heroes sent, in their order.
        for sent, step in load("user_swordman.to_battle")["$cases"].items():
            with self.subTest(sent=sent):
                self.assertEqual([m["params"]["hero_id"] for m in step["$pushes"]], [int(i) for i in sent.split(",")])
                self.assertEqual({m["params"]["target"] for m in step["$pushes"]}, {"{world_march_target}"})

    def test_purchase_costs_the_listings_price(self):
        fees = load("user_trade.buy")["$cases"]
        listings = load("user_trade.list")
        pages = [listings["$default"]] + list(listings["$cases"].values())
        for reply in pages:
            for page in reply["$cases"].values():
                page = page.get("$default", page)   # the page before the run bought from it
                for row in page["tarde_array"]:
                    self.assertEqual(fees[str(row["id"])]["$reply"], {"fee": row["price"]}, row["id"])

    def test_a_team_just_made_holds_only_the_player_and_its_own_heroes(self):
        with open(os.path.join(REPLIES, "..", "player_state.json"), encoding="utf-8") as f:
            records = [h.split(",") for h in json.load(f)["heros"].split("!")]
        heroes = {h[2] for h in records}
        for cmd in ("northfight.get_team_detials", "bossfight.get_team_detials"):
            with self.subTest(cmd=cmd):
                first = load(cmd)["$cases"]["0"]["$cases"]["0"]["mem_list"]
                self.assertEqual([m["name"] for m in first], ["{role_name}"])
                self.assertLessEqual({h.split(",")[0] for h in first[0]["hero"].split("|")}, heroes)
                # Each hero the selection can send shows in the room by its own name and template,
                # under the troop type chosen, and his power there counts in the team's power.
                mode = cmd.split(".")[0]
                changes = load(mode + ".organize")["$world"]
                texts, strengths = changes[mode + "_team"]["$each"], changes[mode + "_power"]["$each"]
                for h in records:
                    self.assertEqual(texts[h[0] + "!1"].split(",")[:2], [h[2], h[1]])
                    self.assertEqual(texts[h[0] + "!4"].split(",")[2], "轻骑兵")
                    for key in (h[0] + "!1", h[0] + "!4"):
                        self.assertEqual(int(texts[key].split(",")[4]), strengths[key])

    def test_a_captives_window_and_the_capture_log_agree_with_its_row(self):
        windows = load("user_swordman.capture_info")["$cases"]
        log = [e for page in load("user_swordman.capture_rec")["$cases"].values() for e in page["array"]]
        for cmd, key in (("user_swordman.captured_list", "captured_array"), ("user_swordman.capture_list", "capture_array")):
            for page in load(cmd)["$cases"].values():
                for row in page[key]:
                    with self.subTest(captive=row["name"]):
                        w = windows[str(row["id"])]
                        self.assertEqual((w["name"], w["image"], w["capture_time"], w["escape_time"], w["belong"],
                                          w["capturername"]),
                                         (row["name"], row["image"], row["capture_time"], row["escape_time"],
                                          row["owner"], row["capturername"]))
                        told = [e for e in log if row["name"] in e["log"]]
                        self.assertEqual([e["operate_time"] for e in told], [row["capture_time"]])
                        self.assertIn(row["capturername"] + "俘虏了" + row["owner"], told[0]["log"])

    def test_a_bid_dialog_names_its_rows_price_and_the_filter_keeps_what_it_asks_for(self):
        reply = load("user_trade.pricing_list")
        unfiltered = reply["$default"]["$default"]
        every = {}
        for page in unfiltered["$cases"].values():
            page = page.get("$default", page)   # the page before the run's bid
            for row in page["tarde_array"]:
                self.assertEqual(row["highest"], row["price"], row["id"])
                every[row["id"]] = row
        # quality 20, 30, 40: pieces framed 3, 4, 5 or better; type 1 props, 2 pieces
        cases = [("20", "2", 3), ("30", "3", 4), ("40", "2", 5), ("20", "1", None), (None, "1", 10), (None, "2", 30)]
        for quality, kind, want in cases:
            with self.subTest(quality=quality, type=kind):
                by_type = reply["$cases"][quality] if quality else reply["$default"]
                chosen = by_type["$cases"].get(kind, by_type.get("$default"))
                rows = [r for page in chosen["$cases"].values() for r in page["tarde_array"]]
                for r in rows:
                    self.assertEqual(r, every[r["id"]])
                    if quality:
                        self.assertEqual(r["type"], 30)
                        self.assertGreaterEqual(r["pro2"], want)
                    else:
                        self.assertEqual(r["type"], want)
                if want is None:
                    self.assertEqual(rows, [])
                else:
                    self.assertTrue(rows)
                    self.assertEqual(chosen["$cases"]["1"]["total_page"], len(chosen["$cases"]))

    def test_a_recruit_takes_the_candidate_shown(self):
        taken = load("user_swordman.confirm_recru")["$cases"]
        draws = load("user_swordman.cry_out")["$cases"]
        waiting = load("user_swordman.last_cry_out")
        shown = [waiting["$default"]] + [s.get("$reply", s) for s in draws["3"]["$sequence"]] + [draws["1"]]
        for c in shown:
            with self.subTest(candidate=c["id"]):
                f = taken[str(c["id"])]["$reply"]["hero"].split(",")
                # Once taken, the run remembers it and the hall shows nobody waiting; the hero taken
                # is the record the player's state adds after its own heroes.
                world = taken[str(c["id"])]["$world"]
                self.assertEqual(world["recruited"], "id")
                self.assertEqual(world["recruited_hero"], {"$split": "id", "$each": {
                    str(c["id"]): "0!" + taken[str(c["id"])]["$reply"]["hero"]}})
                self.assertNotIn("id", waiting["$cases"][str(c["id"])])
                if "base_id" in c:
                    self.assertEqual(int(f[1]), c["base_id"])
                else:
                    self.assertEqual((f[2], f[3], [int(v) for v in f[11:15]]),
                                     (c["name"], c["image"], [c[k] for k in ("leadership", "kungfu", "tough", "intell")]))

    def test_dates_are_the_runs_and_own_logs_the_players_country(self):
        # A date is a clock token, filled as the reply goes: none is a fixed day, in a field or a text.
        found = []

        def walk(o, where):
            if isinstance(o, dict):
                for k, v in o.items():
                    if isinstance(v, int) and not isinstance(v, bool) and v > 10 ** 9 and ("time" in k or "date" in k):
                        found.append("%s %s" % (where, k))
                    walk(v, where)
            elif isinstance(o, list):
                for v in o:
                    walk(v, where)
            elif isinstance(o, str) and re.search(r"20[0-9][0-9]-[01][0-9]-[0-3][0-9]", o):
                found.append("%s %s" % (where, o))
        for path in sorted(glob.glob(os.path.join(REPLIES, "*.json")) +
                           glob.glob(os.path.join(REPLIES, "..", "pushes", "*.json"))):
            with open(path, encoding="utf-8") as f:
                walk(json.load(f), os.path.basename(path))
        self.assertEqual(found, [])
        donations = load("user_log.donate_rec")
        for case in list(donations["$cases"].values()) + [donations["$default"]]:
            for row in case["array"]:
                self.assertEqual(row["country_id"], "{country_id}", row["log"])

    def test_unknown_ids_are_refused(self):
        for cmd in ("game_user.get_info_by_name", "user_swordman.base_info", "compete.opp_details",
                    "user_swordman.ep_info", "user_trade.buy", "user_swordman.capture_info"):
            with self.subTest(cmd=cmd):
                self.assertIn("message", load(cmd).get("$default") or {}, "%s answers an unknown id" % cmd)


if __name__ == "__main__":
    unittest.main()
