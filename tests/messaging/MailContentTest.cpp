// Reading a mail: the buttons by kind and gift, the plus button by build and channel, the reply
// with "RE:" (also with the window gone), claiming a gift, deleting, adding the sender as a friend,
// and the guide's report, close-button overlay and hand-over to the inner city or the world map.
#include "MailTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include "city/InnerCity2.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "worldmap/WorldMap2.h"

namespace mail_test {
namespace {

// Opens single mails and checks what their buttons ask of the server and what happens to the
// windows beneath. openMail puts a MailContent on the main menu and waits for its body, and the
// tests then tap its buttons and settle the request each tap causes. Where the mail window is
// open, a claim or a deletion must also reload its list page; where it is gone, the same taps must
// work without it. The guide test works on UserInfo's fresh_code and on the city and map nodes in
// the scene, which it sets up and removes for each case.
class MailContentTest : public MailTest {
protected:
    void SetUp() override {
        MailTest::SetUp();
        // Each opened mail asks for its body, so the answer is set up once here for all tests.
        answerWith("mail_content", {{"content", Variant("明日辰时城下相见。")}});
    }
    // A dialog as the list page opens it, over the main menu; its body answered.
    MailContent* openMail(int kind, int id, const std::string& title = "军令", bool gift = false) {
        // The defaults give a mail without a gift. The sender is "Lu" throughout, which the reply
        // and friend tests rely on.
        MailContent* d = MailContent::create(kind, id, "Lu", title, gift);
        // The list page opens its dialogs with this flag set and at z-order 1000, as the mail list
        // tests check, so both are copied here.
        d->isNested = true;
        menu->addChild(d, 1000);
        driver.frame();
        // settle takes the running total of requests with this name, so the counter goes up once
        // for every mail opened.
        settle("mail_content", ++bodies);
        return d;
    }
    // Bodies asked for so far in this test. A mail opened by other means than openMail would put
    // the count out of step.
    size_t bodies = 0;
};

TEST_F(MailContentTest, ButtonsFollowTheKindAndTheGift) {
    struct Case {
        int kind;
        bool gift;
        bool reply;
        bool friendButton;
        bool awardTitle;
    };
    // Kinds 1 and 2 have reply and friend buttons whether or not there is a gift. Kinds 3 and 4
    // have no friend button, and their reply button shows only with a gift, when it serves as the
    // claim button.
    const Case cases[] = {{1, false, true, true, false}, {2, false, true, true, false}, {1, true, true, true, false},
                          {3, true, true, false, true},  {4, true, true, false, true},  {3, false, false, false, false},
                          {4, false, false, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + (c.gift ? " gift" : ""));
        MailContent* d = openMail(c.kind, 7, "军令", c.gift);
        EXPECT_EQ(lastRequest("mail_content")->getInt("mail_id"), 7);
        EXPECT_EQ(d->bodyText->getString(), "明日辰时城下相见。");
        EXPECT_EQ(d->btnReply->isVisible(), c.reply);
        EXPECT_EQ(d->btnAdd->isVisible(), c.friendButton);
        EXPECT_TRUE(d->btnDelete->isVisible());
        // Reply and claim share one button, so its title is what tells them apart. A gift on kind
        // 1 must leave the ordinary title in place.
        if (c.awardTitle) EXPECT_EQ(d->btnReply->getTitleText(), g_getText("get_mail_award"));
        else EXPECT_NE(d->btnReply->getTitleText(), g_getText("get_mail_award"));
        d->removeFromParent();
    }
}

// Both conditions are needed to hide the button: channel 000550 hides it in an SDK build and shows
// it otherwise, and 000012 shows it even in an SDK build.
TEST_F(MailContentTest, ThePlusButtonHidesOnlyForTwoChannelsOfSdkBuildsAndDoesNothing) {
    const struct {
        const char* sdk;
        const char* channel;
        bool shown;
    } cases[] = {{"true", "000550", false}, {"true", "160136", false}, {"true", "000012", true}, {"false", "000550", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sdk) + " " + c.channel);
        globalString["is_use_sdk_login"] = Variant(c.sdk);
        std::string channel = c.channel;
        // The channel is captured by value, because the source stays installed after this pass of
        // the loop has ended and its local string is gone.
        g_setChannelIdSource([channel] { return channel; });
        MailContent* d = openMail(1, 7);
        EXPECT_EQ(d->btnPlus->isVisible(), c.shown);
        EXPECT_EQ(d->btnPlus->getTag(), MailContent::kPlusTag);
        if (c.shown) {
            // Every request counts here, not those of one name, so the tap may not send anything
            // at all.
            const size_t sent = server->received().size();
            ASSERT_TRUE(driver.tap(d->btnPlus));
            EXPECT_EQ(server->received().size(), sent);
            EXPECT_TRUE(onStage(d));
        }
        d->removeFromParent();
    }
    // Takes the last case's channel out again, so that it does not carry over into other tests.
    g_setChannelIdSource({});
}

TEST_F(MailContentTest, AReplyPrefixesTheTitleOnceAndOpensAPersonalMailOverTheWindow) {
    // The prefix is matched with its case: "RE:军令" stays as it is, while "re:军令" counts as
    // unprefixed and becomes "RE:re:军令".
    const struct {
        const char* title;
        const char* replied;
    } titles[] = {{"军令", "RE:军令"}, {"RE:军令", "RE:军令"}, {"re:军令", "RE:re:军令"}};
    servePages(2, 1, {mails(1, 1)});
    EmailTab* w = openWindow();
    for (const auto& t : titles) {
        SCOPED_TRACE(t.title);
        // The mail is of kind 2 on purpose, so that the compose dialog's kind 1 cannot have been
        // copied from it.
        MailContent* d = openMail(2, 7, t.title);
        // The mail removes itself after the tap. The weak reference lets the test ask about it
        // later without touching a deleted node.
        eng::WeakRef<MailContent> shown(d);
        ASSERT_TRUE(driver.tap(d->btnReply));
        // The tap changes the title in the mail as well. It can still be read here because no
        // frames have run since the tap.
        EXPECT_EQ(d->titleText->getString(), t.replied);
        auto* compose = childOfTypeOn<EmailSend>(w);
        ASSERT_NE(compose, nullptr);
        EXPECT_EQ(compose->kind, 1) << "always a personal mail";
        EXPECT_EQ(compose->receiverBox->getText(), "Lu");
        EXPECT_EQ(compose->titleBox->getText(), t.replied);
        EXPECT_TRUE(compose->refreshParent);
        EXPECT_TRUE(compose->isNested);
        EXPECT_EQ(compose->getLocalZOrder(), 1000);
        driver.advance(0.5);
        EXPECT_TRUE(shown.expired()) << "the mail closed";
        // The compose dialog is taken away so that the next pass finds its own and not this one.
        compose->removeFromParent();
    }

    // The guide closed the window: the compose dialog goes to the main menu, reselecting nothing.
    w->removeFromParent();
    driver.frame();
    MailContent* d = openMail(1, 8);
    ASSERT_TRUE(driver.tap(d->btnReply));
    auto* compose = childOfTypeOn<EmailSend>(menu);
    ASSERT_NE(compose, nullptr);
    // There is no window left to refresh, so the flag is false here, while it was true over the
    // open window.
    EXPECT_FALSE(compose->refreshParent);
    EXPECT_TRUE(compose->isNested);
    EXPECT_EQ(compose->getLocalZOrder(), 1000);
}

TEST_F(MailContentTest, AClaimShowsItsSummaryUntilTouchedHidesTheReplyAndReloadsThePage) {
    // Page 2 holds a single mail, number 11, already read and with its gift unclaimed. Once
    // claimed it leaves that page with nothing, which decides the page asked for at the end.
    servePages(3, 2, {mails(1, 2), {mail(11, 1, 0)}});
    answerCounts({0, 0, 1, 0});
    EmailTab* w = openWindow();
    ASSERT_TRUE(driver.tap(w->getTabButton(3)));
    settlePage();
    page()->getMails(2);
    settle("mail_list", ++lists);
    driver.frame();

    // A reply with a "message" is a refusal: its text is shown, the button stays for another try,
    // and the list is not reloaded.
    answerWith("task.get_mail_award", {{"message", Variant("附件已领取")}});
    MailContent* d = openMail(3, 11, "军粮", true);
    ASSERT_TRUE(driver.tap(d->btnReply));
    settle("task.get_mail_award", 1);
    EXPECT_EQ(popupText(), "附件已领取");
    EXPECT_TRUE(d->btnReply->isVisible());
    EXPECT_EQ(countAfterPause("mail_list"), lists);

    const int gold = UserInfo::getInstance()->gold;
    // A reward of this type with quantity 50 must raise the player's gold by exactly 50.
    VariantMap reward{{"id", Variant(960)}, {"quantity", Variant(50)}, {"type", Variant(30)}};
    answerWith("task.get_mail_award", {{"giftArray", rowsOf({reward})}});
    // The refusal's popup is closed first, so that the popup found after the second tap can only
    // be the summary.
    closePopups();
    ASSERT_TRUE(driver.tap(d->btnReply));
    settle("task.get_mail_award", 2);
    EXPECT_EQ(lastRequest("task.get_mail_award")->getInt("id"), 11);
    EXPECT_EQ(UserInfo::getInstance()->gold, gold + 50);
    EXPECT_FALSE(d->btnReply->isVisible());
    ASSERT_NE(popup(), nullptr);
    driver.advance(3.0);
    EXPECT_NE(popup(), nullptr) << "the summary waits for a touch";
    settleReload();
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 1) << "page 2 held only this mail";
    // A claim leaves the mail open, unlike a deletion, which closes it.
    EXPECT_TRUE(onStage(d));
}

