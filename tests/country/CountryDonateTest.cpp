// The donation page (tab 4 of the country window) against the loopback game server: amounts from the
// sliders and the boxes, the one or two choices, the hint and its confirmation, and a donation that
// lowers the player's totals; and the record-log page of each kind (tabs 5 and 6, and the army
// group's food log).
#include "CountryTestSupport.h"

#include <climits>

#include "core/TextTable.h"
#include "core/Formulas.h"
#include "core/UserInfo.h"
#include "country/CountryDonate.h"
#include "country/GeneralList.h"
#include "platform/testing/LayoutCheck.h"
#include "player/UserTab.h"
#include "ui/ScreenLayout.h"
#include "worldmap/TopMenu.h"

using namespace country_test;

TEST(DonateAmounts, SlidersAndTypedAmountsInSinglePrecision) {
    struct SliderCase { int percent, total, amount; };
    // Fractions are cut off: half of 4567 is 2283.5 and gives 2283, 1% is 45.67 and gives 45. In
    // single precision INT_MAX rounds up to 2147483648, so its half is 1073741824, and the full
    // amount has to be held back to INT_MAX to fit an int.
    for (const SliderCase& c : {SliderCase{100, 4567, 4567}, {50, 4567, 2283}, {1, 4567, 45}, {0, 4567, 0}, {70, 0, 0},
                                {100, INT_MAX, INT_MAX}, {50, INT_MAX, 1073741824}, {100, INT_MIN, INT_MIN}})
        EXPECT_EQ(g_donateBySlider(c.percent, c.total), c.amount) << c.percent << "% of " << c.total;
    struct TypedCase { const char* text; int total, percent; bool clamped; int amount; };
    // More than the total is clamped: 500 of 300 becomes 300 at 100%. The percentage is cut to a
    // whole number, so 1 of 300 gives 0% while the amount stays 1. Negative numbers and words
    // count as 0 without being reported as clamped.
    for (const TypedCase& c : {TypedCase{"500", 300, 100, true, 300}, {"150", 300, 50, false, 150}, {"1", 300, 0, false, 1},
                               {"40", 0, 0, false, 0}, {"-20", 300, 0, false, 0}, {"word", 300, 0, false, 0}}) {
        const DonateTyped t = g_donateByTyped(c.text, c.total);
        EXPECT_EQ(t.percent, c.percent) << c.text;
        EXPECT_EQ(t.clamped, c.clamped) << c.text;
        // With a total of 0 only the percentage and the clamped flag are checked, not the amount.
        if (c.total > 0) EXPECT_EQ(t.amount, c.amount) << c.text;
    }
}

TEST(DonateAmounts, BoxTextsReadWithARangeCheck) {
    struct Case { const char* text; int amount; };
    // Reading stops at the first character that is no digit, so 12abc gives 12. Negative texts
    // give 0, and a number too large for an int stops at INT_MAX instead of wrapping round.
    for (const Case& c : {Case{"0", 0}, {"120", 120}, {"12abc", 12}, {"abc", 0}, {"", 0}, {"-5", 0},
                          {"999999999999", INT_MAX}, {"2147483647", INT_MAX}})
        EXPECT_EQ(g_donateAmount(c.text), c.amount) << "\"" << c.text << "\"";
}

namespace {

// Opens the donation page for a player with known totals. The rows used below are 0 food, 1 iron,
// 2 wood, 3 copper, which is sent as coin, and 5 gold.
class DonateTest : public CountryTest {
protected:
    // The totals must stand before a page is created, since its labels are filled from them once.
    // Food is odd so that half of it shows the rounding, and wood is 0 for the cases of an empty
    // stock.
    void SetUp() override {
        CountryTest::SetUp();
        UserInfo* me = UserInfo::getInstance();
        me->food = 4567;
        me->iron = 300;
        me->wood = 0;
        me->copper = 1000;
        me->silver = 800;
        me->gold = 50;
    }
    CountryDonate* openPage(const VariantMap& info) {
        answerWith("country.donate_info", info);
        auto* page = CountryDonate::create();
        menu->addChild(page, 20);
        settle("country.donate_info", 1);
        driver.frame();
        return page;
    }
    // The first option is sent as type add and the second as sub. Tests for a single choice erase
    // option2 from this reply.
    static VariantMap twoChoices() {
        return {{"value", Variant(120)}, {"title", Variant("捐献可提升国力")}, {"option1", Variant("提升")},
                {"option2", Variant("降低")}};
    }
    // Sets the position and then calls the page's handler itself, which stands in for a drag and
    // makes the page work out the amount for that row.
    void slide(CountryDonate* p, int row, int percent) {
        p->slider(row)->setPercent(percent);
        p->sliderUpPercentChanged(p->slider(row), eng::ui::SLIDER_PERCENTCHANGED);
    }
    // n counts from 0. The caller must have waited for at least n + 1 inquiries, or this reads
    // past the end of the list.
    std::string sentType(size_t n) const { return requests("country.donate_inquiry")[n]->getUtfString("type"); }
};

} // namespace

