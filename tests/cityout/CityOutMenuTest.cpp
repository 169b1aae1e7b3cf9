// The menus of the map outside a city, tapped as a player does: the own unit's four actions, another
// player's unit with its info reply, the ground menu's three dialogs and their refusals, and the
// dismissal with and without a manor in the city.
#include "tests/cityout/CityOutTestSupport.h"

#include "battle/ExchangeSoilder.h"
#include "hero/HeroInfoSkill.h"
#include "hero/HeroInfoTab.h"
#include "march/ArmyHouseTab.h"
#include "march/FightSupply.h"
#include "core/MyListener.h"
#include "platform/engine/Actions.h"
#include "player/UserTab.h"

namespace {

using namespace cityout_test;

// Fixture for the menu tests. The helpers read the layer through out() at the moment of the call,
// so they follow menus that open, close or are replaced between two steps. Most tests run show(),
// put heroes in the cache with waitingHero(), tap a unit or the ground, then press a menu button
// with tapMenu().
class CityOutMenuTest : public CityOutTest {
protected:
    // Names the menu's pictures after the base fixture's own set-up. The last one matters to the
    // skill test: its reply carries skill 5, and the icon it expects has tag 5.
    void SetUp() override {
        CityOutTest::SetUp();
        picture("new/map/promt.png", 300, 260);
        picture("new/city_in/anniu.png", 120, 60);
        picture("new/city_in/anniu2.png", 120, 60);
        picture("new/pic/skill/5.png", 100, 100);
    }
    // Null both when no menu is open and when the open menu has no child with the frame's tag, so
    // callers test the result before they use it.
    eng::Node* menuFrame() const {
        return out()->menuLayer ? out()->menuLayer->getChildByTag(CityOutLayer::kMenuFrameTag) : nullptr;
    }
    // Collects the tags in child order, so a comparison with a list also checks the order of the
    // buttons. An empty result can mean no menu, no frame or a frame without buttons; infoText()
    // tells a missing menu from an empty one.
    std::vector<int> menuButtons() const {
        std::vector<int> tags;
        if (eng::Node* frame = menuFrame())
            for (eng::Node* child : frame->getChildren())
                if (dynamic_cast<eng::ui::Button*>(child)) tags.push_back(child->getTag());
        return tags;
    }
    // Lets the menu's opening scale run out and taps its button.
    void tapMenu(int tag) {
        // The menu opens with a scale that is still running right after the tap; after 0.6 seconds
        // it has reached 1. Note that a failed ASSERT below leaves this helper, not the test that
        // called it, so the caller goes on with its next line.
        driver.advance(0.6);
        eng::Node* frame = menuFrame();
        ASSERT_NE(frame, nullptr);
        eng::Node* button = frame->getChildByTag(tag);
        ASSERT_NE(button, nullptr) << tag;
        ASSERT_TRUE(driver.tap(button)) << tag;
    }
    // Gives "<no menu>" where there is no label, so a test that expects "" also proves that a menu
    // is open with its text still blank.
    std::string infoText() const {
        eng::ui::Text* label = out()->menuInfoLabel();
        return label ? label->getString() : "<no menu>";
    }
    // Looks through the direct children of the main menu and returns the first of type T, or null.
    // The tests remove a dialog once it is checked, or a later search for the same type would find
    // the old one.
    template <class T>
    T* onMainMenu() const {
        for (eng::Node* child : mainMenu()->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) return t;
        return nullptr;
    }
    // Builds on ownHero() and gives the hero status 20, a city and known numbers. Leadership 20
    // and food 120 turn up again in the text of the own unit's menu, and the exchange dialog's
    // test uses these heroes as the waiting ones.
    HeroPtr waitingHero(int id, int cityId = kForeign) {
        HeroPtr hero = ownHero(id);
        hero->status = 20;
        hero->city_id = cityId;
        hero->leadership = 20;
        hero->food = 120;
        return hero;
    }
    // The city outside with the grid's middle (cell 312) scrolled to the window's centre, clear of
    // the main menu's bars and buttons.
    void show(int owner, const std::vector<std::string>& lists) {
        // The city has to be open first, because the next line takes both the grid and the scroll
        // view from the new layer.
        open(kForeign, owner, lists);
        const Vec2 p = CityBaseLayer::getPointByPos(out()->battleField, 312);
        // The offset is the window's centre minus the cell's map point: a point at x 1500 would
        // need 320 - 1500 = -1180 to land on 320. Tests that tap units near cell 312 rely on this
        // scroll position.
        out()->scrollView->setContentOffset(Vec2(320 - p.x, 568 - p.y));
        driver.frame();
    }
    // A point in map coordinates, for tapMap(). Cell 362 is row 14, column 12, two rows from the
    // middle cell 312, and the shift of 2 points keeps the touch inside the cell.
    Vec2 groundPoint() const { return CityBaseLayer::getPointByPos(out()->battleField, 362) + Vec2(2, 2); }
    // A window point on the map well clear of the menu at the touch point.
    Vec2 awayFromMenu() const { return Vec2(320, out()->touchPoint.y > 568 ? 350 : 850); }
    // The unit's place in the window is worked out at the time of the call, so the tap still hits
    // after a scroll. The unit has to be on the map.
    void tapUnit(int id) { driver.tapAt(unitCentre(out()->getUnitById(id))); }
};

TEST_F(CityOutMenuTest, OwnUnitShowsFourActionsAndItsHeroFromTheCache) {
    // Both units belong to the player, but a cached hero is made for unit 1 alone. Unit 2 later
    // shows what the menu does without one.
    show(3, {rec(1, "Me", 312, 7) + "!" + rec(2, "Me", 313, 7)});
    HeroPtr hero = waitingHero(1);
    // All the numbers differ, so two values swapped in the label would fail the text comparison
    // below.
    hero->kungfu = 11;
    hero->intell = 12;
    hero->tough = 13;
    tapUnit(1);
    EXPECT_EQ(out()->selectedUnit, out()->getUnitById(1));
    EXPECT_EQ(menuButtons(), (std::vector<int>{103, 104, 105, 106}));
    EXPECT_EQ(infoText(), g_formatString(g_getText("cityout_sw_info"), {hero->getLevel(), 11, 12, 13, 20, 120}));
    const Vec2 p = CityBaseLayer::getPointByPos(out()->battleField, 312);
    // The marker sits 70 points left of and 34 below the cell's own point, in map coordinates.
    EXPECT_EQ(out()->selectedMarker->getPosition(), Vec2(p.x - 70, p.y - 34));
    EXPECT_EQ(out()->menuLayer->getLocalZOrder(), CityOutLayer::kMenuTag);
    EXPECT_EQ(menuFrame()->getOpacity(), 198);
    // The menu grows from a tenth of its size.
    EXPECT_LT(out()->menuLayer->getScale(), 1);
    driver.advance(0.6);
    EXPECT_FLOAT_EQ(out()->menuLayer->getScale(), 1);

    // A unit whose hero the cache lacks: an empty label.
    tapUnit(2);
    // The menu is open, since infoText() would otherwise give "<no menu>", but its text is blank.
    EXPECT_EQ(infoText(), "");
    // Half a second gives a wrongly sent request time to reach the server before the list is
    // checked. For the player's own units the text comes from the cache.
    driver.advance(0.5);
    EXPECT_TRUE(requests("city.sw_info").empty());
    // Counts the children by tag instead of looking at menuLayer, because a first menu left behind
    // by the second tap would not show in that pointer.
    int menus = 0;
    for (eng::Node* n : out()->getChildren()) menus += n->getTag() == CityOutLayer::kMenuTag;
    EXPECT_EQ(menus, 1);  // one menu at most
}

TEST_F(CityOutMenuTest, OtherPlayersUnitAsksTheServerAndShowsTheSkillOnlyInACityWithoutOwner) {
    const struct {
        const char* what;
        int owner;
        std::vector<int> buttons;
        bool skillIcon;
    } cases[] = {
        {"city with an owner country", 3, {104, 106}, false},
        {"city without an owner country", 0, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.owner, {rec(4, "Ann", 312, 5)});
        // Each field gets its own value, so the label text below proves both that every number
        // arrived and that they stand in the right order: 9, 1, 2, 3, 4, 500.
        answer("city.sw_info", [](sfs::SFSObjectPtr& p) {
            p->putInt("level", 9);
            p->putInt("kungfu", 1);
            p->putInt("intel", 2);
            p->putInt("tough", 3);
            p->putInt("leadS", 4);
            p->putInt("food", 500);
            p->putInt("skill", 5);
        });
        // The recorded requests add up over both cases, so the wait below is for one more than
        // there were before this tap.
        const size_t before = requests("city.sw_info").size();
        tapUnit(4);
        EXPECT_EQ(menuButtons(), c.buttons);
        // Has to be checked before the round trip: the menu opens at once with blank text and the
        // reply fills it in.
        EXPECT_EQ(infoText(), "");
        ASSERT_TRUE(roundTrip("city.sw_info", before + 1));
        auto sent = requests("city.sw_info").back();
        // Both values come from the tapped record: country 5 and hero id 4.
        EXPECT_EQ(sent->getInt("country_id"), 5);
        EXPECT_EQ(sent->getInt("cs_id"), 4);
        EXPECT_EQ(infoText(), g_formatString(g_getText("cityout_sw_info"), {9, 1, 2, 3, 4, 500}));
        auto* icon = out()->menuInfoLabel()->getChildByName("skillIcon");
        EXPECT_EQ(icon != nullptr, c.skillIcon);
        // In the city with an owner no icon is expected, so there is nothing left to tap in that
        // case.
        if (!icon) continue;
        EXPECT_EQ(icon->getTag(), 5);
        EXPECT_FLOAT_EQ(icon->getScale(), 0.5f);
        // Lets the menu reach full size, so that the icon is tapped at its final place.
        driver.advance(0.6);
        ASSERT_TRUE(driver.tap(icon));
        bool shown = false;
        for (eng::Node* n : out()->getChildren())
            if (dynamic_cast<HeroInfoSkill*>(n)) shown = n->getLocalZOrder() == 1000;
        EXPECT_TRUE(shown);
    }
}

TEST_F(CityOutMenuTest, InfoRepliesThatComeLateOrRefusedChangeNothing) {
    show(0, {rec(4, "Ann", 312, 5)});
    // The answer is set before the tap, because the tap itself sends the request.
    answer("city.sw_info", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "hidden"); });
    tapUnit(4);
    ASSERT_TRUE(roundTrip("city.sw_info"));
    EXPECT_EQ(popupText(), "hidden");
    // A refusal goes to the popup and leaves the menu open with its text still blank.
    EXPECT_EQ(infoText(), "");
    popup()->removeFromParent();

    // The menu closed before the reply: nothing to fill, no crash.
    out()->btnCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    // The reply is built by hand and passed straight to the callback further down, so it is
    // certain to arrive after the menu has closed.
    eng::VariantMap reply{{"cmd", "city.sw_info"}, {"params", eng::VariantMap{{"level", 3}, {"skill", 5}}}};
    moveTouch(awayFromMenu(), Vec2(-10, -10), 1);  // a drag closes the menu
    EXPECT_EQ(out()->menuLayer, nullptr);
    // The callback returns true for its own command even when there is no menu to fill, and false
    // for another command, as the last line checks.
    EXPECT_TRUE(out()->citySwInfoCallBack(&reply));
    eng::VariantMap other{{"cmd", "manor.dismiss"}, {"params", eng::VariantMap{}}};
    EXPECT_FALSE(out()->citySwInfoCallBack(&other));
}

