// The resource overview as a player opens it from the head bar, against the loopback game server:
// what its "game_user.resource" reply writes (and what a refusal leaves alone), the gold exchange at
// the server's rate, the five use buttons with and without their prop, the boosted recruit output,
// full digits beside the head bar's shortened ones, and the guide step "JZJZ" through the screen.
#include "WorldMapTestSupport.h"

#include <atomic>

#include "core/PlayerRecords.h"
#include "ui/ClippingGuide.h"
#include "ui/InputNumber.h"
#include "ui/MallBuy.h"
#include "worldmap/ResourceLayer.h"

using namespace worldmap_test;

namespace {

// The fixed server clock of the suite. Boost ends are set relative to it, so a boost with 3661
// seconds left ends at kNow + 3661 and its row reads "01:01:01".
constexpr int kNow = 1700000000;

// Each test gets the main scene and a live connection, sets the player's figures and the server's
// answers by hand, then opens the overview through the head bar. The player and the item cache are
// singletons, so a test that loops over cases has to set its starting figures again for each one.
class ResourceLayerTest : public WorldMapTest {
protected:
    // The base set-up runs first, and the connection is made last, once the clock, the prop
    // records and the main menu are in place.
    void SetUp() override {
        WorldMapTest::SetUp();
        g_serverTime_sec = kNow;
        // Records for the food, iron and recruit props. The name is needed as well as the id: the
        // message after a successful use is built from it, as the iron case checks with "精铁令".
        for (const auto& p : {std::make_pair(60, "粮草令"), std::make_pair(80, "精铁令"), std::make_pair(90, "征兵令")}) {
            auto prop = std::make_shared<Property>();
            prop->id = p.first;
            prop->name = p.second;
            DataCacheManager::getInstance()->propertyMap[p.first] = prop;
        }
        menu = runMainScene();
        connect();
    }
    static UserInfo* user() { return UserInfo::getInstance(); }
    // The self-closing pop-up of the last reply lies over everything; a player waits it out.
    void waitOutPopup() {
        // Without a pop-up no time passes, so calling this before a tap costs nothing in the first
        // round of a loop.
        if (popup()) driver.advance(2.1);
    }

    // Opens the overview from the head bar and waits for its first reply.
    ResourceLayer* open() {
        // The head bar's callback is called directly with a button that carries only the tag, so
        // opening does not depend on where the bar lies or on what covers it. The test with two
        // taps goes through real screen positions instead.
        eng::RefPtr<eng::ui::Button> bar(eng::ui::Button::create());
        bar->setTag(TopMenu::kHeadBarTag);
        // Requests pile up over the cases of a loop, so the count before the call is taken and one
        // more is awaited. Waiting for a fixed count of 1 would be met at once by the first case's
        // request.
        const size_t asked = requests("game_user.resource").size();
        menu->uiBtnCallBack(bar.get(), eng::ui::TOUCH_EVENT_ENDED);
        auto* screen = dynamic_cast<ResourceLayer*>(menu->getChildByTag(TopMenu::kResourceScreenTag));
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. A missing screen therefore comes back as null, and the caller has to
        // check it before use.
        EXPECT_NE(screen, nullptr);
        EXPECT_TRUE(roundTrip("game_user.resource", asked + 1));
        driver.frame();
        return screen;
    }
    // Rows are numbered as the tests use them: 1 food, 2 iron, 3 wood, 4 copper, 5 recruits. A
    // missing label gives "(none)", so a comparison fails with a readable text instead of a null
    // access.
    static std::string rowText(ResourceLayer* s, int row, const char* name) {
        auto* t = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(s->rows[row], name));
        return t ? t->getString() : "(none)";
    }
    // Returns null if the row has no such button. The button's tag is the id of the prop it uses.
    static eng::ui::Button* useButton(ResourceLayer* s, int row) {
        return dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(s->rows[row], "btnUse"));
    }
    // Puts one stack of a prop into the player's cache. The record id is derived from the prop id
    // (60 gives 600), which keeps the stacks of different props apart. Loops remove the prop
    // first, so that a case starts from exactly the count it names.
    void own(int propId, int count) {
        auto stack = std::make_shared<UserPro>();
        stack->record_id = propId * 10;
        stack->prop_id = propId;
        stack->count = count;
        DataCacheManager::getInstance()->addToUserPropertys(stack);
    }
    // The end is an absolute time, so the remaining seconds are added to the fixed clock. The
    // record is only built here; the caller hangs it on the player.
    static std::shared_ptr<PropertyUsed> boost(int propId, int left) {
        auto p = std::make_shared<PropertyUsed>();
        p->prop_id = propId;
        p->end_time = kNow + left;
        return p;
    }
    // Finds the first node of type T among the scene's direct children, not deeper ones, or null.
    // The pickers and the buy dialog are looked up this way because they lie on the scene and not
    // under the overview.
    template <class T>
    T* onScene() const {
        for (eng::Node* n : scene()->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
    // The overlays on the main menu and on the overview share one tag, so the parent tells which
    // is meant. A null parent gives null.
    static ClippingGuide* guideOn(eng::Node* parent) {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(ResourceLayer::kGuideTag)) : nullptr;
    }

    TopMenu* menu = nullptr;
};