TEST_F(MailContentTest, DeletingTheOnlyMailOfPageTwoReloadsPageOneAndClosesTheMail) {
    servePages(1, 2, {mails(1, 3), {mail(11)}});
    EmailTab* w = openWindow();
    page()->getMails(2);
    settle("mail_list", ++lists);
    driver.frame();

    // The deletion is refused first: the mail must stay open and the list must not be asked for
    // again.
    answerWith("delete_mail", {{"message", Variant("不能删除")}});
    MailContent* d = openMail(1, 11);
    ASSERT_TRUE(driver.tap(d->btnDelete));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_del_mails"));
    driver.advance(1.0);  // the box has popped in
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("delete_mail", 1);
    EXPECT_EQ(lastRequest("delete_mail")->getUtfString("mail_ids"), "11");
    EXPECT_EQ(popupText(), "不能删除");
    EXPECT_EQ(countAfterPause("mail_list"), lists);
    EXPECT_TRUE(onStage(d));

    // An empty reply, one without a "message", means the deletion was done.
    answerWith("delete_mail", {});
    closePopups();
    eng::WeakRef<MailContent> shown(d);
    ASSERT_TRUE(driver.tap(d->btnDelete));
    driver.advance(1.0);  // the box has popped in
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("delete_mail", 2);
    EXPECT_EQ(popupText(), g_getText("del_mails_success"));
    settleReload();
    // Page 2 held only mail 11, so asking for it again would bring an empty page; the reload steps
    // back to page 1.
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 1);
    EXPECT_EQ(page()->currentPage(), 1);
    driver.advance(0.5);
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(onStage(w));
}

