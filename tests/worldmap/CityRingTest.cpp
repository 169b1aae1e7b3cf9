// The city ring as a player taps it: its buttons for each kind of city and player, the status
// text asked once, every enter case, picking a march target, and the war marks.
#include "WorldMapTestSupport.h"

#include <array>

#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "city/InnerCity2.h"
#include "manor/ManorLayer2.h"
#include "platform/engine/Menu.h"

using namespace worldmap_test;

namespace {

class CityRingTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        connect();
        // The values all differ, so a reply field stored in the wrong place shows up in the status
        // test. Note the key recu_addition: it fills the city's recru_addition.
        answer("city.status", [](sfs::SFSObjectPtr& p) {
            p->putInt("created", 60);
            p->putInt("safe", 11);
            p->putInt("defence", 22);
            p->putInt("traffic", 33);
            p->putInt("create_auth", 30);
            p->putInt("see_auth", 40);
            p->putInt("resource_addition", 5);
            p->putInt("copper_addition", 6);
            p->putInt("recu_addition", 7);
        });
        openMap();
    }
    // Taps the city and waits for its status reply.
    void openRingOf(int cityId) {
        // Counted before the tap, because the tap itself may send the request. The reply to wait
        // for is then the next one, before + 1.
        const size_t before = requests("city.status").size();
        tapCity(cityId);
        ASSERT_NE(map()->getRing(), nullptr);
        // A city whose status is known sends no request, so waiting for a reply would only run out
        // of time.
        if (!city(cityId)->status_loaded) {
            ASSERT_TRUE(roundTrip("city.status", before + 1));
        }
    }
    // Buttons are found by name, "ring" followed by the tag. Null covers both a closed ring and a
    // button the ring does not offer, so tests can assert on either.
    eng::MenuItem* ringButton(int tag) const {
        eng::Node* ring = map()->getRing();
        return ring ? dynamic_cast<eng::MenuItem*>(driver.find("ring" + std::to_string(tag), ring)) : nullptr;
    }
    std::vector<std::pair<int, Vec2>> shownButtons() const {
        // The ring's first child is the menu. Its background item has no tag and is passed over,
        // which leaves the real buttons in menu order.
        std::vector<std::pair<int, Vec2>> out;
        for (eng::Node* n : map()->getRing()->getChildren()[0]->getChildren())
            if (n->getTag() != eng::Node::INVALID_TAG) out.emplace_back(n->getTag(), n->getPosition());
        return out;
    }
};

// ringButtons works from a city and a set of facts alone, so the whole table runs without a tap or
// a scene change.
TEST_F(CityRingTest, ButtonsFollowTheCityAndThePlayer) {
    using Facts = WorldMap2::RingFacts;
    auto facts = [](bool manor, int group, int job, bool accounts, bool built) {
        Facts f;
        f.ownManor = manor;
        f.armyGroupId = group;
        f.armyJob = job;
        // The player's country is the same in all cases, so the city picked decides whether it
        // counts as own or foreign.
        f.country = 7;
        f.hasAccounts = accounts;
        f.organizeBuilt = built;
        return f;
    };
    struct Case {
        // A plain ring has 27 at point 0, 28 at 2 and 29 at 3. A turned ring moves these by three
        // round six points, to 3, 5 and 0. 30 needs an own manor and peace; 31 needs an army
        // group, job 0 or 1 and a city of the own country; 29 needs both stored accounts and a
        // build that has the feature.
        const char* what;
        int cityId;
        int war;
        Facts f;
        std::vector<std::pair<int, int>> want;  // tag, ring point
    } cases[] = {
        {"plain city", 21020, 0, facts(false, 0, 0, false, false), {{27, 0}, {28, 2}}},
        {"turned ring", 20001, 0, facts(false, 0, 0, false, false), {{27, 3}, {28, 5}}},
        {"own manor", 21020, 0, facts(true, 0, 0, false, false), {{27, 0}, {30, 1}, {28, 2}}},
        {"own manor at war", 21020, 1, facts(true, 0, 0, false, false), {{27, 0}, {28, 2}}},
        {"army commander in own city", 20001, 0, facts(false, 3, 0, false, false), {{27, 3}, {31, 1}, {28, 5}}},
        {"army vice in own city", 22002, 0, facts(false, 3, 1, false, false), {{27, 3}, {31, 1}, {28, 5}}},
        {"army member", 20001, 0, facts(false, 3, 2, false, false), {{27, 3}, {28, 5}}},
        {"army in a foreign city", 21020, 0, facts(false, 3, 0, false, false), {{27, 0}, {28, 2}}},
        {"no army group", 20001, 0, facts(false, 0, 0, false, false), {{27, 3}, {28, 5}}},
        {"accounts, development build", 21020, 0, facts(false, 0, 0, true, true), {{27, 0}, {28, 2}, {29, 3}}},
        {"accounts, turned ring", 20001, 0, facts(false, 0, 0, true, true), {{27, 3}, {28, 5}, {29, 0}}},
        {"accounts, release build", 21020, 0, facts(false, 0, 0, true, false), {{27, 0}, {28, 2}}},
        {"no accounts, development build", 21020, 0, facts(false, 0, 0, false, true), {{27, 0}, {28, 2}}},
    };
    for (const Case& c : cases) {
        // A copy, so that the war flag of one case does not reach the map's own city or the cases
        // after it.
        City sample = *city(c.cityId);
        sample.war_flag = c.war;
        std::vector<std::pair<int, int>> got;
        for (const auto& b : WorldMap2::ringButtons(sample, c.f)) got.emplace_back(b.tag, b.point);
        EXPECT_EQ(got, c.want) << c.what;
    }
}