// A good reply overwrites just the figures whose keys it carries; a reply with "message" is a
// refusal, and its other keys are ignored. With silver 901 as the only key, silver becomes 901
// while gold stays 9 and food stays 100.
TEST_F(ResourceLayerTest, TheReplyWritesTheKeysItHasAndARefusalChangesNothing) {
    // The numbers are the values expected after the reply. An empty popup text means that no
    // message is expected.
    struct Case {
        const char* name;
        std::function<void(sfs::SFSObjectPtr&)> reply;
        int silver, gold, food, foodOP, recruits, rate;
        const char* popup;
    };
    const Case cases[] = {
        {"whole",
         [](sfs::SFSObjectPtr& p) {
             // The stocks and outputs of the four goods go in as plain integers, each output under
             // the stock's key with "OP" added.
             for (const char* k : {"food", "iron", "wood", "copper"}) p->putInt(k, 700);
             for (const char* k : {"foodOP", "ironOP", "woodOP", "copperOP"}) p->putInt(k, 70);
             p->putInt("silver", 900);
             p->putInt("gold", 90);
             p->putInt("soul", 3);
             p->putInt("recruit_times", 4);
             p->putInt("recuri", 55);
             p->putInt("recuriOP", 5);
             p->putInt("rate", 12);
         },
         900, 90, 700, 70, 55, 12, ""},
        {"without rate", [](sfs::SFSObjectPtr& p) { p->putInt("silver", 901); }, 901, 9, 100, 10, 0, 10, ""},
        {"refused",
         [](sfs::SFSObjectPtr& p) {
             // The "message" key alone makes this a refusal; its text is what the pop-up must
             // show.
             p->putUtfString("message", "稍后再试");
             p->putInt("silver", 1);  // an error reply's figures are not the player's
         },
         500, 9, 100, 10, 0, 10, "稍后再试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The baseline is written again for each case, since the "whole" reply has changed these
        // same fields. This also puts soul back from 3 to 1, which the check after the loop relies
        // on.
        user()->silver = 500;
        user()->gold = 9;
        user()->food = 100;
        user()->foodOP = 10;
        user()->soul = 1;
        answer("game_user.resource", c.reply);
        ResourceLayer* s = open();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(user()->silver, c.silver);
        EXPECT_EQ(user()->gold, c.gold);
        EXPECT_EQ(user()->food, c.food);
        EXPECT_EQ(user()->foodOP, c.foodOP);
        // Stock and rate live on the screen, not on the player. The later cases expect 0 and 10
        // although the first one received 55 and 12, so a newly opened overview must start from
        // its own defaults.
        EXPECT_EQ(s->recruitStock, c.recruits);
        EXPECT_EQ(s->exchangeRate, c.rate);
        EXPECT_EQ(popupText(), c.popup);
        // The labels are compared only where the reply was accepted.
        if (!*c.popup) {
            EXPECT_EQ(s->silverText->getString(), std::to_string(c.silver));
            EXPECT_EQ(rowText(s, 1, "txtTotal"), std::to_string(c.food));
        }
        // The next case looks the screen up by its tag, so this one has to be gone or the old
        // screen could be found again.
        s->removeFromParent();
    }
    EXPECT_EQ(user()->soul, 1);  // the last two replies had no "soul"
}

// Three gold are exchanged in each case. Without a rate in the reply ten silver are paid per gold,
// 1000 + 3 * 10 = 1030; with rate 25 it is 1000 + 3 * 25 = 1075. Gold falls from 20 to 17, and a
// refusal leaves both as they were.
TEST_F(ResourceLayerTest, ExchangingGoldUsesTheRateAndTheHeadBarFollows) {
    struct Case {
        const char* name;
        bool withRate, refused;
        int silver, gold;
    };
    const Case cases[] = {
        {"ten silver a gold without rate", false, false, 1030, 17},
        {"the server's rate", true, false, 1075, 17},
        {"refused", false, true, 1000, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user()->silver = 1000;
        user()->gold = 20;
        answer("game_user.resource", [&c](sfs::SFSObjectPtr& p) {
            if (c.withRate) p->putInt("rate", 25);
        });
        // A successful answer carries no figures, so the new balances have to be worked out on the
        // client from the amount sent and the rate it holds.
        answer("game_user.exchange_silver", [&c](sfs::SFSObjectPtr& p) {
            if (c.refused) p->putUtfString("message", "兑换失败");
        });
        ResourceLayer* s = open();
        // The message of the previous case may still lie over the screen and would take the tap
        // meant for the exchange button.
        waitOutPopup();
        const size_t before = requests("game_user.exchange_silver").size();
        ASSERT_TRUE(driver.tapWidget(s->changeButton));
        InputNumber* picker = onScene<InputNumber>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->getLocalZOrder(), 10000);
        // The player can't pick more gold than he owns. The picker starts at 1 here, while the one
        // for props starts at the whole stack.
        EXPECT_EQ(picker->maximumNumber, 20);
        EXPECT_EQ(picker->currentNumber, 1);
        ASSERT_TRUE(driver.typeInto(picker->numberEdit, "3"));
        ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
        ASSERT_TRUE(roundTrip("game_user.exchange_silver", before + 1));
        // Only the amount of gold goes to the server; the silver is not part of what is checked
        // here.
        EXPECT_EQ(requests("game_user.exchange_silver").back()->getInt("gold_to_exchange"), 3);
        EXPECT_EQ(user()->silver, c.silver);
        EXPECT_EQ(user()->gold, c.gold);
        EXPECT_EQ(s->silverText->getString(), std::to_string(c.silver));
        // The head bar must show the new balances without another resource request, in its
        // shortened form.
        EXPECT_EQ(menu->getResourceLabel(RES_SILVER), g_simplifyDigital(c.silver));
        EXPECT_EQ(menu->getResourceLabel(RES_GOLD), g_simplifyDigital(c.gold));
        EXPECT_EQ(popupText(), c.refused ? "兑换失败" : g_getText("exchange_succ"));
        s->removeFromParent();
        // The picker is a child of the scene, so removing the overview doesn't take it along. If
        // it stayed, onScene could return it in the next case.
        picker->removeFromParent();
        driver.frame();
    }
}

// With no gold there is nothing to choose from, so the tap must end in a message: no picker opens
// and no exchange request goes out.
TEST_F(ResourceLayerTest, WithoutGoldTheExchangeAsksForAPaymentFirst) {
    user()->gold = 0;
    answer("game_user.resource", nullptr);
    ResourceLayer* s = open();
    ASSERT_TRUE(driver.tapWidget(s->changeButton));
    EXPECT_EQ(onScene<InputNumber>(), nullptr);
    EXPECT_EQ(popupText(), g_getText("please_pay_first"));
    EXPECT_TRUE(requests("game_user.exchange_silver").empty());
}

// The tap branches on the owned count: with at least one unit the picker opens, with none the buy
// dialog for the same prop. Iron is tried both ways, the other rows once each, and in every case
// the other window must be absent.
TEST_F(ResourceLayerTest, UseButtonsOpenThePickerForAnOwnedPropAndTheBuyDialogOtherwise) {
    struct Case {
        int row, prop, owned;
    };
    const Case cases[] = {{2, 80, 0}, {2, 80, 4}, {1, 60, 0}, {3, 50, 0}, {4, 70, 2}, {5, 90, 1}};
    answer("game_user.resource", nullptr);
    // The shop query gets a null object instead of goods data, so the buy dialog keeps mallId 0,
    // which is checked below.
    server->onExtension("mall.signle", [](const ts::ExtensionCall&) { return sfs::SFSObjectPtr(); });
    for (const Case& c : cases) {
        // Prop and count are folded into one number for the trace: iron with 4 units shows as
        // 8004, without any as 8000.
        SCOPED_TRACE(c.prop * 100 + c.owned);
        // Iron comes up twice, and anything left in the cache would decide which window opens, so
        // the prop is cleared before the case's own count is added.
        DataCacheManager::getInstance()->removeFromUserPropertys(c.prop);
        if (c.owned) own(c.prop, c.owned);
        ResourceLayer* s = open();
        EXPECT_EQ(useButton(s, c.row)->getTag(), c.prop);
        // The waiting layer is cleared first so that the tap reaches the button.
        MyListener::getInstance()->removeWaitingLayer();
        ASSERT_TRUE(driver.tapWidget(useButton(s, c.row)));
        EXPECT_EQ(s->selectedPropId, c.prop);
        InputNumber* picker = onScene<InputNumber>();
        MallBuy* buy = onScene<MallBuy>();
        if (c.owned) {
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(buy, nullptr);
            EXPECT_EQ(picker->getLocalZOrder(), 2000);
            EXPECT_EQ(picker->maximumNumber, c.owned);
            // The picker is preset to the whole stack, so confirming at once uses everything
            // owned.
            EXPECT_EQ(picker->currentNumber, c.owned);
            EXPECT_EQ(picker->titleText->getString(), g_getText("use_prop_num"));
            picker->removeFromParent();
        } else {
            ASSERT_NE(buy, nullptr);
            EXPECT_EQ(picker, nullptr);
            EXPECT_EQ(buy->getLocalZOrder(), 2000);
            EXPECT_EQ(buy->goodsId, c.prop);
            EXPECT_EQ(buy->goodsKind, MallBuy::kKindProp);
            EXPECT_EQ(buy->mallId, 0);
            buy->removeFromParent();
        }
        // The shop query of the buy dialog was left without goods data, so its waiting layer is
        // cleared here before the next case begins.
        MyListener::getInstance()->removeWaitingLayer();
        s->removeFromParent();
        driver.frame();
    }
}

// Three of four iron props are used. The refusal must leave stack and boost alone; the success
// takes three units off and starts the boost. The refused round comes first, and the stack, the
// boost and the output are set again for the second.
TEST_F(ResourceLayerTest, UsingAPropStartsItsBoostOrShowsTheRefusal) {
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        DataCacheManager::getInstance()->removeFromUserPropertys(80);
        own(80, 4);
        user()->tjtz.reset();
        user()->ironOP = 100;
        answer("game_user.resource", nullptr);
        answer("user_pro.use_user", [refused](sfs::SFSObjectPtr& p) {
            if (refused) p->putUtfString("message", "道具不足");
        });
        ResourceLayer* s = open();
        // In the second round the refusal's message may still be up and would catch the tap.
        waitOutPopup();
        const size_t before = requests("user_pro.use_user").size();
        ASSERT_TRUE(driver.tapWidget(useButton(s, 2)));
        InputNumber* picker = onScene<InputNumber>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(driver.typeInto(picker->numberEdit, "3"));
        ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
        ASSERT_TRUE(roundTrip("user_pro.use_user", before + 1));
        auto sent = requests("user_pro.use_user").back();
        EXPECT_EQ(sent->getInt("pro_id"), 80);
        EXPECT_EQ(sent->getInt("num"), 3);
        auto stack = DataCacheManager::getInstance()->getUserPropertyByProId(80);
        // The stack must exist in both outcomes, as 4 or 1 units remain. A stack that is used up
        // disappears altogether, as the next test shows.
        ASSERT_NE(stack, nullptr);
        if (refused) {
            EXPECT_EQ(popupText(), "道具不足");
            EXPECT_EQ(stack->count, 4);
            EXPECT_EQ(user()->tjtz, nullptr);
            EXPECT_EQ(rowText(s, 2, "txtAdd"), "0%");
        } else {
            EXPECT_EQ(popupText(), g_formatString(g_getText("use_prop_success"), {"精铁令"}));
            EXPECT_EQ(stack->count, 1);
            ASSERT_NE(user()->tjtz, nullptr);
            // Three units give 72 hours, so one counts for 24. The boost adds 30 percent to the
            // output: 100 becomes 130. The server's reply carried none of this.
            EXPECT_EQ(rowText(s, 2, "txtAdd"), "30%");
            EXPECT_EQ(rowText(s, 2, "txtTime"), "72:00:00");
            EXPECT_EQ(rowText(s, 2, "txtOutput"), "130");
        }
        s->removeFromParent();
        driver.frame();
    }
}

