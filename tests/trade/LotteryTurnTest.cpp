// The lottery wheel on the main menu against the loopback game server: charging the power bar with
// a held start button, the turn's angle, the three ways of paying, the replies and their refusals.
#include "tests/dialogs/DialogTestSupport.h"

#include <cmath>

#include "platform/engine/Sprite.h"
#include "trade/LotteryTurn.h"
#include "ui/ViewInfo.h"

using namespace dialogs_test;

namespace {

// Prize entry i: a prop picture 100 + i with the quantity i + 1, so each slot names its entry.
sfs::SFSArrayPtr prizes(int count) {
    // Returns a fresh list on each call, so a test can edit its entries without touching another
    // test's. A count of 0 gives an empty list.
    auto list = sfs::SFSArray::newInstance();
    for (int i = 0; i < count; ++i) {
        auto e = sfs::SFSObject::newInstance();
        e->putInt("type", 10);
        e->putInt("id", 100 + i);
        // The quantity is sent as text here, while the rewards in a play reply send it as an int.
        e->putUtfString("quantity", std::to_string(i + 1));
        list->addSFSObject(e);
    }
    return list;
}

// Fixture for a wheel on a running main scene with a connected player. UserInfo and
// DataCacheManager are singletons, so gold, silver and beans outlive a single wheel. Tests that
// open several wheels in a loop must restock what they compare and count requests from the start
// of the test.
class LotteryTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Sizes for the pictures the wheel may load, registered before any wheel is created.
        const std::pair<const char*, std::pair<int, int>> pictures[] = {
            {"new/menu/lotteryturn/lottery_bg.png", {460, 450}},
            {"new/menu/lotteryturn/lottery_turn1.png", {40, 200}},
            {"new/menu/lotteryturn/lottery_start.png", {120, 120}},
            {"new/menu/lotteryturn/lotterySlider.png", {400, 30}},
            {"new/menu/lotteryturn/lotteryProgress.png", {400, 30}},
            {"new/menu/lotteryturn/bean.png", {40, 40}},
            {"new/menu/other/lotteryturn.png", {300, 60}},
            {"new/public/goldnull.png", {40, 40}},
            {"new/public/silvernull.png", {40, 40}},
            {"new/gui/selected01.png", {40, 40}},
            {"new/gui/selected02.png", {40, 40}},
            {"new/public/probablity.png", {500, 100}},
        };
        for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
        // One picture for each id that prizes(24) hands out, 100 to 123. The width of 100 is what
        // the scale check of 0.5 on the first prize is based on.
        for (int i = 0; i < 24; ++i) picture("new/pic/prop/" + std::to_string(100 + i) + ".png", 100, 100);
        menu = runMainScene();
        connect();
        // Balances that the payment checks count from: a gold turn takes 20 and leaves 480, a
        // silver turn takes 50 and leaves 750.
        user()->gold = 500;
        user()->silver = 800;
        awards = prizes(24);
        // The handler captures the fixture and reads awards when it runs, so a test can replace or
        // edit the list as long as it does so before open().
        answer("activity.lucky_awards", [this](sfs::SFSObjectPtr& p) { p->putSFSArray("giftArray", awards); });
    }
    static UserInfo* user() { return UserInfo::getInstance(); }
    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }

    // Call this before open(): the wheel picks its starting box from the stock, beans if there are
    // some and gold otherwise.
    void ownBeans(int count) {
        auto stack = std::make_shared<UserPro>();
        stack->record_id = 77;
        stack->prop_id = LotteryTurn::kBeanPropId;
        stack->count = count;
        cache()->addToUserPropertys(stack);
    }
    int beans() const {
        auto stack = cache()->getUserPropertyByProId(LotteryTurn::kBeanPropId);
        // -1 means there is no stack at all, which keeps it apart from a stack whose count is 0.
        return stack ? stack->count : -1;
    }

    // The wheel as the main menu opens it, its prize list in.
    LotteryTurn* open() {
        auto* w = LotteryTurn::create();
        menu->addChild(w, 2000);
        driver.frame();
        // EXPECT rather than ASSERT, because a googletest ASSERT returns without a value and
        // cannot be used in a function that returns a pointer.
        EXPECT_TRUE(roundTrip("activity.lucky_awards"));
        return w;
    }
    // A play reply with that slot, a gold reward and the summary text.
    void answerPlay(int result, const std::string& message = "-") {
        // Result and message are captured by value because the handler runs after this call has
        // returned. The default "-" leaves the message key out, while an empty string sends the
        // key with no text, so both forms can be tested. The reward is included even when a
        // message refuses the turn.
        answer("activity.lucky_play", [result, message](sfs::SFSObjectPtr& p) {
            if (message != "-") p->putUtfString("message", message);
            p->putInt("result", result);
            auto reward = sfs::SFSObject::newInstance();
            reward->putInt("type", 30);
            reward->putInt("id", 960);
            reward->putInt("quantity", 100);
            auto list = sfs::SFSArray::newInstance();
            list->addSFSObject(reward);
            p->putSFSArray("giftArray", list);
            p->putUtfString("gifts", "获得金币100");
        });
    }

    static Vec2 centreOf(eng::Node* n) {
        const eng::Size& s = n->getContentSize();
        // The middle is taken in the node's own coordinates and then converted, so the touch lands
        // on the button wherever its parents are placed.
        return n->convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
    }
    // Holds the start button for that many frames: one charging run each.
    void hold(LotteryTurn* w, int runs) {
        // The touch stays down on return. The caller has to end it with release(), which may send
        // a play, or with touchCancel, which sends none.
        driver.touchDown(centreOf(w->startButton));
        driver.advanceFrames(runs);
    }
    void release(LotteryTurn* w) { driver.touchUp(centreOf(w->startButton)); }
    // A charged release the server leaves unanswered for now.
    void playUnanswered(LotteryTurn* w, int runs, size_t nth = 1) {
        hold(w, runs);
        release(w);
        // nth is the total number of play requests since the test began, not since the last turn,
        // so a second turn in the same test passes 2. A failing ASSERT here leaves only this
        // helper and the test goes on.
        ASSERT_TRUE(pumpUntil([&] { return requests("activity.lucky_play").size() == nth; }));
        ASSERT_EQ(w->state(), LotteryTurn::State::WAITING);
    }
    // The reply of a request no screen waits for, as the one-second timer asks it, reaching the
    // pending slot with the clock standing.
    void foreignReply() {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("has_award", 0);
        ASSERT_TRUE(server->push(userId, "task.if_has_task_award", p));
        // Waits for the overlay to go, which shows that the reply was handled before the caller
        // checks that the wheel is still waiting.
        ASSERT_TRUE(pumpUntil([&] { return !scene()->getChildByTag(kWaitingLayerTag); }));
    }
    // A play reply sent by the server now, the clock standing.
    void playReply(int result, int goldWon) {
        // Returns as soon as the message is pushed. The caller pumps until the state changes, and
        // can push two replies in a row to test their order.
        auto p = sfs::SFSObject::newInstance();
        p->putInt("result", result);
        auto reward = sfs::SFSObject::newInstance();
        reward->putInt("type", 30);
        reward->putInt("id", 960);
        reward->putInt("quantity", goldWon);
        auto list = sfs::SFSArray::newInstance();
        list->addSFSObject(reward);
        p->putSFSArray("giftArray", list);
        p->putUtfString("gifts", "获得金币" + std::to_string(goldWon));
        ASSERT_TRUE(server->push(userId, "activity.lucky_play", p));
    }
    // Taps a shown pop-up away, as the player does before the next turn.
    void dismissPopup() {
        // Does nothing when no pop-up is shown, so it can be called after a turn whatever its
        // outcome.
        if (popup()) {
            driver.tapAt(Vec2(20, 20));
            driver.frame();
        }
        ASSERT_FALSE(popup());
    }
    // A charged release whose play reply has been handled.
    void play(LotteryTurn* w, int runs, size_t nth = 1) {
        // Needs answerPlay() beforehand, since it waits for the nth reply. It returns when the
        // turn has just begun or been refused; rewards are still to come until the clock is
        // advanced past 15 seconds.
        hold(w, runs);
        release(w);
        ASSERT_TRUE(roundTrip("activity.lucky_play", nth));
    }

    // The idle controls: start and close buttons shown, boxes taking touches.
    static void expectControlsBack(LotteryTurn* w) {
        EXPECT_EQ(w->state(), LotteryTurn::State::IDLE);
        EXPECT_TRUE(w->startButton->isVisible());
        EXPECT_TRUE(w->closeButton->isVisible());
        for (auto* box : {w->beanBox, w->goldBox, w->silverBox}) EXPECT_TRUE(box->isTouchEnabled());
    }
    // The tags of the quantity labels on the wheel face, slot by slot (-1: empty slot).
    std::vector<int> shownEntries(LotteryTurn* w) const {
        std::vector<int> out;
        for (int s = 0; s < LotteryTurn::kSlots; ++s) {
            eng::Node* label = driver.find("quantity" + std::to_string(s), w->wheelFace);
            // A label's tag is the prize id, which prizes() sets to 100 + i, so taking 100 off
            // gives the entry: tag 112 on slot 0 means entry 12, the first of the silver set.
            out.push_back(label ? label->getTag() - 100 : -1);
        }
        return out;
    }
    static std::vector<int> entries(int first, int count = 12) {
        // Slots past count stay at -1, the same mark shownEntries() uses for an empty slot, so the
        // two vectors compare directly.
        std::vector<int> v(12, -1);
        for (int i = 0; i < count; ++i) v[i] = first + i;
        return v;
    }

    TopMenu* menu = nullptr;
    // The list served to each wheel that asks for prizes.
    sfs::SFSArrayPtr awards;
};