TEST_F(DonateTest, SlidersAndBoxesFollowThePlayersTotals) {
    CountryDonate* p = openPage(twoChoices());
    EXPECT_EQ(g_layoutChild<eng::ui::Text>(p->tempLayer, "txtFood")->getString(), "4567");
    slide(p, 0, 50);
    EXPECT_EQ(p->amountBox(0)->getText(), "2283");
    // 500 is more than the 300 iron held, so the page writes 300 back into the box and moves the
    // slider to 100. The 150 typed next is half the total and fits, so only the slider moves.
    ASSERT_TRUE(driver.typeInto(p->amountBox(1), "500"));
    EXPECT_EQ(p->amountBox(1)->getText(), "300");
    EXPECT_EQ(p->slider(1)->getPercent(), 100);
    ASSERT_TRUE(driver.typeInto(p->amountBox(1), "150"));
    EXPECT_EQ(p->slider(1)->getPercent(), 50);
    // A total of 0: the slider stays at 0 and what was typed stays in the box (sending refuses it).
    slide(p, 2, 80);
    EXPECT_EQ(p->amountBox(2)->getText(), "0");
    ASSERT_TRUE(driver.typeInto(p->amountBox(2), "40"));
    EXPECT_EQ(p->amountBox(2)->getText(), "40");
    EXPECT_EQ(p->slider(2)->getPercent(), 0);
    // The parameters carry the typed 40 although there is no wood: they are not cut to the total
    // here, and the check before sending has to catch it.
    EXPECT_EQ(p->donationParams().at("wood").asInt(), 40);
}

TEST_F(DonateTest, KnobsStayClearOfTheAmountBoxesAndInsideThePage) {
    CountryDonate* p = openPage(twoChoices());
    const eng::Rect page = g_worldBox(p->tempLayer);
    for (int row = 0; row < 6; ++row) {
        eng::ui::Slider* s = p->slider(row);
        SCOPED_TRACE(s->getName());
        // The two ends are where the knob reaches furthest to either side, so these positions
        // cover those between.
        for (int percent : {0, 100}) {
            SCOPED_TRACE(percent);
            s->setPercent(percent);
            const eng::Size z = s->getBallNormalPicture().size;
            // The ball position is the knob's centre in the slider's own space. It is taken to
            // world space to be compared with the other boxes, and half the picture's size is
            // subtracted to get the corner.
            const eng::Vec2 c = s->convertToWorldSpace(s->getBallPosition());
            const eng::Rect knob(c.x - z.width / 2, c.y - z.height / 2, z.width, z.height);
            EXPECT_FALSE(knob.intersectsRect(g_worldBox(p->amountBox(row))));
            EXPECT_LE(knob.getMaxX(), page.getMaxX());
        }
    }
}

TEST_F(DonateTest, MoreThanATotalIsRefusedBeforeAnythingIsSent) {
    CountryDonate* p = openPage(twoChoices());
    answerWith("country.donate_inquiry", {{"hint", Variant("确定捐献吗？")}});
    // Wood has a total of 0: what is typed stays in the box, but nothing goes.
    ASSERT_TRUE(driver.typeInto(p->amountBox(2), "40"));
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    EXPECT_EQ(popupText(), g_getText("number_err"));
    EXPECT_EQ(warnBox(), nullptr);
    // The condition is never true, so this simply runs the loop for 0.2 seconds. A request sent by
    // mistake gets time to arrive; without the pause the empty list would prove nothing.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("country.donate_inquiry").empty());

    // A total that fell after the hint was asked: the confirmation sends nothing either.
    driver.advance(3.0);  // the pop-up goes
    // The wood has to go back to 0, or it would refuse this second donation too. The 50 gold is
    // exactly the total, which is still allowed.
    ASSERT_TRUE(driver.typeInto(p->amountBox(2), "0"));
    ASSERT_TRUE(driver.typeInto(p->amountBox(5), "50"));
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    settle("country.donate_inquiry", 1);
    ASSERT_NE(warnBox(), nullptr);
    // The hint was asked for with 50 gold in hand, but only 20 are left at the confirmation. The
    // totals must therefore be compared again at that point, and the gold stays at 20.
    UserInfo::getInstance()->gold = 20;
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("country.donate").empty());
    EXPECT_EQ(UserInfo::getInstance()->gold, 20);
}

