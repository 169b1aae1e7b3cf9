// The city details as a player of the inner city meets them, against the loopback game server:
// the texts of the selected city, the right buttons by rank, the refresh and the two rights.
#include "tests/dialogs/DialogTestSupport.h"

#include <climits>
#include <functional>

#include "login/CodeMaps.h"
#include "ui/ChooseBox.h"
#include "worldmap/CityInfoLayer.h"

using namespace dialogs_test;

namespace {

constexpr int kCity = 20020;

class CityInfoLayerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The rank names come from the code maps, so these are filled before a screen or an
        // expected text looks one up.
        g_fillCodeMaps();
        runMainScene();
        // The tests write straight into this city. The screen reads the same object, so a change
        // made before open() shows in its texts.
        city = selectCity(kCity, 7);
    }

    // The scene holds the screen after this, and tests end a case with removeFromParent. The frame
    // lets the new screen settle before it is tapped or read.
    CityInfoLayer* open() {
        CityInfoLayer* screen = CityInfoLayer::create(kCity);
        if (!screen) return nullptr;
        scene()->addChild(screen, 107);
        driver.frame();
        return screen;
    }
    static std::string shown(CityInfoLayer* screen, const std::string& name) {
        auto* text = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(screen->imageBg, name));
        return text ? text->getString() : "(none)";
    }
    // The chooser is looked for among the screen's direct children only. Null means that none is
    // open, which one test relies on.
    static ChooseBox* chooser(CityInfoLayer* screen) {
        for (eng::Node* n : screen->getChildren())
            if (auto* box = dynamic_cast<ChooseBox*>(n)) return box;
        return nullptr;
    }
    // Picks the rank in the chooser the button opens and confirms (rank 0: confirms the preselection).
    void choose(eng::ui::Button* button, CityInfoLayer* screen, int rank) {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap it
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(driver.tapWidget(button));
        ChooseBox* box = chooser(screen);
        ASSERT_NE(box, nullptr);
        if (rank) {
            eng::ui::Widget* row = nullptr;
            // Rows carry their rank as tag, so the row is found by value and not by its place in
            // the list.
            for (eng::ui::Widget* item : box->itemList->getItems())
                if (item->getTag() == rank) row = item;
            ASSERT_NE(row, nullptr) << rank;
            ASSERT_TRUE(driver.tapWidget(row));
        }
        ASSERT_TRUE(driver.tapWidget(box->confirmButton));
        driver.frame();
    }

    CityPtr city;
};

// 59 and 60 are the two sides of the limit; 50 and 70 show that the rule holds further away from
// it.
TEST_F(CityInfoLayerTest, OnlyARankAbove59MayChangeTheRights) {
    for (const auto& c : std::vector<std::pair<int, bool>>{{50, false}, {59, false}, {60, true}, {70, true}}) {
        SCOPED_TRACE(c.first);
        UserInfo::getInstance()->rank = c.first;
        CityInfoLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->btncheck->isVisible(), c.second);
        EXPECT_EQ(screen->btnBuild->isVisible(), c.second);
        EXPECT_FALSE(screen->btnConfirm->isVisible());
        EXPECT_TRUE(screen->btnRefresh->isVisible());
        EXPECT_EQ(screen->btnRefresh->getTag(), CityInfoLayer::kRefreshTag);
        if (c.second) {
            EXPECT_EQ(screen->btncheck->getTag(), CityInfoLayer::kSeeTag);
            EXPECT_EQ(screen->btnBuild->getTag(), CityInfoLayer::kCreateTag);
        } else {
            // A hidden button refuses the tap, and the missing chooser confirms that nothing
            // opened behind it.
            EXPECT_FALSE(driver.tapWidget(screen->btncheck));
            EXPECT_EQ(chooser(screen), nullptr);
        }
        screen->removeFromParent();
    }
}

