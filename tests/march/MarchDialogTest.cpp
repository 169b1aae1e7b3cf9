// The march dialog driven as a player does, on the world map, against the loopback game server.
#include "MarchTestSupport.h"

namespace march_test {
namespace {

using eng::ui::TOUCH_EVENT_ENDED;

// Adds nothing to MarchTest; the separate name gives these tests a suite of their own.
class MarchDialogTest : public MarchTest {};

// Hero id 0 asks for all idle heroes and not for one. Since the target is given on opening, the
// button that picks it on the map is hidden and the source can be changed instead.
TEST_F(MarchDialogTest, AllIdleModeListsWaitingHeroesAwayFromTheTargetWithTheirTimes) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(0, kBei, false);
    EXPECT_EQ(tab->txtFrom->getString(), g_getText("to_battle_all"));
    EXPECT_EQ(tab->txtTarget->getString(), "Bei");
    EXPECT_FALSE(tab->btnSelect->isVisible());
    EXPECT_TRUE(tab->btnFrom->isVisible());
    EXPECT_FALSE(tab->layerPage->isVisible());
    EXPECT_EQ(tab->sourceCity, HeroToBattleTab::kAllCities);
    EXPECT_EQ(names(tab), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_TRUE(tab->txtLimit->getString().empty());

    // One line for each listed hero, in list order. "in" is the last city before the target, not
    // the one the hero waits in: the first hero starts from Jian and still shows Nan. For these
    // three marches the seconds are ten times the length plus 60, so 61 gives 670, which is 11:10,
    // and from 10:00:00 the arrival is 10:11:10.
    struct Row {
        const char *in, *march, *plan;
        // The march in seconds, kept as the tag of txtPlan; 0 means there is no time to show.
        int tag;
        bool foodRed, staminaRed;
    } rows[] = {
        {"Nan", "00:11:10", "10:11:10", 670, false, true},  // Jian, Nan, Bei: 61 long, 50 stamina for 2 roads
        {"Nan", "00:14:20", "10:14:20", 860, false, false}, // Luo, Jian, Nan, Bei: 80
        {"Nan", "00:10:40", "10:10:40", 640, true, false},  // Nan, Bei: 58; food 5 is below 300 / 10
        {"----", "----", "----", 0, false, false},          // no soldiers
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rowText(tab, i, "txtIn")->getString(), rows[i].in);
        EXPECT_EQ(rowText(tab, i, "txtMarch")->getString(), rows[i].march);
        EXPECT_EQ(rowText(tab, i, "txtPlan")->getString(), rows[i].plan);
        EXPECT_EQ(rowText(tab, i, "txtFact")->getString(), rows[i].plan);
        EXPECT_EQ(rowText(tab, i, "txtPlan")->getTag(), rows[i].tag);
        // Compares two conditions, so the check works both ways: a row with a time must not be red
        // and one without must be.
        EXPECT_EQ(rowText(tab, i, "txtPlan")->getColor() == eng::Color3B::RED, rows[i].tag == 0);
        EXPECT_EQ(rowText(tab, i, "txtFood")->getColor() == eng::Color3B::RED, rows[i].foodRed);
        EXPECT_EQ(rowText(tab, i, "txtSpirit")->getColor() == eng::Color3B::RED, rows[i].staminaRed);
        EXPECT_EQ(rowText(tab, i, "txtForce")->getTag(), HeroToBattleTab::kUnmarked);
        // The owner's name belongs to the mandated mode; the player's own heroes leave it empty.
        EXPECT_EQ(rowText(tab, i, "txtUser")->getString(), "");
        // The tag is worked out from the hero's id and not from the row's place, so it follows the
        // hero when the list changes.
        EXPECT_EQ(rowBox(tab, i)->getTag(), tab->heroes[i]->id + HeroToBattleTab::kRowBoxTagBase);
    }
    EXPECT_EQ(rowText(tab, 0, "txtSoldier")->getString(), "100");
    EXPECT_EQ(rowText(tab, 0, "txtForce")->getString(), "100");
}

// The title stands inside the frame, clear of its top border, and the source row's button starts
// below the title.
TEST_F(MarchDialogTest, TheTitleStandsClearOfTheFramesTopAndOfTheRowsBelowIt) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(0, kBei, false);
    // Gives the lower and upper edge in world coordinates, since the title, the button and the
    // frame may lie under different parents and their own positions could not be compared.
    auto bottomTop = [](eng::Node* n) {
        const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2::ZERO);
        return std::make_pair(a.y, a.y + n->getContentSize().height);
    };
    auto* title = eng::ui::seekWidgetByName<eng::ui::Text>(tab->imageBg, "txtTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "出征");
    const auto frame = bottomTop(tab->imageBg), words = bottomTop(title);
    EXPECT_GE(frame.second - words.second, 10);
    // A hidden button would still have a position, and the comparison after it would then say
    // nothing about what the player sees.
    ASSERT_TRUE(tab->btnFrom->isVisible());
    EXPECT_LE(bottomTop(tab->btnFrom).second, words.first);
}

