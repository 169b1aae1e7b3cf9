// The rows of the chat list and the player menu of a line: the three forms of a row and their
// sizes, the list's 20 rows, opening, moving and closing the menu by touching heads, and each of
// the menu's actions and the name button against the loopback game server.
#include "ChatTestSupport.h"

#include "battle/PvpBattle.h"
#include "player/UserTab.h"
#include "ui/ChineseText.h"

namespace chat_test {
namespace {

// Rows reach the window by two ways here. append() hands a hand-made record straight to the
// window, so a test picks the fields and ids itself; luRowWithMenu() lets the bot Lu speak through
// the server, so the row carries a real user id that server replies and private lines can be
// checked against. Rows, heads, menus and name buttons are then found by tag, name or position
// among a row's children, and touched through the driver after settle(). The base fixture must
// have logged in before Lu is added and the window opened.
class ChatLineTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the next lines would go on without a working login.
        if (HasFatalFailure()) return;
        lu = addTalker("Lu", "female1", 3);
        chat = openChat();
    }

    // The line as the dispatcher hands it over.
    VariantMap line(const std::string& nick, const std::string& text, int senderId = 77, int country = 3) {
        VariantMap r{{"type", 1}, {"message", text}, {"nick_name", nick}, {"head", "female1"},
                     {"country_id", country}, {"rank", 20}, {"bought", 0}};
        if (senderId >= 0) r["senderId"] = senderId;
        return r;
    }
    // The record is taken by value and the window gets a pointer to this copy, so a caller can
    // change one field and append its own record again. The new row is the last item of the list.
    eng::ui::Widget* append(VariantMap record) {
        chat->appendOneWord2Show(&record);
        return chat->lineList->getItems().back();
    }
    // Lets the list scroll to its newest rows and an opening menu grow, as a player waits.
    void settle() { driver.advance(0.6); }

    static eng::Node* head(eng::Node* row) { return row->getChildByTag(chatline::kHeadTag); }
    // Null means that no menu is open on this row; the tests read open and closed from it.
    static eng::Node* menuOf(eng::Node* row) { return row->getChildByTag(chatline::kMenuTag); }
    // Null for the player's own row, which has no name button.
    static eng::ui::Button* nameButton(eng::Node* row) {
        return dynamic_cast<eng::ui::Button*>(row->getChildByName(chatline::kNameButtonName));
    }
    // Relies on the bubble being the row's first child; a row that put another child in front
    // would have that one measured instead.
    static eng::Node* bubble(eng::Node* row) { return row->getChildren().front(); }
    // Counts menus on rows still in the list, so a menu that went away with its row is not
    // counted.
    int openMenus() const {
        int n = 0;
        for (eng::ui::Widget* row : chat->lineList->getItems()) n += menuOf(row) != nullptr;
        return n;
    }
    // Taps a head (or a menu button) as the player does.
    void tapHead(eng::Node* row) {
        // Time passes before the tap and not after it, so on return a newly opened menu has not
        // started to grow. A failed ASSERT here ends the helper but not the calling test.
        settle();
        ASSERT_TRUE(driver.tap(head(row)));
    }
    void tapAction(eng::Node* row, int action) {
        // The menu opens at a tenth of its size; its buttons are tapped once it has grown.
        settle();
        eng::Node* menu = menuOf(row);
        ASSERT_TRUE(menu);
        ASSERT_TRUE(driver.tap(menu->getChildByTag(action)));
    }
    // A row from Lu through the world room, opened menu on it.
    eng::Node* luRowWithMenu() {
        // The wait inside say() ends when the listener has the line, so the last item is then Lu's
        // row. No menu may be open for Lu beforehand, because the tap would close it instead of
        // opening one.
        say(lu, kWorldRoom, "duel me");
        eng::Node* row = chat->lineList->getItems().back();
        tapHead(row);
        return row;
    }

    // The user id the server gave to the bot.
    int lu = -1;
    // Owned by the scene it was added to. Once the duel has replaced that scene the pointer must
    // not be used; shownChat() asks the current scene instead.
    ChatTab* chat = nullptr;
};