TEST_F(CityInfoLayerTest, TextsShowTheSelectedCity) {
    // Each case changes a fresh city through set and lists just the widgets it cares about; the
    // others are not compared.
    struct Case {
        const char* what;
        std::function<void(City&)> set;
        std::vector<std::pair<const char*, std::string>> want;
    };
    const std::vector<Case> cases = {
        {"defaults before any status reply",
         [](City&) {},
         {{"txtName", "City20020"},
          {"txtLand", "50/0"},
          {"txtHeart", "0"},
          {"txtResources", "0"},
          {"txtcheck", g_codeText(g_rankMap, 50)},
          {"txtBuild", g_codeText(g_rankMap, 20)}}},
        {"safe and defence",
         [](City& c) {
             // txtHeart is the sum of the two values: 30 + 45 = 75.
             c.safe = 30;
             c.defence = 45;
         },
         {{"txtStable", "30"}, {"txtDefence", "45"}, {"txtHeart", "75"}}},
        {"a sum past the end of the range stops there",
         [](City& c) {
             // INT_MAX + 45 does not fit an int, and signed overflow is undefined in C++. The text
             // must stay at 2147483647 and not wrap to a negative number.
             c.safe = INT_MAX;
             c.defence = 45;
         },
         {{"txtHeart", "2147483647"}}},
        {"safe and defence at the lowest edge: their sum stays in range",
         [](City& c) {
             // The plain sum would be -2147483649, one below the smallest int, so the text stays
             // at -2147483648. That value is written as -2147483647 - 1 because 2147483648 is too
             // large for an int literal.
             c.safe = -1;
             c.defence = -2147483647 - 1;
         },
         {{"txtStable", "-1"}, {"txtDefence", "-2147483648"}, {"txtHeart", "-2147483648"}}},
        {"manors against the limit",
         [](City& c) {
             c.created = 12;
             c.limit_no = 40;
         },
         {{"txtLand", "12/40"}}},
        {"additions, traffic and rights",
         [](City& c) {
             c.resource_addition = 5;
             c.copper_addition = 10;
             c.recru_addition = 15;
             c.traffic = 321;
             c.see_auth = 65;
             c.create_auth = 5;
         },
         {{"txtResources", "5"},
          {"txtCopper", "10"},
          {"txtRecruit", "15"},
          {"txtTraffic", "321"},
          {"txtcheck", g_codeText(g_rankMap, 65)},
          {"txtBuild", g_codeText(g_rankMap, 5)}}},
        {"a right the rank map lacks has no text", [](City& c) { c.see_auth = 33; }, {{"txtcheck", ""}}},
    };
    // If the rank map were empty, the expected rank texts would be empty too and would match blank
    // labels. This stops the test before that can happen.
    ASSERT_FALSE(g_codeText(g_rankMap, 50).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        *city = City();
        // The fresh City was assigned into the existing object, not put in its place, so other
        // holders of the pointer see the reset as well. That wipes the id and the name, which have
        // to be set again.
        city->id = kCity;
        city->name = "City20020";
        c.set(*city);
        CityInfoLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        for (const auto& w : c.want) EXPECT_EQ(shown(screen, w.first), w.second) << w.first;
        screen->removeFromParent();
    }
}

TEST_F(CityInfoLayerTest, RefreshTakesTheStatusOrOnlyShowsTheServersMessage) {
    connect();
    // Both replies carry the same values. Accepted, they give 7/30 and 40 + 50 = 90; refused, the
    // texts must stay at the defaults of a fresh City, 50/0 and 0, although the numbers were in
    // the reply.
    struct Case {
        bool refused;
        std::string land, heart, check;
        int created;
    } cases[] = {
        {false, "7/30", "90", g_codeText(g_rankMap, 40), 7},
        {true, "50/0", "0", g_codeText(g_rankMap, 50), 50},
    };
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refused);
        *city = City();
        city->id = kCity;
        answer("city.status", [&c](sfs::SFSObjectPtr& p) {
            if (c.refused) p->putUtfString("message", "busy");
            p->putInt("created", 7);
            p->putInt("limit_no", 30);
            p->putInt("safe", 40);
            p->putInt("defence", 50);
            p->putInt("traffic", 9);
            p->putInt("see_auth", 40);
            p->putInt("create_auth", 30);
            // Sent on purpose as a value that the refresh must leave out: the city's addition
            // stays 0 in both cases.
            p->putInt("resource_addition", 99);
        });
        CityInfoLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(driver.tapWidget(screen->btnRefresh));
        ASSERT_TRUE(roundTrip("city.status", ++asked));
        // back() is the newest request, so the second case does not look at the first one's.
        EXPECT_EQ(requests("city.status").back()->getInt("id"), kCity);
        EXPECT_EQ(city->created, c.created);
        EXPECT_EQ(city->resource_addition, 0) << "the additions are not part of the refresh";
        EXPECT_EQ(shown(screen, "txtLand"), c.land);
        EXPECT_EQ(shown(screen, "txtHeart"), c.heart);
        EXPECT_EQ(shown(screen, "txtcheck"), c.check);
        EXPECT_EQ(shown(screen, "txtTraffic"), c.refused ? "0" : "9");
        if (c.refused) {
            EXPECT_EQ(popupText(), "busy");
        }
        screen->removeFromParent();
        // A message left open could be taken for the next case's.
        if (popup()) popup()->removeFromParent();
    }
}

