// The profile page: the honour pictures, the experience text and bar, what the own and another
// player's page show, the rank rule, the signature, the supply pick-up, and every request's reply.
#include "PlayerTestSupport.h"

#include <climits>

#include "battle/PvpBattle.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "ui/ChooseBox.h"
#include "ui/Filter.h"
#include "ui/InputNumber.h"

namespace player_test {
namespace {

class ProfilePageTest : public PlayerTest {
protected:
    // Returns the profile only while the stored tab is not 2. SetUp deletes that key, so a test
    // that stores a tab itself would get null here. The window is kept in the fixture's member so
    // that tests can remove it.
    PersonInfo* ownPage() {
        window = openWindow();
        driver.frame();
        return profileOf(window);
    }
    // The positions come in child order, so index i is the picture at place i, counted from 0.
    static std::vector<Vec2> honourSpots(PersonInfo* page) {
        std::vector<Vec2> out;
        for (eng::Node* n : page->honourPicture->getChildren()) out.push_back(n->getPosition());
        return out;
    }
};

TEST_F(ProfilePageTest, HonourPicturesCountDownFromTheLargest) {
    struct Case {
        int honour;
        std::vector<std::string> want;
    };
    const std::string h1 = "new/public/honour1.png", h2 = "new/public/honour2.png", h4 = "new/public/honour4.png";
    // The pictures stand for 125, 25, 5 and 1, taken greedily from the largest. 7 is 5+1+1, giving
    // h2, h1, h1; 131 is 125+5+1, giving h4, h2, h1 with the 25 skipped. Zero and negative honour
    // give no pictures.
    const Case cases[] = {{0, {}}, {7, {h2, h1, h1}}, {131, {h4, h2, h1}}, {-3, {}}};
    for (const Case& c : cases) EXPECT_EQ(profile::honourPictures(c.honour), c.want) << c.honour;

    PersonInfo* page = ownPage();
    page->setHonour(131);
    std::vector<Vec2> spots = honourSpots(page);
    ASSERT_EQ(spots.size(), 3u);
    // Pictures are 40 apart starting at x 0, so the third one is at 2 x 40 = 80.
    EXPECT_EQ(spots[2], Vec2(80, 5));
    // Eleven pictures: 8 x 125, one 25, one 5 and one 1; the eleventh starts a row 40 below.
    page->setHonour(125 * 8 + 25 + 5 + 1);
    spots = honourSpots(page);
    ASSERT_EQ(spots.size(), 11u);
    // A row holds ten. Index 9 ends the first row at 9 x 40 = 360, and index 10 goes back to x 0
    // with y 5 - 40 = -35.
    EXPECT_EQ(spots[9], Vec2(360, 5));
    EXPECT_EQ(spots[10], Vec2(0, -35));
    page->setHonour(0);
    EXPECT_TRUE(honourSpots(page).empty()) << "a new count replaces the old pictures";
    // The largest honour a reply can hold shows five rows of the top picture and the rest, not
    // seventeen million pictures.
    page->setHonour(INT_MAX);
    // INT_MAX is 17179869 x 125 with 22 left over. The top picture is capped at five rows of ten,
    // which is 50, and the remaining 22 makes four fives and two ones, 56 pictures in all.
    EXPECT_EQ(honourSpots(page).size(), 50u + 4 + 2);
}

TEST_F(ProfilePageTest, ExperienceTextAndBar) {
    struct Case {
        const char* what;
        profile::LevelProgress p;
        const char* text;
        int percent;
    };
    // The percentage is cut, not rounded: 249 of 250 is 99.6 and shows 99, so the bar is full only
    // when the level is. A span of 0 gives 0 instead of a division by zero. INT_MIN x 100 does not
    // fit an int, so the result stays at INT_MIN instead of wrapping.
    const Case cases[] = {{"level start", {0, 250}, "0/250", 0},
                          {"halfway", {125, 250}, "125/250", 50},
                          {"just short", {249, 250}, "249/250", 99},
                          {"span 0", {0, 0}, "0/0", 0},
                          {"a share past the range stops at its end", {INT_MIN, 1}, "-2147483648/1", INT_MIN}};
    for (const Case& c : cases) {
        EXPECT_EQ(profile::experienceText(c.p), c.text) << c.what;
        EXPECT_EQ(profile::experiencePercent(c.p), c.percent) << c.what;
    }
    // The page at the start of a level.
    UserInfo* u = UserInfo::getInstance();
    u->experience = g_getTotalUserUpgrdeNeed(2);
    const int level = u->getLevel();
    PersonInfo* page = ownPage();
    const profile::LevelProgress p = profile::levelProgress(u->experience, level);
    // The expected values come from the same helpers the page should use. The table above checks
    // their numbers; this part checks that the page passes them the user's experience and level.
    EXPECT_EQ(page->txtExp->getString(), profile::experienceText(p));
    EXPECT_EQ(page->progressBar1->getPercent(), profile::experiencePercent(p));
    // A gain of 0 is expected only if this total puts the user exactly at level 3, so the check
    // depends on the level that getLevel reports.
    if (level == 3) EXPECT_EQ(p.gained, 0);
    // Experience at the start of the range stays there.
    EXPECT_EQ(profile::levelProgress(INT_MIN, 3).gained, INT_MIN);
}

TEST_F(ProfilePageTest, WhatTheOwnAndAnotherPlayersPageShow) {
    struct Case {
        const char* what;
        const char* name;  // "" the own page
        bool friendAndDuel;
    };
    // The third case separates two questions. A page fetched by the own name hides the supply and
    // experience parts like any other player's, yet it offers neither friendship nor a duel with
    // oneself.
    const Case cases[] = {
        {"own page", "", false}, {"another player", "Lu", true}, {"the own name fetched", kOwnName, false}};
    for (const Case& c : cases) {
        // The reply's rank of 60 equals the own rank from SetUp, so the rank rule fails and no
        // case here gets a rank button.
        PersonInfo* page = c.name[0] ? viewed(otherPlayer(c.name, 60), c.name) : ownPage();
        ASSERT_NE(page, nullptr) << c.what;
        const bool own = !c.name[0];
        // The list type is spelled out because the members are pointers to different widget
        // classes, from which a bare braced list could not deduce one type.
        for (eng::ui::Widget* w : std::initializer_list<eng::ui::Widget*>{page->progressBar1, page->btnSupply,
                                                                         page->txtSupply, page->imgSupply})
            EXPECT_EQ(w->isVisible(), own) << c.what << " " << w->getName();
        // Their captions and the bar's track show and hide with them.
        for (const char* caption : {"lblExp", "imgExpBg", "lblSupply"}) {
            eng::Node* n = eng::ui::seekWidgetByName(page->tempLayer, caption);
            ASSERT_NE(n, nullptr) << caption;
            EXPECT_EQ(n->isVisible(), own) << c.what << " " << caption;
        }
        EXPECT_FALSE(page->btnSave->isVisible()) << c.what;
        EXPECT_EQ(page->txtExp->getString().empty(), !own) << c.what;
        EXPECT_EQ(buttonTagged(page, PersonInfo::kAddFriendTag) != nullptr, c.friendAndDuel) << c.what;
        EXPECT_EQ(buttonTagged(page, PersonInfo::kDuelTag) != nullptr, c.friendAndDuel) << c.what;
        EXPECT_EQ(buttonTagged(page, PersonInfo::kRankTag), nullptr) << c.what;
        EXPECT_EQ(page->txtName->getString(), own ? kOwnName : c.name);
        eng::Node* head = page->tempLayer->getChildByTag(PersonInfo::kHeadTag);
        ASSERT_NE(head, nullptr);
        // Both pictures end up 200 wide: the own male3 is 400 x 0.5 and the reply's female1 is 100
        // x 2.
        EXPECT_FLOAT_EQ(head->getScale(), own ? 0.5f : 2.0f) << c.what;
        if (!own) {
            EXPECT_EQ(page->txtFame->getString(), "12");
            EXPECT_EQ(page->txtGift->getString(), "34");
            EXPECT_EQ(page->signBox->getText(), "他的签名");
            EXPECT_EQ(page->txtArmy->getString(), "") << "no army group in the reply";
            // The id is kept from the reply because rank assignment later sends it instead of the
            // name.
            EXPECT_EQ(page->viewedId, 4711);
            // The reply's honour of 7 is 5+1+1, hence three pictures.
            EXPECT_EQ(page->honourPicture->getChildrenCount(), 3u);
        }
        window->removeFromParent();
        driver.frame();
    }
}

TEST_F(ProfilePageTest, TheRankButtonFollowsTheRankRule) {
    struct Case {
        int ownRank;
        int theirRank;
        const char* theirCountry;
        bool shown;
    };
    // Three conditions must hold together: an own rank of at least 60, a lower rank on the other
    // side, and the same country. 59 fails the first, 60 against 60 the second, and 蜀 the third.
    // 70 over 65 shows that the other player may also be above 60.
    const Case cases[] = {{60, 30, kOwnCountry, true},  {70, 65, kOwnCountry, true}, {59, 30, kOwnCountry, false},
                          {60, 60, kOwnCountry, false}, {70, 30, "蜀", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(profile::mayAssignRank(c.ownRank, kOwnCountry, c.theirRank, c.theirCountry), c.shown);
        // Set before the page is fetched, so that the button built from the reply is judged by
        // this rank.
        UserInfo::getInstance()->rank = c.ownRank;
        PersonInfo* page = viewed(otherPlayer("Lu", c.theirRank, c.theirCountry));
        EXPECT_EQ(buttonTagged(page, PersonInfo::kRankTag) != nullptr, c.shown)
            << c.ownRank << " over " << c.theirRank << " of " << c.theirCountry;
        window->removeFromParent();
        driver.frame();
    }
}

// The viewed player has rank 30 and the own country, and SetUp gives the own rank 60, so the rank
// button is there.
TEST_F(ProfilePageTest, RankAssignmentsNameTheViewedPlayer) {
    PersonInfo* page = viewed(otherPlayer());
    ASSERT_NE(buttonTagged(page, PersonInfo::kRankTag), nullptr);
    answerWith("country.rank_assign", {});
    size_t n = 0;
    // 0 stands for confirming without a pick. It comes last on purpose: after 20 and 50 were
    // assigned, a choice left over from an earlier chooser would show up as an extra request.
    for (int rank : {20, 50, 0}) {
        ASSERT_TRUE(driver.tap(buttonTagged(page, PersonInfo::kRankTag)));
        ChooseBox* chooser = childOfTypeOn<ChooseBox>(window);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->items, g_rankMap);
        if (rank) {
            // The rows carry the rank id as their tag, so the pick goes to the matching row's
            // handler, with no need to scroll it into view.
            for (eng::ui::Widget* w : chooser->itemList->getItems())
                if (w->getTag() == rank) chooser->btnItemCallBack(w, eng::ui::TOUCH_EVENT_ENDED);
        }
        chooser->buttonCallBack(chooser->confirmButton, eng::ui::TOUCH_EVENT_ENDED);
        driver.advance(1.0);
        if (!rank) {
            EXPECT_EQ(countAfterPause("country.rank_assign"), n) << "a confirm without a pick sends nothing";
            continue;
        }
        settle("country.rank_assign", ++n);
        auto sent = requests("country.rank_assign").back();
        // The ids travel as a string, not as an int, even when there is just one.
        EXPECT_EQ(sent->getUtfString("assignee_ids"), "4711");
        EXPECT_EQ(sent->getInt("rank_id"), rank);
        EXPECT_EQ(popupText(), g_getText("rank_success"));
        // The reply is empty, so the page must take the new title from the rank it sent.
        EXPECT_EQ(page->txtKnighthood->getString(), g_codeText(g_rankMap, rank));
        driver.advance(2.5);
    }
}

TEST_F(ProfilePageTest, TheSignatureIsAskedOncePerChangeAndOnlyOnTheOwnPage) {
    PersonInfo* page = ownPage();
    // This is the resume that SetUp stored, so finishing the edit changes nothing and no question
    // may appear.
    ASSERT_TRUE(driver.typeInto(page->signBox, "旧签名"));
    EXPECT_EQ(warnBox(), nullptr) << "unchanged";
    ASSERT_TRUE(driver.typeInto(page->signBox, "新 签名"));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_save_sign"));
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->cancelButton));
    driver.advance(1.0);
    EXPECT_EQ(page->signBox->getText(), "新 签名") << "a cancel keeps the text";
    EXPECT_EQ(countAfterPause("game_user.modify_desc"), 0u);