TEST_F(CityRingTest, TapOpensTheRingOverTheCityWithItsButtonsInPlace) {
    openRingOf(20001);
    eng::Node* ring = map()->getRing();
    // As a child of the cities layer the ring scrolls along with the map, and it can take the city
    // picture's position as it stands.
    EXPECT_EQ(ring->getParent(), map()->getCitiesLayer());
    EXPECT_EQ(ring->getLocalZOrder(), WorldMap2::kRingTag);
    EXPECT_EQ(ring->getContentSize(), eng::Size(220, 220));
    EXPECT_EQ(ring->getPosition(), map()->getCitySprite(20001)->getPosition());
    // City 20001 has a turned ring, so these are the places of points 3 and 5.
    const std::vector<std::pair<int, Vec2>> want = {{27, Vec2(190, 170)}, {28, Vec2(105, 220)}};
    EXPECT_EQ(shownButtons(), want);
    // The background is a menu item as well, the first one. It is disabled, so a tap on it
    // triggers nothing.
    auto* background = dynamic_cast<eng::MenuItem*>(ring->getChildren()[0]->getChildren()[0]);
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(background->isEnabled());
    EXPECT_EQ(background->getOpacity(), 198);
    EXPECT_EQ(background->getPosition(), Vec2(110, 110));
    // The ring opens with a scale animation; after this time it must have come to rest at full
    // size.
    driver.advance(0.6);
    EXPECT_FLOAT_EQ(ring->getScale(), 1.f);

    // Another tap closes it; a tap away from any city leaves none.
    driver.tapAt(Vec2(330, 570) + Vec2(40, 40));
    EXPECT_EQ(map()->getRing(), nullptr);
}

