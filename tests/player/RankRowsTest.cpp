// The rows of the six ranking lists: every piece's place and text, the numbering across pages,
// values chosen by the row's fields, absent fields, and what a tap on a row opens.
#include "RankTestSupport.h"

#include "hero/HeroInfoTab.h"
#include "player/RankRows.h"

namespace player_test {
namespace {

// Opens the rankings window on one list after another and compares named pieces of its rows with
// expected places, texts and colours, then with the windows that taps open. RankTest supplies the
// server answers and openOn; the tests then read the rows through shownRows and piece. A changed
// reply must be registered before openOn, since opening the window already asks for the list.
// Loops remove the window and run a frame before the next round, so that the old one no longer
// lies on the menu.
class RankRowsTest : public RankTest {
protected:
    // The row's piece of that name at that place, showing that text (a button: its title).
    struct Spot {
        const char* name;
        float x, y;
        std::string text;
    };
    // The class of the found piece decides which getter is compared. One that is neither Text nor
    // Button has just its place checked, so flag and headFrame are listed with an empty text. A
    // piece not found ends this helper, while the calling test runs on.
    void expectSpots(eng::ui::Widget* row, const std::vector<Spot>& spots) {
        for (const Spot& s : spots) {
            SCOPED_TRACE(s.name);
            eng::Node* n = piece(row, s.name);
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->getPosition(), Vec2(s.x, s.y));
            if (auto* t = dynamic_cast<eng::ui::Text*>(n)) {
                EXPECT_EQ(t->getString(), s.text);
            } else if (auto* b = dynamic_cast<eng::ui::Button*>(n)) {
                EXPECT_EQ(b->getTitleText(), s.text);
            }
            // rfind with start 0 can match at index 0 alone, so this is a prefix test:
            // "lbl_user_rank" passes, "val_rank" does not.
            if (std::string(s.name).rfind("lbl_", 0) == 0) {
                auto* t = dynamic_cast<eng::ui::Text*>(n);
                EXPECT_EQ(t->getTextColor(), eng::Color4B(245, 222, 179, 255));
                EXPECT_EQ(t->getAnchorPoint(), Vec2(0, 0));
            }
        }
    }
    static std::string label(const char* key) { return g_getText(key); }
    // Keeps the order of the list. std::stoi throws on a text that does not begin with a number,
    // so a blank txtNumber fails the test instead of counting as 0.
    static std::vector<int> numbers(RankList* list) {
        std::vector<int> out;
        for (eng::ui::Widget* row : shownRows(list)) out.push_back(std::stoi(piece<eng::ui::Text>(row, "txtNumber")->getString()));
        return out;
    }
    static std::vector<int> range(int from, int to) {
        std::vector<int> out;
        for (int i = from; i <= to; ++i) out.push_back(i);
        return out;
    }
    // The window on top of the main menu after a tap, which must be stacked at 1000.
    template <class T>
    T* openedOverMenu() {
        // A window not found returns nullptr without a failure of its own, so callers have to
        // assert on the result.
        driver.frame();
        T* found = childOfTypeOn<T>(menu);
        if (found) {
            EXPECT_TRUE(found->isNested);
            EXPECT_EQ(found->getLocalZOrder(), 1000);
        }
        return found;
    }
};

TEST_F(RankRowsTest, EveryPieceSitsWhereItsListPutsIt) {
    const float mid = 65;  // half the template's height
    const std::string P = "P1_0";
    struct Kind {
        int kind;
        std::vector<Spot> spots;
    };
    // The texts follow from the sample row of rows(): country_size 2 with status 0 gives
    // country_size2, popu_size 1 gives country_people1, and experience 0 shows as level 1.
    // Changing a sample value means changing it here too.
    const Kind kinds[] = {
        {1,
         {{"txtNumber", 35, mid, "1"}, {"flag", 100, mid, ""},
          {"lbl_city_number", 165, 80, label("city_number")}, {"val_city_no", 245, 80, "12"},
          {"lbl_country_scale", 165, 40, label("country_scale")}, {"val_country_size", 225, 40, g_getText("country_size2")},
          {"lbl_people_state", 300, 80, label("people_state")}, {"val_popu_size", 390, 80, g_getText("country_people1")},
          {"lbl_country_emperor", 300, 35, label("country_emperor")}, {"btn_king_name", 370, 30, P}}},
        {6,
         {{"txtNumber", 35, mid, "1"}, {"flag", 100, mid, ""},
          {"lbl_army_group_name", 160, 90, label("army_group_name")}, {"val_army_group_name", 250, 90, "虎军"},
          {"lbl_commander_name", 160, 50, label("commander_name")}, {"btn_commander_name", 245, 45, P},
          {"lbl_army_people", 360, 55, label("army_people")}, {"val_ppNum", 410, 55, "30"},
          {"lbl_army_reputation", 160, 15, label("army_reputation")}, {"val_reputation", 210, 15, g_simplifyDigital(50000)},
          {"lbl_army_solder_num", 360, 15, label("army_solder_num")}, {"val_sNum", 410, 15, "9999"}}},
        {2,
         {{"txtNumber", 35, mid, "1"}, {"headFrame", 110, mid, ""},
          {"lbl_belong_country", 200, 85, label("belong_country")}, {"val_country_name", 250, 85, "魏"},
          {"lbl_user_army", 340, 85, label("user_army")}, {"val_agName", 390, 85, "虎军"},
          {"lbl_user_offical", 200, 55, label("user_offical")}, {"val_offical", 250, 55, g_codeText(g_countryJobEnumMap, 1)},
          {"lbl_user_rank", 340, 55, label("user_rank")}, {"val_rank", 390, 55, g_codeText(g_rankMap, 30)},
          {"lbl_user_reputation", 200, 25, label("user_reputation")}, {"val_reputation", 250, 25, g_simplifyDigital(50000)},
          {"lbl_user_leval", 340, 25, label("user_leval")}, {"val_experience", 390, 25, "1"}}},
        {4,
         {{"txtNumber", 35, mid, "1"}, {"headFrame", 110, mid, ""},
          {"lbl_belong_user", 175, 75, label("belong_user")}, {"btn_owner", 280, 70, P},
          {"lbl_belong_country", 370, 75, label("belong_country")}, {"val_country_name", 420, 75, "魏"},
          {"lbl_rank_kungfu", 175, 30, label("rank_kungfu")}, {"val_kungfu", 205, 30, "81"},
          {"lbl_rank_tough", 245, 30, label("rank_tough")}, {"val_tough", 275, 30, "82"},
          {"lbl_rank_intell", 315, 30, label("rank_intell")}, {"val_intell", 345, 30, "83"},
          {"lbl_rank_leadership", 385, 30, label("rank_leadership")}, {"val_leadership", 415, 30, "84"}}},
        {5,
         {{"txtNumber", 35, mid, "1"}, {"headFrame", 110, mid, ""},
          {"lbl_person_country", 180, 80, label("person_country")}, {"val_country_id", 230, 85, g_codeText(g_countryStrMap, 3)},
          {"lbl_user_rank", 180, 55, label("user_rank")}, {"val_rank", 230, 55, g_codeText(g_rankMap, 30)},
          {"lbl_user_leval", 180, 25, label("user_leval")}, {"val_level", 230, 25, "12"},
          {"lbl_user_army", 300, 85, label("user_army")}, {"val_army_group_name", 350, 85, "虎军"},
          {"lbl_user_reputation", 300, 55, label("user_reputation")}, {"val_reputation", 350, 55, g_simplifyDigital(50000)},
          {"lbl_total_power", 300, 25, label("total_power")}, {"btn_power", 380, 20, "4321"}}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        RankList* list = openOn(k.kind);
        ASSERT_EQ(shownRows(list).size(), 10u);
        eng::ui::Widget* row = shownRows(list)[0];
        ASSERT_EQ(row->getContentSize().height, 2 * mid);
        expectSpots(row, k.spots);
        // Lists with a headFrame have no flag and skip this. A flag 200 wide, like the pictures
        // from SetUp, needs scale 0.5 both ways to come out 100 wide.
        if (eng::Node* flag = piece(row, "flag")) {
            EXPECT_FLOAT_EQ(flag->getScaleX(), flag->getScaleY());
            EXPECT_FLOAT_EQ(flag->getScaleX() * flag->getContentSize().width, 100) << "scaled evenly to 100 wide";
        }
        EXPECT_EQ(piece<eng::ui::Text>(row, "txtNumber")->getFontSize(), 25);
        ranks->removeFromParent();
        driver.frame();
    }
}

// The right edge is held between two bounds. For btn_owner it must lie above 346 and at most at
// 366, four short of the label at 370; for btn_commander_name, above 336 and at most at 356. The
// lower bound catches a button cut too short.
TEST_F(RankRowsTest, ANameButtonEndsBeforeTheNextLabelOfItsLine) {
    // The owner's underline would reach "国家:" at 370 and stops at 366; the commander's ends clear
    // of "人数:" at 360.
    const struct {
        int kind;
        const char* button;
        float left, end;
    } cases[] = {{4, "btn_owner", 280, 366}, {6, "btn_commander_name", 245, 356}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        RankList* list = openOn(c.kind);
        ASSERT_FALSE(shownRows(list).empty());
        auto* b = piece<eng::ui::Button>(shownRows(list)[0], c.button);
        ASSERT_NE(b, nullptr);
        EXPECT_FLOAT_EQ(b->getBoundingBox().getMinX(), c.left);
        EXPECT_LE(b->getBoundingBox().getMaxX(), c.end);
        EXPECT_GT(b->getBoundingBox().getMaxX(), c.end - 20) << "still the name's underline";
        ranks->removeFromParent();
        driver.frame();
    }
}

TEST_F(RankRowsTest, RowsAreNumberedAcrossPagesExceptCountriesAndTheTopList) {
    struct Case {
        int kind, page;
        std::vector<int> want;
    };
    // With ten rows a page, numbering starts at (page - 1) * 10 + 1, so page 3 runs from 21 to 30.
    // For page 214748365 the start is 2147483641: the seventh row reaches 2147483647, and the last
    // three repeat it instead of wrapping to negative numbers.
    const Case cases[] = {{2, 3, range(21, 30)}, {3, 2, range(11, 20)}, {4, 3, range(21, 30)},
                          {6, 2, range(11, 20)}, {1, 2, range(1, 10)},  {5, 1, range(1, 10)},
                          // places past the end of the int range stop there
                          {2, 214748365, {2147483641, 2147483642, 2147483643, 2147483644, 2147483645, 2147483646,
                                          2147483647, 2147483647, 2147483647, 2147483647}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        RankList* list = openOn(c.kind);
        // openOn has already asked for page 1 and counted it. Another page is one more request,
        // and kinds 2 and 3 share country.game_user, so the count runs on across the cases.
        if (c.page != 1) {
            list->getRankList(c.page);
            settle(commandOf(c.kind), ++asked[commandOf(c.kind)]);
        }
        EXPECT_EQ(numbers(list), c.want);
        ranks->removeFromParent();
        driver.frame();
    }
}

TEST_F(RankRowsTest, ValuesFollowTheRowsFields) {
    // Short numbers, sizes by status, levels from experience, absent optional fields.
    struct Case {
        const char* what;
        int kind;
        VariantMap fields;  // over the sample row; a null value takes the field away
        const char* widget;
        std::string want;
    };
    // Fields a case does not name keep their sample values. Reputation 50000 becomes 5 in the wan
    // wording, and status 1 shows country_size0 although the size is 3. A button without its
    // king_name gets a single space, while the texts become empty.
    const Case cases[] = {
        {"9999 stays", 6, {{"reputation", Variant(9999)}}, "val_reputation", "9999"},
        {"wan", 6, {{"reputation", Variant(50000)}}, "val_reputation", g_formatString(g_getText("num_wan"), {5})},
        {"yi", 2, {{"reputation", Variant(100000000)}}, "val_reputation", g_simplifyDigital(100000000)},
        {"status", 1, {{"status", Variant(1)}, {"country_size", Variant(3)}}, "val_country_size", g_getText("country_size0")},
        {"status 0", 1, {{"country_size", Variant(3)}}, "val_country_size", g_getText("country_size3")},
        {"experience 0", 3, {{"experience", Variant(0)}}, "val_experience", "1"},
        {"no agName", 2, {{"agName", Variant()}}, "val_agName", ""},
        {"no offical", 2, {{"offical", Variant()}}, "val_offical", ""},
        {"no army group", 5, {{"army_group_name", Variant()}}, "val_army_group_name", ""},
        {"no emperor", 1, {{"king_name", Variant()}}, "btn_king_name", " "},
        {"unknown country", 5, {{"country_id", Variant(2)}}, "val_country_id", ""},
        {"unknown rank", 2, {{"rank", Variant(9999)}}, "val_rank", ""},
        {"no city count", 1, {{"city_no", Variant()}}, "val_city_no", ""},
    };
    // The yi case builds its expected text with g_simplifyDigital itself. This makes sure the text
    // differs from the plain digits, so a row printing the raw number would fail.
    ASSERT_NE(g_simplifyDigital(100000000), "100000000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must be in force before openOn sends the request. c refers to an element of cases, which
        // outlives the loop, so the capture by reference stays valid after this round.
        answerBy(commandOf(c.kind), [&c](const sfs::SFSObjectPtr&) {
            VariantMap row = rows(1, 1)[0];
            for (const auto& kv : c.fields) {
                if (kv.second.isNull()) row.erase(kv.first);
                else row[kv.first] = kv.second;
            }
            // The second row is an untouched sample: if the altered first row broke off the
            // building, the count of 2 below would not be reached.
            VariantMap reply{{"total_page", Variant(1)}, {rowsKeyOf(commandOf(c.kind)), rowsOf({row, rows(1, 1)[0]})}};
            return reply;
        });
        RankList* list = openOn(c.kind);
        ASSERT_EQ(shownRows(list).size(), 2u) << "the rest of the list is built";
        eng::Node* n = piece(shownRows(list)[0], c.widget);
        ASSERT_NE(n, nullptr);
        if (auto* b = dynamic_cast<eng::ui::Button*>(n)) {
            EXPECT_EQ(b->getTitleText(), c.want);
        } else {
            EXPECT_EQ(dynamic_cast<eng::ui::Text*>(n)->getString(), c.want);
        }
        ranks->removeFromParent();
        driver.frame();
    }
}

TEST_F(RankRowsTest, AHerosNameIsColouredOnlyByItsTemplate) {
    auto sword = std::make_shared<Swordman>();
    sword->id = 7001;
    // Level 15 differs from the sample row's 12, so the "12" expected at the end shows that the
    // badge text comes from the row and not from the cached hero.
    sword->level = 15;
    DataCacheManager::getInstance()->swordmanMap[7001] = sword;
    const std::optional<HeroColor> colour = DataCacheManager::getInstance()->getHeroColor(7001);
    ASSERT_TRUE(colour.has_value());
    answerBy("country.swordman_ranking_list", [](const sfs::SFSObjectPtr&) {
        std::vector<VariantMap> r = rows(1, 2);
        // Row 0 alone gets a swordman_id; row 1 otherwise differs just in its name and id, so it
        // stands for a hero without a template.
        r[0]["swordman_id"] = Variant(7001);
        return VariantMap{{"total_page", Variant(1)}, {"swordman_ranking_array", rowsOf(r)}};
    });
    RankList* list = openOn(RankList::kHeroes);
    // The name text hangs on the head frame and is found by tag, so piece(), which searches the
    // made part by name, gets no further than the frame.
    const auto nameOf = [&](int i) {
        return dynamic_cast<eng::ui::Text*>(piece(shownRows(list)[i], "headFrame")->getChildByTag(rankrows::kNameTextTag));
    };
    ASSERT_NE(nameOf(0), nullptr);
    EXPECT_EQ(nameOf(0)->getColor(), eng::Color3B(colour->r, colour->g, colour->b));
    EXPECT_EQ(nameOf(1)->getColor(), eng::ui::Text::create()->getColor()) << "the default colour";
    eng::Node* frame = piece(shownRows(list)[0], "headFrame");
    EXPECT_EQ(nameOf(0)->getPosition(), Vec2(frame->getContentSize().width / 2, 8));
    eng::Node* badge = frame->getChildByName("levelBadge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->getPosition(), Vec2(frame->getContentSize().width - 10, frame->getContentSize().height - 10));
    EXPECT_FLOAT_EQ(badge->getScaleX() * badge->getContentSize().width, 30);
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(frame->getChildByName("txtLevel"))->getString(), "12");
}

TEST_F(RankRowsTest, TapsOpenTheRowsWindowOverTheMainMenu) {
    enum Opens { PLAYER, HERO, ENTRY };
    struct Case {
        int kind;
        const char* widget;  // in the first row; "head" lies on the head frame
        Opens opens;
        std::string name;
        int heroId, entryId;
    };
    // The ids follow from rows(): page 1, row 0 gives 100 * 1 + 0 = 100, for the hero of list 4
    // and the entry of list 5 alike. Both lists have two targets in a row: in list 4 the owner
    // leads to the player and the head to the hero, in list 5 the head to the player and btn_power
    // to the entry.
    const Case cases[] = {
        {1, "btn_king_name", PLAYER, "P1_0", 0, 0},   {6, "btn_commander_name", PLAYER, "P1_0", 0, 0},
        {2, "headFrame", PLAYER, "P1_0", 0, 0},        {3, "headFrame", PLAYER, "P1_0", 0, 0},
        {4, "btn_owner", PLAYER, "P1_0", 0, 0},        {5, "head", PLAYER, "P1_0", 0, 0},
        {4, "head", HERO, "", 100, 0},                 {5, "btn_power", ENTRY, "", 0, 100},
    };
    answerWith("game_user.get_info_by_name", otherPlayer("P1_0"));
    answer("user_swordman.base_info", nullptr);
    answer("compete.opp_details", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.widget);
        RankList* list = openOn(c.kind);
        eng::ui::Widget* row = shownRows(list)[0];
        eng::Node* tapped = std::string(c.widget) == "head" ? piece(row, "headFrame")->getChildByName("head") : piece(row, c.widget);
        ASSERT_NE(tapped, nullptr);
        ASSERT_TRUE(driver.tap(tapped));
        if (c.opens == PLAYER) {
            UserTab* card = openedOverMenu<UserTab>();
            ASSERT_NE(card, nullptr);
            EXPECT_EQ(card->playerName, c.name);
            card->removeFromParent();
        } else {
            HeroInfoTab* hero = openedOverMenu<HeroInfoTab>();
            ASSERT_NE(hero, nullptr);
            // Hides the fixture's map of the same name inside this block. HERO and ENTRY open the
            // same window class, so the command sent is what tells them apart.
            const char* asked = c.opens == HERO ? "user_swordman.base_info" : "compete.opp_details";
            // The request may reach the server some frames after the tap, and back() needs at
            // least one entry.
            ASSERT_TRUE(pumpUntil([&] { return !requests(asked).empty(); }));
            EXPECT_EQ(requests(asked).back()->getInt("id"), c.opens == HERO ? c.heroId : c.entryId);
            hero->removeFromParent();
        }
        ranks->removeFromParent();
        driver.frame();
        // Takes down a waiting overlay this round may have left, which could otherwise lie over
        // the row tapped next.
        MyListener::getInstance()->removeWaitingLayer();
    }
}

} // namespace
} // namespace player_test