// ---- charging ----

TEST_F(LotteryTest, AShortHoldShowsTheHintSendsNothingAndBringsTheControlsBack) {
    // 20 is the longest hold that still counts as too short; 21 runs are the first to fill the bar
    // and allow a turn.
    for (int runs : {1, 20}) {
        SCOPED_TRACE(runs);
        LotteryTurn* w = open();
        hold(w, runs);
        EXPECT_EQ(w->holdCounter, runs);
        EXPECT_EQ(w->powerBar->getPercent(), 0);
        release(w);
        EXPECT_EQ(popupText(), g_getText("lottery_introduce"));
        // The hint closes by itself within this time, unlike the reward pop-up, which stays until
        // it is tapped away.
        driver.advance(2.5);
        EXPECT_FALSE(popup());
        EXPECT_TRUE(requests("activity.lucky_play").empty());
        expectControlsBack(w);
        w->removeFromParent();
    }
}

// The counter rises by one per frame and stops at 300, so 450 frames still read 300 and 100
// percent. The percentage is a third of the counter, cut to a whole number: 22 gives 7.
TEST_F(LotteryTest, TheBarFollowsTheChargingRunsAndStopsAtThreeHundred) {
    const struct {
        int runs, counter, percent;
    } cases[] = {{21, 21, 7}, {22, 22, 7}, {150, 150, 50}, {300, 300, 100}, {450, 300, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runs);
        LotteryTurn* w = open();
        hold(w, c.runs);
        EXPECT_EQ(w->holdCounter, c.counter);
        EXPECT_EQ(w->powerBar->getPercent(), c.percent);
        EXPECT_EQ(w->state(), LotteryTurn::State::CHARGING);
        // Cancelling rather than releasing ends the hold without sending a play, so each case
        // starts with no turn pending.
        driver.touchCancel(centreOf(w->startButton));
        w->removeFromParent();
    }
}