TEST_F(CityOutMenuTest, TheVisiblePictureOfAStackSelectsItsTopUnit) {
    // The player's unit 8 has the lowest time of the three, 100 against 500 and 900, so it can
    // only be on top because it is the player's own.
    show(3, {rec(7, "Ann", 337, 3, 900) + "!" + rec(8, "Me", 337, 7, 100) + "!" + rec(9, "Bob", 337, 3, 500)});
    waitingHero(8);
    tapUnit(8);
    EXPECT_EQ(out()->selectedUnit->id, 8);
    // A touch that reaches a covered unit's button still takes the top one.
    out()->unitSelected(out()->getUnitById(7)->node.get(), eng::ui::TOUCH_EVENT_ENDED);
    // The call above passes the node of unit 7, so the selection must go by the cell's top unit
    // and not by the node that was touched.
    EXPECT_EQ(out()->selectedUnit->id, 8);
    EXPECT_EQ(menuButtons().size(), 4u);
}

TEST_F(CityOutMenuTest, MoveButtonStartsMoveModeInWhichUnitsAreNotSelected) {
    show(3, {rec(1, "Me", 312, 7) + "!" + rec(2, "Ann", 287)});
    waitingHero(1);
    tapUnit(1);
    tapMenu(CityOutLayer::kMoveTag);
    EXPECT_TRUE(out()->isMoving);
    // Choosing to move closes the menu but keeps the marker, which shows the unit that is about to
    // move.
    EXPECT_EQ(out()->menuLayer, nullptr);
    EXPECT_TRUE(out()->selectedMarker->isVisible());
    answer("city.sw_move", nullptr);
    tapUnit(2);  // the move's target, not a selection
    ASSERT_TRUE(pumpUntil([&] { return requests("city.sw_move").size() == 1; }));
    // 287 is the cell of unit 2: in move mode a tap on a unit counts as a tap on its cell. The
    // selection is cleared once the move is sent, and no menu opens for the tapped unit.
    EXPECT_EQ(requests("city.sw_move")[0]->getInt("pos"), 287);
    EXPECT_EQ(out()->menuLayer, nullptr);
    EXPECT_EQ(out()->selectedUnit, nullptr);
}