// A total below 0 refuses a donation of that resource only; the others go.
TEST_F(DonateTest, ATotalBelowZeroRefusesOnlyItsOwnResource) {
    CountryDonate* p = openPage(twoChoices());
    answerWith("country.donate_inquiry", {{"hint", Variant("确定捐献吗？")}});
    // Typed while the food is still 4567, so the box keeps the 3; with the total at -5 it is then
    // too much.
    ASSERT_TRUE(driver.typeInto(p->amountBox(0), "3"));
    UserInfo::getInstance()->food = -5;  // the food fell below 0 after the amount was typed
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    EXPECT_EQ(popupText(), g_getText("number_err"));
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("country.donate_inquiry").empty());

    driver.advance(3.0);
    // Even 0 is more than -5, so a plain comparison with the total would refuse this as well. An
    // amount of 0 is no donation and must not block the 50 gold.
    ASSERT_TRUE(driver.typeInto(p->amountBox(0), "0"));
    ASSERT_TRUE(driver.typeInto(p->amountBox(5), "50"));
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    settle("country.donate_inquiry", 1);
    ASSERT_EQ(requests("country.donate_inquiry").size(), 1u);
    EXPECT_EQ(requests("country.donate_inquiry")[0]->getInt("gold"), 50);
    EXPECT_EQ(requests("country.donate_inquiry")[0]->getInt("food"), 0);
}

TEST_F(DonateTest, OneChoiceStaysTickedAndTwoArePaired) {
    VariantMap one = twoChoices();
    // Without option2 the page offers one choice: the second box is hidden, and a tap on the first
    // must not untick it, or no type would be left to send.
    one.erase("option2");
    CountryDonate* p = openPage(one);
    EXPECT_EQ(p->txtExplain->getString(), "捐献可提升国力");
    EXPECT_EQ(p->txtValue->getString(), "120");
    EXPECT_FALSE(p->checkBox2->isVisible());
    ASSERT_TRUE(driver.tap(p->checkBox1));
    EXPECT_TRUE(p->checkBox1->getSelectedState());
    EXPECT_EQ(p->donationParams().at("type").asString(), "add");
    p->removeFromParent();

    // The answer holds no hint, since this part looks only at the type each inquiry sends.
    answerWith("country.donate_inquiry", {});
    p = openPage(twoChoices());
    EXPECT_TRUE(p->checkBox2->isVisible());
    ASSERT_TRUE(driver.tap(p->checkBox2));
    EXPECT_FALSE(p->checkBox1->getSelectedState());
    EXPECT_TRUE(p->checkBox2->getSelectedState());
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    settle("country.donate_inquiry", 1);
    EXPECT_EQ(sentType(0), "sub");
    // Unticking the ticked box ticks the other.
    ASSERT_TRUE(driver.tap(p->checkBox2));
    EXPECT_TRUE(p->checkBox1->getSelectedState());
    EXPECT_FALSE(p->checkBox2->getSelectedState());
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    settle("country.donate_inquiry", 2);
    EXPECT_EQ(sentType(1), "add");
}

// The value decides whether the reply is used at all. Without it the title is not shown, and the
// second box stays visible even though option2 is missing, which would otherwise hide it.
TEST_F(DonateTest, WithoutAValueThePageKeepsItsLayoutTexts) {
    CountryDonate* p = openPage({{"title", Variant("x")}, {"option1", Variant("y")}});
    EXPECT_EQ(p->txtExplain->getString(), "");
    EXPECT_TRUE(p->checkBox2->isVisible());
}

