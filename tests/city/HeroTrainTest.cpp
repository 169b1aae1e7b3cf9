// The training hall, starting a training and the hero exchange as a player uses them: the training
// figures as tables, the hall's rows from a list reply, select-all and the heroes a training may
// take, stop and collect; the start screen's kinds, slider and box with the mended hours and the
// price taken off; the exchange's offer, refusal without a choice and soul points.
#include "tests/dialogs/DialogTestSupport.h"

#include <climits>

#include "city/ExchangeHero.h"
#include "city/HeroTrain.h"
#include "city/TrainRules.h"
#include "city/TrainStart.h"
#include "core/SafeFormat.h"
#include "ui/ChooseBox.h"
#include "ui/ScreenLayout.h"

using namespace dialogs_test;

namespace {

using train_rules::Order;

// experience() is the base rate of the level times the hours, times 1.2 for the high kind, with
// the fraction dropped. Level 10 for 12 normal hours gives 1250 * 12 = 15000, and level 59 for 24
// high hours gives 3920 * 24 * 1.2 = 112896. The order of the arithmetic is part of the contract:
// level 2 for 5 high hours is 1042 * 5 * 1.2 = 6252 in the slider's order and one less in the
// typed order, so the two must not be merged.
TEST(TrainRules, ExperienceInBothKindsAndBothOrders) {
    struct Case {
        int level, hours;
        bool high;
        Order order;
        int experience;
    };
    const Case cases[] = {
        {1, 1, false, Order::SLIDER, 1020},   {10, 1, false, Order::TYPED, 1250},
        {30, 1, false, Order::TYPED, 2050},   {10, 12, false, Order::SLIDER, 15000},
        {10, 24, true, Order::SLIDER, 36000}, {10, 24, true, Order::TYPED, 36000},
        {10, 1, true, Order::TYPED, 1500},    {2, 5, true, Order::SLIDER, 6252},
        {2, 5, true, Order::TYPED, 6251},     {2, 0, true, Order::TYPED, 0},
        {59, 24, true, Order::SLIDER, 112896},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", " << c.hours << " h");
        EXPECT_EQ(train_rules::experience(c.level, c.hours, c.high, c.order), c.experience);
    }
    // The base rate is itself a whole number, so the fraction that separates the two orders comes
    // from the 1.2 factor and not from the level.
    EXPECT_EQ(train_rules::base(2), 1042);
}

// The two ways in have different lower limits. A slider position gives at least one hour, while a
// typed number is merely held between 0 and the kind's maximum of 12 or 24, so that a typed 0
// survives to be refused at confirmation.
TEST(TrainRules, HoursFromTheSliderAndTheBox) {
    struct Case {
        int percent;
        bool high;
        int hours;
    };
    // Hours are the percentage of the maximum, rounded down and then raised to 1 if needed: 5% of
    // 12 is 0.6 and becomes 1, 50% of 24 is 12. A percentage past 100 is held at the maximum, so
    // 130 gives 24 and not 31.
    const Case slider[] = {{0, false, 1}, {5, false, 1}, {9, false, 1}, {50, false, 6}, {100, false, 12},
                           {100, true, 24}, {5, true, 1},  {50, true, 12}, {130, true, 24}};
    for (const Case& c : slider) EXPECT_EQ(train_rules::hoursFromSlider(c.percent, c.high), c.hours) << c.percent;
    // The struct is reused here and its percent field holds typed hours: 30 high hours are cut to
    // 24, 15 normal hours to 12, and -3 is raised to 0.
    const Case typed[] = {{30, true, 24}, {15, false, 12}, {0, false, 0}, {-3, true, 0}, {7, true, 7}};
    for (const Case& c : typed) EXPECT_EQ(train_rules::cappedHours(c.percent, c.high), c.hours) << c.percent;
    // The way back also rounds down: 7 of 12 hours is 58.3 and gives 58, 7 of 24 is 29.2 and gives
    // 29.
    EXPECT_EQ(train_rules::sliderFromHours(7, false), 58);
    EXPECT_EQ(train_rules::sliderFromHours(7, true), 29);
    EXPECT_EQ(train_rules::sliderFromHours(12, false), 100);
    EXPECT_EQ(train_rules::totalPrice(12, 50, 1), 600);
    // 24 * 2000000000 * 20 is far beyond 32 bits, so the product has to be formed in 64 bits from
    // the first multiplication on; widening the finished result would be too late.
    EXPECT_EQ(train_rules::totalPrice(24, 2000000000, 20), 960000000000LL);
}