// The reply has to be matched to the prop that was sent, not to the one selected when it arrives.
// Iron is sent, food is tapped while the server waits, and then iron must be boosted and food left
// untouched.
TEST_F(ResourceLayerTest, AUseAnsweredAfterAnotherButtonWasTappedBoostsThePropThatWasSent) {
    own(80, 2);
    own(60, 1);
    answer("game_user.resource", nullptr);
    // Atomic, because the server's handler reads it while the test is still running and sets it.
    std::atomic<bool> release{false};
    server->onExtension("user_pro.use_user", [&release](const ts::ExtensionCall&) {
        // The handler holds the answer back until the test releases it. The deadline ends the wait
        // after five seconds even if that never happens.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return sfs::SFSObject::newInstance();
    });
    ResourceLayer* s = open();
    ASSERT_TRUE(driver.tapWidget(useButton(s, 2)));
    InputNumber* picker = onScene<InputNumber>();
    ASSERT_NE(picker, nullptr);
    // Nothing is typed, so the preset amount goes out: both units, which is why the iron stack is
    // gone at the end.
    ASSERT_TRUE(driver.tapWidget(picker->confirmButton));
    // Waits for the request to arrive at the server and not for a round trip, since the answer is
    // being held back.
    ASSERT_TRUE(pumpUntil([&] { return requests("user_pro.use_user").size() == 1; }));
    // While the server thinks it over, the player taps the food row's button (its picker asks nothing).
    MyListener::getInstance()->removeWaitingLayer();
    driver.frame();
    ASSERT_TRUE(driver.tapWidget(useButton(s, 1)));
    // From here the selection says food while the iron request is still open; a handler that read
    // the selection on the reply would boost the wrong prop.
    EXPECT_EQ(s->selectedPropId, 60);
    ASSERT_NE(onScene<InputNumber>(), nullptr);
    release = true;
    // Either boost ends the wait, so a wrong one is reported by the checks below instead of by a
    // timeout.
    ASSERT_TRUE(pumpUntil([&] { return user()->tjtz != nullptr || user()->xzfn != nullptr; }));
    EXPECT_NE(user()->tjtz, nullptr);
    EXPECT_EQ(user()->xzfn, nullptr);
    EXPECT_EQ(DataCacheManager::getInstance()->getUserPropertyByProId(80), nullptr);  // both units used
    ASSERT_NE(DataCacheManager::getInstance()->getUserPropertyByProId(60), nullptr);
}

