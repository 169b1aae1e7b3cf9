// Using props from the bag: what the use button does for each catalogue type, what each use reply
// changes in the cache and the profile, and how the prop page shows the stack afterwards.
#include "BagTestSupport.h"

#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "equipment/PropUse.h"

using namespace bag_test;

namespace {

// Looks only at direct children, in child order, and gives the first one of type T. A null parent
// or no match gives nullptr, so callers can use the result as an "is it open" test.
template <class T>
T* childOf(eng::Node* parent) {
    if (!parent) return nullptr;
    for (eng::Node* child : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(child)) return t;
    return nullptr;
}

// The effects of the use replies, on a cache with two manors and a few stacks.
class PropUseEffectTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        // The server clock is pinned so that expected end times are exact sums, such as 1000000 +
        // 86400 = 1086400 for one day.
        g_serverTime_sec = 1000000;
        manor = std::make_shared<Manor>();
        manor->id = 501;
        manor->city_id = 3011;
        // A start other than zero shows that recruits are added to the manor's number rather than
        // replacing it.
        manor->recruit = 100;
        cache()->manorList.push_back(manor);
    }
    // Builds the expected text from the same text table and formatter as the game, so the tests
    // pin the key and the arguments, not the wording.
    std::string fmt(const char* key, std::initializer_list<FormatArg> args) const {
        return g_formatString(g_getText(key), args);
    }
    static eng::VariantMap params(std::initializer_list<std::pair<const std::string, eng::Variant>> values) {
        return eng::VariantMap(values);
    }
    ManorPtr manor;
};

