// The beacon tower against the loopback game server: the troop ranges, the rows a reply makes,
// and what a row's tap does on the world map and away from it.
#include "WorldMapTestSupport.h"

#include "core/SafeFormat.h"
#include "country/PagedList.h"
#include "worldmap/BeaconTower.h"

using namespace worldmap_test;

namespace {

// The table puts a count on both sides of each threshold, so a limit moved by one fails here.
// Under 5000 the band counts in the smaller unit with argument 1 or 5. From 5000 on it is marked
// tenThousands, with 1 up to 9999 and 5 up to 49999. Above that the argument is count / 10000 + 1:
// 50000 gives 6, and 234567 gives 23 + 1 = 24.
TEST(BeaconBands, CountsFallIntoTheRangeTable) {
    struct Case {
        int count;
        bool tenThousands;
        int argument;
    } cases[] = {
        {0, false, 1},     {999, false, 1},  {1000, false, 5},  {4999, false, 5},  {5000, true, 1},
        {9999, true, 1},   {10000, true, 5}, {49999, true, 5},  {50000, true, 6},  {234567, true, 24},
    };
    for (const Case& c : cases) EXPECT_EQ(g_beaconBand(c.count), (BeaconBand{c.tenThousands, c.argument})) << c.count;
}

class BeaconTowerTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        connect();
    }

    // Answers "country.attack_info" with these records of city id, total, leading troops and time.
    struct Attack {
        // The names follow the fields of a reply record; forwad is also the key written into the
        // row below.
        int city;
        int total;
        int forwad;
        const char* time;
    };
    // Three kinds of reply come from one helper. A message is added beside the list and does not
    // replace it, and withList false leaves the key out altogether, which differs from sending an
    // empty array. The lambda copies attacks, since callers pass temporaries and the reply is
    // built later. Of message it copies only the pointer, so the text must outlive the reply, as a
    // literal does.
    void answerAttacks(const std::vector<Attack>& attacks, bool withList = true, const char* message = nullptr) {
        answer("country.attack_info", [=](sfs::SFSObjectPtr& p) {
            if (message) p->putUtfString("message", message);
            if (!withList) return;
            auto list = sfs::SFSArray::newInstance();
            for (const Attack& a : attacks) {
                auto row = sfs::SFSObject::newInstance();
                row->putInt("city_id", a.city);
                row->putInt("total", a.total);
                row->putInt("forwad", a.forwad);
                row->putUtfString("time", a.time);
                list->addSFSObject(row);
            }
            p->putSFSArray("attack_info", list);
        });
    }
    // The tower as the main menu's side bar opens it, its list filled.
    BeaconTower* openTower(size_t nth) {
        // nth is the running number of country.attack_info requests in the test, so a second tower
        // passes 2. Null stands for a failed creation as well as for a missing reply, so callers
        // assert on the result before using its list.
        BeaconTower* tower = BeaconTower::create();
        if (!tower) return nullptr;
        mainMenu()->addChild(tower, 2000);
        if (!roundTrip("country.attack_info", nth)) return nullptr;
        return tower;
    }
    // "(none)" keeps a missing widget apart from a text that is there but empty.
    static std::string text(eng::Node* row, const std::string& name) {
        auto* t = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, name));
        return t ? t->getString() : "(none)";
    }
};

TEST_F(BeaconTowerTest, TheReplyMakesARowPerKnownCityUnderAttack) {
    openMap();
    // The unknown city stands between two known ones, so the test also shows that skipping it
    // neither ends the loop nor leaves a gap: 13026 becomes item 1.
    answerAttacks({{2040, 234567, 999, "12:30"}, {99099, 5, 5, "x"}, {13026, 5000, 10000, "08:05"}});
    BeaconTower* tower = openTower(1);
    ASSERT_NE(tower, nullptr);
    ASSERT_EQ(g_shownRows(tower->listView1), 2) << "the city the client does not know makes no row";
    eng::ui::Widget* first = tower->listView1->getItem(0);
    eng::ui::Widget* second = tower->listView1->getItem(1);
    EXPECT_EQ(first->getTag(), 2040);
    EXPECT_EQ(second->getTag(), 13026);
    EXPECT_EQ(text(first, "txtCity"), g_getText("beacon_name") + "Bei");
    // Both numbers go through the range table: 234567 becomes 24 with the _w text and 999 becomes
    // 1 with the _k text. The two pieces are joined into one label.
    EXPECT_EQ(text(first, "txtTroops"), g_formatString(g_getText("beacon_total_w"), {24}) +
                                            g_formatString(g_getText("beacon_forwad_k"), {1}));
    EXPECT_EQ(text(first, "txtTime"), g_getText("beacon_time") + "12:30");
    // 5000 is the lowest count for the _w text and gives 1; 10000 gives 5.
    EXPECT_EQ(text(second, "txtTroops"), g_formatString(g_getText("beacon_total_w"), {1}) +
                                             g_formatString(g_getText("beacon_forwad_w"), {5}));
    auto* city = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(first, "txtCity"));
    EXPECT_EQ(city->getPosition(), Vec2(150, 80));
    EXPECT_EQ(city->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(city->getColor(), eng::Color3B(255, 255, 100));
    EXPECT_FLOAT_EQ(city->getFontSize(), 25.f);
    auto* flag = dynamic_cast<eng::Sprite*>(driver.find("flag", first));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/battle/country3.png");  // the catalogue's country, not the owner
    EXPECT_EQ(flag->getPosition(), Vec2(350, 90));
    // The flag's upper half only, its cloth, still centred: its pole stops a quarter of the picture
    // below the centre, above the troops line that runs on under it.
    eng::RefPtr<eng::Sprite> whole(eng::Sprite::create("new/battle/country3.png"));
    const eng::Size picture = whole->getContentSize();
    // With a height of 0 the checks of the half picture below would hold without proving anything.
    ASSERT_GT(picture.height, 0.f);
    EXPECT_EQ(flag->getTextureRect(), eng::Rect(0, 0, picture.width, picture.height / 2));
    // Half the picture centred on y 90 reaches a quarter of its height each way. A picture 40 high
    // would show 20, from 80 to 100.
    EXPECT_FLOAT_EQ(flag->getBoundingBox().getMinY(), 90 - picture.height / 4);
    EXPECT_FLOAT_EQ(flag->getBoundingBox().getMaxY(), 90 + picture.height / 4);
}