TEST_F(LotteryTest, ACancelledTouchStopsTheTimerWithTheBarAtOnePercent) {
    LotteryTurn* w = open();
    hold(w, 60);
    driver.touchCancel(centreOf(w->startButton));
    EXPECT_EQ(w->powerBar->getPercent(), 1);
    // Another 60 frames would take the counter to 120 if the timer were still running.
    driver.advanceFrames(60);
    EXPECT_EQ(w->holdCounter, 60);
    EXPECT_TRUE(requests("activity.lucky_play").empty());
    expectControlsBack(w);
}

// Up to 20 runs the bar stays empty, then it jumps to a third of the runs, rounded down: 21 gives
// 7, 24 gives 8 and 299 gives 99, so only the full 300 reaches 100.
TEST_F(LotteryTest, TheBarPercentAsAFunctionOfTheRuns) {
    const std::pair<int, int> cases[] = {{0, 0}, {20, 0}, {21, 7}, {22, 7}, {24, 8}, {299, 99}, {300, 100}};
    for (const auto& c : cases) EXPECT_EQ(g_lotteryBarPercent(c.first), c.second) << c.first;
}

// ---- the turn's angle ----

// Clockwise degrees from the top of the direction from the wheel's centre to the slot.
double slotBearing(int slot) {
    // The centre is the mean of the slot positions, so the expected bearing comes from the table
    // alone and not from the angle formula under test.
    const auto& t = LotteryTurn::slotPositionTable();
    Vec2 centre;
    for (const Vec2& p : t) centre = centre + p;
    centre = centre * (1.f / static_cast<float>(t.size()));
    // With x passed first, atan2 measures clockwise from straight up: a slot directly to the right
    // gives 90, one directly to the left gives -90, which the next line turns into 270.
    double deg = std::atan2(t[slot].x - centre.x, t[slot].y - centre.y) * 180.0 / M_PI;
    return deg < 0 ? deg + 360 : deg;
}

