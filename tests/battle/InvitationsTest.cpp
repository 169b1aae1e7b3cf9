// The battle-team invitation list as a player meets it: invitations pushed by the loopback game
// server, the head-bar button that opens the list, refusing, emptying, agreeing through the hero
// selection, and the join that leads into the fight's own scene.
#include "FightTestSupport.h"

#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "battle/Notice.h"
#include "battle/SelectHero4Fighting.h"
#include "core/MyListener.h"
#include "worldmap/TopMenu.h"

using namespace fight_test;

namespace {

// Follows a battle-team invitation from the server's push to the fight it leads to. A push lands
// in the listener's shared list and lights the head-bar button; tapping that opens the list, where
// a row can be refused or agreed to. Agreeing records the team and war type and opens the hero
// selection; joinTeam then sends the join, and its reply either keeps the invitation or removes it
// and changes to the fight. Tests of the join set the two recorded values themselves and call
// joinTeam directly, then run a frame before waiting for the request.
class InvitationsTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        picture("new/public/lowerLine3.png", 550, 112);
        connect();
        menu = runMainScene();
    }
    void TearDown() override {
        // The list belongs to a singleton, so leftovers would show up in the next test.
        invites().clear();
        FightTest::TearDown();
    }
    static std::deque<eng::VariantMap>& invites() { return MyListener::getInstance()->inviteList; }
    // Sends the same event the game server would. The tests read the list right after this call,
    // so the push has to be delivered by the time it returns.
    void invite(int teamId, int warType, const std::string& message) {
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("info", "ORGAN_INVITING");
        p->putInt("team_id", teamId);
        p->putInt("war_type", warType);
        p->putUtfString("message", message);
        push("system.info", p);
    }
    // Goes through the real button, then finds the list by its tag. It returns null when the
    // button is missing or cannot be tapped, so callers assert the result before using it.
    Notice* openList() {
        eng::Node* button = driver.find("head2007", menu);
        EXPECT_NE(button, nullptr);
        if (!button || !driver.tapWidget(dynamic_cast<eng::ui::Widget*>(button))) return nullptr;
        return dynamic_cast<Notice*>(menu->getChildByTag(SelectHero4Fighting::kNoticeTag));
    }
    // Renders each row as team id, war type and message, for example "102:50:team 2". The first
    // number is the tag of the row, the second the tag of its text; -1 marks a row without the
    // text. With no invitations it returns early and does not look at the widgets of a list that
    // is closing.
    static std::vector<std::string> rows(Notice* n) {
        std::vector<std::string> out;
        if (invites().empty()) return out;
        for (ssize_t i = 0; i < n->listView1->getItemsCount(); ++i) {
            auto* t = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(n->listView1->getItem(i), "txtExplan"));
            out.push_back(std::to_string(n->listView1->getItem(i)->getTag()) + ":" + std::to_string(t ? t->getTag() : -1) +
                          ":" + (t ? t->getString() : ""));
        }
        return out;
    }
    // The index is the current position, which shifts as soon as a row above is removed.
    eng::ui::Button* rowButton(Notice* n, int row, const char* name) {
        return dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(n->listView1->getItem(row), name));
    }
    bool glowing() const {
        eng::Node* button = driver.find("head2007", menu);
        return button && button->getChildByTag(TopMenu::kGlowTag) != nullptr;
    }
    TopMenu* menu = nullptr;
};

TEST_F(InvitationsTest, PushesKeepTheLastTenAndLightTheButton) {
    // Teams 101 to 111 are pushed. Ten are kept, so the eleventh push drops the oldest, 101, and
    // the list runs from 102 to 111.
    for (int i = 1; i <= 11; ++i) invite(100 + i, 50, "team " + std::to_string(i));
    ASSERT_EQ(invites().size(), 10u);
    EXPECT_EQ(eng::vInt(invites().front(), "team_id"), 102);
    EXPECT_EQ(eng::vInt(invites().back(), "team_id"), 111);
    EXPECT_TRUE(glowing());
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getLocalZOrder(), 20);
    const std::vector<std::string> shown = rows(list);
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_EQ(shown.front(), "102:50:team 2");
    EXPECT_EQ(shown.back(), "111:50:team 11");
    EXPECT_EQ(rowButton(list, 0, "btn1")->getTitleText(), g_getText("agree"));
    EXPECT_EQ(rowButton(list, 9, "btn2")->getTitleText(), g_getText("refuse"));
}