TEST_F(MarchDialogTest, TimesWithoutAWayOrASpeedAndOverAHundredHours) {
    // Set before the dialog is opened, so that its times are computed with the factor 10000.
    UserInfo::getInstance()->client_params = "10000";
    // The fifth argument decides the speed: this hero moves at 1, the next one not at all.
    addHero(1, "slow", kJian, 100, 2);
    addHero(2, "still", kJian, 100, 3);
    addHero(3, "nowhere", kYe, 100);  // Ye belongs to nobody: no way leaves it
    HeroToBattleTab* tab = open(0, kBei, false);
    // 610000 seconds are 169 hours, or 608400 seconds, and 1600 seconds over, which is 26:40. The
    // hours run past two digits and are not turned into days.
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "169:26:40");  // 10000 * 61 / 1, no extra item
    EXPECT_EQ(rowText(tab, 1, "txtMarch")->getString(), "----");
    // No speed gives the tag 0 as no way does, so both are treated alike and nothing is divided by
    // the speed of 0.
    EXPECT_EQ(rowText(tab, 1, "txtPlan")->getTag(), 0);
    EXPECT_EQ(rowText(tab, 2, "txtMarch")->getString(), "----");
    // A hero without a way needs no stamina, whatever the hero before it needed.
    EXPECT_FALSE(rowText(tab, 2, "txtSpirit")->getColor() == eng::Color3B::RED);
}

TEST_F(MarchDialogTest, WeakHeroesAreMarkedForAForeignTarget) {
    // Puts the server at 60 days, which brings the limit of 2000 into force. The two heroes below
    // lie on either side of it with 100 and 3000.
    UserInfo::getInstance()->server_open_date = kNow - 60 * 86400;
    addHero(1, "weak", kJian, 100);
    addHero(2, "strong", kJian, 3000);
    HeroToBattleTab* tab = open(0, kBei, false);
    EXPECT_EQ(tab->txtLimit->getString(), g_formatString(g_getText("to_battle_limit"), {60, 2000}));
    EXPECT_EQ(rowText(tab, 0, "txtForce")->getTag(), HeroToBattleTab::kMarked);
    EXPECT_EQ(rowText(tab, 0, "txtForce")->getColor(), eng::Color3B::RED);
    EXPECT_EQ(rowText(tab, 1, "txtForce")->getTag(), HeroToBattleTab::kUnmarked);

    // Both ticked: the confirmation counts the one that marches, the request names it alone.
    answer("user_swordman.to_battle", nullptr);
    // The weak hero can be ticked like the other. It is dropped only when the march is put
    // together, which is why the question says 1 with two ticks set.
    tick(tab, 0);
    tick(tab, 1);
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("confirm_to_battle_ask"), {1}));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.to_battle"));
    EXPECT_EQ(requests("user_swordman.to_battle")[0]->getUtfString("sw_ids"), "2");

    // Only the weak one ticked: the refusal comes before any question.
    tab = open(0, kBei, false);
    tick(tab, 0);
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    // The selection is reduced to those who may march before the question is shown, so an empty
    // one never gets as far as asking.
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(popupText(), g_getText("select_to_battle_err"));
}