    answerWith("game_user.modify_desc", {});
    // This text differs from both the saved signature and the cancelled one, so the question has
    // to come again after a cancel.
    ASSERT_TRUE(driver.typeInto(page->signBox, "新 签名2"));
    ASSERT_NE(warnBox(), nullptr);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("game_user.modify_desc", 1);
    const std::string sent = requests("game_user.modify_desc")[0]->getUtfString("desc");
    // What counts is the filtered text, not the typed one. The request, the box and UserInfo must
    // all hold the same string, or the page would show something the server did not get.
    EXPECT_EQ(sent, Filter::wordFilter("新 签名2"));
    EXPECT_EQ(page->signBox->getText(), sent);
    EXPECT_EQ(UserInfo::getInstance()->resume, sent);
    EXPECT_EQ(popupText(), g_getText("sign_success"));
    window->removeFromParent();
    driver.advance(2.5);

    page = viewed(otherPlayer());
    ASSERT_TRUE(driver.typeInto(page->signBox, "乱写"));
    EXPECT_EQ(warnBox(), nullptr) << "another player's signature is never saved";
}

TEST_F(ProfilePageTest, SupplyPickUp) {
    UserInfo* u = UserInfo::getInstance();
    // Set before the page is opened. An empty box answers with a popup and never opens the number
    // picker.
    u->supply = 0;
    PersonInfo* page = ownPage();
    ASSERT_TRUE(driver.tap(page->btnSupply));
    EXPECT_EQ(popupText(), g_getText("supply_box_empty"));
    EXPECT_EQ(childOfTypeOn<InputNumber>(window), nullptr);
    window->removeFromParent();
    driver.advance(2.5);

    u->supply = 30;
    page = ownPage();
    ASSERT_TRUE(driver.tap(page->btnSupply));
    InputNumber* picker = childOfTypeOn<InputNumber>(window);
    ASSERT_NE(picker, nullptr);
    // The limit is the supply in stock, so a player cannot choose more than the 30 that are there.
    EXPECT_EQ(picker->maximumNumber, 30);
    EXPECT_EQ(picker->getLocalZOrder(), 1000);
    answerWith("game_user.supply", {});
    // Taken before the pick-up because the reply rebuilds the tab and destroys this page. After
    // that, page must not be used, and the new one is read through profileOf(window).
    eng::WeakRef<PersonInfo> old(page);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "12"));
    ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
    settle("game_user.supply", 1);
    driver.frame();
    EXPECT_EQ(requests("game_user.supply")[0]->getInt("supply"), 12);
    // The 12 move from the supply to the food: 100 + 12 = 112 and 30 - 12 = 18. The server's reply
    // is empty, so the client does this sum itself.
    EXPECT_EQ(u->food, 112);
    EXPECT_EQ(u->supply, 18);
    EXPECT_EQ(popupText(), g_formatString(g_getText("success_pick_up"), {12}));
    EXPECT_TRUE(old.expired()) << "tab 1 was rebuilt";
    ASSERT_NE(profileOf(window), nullptr);
    EXPECT_EQ(profileOf(window)->txtSupply->getString(), "18");
}

