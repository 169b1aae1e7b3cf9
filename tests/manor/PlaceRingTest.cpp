// The ring over a building place as a player taps it: its buttons by the place's state, the
// description, the kind buttons' memos, every command it sends, its questions and their
// arguments, and when a ring stays open.
#include "ManorTestSupport.h"

#include <array>

#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"

using namespace manor_test;

namespace {

class PlaceRingTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        // 6 workshop 2; 7 mine 19; 8 farm 20; 13 camp busy 61 s; 16 wood busy 59 s; 12 waste; 11 empty.
        answerInfo({{6, 60, 2}, {7, 10, 19}, {8, 30, 20}, {13, 50, 3, true, kNow + 61}, {16, 20, 1, true, kNow + 59},
                    {17, 8}});
        openManor();
    }
    static Vec2 centre(eng::ui::Widget* w) {
        const eng::Rect r = w->getWorldRect();
        return Vec2(r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2);
    }
    std::string memo() const { return ring() && ring()->memoText ? ring()->memoText->getString() : ""; }
    // Taps the ring button and, for a question, confirms it.
    void press(int tag, bool confirm = false) {
        eng::ui::Button* b = ringButton(tag);
        ASSERT_NE(b, nullptr) << tag;
        ASSERT_TRUE(driver.tapWidget(b)) << tag;
        if (!confirm) return;
        ASSERT_NE(warnBox(), nullptr);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    }
};

