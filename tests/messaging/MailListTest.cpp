// The mail list page: the compose button by kind, paging (previous, next, go) and the page box,
// rows with their times and gifts, empty pages, select all, deleting with the page step and the
// lowered counter, marking read, and opening unread mails.
#include "MailTestSupport.h"

namespace mail_test {
namespace {

// Works the list page inside the mail window: a test sets the pages and counters the server will
// give, opens the window, taps buttons and rows, and settles each request by its running total.
// The page keeps its own number, page count and ticks, and the tests check that these follow the
// replies and not the taps. Deleting goes through a question box, then lowers the window's counter
// and reloads a page. Where nothing may be asked, the test waits a while and compares the request
// count with the one before.
class MailListTest : public MailTest {
protected:
    // Looked up under the current page at every call, so a button is found on the right page after
    // a tab switch.
    eng::ui::Button* button(const char* name) const { return driver.findAs<eng::ui::Button>(name, page()); }
    bool tapButton(const char* name) { return driver.tap(button(name)); }
    // A failed ASSERT in a helper ends only the helper, and the test runs on. Callers therefore
    // check for the dialog themselves before they use it.
    void tapRow(size_t i) { ASSERT_TRUE(driver.tap(row(i))); driver.frame(); }
    // The text of one named widget from each shown row, top to bottom. The widget must be a Text,
    // because the cast is not checked.
    std::vector<std::string> column(const std::string& widget) const {
        std::vector<std::string> out;
        for (eng::ui::Widget* r : page()->shownRows())
            out.push_back(static_cast<eng::ui::Text*>(rowWidget(r, widget))->getString());
        return out;
    }
    std::string label() const { return page()->paging.label()->getString(); }
    // Deletes the ticked rows through the question.
    void deleteTicked() {
        ASSERT_TRUE(tapButton("btnDelete"));
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(1.0);  // the box has popped in
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
        settle("delete_mail", ++deletes);
    }
    // Deletions confirmed so far in this test. It keeps counting over the cases of a loop, since
    // settle expects the total.
    size_t deletes = 0;
};

TEST_F(MailListTest, OnlyPersonalAndArmyGroupMailHaveTheComposeButton) {
    // Every kind gets one page with a mail of its own number, 10, 20, 30 or 40.
    for (int kind = 1; kind <= 4; ++kind) servePages(kind, 1, {mails(kind * 10, 1)});
    EmailTab* w = openWindow();
    for (int kind = 1; kind <= 4; ++kind) {
        ASSERT_TRUE(driver.tap(w->getTabButton(kind)));
        settlePage();
        EXPECT_EQ(button("btnSend")->isVisible(), kind <= 2) << kind;
    }
    // Back to tab 2, so that the kind 2 in the compose dialog can only come from the open tab.
    ASSERT_TRUE(driver.tap(w->getTabButton(2)));
    settlePage();
    ASSERT_TRUE(tapButton("btnSend"));
    driver.frame();
    auto* compose = childOfTypeOn<EmailSend>(w);
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(compose->kind, 2);
    EXPECT_TRUE(compose->isNested);
    EXPECT_TRUE(compose->refreshParent);
    EXPECT_EQ(compose->getLocalZOrder(), 1000);
}

TEST_F(MailListTest, PagingAsksOnlyForPagesThatExistAndTheBoxKeepsItsText) {
    struct Step {
        const char* button;  // "" types the box first
        const char* typed;
        int expectPage;  // 0: nothing asked
    };
    // The steps run as one walk from page 1: right twice to 3, where right asks nothing, then left
    // to 2. Typed 0, -1, 4 and "abc" name no page of 1 to 3 and stay at 2; "3abc" is read as 3;
    // "1" leads back to the start, where left asks nothing.
    const Step steps[] = {
        {"btnLeft", "", 0},       {"btnRight", "", 2},   {"btnRight", "", 3},      {"btnRight", "", 0},
        {"btnLeft", "", 2},       {"btnGo", "0", 0},     {"btnGo", "-1", 0},       {"btnGo", "4", 0},
        {"btnGo", "abc", 0},      {"btnGo", "3abc", 3},  {"btnGo", "1", 1},        {"btnLeft", "", 0},
    };
    servePages(1, 3, {mails(1, 5), mails(11, 5), mails(21, 2)});
    openWindow();
    EXPECT_EQ(label(), "1/3");
    // The page the list must show, carried from step to step, so a step that asks nothing is
    // checked against the last page that came.
    int current = 1;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.button) + " " + s.typed);
        if (s.typed[0]) ASSERT_TRUE(driver.typeInto(page()->pageBox, s.typed));
        // Read back from the box rather than taken from the step, because the arrow steps type
        // nothing and find the text of an earlier step in it.
        const std::string box = page()->pageBox->getText();
        const size_t before = requests("mail_list").size();
        ASSERT_TRUE(tapButton(s.button));
        if (!s.expectPage) {
            // Nothing was asked, so there is no reply to settle. After a pause the count must be
            // unchanged, and the rest of the step is skipped.
            EXPECT_EQ(countAfterPause("mail_list"), before);
            EXPECT_EQ(page()->currentPage(), current);
            continue;
        }
        settle("mail_list", ++lists);
        driver.frame();
        current = s.expectPage;
        EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), current);
        EXPECT_EQ(page()->currentPage(), current);
        EXPECT_EQ(label(), std::to_string(current) + "/3");
        EXPECT_EQ(page()->pageBox->getText(), box) << "paging leaves the box as it is";
    }
}