TEST_F(InvitationsTest, WithNoneTheListSlidesOutAndTheGlowStops) {
    // Lit by hand, because no push arrives here and the test needs a glow that can go out.
    menu->addAnimate2Button(TopMenu::kInviteButtonTag);
    ASSERT_TRUE(glowing());
    Notice* list = Notice::create();
    menu->addChild(list, 20, SelectHero4Fighting::kNoticeTag);
    // The glow and the invite flag are cleared at once; only the list itself takes the length of
    // the slide to leave.
    EXPECT_FALSE(glowing());
    EXPECT_FALSE(UserInfo::getInstance()->hasTeamInvite);
    // The small margin lets the frame that ends the slide run as well.
    driver.advance(BaseLayer::kCloseSlideSeconds + 0.1);
    EXPECT_EQ(menu->getChildByTag(SelectHero4Fighting::kNoticeTag), nullptr);
}

TEST_F(InvitationsTest, RefusingRemovesTheFirstOfATeamAndTheLastClosesTheList) {
    invite(7, 50, "first");
    invite(7, 100, "second");
    invite(8, 50, "other");
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    // Team 7 has two invitations. Refusing takes out the first match only, so the one for war type
    // 100 stays and moves up to row 0.
    ASSERT_TRUE(driver.tapWidget(rowButton(list, 0, "btn2")));
    EXPECT_EQ(rows(list), (std::vector<std::string>{"7:100:second", "8:50:other"}));
    // Row 1 is now team 8. Refusing it first leaves team 7's second invitation in row 0 for the
    // next tap.
    ASSERT_TRUE(driver.tapWidget(rowButton(list, 1, "btn2")));
    ASSERT_TRUE(driver.tapWidget(rowButton(list, 0, "btn2")));
    EXPECT_TRUE(invites().empty());
    driver.advance(BaseLayer::kCloseSlideSeconds + 0.1);
    EXPECT_EQ(menu->getChildByTag(SelectHero4Fighting::kNoticeTag), nullptr);
    EXPECT_FALSE(glowing());
    EXPECT_TRUE(requests("northfight.add_team").empty());
}

TEST_F(InvitationsTest, EmptyingClearsEveryInvitationAndSendsNothing) {
    invite(7, 50, "a");
    invite(9, 100, "b");
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver.tapWidget(list->btnEmpty));
    // The data is cleared immediately, before the list has slid away.
    EXPECT_TRUE(invites().empty());
    driver.advance(BaseLayer::kCloseSlideSeconds + 0.1);
    EXPECT_EQ(menu->getChildByTag(SelectHero4Fighting::kNoticeTag), nullptr);
}

TEST_F(InvitationsTest, AgreeingOpensTheSelectionAndOnlyTeamModesJoin) {
    struct Case {
        int warType;
        const char* join;  // nullptr: none
    };
    // War type 30 comes last on purpose of the count below: by then each team mode has sent its
    // one join, so any further request would raise the sum above 2.
    const Case cases[] = {{50, "northfight.add_team"}, {100, "bossfight.add_team"}, {30, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warType);
        // Both joins are refused, which keeps the main scene in place for the next case.
        answer("northfight.add_team", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "team full"); });
        answer("bossfight.add_team", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "team full"); });
        invites().clear();
        invite(31, c.warType, "come");
        Notice* list = openList();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(driver.tapWidget(rowButton(list, 0, "btn1")));
        auto* select = childOf<SelectHero4Fighting>(scene());
        ASSERT_NE(select, nullptr);
        EXPECT_EQ(select->warType, c.warType);
        EXPECT_EQ(select->getLocalZOrder(), 115);
        EXPECT_TRUE(select->isNested);
        // The list keeps the team it was tapped for, as the selection screen itself only receives
        // the war type.
        EXPECT_EQ(list->teamId, 31);
        // Removing the screen and calling joinTeam replaces a confirmed selection, so no formation
        // has to be organised first.
        select->removeFromParent();
        list->joinTeam();
        driver.frame();
        if (!c.join) {
            driver.advanceFrames(2);
            // Only the two team modes' joins above were ever sent.
            EXPECT_EQ(requests("northfight.add_team").size() + requests("bossfight.add_team").size(), 2u);
            continue;
        }
        ASSERT_TRUE(roundTrip(c.join, 1));
        EXPECT_EQ(requests(c.join).back()->getInt("team_id"), 31);
        // Refused: the invitation stays for another try.
        EXPECT_EQ(popupText(), "team full");
        EXPECT_EQ(rows(list), (std::vector<std::string>{"31:" + std::to_string(c.warType) + ":come"}));
        // Popup and list are cleared away, so the next case opens a new list from an uncovered
        // button.
        if (PopBox* box = popup()) box->removeSelf(nullptr);
        list->removeFromParent();
        driver.frame();
    }
}