// Props 10 and 20 prolong each other: the new time is added to the running end and the id becomes
// that of the prop just used. Prop 30 prolongs only itself; a change between it and the others
// starts again from now. With an end of 1050000, prop 20 over 10 gives 1050000 + 259200 = 1309200,
// while 30 over 10 gives 1000000 + 259200 = 1259200 and the 50000 seconds left are lost.
TEST_F(PropUseEffectTest, BuildersOrdersProlongOrRestartTheManorsBoost) {
    struct Case {
        const char* name;
        int running;  // 0: none
        int prop;
        int wantProp;
        int wantEnd;
    };
    // The old end lies after now, so the running boost has not expired, and the gap of 50000 tells
    // a prolonged end from a restarted one.
    const int now = 1000000, old = 1050000;
    const Case cases[] = {
        {"first order of one day", 0, 10, 10, now + 86400},
        {"first order of three days", 0, 20, 20, now + 259200},
        {"one day over the three-day order", 20, 10, 10, old + 86400},
        {"three days over the one-day order", 10, 20, 20, old + 259200},
        {"master builder over a builder restarts", 10, 30, 30, now + 259200},
        {"master builder over itself prolongs", 30, 30, 30, old + 259200},
        {"builder over the master builder restarts", 30, 20, 20, now + 259200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case leaves a boost on the shared manor, so it is dropped before the next one sets
        // up its own.
        manor->prop.reset();
        if (c.running) {
            manor->prop = std::make_shared<PropertyUsed>();
            manor->prop->prop_id = c.running;
            manor->prop->end_time = old;
        }
        stack(c.prop, 2);
        // The reply is empty, so the end time has to come from the prop, the server clock and the
        // boost already running. The last argument names the manor that gets it.
        EXPECT_EQ(applyPropUse("user_pro.use_lb", {}, c.prop, 1, 501),
                  fmt("use_prop_success", {cache()->getProperty(c.prop)->name}));
        // Fatal, because the next two checks read through the pointer.
        ASSERT_NE(manor->prop, nullptr);
        EXPECT_EQ(manor->prop->prop_id, c.wantProp);
        EXPECT_EQ(manor->prop->end_time, c.wantEnd);
        EXPECT_EQ(cache()->getUserPropertyByProId(c.prop)->count, 1);
        // The same props come back in later cases, so the one left over is removed before a fresh
        // stack of two is made.
        cache()->removeFromUserPropertys(c.prop);
    }
}

// The cases run in order on one manor and one profile, and some expect what earlier ones left:
// recruits go 100, 30100, 40100, and the garbled resource reply must leave food at the 1500
// reached before. Moving or removing a case changes what the later ones should expect.
TEST_F(PropUseEffectTest, EachReplyChangesItsPartOfTheCacheAndTheProfile) {
    UserInfo* u = UserInfo::getInstance();
    struct Case {
        const char* cmd;
        int prop, use;
        eng::VariantMap reply;
        std::function<std::string()> text;
        // Kept as a function because it must read the cache and the profile after the reply has
        // been applied, not while the table is being built.
        std::function<void()> check;
    };
    const Case cases[] = {
        {"user_pro.use_bingfu", 93, 1, {}, [&] { return fmt("use_prop_success", {"虎符"}); },
         [&] { EXPECT_EQ(manor->recruit, 100 + 30000); }},
        {"user_pro.use_bingfu", 97, 1, {}, [&] { return fmt("use_prop_success", {"兵符"}); },
         [&] { EXPECT_EQ(manor->recruit, 100 + 30000 + 10000); }},
        {"user_pro.use_auto_build", 40, 2, params({{"auto_end_time", 1234567}}),
         [&] { return fmt("use_prop_success", {"自动建造令"}); },
         [&] { EXPECT_EQ(manor->auto_build_end, 1234567); }},
        {"user_pro.use_auto_build", 40, 1, {}, [&] { return fmt("use_prop_success", {"自动建造令"}); },
         [&] { EXPECT_EQ(manor->auto_build_end, 1234567); }},  // no end time: kept
        {"user_pro.use_user", 50, 2, {}, [&] { return fmt("use_prop_success", {"伐木令"}); },
         [&] {
             // A fatal check inside a lambda leaves only the lambda. It guards the two reads
             // below, and the loop still goes on to the stack count.
             ASSERT_NE(u->kmzs, nullptr);
             EXPECT_EQ(u->kmzs->prop_id, 50);
             // The duration grows with the number used: two uses give 1000000 + 172800 = 1172800.
             EXPECT_EQ(u->kmzs->end_time, 1000000 + 2 * 86400);
         }},
        {"user_pro.use_res", 310, 1, params({{"food", 500}, {"iron", 30}, {"wood", 7}}),
         [&] { return fmt("use_res_prop", {500, 30, 7}); },
         [&] {
             // All three began at 1000, and the different gains of 500, 30 and 7 would show up a
             // mix-up between the resources. The text takes them in the order food, iron, wood.
             EXPECT_EQ(u->food, 1500);
             EXPECT_EQ(u->iron, 1030);
             EXPECT_EQ(u->wood, 1007);
         }},
        {"user_pro.use_coin", 320, 3, params({{"sum", 900}}),
         [&] { return fmt("use_prop_sliver_success", {3}); }, [&] { EXPECT_EQ(u->silver, 1900); }},
        {"user_pro.use_other", 420, 1, params({{"genius", 12}}),
         [&] { return fmt("use_prop_genius", {"天赋丹", 12}); }, [&] { EXPECT_EQ(u->genius, 22); }},
        {"user_pro.use_other", 900, 1, params({{"genius", 12}}), [&] { return fmt("use_prop_success", {"奇物"}); },
         [&] { EXPECT_EQ(u->genius, 22); }},
        {"user_pro.use_res", 310, 1, params({{"food", "many"}}), [&] { return fmt("use_res_prop", {0, 0, 0}); },
         [&] { EXPECT_EQ(u->food, 1500); }},  // garbage reads as nothing gained
    };
    u->food = u->iron = u->wood = u->silver = 1000;
    // Prop 420 raises this to 10 + 12 = 22. Prop 900 gets the same genius value in its reply but
    // must leave 22 alone and show the plain success text, so the command by itself does not
    // decide the effect.
    u->genius = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + " " + std::to_string(c.prop));
        stack(c.prop, 5);
        EXPECT_EQ(applyPropUse(c.cmd, c.reply, c.prop, c.use, 501), c.text());
        c.check();
        // No case uses more than three of the five, so the stack still exists here and the lookup
        // can be read without a null check.
        EXPECT_EQ(cache()->getUserPropertyByProId(c.prop)->count, 5 - c.use);
        cache()->removeFromUserPropertys(c.prop);
    }
}