TEST(LotteryAngle, EveryResultRestsOnItsSlotAfterTheFullTurnsFromAnyEarlierRotation) {
    // 21 is the shortest valid hold and 300 the longest. 99 and 100 lie on either side of a
    // whole-number division: 99 / 10 + 1 is 10 full turns, 100 / 10 + 1 is 11.
    for (int holdCount : {21, 99, 100, 300}) {
        float rotation = 0;  // the pointer keeps what earlier turns left
        std::vector<int> results;
        for (int r = 1; r <= 12; ++r) results.push_back(r);
        // Going up and then down makes the pointer move on to both higher and lower results, and
        // the repeated 12 covers landing on the slot it already rests on.
        for (int r = 12; r >= 1; --r) results.push_back(r);
        for (int result : results) {
            SCOPED_TRACE(testing::Message() << "hold " << holdCount << " result " << result << " from " << rotation);
            const int angle = g_lotteryTurnAngle(result, rotation, holdCount);
            // At least the full turns, at most two more. For hold 21 the range is 1080 up to 1800;
            // result 12 from rotation 0 gives 30 x (12 + 10) + 1080 = 1740.
            EXPECT_GE(angle, 360 * (holdCount / 10 + 1));
            EXPECT_LT(angle, 360 * (holdCount / 10 + 2) + 360);
            // Float holds whole numbers exactly up to 16,777,216. 24 turns of less than 11,880
            // degrees stay below 286,000, so the sum gathers no rounding error.
            rotation += static_cast<float>(angle);
            const double rest = std::fmod(static_cast<double>(rotation), 360.0);
            double off = std::fabs(rest - slotBearing(result - 1));
            // Measures the shorter way round: a rest at 359 against a bearing of 1 differs by 358
            // one way and 2 the other.
            off = std::min(off, 360 - off);
            // Slots are 30 degrees apart, so a tolerance of 5 allows for uneven table positions
            // but cannot accept a neighbouring slot.
            EXPECT_LT(off, 5.0) << "rests at " << rest;
        }
    }
    // Result 1 is 30 degrees left of the top, result 2 the top.
    EXPECT_EQ(g_lotteryTurnAngle(1, 0, 21) % 360, 330);
    EXPECT_EQ(g_lotteryTurnAngle(2, 0, 21) % 360, 0);
}