TEST_F(CityOutMenuTest, TheMovingUnitLeavingEndsMoveModeSoTapsWorkAgain) {
    // Before and after the target was tapped: either way the unit is gone when the push arrives,
    // whether it leaves or is replaced.
    const struct {
        // Once the target is sent, selectedUnit is already null, so the end of move mode can't
        // depend on the selection alone. That is why both types of push run with and without a
        // sent target.
        bool targetSent;
        const char* type;
        const char* action;
    } cases[] = {{false, "sub", "to_battle"}, {true, "sub", "to_battle"}, {false, "change", ""}, {true, "change", ""}};
    for (const auto& c : cases) {
        const bool targetSent = c.targetSent;
        SCOPED_TRACE(std::string(c.type) + (targetSent ? ", target sent" : ", no target yet"));
        show(3, {rec(1, "Me", 312, 7) + "!" + rec(2, "Ann", 287)});
        waitingHero(1);
        tapUnit(1);
        tapMenu(CityOutLayer::kMoveTag);
        ASSERT_TRUE(out()->isMoving);
        if (targetSent) {
            answer("city.sw_move", nullptr);
            tapUnit(2);  // the move's target
            ASSERT_TRUE(pumpUntil([&] { return requests("city.sw_move").size() == 1; }));
            ASSERT_EQ(out()->selectedUnit, nullptr);
        }
        const bool change = std::string(c.type) == "change";
        // A "change" carries a whole record, here with the unit moved from cell 312 to 300, while
        // a "sub" carries just the hero id.
        pushAction(c.type, change ? rec(1, "Me", 300, 7) : "1", c.action);
        EXPECT_FALSE(out()->isMoving);
        EXPECT_FALSE(out()->selectedMarker->isVisible());
        if (change) {
            ASSERT_NE(out()->getUnitById(1), nullptr);
            EXPECT_EQ(out()->getUnitById(1)->cell, 300);
        } else {
            EXPECT_EQ(out()->getUnitById(1), nullptr);
        }
        // The same tap that named a target during move mode now selects the unit and opens its
        // menu, which proves the mode is really over.
        tapUnit(2);
        EXPECT_EQ(out()->selectedUnit, out()->getUnitById(2));
        EXPECT_NE(out()->menuLayer, nullptr);
        MyListener::getInstance()->removeWaitingLayer();  // the other player's info, not answered here
        // Without this the next case would still count the old "city.sw_move", and its wait for
        // exactly one request would not fit.
        server->clearReceived();
    }
}

