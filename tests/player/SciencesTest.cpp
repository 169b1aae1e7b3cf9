// The sciences page as the player sees it: the row texts, prices and currencies along the levels,
// the upgrade with its gold question and the server's answer, and the guide steps "ZMWJ" and
// "JZJZ" from the first overlay to the inner city.
#include "PlayerTestSupport.h"

#include <climits>

#include "city/InnerCity2.h"
#include "platform/engine/Sprite.h"
#include "player/PersonScience.h"

namespace player_test {
namespace {

// Opens the player's window on the sciences page and checks its rows, its upgrade request and what
// the reply does to the profile. Levels are written straight into UserInfo by setLevel, and
// drawItem or a newly opened page brings them to the screen. An upgrade runs from the button or
// from upgradeAsk through the server's answer to scienceUpCallBack, which charges the player and
// raises the level unless the reply has a message. UserInfo and the city map are shared
// singletons, so cases within a test inherit what earlier ones left.
class SciencesTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // The 80 by 80 size matters: the badge places expected below are worked out from it.
        for (int k = 0; k < science::kCount; ++k)
            picture(g_formatString("new/menu/science/keji%d.png", {k}), 80, 80);
        UserInfo* u = UserInfo::getInstance();
        u->copper = 1000000;
        u->gold = 5000;
        // Makes the window open on the sciences page, without which openPage would return nullptr.
        eng::UserDefault::getInstance()->setIntegerForKey("gameuser_tab_idx", 2);
    }
    PersonScience* openPage() {
        window = openWindow();
        const auto& pages = window->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<PersonScience*>(pages.front());
    }
    // Relies on the item index being the kind, which the first test confirms through the row's
    // tag.
    static eng::ui::Widget* row(PersonScience* page, int kind) { return page->listView1->getItem(kind); }
    static std::string text(PersonScience* page, int kind, const char* name) {
        return eng::ui::seekWidgetByName<eng::ui::Text>(row(page, kind), name)->getString();
    }
    static std::string currency(PersonScience* page, int kind) {
        auto* s = dynamic_cast<eng::Sprite*>(row(page, kind)->getChildByTag(PersonScience::kRowCurrencyTag));
        return s ? s->getFileName() : "";
    }
    // Returns "?" when there is no badge or no text in it, which no comparison with a level can
    // match.
    static std::string levelBadge(PersonScience* page, int kind) {
        eng::Node* badge = row(page, kind)->getChildByTag(PersonScience::kRowBadgeTag);
        auto* t = badge ? dynamic_cast<eng::ui::Text*>(badge->getChildByName("txtLevel")) : nullptr;
        return t ? t->getString() : "?";
    }
    eng::ui::Button* upButton(PersonScience* page, int kind) {
        return eng::ui::seekWidgetByName<eng::ui::Button>(row(page, kind), "btnUp");
    }
    // find(kind)->level is a pointer to the UserInfo member that holds this science's level, so
    // the profile itself is written. The row on the page keeps its old text until it is drawn
    // again.
    void setLevel(int kind, int level) { UserInfo::getInstance()->*(science::find(kind)->level) = level; }
    static std::string countText(int n) { return g_formatString("%s %d %s", {g_getText("next_info"), n, g_getText("hero")}); }
    // In the format, %% prints the percent sign, so 15 comes out as "15%" directly followed by the
    // last word.
    static std::string percentText(const char* first, const char* last, int n) {
        return g_formatString("%s%d%%%s", {g_getText(first), n, g_getText(last)});
    }
};