TEST_F(LotteryTest, ATurnRotatesThePointerForFifteenSecondsAndTheNextStartsWhereItStopped) {
    ownBeans(5);
    LotteryTurn* w = open();
    answerPlay(5);
    play(w, 99);
    EXPECT_EQ(w->state(), LotteryTurn::State::TURNING);
    driver.advance(7.5);
    const float mid = w->pointer->getRotation();
    // 30 x (5 + 10) + 360 x (99 / 10 + 1) = 4050, which rests at 90 degrees, a quarter turn past
    // result 2 at the top.
    const int angle = g_lotteryTurnAngle(5, 0, 99);
    EXPECT_GT(mid, 0);
    EXPECT_LT(mid, angle);
    driver.advance(7.6);
    EXPECT_FLOAT_EQ(w->pointer->getRotation(), static_cast<float>(angle));
    expectControlsBack(w);

    dismissPopup();
    answerPlay(8);
    play(w, 30, 2);
    driver.advance(15.1);
    // The second angle is computed from the rotation the first turn left, then added to it; the
    // pointer is not set back to 0 between turns.
    EXPECT_FLOAT_EQ(w->pointer->getRotation(), static_cast<float>(angle + g_lotteryTurnAngle(8, angle, 30)));
}

// ---- payments ----

TEST_F(LotteryTest, OneBoxIsAlwaysSelectedAndChoosesThePrizeSet) {
    LotteryTurn* w = open();  // no prop 415: gold
    EXPECT_TRUE(w->goldBox->isSelected());
    EXPECT_EQ(w->beanCount->getString(), "1/0");
    EXPECT_EQ(shownEntries(w), entries(0));
    // Beans and gold show entries 0 to 11, silver 12 to 23. Silver is tapped twice in a row
    // because a second tap on a selected box must not clear it. The bean box can be chosen even
    // with no beans owned.
    const struct {
        eng::ui::CheckBox* box;
        int first;
    } steps[] = {{w->silverBox, 12}, {w->silverBox, 12}, {w->goldBox, 0}, {w->silverBox, 12}, {w->beanBox, 0}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.box->getName());
        ASSERT_TRUE(driver.tapWidget(s.box));
        for (auto* b : {w->beanBox, w->goldBox, w->silverBox}) EXPECT_EQ(b->isSelected(), b == s.box) << b->getName();
        EXPECT_EQ(shownEntries(w), entries(s.first));
    }
    auto* first = dynamic_cast<eng::Sprite*>(driver.find("prize0", w->wheelFace));
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->getScale(), 0.5f);  // 50 wide
    EXPECT_EQ(first->getPosition(), LotteryTurn::slotPositionTable()[0]);
}

TEST_F(LotteryTest, EachPaymentSendsItsConsumeAndIsTakenLocallyOnAcceptance) {
    // A turn costs one bean, 20 gold or 50 silver, and the other two stocks must stay as they
    // were. In the count text the 1 is the price and the second number is what is left.
    const struct {
        const char* box;
        int consume, gold, silver, beans;
        const char* count;
    } cases[] = {
        {"beanBox", 3, 500, 800, 2, "1/2"},
        {"goldBox", 2, 480, 800, 3, "1/3"},
        {"silverBox", 1, 500, 750, 3, "1/3"},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // The stock is shared by all the cases, so what the previous one spent is put back before
        // the next wheel reads it.
        cache()->removeFromUserPropertys(LotteryTurn::kBeanPropId);
        ownBeans(3);
        user()->gold = 500;
        user()->silver = 800;
        LotteryTurn* w = open();
        EXPECT_TRUE(w->beanBox->isSelected());
        EXPECT_EQ(w->beanCount->getString(), "1/3");
        // With beans in stock the bean box starts selected, so only the other two need a tap.
        if (std::string(c.box) != "beanBox") {
            ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Widget>(c.box, w)));
        }
        answerPlay(3);
        play(w, 40, ++n);
        EXPECT_EQ(requests("activity.lucky_play")[n - 1]->getInt("consume"), c.consume);
        // Checked while the wheel is still turning, so the price is gone but the reward of 100
        // gold has not been added yet.
        EXPECT_EQ(user()->gold, c.gold);
        EXPECT_EQ(user()->silver, c.silver);
        EXPECT_EQ(beans(), c.beans);
        EXPECT_EQ(w->beanCount->getString(), c.count);
        w->removeFromParent();
    }
}

TEST_F(LotteryTest, TheLastBeanLeavesTheCacheAndShowsOneOverNought) {
    ownBeans(1);
    LotteryTurn* w = open();
    answerPlay(1);
    play(w, 25);
    // The used-up stack is removed from the cache rather than kept with a count of 0.
    EXPECT_FALSE(cache()->getUserPropertyByProId(LotteryTurn::kBeanPropId));
    EXPECT_EQ(w->beanCount->getString(), "1/0");
}