TEST(TrainRules, PricesIdsAndElapsedTimes) {
    // The hourly prices are the fourth and fifth of the comma-separated fields. A string that ends
    // before them gives a price of 0 instead of reading past its end.
    const train_rules::Prices p = train_rules::pricesOf("600,1,1800,10,20,1");
    EXPECT_EQ(p.normal, 10);
    EXPECT_EQ(p.high, 20);
    EXPECT_EQ(train_rules::pricesOf("600,1").normal, 0);
    // Order is kept and empty pieces are skipped, so ",4,,9," gives 4 and 9 and no zeros. A piece
    // counts by its leading digits, which is why "7x" is read as 7.
    const std::pair<const char*, std::vector<int>> ids[] = {
        {"3,17,5", {3, 17, 5}}, {"", {}}, {"12", {12}}, {",4,,9,", {4, 9}}, {"7x,8", {7, 8}}};
    for (const auto& c : ids) EXPECT_EQ(train_rules::parseIds(c.first), c.second) << c.first;
    EXPECT_EQ(train_rules::joinIds({3, 17, 5}), "3,17,5");
    struct Case {
        int begin, status;
        const char* shown;
    };
    // A fixed clock makes the begin times below exact distances instead of depending on when the
    // test runs.
    const int now = 1700000000;
    // The shown time is now - begin + 5 seconds, wrapped at 24 hours. 90000 s becomes 90005 s,
    // which is 25:00:05 and shows as 01:00:05; 86395 s becomes exactly one day and shows zero,
    // while one second less shows 23:59:59. Status 40 shows zero whatever its begin time, and a
    // begin time in the future does not go negative.
    const Case times[] = {
        {now - 3600, 20, "01:00:05"}, {now - 90000, 30, "01:00:05"},       {now - 90000, 40, "00:00:00"},
        {now + 100, 20, "00:00:00"},  {now, 20, "00:00:05"},               {now - 3 * 86400 - 59, 20, "00:01:04"},
        {now - 86395, 20, "00:00:00"}, {now - 86394, 20, "23:59:59"},
    };
    for (const Case& c : times)
        EXPECT_EQ(train_rules::elapsedText(train_rules::elapsedSeconds(now, c.begin, c.status)), c.shown) << c.shown;
    // Negative seconds are cut to zero before they are split into hours, minutes and seconds.
    EXPECT_EQ(train_rules::elapsedText(-3600), "00:00:00");
    // Durations elsewhere keep their hours past 24.
    EXPECT_EQ(train_rules::durationText(90005), "25:00:05");
}

constexpr int kNow = 1700000000;