// The totals, the silver price, the longest march and the planned time all follow from the ticked
// rows. The test changes one thing at a time and reads what came of it.
TEST_F(MarchDialogTest, TicksTotalsAccelerationAndThePlannedDefault) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(0, kBei, false);
    tick(tab, 0);
    EXPECT_EQ(tab->txtSelectedHero->getString(), "1");
    EXPECT_EQ(tab->txtSelectedSoilder->getString(), "100");
    // The price is shown only once acceleration is chosen, by the third check box.
    EXPECT_FALSE(tab->txtSliver->isVisible());
    tick(tab, 2);
    ASSERT_TRUE(driver.tapWidget(tab->checkBox3));
    EXPECT_EQ(tab->txtSelectedHero->getString(), "2");
    // The first hero has 100 soldiers and the third 300.
    EXPECT_EQ(tab->txtSelectedSoilder->getString(), "400");
    EXPECT_TRUE(tab->txtSliver->isVisible());
    EXPECT_EQ(tab->txtSliver->getString(), "100");
    // The longer of 670 and 640 counts, halved by acceleration and with one second added: 335 + 1
    // = 336.
    EXPECT_EQ(tab->longestMarch, 670 / 2 + 1);
    ASSERT_TRUE(driver.tapWidget(tab->checkBox4));
    // 10:00:00 plus 336 seconds is 10:05:36, and two minutes more make 10:07:36. The boxes take
    // the hour and the minute and set the seconds to 00.
    EXPECT_EQ(tab->hourBox->getText(), "10");  // 10:00 + 336 s + 2 min
    EXPECT_EQ(tab->minuteBox->getText(), "07");
    EXPECT_EQ(tab->secondBox->getText(), "00");

    // The one-second refresh moves the ticked rows only, halved while accelerated.
    driver.advance(1.1);
    // Computed from the server clock as it stands now, since the refresh has moved it on; a fixed
    // text would depend on how many seconds went by.
    EXPECT_EQ(rowText(tab, 0, "txtPlan")->getString(), march::arrivalClock(g_serverTime_sec, 670, true));
    // Row 1 is not ticked, so it keeps the arrival worked out when the dialog opened.
    EXPECT_EQ(rowText(tab, 1, "txtPlan")->getString(), "10:14:20");

    // Select-all ticks every row and unticks them all again.
    ASSERT_TRUE(driver.tapWidget(tab->checkBox2));
    EXPECT_EQ(tab->txtSelectedHero->getString(), "4");
    ASSERT_TRUE(driver.tapWidget(tab->checkBox2));
    EXPECT_EQ(tab->txtSelectedHero->getString(), "0");
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(rowBox(tab, i)->isSelected());

    // Rows whose times are all 0 leave the planned boxes alone.
    tab->hourBox->setText("03");
    // The fourth hero has no soldiers and therefore a time of 0. As the only one ticked, he makes
    // the longest march 0 as well.
    tick(tab, 3);
    EXPECT_EQ(tab->hourBox->getText(), "03");
}

// The order is: something must be ticked, then the question, then the request. Only a reply
// without a message takes the silver and closes the dialog.
TEST_F(MarchDialogTest, ChecksBeforeSendingAndTheRequestOutsideTheMandatedMode) {
    addUsualHeroes();
    answer("user_swordman.to_battle", [](sfs::SFSObjectPtr& p) { p->putInt("needSilver", 100); });
    HeroToBattleTab* tab = open(0, kBei, false);
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    EXPECT_EQ(popupText(), g_getText("select_hero_to_battle"));
    EXPECT_EQ(warnBox(), nullptr);
    // Lets the first pop-up go before the next steps, so that it does not stand in the way of the
    // taps.
    driver.advance(2.1);  // the pop-up closes itself

    tick(tab, 0);
    tick(tab, 3);  // "----" but not marked: named
    ASSERT_TRUE(driver.tapWidget(tab->checkBox3));
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("confirm_to_battle_ask"), {2}));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.to_battle"));
    auto sent = requests("user_swordman.to_battle")[0];
    EXPECT_EQ(sent->getUtfString("sw_ids"), "1,4");
    EXPECT_EQ(sent->getInt("city_id"), kBei);
    // Without a planned arrival the key is still sent, with an empty text.
    EXPECT_EQ(sent->getUtfString("arrive_time"), "");
    EXPECT_TRUE(sent->getBool("if_accer"));
    // The server's needSilver of 100 is taken from the 1000 the player had.
    EXPECT_EQ(UserInfo::getInstance()->silver, 900);
    driver.advance(0.6);
    EXPECT_EQ(dialog(), nullptr);
}