TEST_F(CityInfoLayerTest, AChangedRightHoldsOnlyWhenTheServerAgrees) {
    connect();
    // 60 is the lowest rank for which the two right buttons show.
    UserInfo::getInstance()->rank = 60;
    struct Case {
        bool see;
        bool refused;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    // The two commands are counted apart because roundTrip numbers the replies of each command by
    // itself.
    size_t seeAsked = 0, createAsked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.see ? "see" : "create") << (c.refused ? " refused" : " agreed"));
        // Set again for each case, since an agreed change leaves 10 behind and the next case would
        // then start from the right it is about to choose.
        city->see_auth = 50;
        city->create_auth = 20;
        const char* cmd = c.see ? "city.see_auth" : "city.create_auth";
        // Agreement is a reply without a message. The new rank is not sent back, so the client has
        // to take it from its own choice.
        answer(cmd, [&c](sfs::SFSObjectPtr& p) {
            if (c.refused) p->putUtfString("message", "not yours");
        });
        CityInfoLayer* screen = open();
        ASSERT_NE(screen, nullptr);
        ASSERT_NO_FATAL_FAILURE(choose(c.see ? screen->btncheck : screen->btnBuild, screen, 10));
        ASSERT_TRUE(roundTrip(cmd, c.see ? ++seeAsked : ++createAsked));
        const sfs::SFSObjectPtr sent = requests(cmd).back();
        EXPECT_EQ(sent->getInt("rank"), 10);
        EXPECT_EQ(sent->getInt("id"), kCity);
        // A refused change must leave the old value both in the city and in the label, so the same
        // number serves for both checks.
        const int before = c.see ? 50 : 20;
        const int now = c.see ? city->see_auth : city->create_auth;
        EXPECT_EQ(now, c.refused ? before : 10);
        EXPECT_EQ(shown(screen, c.see ? "txtcheck" : "txtBuild"), g_codeText(g_rankMap, c.refused ? before : 10));
        EXPECT_EQ(popupText(), c.refused ? "not yours" : g_getText("public_modify_succ"));
        EXPECT_EQ(c.see ? city->create_auth : city->see_auth, c.see ? 20 : 50) << "the other right stays";
        screen->removeFromParent();
        if (popup()) popup()->removeFromParent();
    }
}

TEST_F(CityInfoLayerTest, ChoosingTheRightAlreadySetSendsNothing) {
    connect();
    UserInfo::getInstance()->rank = 60;
    city->see_auth = 40;
    city->create_auth = 10;
    // Only the arrival of this request matters here, so its reply gets no values.
    answer("city.status", nullptr);
    CityInfoLayer* screen = open();
    ASSERT_NE(screen, nullptr);
    // Two ways to the same choice are tried: confirming without touching a row, and tapping the
    // row that is already set. Neither may send a request.
    ASSERT_NO_FATAL_FAILURE(choose(screen->btncheck, screen, 0));  // the preselected right
    ASSERT_NO_FATAL_FAILURE(choose(screen->btnBuild, screen, 10));  // its row tapped
    // A refresh after them: whatever the choices sent would have reached the server first.
    ASSERT_TRUE(driver.tapWidget(screen->btnRefresh));
    ASSERT_TRUE(roundTrip("city.status"));
    EXPECT_TRUE(requests("city.see_auth").empty());
    EXPECT_TRUE(requests("city.create_auth").empty());
    EXPECT_EQ(city->see_auth, 40);
    EXPECT_EQ(shown(screen, "txtBuild"), g_codeText(g_rankMap, 10));
}

} // namespace
