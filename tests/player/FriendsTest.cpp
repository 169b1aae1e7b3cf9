// The friends window against the loopback game server: the list from one template row, adding and
// deleting with the reload on the next frame, and what a row opens (chat, mail, duel, card).
#include "PlayerTestSupport.h"

#include "messaging/ChatTab.h"
#include "messaging/EmailSend.h"
#include "player/Friend.h"
#include "player/FriendTab.h"
#include "worldmap/MainScene.h"

namespace player_test {
namespace {

VariantMap buddy(int id, const std::string& name, int chatUserId = -1) {
    VariantMap m{{"id", Variant(id)}, {"name", Variant(name)}, {"experience", Variant(0)}};
    if (chatUserId >= 0) m["chat_user_id"] = Variant(chatUserId);
    return m;
}

class FriendsTest : public PlayerTest {
protected:
    // Answers "buddy.list" with the lists in turn (the last one again after them).
    void listsInTurn(std::vector<std::vector<VariantMap>> lists) {
        auto n = std::make_shared<size_t>(0);
        answerBy("buddy.list", [lists, n](const sfs::SFSObjectPtr&) {
            const auto& l = lists[std::min((*n)++, lists.size() - 1)];
            return VariantMap{{"buddy_list", rowsOf(l)}};
        });
    }
    Friend* openFriends() {
        friends = FriendTab::create("");
        menu->addChild(friends, 20);
        driver.frame();
        settle("buddy.list", ++lists);
        driver.frame();
        return page();
    }
    Friend* page() const {
        const auto& pages = friends->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<Friend*>(pages.front());
    }
    std::vector<std::string> names() const { return column(page()->friendList, "txtName"); }
    eng::ui::Widget* row(int i) const { return page()->friendList->getItem(i); }
    eng::ui::Button* rowButton(int i, const char* name) const {
        return eng::ui::seekWidgetByName<eng::ui::Button>(row(i), name);
    }

    FriendTab* friends = nullptr;
    size_t lists = 0;
};

TEST_F(FriendsTest, AnEmptyListHidesTheTemplateAndInvitesToAdd) {
    listsInTurn({{}, {buddy(1, "张飞燕", 7)}});
    Friend* p = openFriends();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(friends->currentTab, 1);
    EXPECT_EQ(p->friendList->getItemsCount(), 1);
    EXPECT_FALSE(row(0)->isVisible());
    EXPECT_EQ(popupText(), g_getText("add_friend_tip"));
    driver.advance(2.5);

    // The template survives: the next list shows it again.
    answerWith("buddy.add", {});
    ASSERT_TRUE(driver.typeInto(p->nameInput, "张飞燕"));
    ASSERT_TRUE(driver.tap(p->btnAdd));
    settle("buddy.add", 1);
    driver.frame();
    settle("buddy.list", ++lists);
    driver.frame();
    EXPECT_EQ(names(), std::vector<std::string>{"张飞燕"});
    EXPECT_TRUE(row(0)->isVisible());
    EXPECT_TRUE(rowButton(0, "btnChat")->isVisible());
}

TEST_F(FriendsTest, RowsFromOneTemplateAndTheChatButtonByEachEntry) {
    listsInTurn({{buddy(801, "张飞燕", 7), buddy(802, "关云岚"), buddy(803, "赵子玉", 9)},
                 {buddy(802, "关云岚"), buddy(801, "张飞燕", 7)}});
    Friend* p = openFriends();
    EXPECT_EQ(names(), (std::vector<std::string>{"张飞燕", "关云岚", "赵子玉"}));
    EXPECT_EQ(row(1)->getTag(), 802);
    const bool chat[] = {true, false, true};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(rowButton(i, "btnChat")->isVisible(), chat[i]) << i;

    // Delete: the question names the friend; a cancel sends nothing.
    ASSERT_TRUE(driver.tap(rowButton(2, "btnDelete")));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("is_sure_del"), {std::string("赵子玉")}));
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->cancelButton));
    EXPECT_EQ(countAfterPause("buddy.delete"), 0u);
    driver.advance(1.0);

    answerWith("buddy.delete", {});
    ASSERT_TRUE(driver.tap(rowButton(2, "btnDelete")));
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("buddy.delete", 1);
    EXPECT_EQ(requests("buddy.delete")[0]->getInt("id"), 803);
    EXPECT_EQ(popupText(), g_getText("del_success"));
    // The reload's reply reaches the page: the request went after the slot emptied.
    EXPECT_EQ(requests("buddy.list").size(), lists) << "not from inside the reply";
    driver.frame();
    settle("buddy.list", ++lists);
    driver.frame();
    EXPECT_EQ(names(), (std::vector<std::string>{"关云岚", "张飞燕"}));
    EXPECT_EQ(p->friendList->getItemsCount(), 2);
    // The first row is the template, whose button was hidden: each row shows its own.
    EXPECT_FALSE(rowButton(0, "btnChat")->isVisible());
    EXPECT_TRUE(rowButton(1, "btnChat")->isVisible());
}