// A "message" in the reply means a refusal. The window is opened by hand because viewed() would go
// on to read the page of a window that is closing.
TEST_F(ProfilePageTest, ARefusedFetchClosesTheWindow) {
    answerWith("game_user.get_info_by_name", {{"message", Variant("查无此人")}});
    window = openWindow("Nobody");
    // The window deletes itself, so the raw pointer cannot be used to check that it went.
    eng::WeakRef<UserTab> shown(window);
    settle("game_user.get_info_by_name", 1);
    EXPECT_EQ(popupText(), "查无此人");
    driver.advance(1.0);
    EXPECT_TRUE(shown.expired());
}

TEST_F(ProfilePageTest, RepliesOfOtherCommandsAreNotClaimed) {
    PersonInfo* page = viewed(otherPlayer());
    VariantMap other{{"cmd", Variant("mail.list")}, {"params", Variant(VariantMap{})}};
    // Each handler has to look at "cmd" first and return false for a command that is not its own,
    // leaving the page as it was. The loop works because all six share one signature; a handler
    // with another one would not compile here.
    for (auto handler : {&PersonInfo::othersInfoCallBack, &PersonInfo::modifyDescCallBack,
                         &PersonInfo::userSupplyCallback, &PersonInfo::buddyAddCallback,
                         &PersonInfo::challengeServerCallBack, &PersonInfo::rankAssignCallBack})
        EXPECT_FALSE((page->*handler)(&other));
    EXPECT_EQ(page->txtName->getString(), "Lu");
}

