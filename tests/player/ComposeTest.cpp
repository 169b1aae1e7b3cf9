// The compose-mail dialog: the empty-box pop-ups, the army-group receiver, presets over the typing
// limits, the parent tab re-selected one frame after a sent mail, and a refusal keeping the texts.
#include "PlayerTestSupport.h"

#include "messaging/EmailSend.h"

namespace player_test {
namespace {

// A small tab window that counts its tab switches and, like the mail window, asks the server on each.
class CountingTab : public CommonTab {
public:
    // The result is autoreleased, so the caller must add it to a parent soon; compose() does so at
    // once.
    static CountingTab* create() {
        auto* t = new CountingTab();
        t->init();
        t->setTitleTexts({"a", "b", "c"});
        t->autorelease();
        return t;
    }
    // Stands in for the mail window's tab handler and takes only the end of a touch from a node.
    // The tag is noted before the request goes out, so selected shows the switch itself, while
    // counted shows that its answer arrived.
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override {
        auto* n = dynamic_cast<eng::Node*>(sender);
        if (type != eng::ui::TOUCH_EVENT_ENDED || !n) return;
        selected.push_back(n->getTag());
        MyListener::getInstance()->sendExtensionMessage("mail.count", nullptr, this,
                                                        reply_selector(CountingTab::countCallBack), true);
    }
    // Returns false for a reply that is not for "mail.count" and leaves counted alone.
    bool countCallBack(eng::VariantMap* reply) {
        if (!BaseLayer::replyParams(reply, "mail.count")) return false;
        ++counted;
        return true;
    }
    std::vector<int> selected;
    int counted = 0;
};

class ComposeTest : public PlayerTest {
protected:
    // Puts the dialog on a new tab window, the parent whose tab it selects again after sending.
    // Each call starts with an empty selected and a zero counted, and parent and mail then point
    // at the newest pair. A test that composes more than once removes the former parent first.
    EmailSend* compose(int kind, const std::string& to, const std::string& title, bool refresh) {
        parent = CountingTab::create();
        menu->addChild(parent, 20);
        mail = EmailSend::create(kind, to, title, refresh);
        parent->addChild(mail, 1000);
        driver.frame();
        return mail;
    }
    CountingTab* parent = nullptr;
    EmailSend* mail = nullptr;
};

// With everything empty the pop-up names the body, so the body is checked ahead of the other two.
// The remaining cases leave one box empty each.
TEST_F(ComposeTest, EmptyBoxesAreNamedAndTheBodysPopupIsLeftShowing) {
    struct Case {
        const char* to;
        const char* title;
        const char* body;
        const char* popup;
    };
    const Case cases[] = {{"", "", "", "mailcontent_is_null"},
                          {"Lu", "hi", "", "mailcontent_is_null"},
                          {"Lu", "", "text", "mailtitle_is_null"},
                          {"", "hi", "text", "reveiver_is_null"}};
    compose(1, "", "", false);
    for (const Case& c : cases) {
        mail->receiverBox->setText(c.to);
        mail->titleBox->setText(c.title);
        mail->bodyBox->setText(c.body);
        // Removes the pop-up of the case before, so that the text read after the tap belongs to
        // this one.
        closePopups();
        ASSERT_TRUE(driver.tap(mail->sendButton));
        EXPECT_EQ(popupText(), g_getText(c.popup)) << c.popup;
    }
    // One check after the loop covers all four taps: none of them may have sent a mail.
    EXPECT_EQ(countAfterPause("send_mail"), 0u);
}

// Kind 2 replaces the given receiver "Lu" with the fixed text for all members, and that shown text
// is also what the request carries.
TEST_F(ComposeTest, TheArmyGroupReceiverIsShownFixedAndSent) {
    compose(2, "Lu", "军令", false);
    EXPECT_EQ(mail->receiverBox->getText(), g_getText("army_all_members"));
    EXPECT_FALSE(driver.typeInto(mail->receiverBox, "Other")) << "the receiver takes no touches";
    ASSERT_TRUE(driver.typeInto(mail->bodyBox, "明日集合"));
    answerWith("send_mail", {});
    ASSERT_TRUE(driver.tap(mail->sendButton));
    settle("send_mail", 1);
    auto sent = requests("send_mail")[0];
    EXPECT_EQ(sent->getUtfString("receiver"), g_getText("army_all_members"));
    EXPECT_EQ(sent->getUtfString("title"), "军令");
    EXPECT_EQ(sent->getUtfString("content"), "明日集合");
    EXPECT_EQ(sent->getUtfString("mail_type"), "2");
}

// The limits hold for typing alone and count characters, not bytes. Typed, the 12 character
// receiver is cut to 10 and the 18 character title to 16, while the same texts given as presets
// stay whole on screen and in the request.
TEST_F(ComposeTest, LongPresetsAreShownAndSentWholeButTypingIsLimited) {
    const std::string to = "一二三四五六七八九十壹贰";                  // 12 characters
    const std::string title = "标题标题标题标题标题标题标题标题标题";  // 18 characters
    compose(1, to, title, false);
    EXPECT_EQ(mail->receiverBox->getText(), to);
    EXPECT_EQ(mail->titleBox->getText(), title);
    ASSERT_TRUE(driver.typeInto(mail->bodyBox, "正文"));
    answerWith("send_mail", {});
    ASSERT_TRUE(driver.tap(mail->sendButton));
    settle("send_mail", 1);
    EXPECT_EQ(requests("send_mail")[0]->getUtfString("receiver"), to);
    EXPECT_EQ(requests("send_mail")[0]->getUtfString("title"), title);

    // Gives the first dialog time to close after its sent mail before the parent goes and a second
    // one is composed.
    driver.advance(2.5);
    parent->removeFromParent();
    driver.frame();
    EmailSend* typed = compose(1, "", "", false);
    ASSERT_TRUE(driver.typeInto(typed->receiverBox, to));
    ASSERT_TRUE(driver.typeInto(typed->titleBox, title));
    EXPECT_EQ(typed->receiverBox->getText(), "一二三四五六七八九十");
    EXPECT_EQ(typed->titleBox->getText(), "标题标题标题标题标题标题标题标题");
}

// The kind doubles as the tag of the tab to select, and refresh false selects none. The switch
// must wait for the next frame, because it sends a request of its own, which should not start
// inside the reply being handled.
TEST_F(ComposeTest, ASentMailReselectsTheKindsTabOneFrameLater) {
    struct Case {
        int kind;
        bool refresh;
        std::vector<int> selected;
    };
    const Case cases[] = {{2, true, {2}}, {1, true, {1}}, {1, false, {}}};
    // Counts the sent mails over all the cases, since the requests of earlier dialogs stay
    // counted.
    size_t n = 0;
    answerWith("mail.count", {});
    for (const Case& c : cases) {
        compose(c.kind, "Lu", "hi", c.refresh);
        ASSERT_TRUE(driver.typeInto(mail->bodyBox, "text"));
        answerWith("send_mail", {});
        // The dialog closes itself after a sent mail, so its end is watched through a weak
        // reference and not through mail.
        eng::WeakRef<EmailSend> shown(mail);
        ASSERT_TRUE(driver.tap(mail->sendButton));
        settle("send_mail", ++n);
        EXPECT_EQ(popupText(), g_formatString(g_getText("mail_send_success"), {mail->receiverBox->getText()}));
        EXPECT_TRUE(parent->selected.empty()) << "not within the reply";
        driver.frame();
        EXPECT_EQ(parent->selected, c.selected) << c.kind << " " << c.refresh;
        if (!c.selected.empty()) {
            // The re-selection's own request is answered: the slot rule held.
            ASSERT_TRUE(pumpUntil([&] { return parent->counted == 1; }));
            driver.frame();
        }
        driver.advance(2.5);
        EXPECT_TRUE(shown.expired()) << "the dialog closed";
        parent->removeFromParent();
        driver.frame();
    }
}

// refresh is true here, so the empty selected below proves that the refusal held the tab switch
// back, not the flag.
TEST_F(ComposeTest, ARefusalKeepsTheDialogAndItsTexts) {
    compose(1, "Lu", "hi", true);
    ASSERT_TRUE(driver.typeInto(mail->bodyBox, "text"));
    answerWith("send_mail", {{"message", Variant("对方不存在")}});
    ASSERT_TRUE(driver.tap(mail->sendButton));
    settle("send_mail", 1);
    // A second passes first, so that a late close or tab switch would be noticed too.
    driver.advance(1.0);
    EXPECT_EQ(popupText(), "对方不存在");
    EXPECT_EQ(mail->getParent(), parent);
    EXPECT_EQ(mail->receiverBox->getText(), "Lu");
    EXPECT_EQ(mail->bodyBox->getText(), "text");
    EXPECT_TRUE(parent->selected.empty());
    // Hands the callback a reply of another command directly; it must turn it down by returning
    // false.
    VariantMap other{{"cmd", Variant("mail.list")}};
    EXPECT_FALSE(mail->sendEmailCallBack(&other));
}

} // namespace
} // namespace player_test