TEST_F(MailContentTest, ClaimAndDeleteWithTheWindowGoneReloadNothing) {
    // An empty gift list is still a successful claim, since it carries no "message", so the button
    // must go.
    answerWith("task.get_mail_award", {{"giftArray", rowsOf({})}});
    answerWith("delete_mail", {});
    // No window is opened in this test, so the mail stands on the main menu with no list page to
    // reload.
    MailContent* d = openMail(4, 5, "奖励", true);
    ASSERT_TRUE(driver.tap(d->btnReply));
    settle("task.get_mail_award", 1);
    EXPECT_FALSE(d->btnReply->isVisible());
    closePopups();
    eng::WeakRef<MailContent> shown(d);
    ASSERT_TRUE(driver.tap(d->btnDelete));
    driver.advance(1.0);  // the box has popped in
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("delete_mail", 1);
    driver.advance(0.5);
    EXPECT_TRUE(shown.expired());
    // Not one list request in the whole test: both the claim and the deletion finished without a
    // page.
    EXPECT_TRUE(requests("mail_list").empty());
}

TEST_F(MailContentTest, TheSenderIsAskedAsAFriend) {
    // One dialog serves both cases, because the mail stays open after a friend request whether it
    // succeeds or is refused.
    MailContent* d = openMail(1, 7);
    const struct {
        VariantMap reply;
        std::string popup;
    } cases[] = {{{}, g_formatString(g_getText("add_success"), {"Lu"})}, {{{"message", Variant("已是好友")}}, "已是好友"}};
    size_t n = 0;
    for (const auto& c : cases) {
        answerWith("buddy.add", c.reply);
        closePopups();
        ASSERT_TRUE(driver.tap(d->btnAdd));
        settle("buddy.add", ++n);
        EXPECT_EQ(lastRequest("buddy.add")->getUtfString("buddy_name"), "Lu");
        EXPECT_EQ(popupText(), c.popup);
        EXPECT_TRUE(onStage(d));
    }
}

