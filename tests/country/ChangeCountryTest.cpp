// The change of country against the loopback game server: the betrayal screen's texts, the chooser
// with its unavailable countries and its question, a refused change, and a success that moves the
// cache and replaces the scene with a new world map.
#include "CountryTestSupport.h"

#include <climits>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/BetrayCountry.h"
#include "country/ChoiceCountry.h"
#include "platform/engine/Director.h"
#include "worldmap/WorldMap2.h"

using namespace country_test;

namespace {

// Builds one entry of the chooser's list. A status of 1 makes a country unavailable; size stays 2,
// for which the tests expect the text country_people2, and the notice is the name with 公告 behind
// it.
VariantMap country(int id, const std::string& name, int status = 0) {
    return {{"id", Variant(id)}, {"name", Variant(name)}, {"size", Variant(2)},
            {"outside_anno", Variant(name + "公告")}, {"status", Variant(status)}};
}

// The ids skip 2 and 4, so a button's index is not its country's id: button 1 stands for id 3,
// button 3 for id 6 and button 5 for id 8. The entry at index 2 is unavailable whatever
// firstStatus says.
std::vector<VariantMap> sixCountries(int firstStatus = 0) {
    return {country(1, "凉", firstStatus), country(3, "幽"), country(5, "徐", 1), country(6, "益"), country(7, "荆"),
            country(8, "扬")};
}

class ChangeCountryTest : public CountryTest {
protected:
    // The reply is set before the chooser exists, so its request finds the right answer. The
    // requests are counted first as well, because one test may open several choosers and each must
    // wait for its own request, not an earlier one.
    ChoiceCountry* openChooser(const VariantMap& reply) {
        answerWith("country.betray_select", reply);
        const size_t before = requests("country.betray_select").size();
        auto* chooser = ChoiceCountry::create();
        scene()->addChild(chooser, 1000);
        driver.frame();
        settle("country.betray_select", before + 1);
        return chooser;
    }
    // Presses the confirm button of the open question. The second of waiting lets the box come to
    // rest before the tap. A failed ASSERT leaves only this function, so the calling test still
    // runs its next line.
    void confirm() {
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(1.0);
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    }
};

} // namespace

TEST_F(ChangeCountryTest, TheBetrayalScreenShowsWhatThePlayerHolds) {
    struct Case { int times; int job; std::string left; const char* post; };
    // The attempts left are 3 less the times used, and may go below zero: 4 used gives -1. For
    // INT_MIN the sum would be 2147483651, beyond an int, so the screen shows 2147483647. Job -1
    // reads as an ordinary member, like job 2.
    const Case cases[] = {{0, 0, "3", "army_colonel"}, {3, 1, "0", "deputy_leader"}, {4, 2, "-1", "ordinary_member"},
                          {1, -1, "2", "ordinary_member"},
                          {INT_MIN, 0, "2147483647", "army_colonel"}};  // the attempts left stop at the end
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        // The post comes from the cached user, not from the reply, so it has to be set before the
        // screen is created.
        UserInfo::getInstance()->army_job = c.job;
        answerWith("country.betray_state", {{"rank", Variant(65)}, {"onway_fighting", Variant(2)},
                                            {"betray_times", Variant(c.times)}});
        const size_t before = requests("country.betray_state").size();
        auto* screen = BetrayCountry::create();
        menu->addChild(screen, 1000);
        driver.frame();
        settle("country.betray_state", before + 1);
        EXPECT_EQ(screen->txtTimes->getString(), c.left);
        EXPECT_EQ(screen->txtPost->getString(), g_getText(c.post));
        EXPECT_EQ(screen->txtBattle->getString(), "2");
        EXPECT_EQ(screen->txtPosition->getString(), g_codeText(g_rankMap, 65));
        EXPECT_TRUE(screen->isNested);
        // Each case builds its own screen; the old one goes first so that only one hangs on the
        // menu at a time.
        screen->removeFromParent();
    }
}

TEST_F(ChangeCountryTest, TheChangeButtonOpensTheChooserOnTheSceneAndCloses) {
    answerWith("country.betray_state", {{"rank", Variant(20)}, {"betray_times", Variant(0)}});
    answerWith("country.betray_select", {{"countries", rowsOf(sixCountries())}});
    auto* screen = BetrayCountry::create();
    // The screen leaves its parent when it closes. This reference keeps the object alive, so that
    // getParent can still be asked afterwards.
    eng::RefPtr<BetrayCountry> keep(screen);
    menu->addChild(screen, 1000);
    driver.frame();
    settle("country.betray_state", 1);
    ASSERT_TRUE(driver.tap(driver.find("btnBetray", screen)));
    // The chooser is looked for on the scene and not on the menu, where the betrayal screen was
    // added.
    auto* chooser = childOfTypeOn<ChoiceCountry>(scene());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->getLocalZOrder(), 1000);
    driver.advance(1.0);
    EXPECT_EQ(screen->getParent(), nullptr);
}