// The expected sizes are worked out from the measured text, so the test follows the font rather
// than fixed pixels.
TEST_F(ChatLineTest, RowsGrowWithTheirLine) {
    const std::string longText(120, 'x');
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {{"one word", "hi"}, {"long line", longText}};
    for (const Case& c : cases) {
        eng::Node* row = append(line("Lu", c.text));
        const eng::Size text = ChineseText::sizeFor(c.text, 250, 11, 24);
        const eng::Size b = bubble(row)->getContentSize();
        // Half the text's width plus 35, but at least the picture's 60: a text width of 40 gives
        // 55 and so 60, while 100 gives 85.
        EXPECT_FLOAT_EQ(b.width, std::max<float>(kBubbleW, text.width / 2 + 35)) << c.what;
        // The same for the height: the text counts from 60 upwards, where 60 / 2 + 20 reaches the
        // picture's 50.
        EXPECT_FLOAT_EQ(b.height, std::max<float>(kBubbleH, text.height / 2 + 20)) << c.what;
        EXPECT_FLOAT_EQ(row->getContentSize().width, 460) << c.what;
        // The smallest bubble gives 50 + 40 = 90, which is just the floor, so a row above 90 shows
        // that its text has stretched the bubble.
        EXPECT_FLOAT_EQ(row->getContentSize().height, std::max(90.f, b.height + 40)) << c.what;
    }
    // The shortest line's text is taller than the 90 floor needs.
    EXPECT_GT(chat->lineList->getItem(0)->getContentSize().height, 90);
    EXPECT_GT(chat->lineList->getItem(1)->getContentSize().height, chat->lineList->getItem(0)->getContentSize().height);
}

TEST_F(ChatLineTest, TheBubbleNeverShrinksBelowItsPicture) {
    // Replaces the 60 by 50 picture of the fixture before the row is made. "hi" needs far less
    // than 400 by 150, so the picture decides both sides, and the row becomes 150 + 40 = 190 high.
    picture("new/menu/other/talkBoxOther.png", 400, 150);
    eng::Node* row = append(line("Lu", "hi"));
    EXPECT_FLOAT_EQ(bubble(row)->getContentSize().width, 400);
    EXPECT_FLOAT_EQ(bubble(row)->getContentSize().height, 150);
    EXPECT_FLOAT_EQ(row->getContentSize().height, 190);
}

// The three records share type, country and rank and differ in nick, text and sender id. Positions
// are compared with each row's own height, because the text decides it.
TEST_F(ChatLineTest, ThreeFormsOfARow) {
    eng::Node* own = append(line(kOwnName, "mine", 5));
    eng::Node* other = append(line("Lu", "theirs", 77));
    eng::Node* server = append(line("系统", "news", -1));
    const float h = own->getContentSize().height;

    EXPECT_EQ(own->getTag(), 5);
    EXPECT_EQ(head(own)->getAnchorPoint(), eng::Vec2(1, 0.5f));
    // Right-aligned at the row's full width of 460. The bubble's right edge at 350 leaves 110 for
    // the head, the same room that another player's bubble, starting at 110, leaves on the left.
    EXPECT_EQ(head(own)->getPosition(), eng::Vec2(460, h / 2));
    EXPECT_EQ(bubble(own)->getAnchorPoint(), eng::Vec2(1, 0));
    EXPECT_EQ(bubble(own)->getPosition(), eng::Vec2(350, 10));
    EXPECT_EQ(nameButton(own), nullptr);
    // The head is scaled to a width of 80 whatever its picture measures: 80 / 120 is about 0.67.
    EXPECT_FLOAT_EQ(head(own)->getScale(), 80.f / kHeadW);

    const float oh = other->getContentSize().height;
    EXPECT_EQ(other->getTag(), 77);
    EXPECT_EQ(head(other)->getPosition(), eng::Vec2(50, oh / 2));
    EXPECT_EQ(bubble(other)->getAnchorPoint(), eng::Vec2(0, 0));
    EXPECT_EQ(bubble(other)->getPosition(), eng::Vec2(110, 10));
    ASSERT_TRUE(nameButton(other));
    EXPECT_EQ(nameButton(other)->getTitleText(), "[" + g_getText("country_you") + "]Lu");
    // The button carries the sender's id as its tag, as the row does, so a touch on the name can
    // tell which user was chosen.
    EXPECT_EQ(nameButton(other)->getTag(), 77);
    EXPECT_EQ(nameButton(other)->getPosition(), eng::Vec2(250, oh - 10));
    EXPECT_EQ(chatline::headName(head(other)), "Lu");

    // The server's own line: the big flag and the bracketed name, neither answering touches.
    auto* flag = dynamic_cast<eng::ui::Button*>(head(server));
    ASSERT_TRUE(flag);
    // The record had no senderId, so the row's tag stays unset; the name button's tag below does
    // too.
    EXPECT_EQ(server->getTag(), eng::Node::INVALID_TAG);
    // The record still names the head "female1"; for this form the flag of country 3 is shown in
    // its place.
    EXPECT_EQ(flag->getNormalPicture().name, "new/public/flag_big3.png");
    // Scaled to a width of 100: 100 / 200 = 0.5.
    EXPECT_FLOAT_EQ(flag->getScale(), 100.f / kFlagW);
    EXPECT_EQ(nameButton(server)->getTitleText(), "[" + g_getText("country_you") + "]系统");
    EXPECT_EQ(nameButton(server)->getTag(), eng::Node::INVALID_TAG);
    EXPECT_FALSE(flag->isTouchEnabled());
    EXPECT_FALSE(nameButton(server)->isTouchEnabled());
    settle();
    // The results of the taps are not checked: what counts is that afterwards no menu is open and
    // the window is still on tab 1.
    driver.tap(flag);
    driver.tap(nameButton(server));
    EXPECT_EQ(openMenus(), 0);
    EXPECT_EQ(chat->currentTab, 1);
}