// ---- replies ----

TEST_F(LotteryTest, ARefusedTurnTakesNothingAndBringsTheControlsBack) {
    ownBeans(2);
    LotteryTurn* w = open();
    // This reply also carries a result and a reward; the message alone has to stop the charge, the
    // turn and the payout.
    answerPlay(4, "今日次数已用完");
    play(w, 120);
    EXPECT_EQ(popupText(), "今日次数已用完");
    EXPECT_EQ(beans(), 2);
    EXPECT_EQ(user()->gold, 500);
    // Longer than a full turn of 15 seconds, so a turn started by mistake would have moved the
    // pointer and paid out.
    driver.advance(16);
    EXPECT_EQ(w->pointer->getRotation(), 0);
    EXPECT_EQ(w->powerBar->getPercent(), 1);
    expectControlsBack(w);
}

TEST_F(LotteryTest, AnUnansweredPlayEndsWithTheSweepChargesNothingAndALateReplyIsIgnored) {
    LotteryTurn* w = open();
    hold(w, 60);
    release(w);  // no answer: the server stays silent
    ASSERT_TRUE(pumpUntil([&] { return requests("activity.lucky_play").size() == 1; }));
    EXPECT_EQ(w->state(), LotteryTurn::State::WAITING);
    // The timer's reply reaches the pending slot and takes the overlay away; the wait goes on.
    foreignReply();
    ASSERT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    driver.frame();
    EXPECT_EQ(w->state(), LotteryTurn::State::WAITING);
    // Uncovered now, the chances button still cannot take the reply slot.
    EXPECT_FALSE(driver.tapWidget(w->chancesButton));
    driver.frame();
    EXPECT_TRUE(requests("help.help_detail").empty());
    EXPECT_EQ(w->state(), LotteryTurn::State::WAITING);
    EXPECT_FALSE(w->startButton->isVisible());

    // The one-second timer sweeps the overlay after 20 s of server time.
    for (int i = 0; i < 20; ++i) user()->globalSchedule(1);
    driver.frame();
    EXPECT_EQ(w->state(), LotteryTurn::State::WAITING) << "not swept yet";
    // Twenty calls leave the wait standing and the twenty-first ends it, so the limit has to be
    // passed, not just reached.
    user()->globalSchedule(1);
    ASSERT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
    driver.frame();
    expectControlsBack(w);
    EXPECT_TRUE(w->chancesButton->isTouchEnabled());
    EXPECT_EQ(w->powerBar->getPercent(), 1);
    EXPECT_EQ(user()->gold, 500);

    // The reply that comes after all that is not a turn.
    auto late = sfs::SFSObject::newInstance();
    late->putInt("result", 3);
    // With no turn waiting, a well-formed result must neither charge 20 gold nor move the pointer.
    push("activity.lucky_play", late);
    driver.advance(16);
    EXPECT_EQ(w->pointer->getRotation(), 0);
    EXPECT_EQ(user()->gold, 500);
    expectControlsBack(w);
}

TEST_F(LotteryTest, AForeignReplyDuringTheWaitLeavesItAndThePlayReplyStillTurns) {
    LotteryTurn* w = open();
    playUnanswered(w, 45);
    foreignReply();
    driver.advanceFrames(5);
    EXPECT_EQ(w->state(), LotteryTurn::State::WAITING);
    EXPECT_EQ(user()->gold, 500);

    playReply(6, 30);
    ASSERT_TRUE(pumpUntil([&] { return w->state() == LotteryTurn::State::TURNING; }));
    // The price is taken when the reply is accepted; the 30 won follow when the pointer stops,
    // giving 510.
    EXPECT_EQ(user()->gold, 480);
    driver.advance(15.1);
    // 30 x (6 - 0 + 10) + 360 x (45 / 10 + 1)
    EXPECT_FLOAT_EQ(w->pointer->getRotation(), 2280.f);
    EXPECT_EQ(user()->gold, 510);
    EXPECT_EQ(popupText(), "获得金币30");
    expectControlsBack(w);
}