// Shared ground for the hall, start screen and exchange tests. A test registers its answers first,
// then opens a screen, whose first frame sends the request. Without connect() there is no server,
// and a test hands replies to the callbacks itself.
class TrainingTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* p : {"new/city_in/wujiangxunlian.png", "new/city_in/wjxl.png", "new/city_in/hero_change.png"})
            picture(p, 200, 50);
        picture("new/public/check_bg.png", 40, 40);
        picture("new/public/check_mark.png", 40, 40);
        for (const char* p : {"new/manor/slider_bar.png", "new/manor/slider_fill.png"}) picture(p, 220, 30);
        picture("new/manor/slider_ball.png", 30, 30);
        UserInfo* u = UserInfo::getInstance();
        // With these parameters a normal hour costs 50 and a high hour 80 for one hero. The totals
        // expected further down are built from these two numbers.
        u->client_params = "600,1,1800,50,80,1";
        // Copper pays for normal training and silver for high training. Both start at the same
        // round sum, so a deduction from the wrong one shows at once.
        u->copper = 100000;
        u->silver = 100000;
        // The server clock is pinned to the moment the records' begin times are counted from, so
        // the elapsed times come out exact.
        g_serverTime_sec = kNow;
        // The levels cover the cases that matter: 31 and 32 are ordinary trainable heroes, 33 at
        // level 60 is just past the last trainable level, and 34 at level 2 is the one where
        // rounding shows.
        hero(31, 10);
        hero(32, 30);
        hero(33, 60);
        hero(34, 2);
    }
    // A hero has no level of its own to set. It follows from the experience, so the total needed
    // for the level is stored and getLevel() is checked to lead back to the same number; a change
    // to the upgrade table then fails here and not in some distant expectation.
    HeroPtr hero(int id, int level) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->swordman_id = 0;
        h->name = "H" + std::to_string(id);
        h->experience = g_getTotalHeroUpgrdeNeed(level);
        DataCacheManager::getInstance()->heroList.push_back(h);
        EXPECT_EQ(h->getLevel(), level);
        return h;
    }
    // Builds one entry of ts_array under the keys the hall reads. begin is in seconds on the
    // server's clock and times is the number of hours booked.
    static VariantMap record(int id, int status, int begin, int times, int got, int total) {
        VariantMap r;
        r["id"] = id;
        r["status"] = status;
        r["begin_time"] = begin;
        r["times"] = times;
        r["got_exp"] = got;
        r["total_exp"] = total;
        return r;
    }
    // Wraps the records as the hall's callback expects them, with the command beside the params.
    // The command matters, since the callback turns down a reply that carries another one.
    static VariantMap listReply(const VariantList& records) {
        VariantMap params;
        params["ts_array"] = records;
        VariantMap reply;
        reply["cmd"] = std::string("train_swordman.list");
        reply["params"] = params;
        return reply;
    }
    HeroTrain* openHall() {
        runMainScene();
        HeroTrain* hall = HeroTrain::create();
        scene()->addChild(hall, 107, HeroTrain::kTag);
        driver.frame();  // the list request
        // With no server there is no reply to end the wait, so the waiting layer is taken away by
        // hand before the test goes on to tap rows.
        if (!server) MyListener::getInstance()->removeWaitingLayer();
        return hall;
    }
    // Rows are found by their tag, which holds the hero's id. Positions would shift as soon as a
    // test adds heroes. The result is null when the hero has no row.
    static eng::ui::Widget* rowOf(HeroTrain* hall, int id) {
        for (eng::ui::Widget* row : hall->listView->getItems())
            if (row->getTag() == id) return row;
        return nullptr;
    }
    static std::string textOf(eng::ui::Widget* row, const char* name) {
        return g_layoutChild<eng::ui::Text>(row, name)->getString();
    }
    static eng::ui::CheckBox* tickOf(eng::ui::Widget* row) { return g_layoutChild<eng::ui::CheckBox>(row, "checkBox1"); }
    // Expects an unticked row: the tap toggles, so ticking a hero twice would untick it and fail
    // the last check. The ASSERT macros leave only this helper and not the calling test, and they
    // need a void return type.
    void tick(HeroTrain* hall, int id) {
        eng::ui::Widget* row = rowOf(hall, id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(driver.tapWidget(tickOf(row)));
        ASSERT_TRUE(tickOf(row)->isSelected());
    }
    // Looks among the scene's direct children, where the hall places the screen, and returns null
    // when no start was made. Several tests rely on that null to show a refusal.
    TrainStart* startScreen() const {
        for (eng::Node* n : scene()->getChildren())
            if (auto* s = dynamic_cast<TrainStart*>(n)) return s;
        return nullptr;
    }
    // Collects one column from top to bottom. Hidden rows are left out so that the result can be
    // compared with the chosen heroes alone.
    static std::vector<std::string> column(TrainStart* s, const char* name) {
        std::vector<std::string> out;
        for (eng::ui::Widget* row : s->listView->getItems())
            if (row->isVisible()) out.push_back(textOf(row, name));
        return out;
    }
    // A connection whose list reply reports no training.
    void connectWithIdleList() {
        connect();
        answer("train_swordman.list", [](sfs::SFSObjectPtr& p) { p->putSFSArray("ts_array", sfs::SFSArray::newInstance()); });
    }
    // Opens the screen directly, without the hall. The result can be null, since create() refuses
    // some id lists, so the child is added only when there is one.
    TrainStart* openStart(const std::string& ids) {
        runMainScene();
        TrainStart* s = TrainStart::create(ids);
        if (s) scene()->addChild(s, 2000);
        driver.frame();
        return s;
    }
    // Moves the ball first and then calls the handler directly with the change event. In the other
    // order the handler would work out the hours from the old position.
    void slide(TrainStart* s, int percent) {
        s->slider->setPercent(percent);
        s->sliderEvent(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    }
    // Empties the box first, because a new screen already holds "1" and the typed digits are meant
    // to replace it. withReturn = false ends the edit without the Return key.
    void type(TrainStart* s, const std::string& text, bool withReturn = true) {
        s->hoursBox->setText("");
        ASSERT_TRUE(driver.typeInto(s->hoursBox, text, withReturn));
    }
};

// Runs without a server: the reply is built here and passed straight to the callback. Hero 33 has
// no record and must stay idle, and record 99 belongs to no hero and must not stop the others from
// being applied.
TEST_F(TrainingTest, TheHallShowsEveryHeroIdleThenTheListReply) {
    HeroTrain* hall = openHall();
    ASSERT_EQ(hall->listView->getItems().size(), 4u);
    eng::ui::Widget* row = rowOf(hall, 32);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textOf(row, "txtName"), "H32");
    EXPECT_EQ(textOf(row, "txtLevel"), "30");
    EXPECT_EQ(textOf(row, "txtStates"), g_getText("train_status10"));
    EXPECT_EQ(textOf(row, "txtTime"), "00:00:00");
    EXPECT_EQ(textOf(row, "txtExp"), "0");
    VariantMap reply = listReply({record(31, 20, kNow - 3600, 8, 200, 1600), record(32, 30, kNow - 90000, 24, 50, 1200),
                                  record(34, 40, kNow - 90000, 24, 1200, 1200), record(99, 20, kNow, 1, 0, 0)});
    EXPECT_TRUE(hall->swordmanListCallBack(&reply));
    struct Case {
        int id;
        const char* status;
        eng::Color3B colour;
        const char* time;
        int hours;
        const char* exp;
    };
    // Status 40 is shown differently from 20 and 30: time and hours go to zero and the experience
    // is the total alone, "1200" instead of "got/total". Hero 32 began 25 hours ago, so its clock
    // has wrapped to 01:00:05.
    const Case cases[] = {
        {31, "train_status20", eng::Color3B(0, 255, 0), "01:00:05", 8, "200/1600"},
        {32, "train_status30", eng::Color3B(255, 127, 0), "01:00:05", 24, "50/1200"},
        {34, "train_status40", eng::Color3B(255, 255, 0), "00:00:00", 0, "1200"},
        {33, "train_status10", eng::Color3B(255, 255, 255), "00:00:00", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        eng::ui::Widget* r = rowOf(hall, c.id);
        ASSERT_NE(r, nullptr);
        auto* state = g_layoutChild<eng::ui::Text>(r, "txtStates");
        EXPECT_EQ(state->getString(), g_getText(c.status));
        EXPECT_EQ(state->getColor(), c.colour);
        EXPECT_EQ(textOf(r, "txtTime"), c.time);
        EXPECT_EQ(textOf(r, "txtTotal"), g_formatString(g_getText("train_total_time"), {c.hours}));
        EXPECT_EQ(textOf(r, "txtExp"), c.exp);
    }
    // Another command's reply is not the list's.
    reply["cmd"] = std::string("train_swordman.get_exp");
    EXPECT_FALSE(hall->swordmanListCallBack(&reply));
}

TEST_F(TrainingTest, SelectAllTicksAndUnticksEveryRow) {
    HeroTrain* hall = openHall();
    // One row is ticked beforehand, so the first tap on select-all must set the rows to ticked.
    // Flipping each row's own state would untick this one.
    tick(hall, 32);
    ASSERT_TRUE(driver.tapWidget(hall->selectAll));
    for (eng::ui::Widget* row : hall->listView->getItems()) EXPECT_TRUE(tickOf(row)->isSelected());
    ASSERT_TRUE(driver.tapWidget(hall->selectAll));
    for (eng::ui::Widget* row : hall->listView->getItems()) EXPECT_FALSE(tickOf(row)->isSelected());
}

// Connected on purpose: the checks for absent requests at the end mean something only when a
// server is there to record them.
TEST_F(TrainingTest, ButtonsWithoutTickedHeroesSendNothing) {
    connectWithIdleList();
    HeroTrain* hall = openHall();
    ASSERT_TRUE(roundTrip("train_swordman.list"));
    const std::pair<eng::ui::Button*, const char*> cases[] = {
        {hall->trainButton, "select_train_hero"}, {hall->stopButton, "select_stop_hero"}, {hall->getButton, "select_get_hero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        ASSERT_TRUE(driver.tapWidget(c.first));
        EXPECT_EQ(popupText(), g_getText(c.second));
        // Lets the message run out before the next button, so that popupText() reads the message
        // of its own case.
        driver.advance(3.0);
    }
    // Only a level-60 hero, or one already training: no start either.
    VariantMap reply = listReply({record(31, 20, kNow - 60, 2, 0, 2500)});
    hall->swordmanListCallBack(&reply);
    tick(hall, 33);
    tick(hall, 31);
    ASSERT_TRUE(driver.tapWidget(hall->trainButton));
    EXPECT_EQ(popupText(), g_getText("select_train_hero"));
    EXPECT_EQ(startScreen(), nullptr);
    EXPECT_TRUE(requests("train_swordman.stop_train").empty());
    EXPECT_TRUE(requests("train_swordman.get_exp").empty());
}

TEST_F(TrainingTest, TrainingStartsForTheIdleHeroesUpToLevel59) {
    HeroTrain* hall = openHall();
    // The heroes are ticked from the bottom up, yet the ids come out as "31,32,33": they are
    // gathered in row order, not in tap order.
    tick(hall, 33);  // level 60
    tick(hall, 32);
    tick(hall, 31);
    ASSERT_TRUE(driver.tapWidget(hall->trainButton));
    TrainStart* s = startScreen();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), HeroTrain::kStartZOrder);
    EXPECT_TRUE(s->isNested);
    // The hall remembers every ticked hero, including the one at level 60. The limit is applied
    // only to the list handed to the start screen, which is why idText lacks 33.
    EXPECT_EQ(hall->chosenIds, "31,32,33");
    EXPECT_EQ(s->idText, "31,32");
    EXPECT_EQ(column(s, "txtName"), (std::vector<std::string>{"H31", "H32"}));
}