TEST_F(CityRingTest, StatusIsAskedOnceAndFillsTheTwelveValueText) {
    openRingOf(21020);
    ASSERT_EQ(requests("city.status").size(), 1u);
    EXPECT_EQ(requests("city.status")[0]->getInt("id"), 21020);
    CityPtr c = city(21020);
    EXPECT_TRUE(c->status_loaded);
    EXPECT_EQ(c->created, 60);
    EXPECT_EQ(c->safe, 11);
    EXPECT_EQ(c->defence, 22);
    EXPECT_EQ(c->traffic, 33);
    EXPECT_EQ(c->create_auth, 30);
    EXPECT_EQ(c->see_auth, 40);
    EXPECT_EQ(c->resource_addition, 5);
    EXPECT_EQ(c->copper_addition, 6);
    EXPECT_EQ(c->recru_addition, 7);
    // The status reply does not carry this value, so it is set by hand to give the twelfth place
    // of the text a number of its own.
    c->fighting_addition = 9;
    // The order matters, as the format takes its values by place: name, x and y, kind of city,
    // then additions and status values in turn (5, 11, 6, 22, 7, 33), the country's name and the
    // fighting addition. The id holds the coordinates: 21020 is (21, 20).
    const std::string want = g_formatString(g_getText("city_info_detail"),
                                            {"Ye", 21, 20, g_getText("four_city"), 5, 11, 6, 22, 7, 33,
                                             g_codeText(g_countryStrMap, 3), 9});
    EXPECT_EQ(WorldMap2::ringText(*c), want);

    // The status is loaded by now, so the new ring has its text straight after the tap, with no
    // reply to wait for.
    tapCity(21020);
    auto* text = dynamic_cast<eng::ui::Text*>(map()->getRing()->getChildByTag(WorldMap2::kRingTextTag));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), want) << "known status shows at once";
    EXPECT_EQ(text->getPosition(), Vec2(110, 120));
    // That nothing is sent can only be shown by waiting a while; a second request would turn up
    // within this time.
    EXPECT_FALSE(pumpUntil([&] { return requests("city.status").size() > 1; }, 0.3));
}

TEST_F(CityRingTest, EachLineOfTheTextStandsOnAPlateOnTheBackgroundUnderTheButtons) {
    // Rects in the ring: x, y of the bottom-left corner, width, height.
    using R = std::array<float, 4>;
    // Gives the plates in the order they were added. A node's position is its centre here, so half
    // the size is taken off to get the corner. Without a holder the result is empty, which the
    // refused case expects.
    auto plates = [this] {
        std::vector<R> out;
        eng::Node* holder = map()->getRing()->findDescendantByName("ringTextPlate");
        if (!holder) return out;
        for (eng::Node* n : holder->getChildren()) {
            const eng::Size s = n->getContentSize();
            out.push_back({n->getPositionX() - s.width / 2, n->getPositionY() - s.height / 2, s.width, s.height});
        }
        return out;
    };
    // Five lines at 15 (ASCII 7.5), the widest 150, so the text's box of 150 x 95 starts at x 35 and
    // ends at y 167.5; "Ye (21,20) 乡镇" is 112.5 wide, the other four 150. Plates 4 wider on each side,
    // 19 high, 2 higher at the ends.
    const std::vector<R> want = {
        {31, 148.5f, 120.5f, 21}, {31, 129.5f, 158, 19}, {31, 110.5f, 158, 19}, {31, 91.5f, 158, 19}, {31, 70.5f, 158, 21}};
    // The wanted numbers, traced: the left edge is 35 - 4 = 31, and the widths are 112.5 + 8 =
    // 120.5 and 150 + 8 = 158. The top line starts at 167.5 - 19 = 148.5, and its plate reaches 2
    // above the box. Each further line lies 19 lower, and the last starts at 72.5 - 2 = 70.5 and
    // is 21 high, so the plates meet without a gap.
    openRingOf(21020);
    EXPECT_EQ(plates(), want) << "from the status reply";
    // On the background, over its picture; the buttons come after the background in the menu.
    eng::Node* background = map()->getRing()->getChildren()[0]->getChildren()[0];
    eng::Node* holder = map()->getRing()->findDescendantByName("ringTextPlate");
    EXPECT_EQ(holder->getParent(), background);
    // The child with tag 1 is the background's picture; the plates must be drawn after it or they
    // would be hidden.
    EXPECT_GT(holder->getLocalZOrder(), background->getChildByTag(1)->getLocalZOrder());

    tapCity(21020);
    ASSERT_NE(map()->getRing(), nullptr);
    EXPECT_EQ(plates(), want) << "known status, at once";

    // A ring whose status is refused has no text and no plate.
    answer("city.status", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); });
    openRingOf(22002);
    EXPECT_TRUE(plates().empty());
}

TEST_F(CityRingTest, AnErrorReplyShowsItsMessageAndLeavesTheCityUnloaded) {
    // A value comes along with the message to prove that an error reply is not read any further:
    // safe stays 0, not 99.
    answer("city.status", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "busy");
        p->putInt("safe", 99);
    });
    openRingOf(21020);
    EXPECT_EQ(popupText(), "busy");
    // The flag decides whether a later tap asks the server, so a refused status must not set it.
    EXPECT_FALSE(city(21020)->status_loaded);
    EXPECT_EQ(city(21020)->safe, 0);
}