// Entries are split by semicolons into an id and a catalogue id. An entry with a missing or
// non-numeric part is skipped and reading goes on, but an empty entry ends the list:
// "501,3;;502,7" yields only piece 501. The text mentions pieces only if some were added.
TEST_F(PropUseEffectTest, ABoxAddsCopperAndTheListedPieces) {
    struct Case {
        const char* details;
        std::vector<std::pair<int, int>> pieces;  // id, catalogue equipment id
        // Chooses between the text with copper and a piece count and the one with copper alone.
        bool piecesText;
    };
    const Case cases[] = {
        {"501,3;502,7", {{501, 3}, {502, 7}}, true},
        {"501,3;;502,7", {{501, 3}}, true},
        {"", {}, false},
        {"501,3;502;x,7;503,2", {{501, 3}, {503, 2}}, true},  // short and garbled entries skipped
    };
    UserInfo::getInstance()->copper = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.details);
        // Emptied so that the size check below counts this reply's pieces only.
        cache()->equipmentProductList.clear();
        // Set back for each case so that the sum is 100 + 250 = 350 every time and does not pile
        // up over the loop.
        UserInfo::getInstance()->copper = 100;
        stack(1, 4);
        // Two of the four boxes are used, yet the copper is added once as the reply gives it, not
        // multiplied by the number. No manor is involved, hence the 0.
        const std::string text =
            applyPropUse("user_pro.use_box", params({{"copper", 250}, {"gear_details", c.details}}), 1, 2, 0);
        const int added = static_cast<int>(c.pieces.size());
        EXPECT_EQ(text, c.piecesText ? fmt("use_box_prop_ep", {250, added}) : fmt("use_box_prop", {250}));
        EXPECT_EQ(UserInfo::getInstance()->copper, 350);
        // Checking the size as well as each id catches extra pieces made from garbled entries,
        // which the lookups alone would miss.
        ASSERT_EQ(cache()->equipmentProductList.size(), c.pieces.size());
        for (const auto& [id, kind] : c.pieces) {
            EquipmentProductPtr p = cache()->getEquipmentPById(id);
            ASSERT_NE(p, nullptr) << id;
            EXPECT_EQ(p->equipment_id, kind);
        }
        EXPECT_EQ(cache()->getUserPropertyByProId(1)->count, 2);
        cache()->removeFromUserPropertys(1);
    }
}

// A count that reaches zero takes the entry out of the cache instead of leaving an empty stack, so
// lookups by prop id then return nullptr and callers must allow for it.
TEST_F(PropUseEffectTest, UsingTheWholeStackRemovesIt) {
    stack(320, 5);
    applyPropUse("user_pro.use_coin", params({{"sum", 1}}), 320, 5, 0);
    EXPECT_EQ(cache()->getUserPropertyByProId(320), nullptr);
}