TEST_F(LotteryTest, ASecondTurnAfterASweepLetsTheFirstTurnsLateReplyGo) {
    LotteryTurn* w = open();
    playUnanswered(w, 30);
    // 21 timer calls end the first wait without charging it, but its reply is still owed by the
    // server.
    for (int i = 0; i < 21; ++i) user()->globalSchedule(1);
    driver.frame();
    expectControlsBack(w);

    playUnanswered(w, 50, 2);
    // The payloads hold nothing that names their turn, so only the order of arrival tells them
    // apart. The first must be dropped and the second must drive the turn: 500 - 20 + 40 = 520.
    playReply(3, 10);  // the first turn's, late
    playReply(9, 40);  // the second turn's
    ASSERT_TRUE(pumpUntil([&] { return w->state() == LotteryTurn::State::TURNING; }));
    driver.frame();
    EXPECT_EQ(user()->gold, 480) << "one turn charged";
    driver.advance(15.1);
    // 30 x (9 - 0 + 10) + 360 x (50 / 10 + 1)
    EXPECT_FLOAT_EQ(w->pointer->getRotation(), 2730.f);
    EXPECT_EQ(user()->gold, 520);
    EXPECT_EQ(popupText(), "获得金币40");
    expectControlsBack(w);

    // The next turn's reply is its own again.
    dismissPopup();
    playUnanswered(w, 30, 3);
    // If the wheel were still counting on a late reply it would drop this one and stay in WAITING.
    // Gold goes from 520 to 500 as the third turn is charged.
    playReply(1, 5);
    ASSERT_TRUE(pumpUntil([&] { return w->state() == LotteryTurn::State::TURNING; }));
    EXPECT_EQ(user()->gold, 500);
}

TEST_F(LotteryTest, TheRewardsComeAtTheTurnsEndInAPopUpThatStays) {
    LotteryTurn* w = open();
    answerPlay(7);
    play(w, 60);
    EXPECT_EQ(user()->gold, 480);
    EXPECT_FALSE(w->startButton->isVisible());
    EXPECT_FALSE(w->closeButton->isVisible());
    EXPECT_FALSE(w->goldBox->isTouchEnabled());
    // Half a second before the end nothing has been paid or announced; the next advance crosses
    // the 15 second mark.
    driver.advance(14.5);
    EXPECT_EQ(user()->gold, 480);
    EXPECT_FALSE(popup());
    driver.advance(0.6);
    EXPECT_EQ(user()->gold, 580);
    EXPECT_EQ(popupText(), "获得金币100");
    EXPECT_EQ(w->powerBar->getPercent(), 1);
    expectControlsBack(w);
    driver.advance(5);
    EXPECT_EQ(popupText(), "获得金币100");
}

TEST_F(LotteryTest, AnEmptyMessageCountsAsNoneAndTheTurnPlays) {
    LotteryTurn* w = open();
    answerPlay(2, "");
    play(w, 30);
    EXPECT_EQ(w->state(), LotteryTurn::State::TURNING);
    EXPECT_EQ(user()->gold, 480);
    driver.advance(15.1);
    // Result 2 with 30 runs gives 30 x 12 + 360 x 4 = 1800, five whole turns, so the pointer is
    // back at the top.
    EXPECT_EQ(static_cast<int>(w->pointer->getRotation()) % 360, 0);
    expectControlsBack(w);
}

TEST_F(LotteryTest, APlayReplyOffTheWheelStillEndsWithTheControlsBack) {
    size_t n = 0;
    // Just below and just above the valid 1 to 12, a negative value, and one so large that 30
    // times it does not fit in a 32-bit int.
    for (int result : {0, 13, -5, 2000000000}) {
        SCOPED_TRACE(result);
        LotteryTurn* w = open();
        answerPlay(result);
        play(w, 30, ++n);
        driver.advance(15.1);
        const int rest = static_cast<int>(w->pointer->getRotation()) % 360;
        // The slot itself is left open; the pointer only has to stop on a multiple of 30 degrees.
        // The check also holds for a negative rotation, where the remainder is 0 as well.
        EXPECT_EQ(rest % 30, 0);
        expectControlsBack(w);
        dismissPopup();
        w->removeFromParent();
    }
}