TEST_F(MailListTest, APageThatDidNotComeLeavesTheNumberAtThePageShown) {
    servePages(1, 3, {mails(1, 5), mails(11, 5), mails(21, 2)});
    openWindow();
    ASSERT_TRUE(tapButton("btnRight"));
    settle("mail_list", ++lists);
    driver.frame();
    ASSERT_EQ(page()->currentPage(), 2);
    // Page 3 is refused: the list still shows page 2, and so do the number and the label.
    serveReply(1, [](int) { return VariantMap{{"message", Variant("稍后再试")}}; });
    ASSERT_TRUE(tapButton("btnRight"));
    settle("mail_list", ++lists);
    driver.frame();
    // The request for page 3 did go out; it is the missing reply that keeps the number at 2.
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 3);
    EXPECT_EQ(page()->currentPage(), 2);
    EXPECT_EQ(label(), "2/3");
    EXPECT_EQ(column("txtSender").front(), "Lu11");
    // The arrows step from page 2.
    servePages(1, 3, {mails(1, 5), mails(11, 5), mails(21, 2)});
    ASSERT_TRUE(tapButton("btnLeft"));
    settle("mail_list", ++lists);
    // This tells the two outcomes apart: from page 2 left asks for 1, but had the number moved on
    // to 3 it would ask for 2.
    EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), 1);
}

TEST_F(MailListTest, WithNoPagesNextAsksNothingAndAnEmptyPageIsFilledAgainLater) {
    int reply = 0;
    // The variable is captured by reference, so changing it below changes the next answer: first
    // no pages and no mails, later one page with two.
    serveReply(1, [&reply](int) {
        VariantMap r{{"total_page", Variant(reply == 0 ? 0 : 1)}};
        r["mail_array"] = rowsOf(reply == 0 ? std::vector<VariantMap>{} : mails(1, 2));
        return r;
    });
    openWindow();
    // The page number starts at 1 even with no pages, so the label reads "1/0".
    EXPECT_EQ(label(), "1/0");
    EXPECT_TRUE(page()->shownRows().empty());
    EXPECT_TRUE(page()->mails.empty());
    ASSERT_TRUE(tapButton("btnRight"));
    EXPECT_EQ(countAfterPause("mail_list"), lists);
    // The server has a page from now on, but the list page still knows a total of 0 and checks the
    // typed 1 against that.
    reply = 1;
    ASSERT_TRUE(driver.typeInto(page()->pageBox, "1"));
    ASSERT_TRUE(tapButton("btnGo"));
    EXPECT_EQ(countAfterPause("mail_list"), lists) << "page 1 of 0 is no page";
    // Called directly, getMails asks without the range check of the buttons, and the reply brings
    // the new total.
    page()->getMails(1);
    settle("mail_list", ++lists);
    driver.frame();
    EXPECT_EQ(column("txtTheme"), (std::vector<std::string>{"title1", "title2"}));
    EXPECT_EQ(label(), "1/1");
}