// The typed hour, minute and second are counted from midnight of the server's current day in
// UTC+8, and whatever goes beyond the day carries into the date.
TEST_F(MarchDialogTest, PlannedArrivalSendsTheUtc8DayWithItsCarry) {
    addUsualHeroes();
    // Every march is refused, which keeps the one dialog open for all the cases.
    answer("user_swordman.to_battle", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); });
    struct Case {
        const char *hour, *minute;
        bool nextDay;
        const char* expected;
    } cases[] = {
        {"25", "00", false, "2027-02-01 01:00:00"},
        {"10", "30", true, "2027-02-01 10:30:00"},
        {"", "", false, "2027-01-31 00:00:00"},
    };
    HeroToBattleTab* tab = open(0, kBei, false);
    tick(tab, 0);
    ASSERT_TRUE(driver.tapWidget(tab->checkBox4));
    size_t n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        ASSERT_TRUE(driver.typeInto(tab->hourBox, c.hour));
        ASSERT_TRUE(driver.typeInto(tab->minuteBox, c.minute));
        ASSERT_TRUE(driver.typeInto(tab->secondBox, ""));
        // The day button switches between two states and keeps the one the last case left. Its
        // title tells which it is, and it is tapped only if that is the wrong one.
        const bool shownNext = tab->btnDay->getTitleText() == g_getText("to_battle_next_day");
        if (shownNext != c.nextDay) {
            ASSERT_TRUE(driver.tapWidget(tab->btnDay));
        }
        ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
        ASSERT_NE(warnBox(), nullptr);
        // The question repeats the boxes as typed, "25" included; the carry appears only in the
        // request.
        EXPECT_EQ(warnBox()->label->getString(),
                  g_formatString(g_getText("confirm_to_battle_ask1"), {1, c.hour, c.minute, ""}));
        confirmWarnBox();
        // Counts the requests over all cases, so each case waits for its own and then reads it at
        // n - 1.
        ASSERT_TRUE(roundTrip("user_swordman.to_battle", ++n));
        EXPECT_EQ(requests("user_swordman.to_battle")[n - 1]->getUtfString("arrive_time"), c.expected);
        EXPECT_FALSE(requests("user_swordman.to_battle")[n - 1]->getBool("if_accer"));
        // Refused: the dialog stays with its ticks.
        EXPECT_EQ(popupText(), "busy");
        EXPECT_EQ(dialog(), tab);
        EXPECT_TRUE(rowBox(tab, 0)->isSelected());
        EXPECT_EQ(UserInfo::getInstance()->silver, 1000);
        // Closes this "busy", so that the next case cannot read the old pop-up as its own.
        driver.advance(2.1);
    }
}

TEST_F(MarchDialogTest, SourcePickerChangesTheListedHeroes) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(0, kBei, false);
    ASSERT_TRUE(driver.tapWidget(tab->btnFrom));
    ChooseBox* box = findPicker(tab);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->titleText->getString(), g_getText("select_city_pls"));
    // Key 1 stands for all cities; the others are keyed by their city id. The target Bei is not
    // offered as a source.
    EXPECT_EQ(box->items, (std::map<int, std::string>{
                              {1, g_getText("to_battle_all")}, {kJian, "Jian"}, {kLuo, "Luo"}, {kNan, "Nan"}}));
    choose(tab, kNan);
    EXPECT_EQ(tab->txtFrom->getString(), "Nan");
    // The third hero is the only one waiting in Nan.
    EXPECT_EQ(names(tab), std::vector<std::string>{"C"});
    driver.frame();
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "00:10:40");

    // The same source again changes nothing: the tick stays.
    tick(tab, 0);
    // Choosing the source already set must not rebuild the list, as that would lose the ticks.
    ASSERT_TRUE(driver.tapWidget(tab->btnFrom));
    choose(tab, kNan);
    EXPECT_TRUE(rowBox(tab, 0)->isSelected());

    // Back to all cities: a fresh list, and the totals start again with the ticks.
    ASSERT_TRUE(driver.tapWidget(tab->btnFrom));
    choose(tab, 1);
    EXPECT_EQ(names(tab), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(tab->txtSelectedHero->getString(), "0");
    // Marching right after the change shows that the ticks are really gone and not merely missing
    // from the total.
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    EXPECT_EQ(popupText(), g_getText("select_hero_to_battle"));
}