TEST_F(InvitationsTest, AnAcceptedJoinLeadsIntoTheNorthFightAndItsFirstRequestIsAnswered) {
    answer("northfight.add_team", nullptr);
    // With in_team at 0 the fight opens its lobby instead of a team's view.
    answer("northfight.status", [](sfs::SFSObjectPtr& p) { p->putInt("in_team", 0); });
    auto city = std::make_shared<City>();
    city->id = Notice::kNorthFightCity;
    // The join moves the selected city only if the fight's city is in the cache. The selection
    // starts at 20001 so that the change is visible.
    DataCacheManager::getInstance()->cityMap[city->id] = city;
    g_currentSelectedCity.setId(20001);
    invite(5, 50, "north");
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    // A successful join removes the list from its parent; this reference keeps it valid for the
    // checks that follow.
    eng::RefPtr<Notice> keep(list);
    list->teamId = 5;
    list->warType = 50;
    list->joinTeam();
    driver.frame();
    ASSERT_TRUE(roundTrip("northfight.add_team"));
    EXPECT_TRUE(invites().empty());
    EXPECT_EQ(list->getParent(), nullptr);
    EXPECT_EQ(g_currentSelectedCity.id(), Notice::kNorthFightCity);
    driver.advanceFrames(2);
    PvpBattle* battle = childOf<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 50);
    // The new scene's first request must get its reply too, which shows that replacing the scene
    // did not cost it the reply handler.
    ASSERT_TRUE(roundTrip("northfight.status"));
    EXPECT_NE(scene()->getChildByTag(kNorthFightTag), nullptr);  // the lobby, not yet in a team
}

TEST_F(InvitationsTest, AJoinWithoutTheFightCityKeepsTheSelectedCity) {
    answer("bossfight.add_team", nullptr);
    // Without the cached city the join still goes through, but the selected city has to stay at
    // 20001.
    DataCacheManager::getInstance()->cityMap.erase(Notice::kNorthFightCity);
    g_currentSelectedCity.setId(20001);
    invite(6, 100, "boss");
    invite(6, 100, "boss again");
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    eng::RefPtr<Notice> keep(list);
    list->teamId = 6;
    list->warType = 100;
    list->joinTeam();
    driver.frame();
    ASSERT_TRUE(roundTrip("bossfight.add_team"));
    EXPECT_EQ(g_currentSelectedCity.id(), 20001);
    ASSERT_EQ(invites().size(), 1u);  // only the first of the team went
    EXPECT_EQ(eng::vString(invites().front(), "message"), "boss again");
    driver.advanceFrames(2);
    EXPECT_NE(dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag)), nullptr);
}

TEST_F(InvitationsTest, AJoinThatEmptiesTheListClosesItOnce) {
    answer("northfight.add_team", nullptr);
    answer("northfight.status", nullptr);
    invite(4, 50, "last");
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    // The last invitation triggers two ways of closing: the emptied list starts its slide and the
    // join removes it directly. The reference allows looking at the list after both.
    eng::RefPtr<Notice> keep(list);
    list->teamId = 4;
    list->warType = 50;
    list->joinTeam();
    driver.frame();
    ASSERT_TRUE(roundTrip("northfight.add_team"));
    EXPECT_EQ(list->getParent(), nullptr);
    driver.advance(BaseLayer::kCloseSlideSeconds + 0.2);  // the slide that began has nothing left to remove
    EXPECT_EQ(list->getParent(), nullptr);
}

TEST_F(InvitationsTest, AnInvitationWithoutItsKeysJoinsNothing) {
    // The entry goes straight into the list, past the push, and lacks team_id and war_type. Both
    // then read as 0, and war type 0 belongs to no team mode, so no join may be sent.
    eng::VariantMap bare;
    bare["message"] = eng::Variant("no keys");
    invites().push_back(bare);
    menu->addAnimate2Button(TopMenu::kInviteButtonTag);
    Notice* list = openList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(driver.tapWidget(rowButton(list, 0, "btn1")));
    EXPECT_EQ(list->teamId, 0);
    EXPECT_EQ(list->warType, 0);
    // Whether a selection screen opens for such an entry is left open; if one does, it is taken
    // away before the join is tried.
    if (auto* select = childOf<SelectHero4Fighting>(scene())) select->removeFromParent();
    list->joinTeam();
    // A join would go out on a later frame, so a few are run before checking that none was sent.
    driver.advanceFrames(3);
    EXPECT_TRUE(requests("northfight.add_team").empty());
    EXPECT_TRUE(requests("bossfight.add_team").empty());
}

}  // namespace