TEST_F(ChangeCountryTest, TheChooserMarksUnavailableCountriesAndAsksWithTheFee) {
    struct Case { const char* name; bool hasFee; int fee; int firstStatus; };
    // A missing need_fee and a fee of 0 must lead to the same question without a price; the price
    // appears from 1 up. The last case also makes the first country unavailable, which raises the
    // marks from one to two.
    for (const Case& c : {Case{"no fee", false, 0, 0}, {"fee 0", true, 0, 0}, {"fee 5, first unavailable", true, 5, 1}}) {
        SCOPED_TRACE(c.name);
        VariantMap reply{{"countries", rowsOf(sixCountries(c.firstStatus))}};
        if (c.hasFee) reply["need_fee"] = Variant(c.fee);
        ChoiceCountry* chooser = openChooser(reply);
        EXPECT_FALSE(chooser->countryButtons[2]->isVisible());
        EXPECT_EQ(chooser->countryButtons[0]->isVisible(), c.firstStatus != 1);
        EXPECT_EQ(driver.findAll(ChoiceCountry::kMarkName, chooser->imageBg).size(), c.firstStatus == 1 ? 2u : 1u);
        // The first entry is shown whatever its status.
        EXPECT_EQ(chooser->countryId, 1);
        EXPECT_EQ(chooser->txtCountry->getString(), "凉");
        EXPECT_EQ(chooser->txtPeople->getString(), g_getText("country_people2"));
        EXPECT_EQ(chooser->fidNotice->getString(), "凉公告");
        // Button 3 belongs to id 6, 益, so the question must name that country and not 凉, which was
        // shown at the start.
        ASSERT_TRUE(driver.tap(chooser->countryButtons[3]));
        EXPECT_EQ(chooser->countryId, 6);
        ASSERT_TRUE(driver.tap(driver.find("btnConfirm", chooser)));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(),
                  c.fee >= 1 ? g_formatString(g_getText("sure_betray_gold"), {c.fee, "益"})
                             : g_formatString(g_getText("sure_betray"), {"益"}));
        // The question and the chooser are taken away before the next pass, which looks for a
        // fresh box and counts the marks again.
        warnBox()->removeFromParent();
        chooser->removeFromParent();
        driver.frame();
    }
}

TEST_F(ChangeCountryTest, AShortListHidesTheButtonsWithoutAnEntry) {
    ChoiceCountry* chooser = openChooser({{"countries", rowsOf({country(1, "凉"), country(3, "幽")})}});
    for (int i = 0; i < ChoiceCountry::kCountries; ++i) EXPECT_EQ(chooser->countryButtons[i]->isVisible(), i < 2) << i;
    // With no entries nothing is chosen and countryId stays 0, so the confirm button must not open
    // a question.
    chooser = openChooser({{"countries", rowsOf({})}});
    EXPECT_EQ(chooser->countryId, 0);
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", chooser)));
    EXPECT_EQ(warnBox(), nullptr);
}

TEST_F(ChangeCountryTest, ARefusedChangeKeepsTheChooser) {
    answerWith("country.betray", {{"message", Variant("叛国次数已用完")}});
    ChoiceCountry* chooser = openChooser({{"countries", rowsOf(sixCountries())}});
    // Holds the chooser so that the checks after the refusal can read it even if it had wrongly
    // closed itself.
    eng::RefPtr<ChoiceCountry> keep(chooser);
    ASSERT_TRUE(driver.tap(chooser->countryButtons[1]));
    ASSERT_TRUE(driver.tap(driver.find("btnConfirm", chooser)));
    confirm();
    settle("country.betray", 1);
    EXPECT_EQ(requests("country.betray")[0]->getInt("country_id"), 3);
    EXPECT_FALSE(requests("country.betray")[0]->getBool("if_wxcd"));
    EXPECT_EQ(popupText(), "叛国次数已用完");
    EXPECT_TRUE(onStage(chooser));
    EXPECT_EQ(chooser->countryId, 3);
    EXPECT_EQ(UserInfo::getInstance()->country_id, 5);
}

TEST_F(ChangeCountryTest, ASuccessMovesTheCacheAndOpensANewWorldMap) {
    for (int manor : {42, 0}) {
        SCOPED_TRACE(manor);
        // Put back on each pass: the first one leaves country 8 behind, and the wait for country 8
        // below would otherwise end at once in the second.
        UserInfo::getInstance()->country_id = 5;
        UserInfo::getInstance()->army_group_id = 9;
        // A success replaces the whole scene, so every pass needs a new main scene and a new menu.
        menu = runMainScene();
        answerWith("country.betray", {{"manor_id", Variant(manor)}});
        const size_t before = requests("country.betray").size();
        ChoiceCountry* chooser = openChooser({{"countries", rowsOf(sixCountries())}});
        ASSERT_TRUE(driver.tap(chooser->countryButtons[5]));
        ASSERT_TRUE(driver.tap(driver.find("btnConfirm", chooser)));
        confirm();
        ASSERT_TRUE(pumpUntil([&] { return requests("country.betray").size() == before + 1; }));
        // A request that reached the server says nothing about its reply having been handled. The
        // cached country turning to 8 does, and the frame after it lets the new scene take its
        // place.
        ASSERT_TRUE(pumpUntil([&] { return UserInfo::getInstance()->country_id == 8; }));
        driver.frame();
        // The reply carries only manor_id, so the client itself must clear the army group, which
        // was 9, and hold rank 20.
        EXPECT_EQ(UserInfo::getInstance()->army_group_id, 0);
        EXPECT_EQ(UserInfo::getInstance()->rank, 20);
        DataCacheManager* cache = DataCacheManager::getInstance();
        // Manor 42 must be the only one in the cache afterwards; manor 0 means there is none, and
        // the list must be empty.
        EXPECT_EQ(cache->manorList.size(), manor > 0 ? 1u : 0u);
        if (manor > 0) EXPECT_NE(cache->getManorById(manor), nullptr);
        eng::Scene* now = scene();
        ASSERT_NE(now, nullptr);
        EXPECT_NE(dynamic_cast<WorldMap2*>(now->getChildByTag(101)), nullptr);
        EXPECT_NE(now->getChildByTag(106), nullptr);
        EXPECT_EQ(childOfTypeOn<ChoiceCountry>(now), nullptr);
    }
}