TEST_F(BeaconTowerTest, NoRowsForAnEmptyListAMissingListOrAnErrorReply) {
    openMap();
    struct Case {
        const char* what;
        std::vector<Attack> attacks;
        bool withList;
        const char* message;
        int rows;  // the error leaves the layout's row as it was
    };
    const std::vector<Case> cases = {
        {"an empty list", {}, true, nullptr, 0},
        {"no list at all", {}, false, nullptr, 0},
        {"an error", {{2040, 1, 1, "t"}}, true, "no beacon", 1},
    };
    // The server's count runs on through the cases, so each tower waits for its own reply and not
    // for an earlier one.
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answerAttacks(c.attacks, c.withList, c.message);
        BeaconTower* tower = openTower(++asked);
        ASSERT_NE(tower, nullptr);
        EXPECT_EQ(g_shownRows(tower->listView1), c.rows);
        if (c.message) {
            EXPECT_EQ(popupText(), c.message);
            // The error reply carries a valid record for 2040 as well. The single row must still
            // lack the made child, which proves that it is the layout's own row and not one built
            // from that record.
            EXPECT_EQ(tower->listView1->getItem(0)->getChildByName(TemplateRows::kMadeName), nullptr);
        }
        tower->removeFromParent();
        if (popup()) popup()->removeFromParent();
    }
}

TEST_F(BeaconTowerTest, ARowShowsItsCityOnTheWorldMapWhereverTheTowerWasOpened) {
    const eng::Size win(640, 1136);
    // City 2040 lies at (2, 40): the map is centred as for the point (5, 32.9).
    const Vec2 centred = g_mapCentringOffset(2, 40, win);
    // Worked out, the offset is about (-80, -2064): -400 + 320 across and -2632 + 568 up, where
    // 320 and 568 are half the window.
    EXPECT_EQ(centred, Vec2(-80 * 5 + 320, -80 * 32.9f + 568));
    struct Case {
        bool onWorldMap;
    } cases[] = {{true}, {false}};
    size_t asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onWorldMap ? "on the world map" : "in another scene");
        if (c.onWorldMap) openMap();
        else runMainScene();
        // Cleared for each case, so the selection checked after the tap can only come from that
        // tap.
        g_currentSelectedCity.reset();
        answerAttacks({{2040, 10, 10, "t"}});
        BeaconTower* tower = openTower(++asked);
        ASSERT_NE(tower, nullptr);
        // The tower closes itself after the tap; this reference keeps it alive so that its parent
        // can still be read.
        eng::RefPtr<BeaconTower> keep(tower);
        ASSERT_EQ(g_shownRows(tower->listView1), 1);
        ASSERT_TRUE(driver.tapWidget(tower->listView1->getItem(0)));
        if (c.onWorldMap) {
            EXPECT_EQ(map()->getScrollView()->getContentOffset(), centred);
            // On the map the row scrolls at once and leaves the selection alone. Elsewhere the
            // selection carries the city over to the map that is opened next.
            EXPECT_FALSE(g_currentSelectedCity.isSet());
            driver.advance(0.6);
            EXPECT_EQ(tower->getParent(), nullptr) << "the list closes";
            EXPECT_TRUE(mainMenu()->switchMenu->isVisible());
        } else {
            EXPECT_TRUE(g_currentSelectedCity.is(2040));
            driver.advance(0.3);
            ASSERT_NE(map(), nullptr) << "the world map replaces the scene";
            EXPECT_EQ(map()->getScrollView()->getContentOffset(), centred);
        }
    }
}

} // namespace