TEST_F(ResourceLayerTest, TheRecruitOutputIsRaisedByAThirdOnlyWhileBoosted) {
    struct Case {
        int output;
        bool boosted;
        const char* shown;
    };
    // "%.0lf": rounded to the nearest whole number (ties to even), not cut.
    const Case cases[] = {{101, false, "101"}, {101, true, "131"}, {115, true, "150"},
                          {5, true, "6"},      {7, true, "9"},     {0, true, "0"}};
    for (const Case& c : cases) {
        // Keeps the two cases with output 101 apart in the trace: 1010 without the boost, 1011
        // with it.
        SCOPED_TRACE(c.output * 10 + c.boosted);
        // Set in both directions, since the player outlives the case and a boost from the last
        // round would otherwise go on. 3661 seconds are one hour, one minute and one second.
        user()->zbmm = c.boosted ? boost(90, 3661) : nullptr;
        answer("game_user.resource", [&c](sfs::SFSObjectPtr& p) {
            p->putInt("recuri", 40);
            p->putInt("recuriOP", c.output);
        });
        ResourceLayer* s = open();
        // The boost touches the output only; the stock is shown as received.
        EXPECT_EQ(rowText(s, 5, "txtTotal"), "40");
        EXPECT_EQ(rowText(s, 5, "txtOutput"), c.shown);
        EXPECT_EQ(rowText(s, 5, "txtAdd"), c.boosted ? "30%" : "0%");
        EXPECT_EQ(rowText(s, 5, "txtTime"), c.boosted ? "01:01:01" : "00:00:00");
        s->removeFromParent();
    }
}