// Twenty more heroes make 24 rows. Without the level-60 hero 23 are trainable, so the count that
// is refused is the one left after filtering.
TEST_F(TrainingTest, MoreThanTwentyHeroesAreRefused) {
    for (int id = 100; id < 120; ++id) hero(id, 5);
    HeroTrain* hall = openHall();
    ASSERT_TRUE(driver.tapWidget(hall->selectAll));
    ASSERT_EQ(hall->trainableIds().size(), 23u);
    ASSERT_TRUE(driver.tapWidget(hall->trainButton));
    EXPECT_EQ(popupText(), g_formatString(g_getText("train_hero_max"), {20}));
    EXPECT_EQ(startScreen(), nullptr);
    // The start screen itself takes no more than 20 either.
    std::vector<int> ids;
    for (int id = 100; id < 120; ++id) ids.push_back(id);
    // Exactly 20 ids are accepted and the 21st turns the result into null. An id that matches no
    // hero also gives null, as there would be nothing to train.
    EXPECT_NE(TrainStart::create(train_rules::joinIds(ids)), nullptr);
    ids.push_back(31);
    EXPECT_EQ(TrainStart::create(train_rules::joinIds(ids)), nullptr);
    EXPECT_EQ(TrainStart::create("999"), nullptr);
}

// The number passed to roundTrip() counts the list requests: the first from opening the hall, the
// second after the stop, the third after the collect. A rebuild that forgot to ask again would
// fail at the second or third.
TEST_F(TrainingTest, StopAsksThenSendsTheTickedHeroesAndBothRepliesRebuildTheList) {
    connect();
    answer("train_swordman.stop_train", nullptr);
    answer("train_swordman.get_exp", nullptr);
    answer("train_swordman.list", [](sfs::SFSObjectPtr& p) {
        auto records = sfs::SFSArray::newInstance();
        auto r = sfs::SFSObject::newInstance();
        r->putInt("id", 31);
        r->putInt("status", 20);
        r->putInt("begin_time", kNow - 60);
        r->putInt("times", 2);
        r->putInt("got_exp", 0);
        r->putInt("total_exp", 2500);
        records->addSFSObject(r);
        p->putSFSArray("ts_array", records);
    });
    HeroTrain* hall = openHall();
    ASSERT_TRUE(roundTrip("train_swordman.list"));
    EXPECT_EQ(textOf(rowOf(hall, 31), "txtStates"), g_getText("train_status20"));
    tick(hall, 31);
    tick(hall, 34);
    ASSERT_TRUE(driver.tapWidget(hall->stopButton));
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_stop_train"));
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("train_swordman.stop_train"));
    // Hero 34 is idle and is sent all the same: unlike starting, stopping does not filter the
    // ticked heroes by status.
    EXPECT_EQ(requests("train_swordman.stop_train")[0]->getUtfString("sw_ids"), "31,34");
    // The rebuild shows every row idle and unticked, and asks for the list again.
    EXPECT_FALSE(tickOf(rowOf(hall, 31))->isSelected());
    EXPECT_EQ(textOf(rowOf(hall, 31), "txtStates"), g_getText("train_status10"));
    // The first row is the template of the others: the last reply's colour and texts are gone.
    EXPECT_EQ(hall->listView->getItem(0), rowOf(hall, 31));
    for (eng::ui::Widget* row : hall->listView->getItems()) {
        EXPECT_EQ(g_layoutChild<eng::ui::Text>(row, "txtStates")->getColor(), eng::Color3B(255, 255, 255));
        EXPECT_EQ(textOf(row, "txtTime"), "00:00:00");
        EXPECT_EQ(textOf(row, "txtExp"), "0");
    }
    driver.frame();
    ASSERT_TRUE(roundTrip("train_swordman.list", 2));
    EXPECT_EQ(textOf(rowOf(hall, 31), "txtStates"), g_getText("train_status20"));
    // The rebuild cleared the earlier ticks, so the collect request carries 32 alone. If old
    // choices were kept, 31 and 34 would turn up in it again.
    tick(hall, 32);
    ASSERT_TRUE(driver.tapWidget(hall->getButton));
    ASSERT_TRUE(roundTrip("train_swordman.get_exp"));
    EXPECT_EQ(requests("train_swordman.get_exp")[0]->getUtfString("sw_ids"), "32");
    driver.frame();
    ASSERT_TRUE(roundTrip("train_swordman.list", 3));
}