// Needs no fixture, since the plan follows from the type and the prop id alone. Within type 10 the
// prop id picks the command and whether a number is asked; for the other types listed the type
// settles it, and both 60 and 70 end at the use_other command.
TEST(PropUsePlans, TheUseButtonActsByCatalogueType) {
    struct Case {
        int type, prop;
        PropUseAction action;
        const char* command;
        // The first flag says that the prop works only on the manor screen, the second that the
        // number picker opens at 1 instead of the full stack.
        bool manor, startAtOne;
    };
    const Case cases[] = {
        {10, 10, PropUseAction::UseAtOnce, "user_pro.use_lb", true, false},
        {10, 30, PropUseAction::UseAtOnce, "user_pro.use_lb", true, false},
        {10, 40, PropUseAction::AskNumber, "user_pro.use_auto_build", true, true},
        {10, 93, PropUseAction::UseAtOnce, "user_pro.use_bingfu", true, false},
        {10, 97, PropUseAction::UseAtOnce, "user_pro.use_bingfu", true, false},
        {15, 50, PropUseAction::AskNumber, "user_pro.use_user", false, false},
        {20, 110, PropUseAction::OnAHero, "", false, false},
        {25, 701, PropUseAction::OnAHero, "", false, false},
        {40, 40, PropUseAction::AskNumber, "user_pro.use_res", false, false},  // type 40, not prop 40
        {50, 1, PropUseAction::AskNumber, "user_pro.use_box", false, false},
        {55, 320, PropUseAction::AskNumber, "user_pro.use_coin", false, false},
        {80, 510, PropUseAction::Broadcast, "", false, false},
        {90, 300, PropUseAction::CannotUse, "", false, false},
        {60, 420, PropUseAction::AskNumber, "user_pro.use_other", false, false},
        {70, 900, PropUseAction::AskNumber, "user_pro.use_other", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.prop));
        const PropUsePlan plan = planPropUse(c.type, c.prop);
        EXPECT_EQ(plan.action, c.action);
        // Compares the characters; a plain equality check on C strings would compare addresses.
        EXPECT_STREQ(plan.command, c.command);
        EXPECT_EQ(plan.onManorScreen, c.manor);
        EXPECT_EQ(plan.startAtOne, c.startAtOne);
        // Actions that send nothing by themselves have an empty command, and those are left out of
        // the command check.
        if (*c.command) {
            EXPECT_TRUE(isPropUseCommand(c.command));
        }
    }
    // Both share the "user_pro." prefix with the use commands, so the prefix is not enough to
    // recognise a use reply.
    EXPECT_FALSE(isPropUseCommand("user_pro.use_broad"));
    EXPECT_FALSE(isPropUseCommand("user_pro.compose"));
}

// The use button driven as a player uses it, against the loopback game server.
class PropPageUseTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        connect();
        auto manor = std::make_shared<Manor>();
        // The same id is passed to the manor scene below and is expected back as manor_id in the
        // requests.
        manor->id = 501;
        manor->city_id = 3011;
        cache()->manorList.push_back(manor);
    }
    // Opens the bag (on the manor scene when asked) with a stack of 5 of prop and selects it.
    PackageProp* selectProp(int prop, bool onManor, int count = 5) {
        // With the other stacks gone, the prop is sure to sit in the first cell of the first page,
        // which is the one selected below.
        cache()->userPropertyList.clear();
        stack(prop, count);
        // The running scene decides whether a manor prop may be used, so it has to be up before
        // the bag is opened.
        if (onManor) runManorScene(501);
        else menu = runMainScene();
        PackageProp* page = openPropPage();
        // Not a fatal check, because those work only in functions that return void.
        EXPECT_TRUE(selectCell(page->grid, 0, 0));
        return page;
    }
    bool tapUse(PackageProp* page) { return driver.tapWidget(page->useButton); }
    InputNumber* picker() const { return childOf<InputNumber>(bag); }
    // The waiting layer hangs on the scene while a request is out, so its presence tells that the
    // button sent something.
    bool waiting() const { return scene()->getChildByTag(kWaitingLayerTag) != nullptr; }
};