TEST_F(CityRingTest, AReplyGoesIntoTheCityAskedAboutEvenWhenAnotherIsSelected) {
    tapCity(21020);
    // The selection moves while the request is under way. The reply names no city, so the client
    // has to remember which one it asked about; going by the selection would fill 20020 with the
    // values of 21020.
    g_currentSelectedCity.setId(20020);
    ASSERT_TRUE(roundTrip("city.status"));
    EXPECT_TRUE(city(21020)->status_loaded);
    EXPECT_EQ(city(21020)->safe, 11);
    EXPECT_FALSE(city(20020)->status_loaded);
}

struct EnterCase {
    const char* what;
    int cityId;
    int war;
    int owner;
    const char* layer;  // type found after the tap, or "" for a pop-up
    int tag;
};

TEST_F(CityRingTest, EnterButtonLeadsWhereTheCityAllows) {
    // The cases also fix which rule wins. The city at war has no owner, yet it leads to the battle
    // and not to the layer for unowned cities, so war is looked at first. City 20020 belongs to
    // country 3 and still opens, while 21020 under the same owner is refused.
    const EnterCase cases[] = {
        {"at war", 21020, 1, 0, "CityBattle", kCityBattleTag},
        {"own country", 21020, 0, 7, "InnerCity2", kInnerCityTag},
        {"city 20020 whoever owns it", 20020, 0, 3, "InnerCity2", kInnerCityTag},
        {"another country", 21020, 0, 3, "", 0},
        {"unowned", 21020, 0, 0, "CityOutLayer", kCityOutTag},
    };
    for (const EnterCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Entering may have left the map for another layer, so each case opens a new one.
        openMap();
        city(c.cityId)->war_flag = c.war;
        city(c.cityId)->owner_country = c.owner;
        // Marked as loaded to keep the status request out of this test.
        city(c.cityId)->status_loaded = true;
        tapCity(c.cityId);
        ASSERT_NE(ringButton(27), nullptr);
        ASSERT_TRUE(driver.tap(ringButton(27)));
        // The ring goes with the tap, whether the city lets the player in or not.
        EXPECT_EQ(map()->getRing(), nullptr);
        driver.frame();
        if (*c.layer) {
            eng::Node* layer = scene()->getChildByTag(c.tag);
            ASSERT_NE(layer, nullptr);
            EXPECT_EQ(layer->getTypeName(), c.layer);
            if (c.tag == kCityOutTag) {
                EXPECT_NE(dynamic_cast<TopMenu*>(scene()->getChildByTag(kTopMenuTag)), nullptr);
                EXPECT_NE(scene()->getChildByTag(kTopLayerTag), nullptr);
            }
            if (c.tag == kCityBattleTag) {
                EXPECT_EQ(dynamic_cast<CityBattle*>(layer)->battleType, 10);
            }
            if (c.tag == kInnerCityTag) {
                EXPECT_EQ(dynamic_cast<InnerCity2*>(layer)->getOpenBuilding(), 0);
            }
        } else {
            // A refusal keeps the player on the map and only shows the message.
            EXPECT_NE(map(), nullptr);
            EXPECT_EQ(popupText(), g_getText("error_different_country"));
        }
        // The city objects outlive the map, so the flag is put back once the case is done.
        city(c.cityId)->war_flag = 0;
    }
}