TEST_F(TrainingTest, AnErrorReplyToCollectKeepsTheList) {
    connectWithIdleList();
    answer("train_swordman.get_exp", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "nothing earned"); });
    HeroTrain* hall = openHall();
    ASSERT_TRUE(roundTrip("train_swordman.list"));
    tick(hall, 32);
    ASSERT_TRUE(driver.tapWidget(hall->getButton));
    ASSERT_TRUE(roundTrip("train_swordman.get_exp"));
    EXPECT_EQ(popupText(), "nothing earned");
    EXPECT_TRUE(tickOf(rowOf(hall, 32))->isSelected());
    // Gives the hall time to send a second list request before the count shows that it did not.
    // Counting at once could pass merely because the request had not gone out yet.
    driver.advance(1.0);
    EXPECT_EQ(requests("train_swordman.list").size(), 1u);
}

// One hour for three heroes costs 50 * 3 = 150. The slider stands at 0 although the box says 1,
// because position 0 already means one hour.
TEST_F(TrainingTest, TheStartScreenShowsOneHourOfTheNormalKind) {
    TrainStart* s = openStart("31,32,34");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(column(s, "txtLevel"), (std::vector<std::string>{"10", "30", "2"}));
    EXPECT_EQ(column(s, "txtExp"), (std::vector<std::string>{"1250", "2050", "1042"}));
    EXPECT_EQ(column(s, "txtCrop"), (std::vector<std::string>{"50", "50", "50"}));
    EXPECT_EQ(s->normalTotal->getString(), "150");
    EXPECT_EQ(s->hoursBox->getText(), "1");
    EXPECT_EQ(s->slider->getPercent(), 0);
    EXPECT_TRUE(s->normalBox->isSelected());
    EXPECT_FALSE(s->highBox->isSelected());
}