TEST_F(SciencesTest, TheTableOfTwelveRowsIsBuiltFromTheProfile) {
    PersonScience* page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->listView1->getItemsCount(), 12);
    for (int k = 0; k < 12; ++k) {
        EXPECT_EQ(row(page, k)->getTag(), k);
        auto* pic = dynamic_cast<eng::Sprite*>(row(page, k)->getChildByTag(PersonScience::kRowPictureTag));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->getFileName(), g_formatString("new/menu/science/keji%d.png", {k}));
        EXPECT_EQ(pic->getPosition(), Vec2(35, 20));
        // The badge is centred on a point 10 in from the picture's far corner: 35 + 80 - 10 = 105
        // across and 20 + 80 - 10 = 90 up.
        EXPECT_EQ(row(page, k)->getChildByTag(PersonScience::kRowBadgeTag)->getPosition(), Vec2(35 + 80 - 10, 20 + 80 - 10));
        EXPECT_FALSE(eng::ui::seekWidgetByName(row(page, k), "imgMoney")->isVisible());
    }
    // Every kind's effect words and numbers at level 3.
    struct Effect {
        int kind;
        std::string now, next;
    };
    for (int k = 0; k < 12; ++k) setLevel(k, 3);
    // At level 3 kinds 0 and 1 show level + 1, so 4 now and 5 next. Kind 2 gives 5 percent a level
    // (15, then 20), kinds 3 to 8 give 3 (9, then 12) and kinds 9 to 11 give 1 (3, then 4). The
    // price is 3000 * (3 + 1) = 12000 for all.
    const Effect effects[] = {
        {0, countText(4), countText(5)},
        {1, g_formatString("%s %d %s", {g_getText("next_info"), 4, g_getText("manor")}),
         g_formatString("%s %d %s", {g_getText("next_info"), 5, g_getText("manor")})},
        {2, percentText("next_info1", "loader", 15), percentText("next_info1", "loader", 20)},
        {3, percentText("next_info2", "attack", 9), percentText("next_info2", "attack", 12)},
        {4, percentText("next_info3", "attack", 9), percentText("next_info3", "attack", 12)},
        {5, percentText("next_info4", "attack", 9), percentText("next_info4", "attack", 12)},
        {6, percentText("next_info2", "solider_life", 9), percentText("next_info2", "solider_life", 12)},
        {7, percentText("next_info3", "solider_life", 9), percentText("next_info3", "solider_life", 12)},
        {8, percentText("next_info4", "solider_life", 9), percentText("next_info4", "solider_life", 12)},
        {9, percentText("next_info2", "baojigailv", 3), percentText("next_info2", "baojigailv", 4)},
        {10, percentText("next_info3", "baojigailv", 3), percentText("next_info3", "baojigailv", 4)},
        {11, percentText("next_info4", "baojigailv", 3), percentText("next_info4", "baojigailv", 4)},
    };
    for (const Effect& e : effects) {
        page->drawItem(e.kind);
        EXPECT_EQ(text(page, e.kind, "txtNow"), e.now) << e.kind;
        EXPECT_EQ(text(page, e.kind, "txtNext"), e.next) << e.kind;
        EXPECT_EQ(text(page, e.kind, "txtNeeded"), "12000") << e.kind;
    }
}