TEST_F(PlaceRingTest, ButtonsAndTextFollowThePlace) {
    struct Case {
        const char* name;
        int pos;
        std::vector<int> tags;
        std::string memo;  // empty: not checked
    };
    // Built places with the workshop at level 2 as the time reduction: the mine's next level
    // outputs 996 for 960 of each and 1504 minutes (25:04:02 with the 2 extra seconds), the
    // workshop's 9 % for 27 of each and 3.375 minutes (00:03:24).
    const Case cases[] = {
        {"waste", 12, {1}, g_getText("huangdi_memo")},
        {"empty", 11, {30, 20, 10, 40, 50}, g_getText("kongdi_memo")},
        {"listed empty", 17, {30, 20, 10, 40, 50}, g_getText("kongdi_memo")},
        {"busy", 13, {53, 54, 55}, ""},
        {"idle at 19", 7, {51, 2, 52}, "矿场\n产量：902 下一级：996\n升级消耗：粮木铁各 960\n升级时间：25:04:02"},
        {"idle at 20", 8, {52}, "农场 已达最高级\n产量：1476"},
        {"place 6", 6, {51, 2, 52, 2004, 2005, 2006},
         "将作司\n建造时间减少：6% 下一级：9%\n升级消耗：粮木铁各 27\n升级时间：00:03:24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openRing(c.pos), nullptr);
        EXPECT_EQ(ring()->placeTag, 1000 + c.pos);
        EXPECT_EQ(layer()->selectedPlace, c.pos);
        EXPECT_EQ(ringTags(), c.tags);
        if (!c.memo.empty()) EXPECT_EQ(memo(), c.memo);
    }
    // On place 6 the recruit button lies over the upgrade-all button at ring position 2.
    openRing(6);
    EXPECT_EQ(ringButton(2004)->getPosition(), g_circleButtonPositon[2]);
    EXPECT_EQ(ringButton(2)->getPosition(), g_circleButtonPositon[2]);
}

// The text stands at the ring's centre among its buttons: each line on a plate of its own drawn over
// the buttons, none of which reaches a button's title.
TEST_F(PlaceRingTest, TheTextStandsOnAPlateALineClearOfEveryTitle) {
    // Rects in the ring picture: x, y of the bottom-left corner, width, height.
    using R = std::array<float, 4>;
    auto plates = [this] {
        std::vector<R> out;
        for (eng::Node* n : ring()->memoPlate->getChildren()) {
            const eng::Size s = n->getContentSize();
            out.push_back({n->getPositionX() - s.width / 2, n->getPositionY() - s.height / 2, s.width, s.height});
        }
        return out;
    };
    struct Case {
        const char* name;
        int pos;
        std::vector<R> plates;  // empty: not checked
    };
    // Lines of 23 centred on (110, 120), plates 4 wider on each side and 2 higher at the ends. The
    // empty land's one line of 22 characters wraps at 280 into 14 (252) and 8 (144): 15 fit, but the
    // sixteenth is "、", which may not start a line, so the fifteenth goes down with it.
    const Case cases[] = {
        {"idle at 19", 7, {{88, 143, 44, 25}, {11.5f, 120, 197, 23}, {7, 97, 206, 23}, {25, 72, 170, 25}}},
        {"empty", 11, {{-20, 120, 260, 25}, {34, 95, 152, 25}}},
        {"waste", 12, {}},
        {"busy", 13, {}},
        {"idle at 20", 8, {}},
        {"place 6", 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(openRing(c.pos), nullptr);
        const std::vector<R> shown = plates();
        EXPECT_EQ(shown.size(), ring()->memoText->getLines().size());
        if (!c.plates.empty()) EXPECT_EQ(shown, c.plates);
        EXPECT_GT(ring()->memoPlate->getLocalZOrder(), ringButton(ringTags().front())->getLocalZOrder());
        EXPECT_GT(ring()->memoText->getLocalZOrder(), ring()->memoPlate->getLocalZOrder());
        for (int tag : ringTags()) {
            eng::ui::Button* b = ringButton(tag);
            const float w = eng::ui::measureLineWidth(b->getTitleText(), eng::ui::TextStyle{"", 18});
            const R title{b->getPositionX() - w / 2, b->getPositionY() - 11.5f, w, 23};
            for (const R& p : shown) {
                const bool apart = p[0] + p[2] <= title[0] || title[0] + title[2] <= p[0] ||
                                   p[1] + p[3] <= title[1] || title[1] + title[3] <= p[1];
                EXPECT_TRUE(apart) << "the title of " << tag << " under a plate at " << p[0] << "," << p[1];
            }
        }
    }
}

TEST_F(PlaceRingTest, ABuildingTimeOverADayShowsItsHours) {
    TearDown();
    infoAsked_ = 0;
    SetUp();
    answerInfo({{6, 60, 0}, {7, 10, 19}});
    openManor();
    openRing(7);
    const int t = BuildingType(10, "", "").getNeedTime(20, 0);
    EXPECT_EQ(t / 3600, 26);
    EXPECT_NE(memo().find("26:40:02"), std::string::npos) << memo();
}

TEST_F(PlaceRingTest, KindButtonsShowTheirMemoWhilePressed) {
    openRing(11);
    eng::ui::Button* farm = ringButton(30);
    const Vec2 p = centre(farm);
    driver.touchDown(p);
    EXPECT_EQ(memo(), layer()->kinds.at(30).memo);
    driver.touchMove(p + Vec2(0, 300));
    driver.touchUp(p + Vec2(0, 300));
    EXPECT_EQ(memo(), g_getText("kongdi_memo"));
    driver.frame();
    EXPECT_TRUE(requests("manor_b.build").empty());
    EXPECT_EQ(ring()->placeTag, 1011);
}

TEST_F(PlaceRingTest, ActingAtOnceSendsAndCloses) {
    struct Case {
        int pos, tag;
        const char* cmd;
        std::map<std::string, int> params;
    };
    const Case cases[] = {
        {7, 51, "manor_b.upgrade", {{"mb_id", 107}}},
        {7, 2, "manor_b.batch_upgrade", {{"mb_id", 107}}},
        {11, 40, "manor_b.build", {{"manor_id", kManor}, {"position", 11}, {"building_id", 40}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        answer(c.cmd, [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
        openRing(c.pos);
        SmallManorPopLayer* was = ring();
        eng::RefPtr<SmallManorPopLayer> keep(was);
        press(c.tag);
        EXPECT_EQ(ring(), nullptr);
        EXPECT_EQ(was->getParent(), nullptr) << "the ring removes itself";
        EXPECT_EQ(layer()->lastRingAction, c.tag);
        ASSERT_TRUE(roundTrip(c.cmd));
        auto sent = requests(c.cmd).back();
        for (const auto& kv : c.params) EXPECT_EQ(sent->getInt(kv.first), kv.second) << kv.first;
        driver.advance(3.0);  // the refusal's pop-up closes
    }
}

TEST_F(PlaceRingTest, QuestionsCarryTheirArguments) {
    struct Case {
        int pos, tag;
        std::string question;
        const char* cmd;
        std::map<std::string, int> params;
    };
    // Three places above 11 are developed (13, 16 and 17): developing another costs 20 x 4.
    const Case cases[] = {
        {13, 54, g_formatString(g_getText("accel_building_ask"), {2}), "manor_b.moment_complete_build", {{"mb_id", 113}}},
        {16, 54, g_formatString(g_getText("accel_building_ask"), {1}), "manor_b.moment_complete_build", {{"mb_id", 116}}},
        {13, 55, g_formatString(g_getText("accel_building_batch_ask"), {3}), "manor_b.moment_complete_build_batch",
         {{"mb_id", 113}}},
        {12, 1, g_formatString(g_getText("develop_building_ask"), {80}), "manor_b.develope",
         {{"manor_id", kManor}, {"position", 12}}},
        {7, 52, g_getText("remove_building_ask"), "manor_b.remove", {{"mb_id", 107}}},
        {13, 53, g_getText("stop_building_ask"), "manor_b.stop", {{"mb_id", 113}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        answer(c.cmd, [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
        openRing(c.pos);
        const size_t before = requests(c.cmd).size();
        press(c.tag);
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), c.question);
        EXPECT_EQ(ring()->placeTag, 1000 + c.pos) << "asking keeps the ring";
        driver.advance(0.5);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        EXPECT_EQ(ring(), nullptr);
        EXPECT_EQ(layer()->lastRingAction, c.tag);
        ASSERT_TRUE(roundTrip(c.cmd, before + 1));
        auto sent = requests(c.cmd).back();
        for (const auto& kv : c.params) EXPECT_EQ(sent->getInt(kv.first), kv.second) << kv.first;
        driver.advance(3.0);  // the refusal's pop-up closes
    }
}

TEST_F(PlaceRingTest, FinishingWorkThatEndedLocallyAsksNothing) {
    openRing(16);
    g_serverTime_sec = kNow + 56;
    layer()->buildingTimer(1.f);  // 59 - 56 <= 4: done here
    ASSERT_FALSE(layer()->place(16)->isBuild);
    press(54);
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(popupText(), g_getText("building_is_end"));
    EXPECT_EQ(layer()->getOpenRing(), nullptr);
    EXPECT_TRUE(requests("manor_b.moment_complete_build").empty());

    // With no work left anywhere, finishing all asks nothing and does nothing.
    driver.advance(3.0);
    layer()->place(13)->endT = 0;
    layer()->place(13)->isBuild = true;
    openRing(13);
    press(55);
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_NE(ring(), nullptr);
}

TEST_F(PlaceRingTest, TappingTheOpenPlaceKeepsTheRingAnotherEmptiesIt) {
    SmallManorPopLayer* six = ring();
    ASSERT_NE(six, nullptr);
    eng::RefPtr<SmallManorPopLayer> keep(six);
    EXPECT_EQ(six->placeTag, 1006);
    ASSERT_TRUE(driver.tapWidget(layer()->placeButton(6)));
    EXPECT_EQ(ring(), six);
    EXPECT_FALSE(six->getChildren().empty());
    ASSERT_TRUE(driver.tapWidget(layer()->placeButton(11)));
    EXPECT_NE(ring(), six);
    EXPECT_TRUE(six->getChildren().empty()) << "the old ring is emptied";
    EXPECT_EQ(ring()->placeTag, 1011);
    EXPECT_EQ(layer()->selectedPlace, 11);
}

TEST_F(PlaceRingTest, ARingAtTheViewsEdgeMovesTheMapUntilItShowsWhole) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    struct Case {
        int pos;
        bool moves;
    };
    // 9 lies well inside the view; the farm on 8 stands by its right edge.
    for (const Case& c : {Case{9, false}, Case{8, true}}) {
        const Vec2 before = layer()->scrollView->getInnerContainerPosition();
        ASSERT_TRUE(driver.tapWidget(layer()->placeButton(c.pos))) << c.pos;
        driver.advance(0.6);  // the ring has grown to its size
        ASSERT_NE(ring(), nullptr);
        ASSERT_EQ(ring()->placeTag, 1000 + c.pos);
        const Vec2 after = layer()->scrollView->getInnerContainerPosition();
        if (c.moves) {
            EXPECT_LT(after.x, before.x) << c.pos;
        } else {
            EXPECT_FLOAT_EQ(after.x, before.x) << c.pos;
        }
        EXPECT_FLOAT_EQ(after.y, before.y) << c.pos;
        // The ring picture and every button on it lie on the screen.
        const eng::Size side = ring()->picture->getContentSize();
        std::vector<eng::Rect> seen = {
            eng::Rect(ring()->picture->convertToWorldSpace(Vec2::ZERO), side)};
        for (int tag : ringTags()) seen.push_back(ringButton(tag)->getWorldRect());
        for (const eng::Rect& r : seen) {
            EXPECT_GE(r.getMinX(), 0.f) << c.pos;
            EXPECT_LE(r.getMaxX(), win.width) << c.pos;
            EXPECT_GE(r.getMinY(), 0.f) << c.pos;
            EXPECT_LE(r.getMaxY(), win.height) << c.pos;
        }
    }
}

TEST_F(PlaceRingTest, TroopButtonsOpenTheirScreensAndLeaveTheRingOpen) {
    openRing(6);
    struct Case {
        int tag;
        const char* type;
    };
    for (const Case& c : {Case{2004, "RecruiSoilderLayer"}, Case{2005, "OrganSoilderLayer"}}) {
        press(c.tag);
        driver.frame();
        eng::Node* opened = nullptr;
        for (eng::Node* n : scene()->getChildren())
            if (n->getTypeName() == c.type) opened = n;
        ASSERT_NE(opened, nullptr) << c.type;
        EXPECT_EQ(opened->getLocalZOrder(), 107);
        EXPECT_NE(ring(), nullptr);
        opened->removeFromParent();
    }
    answer("manor_b.upgrade_1key", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    press(2006);
    ASSERT_TRUE(roundTrip("manor_b.upgrade_1key"));
    EXPECT_EQ(requests("manor_b.upgrade_1key").back()->getInt("manor_id"), kManor);
}

}  // namespace