TEST_F(CityRingTest, MarchArmyAndManorButtons) {
    // The manor brings button 30 and the army group below brings button 31, so one city offers all
    // the buttons this test taps.
    DataCacheManager::getInstance()->createManor(901, 20001);
    UserInfo::getInstance()->army_group_id = 2;
    city(20001)->status_loaded = true;
    tapCity(20001);
    ASSERT_TRUE(driver.tap(ringButton(28)));
    auto* march = dynamic_cast<HeroToBattleTab*>(scene()->getChildByTag(kHeroToBattleTag));
    ASSERT_NE(march, nullptr);
    EXPECT_EQ(march->getLocalZOrder(), kHeroToBattleTag);
    // Opened from the ring, the dialog knows its target city but has no hero yet, hence 0.
    EXPECT_EQ(march->heroId, 0);
    EXPECT_EQ(march->cityId, 20001);
    EXPECT_FALSE(march->mandated);
    // Removed before the next tap, because the next dialog is looked up by the same tag and the
    // old one would be found in its place.
    march->removeFromParent();

    tapCity(20001);
    ASSERT_TRUE(driver.tap(ringButton(31)));
    march = dynamic_cast<HeroToBattleTab*>(scene()->getChildByTag(kHeroToBattleTag));
    ASSERT_NE(march, nullptr);
    // Buttons 28 and 31 open the same type of dialog; this flag is what tells them apart.
    EXPECT_TRUE(march->mandated);
    march->removeFromParent();
    // The mandated dialog asked for its first page; no server answers here.
    MyListener::getInstance()->removeWaitingLayer();

    tapCity(20001);
    ASSERT_TRUE(driver.tap(ringButton(30)));
    driver.frame();
    auto* manor = dynamic_cast<ManorLayer2*>(scene()->getChildByTag(kManorTag));
    ASSERT_NE(manor, nullptr);
    EXPECT_EQ(manor->manorId, 901);
    EXPECT_FALSE(manor->guideMode);
}

TEST_F(CityRingTest, ATapWhileAMarchWaitsForATargetPicksItInsteadOfARing) {
    // The dialog is opened for this hero, so he must be in the hero list before create is called
    // with his id.
    auto hero = std::make_shared<Hero>();
    hero->id = 5;
    hero->city_id = 20020;
    hero->status = HERO_WAITING;
    DataCacheManager::getInstance()->heroList.push_back(hero);
    // Hero 5 without a target, the opposite of the ring's way in: city 0 means that it is still to
    // be picked on the map.
    auto* march = HeroToBattleTab::create(5, 0, false);
    scene()->addChild(march, kHeroToBattleTag, kHeroToBattleTag);
    // The dialog's target button slides it away and hides the head bar.
    ASSERT_TRUE(driver.tap(march->btnSelect));
    driver.advance(0.3);
    // While this flag is set, a tap on a city goes to the waiting dialog and not to the ring.
    EXPECT_TRUE(gIsToBattleSelecting);
    EXPECT_FALSE(mainMenu()->headBar->isVisible());
    tapCity(21020);
    EXPECT_EQ(map()->getRing(), nullptr);
    EXPECT_EQ(gSelectedCityId, 21020);
    // One tap ends the picking. If the flag stayed set, the next city tapped would change the
    // target and open no ring.
    EXPECT_FALSE(gIsToBattleSelecting);
    EXPECT_EQ(march->targetName, "Ye");
    EXPECT_TRUE(mainMenu()->headBar->isVisible());
    // A city picked as target is not asked for its status, as no ring shows it.
    EXPECT_TRUE(requests("city.status").empty());
}