TEST_F(ChatLineTest, AnotherPlayersHeadNameStaysInTheHeadFolder) {
    VariantMap record = line("Lu", "hi");
    // One name that climbs out of the folder, one that goes into a subfolder and an empty one. The
    // three end at the default head instead of being put into a path.
    for (const char* name : {"../../config/build", "a/b", ""}) {
        record["head"] = name;
        auto* button = dynamic_cast<eng::ui::Button*>(head(append(record)));
        ASSERT_TRUE(button) << name;
        EXPECT_EQ(button->getNormalPicture().name, "new/pic/hero_head/small/default.png") << name;
    }
}

TEST_F(ChatLineTest, AnUnknownCountryGivesEmptyBrackets) {
    eng::Node* row = append(line("Lu", "hi", 77, 2));
    // Country 2 has no name in the code maps. The brackets stay, so the title keeps the same shape
    // as for a known country.
    EXPECT_EQ(nameButton(row)->getTitleText(), "[]Lu");
    EXPECT_EQ(chatline::bracketedName(99, "Wu"), "[]Wu");
}

TEST_F(ChatLineTest, TheTwentyFirstLineRemovesTheOldestAndItsMenu) {
    // Twenty different senders, 101 to 120, fill the list exactly to its limit without removing a
    // row.
    for (int i = 1; i <= 20; ++i) append(line("Lu", "l" + std::to_string(i), 100 + i));
    eng::Node* oldest = chat->lineList->getItem(0);
    // The list drops its reference when it removes the row. This extra one keeps the row alive for
    // the check of its parent; the release() below pairs with it.
    oldest->retain();
    // The callback is called directly rather than through a tap, since the list scrolls towards
    // its newest row and the oldest may lie outside the view.
    chat->chatHeadBtnCallBack(head(oldest), eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(menuOf(oldest));
    append(line("Lu", "l21", 121));
    EXPECT_EQ(chat->lineList->getItemsCount(), 20);
    // 21 lines less the removed "l1" leave "l2" to "l21", still oldest first.
    EXPECT_EQ(rowText(chat->lineList->getItem(0)), "l2");
    EXPECT_EQ(rowText(chat->lineList->getItem(19)), "l21");
    EXPECT_EQ(openMenus(), 0);
    EXPECT_EQ(oldest->getParent(), nullptr);
    oldest->release();

    // The list scrolls to the new row over 0.2 s, evenly.
    eng::Node* inner = chat->lineList->getInnerContainer();
    // Lets the scroll started by "l21" finish, so that the next one is measured from rest.
    driver.advance(1.0);
    append(line("Lu", "l22", 122));
    // Read before a frame has run: the container still stands below zero by the distance to
    // scroll, and zero is the end where the newest row shows.
    const float from = inner->getPositionY();
    ASSERT_LT(from, -1.f);
    driver.advance(0.1);
    // After 0.1 of the 0.2 s half the way is left. From -100 the test expects -50, give or take
    // 15; the minus sign makes the tolerance positive.
    EXPECT_NEAR(inner->getPositionY(), from / 2, -from * 0.15f);
    // 0.25 s in total, past the end of the scroll, so the container rests exactly at zero.
    driver.advance(0.15);
    EXPECT_FLOAT_EQ(inner->getPositionY(), 0);
    eng::Node* newest = chat->lineList->getItems().back();
    ASSERT_TRUE(driver.tap(head(newest)));
    EXPECT_TRUE(menuOf(newest));
}

// One chain of taps, where each step starts from the menu state the step before left. Rows a and
// a2 share sender 77, which separates "the same head" from "the same sender".
TEST_F(ChatLineTest, HeadsOpenMoveAndCloseTheOneMenu) {
    eng::Node* a = append(line("Lu", "a", 77));
    eng::Node* b = append(line("Wu", "b", 88));
    eng::Node* a2 = append(line("Lu", "a again", 77));
    eng::Node* mine = append(line(kOwnName, "mine", 5));

    tapHead(b);
    eng::Node* menu = menuOf(b);
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->getLocalZOrder(), chatline::kMenuZOrder);
    EXPECT_FLOAT_EQ(menu->getGlobalZOrder(), 100);
    // The menu sits 100 to the right of the head and 20 below it.
    EXPECT_EQ(menu->getPosition(), head(b)->getPosition() + eng::Vec2(100, -20));
    EXPECT_EQ(chatline::menuName(menu), "Wu");
    for (int action = 1; action <= 4; ++action) EXPECT_TRUE(menu->getChildByTag(action)) << action;
    // No time has passed since the tap, so the menu is still at the size it opens with. This check
    // must stay ahead of the advance below.
    EXPECT_FLOAT_EQ(menu->getScale(), 0.1f);
    driver.advance(0.6);
    EXPECT_FLOAT_EQ(menu->getScale(), 1.0f);

    tapHead(b);  // the same head closes
    EXPECT_EQ(openMenus(), 0);
    tapHead(b);  // and opens again
    EXPECT_TRUE(menuOf(b));
    tapHead(a);  // another head moves it
    EXPECT_EQ(menuOf(b), nullptr);
    EXPECT_TRUE(menuOf(a));
    EXPECT_EQ(openMenus(), 1);
    tapHead(a2);  // another row of the same sender only closes
    EXPECT_EQ(openMenus(), 0);
    tapHead(a2);
    EXPECT_TRUE(menuOf(a2));
    tapHead(mine);  // the player's own head only closes
    EXPECT_EQ(openMenus(), 0);
    // With no menu open a tap on the own head opens none either.
    tapHead(mine);
    EXPECT_EQ(openMenus(), 0);
}