TEST_F(SciencesTest, RowsAlongTheLevelsShowPricesCurrenciesAndAskForGold) {
    const std::string kFull = g_getText("full_level");
    // An empty wording would make a full row look the same as one with no text, and the checks on
    // txtNext would prove nothing.
    ASSERT_FALSE(kFull.empty());
    struct Case {
        int kind, level;
        int now;       // effect number shown now, -1 for an empty text
        int next;      // -1: full
        const char* price;
        bool goldPicture, asks;
    };
    // Copper prices are 3000 * (level + 1), so level 4 costs 15000. Kind 0 turns to gold at level
    // 8 and kind 1 at level 6, with 200, 500 and 1000 for three levels; then the row is full, at
    // 11 and 9, and shows no price but keeps the gold picture. Kinds 2 and 9 stay with copper up
    // to level 20. Level 0 has an effect for kinds 0 and 1 alone.
    const Case cases[] = {
        {0, 0, 1, 2, "3000", false, false},    {0, 4, 5, 6, "15000", false, false},
        {0, 5, 6, 7, "18000", false, false},   {0, 7, 8, 9, "24000", false, false},
        {0, 8, 9, 10, "200", true, true},      {0, 9, 10, 11, "500", true, true},
        {0, 10, 11, 12, "1000", true, true},   {0, 11, 12, -1, "", true, false},
        {1, 0, 1, 2, "3000", false, false},    {1, 4, 5, 6, "15000", false, false},
        {1, 5, 6, 7, "18000", false, false},   {1, 6, 7, 8, "200", true, true},
        {1, 7, 8, 9, "500", true, true},       {1, 8, 9, 10, "1000", true, true},
        {1, 9, 10, -1, "", true, false},       {1, 11, 12, -1, "", true, false},
        {2, 0, -1, 5, "3000", false, false},   {2, 4, 20, 25, "15000", false, false},
        {2, 5, 25, 30, "18000", false, false}, {2, 7, 35, 40, "24000", false, false},
        {2, 8, 40, 45, "27000", false, false}, {2, 9, 45, 50, "30000", false, false},
        {2, 11, 55, 60, "36000", false, false}, {2, 20, 100, -1, "", false, false},
        {9, 0, -1, 1, "3000", false, false},   {9, 4, 4, 5, "15000", false, false},
        {9, 5, 5, 6, "18000", false, false},   {9, 7, 7, 8, "24000", false, false},
        {9, 8, 8, 9, "27000", false, false},   {9, 9, 9, 10, "30000", false, false},
        {9, 11, 11, 12, "36000", false, false}, {9, 20, 20, -1, "", false, false},
    };
    // Refused, so each case starts from its own level.
    answer("game_user.science", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no"); });
    PersonScience* page = openPage();
    ASSERT_NE(page, nullptr);
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
        setLevel(c.kind, c.level);
        page->drawItem(c.kind);
        // Covers just the kinds in the table: 0 and 1 by count, 2 and 9 by percent. Another kind
        // would need its own words here.
        const auto effect = [&](int n) {
            if (c.kind <= 1) return g_formatString("%s %d %s", {g_getText("next_info"), n, g_getText(c.kind ? "manor" : "hero")});
            return percentText(c.kind == 2 ? "next_info1" : "next_info2", c.kind == 2 ? "loader" : "baojigailv", n);
        };
        EXPECT_EQ(text(page, c.kind, "txtNow"), c.now < 0 ? "" : effect(c.now));
        EXPECT_EQ(text(page, c.kind, "txtNext"), c.next < 0 ? kFull : effect(c.next));
        EXPECT_EQ(text(page, c.kind, "txtNeeded"), c.price);
        EXPECT_EQ(levelBadge(page, c.kind), std::to_string(c.level));
        EXPECT_EQ(currency(page, c.kind), c.goldPicture ? science::kGoldPicture : science::kCopperPicture);
        // Only a gold price asks first; every row, the full ones too, sends its upgrade.
        page->listView1->jumpToItem(c.kind, Vec2(0, 0), Vec2(0, 0));
        // Brings the row into view first, since a tap needs the button on the screen.
        driver.frame();
        ASSERT_TRUE(driver.tap(upButton(page, c.kind)));
        driver.frame();
        EXPECT_EQ(warnBox() != nullptr, c.asks);
        if (warnBox()) {
            EXPECT_NE(warnBox()->label->getString().find(c.price), std::string::npos);
            // Removing the box without an answer stands for cancelling. upgradeAsk then plays the
            // confirmation; it relies on the kind chosen by the tap, which the science_type below
            // checks.
            scene()->removeChildByTag(kWarnBoxTag);
            EXPECT_EQ(countAfterPause("game_user.science"), sent) << "the question cancelled sends nothing";
            page->upgradeAsk(nullptr);
        }
        ASSERT_TRUE(roundTrip("game_user.science", ++sent));
        // The server counts the sciences from 1, the page from 0.
        EXPECT_EQ(requests("game_user.science").back()->getInt("science_type"), c.kind + 1);
        closePopups();
    }
}