TEST_F(MailListTest, RowsShowSenderTitleTimeAndGiftAndAReplyWithoutMailsLeavesThem) {
    // After the mail's number come the read flag and the gift: -1 for none, 0 for unclaimed, 1 for
    // claimed. The four times cover a full stamp, a bare date and an empty text.
    servePages(1, 1, {{mail(1, 0, -1, "2026-12-24 11:30:00"), mail(2, 1, 0, "2026-12-25"),
                       mail(3, 0, 1, "2026-12-26 08:05:00"), mail(4, 1, -1, "")}});
    openWindow();
    EXPECT_EQ(column("txtSender"), (std::vector<std::string>{"Lu1", "Lu2", "Lu3", "Lu4"}));
    // The stamp is split at the space: "2026-12-24 11:30:00" fills both columns, "2026-12-25" only
    // the first, and an empty one neither.
    EXPECT_EQ(column("txtTime1"), (std::vector<std::string>{"2026-12-24", "2026-12-25", "2026-12-26", ""}));
    EXPECT_EQ(column("txtTime2"), (std::vector<std::string>{"11:30:00", "", "08:05:00", ""}));
    struct Expect {
        bool unreadMark;
        bool giftMark;
        bool claimedPicture;
    };
    const Expect expect[] = {{true, false, false}, {false, true, false}, {true, false, true}, {false, false, false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        eng::ui::Widget* r = row(i);
        EXPECT_EQ(rowWidget(r, "btnMail")->isVisible(), expect[i].unreadMark);
        // The tag of this button holds the mail's number, from which the deletion test builds the
        // ids it expects.
        EXPECT_EQ(rowWidget(r, "btnMail")->getTag(), static_cast<int>(i) + 1);
        EXPECT_EQ(rowWidget(r, "btnGift")->isVisible(), expect[i].giftMark);
        eng::Node* claimed = driver.find("claimedGift", r);
        EXPECT_EQ(claimed != nullptr, expect[i].claimedPicture);
        // The claimed picture takes the exact place of the gift button, which is hidden in that
        // row.
        if (claimed) EXPECT_EQ(claimed->getPosition(), rowWidget(r, "btnGift")->getPosition());
        EXPECT_FALSE(tick(r)->getSelectedState());
    }

    // An error reply names no mails: the rows stay and the page still works.
    serveReply(1, [](int) { return VariantMap{{"message", Variant("稍后再试")}}; });
    page()->getMails(1);
    settle("mail_list", ++lists);
    driver.frame();
    EXPECT_EQ(column("txtSender").size(), 4u);
    // The message is not shown for a list request, unlike a refused deletion or claim.
    EXPECT_EQ(popupText(), "");
    EXPECT_EQ(label(), "1/1");
    tapRow(0);
    EXPECT_NE(dialog(), nullptr);
}

TEST_F(MailListTest, SelectAllTicksEveryRowAndStaysTickedOverPaging) {
    servePages(1, 2, {mails(1, 3), mails(11, 2)});
    openWindow();
    ASSERT_TRUE(driver.tap(page()->checkBoxAll));
    for (eng::ui::Widget* r : page()->shownRows()) EXPECT_TRUE(tick(r)->getSelectedState());
    // The numbers are joined with "!" in row order, the form in which a deletion sends them.
    EXPECT_EQ(page()->getSelectIds(), "1!2!3");
    // All three mails are unread, so all three count. This number is what a deletion would take
    // off the counter.
    EXPECT_EQ(page()->selectedUnread, 3);
    ASSERT_TRUE(tapButton("btnRight"));
    settle("mail_list", ++lists);
    driver.frame();
    EXPECT_TRUE(page()->checkBoxAll->getSelectedState());
    // The box stays ticked over paging, but the new rows start without ticks, and it is the rows
    // that decide what is selected.
    for (eng::ui::Widget* r : page()->shownRows()) EXPECT_FALSE(tick(r)->getSelectedState());
    EXPECT_EQ(page()->getSelectIds(), "");
    // The box is still ticked, so the first tap clears it and only the second selects the two rows
    // of page 2.
    ASSERT_TRUE(driver.tap(page()->checkBoxAll));
    ASSERT_TRUE(driver.tap(page()->checkBoxAll));
    EXPECT_EQ(page()->getSelectIds(), "11!12");
}

TEST_F(MailListTest, DeletingNothingAsksNothing) {
    servePages(1, 1, {mails(1, 2)});
    openWindow();
    ASSERT_TRUE(tapButton("btnDelete"));
    EXPECT_EQ(popupText(), g_getText("mail_select_mails"));
    EXPECT_EQ(warnBox(), nullptr);
    // The popup takes the place of the question, so no request may go out at all.
    EXPECT_EQ(countAfterPause("delete_mail"), 0u);
}

TEST_F(MailListTest, DeletingStepsBackFromAnEmptiedPageAndLowersTheCounterByTheUnreadOnes) {
    struct Case {
        const char* name;
        int pageShown;
        std::vector<int> ticked;  // row indexes
        int counterBefore;
        int expectPage;
        int counterAfter;  // 0: hidden
    };
    // Emptying page 3 leads to page 2, but emptying page 1 stays at 1, as there is none before it.
    // Pages that keep a row are asked for again. The counter drops by the unread rows only: page 3
    // holds one, so 5 becomes 4; page 1 holds two, so 5 becomes 3.
    const Case cases[] = {
        {"all of page 3 of 3", 3, {0, 1, 2}, 5, 2, 4},
        {"all of page 1", 1, {0, 1, 2}, 5, 1, 3},
        {"two unread and one read", 2, {0, 1, 3}, 2, 2, 0},
        {"one unread of three", 2, {1}, 3, 2, 2},
    };
    answerWith("delete_mail", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pages mix read and unread mails, so a counter lowered by the number of rows would
        // give other results: 2 and not 4 in the first case.
        std::vector<VariantMap> p1 = {mail(1, 0), mail(2, 0), mail(3, 1)};
        std::vector<VariantMap> p2 = {mail(11, 0), mail(12, 0), mail(13, 1), mail(14, 1)};
        std::vector<VariantMap> p3 = {mail(21, 1), mail(22, 1), mail(23, 0)};
        servePages(1, 3, {p1, p2, p3});
        answerCounts({c.counterBefore, 0, 0, 0});
        EmailTab* w = openWindow();
        if (c.pageShown > 1) {
            page()->getMails(c.pageShown);
            settle("mail_list", ++lists);
            driver.frame();
        }
        std::string ids;
        for (int i : c.ticked) {
            ASSERT_TRUE(driver.tap(tick(row(static_cast<size_t>(i)))));
            // For rows 0, 1 and 3 of page 2 this gives "11!12!14".
            ids += (ids.empty() ? "" : "!") + std::to_string(rowWidget(row(static_cast<size_t>(i)), "btnMail")->getTag());
        }
        EXPECT_EQ(page()->getSelectIds(), ids);
        deleteTicked();
        EXPECT_EQ(lastRequest("delete_mail")->getUtfString("mail_ids"), ids);
        EXPECT_EQ(popupText(), g_getText("del_mails_success"));
        EXPECT_FALSE(page()->checkBoxAll->getSelectedState());
        // Checked before the reload is settled: the window lowers the counter itself when the
        // deletion succeeds. At 0 the badge is hidden.
        EXPECT_EQ(w->badge(1)->isVisible(), c.counterAfter > 0);
        if (c.counterAfter > 0) EXPECT_EQ(w->counterText(1)->getString(), std::to_string(c.counterAfter));
        settleReload();
        EXPECT_EQ(lastRequest("mail_list")->getInt("page_no"), c.expectPage);
        // Each case needs a new window, so that its pages and its starting counter are asked for
        // again.
        w->removeFromParent();
        closePopups();
        driver.frame();
    }
}

TEST_F(MailListTest, ARefusedDeletionKeepsRowsAndTicks) {
    servePages(1, 1, {mails(1, 2)});
    answerWith("delete_mail", {{"message", Variant("不能删除")}});
    openWindow();
    ASSERT_TRUE(driver.tap(tick(row(1))));
    deleteTicked();
    EXPECT_EQ(popupText(), "不能删除");
    // The tick stays, so the player can try again without choosing the rows anew.
    EXPECT_TRUE(tick(row(1))->getSelectedState());
    EXPECT_EQ(countAfterPause("mail_list"), lists);
}

TEST_F(MailListTest, MarkingAllReadReloadsTheRowsButNotTheCounters) {
    int marked = 0;
    // The list answer reads the flag at each request, and the mark request sets it. The reload
    // therefore brings the same three mails as read, as a real server would.
    serveReply(1, [&marked](int) {
        VariantMap r{{"total_page", Variant(1)}};
        r["mail_array"] = rowsOf(mails(1, 3, marked));
        return r;
    });
    answerCounts({3, 0, 0, 0});
    answerBy("game_user.mark_mail", [&marked](const sfs::SFSObjectPtr&) {
        marked = 1;
        return VariantMap{};
    });
    EmailTab* w = openWindow();
    ASSERT_TRUE(tapButton("btnMark"));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_mark_mails"));
    driver.advance(1.0);  // the box has popped in
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("game_user.mark_mail", 1);
    // The request names the kind of mail and not single mails, and it does so as text.
    EXPECT_EQ(lastRequest("game_user.mark_mail")->getUtfString("mail_type"), "1");
    settleReload();
    for (eng::ui::Widget* r : page()->shownRows()) EXPECT_FALSE(rowWidget(r, "btnMail")->isVisible());
    EXPECT_TRUE(w->badge(1)->isVisible());
    // The counter still says 3 although every row is read now: marking neither lowers it nor asks
    // for new counts.
    EXPECT_EQ(w->counterText(1)->getString(), "3");
    EXPECT_EQ(requests("not_readed_mail").size(), counts);
}

TEST_F(MailListTest, OpeningAnUnreadMailLowersTheCounterOnce) {
    servePages(1, 1, {{mail(1, 0), mail(2, 0, 0), mail(3, 1)}});
    // The counter starts at 1 although two mails are unread, so that opening the second one shows
    // it stops at 0 and does not go below.
    answerCounts({1, 0, 0, 0});
    answerWith("mail_content", {{"content", Variant("正文")}});
    EmailTab* w = openWindow();
    const struct {
        size_t row;
        bool badge;
        bool gift;
    } opens[] = {{0, false, false}, {0, false, false}, {2, false, false}, {1, false, true}};
    for (const auto& o : opens) {
        SCOPED_TRACE(o.row);
        tapRow(o.row);
        MailContent* d = dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->isNested);
        EXPECT_EQ(d->getLocalZOrder(), 1000);
        EXPECT_EQ(d->mailId, static_cast<int>(o.row) + 1);
        EXPECT_EQ(d->titleText->getString(), "title" + std::to_string(o.row + 1));
        EXPECT_EQ(d->giftFlag, o.gift);
        EXPECT_EQ(w->badge(1)->isVisible(), o.badge);
        EXPECT_FALSE(rowWidget(row(o.row), "btnMail")->isVisible());
        // The tag of the title widget holds the read flag. At 1 the next tap on this row does not
        // lower the counter again.
        EXPECT_EQ(rowWidget(row(o.row), "txtTheme")->getTag(), 1);
        settle("mail_content", requests("mail_content").size());
        d->removeFromParent();
        driver.frame();
    }
    EXPECT_EQ(w->unreadCount(1), 0);
    answerCounts({4, 0, 0, 0});
    // Tapping the tab loads the list and the counts anew. The server still gives mail 1 as unread,
    // so opening it takes 4 down to 3.
    ASSERT_TRUE(driver.tap(w->getTabButton(1)));
    settlePage();
    tapRow(0);
    EXPECT_EQ(w->counterText(1)->getString(), "3");
    EXPECT_TRUE(w->badge(1)->isVisible());
}

} // namespace
} // namespace mail_test