// A reply that carries "list" starts the replay. The test follows it from the menu button through
// the server's answer to the new scene.
TEST_F(ChatLineTest, DuelReplacesTheSceneWithTheReplay) {
    std::string oppName;
    server->onExtension("compete.compare_challenge", [&](const ts::ExtensionCall& c) {
        oppName = c.params->getUtfString("oppName");
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("list", "1,2,3");
        p->putInt("ifWin", 1);
        return p;
    });
    eng::Node* row = luRowWithMenu();
    tapAction(row, chatline::kActionDuel);
    // The waiting overlay is up straight after the tap, before the reply has been pumped.
    EXPECT_TRUE(driver.scene()->getChildByTag(kWaitingLayerTag));
    // Waits for both ends: the server has seen the name, and the listener has no reply handler
    // left, so the reply has been dealt with.
    ASSERT_TRUE(testsupport::pumpGameEvents([&] { return !oppName.empty() &&
                                                          MyListener::getInstance()->getReplyHandler().empty(); }));
    EXPECT_EQ(oppName, "Lu");
    // Gives the replacing scene its frames to take over; driver.scene() is then asked anew, since
    // the old scene is gone.
    driver.advanceFrames(2);
    PvpBattle* battle = nullptr;
    for (eng::Node* n : driver.scene()->getChildren())
        if (auto* b = dynamic_cast<PvpBattle*>(n)) battle = b;
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->warType, 80);
    ASSERT_TRUE(battle->reply);
    // The battle is given the whole reply, with the command beside the parameters, and not just
    // the list.
    EXPECT_EQ(eng::vString(*battle->reply, "cmd"), "compete.compare_challenge");
    EXPECT_EQ(eng::vString(eng::vMap(*battle->reply, "params"), "list"), "1,2,3");
    EXPECT_EQ(shownChat(), nullptr);
    // Later lines and replies reach no chat window.
    say(lu, kWorldRoom, "after the duel");
    driver.advance(1.0);
    EXPECT_EQ(shownChat(), nullptr);
}