// The same values are read in both places: the overview has to print them digit for digit, the
// head bar as g_simplifyDigital writes them.
TEST_F(ResourceLayerTest, TheOverviewWritesFullDigitsWhereTheHeadBarShortensThem) {
    struct Case {
        // Row 0 is only a marker of this table: silver has its own label on the screen and is not
        // read from the rows.
        int row;  // 0: silver
        const char* key;
        int value;
        int resType;
    };
    const Case cases[] = {{0, "silver", 250000, RES_SILVER}, {1, "food", 123456789, RES_FOOD},
                          {3, "wood", 9999, RES_WOOD},       {4, "copper", 10000, RES_COPPER}};
    // One reply carries all four values, so a single opened screen serves every case.
    answer("game_user.resource", [&cases](sfs::SFSObjectPtr& p) {
        for (const Case& c : cases) p->putInt(c.key, c.value);
    });
    ResourceLayer* s = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string full = std::to_string(c.value);
        EXPECT_EQ(c.row == 0 ? s->silverText->getString() : rowText(s, c.row, "txtTotal"), full);
        EXPECT_EQ(menu->getResourceLabel(c.resType), g_simplifyDigital(c.value));
    }
    // The loop compares the label with the shortening function itself and would also pass if that
    // returned all digits. This makes sure that 250000 really is shortened.
    EXPECT_NE(menu->getResourceLabel(RES_SILVER), "250000");
}