// Takes the plans through the real button. Each case ends in one of four ways: a refusal pop-up, a
// number picker, a request sent straight away or the broadcast window, and the checks also make
// sure that the other three did not happen.
TEST_F(PropPageUseTest, TheUseButtonAsksSendsOrRefusesByType) {
    struct Case {
        const char* name;
        int prop;
        bool onManor;
        const char* popupKey;  // a refusal pop-up, or nullptr
        // A stack of five makes the two rules visible: the auto-build order opens at 1, the other
        // picker props at 5.
        int pickerStart;       // the picker's first number, 0 for no picker
        const char* sentAtOnce;  // a request sent without asking, or nullptr
        bool broadcast;
    };
    const Case cases[] = {
        {"manor prop away from the manor", 10, false, "please_to_manor", 0, nullptr, false},
        {"manor prop on the manor", 10, true, nullptr, 0, "user_pro.use_lb", false},
        {"recruit token on the manor", 93, true, nullptr, 0, "user_pro.use_bingfu", false},
        {"auto-build order away from the manor", 40, false, "please_to_manor", 0, nullptr, false},
        {"auto-build order starts at one", 40, true, nullptr, 1, nullptr, false},
        {"timed prop starts at the stack", 50, false, nullptr, 5, nullptr, false},
        {"hero prop", 110, false, "please_to_sw", 0, nullptr, false},
        {"skill", 701, false, "please_to_sw", 0, nullptr, false},
        {"resource pack", 310, false, nullptr, 5, nullptr, false},
        {"box", 1, false, nullptr, 5, nullptr, false},
        {"silver bag", 320, false, nullptr, 5, nullptr, false},
        {"broadcast", 510, false, nullptr, 0, nullptr, true},
        {"material", 300, false, "prop_is_not_use", 0, nullptr, false},
        {"another type", 420, false, nullptr, 5, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackageProp* page = selectProp(c.prop, c.onManor);
        // Requests stay in the log, so the number seen so far serves as the index of the one this
        // tap is about to send.
        const size_t sentBefore = c.sentAtOnce ? requests(c.sentAtOnce).size() : 0;
        ASSERT_TRUE(tapUse(page));
        // An empty string stands for no pop-up, which also catches a refusal shown beside a picker
        // or a request.
        EXPECT_EQ(popupText(), c.popupKey ? textOf(c.popupKey) : "");
        InputNumber* p = picker();
        EXPECT_EQ(p != nullptr, c.pickerStart > 0);
        if (p) {
            EXPECT_EQ(p->currentNumber, c.pickerStart);
            // The limit is the stack size even where the picker starts at 1.
            EXPECT_EQ(p->maximumNumber, 5);
            EXPECT_EQ(p->titleText->getString(), textOf("use_prop_num"));
            EXPECT_EQ(p->getLocalZOrder(), 10000);
        }
        RadioProp* radio = childOf<RadioProp>(bag);
        EXPECT_EQ(radio != nullptr, c.broadcast);
        if (radio) {
            EXPECT_EQ(radio->getLocalZOrder(), 5000);
            EXPECT_TRUE(radio->isNested);
            // A broadcast asks for no number, so the page has to record a single use itself.
            EXPECT_EQ(page->useCount, 1);
        }
        EXPECT_EQ(waiting(), c.sentAtOnce != nullptr);
        if (c.sentAtOnce) {
            // The request travels over a real loopback connection, so frames have to be pumped
            // until the server has it.
            ASSERT_TRUE(pumpUntil([&] { return requests(c.sentAtOnce).size() > sentBefore; }));
            EXPECT_EQ(requestInt(c.sentAtOnce, "pro_id", sentBefore), c.prop);
            EXPECT_EQ(requestInt(c.sentAtOnce, "manor_id", sentBefore), 501);
            // A prop used at once sends no number; the page notes one use, which is what the reply
            // will later be applied with.
            EXPECT_FALSE(requestHas(c.sentAtOnce, "num", sentBefore));
            EXPECT_EQ(page->useCount, 1);
            // The case does not wait for the reply, so the layer is taken down by hand; left up,
            // it could upset the next case's waiting check.
            MyListener::getInstance()->removeWaitingLayer();
        }
        if (popup()) popup()->removeFromParent();
    }
}

TEST_F(PropPageUseTest, AnOpenPickerKeepsTheBagsTapsFromIt) {
    PackageProp* page = selectProp(1, false);  // a box: the use button asks for a number
    ASSERT_TRUE(tapUse(page));
    InputNumber* first = picker();
    ASSERT_NE(first, nullptr);
    // Holds a reference so that the picker and its cancel button stay valid while it is being
    // closed and taken out of the bag.
    eng::RefPtr<InputNumber> keep(first);
    // Counts them all, since childOf stops at the first and could not reveal a second picker on
    // top.
    auto pickers = [&] {
        int n = 0;
        for (eng::Node* child : bag->getChildren()) n += dynamic_cast<InputNumber*>(child) != nullptr;
        return n;
    };
    // The use button and the equipment tab beside the picker.
    EXPECT_FALSE(tapUse(page));
    // The tap must not reach the tab, so the bag stays on tab 1.
    EXPECT_FALSE(driver.tapWidget(bag->getTabButton(2)));
    EXPECT_EQ(pickers(), 1);
    EXPECT_EQ(bag->currentTab, 1);
    EXPECT_FALSE(waiting());
    // Here the timeout is the expected result: no request may turn up while frames are pumped for
    // a short time.
    EXPECT_FALSE(pumpUntil([&] { return !requests("user_pro.use_box").empty(); }, 0.3));
    // Cancelled, the picker gives the bag its taps back.
    ASSERT_TRUE(driver.tapWidget(first->cancelButton));
    // Gives the picker time to go away before the count.
    driver.advance(0.5);
    EXPECT_EQ(pickers(), 0);
    ASSERT_TRUE(tapUse(page));
    EXPECT_EQ(pickers(), 1);
}

// The bag holds a stack, so the refusal comes from the missing selection and not from an empty
// page.
TEST_F(PropPageUseTest, NoSelectedPropAsksForOne) {
    stack(1, 5);
    menu = runMainScene();
    PackageProp* page = openPropPage();
    ASSERT_TRUE(tapUse(page));
    EXPECT_EQ(popupText(), textOf("public_pls_select_pro"));
    EXPECT_FALSE(waiting());
}

TEST_F(PropPageUseTest, ThePickedNumberGoesOutWithTheCommandOfTheType) {
    struct Case {
        int prop;
        bool onManor;
        const char* command;
        bool withManor;
    };
    const Case cases[] = {
        {40, true, "user_pro.use_auto_build", true}, {50, false, "user_pro.use_user", false},
        {310, false, "user_pro.use_res", false},     {1, false, "user_pro.use_box", false},
        {320, false, "user_pro.use_coin", false},    {420, false, "user_pro.use_other", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        PackageProp* page = selectProp(c.prop, c.onManor);
        ASSERT_TRUE(tapUse(page));
        ASSERT_NE(picker(), nullptr);
        // Three differs from both possible starts, 1 and 5, so the number sent can only be the
        // typed one.
        ASSERT_TRUE(driver.typeInto(picker()->numberEdit, "3"));
        ASSERT_TRUE(driver.tapWidget(picker()->confirmButton));
        // Each command occurs once in the table, so any logged request of that name belongs to
        // this case.
        ASSERT_TRUE(pumpUntil([&] { return !requests(c.command).empty(); }));
        EXPECT_EQ(requestInt(c.command, "pro_id"), c.prop);
        EXPECT_EQ(requestInt(c.command, "num"), 3);
        // Only the auto-build order acts on a manor; the others must leave the field out
        // altogether.
        EXPECT_EQ(requestHas(c.command, "manor_id"), c.withManor);
        if (c.withManor) {
            EXPECT_EQ(requestInt(c.command, "manor_id"), 501);
        }
        // The page remembers the picked number, because the reply is applied to the stack with it.
        EXPECT_EQ(page->useCount, 3);
        MyListener::getInstance()->removeWaitingLayer();
    }
}

TEST_F(PropPageUseTest, APartUseLowersTheCountInPlaceAndTheLastUseRebuilds) {
    answer("user_pro.use_coin", [](sfs::SFSObjectPtr& p) { p->putInt("sum", 100); });
    // A silver bag of a high id, standing alone on the second page behind twelve other stacks.
    auto bagProp = std::make_shared<Property>();
    // A catalogue entry of type 55, so it goes out with the silver command, and with an id high
    // enough to be listed after the twelve other stacks.
    bagProp->id = 2000;
    bagProp->name = "大银两袋";
    bagProp->type = 55;
    cache()->propertyMap[2000] = bagProp;
    stacks(12);
    stack(2000, 5);
    menu = runMainScene();
    PackageProp* page = openPropPage();
    ASSERT_TRUE(turnTo(page->grid, 1));
    ASSERT_TRUE(selectCell(page->grid, 1, 0));
    // The pointer is kept to tell later whether the same button is still in place or the grid was
    // built anew.
    eng::ui::Button* silverCell = cell(page->grid, 1, 0);
    ASSERT_EQ(silverCell->getTag(), 2000);

    ASSERT_TRUE(tapUse(page));
    ASSERT_TRUE(driver.typeInto(picker()->numberEdit, "3"));
    ASSERT_TRUE(driver.tapWidget(picker()->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.use_coin"));
    EXPECT_EQ(popupText(), g_formatString(textOf("use_prop_sliver_success"), {3}));
    EXPECT_EQ(cell(page->grid, 1, 0), silverCell);  // not rebuilt
    // The count label inside the kept cell is rewritten: 5 - 3 = 2.
    EXPECT_EQ(text(silverCell->getChildByTag(104)), "2");
    EXPECT_EQ(cache()->getUserPropertyByProId(2000)->count, 2);

    closePopup();
    // The prop is not selected again: a part use must leave the selection as it was.
    ASSERT_TRUE(tapUse(page));
    // The picker now opens at the two that are left, so confirming it unchanged uses up the stack.
    ASSERT_EQ(picker()->currentNumber, 2);
    ASSERT_TRUE(driver.tapWidget(picker()->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.use_coin", 2));
    EXPECT_EQ(cache()->getUserPropertyByProId(2000), nullptr);
    // Twelve stacks fit on one page, so the second page vanishes, the grid falls back to the first
    // and the selection is cleared.
    EXPECT_EQ(page->grid.pageView->getPageCount(), 1);
    EXPECT_EQ(page->grid.pageView->getCurPageIndex(), 0);
    EXPECT_EQ(page->grid.selected(), nullptr);
    EXPECT_EQ(pageLabel(page->grid), "1/1");
}

TEST_F(PropPageUseTest, ARefusalChangesNothing) {
    answer("user_pro.use_coin", [](sfs::SFSObjectPtr& p) {
        // A message that is not empty marks a refusal. The sum is sent along with it to show that
        // nothing in a refused reply is applied.
        p->putUtfString("message", "银两袋不可用");
        p->putInt("sum", 100);
    });
    UserInfo::getInstance()->silver = 50;
    PackageProp* page = selectProp(320, false);
    eng::ui::Button* before = cell(page->grid, 0, 0);
    ASSERT_TRUE(tapUse(page));
    // Confirms the full stack of five; were the refusal ignored, the prop would be gone.
    ASSERT_TRUE(driver.tapWidget(picker()->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.use_coin"));
    EXPECT_EQ(popupText(), "银两袋不可用");
    EXPECT_EQ(UserInfo::getInstance()->silver, 50);
    EXPECT_EQ(cache()->getUserPropertyByProId(320)->count, 5);
    EXPECT_EQ(cell(page->grid, 0, 0), before);
    EXPECT_EQ(text(before->getChildByTag(104)), "5");
}

TEST_F(PropPageUseTest, ABoxReplyAddsItsPiecesToTheBag) {
    answer("user_pro.use_box", [](sfs::SFSObjectPtr& p) {
        p->putInt("copper", 80);
        p->putUtfString("gear_details", "601,3;602,7");
    });
    PackageProp* page = selectProp(1, false);
    ASSERT_TRUE(tapUse(page));
    ASSERT_TRUE(driver.typeInto(picker()->numberEdit, "1"));
    ASSERT_TRUE(driver.tapWidget(picker()->confirmButton));
    ASSERT_TRUE(roundTrip("user_pro.use_box"));
    EXPECT_EQ(popupText(), g_formatString(textOf("use_box_prop_ep"), {80, 2}));
    EXPECT_NE(cache()->getEquipmentPById(601), nullptr);
    EXPECT_NE(cache()->getEquipmentPById(602), nullptr);
    // The pop-up is closed first so that it does not lie over the tab button.
    closePopup();
    ASSERT_TRUE(driver.tapWidget(bag->getTabButton(2)));
    // The equipment page counts the two new pieces, so they reach the bag and not just the cache.
    EXPECT_EQ(pageOf<PackageEquip>(bag)->grid.countLabel->getString(), "2/100");
}

}  // namespace