// A message in the reply is shown as it came; with neither message nor list the general server
// error is shown. In both cases the chat stays.
TEST_F(ChatLineTest, DuelRepliesWithoutABattle) {
    struct Case {
        const char* message;  // nullptr: a reply without "message" and without "list"
        std::string popup;
    };
    const Case cases[] = {{"he is away", "he is away"}, {nullptr, g_getText("server_err")}};
    // One row serves both cases, which works because its menu is still open after the first
    // action.
    eng::Node* row = luRowWithMenu();
    for (const Case& c : cases) {
        // Registering the same command again puts this case's answer in place of the one before.
        server->onExtension("compete.compare_challenge", [&](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            if (c.message) p->putUtfString("message", c.message);
            return p;
        });
        // A popup left from the case before would end the wait below at once, with the old text.
        closePopup();
        tapAction(row, chatline::kActionDuel);
        ASSERT_TRUE(testsupport::pumpGameEvents([&] { return !popupText().empty(); }));
        EXPECT_EQ(popupText(), c.popup);
        driver.advanceFrames(2);
        EXPECT_EQ(shownChat(), chat);
        EXPECT_TRUE(menuOf(row));  // the menu stays open after an action
    }
}

TEST_F(ChatLineTest, ThePlayerCardStacksAboveTheChat) {
    // The card fetches the player; its answer takes the waiting overlay away.
    bool fetched = false;
    server->onExtension("game_user.get_info_by_name", [&](const ts::ExtensionCall&) {
        fetched = true;
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("name", "Lu");
        return p;
    });
    eng::Node* row = luRowWithMenu();
    tapAction(row, chatline::kActionCard);
    ASSERT_TRUE(testsupport::pumpGameEvents([&] { return fetched && MyListener::getInstance()->getReplyHandler().empty(); }));
    UserTab* card = nullptr;
    for (eng::Node* n : driver.scene()->getChildren())
        if (auto* t = dynamic_cast<UserTab*>(n)) card = t;
    ASSERT_TRUE(card);
    EXPECT_EQ(card->playerName, "Lu");
    EXPECT_EQ(card->getLocalZOrder(), 110);
    EXPECT_GT(card->getLocalZOrder(), shownChat()->getLocalZOrder());
    EXPECT_TRUE(card->isNested);
    // Watches the card without keeping it alive, so that expiry shows the closed card was really
    // destroyed.
    eng::WeakRef<UserTab> shown(card);
    ASSERT_TRUE(driver.tap(card->closeButton));
    driver.advance(1.0);
    EXPECT_TRUE(shown.expired());
    // The chat underneath is still open, so closing the nested card must not bring the main menu's
    // bottom part back.
    EXPECT_FALSE(menu->isBottomVisible());
    EXPECT_EQ(shownChat(), chat);
}