TEST_F(FriendsTest, AFriendWithIdZeroIsDeletedByItsOwnId) {
    // The confirm button's default tag must not stand in for id 0.
    listsInTurn({{buddy(801, "张飞燕"), buddy(0, "关云岚")}});
    openFriends();
    answerWith("buddy.delete", {});
    ASSERT_TRUE(driver.tap(rowButton(1, "btnDelete")));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->confirmButton->getTag(), 0);
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("buddy.delete", 1);
    EXPECT_EQ(requests("buddy.delete")[0]->getInt("id"), 0);
}

TEST_F(FriendsTest, AddingSendsTheTypedNameAsItIs) {
    listsInTurn({{buddy(1, "甲")}});
    Friend* p = openFriends();
    struct Case {
        const char* typed;
        const char* message;  // nullptr: accepted
    };
    const Case cases[] = {{"", "名字不能为空"}, {"关 云岚", nullptr}};
    size_t adds = 0;
    for (const Case& c : cases) {
        VariantMap reply;
        if (c.message) reply["message"] = Variant(c.message);
        answerWith("buddy.add", reply);
        closePopups();
        if (c.typed[0]) ASSERT_TRUE(driver.typeInto(p->nameInput, c.typed));
        ASSERT_TRUE(driver.tap(p->btnAdd));
        settle("buddy.add", ++adds);
        EXPECT_EQ(requests("buddy.add").back()->getUtfString("buddy_name"), c.typed);
        if (c.message) {
            EXPECT_EQ(popupText(), c.message);
            EXPECT_EQ(countAfterPause("buddy.list"), lists) << "a refusal reloads nothing";
            continue;
        }
        EXPECT_EQ(popupText(), g_formatString(g_getText("add_success"), {std::string(c.typed)}));
        EXPECT_EQ(p->nameInput->getText(), "");
        driver.frame();
        settle("buddy.list", ++lists);
    }
}

TEST_F(FriendsTest, WhatARowOpens) {
    listsInTurn({{buddy(801, "张飞燕", 7)}});
    openFriends();

    // Chat: on the running scene, the private tab with the friend's user id, stacked.
    ASSERT_TRUE(driver.tap(rowButton(0, "btnChat")));
    driver.advanceFrames(2);
    auto* chat = dynamic_cast<ChatTab*>(scene()->getChildByTag(kChatTabTag));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->partnerName, "张飞燕");
    EXPECT_EQ(chat->partnerId, 7);
    EXPECT_EQ(chat->currentTab, 4);
    EXPECT_TRUE(chat->isNested);
    chat->removeFromParent();
    driver.frame();

    // Mail: a personal mail to the friend, stacked over the friends window.
    ASSERT_TRUE(driver.tap(rowButton(0, "btnMail")));
    EmailSend* mail = childOfTypeOn<EmailSend>(friends);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->receiverBox->getText(), "张飞燕");
    EXPECT_EQ(mail->titleBox->getText(), "");
    EXPECT_EQ(mail->kind, 1);
    EXPECT_FALSE(mail->refreshParent);
    EXPECT_EQ(mail->getLocalZOrder(), 1000);
    EXPECT_TRUE(mail->isNested);
    ASSERT_TRUE(driver.tap(mail->closeButton));
    driver.advance(1.0);
    EXPECT_FALSE(menu->isBottomVisible());
    EXPECT_EQ(friends->getParent(), menu);

    // The card: a named player window on the main menu, stacked.
    answerWith("game_user.get_info_by_name", otherPlayer("张飞燕"));
    page()->friendTouchEvent(row(0), eng::ui::TOUCH_EVENT_ENDED);
    UserTab* card = childOfTypeOn<UserTab>(menu);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->playerName, "张飞燕");
    EXPECT_EQ(card->getLocalZOrder(), 1000);
    EXPECT_TRUE(card->isNested);
    settle("game_user.get_info_by_name", 1);
    card->removeFromParent();

    // Duel: the friend's name; no list shows the server error.
    answerWith("compete.compare_challenge", {});
    ASSERT_TRUE(driver.tap(rowButton(0, "btnQiecuo")));
    settle("compete.compare_challenge", 1);
    EXPECT_EQ(requests("compete.compare_challenge")[0]->getUtfString("oppName"), "张飞燕");
    EXPECT_EQ(popupText(), g_getText("server_err"));
}

TEST_F(FriendsTest, WithoutAMainMenuARowOpensNoCard) {
    listsInTurn({{buddy(801, "张飞燕")}});
    openFriends();
    // The window stays, but the scene no longer holds a main menu under its tag.
    menu->setTag(0);
    page()->friendTouchEvent(row(0), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_EQ(childOfTypeOn<UserTab>(menu), nullptr);
    EXPECT_EQ(childOfTypeOn<UserTab>(scene()), nullptr);
    EXPECT_EQ(countAfterPause("game_user.get_info_by_name"), 0u);
}

} // namespace
} // namespace player_test