TEST_F(CityOutMenuTest, AnotherUnitLeavingKeepsMoveMode) {
    show(3, {rec(1, "Me", 312, 7) + "!" + rec(2, "Ann", 287) + "!" + rec(3, "Bob", 290)});
    // Unit 1 is the one that moves. The pushes below concern units 2 and 3, and then unit 1 itself
    // with a record too short to use.
    waitingHero(1);
    tapUnit(1);
    tapMenu(CityOutLayer::kMoveTag);
    pushAction("sub", "2");
    EXPECT_TRUE(out()->isMoving);
    EXPECT_EQ(out()->selectedUnit, out()->getUnitById(1));
    pushAction("change", rec(3, "Bob", 291));
    EXPECT_TRUE(out()->isMoving);
    EXPECT_EQ(out()->selectedUnit, out()->getUnitById(1));
    // A short record replaces nothing: the moving unit stays, and its move with it.
    pushAction("change", "1,2,3");
    EXPECT_TRUE(out()->isMoving);
    EXPECT_EQ(out()->selectedUnit, out()->getUnitById(1));
}

TEST_F(CityOutMenuTest, ViewAndPersonOpenOnTheMainMenuOnlyWithASelection) {
    show(3, {rec(1, "Me", 312, 7)});
    waitingHero(1);
    tapUnit(1);
    tapMenu(CityOutLayer::kViewTag);
    HeroInfoTab* info = onMainMenu<HeroInfoTab>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
    // The dialog has to go before the next tapMenu(), as it lies over the menu with order 1000.
    info->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();  // its own request, not answered here
    tapMenu(CityOutLayer::kPersonTag);
    UserTab* person = onMainMenu<UserTab>();
    ASSERT_NE(person, nullptr);
    EXPECT_TRUE(person->isNested);
    EXPECT_EQ(person->getLocalZOrder(), 1000);
    person->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();
    EXPECT_NE(out()->menuLayer, nullptr);  // the menu stays under the dialogs

    // The unit left the map: the open menu's buttons do nothing.
    pushAction("sub", "1", "to_battle");
    // The push clears the selection but leaves the menu open, so its buttons can still be tapped
    // with no unit behind them.
    EXPECT_EQ(out()->selectedUnit, nullptr);
    tapMenu(CityOutLayer::kViewTag);
    tapMenu(CityOutLayer::kPersonTag);
    EXPECT_EQ(onMainMenu<HeroInfoTab>(), nullptr);
    EXPECT_EQ(onMainMenu<UserTab>(), nullptr);
    tapMenu(CityOutLayer::kDismissTag);  // asks, and its confirm sends nothing
    ASSERT_NE(warnBox(), nullptr);
    driver.advance(0.5);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    // Waits for a request that should not come; checked at once, the empty list would prove
    // nothing.
    driver.advance(0.5);
    EXPECT_TRUE(requests("manor.dismiss").empty());
}