// The guide's mail steps: the system mail's body reports "CKYJ"; at "CKBZ" the close button is
// pointed at, and its tap hands the guide to the inner city before the world map.
TEST_F(MailContentTest, TheGuideReportsTheMailAndHandsTheCloseToTheCityBeneath) {
    struct Case {
        bool innerCity;
        bool worldMap;
        int kind;
        const char* next;
        bool reported;
        bool overlay;
    };
    // The overlay needs both a kind 4 mail, which reports, and the reply "CKBZ". The third case
    // reports but gets another code, and the fourth is of kind 1 and reports nothing although its
    // reply would be "CKBZ".
    const Case cases[] = {{true, true, 4, "CKBZ", true, true},  {false, true, 4, "CKBZ", true, true},
                          {true, false, 4, "JRJT", true, false}, {true, false, 1, "CKBZ", false, false}};
    // The total over all cases. The last case must leave it at 3, which the size check after the
    // report confirms.
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + c.next + (c.innerCity ? " city" : "") + (c.worldMap ? " map" : ""));
        InnerCity2* city = nullptr;
        if (c.worldMap) scene()->addChild(WorldMap2::create(0), 0, kWorldMapTag);
        if (c.innerCity) {
            city = InnerCity2::create(0);
            scene()->addChild(city, 0, kInnerCityTag);
        }
        // Set anew for every case, because the previous report has moved the code on to its reply.
        UserInfo::getInstance()->fresh_code = "CKYJ";
        answerWith("game_user.submit_fresh_code", {{"next_code", Variant(c.next)}});
        MailContent* d = openMail(c.kind, 9, "奖励");
        // The body's handling takes the waiting overlay away: wait for the report's own reply.
        if (c.reported) {
            settle("game_user.submit_fresh_code", ++reports);
            const std::string next = c.next;
            EXPECT_TRUE(pumpUntil([&] { return UserInfo::getInstance()->fresh_code == next; }));
            driver.frame();
        }
        EXPECT_EQ(requests("game_user.submit_fresh_code").size(), reports);
        if (c.reported) {
            EXPECT_EQ(lastRequest("game_user.submit_fresh_code")->getUtfString("fresh_code"), "CKYJ");
            EXPECT_EQ(UserInfo::getInstance()->fresh_code, c.next);
        }
        ClippingGuide* g = overlay(d, MailContent::kGuideTag);
        EXPECT_EQ(g != nullptr, c.overlay);
        if (g) {
            EXPECT_EQ(g->step, MailContent::kGuideStep);
            EXPECT_EQ(g->guidePoint, Vec2(585, 150));
            EXPECT_TRUE(testsupport::holeOn(g, d->closeButton));
            EXPECT_EQ(g->getLocalZOrder(), 500);
            eng::WeakRef<MailContent> shown(d);
            // Read before the tap, so that the city must have been refreshed exactly once by it,
            // even with the world map present.
            const int refreshes = city ? city->guideRefreshes : 0;
            // The tap lands on the guide point, where the hole lies over the close button, so it
            // closes the mail through the overlay.
            driver.tapAt(Vec2(585, 150));
            driver.advance(0.5);
            EXPECT_TRUE(shown.expired());
            if (city) EXPECT_EQ(city->guideRefreshes, refreshes + 1);
        } else {
            // Without the overlay nothing has closed the mail, so the test removes it.
            d->removeFromParent();
        }
        // City and map are found by their tags in the scene; left behind, they would take part in
        // the next case.
        if (city) city->removeFromParent();
        if (eng::Node* map = scene()->getChildByTag(kWorldMapTag)) map->removeFromParent();
        driver.frame();
    }
}

} // namespace
} // namespace mail_test