// The steps run on one screen and each starts from what the previous one left, so their order
// matters. Figures come from hours times rate: 7 normal hours give 1250 * 7 = 8750 and 1042 * 7 =
// 7294, at 7 * 50 = 350 for each hero and 700 together.
TEST_F(TrainingTest, KindsSliderAndBoxSetHoursExperienceAndPrices) {
    TrainStart* s = openStart("31,34");
    struct Step {
        bool high;
        int percent;             // -1: typed instead
        const char* typed;
        const char* box;
        int slider;
        std::vector<std::string> exp;
        std::vector<std::string> crop;
        const char* total;
    };
    // A typed number over the limit is also corrected in the box: 15 becomes "12". Dragging leaves
    // the ball where it was put, so 5% stays at 5 and is not snapped to the hour's own position.
    const Step steps[] = {
        {false, 100, "", "12", 100, {"15000", "12504"}, {"600", "600"}, "1200"},
        {false, 5, "", "1", 5, {"1250", "1042"}, {"50", "50"}, "100"},
        {false, -1, "15", "12", 100, {"15000", "12504"}, {"600", "600"}, "1200"},
        {false, -1, "7", "7", 58, {"8750", "7294"}, {"350", "350"}, "700"},
        {true, 100, "", "24", 100, {"36000", "30009"}, {"1920", "1920"}, "3840"},
        {true, -1, "30", "24", 100, {"36000", "30009"}, {"1920", "1920"}, "3840"},
        // level 2, 5 high hours: the slider's order and the box's differ by 1.
        {true, 21, "", "5", 21, {"7500", "6252"}, {"400", "400"}, "800"},
        {true, -1, "5", "5", 20, {"7500", "6251"}, {"400", "400"}, "800"},
        {true, -1, "0", "0", 0, {"0", "0"}, {"0", "0"}, "0"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(testing::Message() << (st.high ? "high " : "normal ") << st.percent << " " << st.typed);
        // The box is tapped only when the kind really changes. Tapping the one already ticked
        // would switch to the other kind.
        if (st.high != s->isHigh()) {
            ASSERT_TRUE(driver.tapWidget(st.high ? s->highBox : s->normalBox));
        }
        if (st.percent >= 0)
            slide(s, st.percent);
        else
            type(s, st.typed);
        // Typing 5 high hours puts the slider at 20, and 20% of 24 would round down to 4. The box
        // must still say 5, so moving the slider after an edit must not feed its position back
        // into the hours.
        EXPECT_EQ(s->hoursBox->getText(), st.box);
        EXPECT_EQ(s->slider->getPercent(), st.slider);
        EXPECT_EQ(column(s, "txtExp"), st.exp);
        EXPECT_EQ(column(s, "txtCrop"), st.crop);
        EXPECT_EQ((st.high ? s->highTotal : s->normalTotal)->getString(), st.total);
    }
}

TEST_F(TrainingTest, SwitchingTheKindZeroesTheOtherTotalAndResetsTheHours) {
    TrainStart* s = openStart("31,32,34");
    ASSERT_TRUE(driver.tapWidget(s->highBox));
    EXPECT_TRUE(s->highBox->isSelected());
    EXPECT_FALSE(s->normalBox->isSelected());
    EXPECT_EQ(s->normalTotal->getString(), "0");
    EXPECT_EQ(s->highTotal->getString(), "240");
    EXPECT_EQ(column(s, "txtExp"), (std::vector<std::string>{"1500", "2460", "1250"}));
    // Moves away from the default to 12 hours, so that the return to "1" and position 0 after the
    // next switch is a real reset.
    slide(s, 50);
    // Unticking the ticked box ticks the other.
    ASSERT_TRUE(driver.tapWidget(s->highBox));
    EXPECT_TRUE(s->normalBox->isSelected());
    EXPECT_EQ(s->highTotal->getString(), "0");
    EXPECT_EQ(s->normalTotal->getString(), "150");
    EXPECT_EQ(s->hoursBox->getText(), "1");
    EXPECT_EQ(s->slider->getPercent(), 0);
}

TEST_F(TrainingTest, AnEditEndedWithoutReturnIsWhatIsShownSentAndPaid) {
    connectWithIdleList();
    answer("train_swordman.begin_train", nullptr);
    HeroTrain* hall = openHall();
    ASSERT_TRUE(roundTrip("train_swordman.list"));
    tick(hall, 31);
    tick(hall, 34);
    ASSERT_TRUE(driver.tapWidget(hall->trainButton));
    TrainStart* s = startScreen();
    ASSERT_NE(s, nullptr);
    // A successful start takes the screen off the stage. This reference keeps the object alive so
    // that s can still be examined afterwards.
    eng::RefPtr<TrainStart> keep(s);
    ASSERT_TRUE(driver.tapWidget(s->highBox));
    // Nine high hours for two heroes cost 9 * 80 * 2 = 1440. Level 2 earns 1042 * 9 * 1.2 =
    // 11253.6, shown as 11253. The same hours must then appear in the request and in the silver
    // taken off.
    type(s, "9", false);
    EXPECT_EQ(s->highTotal->getString(), "1440");
    EXPECT_EQ(column(s, "txtExp"), (std::vector<std::string>{"13500", "11253"}));
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    ASSERT_TRUE(roundTrip("train_swordman.begin_train"));
    sfs::SFSObjectPtr sent = requests("train_swordman.begin_train")[0];
    EXPECT_EQ(sent->getUtfString("sw_ids"), "31,34");
    EXPECT_EQ(sent->getInt("times"), 9);
    EXPECT_TRUE(sent->getBool("if_high"));
    EXPECT_EQ(UserInfo::getInstance()->silver, 100000 - 1440);
    EXPECT_EQ(UserInfo::getInstance()->copper, 100000);
    EXPECT_FALSE(onStage(s));
    // The hall was rebuilt and asks for its list again.
    EXPECT_FALSE(tickOf(rowOf(hall, 31))->isSelected());
    driver.frame();
    ASSERT_TRUE(roundTrip("train_swordman.list", 2));
}

// A normal price from the client parameters at the lowest edge: the total paid is negated wide.
TEST_F(TrainingTest, ATotalAtTheLowestEdgeIsPaidInRange) {
    connect();
    UserInfo::getInstance()->client_params = "600,1,1800,-2147483648,80,1";
    answer("train_swordman.begin_train", nullptr);
    TrainStart* s = openStart("31");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->normalTotal->getString(), "-2147483648");
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    ASSERT_TRUE(roundTrip("train_swordman.begin_train"));
    // Taking off a price of -2147483648 means adding 2147483648. With the 100000 already there the
    // sum passes the int range, so it is held at INT_MAX instead of wrapping to a negative amount.
    EXPECT_EQ(UserInfo::getInstance()->copper, INT_MAX);
}