TEST_F(CityOutMenuTest, DismissSendsAtOnceWithAManorAndAsksWithout) {
    for (bool manor : {true, false}) {
        SCOPED_TRACE(manor);
        // Both caches outlive the scene. Without clearing them, the manor from the first pass
        // would still be there in the second, and the question would not be asked.
        DataCacheManager::getInstance()->heroList.clear();
        DataCacheManager::getInstance()->manorList.clear();
        show(3, {rec(1, "Me", 312, 7)});
        waitingHero(1);
        if (manor) {
            auto m = std::make_shared<Manor>();
            m->id = 3;
            // The manor is tied to the city on screen, which is what lets the dismissal go out
            // without a question.
            m->city_id = kForeign;
            DataCacheManager::getInstance()->manorList.push_back(m);
        }
        answer("manor.dismiss", nullptr);
        const size_t before = requests("manor.dismiss").size();
        tapUnit(1);
        tapMenu(CityOutLayer::kDismissTag);
        EXPECT_EQ(out()->menuLayer, nullptr);
        if (!manor) {
            ASSERT_NE(warnBox(), nullptr);
            EXPECT_EQ(warnBox()->label->getString(), g_getText("soilder_dismiss_tip"));
            driver.advance(0.5);
            // The box alone sends nothing; the request leaves with the tap on its confirm button.
            EXPECT_EQ(requests("manor.dismiss").size(), before);
            ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
        }
        ASSERT_TRUE(roundTrip("manor.dismiss", before + 1));
        EXPECT_EQ(requests("manor.dismiss").back()->getInt("csId"), 1);
        // The reply hides the marker, but the unit stays on the map until the "sub" push removes
        // it.
        EXPECT_FALSE(out()->selectedMarker->isVisible());
        // The unit goes with the server's push.
        EXPECT_NE(out()->getUnitById(1), nullptr);
        pushAction("sub", "1");
        EXPECT_EQ(out()->getUnitById(1), nullptr);
    }
    // A refused dismissal keeps the unit selected and shows why.
    show(3, {rec(1, "Me", 312, 7)});
    answer("manor.dismiss", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "in battle"); });
    tapUnit(1);
    // The count is taken after the loop's requests, so the wait below is for this dismissal. The
    // manor list is still empty from the last pass, so the question appears again.
    const size_t sent = requests("manor.dismiss").size();
    tapMenu(CityOutLayer::kDismissTag);
    ASSERT_NE(warnBox(), nullptr);
    driver.advance(0.5);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("manor.dismiss", sent + 1));
    EXPECT_EQ(popupText(), "in battle");
    EXPECT_EQ(out()->selectedUnit, out()->getUnitById(1));
}