TEST_F(DonateTest, HintConfirmedDonatesAndLowersTheTotals) {
    CountryDonate* p = openPage(twoChoices());
    answerWith("country.donate_inquiry", {{"hint", Variant("确定捐献吗？")}});
    // The value comes as a text here and as a number in the page's first reply; both must show up
    // in the same label.
    answerWith("country.donate", {{"succ_mes", Variant("捐献成功")}, {"value", Variant("150")}});
    slide(p, 0, 100);
    ASSERT_TRUE(driver.typeInto(p->amountBox(3), "250"));
    p->amountBox(5)->setText("-7");  // set by code: the box takes no minus sign
    ASSERT_TRUE(driver.tap(driver.find("btnDonate", p)));
    settle("country.donate_inquiry", 1);
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), "确定捐献吗？");
    driver.advance(1.0);
    ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    settle("country.donate", 1);
    const auto sent = requests("country.donate")[0];
    // Food goes in full from the slider at 100, and 250 copper goes under the name coin.
    EXPECT_EQ(sent->getInt("food"), 4567);
    EXPECT_EQ(sent->getInt("coin"), 250);
    EXPECT_EQ(sent->getInt("gold"), 0);  // a negative amount is none
    EXPECT_EQ(sent->getUtfString("type"), "add");
    UserInfo* me = UserInfo::getInstance();
    // The reply names no totals, so the client subtracts what it sent: food 4567 - 4567 = 0 and
    // copper 1000 - 250 = 750. Gold stays at 50, as the -7 counted as 0 and must not add to it.
    // The menu's copper label has to follow too.
    EXPECT_EQ(me->food, 0);
    EXPECT_EQ(me->copper, 750);
    EXPECT_EQ(me->gold, 50);
    EXPECT_EQ(menu->getResourceLabel(RES_COPPER), g_simplifyDigital(750));
    EXPECT_EQ(popupText(), "捐献成功");
    EXPECT_EQ(p->txtValue->getString(), "150");
    // The page's own labels keep the totals it was built with.
    EXPECT_EQ(g_layoutChild<eng::ui::Text>(p->tempLayer, "txtFood")->getString(), "4567");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(p->amountBox(i)->getText(), "0");
        EXPECT_EQ(p->slider(i)->getPercent(), 0);
    }
}

TEST_F(DonateTest, RefusedOrUnconfirmedRepliesChangeNothing) {
    struct Case { const char* name; VariantMap reply; std::string popup; };
    // A message means refusal and is shown. A reply without succ_mes is no success either: its
    // value of 9 must not replace the 120, and nothing pops up.
    const Case cases[] = {{"refused", {{"message", Variant("资源不足")}}, "资源不足"},
                          {"no succ_mes", {{"value", Variant("9")}}, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserInfo::getInstance()->food = 4567;
        CountryDonate* p = openPage(twoChoices());
        const size_t before = requests("country.donate").size();
        answerWith("country.donate", c.reply);
        // The number is beyond an int, yet the box must end at the total of 4567 and not at some
        // wrapped value.
        ASSERT_TRUE(driver.typeInto(p->amountBox(0), "999999999999"));
        EXPECT_EQ(p->amountBox(0)->getText(), "4567");
        ASSERT_TRUE(driver.typeInto(p->amountBox(0), "100"));
        // Calls the confirmation's handler directly, so the donation goes out without the inquiry
        // and its question.
        p->callBackByPopWin(nullptr);
        settle("country.donate", before + 1);
        EXPECT_EQ(UserInfo::getInstance()->food, 4567);
        EXPECT_EQ(p->amountBox(0)->getText(), "100");
        EXPECT_EQ(p->txtValue->getString(), "120");
        EXPECT_EQ(popupText(), c.popup);
        // Long enough for the refusal's pop-up to go; the next case expects no pop-up text at all.
        driver.advance(3.0);
        p->removeFromParent();
    }
}

namespace {

// Builds one log entry. The number goes into both the text and the name, so a test can tell from a
// row which entry filled it.
VariantMap logRow(int i, int time = 1000) {
    return {{"log", Variant("记录" + std::to_string(i))}, {"operate_time", Variant(time)},
            {"country_id", Variant(5)}, {"operater_name", Variant("捐者" + std::to_string(i))}};
}

class RecordLogTest : public CountryTest {
protected:
    GeneralList* open(int kind) {
        auto* page = GeneralList::create(kind);
        menu->addChild(page, 20);
        driver.frame();
        return page;
    }
    // Waits until the page label reads the given text, such as 1/3. The label changes when a reply
    // is handled, so this also tells that the rows may be read.
    bool labelShows(GeneralList* p, const std::string& text) {
        return pumpUntil([&] { return p->txtPage->getString() == text; });
    }
    // Reads the named text of each visible row, from top to bottom. A row that lacks it gives a
    // question mark and is not skipped, so the comparison fails and shows which row it was.
    std::vector<std::string> texts(GeneralList* p, const std::string& name) const {
        std::vector<std::string> out;
        for (eng::ui::Widget* row : p->listView1->getItems()) {
            if (!row->isVisible()) continue;
            auto* t = driver.findAs<eng::ui::Text>(name, row);
            out.push_back(t ? t->getString() : "?");
        }
        return out;
    }
};

} // namespace

TEST_F(RecordLogTest, EachKindAsksForItsLogAndFillsItsRows) {
    struct Case { int kind; const char* command; int type; bool donation; };
    // The donation log has a command of its own and must send no type, which the 0 stands for
    // here. The other two kinds share one command and are told apart by sending their kind as the
    // type.
    for (const Case& c : {Case{610, "user_log.donate_rec", 0, true}, {70, "user_log.general_rec", 70, false},
                          {620, "user_log.general_rec", 620, false}}) {
        SCOPED_TRACE(c.kind);
        // Empties the server's record, since two of the kinds use the same command and each pass
        // expects exactly one request.
        server->clearReceived();
        answerWith(c.command, {{"total_page", Variant(3)}, {"array", rowsOf({logRow(1, 0), logRow(2)})}});
        GeneralList* p = open(c.kind);
        ASSERT_TRUE(labelShows(p, "1/3"));
        const auto sent = requests(c.command);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]->getInt("page_no"), 1);
        EXPECT_EQ(sent[0]->containsKey("type"), c.type != 0);
        if (c.type) EXPECT_EQ(sent[0]->getInt("type"), c.type);
        EXPECT_EQ(texts(p, "txtLog"), (std::vector<std::string>{"记录1", "记录2"}));
        // Time 0 is midnight UTC, and the page shows it eight hours ahead.
        EXPECT_EQ(texts(p, "txtTime")[0], "1970-01-01 08:00:00");
        EXPECT_EQ(driver.find(GeneralList::kNameButton, p->listView1->getItem(0)) != nullptr, c.donation);
        p->removeFromParent();
    }
}