// The second tap arrives while the first request has no data yet. It must neither stack a second
// overview on the menu nor send another request.
TEST_F(ResourceLayerTest, TwoTapsOnTheHeadBarOpenOneOverviewAndAskOnce) {
    server->onExtension("game_user.resource", [](const ts::ExtensionCall&) { return sfs::SFSObjectPtr(); });
    driver.tapAt(Vec2(260, 1125));
    driver.tapAt(Vec2(260, 1125));
    int overviews = 0;
    // Counted by type over all children, because a lookup by tag returns a single node and would
    // hide a duplicate.
    for (eng::Node* n : menu->getChildren()) overviews += dynamic_cast<ResourceLayer*>(n) != nullptr;
    EXPECT_EQ(overviews, 1);
    ASSERT_TRUE(pumpUntil([&] { return requests("game_user.resource").size() == 1; }));
    // The wait ends as soon as one request is there, so another frame runs before the count is
    // checked again.
    driver.frame();
    EXPECT_EQ(requests("game_user.resource").size(), 1u);
}

// Walks the whole guide step in order: greeting on the menu, food button on the overview, confirm
// in the picker, close button, and then the map on the manor's city. Each overlay appears only
// after the one before it was tapped, so the order of the taps matters.
TEST_F(ResourceLayerTest, GuideStepJZJZGoesFromTheGreetingThroughTheFoodPropToTheManor) {
    // The guide code, the manor and the two food props must be in place before the overview opens:
    // the code starts the overlays, the manor gives the closing step its target, and the owned
    // props lead to the picker instead of the buy dialog.
    user()->fresh_code = "JZJZ";
    auto manor = std::make_shared<Manor>();
    manor->id = 301;
    manor->city_id = 21020;
    DataCacheManager::getInstance()->manorList.push_back(manor);
    own(60, 2);
    answer("game_user.resource", nullptr);
    answer("user_pro.use_user", nullptr);
    ResourceLayer* s = open();
    // The last step takes the overview off the stage, and the test still asks about it afterwards,
    // so a reference keeps the object alive.
    eng::RefPtr<ResourceLayer> keep(s);

    // The greeting lies on the main menu, in girl mode; any tap goes on.
    ClippingGuide* greeting = guideOn(menu);
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->step, ResourceLayer::kGuideWelcomeStep);
    EXPECT_TRUE(greeting->girlMode);
    EXPECT_EQ(greeting->getLocalZOrder(), 500);
    driver.tapAt(greeting->guidePoint);
    driver.frame();
    EXPECT_EQ(guideOn(menu), nullptr);

    ClippingGuide* food = guideOn(s);
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->step, ResourceLayer::kGuideFoodStep);
    // The tap goes through the overlay's highlighted point to the food button, which the selected
    // prop then proves.
    driver.tapAt(food->guidePoint);
    driver.frame();
    EXPECT_EQ(s->selectedPropId, 60);
    InputNumber* picker = onScene<InputNumber>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->maximumNumber, 2);

    // The picker's own overlay confirms the whole stack.
    auto* sure = dynamic_cast<ClippingGuide*>(picker->getChildByTag(InputNumber::kGuideTag));
    ASSERT_NE(sure, nullptr);
    driver.tapAt(sure->guidePoint);
    ASSERT_TRUE(roundTrip("user_pro.use_user"));
    driver.frame();
    EXPECT_EQ(requests("user_pro.use_user")[0]->getInt("pro_id"), 60);
    // The guided use sends the preset amount, here both units, without the player typing anything.
    EXPECT_EQ(requests("user_pro.use_user")[0]->getInt("num"), 2);
    EXPECT_NE(user()->xzfn, nullptr);

    ClippingGuide* close = guideOn(s);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->step, ResourceLayer::kGuideCloseStep);
    // Cleared first, so that the city found at the end can only have been set by the closing step.
    g_currentSelectedCity.reset();
    // The message about the used prop would otherwise take the tap on the close button.
    waitOutPopup();
    driver.tapAt(close->guidePoint);
    // Gives the overview time to leave before the checks that it is off the stage and the bottom
    // bar is back.
    driver.advance(0.6);
    EXPECT_TRUE(g_currentSelectedCity.is(21020));
    EXPECT_FALSE(onStage(s));
    EXPECT_TRUE(menu->isBottomVisible());
}