// Given a hero's id and no target city, the dialog lists that hero alone, takes his city as the
// source and lets the player pick the target on the map while it slides out of view.
TEST_F(MarchDialogTest, OneHeroModePicksItsTargetOnTheMap) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(1, 0, false);
    EXPECT_EQ(tab->txtFrom->getString(), "Jian");
    EXPECT_FALSE(tab->btnFrom->isVisible());
    EXPECT_FALSE(tab->layerPage->isVisible());
    EXPECT_EQ(names(tab), std::vector<std::string>{"A"});
    // The hero's own city is the target until another is picked.
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "----");
    // With source and target the same there is no march, so the dialog must ask for a target even
    // though a hero is ticked.
    tick(tab, 0);
    expectTargetAsked(tab);

    ASSERT_TRUE(driver.tapWidget(tab->btnSelect));
    driver.advance(0.3);
    EXPECT_TRUE(gIsToBattleSelecting);
    // The dialog is moved up by 1136 and not removed; the same object comes back to 0 once a city
    // is picked.
    EXPECT_FLOAT_EQ(tab->getPositionY(), 1136);
    EXPECT_FALSE(mainMenu()->headBar->isVisible());
    // No shade of the slid-away dialog lies over the map.
    EXPECT_FALSE(tab->maskPanel->isVisible());
    // The minimap waits while a target is being picked.
    map()->callMapIcon(nullptr, TOUCH_EVENT_ENDED);
    EXPECT_EQ(popupText(), g_getText("mandate_select_city_pls"));
    // Waits for the pop-up to close before the map is tapped.
    driver.advance(2.1);
    tapCity(kNan);
    driver.advance(0.3);
    EXPECT_FALSE(gIsToBattleSelecting);
    EXPECT_EQ(gSelectedCityId, kNan);
    EXPECT_FLOAT_EQ(tab->getPositionY(), 0);
    EXPECT_TRUE(mainMenu()->headBar->isVisible());
    EXPECT_TRUE(tab->maskPanel->isVisible());
    EXPECT_EQ(tab->txtTarget->getString(), "Nan");
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "00:00:30");
    // The tick set earlier went with the old target, so a hero has to be chosen again for the new
    // one.
    EXPECT_FALSE(rowBox(tab, 0)->isSelected());
}

TEST_F(MarchDialogTest, HeadButtonOpensTheHeroInformation) {
    addUsualHeroes();
    HeroToBattleTab* tab = open(0, kBei, false);
    auto* head = eng::ui::seekWidgetByName(row(tab, 1), "imgWuj");
    ASSERT_NE(head, nullptr);
    // The head's tag is the plain hero id, without the base that the check boxes add; the tap
    // below uses it to tell whose information to open.
    EXPECT_EQ(head->getTag(), 2);
    ASSERT_TRUE(driver.tapWidget(head));
    HeroInfoTab* info = nullptr;
    // The information dialog is a direct child of the scene and not of the march dialog, so it is
    // looked for there by its type.
    for (eng::Node* n : scene()->getChildren())
        if (auto* i = dynamic_cast<HeroInfoTab*>(n)) info = i;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->heroId, 2);
    EXPECT_EQ(info->opponentId, 0);
    EXPECT_EQ(info->firstPage, 1);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
}

TEST_F(MarchDialogTest, ServerHeadNamesOutsideThePlainSetShowTheDefaultHead) {
    cache()->heroList.clear();
    HeroPtr h = addHero(1, "A", kJian, 100);
    // Changed before the dialog is opened, because the name becomes part of the picture's path
    // when the row is built. With its slashes and dots this one would lead out of the folder of
    // heads, so the default picture is used.
    h->image = "../../etc/x";
    HeroToBattleTab* tab = open(0, kBei, false);
    auto* head = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(row(tab, 0), "imgWuj"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getNormalPicture().name, "new/pic/hero_head/small/default.png");
}

// No heroes are added here. The pattern row remains in the list but is hidden, and the march
// button answers as it does when nothing is ticked.
TEST_F(MarchDialogTest, AnEmptyListHidesItsRowAndComputesNothing) {
    HeroToBattleTab* tab = open(0, kBei, false);
    EXPECT_TRUE(tab->heroes.empty());
    EXPECT_FALSE(row(tab, 0)->isVisible());
    EXPECT_EQ(tab->txtSelectedHero->getString(), "0");
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    EXPECT_EQ(popupText(), g_getText("select_hero_to_battle"));
}

}  // namespace
}  // namespace march_test