// The log is laid out at twice its size: drawn at that size it ran over the donor's name and the time, and a
// long one past the row's right edge.
TEST_F(RecordLogTest, LogRowsKeepTheirTextInsideTheRowClearOfTheNameAndTheTime) {
    struct Case { int kind; const char* command; const char* log; };
    for (const Case& c : {Case{610, "user_log.donate_rec", "捐献粮食5000、铁矿2000、铜币30000，国力提升12点"},
                          {70, "user_log.general_rec", "赵云飞分配粮草8000给本国城池桑渡，守将马孟起率部接收并入库清点完毕"}}) {
        SCOPED_TRACE(c.kind);
        VariantMap row = logRow(1);
        row["log"] = Variant(c.log);
        answerWith(c.command, {{"total_page", Variant(2)}, {"array", rowsOf({row, logRow(2)})}});
        GeneralList* p = open(c.kind);
        ASSERT_TRUE(labelShows(p, "1/2"));
        EXPECT_EQ(texts(p, "txtLog")[0], c.log);
        // The whole page is checked, but only findings whose path runs through a log row fail the
        // test; those elsewhere on the page are not its concern.
        for (const eng::LayoutFinding& f : eng::checkLayout(p))
            for (const std::string& path : f.paths)
                EXPECT_EQ(path.find("/rowMade/"), std::string::npos) << f.line();
        p->removeFromParent();
    }
}