TEST_F(SciencesTest, AnAcceptedUpgradeChargesOneCurrencyAndARefusalNothing) {
    struct Case {
        int kind, level;
        const char* message;  // "" accepted
        int copperLost, goldLost;
    };
    // Losses follow the price rule: kind 0 at level 7 costs 3000 * 8 = 24000 copper, kind 5 at
    // level 2 costs 9000. The INT_MIN case has to stay first: its loss of 1000000 - INT_MAX lifts
    // the 1000000 copper from SetUp to exactly INT_MAX, and with another starting balance the
    // number would be wrong.
    const Case cases[] = {
        // a level at the start of the range: the price below 0 gives the copper back up to the end
        {0, INT_MIN, "", 1000000 - INT_MAX, 0},
        {0, 7, "", 24000, 0}, {0, 8, "", 0, 200}, {1, 7, "", 0, 500}, {5, 2, "", 9000, 0},
        {0, 11, "", 36000, 0},  // a full row the server still accepted is charged by the price rule
        {3, 4, "科技升级中", 0, 0},
    };
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
        setLevel(c.kind, c.level);
        UserInfo* u = UserInfo::getInstance();
        // Balances carry over from case to case, so losses are measured from here and not from the
        // values in SetUp.
        const int copper = u->copper, gold = u->gold;
        answer("game_user.science", [&c](sfs::SFSObjectPtr& p) {
            if (*c.message) p->putUtfString("message", c.message);
        });
        PersonScience* page = openPage();
        ASSERT_NE(page, nullptr);
        // Set by hand because no button is tapped; upgradeAsk sends the request for this kind and
        // skips the gold question.
        page->chosenKind = c.kind;
        page->upgradeAsk(nullptr);
        settle("game_user.science", ++n);
        EXPECT_EQ(u->copper, copper - c.copperLost);
        EXPECT_EQ(u->gold, gold - c.goldLost);
        const bool accepted = !*c.message;
        EXPECT_EQ(science::levelOf(c.kind), c.level + (accepted ? 1 : 0));
        EXPECT_EQ(levelBadge(page, c.kind), std::to_string(c.level + (accepted ? 1 : 0))) << "the row is drawn again";
        EXPECT_EQ(popupText(), accepted ? g_getText("level_up_success") : c.message);
        window->removeFromParent();
        closePopups();
        driver.frame();
    }
}

TEST_F(SciencesTest, AReplyOfAnotherCommandIsNotThePages) {
    PersonScience* page = openPage();
    VariantMap reply{{"cmd", Variant("game_user.info")}, {"params", Variant(VariantMap{})}};
    setLevel(0, 2);
    EXPECT_FALSE(page->scienceUpCallBack(&reply));
    EXPECT_EQ(science::levelOf(0), 2);
}

// Adds the guide overlays and the cities they lead to. The server accepts the upgrades here, as a
// refusal would not complete a step.
class SciencesGuideTest : public SciencesTest {
protected:
    void SetUp() override {
        SciencesTest::SetUp();
        answer("game_user.science", nullptr);
    }
    // The first overlay hangs on the scene and the second on the window under the same tag, so the
    // parent says which one is meant.
    ClippingGuide* overlay(eng::Node* parent) const {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(PersonScience::kGuideTag)) : nullptr;
    }
    // Writes into the shared cache, where an entry outlasts the round; the tests clear the map
    // before adding their own.
    void addCity(int id, int type, int country) {
        auto city = std::make_shared<City>();
        city->id = id;
        city->type = type;
        city->owner_country = country;
        DataCacheManager::getInstance()->cityMap[id] = city;
    }
};