TEST_F(CityOutMenuTest, GroundMenuOpensItsDialogsOrSaysWhyNot) {
    show(3, {});
    answer("city.swordman_list", nullptr);
    answer("city.to_army_camp", nullptr);
    answer("city.army_mandated", nullptr);
    tapMap(groundPoint());
    // The tags are compared in the order the buttons were added, which is not the order of their
    // numbers.
    EXPECT_EQ(menuButtons(), (std::vector<int>{109, 108, 110}));
    EXPECT_EQ(infoText(), "");

    // Exchange: one waiting hero is not enough, two are.
    waitingHero(1);
    tapMenu(CityOutLayer::kExchangeTag);
    EXPECT_EQ(popupText(), g_getText("soilder_exchange_err"));
    EXPECT_EQ(onMainMenu<ExchangeSoilder>(), nullptr);
    popup()->removeFromParent();
    waitingHero(2);
    waitingHero(3, kHome);  // waits elsewhere
    tapMenu(CityOutLayer::kExchangeTag);
    ExchangeSoilder* exchange = onMainMenu<ExchangeSoilder>();
    ASSERT_NE(exchange, nullptr);
    // Waits for the dialog's list before the dialog is removed, so that no reply is left to arrive
    // during the later steps.
    ASSERT_TRUE(roundTrip("city.swordman_list"));
    EXPECT_EQ(exchange->getLocalZOrder(), 1000);
    exchange->removeFromParent();

    // Supply: always, as a top-level dialog.
    tapMenu(CityOutLayer::kSupplyTag);
    FightSupply* supply = onMainMenu<FightSupply>();
    ASSERT_NE(supply, nullptr);
    EXPECT_FALSE(supply->isNested);
    EXPECT_EQ(supply->getLocalZOrder(), 1000);
    supply->removeFromParent();

    // Army camp: a member of a group with job 0 or 1.
    const struct {
        // The first row has a fitting job but no group, the second a group but job 2; both are
        // refused. The last two meet both conditions.
        int group, job;
        bool opens;
    } camps[] = {{0, 1, false}, {5, 2, false}, {5, 1, true}, {5, 0, true}};
    for (const auto& c : camps) {
        SCOPED_TRACE(c.group * 10 + c.job);
        UserInfo::getInstance()->army_group_id = c.group;
        UserInfo::getInstance()->army_job = c.job;
        tapMenu(CityOutLayer::kArmyHouseTag);
        ArmyHouseTab* camp = onMainMenu<ArmyHouseTab>();
        EXPECT_EQ(camp != nullptr, c.opens);
        if (!c.opens) EXPECT_EQ(popupText(), g_getText("army_house_enter_err"));
        if (camp) {
            ASSERT_TRUE(roundTrip("city.to_army_camp", requests("city.to_army_camp").size()));
            // Expects as many "city.army_mandated" replies as there were camp requests, so one for
            // each opening of the dialog.
            ASSERT_TRUE(roundTrip("city.army_mandated", requests("city.to_army_camp").size()));
            EXPECT_EQ(camp->getLocalZOrder(), 1000);
            camp->removeFromParent();
        }
        if (popup()) popup()->removeFromParent();
    }
    // Neither the dialogs nor the refusals closed the menu, so one tap on the ground served the
    // whole test.
    EXPECT_NE(out()->menuLayer, nullptr);

    // A drag closes the menu.
    moveTouch(awayFromMenu(), Vec2(-10, -10), 1);
    EXPECT_EQ(out()->menuLayer, nullptr);
}

}  // namespace