TEST_F(CityRingTest, WarPushesLightAndPutOutFires) {
    // Set before the map is opened again, because a new map lights its fires from the cities' war
    // flags.
    city(23023)->war_flag = 1;
    openMap();
    EXPECT_TRUE(map()->isBurning(23023)) << "a city at war burns from the start";
    eng::Node* fire = map()->getCitySprite(23023)->getChildByTag(WorldMap2::kFireTag);
    const eng::Size size = map()->getCitySprite(23023)->getContentSize();
    EXPECT_EQ(fire->getPosition(), Vec2(size.width / 2, size.height / 2 + 15));
    EXPECT_EQ(fire->getNumberOfRunningActions(), 1);

    // Sends what the server would push. country_id is the owner after the war; for war.start the
    // test passes 0.
    auto push2 = [&](const std::string& cmd, int cityId, int country) {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("city_id", cityId);
        p->putInt("country_id", country);
        push(cmd, p);
    };
    push2("war.start", 21020, 0);
    EXPECT_TRUE(map()->isBurning(21020));

    // The owner stays: the fire goes, the picture and its flag stay.
    eng::RefPtr<eng::Sprite> jin(map()->getCitySprite(23023));
    // Country 6 is the present owner, so only the fire may go. The reference held in jin keeps the
    // old picture alive, so comparing the pointers cannot match a new sprite at a reused address.
    push2("war.end", 23023, 6);
    EXPECT_FALSE(map()->isBurning(23023));
    EXPECT_EQ(map()->getCitySprite(23023), jin.get());
    EXPECT_NE(jin->getChildByName("flag"), nullptr);

    // A new owner: a fresh picture with the new flag and without the manor form.
    DataCacheManager::getInstance()->createManor(902, 21020);
    // The picture is chosen while the map is being built, so the new manor shows as 40_1.png only
    // after opening it again.
    openMap();
    ASSERT_EQ(map()->getCitySprite(21020)->getFileName(), "new/map/city/40_1.png");
    push2("war.end", 21020, 5);
    // Looked up again after the push, since the change of owner replaces the sprite and an older
    // pointer would no longer be the one shown.
    eng::Sprite* ye = map()->getCitySprite(21020);
    ASSERT_NE(ye, nullptr);
    EXPECT_FALSE(map()->isBurning(21020));
    EXPECT_EQ(ye->getFileName(), "new/map/city/40.png");
    auto* flag = dynamic_cast<eng::Sprite*>(ye->getChildByName("flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/map/city/flag5.png");
    // Counts the pictures tagged with this city. Two would mean that the old one was left lying
    // under the new one.
    int pictures = 0;
    for (eng::Node* n : map()->getCitiesLayer()->getChildren()) pictures += n->getTag() == 21020;
    EXPECT_EQ(pictures, 1);
}

#ifdef VESK_DEV_BUILD
TEST_F(CityRingTest, DevelopmentBuildOrganizesTroopsWithTheStoredAccountNamesOnly) {
    // Stored names are one half of what the organize button needs; the other half is the
    // development build.
    eng::UserDefault::getInstance()->setStringForKey("account_strs", "alpha;beta;gamma");
    answer("manor.auto_organize", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "organised"); });
    city(21020)->status_loaded = true;
    tapCity(21020);
    ASSERT_NE(ringButton(WorldMap2::kOrganizeTag), nullptr);
    // The ring of 21020 is not turned, so the button stands at point 3, the same place that 27
    // takes in a turned ring.
    EXPECT_EQ(ringButton(WorldMap2::kOrganizeTag)->getPosition(), Vec2(190, 170));
    ASSERT_TRUE(driver.tap(ringButton(WorldMap2::kOrganizeTag)));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), "confirm to reOrganize soilders?");
    driver.advance(0.5);  // the box bounces in
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("manor.auto_organize"));
    auto sent = requests("manor.auto_organize");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]->getUtfString("accounts"), "alpha;beta;gamma");
    EXPECT_EQ(sent[0]->getInt("city_id"), 21020);
    // Counting the keys catches any further field that might be sent along with the names.
    EXPECT_EQ(sent[0]->getKeys().size(), 2u) << "nothing but the names and the city";
    EXPECT_EQ(popupText(), "organised");

    // A city at war is refused before anything is sent.
    city(21020)->war_flag = 1;
    // sureOrganize is called directly, without the ring and the box, so the selected city has to
    // be set by hand.
    g_currentSelectedCity.setId(21020);
    map()->sureOrganize(nullptr);
    EXPECT_EQ(popupText(), "status error:  has fire!");
    // The message alone would not prove that nothing was sent, so the test waits to see that the
    // count stays at one.
    EXPECT_FALSE(pumpUntil([&] { return requests("manor.auto_organize").size() > 1; }, 0.3));
}
#else
TEST_F(CityRingTest, ReleaseBuildShowsNoOrganizeButtonEvenWithStoredAccounts) {
    // With the names stored, only the kind of build can keep the button away, and that is the
    // condition under test.
    eng::UserDefault::getInstance()->setStringForKey("account_strs", "alpha;beta");
    city(21020)->status_loaded = true;
    tapCity(21020);
    // The ring must be open first; without one, ringButton would return null and the next check
    // would pass for the wrong reason.
    ASSERT_NE(map()->getRing(), nullptr);
    EXPECT_EQ(ringButton(WorldMap2::kOrganizeTag), nullptr);
    EXPECT_FALSE(kAutoOrganizeBuilt);
}
#endif

} // namespace