TEST_F(SciencesGuideTest, EachStepLeadsToItsUpgradeAndItsInnerCity) {
    struct Case {
        const char* code;
        int row;
        float holeY;
        int city, building;
    };
    // Step ZMWJ upgrades row 0 and leads to city 20020, which belongs to country 5; JZJZ upgrades
    // row 1 and leads to city 30010 of the player's own country. The second hole lies 120 lower
    // than the first.
    for (const Case& c : {Case{"ZMWJ", 0, 755, 20020, 1}, Case{"JZJZ", 1, 635, 30010, 2}}) {
        SCOPED_TRACE(c.code);
        DataCacheManager::getInstance()->cityMap.clear();
        addCity(20020, 3, 5);
        addCity(30010, 10, UserInfo::getInstance()->country_id);
        UserInfo::getInstance()->fresh_code = c.code;
        // The round before ended in the inner city, so the main scene is started afresh before the
        // window is opened.
        menu = runMainScene();
        // Requests of the round before are still recorded, so the new one is expected at this
        // count plus 1.
        const size_t before = requests("game_user.science").size();
        PersonScience* page = openPage();
        ASSERT_NE(page, nullptr);
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        ClippingGuide* first = overlay(scene());
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->guidePoint, Vec2(win.width / 2 + 20, win.height / 2));
        EXPECT_EQ(first->step, PersonScience::kFirstGuideStep);
        EXPECT_TRUE(first->girlMode);
        EXPECT_EQ(first->getLocalZOrder(), 500);

        driver.tapAt(first->guidePoint);
        driver.frame();
        EXPECT_EQ(overlay(scene()), nullptr);
        ClippingGuide* second = overlay(window);
        ASSERT_NE(second, nullptr);
        // The page is 640 wide and centred: the hole is at 515 on a window of that width, and a
        // window 100 wider moves it by 50.
        EXPECT_EQ(second->guidePoint, Vec2((win.width - 640) / 2 + 515, c.holeY));
        EXPECT_FALSE(second->girlMode);
        EXPECT_EQ(second->getLocalZOrder(), 100);

        // The tap destroys the overlay, so the plain pointer must not be used after it; the weak
        // reference can still tell that the overlay is gone.
        eng::WeakRef<ClippingGuide> secondRef(second);
        driver.tapAt(second->guidePoint);
        driver.frame();
        EXPECT_TRUE(secondRef.expired());
        ASSERT_TRUE(roundTrip("game_user.science", before + 1));
        EXPECT_EQ(requests("game_user.science").back()->getInt("science_type"), c.row + 1);
        driver.frame();
        auto* city = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
        ASSERT_NE(city, nullptr) << "the inner city is running";
        EXPECT_EQ(city->getOpenBuilding(), c.building);
        EXPECT_TRUE(g_currentSelectedCity.is(c.city));
        EXPECT_EQ(UserInfo::getInstance()->fresh_code, c.code) << "the page leaves the step code alone";
    }
}

TEST_F(SciencesGuideTest, WithoutTheStepsCityTheUpgradeStandsAndThePageStays) {
    for (const char* code : {"ZMWJ", "JZJZ"}) {
        SCOPED_TRACE(code);
        DataCacheManager::getInstance()->cityMap.clear();
        // Neither step finds its city: 20020 is absent, and the one of type 10 belongs to country
        // 3 and not to the player.
        addCity(30010, 10, 3);  // another country's
        UserInfo::getInstance()->fresh_code = code;
        setLevel(0, 1);
        setLevel(1, 1);
        PersonScience* page = openPage();
        eng::Scene* before = scene();
        // The upgrade is started directly, without tapping through the overlays, so the first one
        // still lies on the scene and is removed at the end of the round.
        page->chosenKind = std::string(code) == "ZMWJ" ? 0 : 1;
        const size_t n = requests("game_user.science").size();
        page->upgradeAsk(nullptr);
        settle("game_user.science", n + 1);
        driver.frame();
        // The same scene pointer as before shows that no inner city was started, while the level
        // still went from 1 to 2.
        EXPECT_EQ(scene(), before);
        EXPECT_EQ(science::levelOf(page->chosenKind), 2);
        EXPECT_EQ(levelBadge(page, page->chosenKind), "2");
        window->removeFromParent();
        scene()->removeChildByTag(PersonScience::kGuideTag);
        driver.frame();
    }
}

TEST_F(SciencesGuideTest, OtherStepsShowNoOverlay) {
    // A step code other than the two above: the page must open without an overlay on the scene.
    UserInfo::getInstance()->fresh_code = "CKBZ";
    openPage();
    EXPECT_EQ(overlay(scene()), nullptr);
}

} // namespace
} // namespace player_test