// Here the player owns no food prop, so the guided tap leads to the buy dialog. After the purchase
// the food overlay has to come back, as the prop is now owned but not yet used.
TEST_F(ResourceLayerTest, AfterAGuidedPurchaseTheFoodStepShowsAgain) {
    user()->fresh_code = "JZJZ";
    answer("game_user.resource", nullptr);
    ResourceLayer* s = open();
    // The greeting is taken away directly rather than tapped.
    GuideStep::dismiss(menu, ResourceLayer::kGuideTag);
    // Set before the button is tapped, because the dialog asks for its goods as it opens. The
    // price of 10 is covered by the 100 gold given below.
    answer("mall.signle", [](sfs::SFSObjectPtr& p) {
        p->putInt("id", 5);
        p->putInt("price", 10);
        p->putInt("unit", 1);
    });
    answer("mall.buy", nullptr);
    user()->gold = 100;
    ASSERT_TRUE(driver.tapWidget(useButton(s, 1)));
    MallBuy* buy = onScene<MallBuy>();
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(roundTrip("mall.signle"));
    driver.frame();
    // The dialog's own overlay is looked up after the goods data has come in.
    auto* sure = dynamic_cast<ClippingGuide*>(buy->getChildByTag(MallBuy::kGuideTag));
    ASSERT_NE(sure, nullptr);
    driver.tapAt(sure->guidePoint);
    ASSERT_TRUE(roundTrip("mall.buy"));
    driver.frame();
    ClippingGuide* food = guideOn(s);
    ASSERT_NE(food, nullptr);
    EXPECT_EQ(food->step, ResourceLayer::kGuideFoodStep);
    // The purchase was answered without any figures, so the stack must have been added on the
    // client.
    ASSERT_NE(DataCacheManager::getInstance()->getUserPropertyByProId(60), nullptr);
}

} // namespace