// The price comes off on success, not on sending: after the error the copper is untouched, and the
// screen stays open with 4 hours and 4 * 50 = 200, ready for another try.
TEST_F(TrainingTest, HoursBelowOneAreRefusedAndAnErrorKeepsTheChoice) {
    connect();
    answer("train_swordman.begin_train", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no copper"); });
    TrainStart* s = openStart("32");
    type(s, "0");
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    EXPECT_EQ(popupText(), g_getText("train_hours_err"));
    driver.advance(3.0);
    EXPECT_TRUE(requests("train_swordman.begin_train").empty());
    type(s, "4");
    ASSERT_TRUE(driver.tapWidget(s->confirmButton));
    ASSERT_TRUE(roundTrip("train_swordman.begin_train"));
    EXPECT_EQ(requests("train_swordman.begin_train")[0]->getInt("times"), 4);
    EXPECT_FALSE(requests("train_swordman.begin_train")[0]->getBool("if_high"));
    EXPECT_EQ(popupText(), "no copper");
    EXPECT_EQ(UserInfo::getInstance()->copper, 100000);
    EXPECT_TRUE(onStage(s));
    EXPECT_EQ(s->hoursBox->getText(), "4");
    EXPECT_EQ(s->normalTotal->getString(), "200");
}

// Adds a small catalogue of swordmen and a soul balance to the training setup. The exchange takes
// its names from this catalogue, so an id missing here cannot be offered.
class HeroExchangeTest : public TrainingTest {
protected:
    void SetUp() override {
        TrainingTest::SetUp();
        for (const auto& t : {std::pair{3, "Guan"}, std::pair{5, "Zhang"}, std::pair{17, "Zhao"}}) {
            auto s = std::make_shared<Swordman>();
            s->id = t.first;
            s->name = t.second;
            DataCacheManager::getInstance()->swordmanMap[t.first] = s;
        }
        UserInfo::getInstance()->soul = 1000;
    }
    // Must run before openExchange(), whose frame sends the request. The ids are captured by value
    // because the answer is built later, when the reference passed in may no longer be valid.
    void offer(const std::string& ids) {
        answer("user_swordman.exchange_base", [ids](sfs::SFSObjectPtr& p) {
            p->putInt("need_soul", 200);
            p->putInt("open_day", 12);
            p->putUtfString("base_ids", ids);
            p->putUtfString("txt1", "first");
            p->putUtfString("txt2", "second");
        });
    }
    ExchangeHero* openExchange() {
        runMainScene();
        ExchangeHero* s = ExchangeHero::create();
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    ChooseBox* chooser(ExchangeHero* s) const {
        for (eng::Node* n : s->getChildren())
            if (auto* c = dynamic_cast<ChooseBox*>(n)) return c;
        return nullptr;
    }
    // Goes the player's way through the chooser: open it, tap the hero's row, confirm. The rows
    // carry the hero's id as their tag. An id that is not offered taps nothing, and the
    // confirmation then reports the default key.
    void choose(ExchangeHero* s, int id) {
        ASSERT_TRUE(driver.tapWidget(s->chooseButton));
        driver.frame();
        ChooseBox* c = chooser(s);
        ASSERT_NE(c, nullptr);
        for (eng::ui::Widget* row : c->itemList->getItems())
            if (row->getTag() == id) {
                ASSERT_TRUE(driver.tapWidget(row));
            }
        ASSERT_TRUE(driver.tapWidget(c->confirmButton));
        driver.frame();
    }
};

TEST_F(HeroExchangeTest, TheOfferIsOrderedByIdAndNamedFromTheCatalogue) {
    connect();
    offer("3,17,5,44,x,");
    ExchangeHero* s = openExchange();
    ASSERT_TRUE(roundTrip("user_swordman.exchange_base"));
    // Of "3,17,5,44,x," three entries remain: 44 is not in the catalogue, "x" is no number and the
    // last piece is empty. The map sorts by id, so 5 comes before 17 in the chooser too.
    EXPECT_EQ(s->offered, (std::map<int, std::string>{{3, "Guan"}, {5, "Zhang"}, {17, "Zhao"}}));
    EXPECT_EQ(s->price, 200);
    EXPECT_EQ(s->dayText->getString(), "12");
    EXPECT_EQ(s->soulText->getString(), "1000");
    EXPECT_EQ(s->text1->getString(), "first");
    EXPECT_EQ(s->text2->getString(), "second");
    ASSERT_TRUE(driver.tapWidget(s->chooseButton));
    driver.frame();
    ChooseBox* c = chooser(s);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getLocalZOrder(), ExchangeHero::kChooserZOrder);
    std::vector<std::string> names;
    for (eng::ui::Widget* row : c->itemList->getItems())
        if (row->isVisible()) names.push_back(g_layoutChild<eng::ui::Text>(row, "txtItem")->getString());
    EXPECT_EQ(names, (std::vector<std::string>{"Guan", "Zhang", "Zhao"}));
    // Confirmed untouched, the chooser reports key 1, which is no hero of the offer.
    ASSERT_TRUE(driver.tapWidget(c->confirmButton));
    driver.frame();
    EXPECT_EQ(s->chosenId, 0);
}

// The refusal comes before the question: there is a message but no confirmation box, and so no way
// on to a request.
TEST_F(HeroExchangeTest, NothingIsSentBeforeAHeroIsChosen) {
    connect();
    offer("3,5");
    ExchangeHero* s = openExchange();
    ASSERT_TRUE(roundTrip("user_swordman.exchange_base"));
    ASSERT_TRUE(driver.tapWidget(s->changeButton));
    EXPECT_EQ(popupText(), g_getText("change_hero_none"));
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_TRUE(requests("user_swordman.confirm_exchange").empty());
}

TEST_F(HeroExchangeTest, TwoExchangesLowerTheSoulPointsByTwiceThePrice) {
    connect();
    offer("3,17,5");
    answer("user_swordman.confirm_exchange", nullptr);
    ExchangeHero* s = openExchange();
    ASSERT_TRUE(roundTrip("user_swordman.exchange_base"));
    choose(s, 17);
    EXPECT_EQ(s->chosenId, 17);
    EXPECT_EQ(s->heroText->getString(), "Zhao");
    // The second round goes without a new choice, so the chosen hero must outlast a successful
    // exchange. The soul points go 1000, 800, 600, and the screen stays open throughout.
    for (size_t n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(driver.tapWidget(s->changeButton));
        driver.frame();
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("sure_change_hero"), {"Zhao"}));
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip("user_swordman.confirm_exchange", n));
        EXPECT_EQ(requests("user_swordman.confirm_exchange")[n - 1]->getInt("id"), 17);
        EXPECT_EQ(popupText(), g_formatString(g_getText("success_change_hero"), {"Zhao"}));
        driver.advance(3.0);
    }
    EXPECT_EQ(UserInfo::getInstance()->soul, 600);
    EXPECT_EQ(s->soulText->getString(), "600");
    EXPECT_TRUE(onStage(s));
}