TEST_F(RecordLogTest, PagingWhileAReplyIsAwaitedAndTheGoBox) {
    // The row is named after the page asked for, so its text shows which reply filled the list.
    // Page 2 comes back empty.
    answerBy("user_log.general_rec", [](const sfs::SFSObjectPtr& params) {
        const int page = params->getInt("page_no");
        return VariantMap{{"total_page", Variant(3)}, {"array", rowsOf(page == 2 ? std::vector<VariantMap>{} : std::vector<VariantMap>{logRow(page)})}};
    });
    GeneralList* p = open(70);
    ASSERT_TRUE(labelShows(p, "1/3"));
    // No waiting overlay: the second tap goes out before the first reply is handled.
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    // The current page moves with the tap and not with the reply. That is why the second tap goes
    // on from 2 to 3 and does not ask for page 2 again.
    EXPECT_EQ(p->paging.current, 2);
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    EXPECT_EQ(p->paging.current, 3);
    // One request from opening the page and one from each tap; the last must be for page 3, and
    // its reply must be the one left showing.
    ASSERT_TRUE(pumpUntil([&] { return requests("user_log.general_rec").size() == 3; }));
    EXPECT_EQ(requests("user_log.general_rec")[2]->getInt("page_no"), 3);
    ASSERT_TRUE(labelShows(p, "3/3"));
    // Go with the current page asks for it again.
    ASSERT_TRUE(driver.typeInto(p->pageBox, "3"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", p)));
    // The page already shows 记录3: wait for the request itself, or the count races the server.
    ASSERT_TRUE(pumpUntil([&] { return requests("user_log.general_rec").size() == 4; }));
    ASSERT_TRUE(pumpUntil([&] { return texts(p, "txtLog") == std::vector<std::string>{"记录3"}; }));
    const size_t asked = requests("user_log.general_rec").size();
    // With three pages, 0 and -1 lie below the range, 4 lies above it and abc is no number. None
    // of them may send a request, so the count must stay as it was.
    for (const char* word : {"0", "-1", "abc", "4"}) {
        ASSERT_TRUE(driver.typeInto(p->pageBox, word));
        ASSERT_TRUE(driver.tap(driver.find("btnGo", p)));
    }
    EXPECT_EQ(countAfterPause("user_log.general_rec"), asked);
    ASSERT_TRUE(driver.typeInto(p->pageBox, "2"));
    ASSERT_TRUE(driver.tap(driver.find("btnGo", p)));
    ASSERT_TRUE(labelShows(p, "2/3"));
    EXPECT_EQ(visibleRows(p->listView1), 0);  // an empty page leaves the list empty
    EXPECT_EQ(p->pageBox->getText(), "2");
}

TEST_F(RecordLogTest, MissingArrayOrAMessageLeavesThePageAsItWas) {
    int call = 0;
    // The first request gets a normal page, the second a reply without the array, and any later
    // one a message. The counter is shared with the test, which waits on it below.
    answerBy("user_log.donate_rec", [&call](const sfs::SFSObjectPtr&) {
        ++call;
        if (call == 1) return VariantMap{{"total_page", Variant(2)}, {"array", rowsOf({logRow(1)})}};
        if (call == 2) return VariantMap{{"total_page", Variant(9)}};
        return VariantMap{{"message", Variant("日志不可用")}};
    });
    GeneralList* p = open(610);
    ASSERT_TRUE(labelShows(p, "1/2"));
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    ASSERT_TRUE(pumpUntil([&] { return call == 2; }));
    // The counter shows only that the server has answered. The pause gives the page time to handle
    // the reply, so that the unchanged label means it was ignored, along with its total of 9.
    pumpUntil([] { return false; }, 0.15);
    EXPECT_EQ(p->txtPage->getString(), "1/2");
    EXPECT_EQ(p->paging.total, 2);
    // The right arrow already moved the current page on, though the label still reads 1/2, so the
    // left arrow has a page to go back to and sends the third request.
    ASSERT_TRUE(driver.tap(driver.find("btnLeft", p)));
    ASSERT_TRUE(pumpUntil([&] { return popupText() == "日志不可用"; }));
    EXPECT_EQ(texts(p, "txtLog"), std::vector<std::string>{"记录1"});
}

TEST_F(RecordLogTest, ADonorsNameOpensThePlayerWindowOverTheMainMenu) {
    answerWith("user_log.donate_rec", {{"total_page", Variant(1)}, {"array", rowsOf({logRow(1)})}});
    GeneralList* p = open(610);
    ASSERT_TRUE(labelShows(p, "1/1"));
    // On the first page of a one-page log neither arrow asks for anything.
    ASSERT_TRUE(driver.tap(driver.find("btnLeft", p)));
    ASSERT_TRUE(driver.tap(driver.find("btnRight", p)));
    // The pause lets a stray request arrive; the one counted is that of opening the page.
    EXPECT_EQ(countAfterPause("user_log.donate_rec"), 1u);
    auto* name = driver.findAs<eng::ui::Button>(GeneralList::kNameButton, p->listView1->getItem(0));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getTitleText(), "捐者1");
    ASSERT_TRUE(driver.tap(name));
    // The window must hang on the main menu and not on the log page, and must know that it is
    // nested there.
    UserTab* card = childOfTypeOn<UserTab>(menu);
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->isNested);
}
