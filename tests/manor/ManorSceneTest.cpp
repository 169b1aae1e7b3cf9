// The manor scene as a player sees it: the places after "manor.info", the one-second countdown,
// every building reply and the automatic-build push, the soldier stock and the queue-prop test.
#include "ManorTestSupport.h"

#include <climits>

#include "core/ClientParams.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "login/LoginLayer2.h"
#include "platform/engine/Platform.h"

using namespace manor_test;

namespace {

class ManorSceneTest : public ManorTest {
public:
    // The place is dereferenced without a check, so call this only once "manor.info" has filled
    // the places, and with a position from 1 to 20.
    const ManorBuilding& at(int pos) { return *layer()->place(pos); }
    // Sends cmd as the ring would (manor layer as target) and waits for its reply.
    void order(const std::string& cmd, size_t n = 1) {
        // The id is 1 whichever place is meant. The tests pick the place through selectedPlace, or
        // through the positions in the reply.
        eng::VariantMap params;
        params["mb_id"] = eng::Variant(1);
        MyListener::getInstance()->sendExtensionMessage(cmd, &params, layer(),
                                                        reply_selector(ManorLayer2::manorBuildServerCallback), true);
        ASSERT_TRUE(roundTrip(cmd, n));
    }
    // Every resource gets the same amount, so a cost or a refund shows as a plain difference from
    // it. The maximum experience is far above the few points the replies add.
    static void resources(int each) {
        UserInfo* u = UserInfo::getInstance();
        u->food = u->wood = u->iron = u->silver = u->gold = each;
        u->experience = 0;
        u->max_experience = 1000000;
    }
};

TEST_F(ManorSceneTest, InfoFillsTwentyPlaces) {
    struct Case {
        const char* name;
        std::vector<Listed> listed;
        std::vector<std::pair<int, ManorBuilding>> expect;  // pos -> bId, isBuild, lvl, endT
    };
    // The position is left unset here, since the loop checks it against the key of the pair.
    auto place = [](int bId, bool busy, int lvl, int endT) {
        ManorBuilding b;
        b.bId = bId;
        b.isBuild = busy;
        b.lvl = lvl;
        b.endT = endT;
        return b;
    };
    // With nothing listed, places 1 and 11 expect bId 8, empty land, while 12 and 20 expect 0,
    // waste. Listing place 14 with bId 0 turns it into empty land and drops its level 5. A
    // building that ends at kNow + 1 opens idle at level 3, not 4, and an idle one loses its end
    // time.
    const Case cases[] = {
        {"empty list", {}, {{1, place(8, false, 0, 0)}, {11, place(8, false, 0, 0)}, {12, place(0, false, 0, 0)},
                            {20, place(0, false, 0, 0)}}},
        {"listed bId 0 is empty land", {{14, 0, 5}}, {{14, place(8, false, 0, 0)}, {13, place(0, false, 0, 0)}}},
        {"busy ending within 1 s opens idle", {{7, 20, 3, true, kNow + 1}}, {{7, place(20, false, 3, 0)}}},
        {"busy", {{7, 20, 3, true, kNow + 90}}, {{7, place(20, true, 3, kNow + 90)}}},
        {"idle with a stale end time", {{8, 10, 4, false, kNow + 90}}, {{8, place(10, false, 4, 0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerInfo(c.listed);
        openManor();
        // The count is 20 however many places the reply lists, as the rest are filled with
        // defaults.
        ASSERT_EQ(layer()->places.size(), 20u);
        for (const auto& e : c.expect) {
            const ManorBuilding& got = at(e.first);
            EXPECT_EQ(got.pos, e.first);
            EXPECT_EQ(got.bId, e.second.bId) << e.first;
            EXPECT_EQ(got.isBuild, e.second.isBuild) << e.first;
            EXPECT_EQ(got.lvl, e.second.lvl) << e.first;
            EXPECT_EQ(got.endT, e.second.endT) << e.first;
        }
    }
}

TEST_F(ManorSceneTest, InfoRedrawsListedPlacesAndSetsTheManorsCounts) {
    answerInfo({{7, 20, 3, true, kNow + 90}, {9, 0}}, {{4, 120}, {7, 0}, {2, 30}}, 2, 40);
    // The counts go to the manor asked about, not to whatever city is selected.
    g_currentSelectedCity.setId(20020);
    openManor();
    EXPECT_EQ(manor()->queue, 2);
    EXPECT_EQ(manor()->recruit, 40);
    // Soldier type 7 was sent with a count of 0 and must not get an entry. The map also puts the
    // types in order, whatever the order of the reply.
    EXPECT_EQ(layer()->soldiers, (std::map<int, int>{{2, 30}, {4, 120}}));
    eng::ui::Button* seven = layer()->placeButton(7);
    ASSERT_NE(seven, nullptr);
    // A redrawn place gets the order 1000 minus its position, here 1000 - 7 = 993, so a lower
    // position is drawn over a higher one.
    EXPECT_EQ(seven->getLocalZOrder(), 993);
    EXPECT_EQ(badgeOf(7), "3");
    EXPECT_TRUE(animated(7));
    EXPECT_EQ(badgeOf(9), "") << "empty land has no badge";
    // Unlisted places keep the layout's button.
    EXPECT_EQ(layer()->placeButton(12)->getLocalZOrder(), 0);
    // The ring of place 6 opens by itself outside the building guide.
    ASSERT_NE(ring(), nullptr);
    // Ring tags are 1000 plus the position, so place 6 gives 1006.
    EXPECT_EQ(ring()->placeTag, 1006);
}

TEST_F(ManorSceneTest, AnErrorInfoChangesNothing) {
    answer("manor.info", [this](sfs::SFSObjectPtr& p) {
        holdUntilTheSceneRuns();
        p->putUtfString("message", "manor busy");
    });
    openManor();
    EXPECT_EQ(popupText(), "manor busy");
    EXPECT_TRUE(layer()->places.empty());
    EXPECT_FALSE(layer()->placesLoaded);
    // The queue of 3 is the value the fixture's manor starts with, so the error reply has not
    // touched it.
    EXPECT_EQ(manor()->queue, 3);
    // Taps on places do nothing before the places are known.
    layer()->btnCallBack(layer()->placeButton(1), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(ring(), nullptr);
}

TEST_F(ManorSceneTest, InfoSkipsPlacesOutsideTheManor) {
    // Positions 0 and 21 lie just outside the range 1 to 20. Place 5 comes after them in the same
    // reply, so skipping them must not end the reading of the list.
    answerInfo({{0, 10}, {21, 10}, {5, 30, 2}});
    openManor();
    EXPECT_EQ(layer()->places.size(), 20u);
    EXPECT_EQ(at(5).bId, 30);
}

TEST_F(ManorSceneTest, CountdownShowsTwoSecondsLessAndFinishesFourSecondsEarly) {
    const int end = kNow + 26 * 3600 + 100;
    // Place 8 has 50 seconds left at the first tick and is past its end at the second, so it
    // finishes while place 7 is still counting.
    answerInfo({{7, 20, 3, true, end}, {8, 30, 1, true, kNow + 50}});
    openManor();
    struct Tick {
        int now;
        std::string shown7;
        bool busy7;
    };
    // At kNow 26 * 3600 + 100 seconds remain; less 2 that is 93698, shown as 26:01:38. At end - 65
    // the 65 seconds show as 63, or 00:01:03. With 5 seconds left the text is 00:00:03, and with 4
    // left the building is already finished.
    const Tick ticks[] = {
        {kNow, "26:01:38", true},       // hours not wrapped at 24
        {end - 65, "00:01:03", true},   // r - 2
        {end - 5, "00:00:03", true},
        {end - 4, "", false},           // finished locally
    };
    for (const Tick& t : ticks) {
        SCOPED_TRACE(t.now);
        // The countdown follows g_serverTime_sec, so setting the clock and running one pass of the
        // timer stands in for hours of waiting.
        g_serverTime_sec = t.now;
        layer()->buildingTimer(1.f);
        EXPECT_EQ(countdownOf(7), t.shown7);
        EXPECT_EQ(at(7).isBuild, t.busy7);
    }
    // Without any reply from the server, the timer has raised level 3 to 4, cleared the end time
    // and stopped the animation.
    EXPECT_EQ(at(7).lvl, 4);
    EXPECT_EQ(at(7).endT, 0);
    EXPECT_EQ(badgeOf(7), "4");
    EXPECT_FALSE(animated(7));
    EXPECT_NE(layer()->placeImage->getChildByTag(ManorLayer2::kFinishEffectTag), nullptr);
    EXPECT_EQ(at(8).lvl, 2) << "place 8 ended earlier on the same pass";
    EXPECT_EQ(manor()->queue, 2) << "the server's notice lowers the busy count, not the timer";
    driver.advance(2.0);
    EXPECT_EQ(layer()->placeImage->getChildByTag(ManorLayer2::kFinishEffectTag), nullptr);
}

// Place pictures are 140 x 160 with the tile in their top 120, so the countdown panel at (20, 140)
// stands on its own tile; the 40 clear under each tile reach under the tile below it, which is drawn
// over them. A tap there must still open the ring of the tile the player sees.
TEST_F(ManorSceneTest, ATapWhereTwoPlacesOverlapOpensTheTileDrawnThere) {
    answerInfo({{6, 60, 2}, {7, 10, 3, true, kNow + 5000}, {10, 50, 1}, {11, 40, 1}});
    openManor();
    // One pass of the timer puts the countdown panel on busy place 7, which is looked up at the
    // end of the test.
    layer()->buildingTimer(1.f);
    // Place 7 at (340, 505) spans y 425..585 of the ground, its tile 465..585; place 11 at
    // (325, 640) spans 560..720, its tile 600..720. Place 6 at (482, 438) spans 358..518; place 10 at
    // (465, 570) spans 490..650.
    struct Case {
        const char* name;
        Vec2 ground;  // a point of "Image_104"
        int opens;
    };
    // The point at y 565 is inside the pictures of both 7 and 11, but the tile of 11 starts only
    // at 600, so 7 must open. At 615 the picture of 7 has ended at 585. Likewise 500 lies in the
    // tile of 6, 398..518, below the tile of 10, which starts at 530, while 545 is above 6 and in
    // the tile of 10.
    const Case cases[] = {
        {"top of place 7, under the clear strip of place 11", {340, 565}, 7},
        {"bottom of place 11, above place 7", {325, 615}, 11},
        {"top of place 6, under the clear strip of place 10", {482, 500}, 6},
        {"bottom of place 10, above place 6", {465, 545}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A ring may be open from the case before, or from the scene's start, when the ring of
        // place 6 opens by itself. Closing it makes sure the ring checked below came from this
        // tap.
        layer()->closeRing();
        // The points are given in the ground picture's own coordinates, while the driver taps in
        // world coordinates.
        driver.tapAt(layer()->placeImage->convertToWorldSpace(c.ground));
        driver.frame();
        ASSERT_NE(ring(), nullptr);
        EXPECT_EQ(ring()->placeTag, 1000 + c.opens);
        EXPECT_EQ(layer()->selectedPlace, c.opens);
    }
    // The mine's countdown lies on the mine's own picture: 80 x 20 at (20, 140) of 140 x 160.
    eng::Node* mine = layer()->placeButton(7);
    eng::Node* panel = mine->getChildByTag(ManorLayer2::kCountdownTag);
    ASSERT_NE(panel, nullptr);
    const eng::Rect box = panel->getBoundingBox();
    EXPECT_EQ(box.origin, Vec2(20, 140));
    // The panel's top edge is 140 + 20 = 160, exactly the height of the picture, so a taller panel
    // or a higher position would fail.
    EXPECT_LE(box.origin.y + box.size.height, mine->getContentSize().height);
}

// One row per command: what the reply carries and what it changes.
struct ReplyRow {
    const char* cmd;
    int selected;
    std::function<void(sfs::SFSObjectPtr&)> fill;
    std::function<void(ManorSceneTest&)> prepare;
    std::function<void(ManorSceneTest&)> check;
};

// Each test starts from the same small manor, and its checks count from the levels, the queue and
// the 10000 of each resource set here.
class ManorReplyTest : public ManorSceneTest {
public:
    void SetUp() override {
        ManorSceneTest::SetUp();
        // 6: workshop level 2; 7: idle mine 3; 8: busy farm 1; 9: busy first build; 12: waste; 2: empty.
        answerInfo({{6, 60, 2}, {7, 10, 3}, {8, 30, 1, true, kNow + 500}, {9, 20, 0, true, kNow + 500}}, {}, 2);
        // The queue of 2 matches the two busy places, 8 and 9, so a finished or started building
        // shows as a step down or up from 2.
        openManor();
        resources(10000);
    }
    int food() const { return UserInfo::getInstance()->food; }
};

TEST_F(ManorReplyTest, EachCommandAppliesItsRow) {
    // Expected costs and times come from the same formulas as the game's, so the rows test which
    // level, resource and sign the handler uses, not the figures themselves.
    const BuildingType mine(10, "", ""), farm(30, "", ""), wood(20, "", ""), camp(50, "", "");
    const ReplyRow rows[] = {
        {"manor_b.moment_complete_build", 8, [](sfs::SFSObjectPtr& p) { p->putInt("need_silver", 30); }, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_EQ(UserInfo::getInstance()->silver, 9970);
             EXPECT_FALSE(t.at(8).isBuild);
             // Finishing at once raises level 1 to 2 and takes one building off the queue, 2 - 1 =
             // 1.
             EXPECT_EQ(t.at(8).lvl, 2);
             EXPECT_EQ(t.badgeOf(8), "2");
             EXPECT_EQ(t.manor()->queue, 1);
         }},
        {"manor_b.moment_complete_build_batch", 0,
         [](sfs::SFSObjectPtr& p) {
             p->putInt("need_silver", 50);
             p->putUtfString("mb_poss", "8,9,25,x");
         },
         nullptr,
         [](ManorSceneTest& t) {
             // The price of 50 is for the whole batch and is taken once. Position 25 and the text
             // "x" in the list name no place and must be passed over without losing 8 and 9.
             EXPECT_EQ(UserInfo::getInstance()->silver, 9950);
             EXPECT_EQ(t.at(8).lvl, 2);
             EXPECT_EQ(t.at(9).lvl, 1);
             EXPECT_FALSE(t.at(9).isBuild);
             EXPECT_EQ(t.manor()->queue, 0);
         }},
        {"manor_b.develope", 12, [](sfs::SFSObjectPtr& p) { p->putInt("need_gold", 40); }, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_EQ(UserInfo::getInstance()->gold, 9960);
             EXPECT_EQ(t.at(12).bId, 8);
             // The order becomes 1000 - 12 = 988 only when the place is drawn again, which shows
             // that the picture follows the data.
             EXPECT_EQ(t.layer()->placeButton(12)->getLocalZOrder(), 988) << "redrawn";
         }},
        {"manor_b.remove", 7, nullptr, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_EQ(t.at(7).bId, 8);
             // The id and level must go with the building, or the empty land would still carry
             // those of the one removed.
             EXPECT_EQ(t.at(7).id, 0);
             EXPECT_EQ(t.at(7).lvl, 0);
             EXPECT_EQ(t.badgeOf(7), "");
         }},
        {"manor_b.stop", 8, [](sfs::SFSObjectPtr& p) { p->putInt("experi", 5); }, nullptr,
         [farm](ManorSceneTest& t) {
             // The refund is half the cost of the level under construction, which is 2 for a farm
             // at level 1. The farm itself stays, idle.
             EXPECT_EQ(UserInfo::getInstance()->food, 10000 + farm.getNeedResource(2) / 2);
             EXPECT_FALSE(t.at(8).isBuild);
             EXPECT_EQ(t.at(8).bId, 30);
             EXPECT_EQ(t.manor()->queue, 1);
             EXPECT_EQ(UserInfo::getInstance()->experience, 5);
         }},
        {"manor_b.stop", 9, nullptr, nullptr,
         [wood](ManorSceneTest& t) {
             // A first construction stopped: empty land again and half the level-1 cost back.
             EXPECT_EQ(UserInfo::getInstance()->wood, 10000 + wood.getNeedResource(1) / 2);
             EXPECT_EQ(t.at(9).bId, 8);
             // This reply has no "experi", which must count as no experience gained.
             EXPECT_EQ(UserInfo::getInstance()->experience, 0);
         }},
        {"manor_b.upgrade", 7, [](sfs::SFSObjectPtr& p) { p->putInt("experi", 9); }, nullptr,
         [mine](ManorSceneTest& t) {
             // The cost is that of the level being built, 3 + 1 = 4, and it is taken when the work
             // starts.
             EXPECT_EQ(UserInfo::getInstance()->iron, 10000 - mine.getNeedResource(4));
             EXPECT_TRUE(t.at(7).isBuild);
             EXPECT_EQ(t.at(7).endT, g_serverTime_sec + mine.getNeedTime(4, 2));
             EXPECT_TRUE(t.animated(7));
             EXPECT_EQ(t.manor()->queue, 3);
             EXPECT_EQ(UserInfo::getInstance()->experience, 9);
         }},
        {"manor_b.batch_upgrade", 0,
         [](sfs::SFSObjectPtr& p) {
             p->putUtfString("mb_poss", "6,7");
             p->putInt("experi", 4);
         },
         nullptr,
         [mine](ManorSceneTest& t) {
             const BuildingType workshop(60, "", "");
             EXPECT_EQ(UserInfo::getInstance()->food, 10000 - mine.getNeedResource(4) - workshop.getNeedResource(3));
             EXPECT_TRUE(t.at(6).isBuild);
             EXPECT_TRUE(t.at(7).isBuild);
             // The queue goes up by one for each listed place, 2 + 2 = 4.
             EXPECT_EQ(t.manor()->queue, 4);
             EXPECT_EQ(UserInfo::getInstance()->experience, 4) << "experience once";
         }},
        {"manor_b.upgrade_1key", 0, [](sfs::SFSObjectPtr& p) { p->putInt("mb_poss", 7); }, nullptr,
         [](ManorSceneTest& t) {
             // Here "mb_poss" is sent as a number rather than as text, and place 7 must still be
             // found from it.
             EXPECT_TRUE(t.at(7).isBuild);
             EXPECT_EQ(t.manor()->queue, 3);
         }},
        {"manor_b.build", 2, [](sfs::SFSObjectPtr& p) { p->putInt("mb_id", 777); },
         [](ManorSceneTest& t) { t.layer()->lastRingAction = 50; },
         [camp](ManorSceneTest& t) {
             // The id comes from the reply and the building type from lastRingAction, which
             // prepare set to 50. The level stays 0 until the work ends, while time and cost are
             // those of level 1.
             EXPECT_EQ(t.at(2).id, 777);
             EXPECT_EQ(t.at(2).bId, 50);
             EXPECT_EQ(t.at(2).lvl, 0);
             EXPECT_TRUE(t.at(2).isBuild);
             EXPECT_EQ(t.at(2).endT, g_serverTime_sec + camp.getNeedTime(1, 2));
             EXPECT_EQ(UserInfo::getInstance()->wood, 10000 - camp.getNeedResource(1));
             EXPECT_EQ(t.badgeOf(2), "0");
             EXPECT_TRUE(t.animated(2));
             EXPECT_EQ(t.manor()->queue, 3);
         }},
    };
    for (const ReplyRow& row : rows) {
        SCOPED_TRACE(std::string(row.cmd) + " on place " + std::to_string(row.selected));
        // gtest makes a new fixture object for each test but not for each row, so the row's clean
        // start is made by hand. The member infoAsked_ keeps its value through TearDown and SetUp
        // and has to be reset between them.
        TearDown();
        infoAsked_ = 0;
        SetUp();
        // The place must be selected before the order, since replies that name no place are
        // applied to the selected one.
        layer()->selectedPlace = row.selected;
        if (row.prepare) row.prepare(*this);
        answerBuild(row.cmd, row.fill);
        order(row.cmd);
        row.check(*this);
    }
}

TEST_F(ManorReplyTest, AMessageChangesNothing) {
    for (const char* cmd : {"manor_b.moment_complete_build", "manor_b.moment_complete_build_batch",
                            "manor_b.develope", "manor_b.remove", "manor_b.stop", "manor_b.upgrade",
                            "manor_b.batch_upgrade", "manor_b.upgrade_1key", "manor_b.build"}) {
        SCOPED_TRACE(cmd);
        TearDown();
        infoAsked_ = 0;
        SetUp();
        layer()->selectedPlace = 8;
        // With a building type ready, a "manor_b.build" handler that ignored the message would
        // really build something and be caught.
        layer()->lastRingAction = 10;
        // This is a copy, not a reference, so it still holds the old state after the reply has
        // been handled.
        const std::map<int, ManorBuilding> before = layer()->places;
        // The reply carries the message together with positions, a price and experience, so a
        // handler that applies the data before looking for the message fails.
        answerBuild(cmd, [](sfs::SFSObjectPtr& p) {
            p->putUtfString("message", "not enough");
            p->putUtfString("mb_poss", "7,8");
            p->putInt("need_silver", 10);
            p->putInt("experi", 3);
        });
        order(cmd);
        EXPECT_EQ(popupText(), "not enough");
        for (const auto& e : before) {
            EXPECT_EQ(at(e.first).bId, e.second.bId);
            EXPECT_EQ(at(e.first).isBuild, e.second.isBuild);
            EXPECT_EQ(at(e.first).lvl, e.second.lvl);
        }
        EXPECT_EQ(manor()->queue, 2);
        EXPECT_EQ(food(), 10000);
        EXPECT_EQ(UserInfo::getInstance()->silver, 10000);
        EXPECT_EQ(UserInfo::getInstance()->experience, 0);
    }
}

// Another command's reply, error or not, reaching the building handler first leaves the slot, so
// the building reply behind it is still applied.
TEST_F(ManorReplyTest, AnotherCommandsReplyLeavesTheSlotToTheBuildingReply) {
    for (const bool withMessage : {true, false}) {
        SCOPED_TRACE(withMessage ? "with a message" : "without");
        TearDown();
        infoAsked_ = 0;
        SetUp();
        layer()->selectedPlace = 7;
        // The other command's message is pushed before this handler returns, so it goes out ahead
        // of the upgrade's own reply.
        server->onExtension("manor_b.upgrade", [this, withMessage](const ts::ExtensionCall&) {
            auto stray = sfs::SFSObject::newInstance();
            if (withMessage) stray->putUtfString("message", "stray");
            server->push(userId, "task.list", stray);
            return sfs::SFSObject::newInstance();
        });
        eng::VariantMap params;
        params["mb_id"] = eng::Variant(1);
        MyListener::getInstance()->sendExtensionMessage("manor_b.upgrade", &params, layer(),
                                                        reply_selector(ManorLayer2::manorBuildServerCallback), true);
        // The wait is for the effect on place 7 rather than for a number of replies, since the
        // first to arrive is not the one that matters.
        EXPECT_TRUE(pumpUntil([&] { return at(7).isBuild; }));
        EXPECT_EQ(manor()->queue, 3);
        // The text "stray" must not be shown as if the upgrade had been refused.
        EXPECT_EQ(popupText(), "");
    }
}

TEST_F(ManorReplyTest, BusyCountNeedsTheManorAndStaysAtZero) {
    // With the count already 0, finishing place 8 would take it to -1 if it were not held at zero.
    manor()->queue = 0;
    layer()->selectedPlace = 8;
    answerBuild("manor_b.moment_complete_build", nullptr);
    order("manor_b.moment_complete_build");
    EXPECT_EQ(manor()->queue, 0);
    EXPECT_FALSE(at(8).isBuild);

    // With no manor in the cache there is no queue to count up, so only the place is checked from
    // here on.
    cache()->manorList.clear();
    layer()->selectedPlace = 7;
    answerBuild("manor_b.upgrade", nullptr);
    order("manor_b.upgrade");
    EXPECT_TRUE(at(7).isBuild) << "the place changes without a cached manor";
}

// A queue, levels and prices at the ends of the int range: every count, level and time stops at the end.
TEST_F(ManorSceneTest, TheBuildingQueueAtTheEdgeOfTheRange) {
    const ReplyRow rows[] = {
        {"manor_b.upgrade", 7, nullptr, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_TRUE(t.at(7).isBuild);
             // Adding the building time to the clock would pass the end of int, so the end time
             // stops at INT_MAX instead of turning negative.
             EXPECT_EQ(t.at(7).endT, INT_MAX);
             EXPECT_EQ(t.manor()->queue, INT_MAX);
         }},
        {"manor_b.moment_complete_build", 8, [](sfs::SFSObjectPtr& p) { p->putInt("need_silver", INT_MIN); }, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_FALSE(t.at(8).isBuild);
             // The level stays at INT_MAX, as one more would overflow, while the queue can still
             // go down by one.
             EXPECT_EQ(t.at(8).lvl, INT_MAX);
             EXPECT_EQ(t.badgeOf(8), "2147483647");
             EXPECT_EQ(t.manor()->queue, INT_MAX - 1);
             // Taking away a price of INT_MIN means adding 2147483648 to 10000, which is more than
             // an int holds, so the silver stops at INT_MAX.
             EXPECT_EQ(UserInfo::getInstance()->silver, INT_MAX);
         }},
        {"manor_b.develope", 12, [](sfs::SFSObjectPtr& p) { p->putInt("need_gold", INT_MIN); }, nullptr,
         [](ManorSceneTest& t) {
             EXPECT_EQ(t.at(12).bId, 8);
             EXPECT_EQ(UserInfo::getInstance()->gold, INT_MAX);
         }},
    };
    for (const ReplyRow& row : rows) {
        SCOPED_TRACE(std::string(row.cmd) + " on place " + std::to_string(row.selected));
        // 7: idle mine and 8: busy farm, both at the last level, in a manor whose queue is full.
        answerInfo({{7, 10, INT_MAX}, {8, 30, INT_MAX, true, kNow + 500}}, {}, INT_MAX);
        openManor();
        resources(10000);
        ASSERT_EQ(manor()->queue, INT_MAX);
        layer()->selectedPlace = row.selected;
        answerBuild(row.cmd, row.fill);
        // The rows run without TearDown, so requests from earlier rows still count, and the reply
        // to wait for is the one after those already made.
        order(row.cmd, requests(row.cmd).size() + 1);
        row.check(*this);
    }
}

TEST_F(ManorReplyTest, AutoBuildPushReachesTheShownManorOnly) {
    auto pushOf = [](int manorId) {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("manor_id", manorId);
        p->putUtfString("mb_poss", "7");
        p->putInt("count", 1);
        return p;
    };
    push("system.auto_build", pushOf(kManor));
    EXPECT_TRUE(at(7).isBuild);
    // The push carries a count of 1, so the queue goes from 2 to 3.
    EXPECT_EQ(manor()->queue, 3);

    auto other = std::make_shared<Manor>();
    other->id = 502;
    other->city_id = 20020;
    other->queue = 1;
    // The second manor is in the cache but is not the one on the screen.
    cache()->manorList.push_back(other);
    push("system.auto_build", pushOf(502));
    // The push for manor 502 raises its own queue from 1 to 2, and the shown manor's stays at 3.
    EXPECT_EQ(other->queue, 2);
    EXPECT_EQ(manor()->queue, 3);
}

TEST_F(ManorSceneTest, SoldierStockNeverGoesBelowZero) {
    struct Case {
        int type, delta;
        bool ok;
        std::map<int, int> after;
    };
    // The cases run in order on one stock. Type 4 goes 10, 10, 7 and then 0, where its entry
    // disappears, so taking 1 more is refused. Type 5 appears with 6, and taking 7 is refused with
    // the 6 left whole.
    const Case cases[] = {
        {4, 0, true, {{4, 10}}},           {4, -3, true, {{4, 7}}},       {4, -7, true, {}},
        {4, -1, false, {}},                {5, 6, true, {{5, 6}}},        {5, -7, false, {{5, 6}}},
    };
    answerInfo({}, {{4, 10}});
    openManor();
    for (const Case& c : cases) {
        EXPECT_EQ(layer()->maintainMs(c.type, c.delta), c.ok) << c.type << " " << c.delta;
        EXPECT_EQ(layer()->soldiers, c.after);
    }
}

TEST_F(ManorSceneTest, QueuePropState) {
    struct Case {
        const char* params;
        bool prop20;
        int manorProp;  // 0 none
        int expect;
    };
    // Property 20 held by the user gives 10. Otherwise a manor property of 25 gives 30, while 30
    // or none gives 20. The eighth field of the parameters can change that: with no property at
    // all, 4|9|15 still gives 20 but 5|5|15 gives 30. The shorter 4|9 must be accepted too.
    const Case cases[] = {
        {"", true, 0, 10},          {"", false, 0, 20},  {"", false, 25, 30},   {"", false, 30, 20},
        {"0,0,0,0,0,0,0,4|9|15", false, 25, 30},       {"0,0,0,0,0,0,0,4|9|15", false, 0, 20},
        {"0,0,0,0,0,0,0,5|5|15", false, 0, 30},        {"0,0,0,0,0,0,0,4|9", false, 25, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.params);
        UserInfo::getInstance()->client_params = c.params;
        // The cases share one user and one manor, so the properties left by the case before are
        // cleared first.
        cache()->userPropertyList.clear();
        if (c.prop20) cache()->addToUserPropertys(UserPro::fromRecord("1,1,20,1"));
        manor()->prop = nullptr;
        if (c.manorProp) {
            manor()->prop = std::make_shared<PropertyUsed>();
            manor()->prop->prop_id = c.manorProp;
        }
        EXPECT_EQ(ManorLayer2::isUseAndBuyLuBan(), c.expect);
    }
}

TEST_F(ManorSceneTest, TheManorStartsItsOwnMusicOnlyWhileItIsOn) {
    auto* audio = eng::SimpleAudioEngine::getInstance();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // The player's state outlasts a scene, so without this reset the music of the first pass
        // would still be there in the second.
        audio->resetState();
        gIsMusicOn = on;
        answerInfo({});
        openManor();
        // With music off no track may be set at all, not even one that is loaded and silent.
        EXPECT_EQ(audio->getCurrentMusic(), on ? "new/music/manor.mp3" : "");
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), on);
        EXPECT_EQ(audio->isMusicLooping(), on);
    }
    // The flag is global and outlives the test, so it is switched on again for the tests that
    // follow.
    gIsMusicOn = true;
}

}  // namespace