// A price at the lowest edge of the range: the soul points are lowered by it wide.
TEST_F(HeroExchangeTest, APriceAtTheLowestEdgeKeepsTheSoulPointsInRange) {
    connect();
    // Answered by hand because offer() fixes the price at 200. The day and both texts are left
    // out, so the screen must also cope with a reply that lacks them.
    answer("user_swordman.exchange_base", [](sfs::SFSObjectPtr& p) {
        p->putInt("need_soul", INT_MIN);
        p->putUtfString("base_ids", "3");
    });
    answer("user_swordman.confirm_exchange", nullptr);
    ExchangeHero* s = openExchange();
    ASSERT_TRUE(roundTrip("user_swordman.exchange_base"));
    choose(s, 3);
    ASSERT_TRUE(driver.tapWidget(s->changeButton));
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("user_swordman.confirm_exchange"));
    // 1000 minus INT_MIN is 2147484648, which is above INT_MAX. The result is held at that limit,
    // and the label has to show the held value too.
    EXPECT_EQ(UserInfo::getInstance()->soul, INT_MAX);
    EXPECT_EQ(s->soulText->getString(), "2147483647");
}

TEST_F(HeroExchangeTest, ErrorRepliesChangeNothing) {
    connect();
    answer("user_swordman.exchange_base", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "closed"); });
    ExchangeHero* s = openExchange();
    ASSERT_TRUE(roundTrip("user_swordman.exchange_base"));
    EXPECT_EQ(popupText(), "closed");
    EXPECT_TRUE(s->offered.empty());
    driver.advance(3.0);
    answer("user_swordman.confirm_exchange", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "few souls"); });
    // The server's answer is still the error, so a good offer is passed straight to the callback.
    // This gives the second half a hero to choose without another request.
    VariantMap reply;
    reply["cmd"] = std::string("user_swordman.exchange_base");
    VariantMap params;
    params["base_ids"] = std::string("3");
    params["need_soul"] = 200;
    reply["params"] = params;
    EXPECT_TRUE(s->exchangeBaseCallBack(&reply));
    choose(s, 3);
    ASSERT_TRUE(driver.tapWidget(s->changeButton));
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("user_swordman.confirm_exchange"));
    EXPECT_EQ(popupText(), "few souls");
    // The refused exchange leaves the full 1000: the soul points are lowered by a successful
    // reply, not by the confirmation tap.
    EXPECT_EQ(UserInfo::getInstance()->soul, 1000);
}

}  // namespace