TEST_F(ProfilePageTest, AddFriendAndDuel) {
    PersonInfo* page = viewed(otherPlayer());
    // An empty reply has no "message", and that is what makes it a success.
    answerWith("buddy.add", {});
    ASSERT_TRUE(driver.tap(buttonTagged(page, PersonInfo::kAddFriendTag)));
    settle("buddy.add", 1);
    EXPECT_EQ(requests("buddy.add")[0]->getUtfString("buddy_name"), "Lu");
    EXPECT_EQ(popupText(), g_formatString(g_getText("add_success"), {std::string("Lu")}));
    driver.advance(2.5);

    // For a duel an empty reply is not enough: without a "list" there is nothing to fight with, so
    // the page reports a server error.
    answerWith("compete.compare_challenge", {});
    ASSERT_TRUE(driver.tap(buttonTagged(page, PersonInfo::kDuelTag)));
    settle("compete.compare_challenge", 1);
    EXPECT_EQ(requests("compete.compare_challenge")[0]->getUtfString("oppName"), "Lu");
    EXPECT_EQ(popupText(), g_getText("server_err")) << "no list, no battle";
    driver.advance(2.5);

    answerWith("compete.compare_challenge", {{"list", Variant("1,2,3")}});
    ASSERT_TRUE(driver.tap(buttonTagged(page, PersonInfo::kDuelTag)));
    // The count includes the earlier duel without a list, so this reply is the second.
    settle("compete.compare_challenge", 2);
    driver.advanceFrames(2);
    // The battle is looked for on the running scene, not in the player window that started it.
    PvpBattle* battle = childOfTypeOn<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    EXPECT_EQ(battle->warType, 80);
}

} // namespace
} // namespace player_test