TEST_F(LotteryTest, ARefusedPrizeListKeepsTheWheel) {
    LotteryTurn* w = open();
    // The callback is called directly with a reply built by hand, so no second request is needed.
    // It returns true for its own command, even when that carries a refusal, and false for another
    // one.
    eng::VariantMap reply{{"cmd", eng::Variant("activity.lucky_awards")},
                          {"params", eng::Variant(eng::VariantMap{{"message", eng::Variant("活动未开启")}})}};
    EXPECT_TRUE(w->luckyAwardsCallBack(&reply));
    EXPECT_EQ(popupText(), "活动未开启");
    EXPECT_EQ(shownEntries(w), entries(0));
    eng::VariantMap other{{"cmd", eng::Variant("activity.lucky_play")}};
    EXPECT_FALSE(w->luckyAwardsCallBack(&other));
}

TEST_F(LotteryTest, AShortListLeavesSlotsEmptyAndUnknownPrizesShowOnlyTheirQuantity) {
    awards = prizes(5);
    // Type and id for the first three entries. Only the third has a picture to show; the first two
    // must still get their quantity label.
    const std::pair<int, int> odd[] = {{40, 1}, {30, 905}, {30, 950}};
    for (size_t i = 0; i < 3; ++i) {
        auto e = awards->getSFSObject(i);
        e->putInt("type", odd[i].first);
        e->putInt("id", odd[i].second);
    }
    LotteryTurn* w = open();
    std::vector<int> tags;
    for (int s = 0; s < 12; ++s) {
        eng::Node* label = driver.find("quantity" + std::to_string(s), w->wheelFace);
        tags.push_back(label ? label->getTag() : -1);
    }
    // Raw tags here, without taking 100 off, because the replaced ids do not follow the 100 + i
    // pattern. Slots 5 to 11 have no entry.
    EXPECT_EQ(tags, (std::vector<int>{1, 905, 950, 103, 104, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(driver.find("prize0", w->wheelFace));
    EXPECT_FALSE(driver.find("prize1", w->wheelFace));
    auto* silver = dynamic_cast<eng::Sprite*>(driver.find("prize2", w->wheelFace));
    ASSERT_TRUE(silver);
    EXPECT_EQ(silver->getFileName(), "new/public/silvernull.png");
    ASSERT_TRUE(driver.tapWidget(w->silverBox));
    // The silver set starts at entry 12, past the end of a list of five, so every slot must be
    // cleared of the gold set's labels.
    EXPECT_EQ(shownEntries(w), std::vector<int>(12, -1));
}

TEST_F(LotteryTest, TheChancesButtonShowsTheReplyOnTheRunningScene) {
    LotteryTurn* w = open();
    answer("help.help_detail", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("title", "概率说明");
        p->putUtfString("content", "一等奖 1%");
    });
    ASSERT_TRUE(driver.tapWidget(w->chancesButton));
    ASSERT_TRUE(roundTrip("help.help_detail"));
    EXPECT_EQ(requests("help.help_detail")[0]->getInt("id"), 5);
    ViewInfo* view = nullptr;
    // The view is looked for among the scene's own children, because it is added there and not to
    // the wheel.
    for (eng::Node* child : scene()->getChildren())
        if (auto* v = dynamic_cast<ViewInfo*>(child)) view = v;
    ASSERT_TRUE(view);
    EXPECT_EQ(view->getLocalZOrder(), LotteryTurn::kChancesZ);
    EXPECT_EQ(view->titleText->getString(), "概率说明");

    answer("help.help_detail", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "暂无说明"); });
    // The first view has to go before the refused request, or the last loop would find it and
    // could not show that a refusal opens none.
    view->removeFromParent();
    ASSERT_TRUE(driver.tapWidget(w->chancesButton));
    ASSERT_TRUE(roundTrip("help.help_detail", 2));
    EXPECT_EQ(popupText(), "暂无说明");
    for (eng::Node* child : scene()->getChildren()) EXPECT_FALSE(dynamic_cast<ViewInfo*>(child));
}

} // namespace