TEST_F(ChatLineTest, AddFriendShowsTheOutcome) {
    struct Case {
        const char* message;
        std::string popup;
    };
    // For this command a reply without a message means success and gets its own text; a message is
    // shown in its place.
    const Case cases[] = {{nullptr, g_getText("add_success_no_name")}, {"already friends", "already friends"}};
    eng::Node* row = luRowWithMenu();
    for (const Case& c : cases) {
        std::string asked;
        server->onExtension("buddy.add", [&](const ts::ExtensionCall& call) {
            asked = call.params->getUtfString("buddy_name");
            auto p = sfs::SFSObject::newInstance();
            if (c.message) p->putUtfString("message", c.message);
            return p;
        });
        closePopup();
        tapAction(row, chatline::kActionFriend);
        ASSERT_TRUE(testsupport::pumpGameEvents([&] { return !popupText().empty(); }));
        // The name asked for comes from the row's menu, without the country brackets that the name
        // button shows.
        EXPECT_EQ(asked, "Lu");
        EXPECT_EQ(popupText(), c.popup);
        EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
    }
}

TEST_F(ChatLineTest, PrivateChatFromTheMenuOrTheName) {
    const std::string partner = "[" + g_getText("country_you") + "]Lu";
    // From the menu: the partner is set and the private tab opens.
    eng::Node* row = luRowWithMenu();
    tapAction(row, chatline::kActionPrivate);
    EXPECT_EQ(chat->currentTab, 4);
    EXPECT_EQ(chat->partnerId, lu);
    EXPECT_EQ(chat->channelLabel->getString(), partner);

    // From a name on the world tab, and the next line goes privately to that user.
    chat->partnerId = -1;
    chat->partnerName.clear();
    ASSERT_TRUE(driver.tap(chat->getTabButton(1)));
    settle();
    // The row is looked up again, because the window has been to the private tab and back since
    // the first one was fetched.
    ASSERT_TRUE(driver.tap(nameButton(chat->lineList->getItems().back())));
    EXPECT_EQ(chat->currentTab, 4);
    EXPECT_EQ(chat->channelLabel->getString(), partner);
    EXPECT_TRUE(chat->getTabButton(4)->isSelected());
    typeAndSend(chat, "just us");
    // Nothing was sent before in this test, so the first message is the typed one.
    ASSERT_TRUE(waitForSent(1));
    EXPECT_TRUE(sentLines().back().isPrivate);
    // A private line is addressed by user id and not by room, so this must be the partner just
    // chosen.
    EXPECT_EQ(sentLines().back().roomOrUser, lu);
    // The filter takes the space out before the line is sent.
    EXPECT_EQ(sentLines().back().text, "justus");

    // On the private tab a name only changes the partner and the label.
    const int wu = addTalker("Wu", "male3", 1);
    // sayPrivately() waits for the listener's queue; the wait below is for the row on the open
    // private tab.
    sayPrivately(wu, "hello there");
    ASSERT_TRUE(testsupport::pumpGameEvents([&] { return rowTexts(chat).back() == "hello there"; }));
    settle();
    ASSERT_TRUE(driver.tap(nameButton(chat->lineList->getItems().back())));
    EXPECT_EQ(chat->partnerId, wu);
    EXPECT_EQ(chat->channelLabel->getString(), "[" + g_getText("country_liang") + "]Wu");
}

TEST_F(ChatLineTest, ThePlayerCannotChooseThemself) {
    // The player's own rows have no name button, so one is made by hand and its callback called
    // directly. The title decides here: both the bare name and the one in country brackets must be
    // recognised as the player's.
    auto* button = eng::ui::Button::create("new/public/lowerLine1.png");
    button->setTag(5);
    for (const std::string& title : {std::string(kOwnName), chatline::bracketedName(3, kOwnName)}) {
        closePopup();
        button->setTitleText(title);
        chat->nameBtnCallBack(button, eng::ui::TOUCH_EVENT_ENDED);
        EXPECT_EQ(popupText(), g_getText("chat_private_err1")) << title;
        // The refusal leaves the window as it was: no partner and still on tab 1.
        EXPECT_EQ(chat->partnerId, -1);
        EXPECT_EQ(chat->currentTab, 1);
    }
}

} // namespace
} // namespace chat_test
