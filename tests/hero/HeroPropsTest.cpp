// The props page of the hero information window, driven as a player would against the loopback
// server: its boxes and pages, the command each prop sends, the effect each use has on the cached
// hero and props, and the page it returns to.
#include "HeroTestSupport.h"

#include <climits>

#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "ui/ChooseBox.h"
#include "ui/InputNumber.h"

using namespace hero_test;

namespace {

// serve() registers one answer per name listed here, so a prop that sends a further command needs
// that name added before its round trip can succeed.
const char* const kCommands[] = {"user_pro.use_tly",         "user_pro.use_sw",  "user_pro.use_xsd",
                                 "user_pro.use_change_book", "user_pro.use_jys", "user_pro.use_sw_batch",
                                 "user_pro.use_skill_book"};

class HeroPropsTest : public HeroTest {
protected:
    // Every use command answered; a non-empty text comes back as "message".
    void serve(const std::string& message = "") {
        // The handler runs later, when a request comes in, so it takes its own copy of the text; a
        // reference to the parameter would dangle once serve() has returned.
        for (const char* c : kCommands)
            answer(c, [message](sfs::SFSObjectPtr& p) {
                // An empty text leaves the key out altogether, which is how a successful use is
                // answered.
                if (!message.empty()) p->putUtfString("message", message);
            });
    }
    // Enters the prop in the catalogue without giving the player any. The texts follow from the
    // id, so 302 gets the name "prop302" and the description "what 302 does", which the tests
    // compare with the screen.
    static void catalogue(int id, int type) {
        auto p = std::make_shared<Property>();
        p->id = id;
        p->type = type;
        p->name = "prop" + std::to_string(id);
        p->info = "what " + std::to_string(id) + " does";
        cache()->propertyMap[id] = p;
    }
    // Gives the player a stack as well as the catalogue entry. A count of 0 is accepted and yields
    // an empty stack, which one test relies on.
    static void own(int id, int count, int type = 20) {
        catalogue(id, type);
        auto s = std::make_shared<UserPro>();
        s->prop_id = id;
        s->count = count;
        cache()->addToUserPropertys(s);
    }
    // Returns 0 both for a missing stack and for an empty one, so tests that care about the
    // difference ask the cache for a null pointer instead.
    static int owned(int id) {
        UserProPtr s = cache()->getUserPropertyByProId(id);
        return s ? s->count : 0;
    }
    // Keeps the order of the page's children, so index 0 is the first box laid out. A page that is
    // null gives an empty list; check the size before indexing.
    static std::vector<eng::ui::Button*> boxes(HeroInfo4* p, int pageNo) {
        std::vector<eng::ui::Button*> out;
        if (eng::ui::Widget* w = p->grid.pageView->getPage(pageNo))
            for (eng::Node* child : w->getChildren())
                if (auto* b = dynamic_cast<eng::ui::Button*>(child)) out.push_back(b);
        return out;
    }
    static std::string label(HeroInfo4* p) { return p->grid.pageLabel() ? p->grid.pageLabel()->getString() : "?"; }
    // Looks through all pages, not just the visible one, and relies on each box carrying its prop
    // id as its tag.
    eng::ui::Button* boxOf(HeroInfo4* p, int propId) {
        for (int i = 0; i < static_cast<int>(p->grid.pageView->getPages().size()); ++i)
            for (eng::ui::Button* b : boxes(p, i))
                if (b->getTag() == propId) return b;
        return nullptr;
    }
    // Picks the box (turning to its page) and taps the use button.
    void use(HeroInfo4* p, int propId) {
        // A failed ASSERT in here only leaves this helper; the calling test runs on, so its own
        // later checks may fail as a consequence.
        eng::ui::Button* box = boxOf(p, propId);
        ASSERT_NE(box, nullptr);
        // The handler is called directly instead of through a tap, so the box need not be on the
        // page in view.
        p->btnEndTouchEvent(box, eng::ui::TOUCH_EVENT_ENDED);
        ASSERT_TRUE(driver.tapWidget(p->useButton));
        driver.frame();
    }
    // Searches the direct children only, where the window's pickers and choice boxes are attached,
    // and returns the first of the wanted type or nullptr.
    template <class T>
    static T* onWindow(HeroInfoTab* w) {
        for (eng::Node* n : w->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) return t;
        return nullptr;
    }
};

TEST_F(HeroPropsTest, BoxesEightToAPageWithTheirPropIdsAndTheCounter) {
    addHero(1);
    // With eight boxes to a page, 9 stacks give 2 pages with 1 box on the last, and the counter
    // starts at "1/2"; no stacks at all give no page and "0/0".
    struct Case {
        int stacks;
        size_t pages;
        size_t onLast;
        const char* label;
    } cases[] = {{0, 0, 0, "0/0"}, {8, 1, 8, "1/1"}, {9, 2, 1, "1/2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stacks);
        // Stacks of the previous round would otherwise add to this round's count.
        cache()->userPropertyList.clear();
        for (int i = 0; i < c.stacks; ++i) own(300 + i, 2);
        // Owned in every round yet never counted: with 8 usable stacks the player holds nine, and
        // there is still only one page.
        own(999, 1, 30);  // not used on heroes
        HeroInfoTab* w = open(1, 0, 4);
        HeroInfo4* p = page<HeroInfo4>(w);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->grid.pageView->getPages().size(), c.pages);
        EXPECT_EQ(label(p), c.label);
        // Without stacks there is no last page, and the index below would be -1.
        if (c.pages) {
            std::vector<eng::ui::Button*> last = boxes(p, static_cast<int>(c.pages) - 1);
            ASSERT_EQ(last.size(), c.onLast);
            EXPECT_EQ(last[0]->getPosition(), Vec2(7, 164));
            // Ids run on across pages: for 9 stacks the last page starts at 300 + 8 * 1 = 308, for
            // 8 stacks at 300.
            EXPECT_EQ(last[0]->getTag(), 300 + 8 * (static_cast<int>(c.pages) - 1));
        }
        if (c.stacks == 8) {
            // The eighth box ends the second row of four: column 3 puts it at x = 337, and the
            // lower row at y = 9 instead of 164.
            EXPECT_EQ(boxes(p, 0)[7]->getPosition(), Vec2(3 * 110 + 7, 9));
        }
        // Nothing picked: the use button asks for a pick.
        ASSERT_TRUE(driver.tapWidget(p->useButton));
        EXPECT_EQ(popupText(), textOf("public_pls_select_pro"));
        driver.advance(3);
        // The next round opens a new window on the same menu, so this one has to go first.
        w->removeFromParent();
    }
}

TEST_F(HeroPropsTest, EmptyStacksAreDroppedBeforeTheBoxesAreLaidOut) {
    addHero(1);
    own(300, 1);
    // The empty stack sits between two filled ones, so a box list that kept a gap or mixed up its
    // indices would show at position 1.
    own(301, 0);
    own(302, 4);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    std::vector<eng::ui::Button*> b = boxes(p, 0);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0]->getTag(), 300);
    EXPECT_EQ(b[1]->getTag(), 302);
    // Opening the page removes the empty stack from the cache itself, not just from the view.
    EXPECT_EQ(cache()->getUserPropertyByProId(301), nullptr);
    // The box stands for its own stack.
    p->btnEndTouchEvent(b[1], eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(p->explainText->getString(), "what 302 does");
}

TEST_F(HeroPropsTest, EachPropSendsItsCommand) {
    connect();
    serve();
    addHero(1);
    // The command depends on the prop's type as well as on its id: 701 is of type 25 and goes out
    // as a skill book. Props 151 and 250 ask for an amount first, so tapping the use button sends
    // nothing yet.
    struct Case {
        int prop;
        int type;
        const char* cmd;  // nullptr: a picker opens first
    } cases[] = {{150, 20, "user_pro.use_tly"},      {160, 20, "user_pro.use_change_book"},
                 {170, 20, "user_pro.use_change_book"}, {210, 20, "user_pro.use_xsd"},
                 {220, 20, "user_pro.use_sw_batch"}, {131, 20, "user_pro.use_sw_batch"},
                 {701, 25, "user_pro.use_skill_book"}, {151, 20, nullptr},
                 {250, 20, nullptr}};
    // Nine units each, so that no stack runs out during its round.
    for (const Case& c : cases) own(c.prop, 9, c.type);
    HeroInfoTab* w = open(1, 0, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prop);
        HeroInfo4* p = page<HeroInfo4>(w);
        use(p, c.prop);
        if (!c.cmd) {
            InputNumber* picker = onWindow<InputNumber>(w);
            ASSERT_NE(picker, nullptr);
            EXPECT_EQ(picker->getLocalZOrder(), HeroInfo4::kPickerZOrder);
            // The picker is removed unconfirmed, otherwise onWindow() would find this one again in
            // the next picker round.
            picker->removeFromParent();
            continue;
        }
        // Some commands occur twice in the table, such as use_change_book for 160 and 170. The
        // number of requests so far is therefore passed along, and back() reads the newest one.
        ASSERT_TRUE(roundTrip(c.cmd, requests(c.cmd).size()));
        auto sent = requests(c.cmd).back();
        EXPECT_EQ(sent->getInt("sw_id"), 1);
        // The batch command carries its ids as text under "pro_ids", the others as an int under
        // "pro_id". For 150 no prop id is checked.
        if (std::string(c.cmd) == "user_pro.use_sw_batch") {
            EXPECT_EQ(sent->getUtfString("pro_ids"), std::to_string(c.prop));
        } else if (c.prop != 150) {
            EXPECT_EQ(sent->getInt("pro_id"), c.prop);
        }
        // addHero() gives the hero template 1, so no character is asked for and 0 is sent. The
        // choice box appears for template 0, as a later test shows.
        if (c.prop == 210) {
            EXPECT_EQ(sent->getInt("character"), 0);
        }
        driver.advance(3);
    }
}

TEST_F(HeroPropsTest, AmountPickedIsSentAndTakenFromTheStackWhileLoyaltyRisesByOne) {
    connect();
    serve();
    HeroPtr h = addHero(1);
    h->loyalty = 50;
    own(151, 8);
    own(250, 4);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    // The picker confirmed at 0 closes and uses nothing, for both props that ask for an amount.
    for (int prop : {151, 250}) {
        SCOPED_TRACE(prop);
        use(p, prop);
        InputNumber* zero = onWindow<InputNumber>(w);
        ASSERT_NE(zero, nullptr);
        ASSERT_TRUE(driver.typeInto(zero->numberEdit, "0"));
        EXPECT_EQ(zero->currentNumber, 0);
        ASSERT_TRUE(driver.tapWidget(zero->confirmButton));
        driver.advance(1);
        EXPECT_EQ(onWindow<InputNumber>(w), nullptr);
        EXPECT_TRUE(requests("user_pro.use_sw").empty());
        EXPECT_TRUE(requests("user_pro.use_jys").empty());
        EXPECT_EQ(owned(prop), prop == 151 ? 8 : 4);
        EXPECT_EQ(h->loyalty, 50);
    }
    use(p, 151);
    InputNumber* picker = onWindow<InputNumber>(w);
    ASSERT_NE(picker, nullptr);
    // The callback reads the amount from the tag of the node it is given, so a bare node tagged 5
    // acts like a picker confirmed at 5. The RefPtr keeps the node alive during the call.
    auto five = eng::RefPtr<eng::Node>(eng::Node::create());
    five->setTag(5);
    p->useProInputCallBack(five.get());
    ASSERT_TRUE(roundTrip("user_pro.use_sw"));
    auto sent = requests("user_pro.use_sw")[0];
    EXPECT_EQ(sent->getInt("num"), 5);
    EXPECT_EQ(sent->getInt("pro_id"), 151);
    EXPECT_EQ(popupText(), g_formatString(textOf("use_prop_success"), {std::string("prop151")}));
    // Five units leave the stack, 8 - 5 = 3, but the whole use raises loyalty by just one, from 50
    // to 51.
    EXPECT_EQ(owned(151), 3);
    EXPECT_EQ(h->loyalty, 51);
    // The description of the used prop stays.
    EXPECT_EQ(p->explainText->getString(), "what 151 does");
}

// The hero leaves the cache while the props page shows it: the use button closes the window and
// sends nothing.
TEST_F(HeroPropsTest, AHeroGoneFromTheCacheClosesTheWindowAndSendsNothing) {
    connect();
    serve();
    addHero(1);
    // A second hero stays in the cache, so the window closes because its own hero is missing and
    // not because the list is empty.
    addHero(2);
    own(150, 3);
    HeroInfoTab* w = open(1, 0, 4);
    // The window removes itself from the scene; this reference keeps the object alive so that
    // onStage() can still be asked about it at the end.
    eng::RefPtr<HeroInfoTab> keep(w);
    HeroInfo4* p = page<HeroInfo4>(w);
    ASSERT_NE(p, nullptr);
    eng::ui::Button* box = boxOf(p, 150);
    ASSERT_NE(box, nullptr);
    // The box is picked while the hero still exists, so the later tap is stopped by the missing
    // hero and not by the request to pick a prop.
    p->btnEndTouchEvent(box, eng::ui::TOUCH_EVENT_ENDED);
    cache()->fireHero(1);
    ASSERT_TRUE(driver.tapWidget(p->useButton));
    driver.advance(0.6);
    EXPECT_FALSE(onStage(w));
    EXPECT_TRUE(requests("user_pro.use_tly").empty());
    EXPECT_EQ(owned(150), 3);
}

TEST_F(HeroPropsTest, CharacterChoiceForAHeroOfTemplateZero) {
    connect();
    serve();
    HeroPtr h = addHero(1);
    // Template 0 is what makes prop 210 open a choice box before anything is sent.
    h->swordman_id = 0;
    h->character = 10;
    h->lives = 2;
    own(210, 1);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    use(p, 210);
    ChooseBox* box = onWindow<ChooseBox>(w);
    ASSERT_NE(box, nullptr);
    // The box opens with the hero's present character already selected.
    EXPECT_EQ(box->selectedKey, 10);
    EXPECT_EQ(box->items, g_swordmanCharacterMap);
    auto chosen = eng::RefPtr<eng::Node>(eng::Node::create());
    // The chosen key travels as the node's tag, in the same way as the picker's amount.
    chosen->setTag(20);
    p->chooseBoxCallBack(chosen.get());
    ASSERT_TRUE(roundTrip("user_pro.use_xsd"));
    EXPECT_EQ(requests("user_pro.use_xsd")[0]->getInt("character"), 20);
    EXPECT_EQ(h->character, 20);
    // Level 1: every attribute is the base 35, the points are the lives.
    for (int v : {h->kungfu, h->tough, h->intell, h->leadership}) EXPECT_EQ(v, 35);
    // Points are lives + level - 1, here 2 + 1 - 1 = 2.
    EXPECT_EQ(h->attribute_points, 2);
    EXPECT_EQ(cache()->getUserPropertyByProId(210), nullptr);
}

// Calls applyPropToHero() directly, without window or server, so each case shows the effect on the
// hero record alone.
TEST_F(HeroPropsTest, EffectOfEachPropOnTheHero) {
    auto tmpl = std::make_shared<Swordman>();
    tmpl->id = 1;
    tmpl->kungfu = 40;
    tmpl->tough = 41;
    tmpl->intell = 42;
    tmpl->leadership = 43;
    cache()->swordmanMap[1] = tmpl;
    auto strongest = std::make_shared<Swordman>();
    strongest->id = 2;
    strongest->kungfu = strongest->tough = strongest->intell = strongest->leadership = INT_MAX;
    cache()->swordmanMap[2] = strongest;
    // In the catalogue but not owned: the pill's effect has to work without a stack.
    catalogue(120, 20);
    const HeroCharacter gain(30);
    // "before" brings the hero into the starting state and may be null; "check" looks at the
    // result after one use.
    struct Case {
        int prop;
        int swordman;
        std::function<void(Hero&)> before;
        std::function<void(const Hero&)> check;
    } cases[] = {
        {150, 1, [](Hero& h) { h.physical = 800; }, [](const Hero& h) { EXPECT_EQ(h.physical, 1000); }},
        {150, 1, [](Hero& h) { h.physical = 100; }, [](const Hero& h) { EXPECT_EQ(h.physical, 400); }},
        {151, 1, [](Hero& h) { h.loyalty = 100; }, [](const Hero& h) { EXPECT_EQ(h.loyalty, 100); }},
        {160, 1, nullptr, [](const Hero& h) { EXPECT_EQ(h.kind, 20); }},
        {170, 1, nullptr, [](const Hero& h) { EXPECT_EQ(h.kind, 30); }},
        {220, 1, nullptr, [](const Hero& h) { EXPECT_EQ(h.skill, 701); }},
        {250, 1, nullptr, [](const Hero& h) { EXPECT_EQ(h.skill, 701); }},
        {777, 1, nullptr, [](const Hero& h) { EXPECT_EQ(h.skill, 777); }},
        {120, 1, nullptr,
         [](const Hero& h) {
             ASSERT_NE(h.prop_slot4, nullptr);
             EXPECT_EQ(h.prop_slot4->prop_id, 120);
         }},
        {210, 1, [](Hero& h) { h.character = 30; },
         [gain](const Hero& h) {
             // Attributes are rebuilt as template base plus character gain for each level above
             // the first, so nothing of addHero()'s values remains.
             const int l = h.getLevel() - 1;
             EXPECT_EQ(h.kungfu, 40 + gain.kungfu * l);
             EXPECT_EQ(h.leadership, 43 + gain.leadership * l);
         }},
        {210, -1, [](Hero& h) { h.character = 30; },
         [gain](const Hero& h) {
             EXPECT_EQ(h.tough, 30 + gain.tough * (h.getLevel() - 1));
             EXPECT_EQ(h.character, 30);
         }},
        // A template the catalogue lacks keeps the attributes.
        {210, 9, [](Hero& h) { h.character = 30; }, [](const Hero& h) { EXPECT_EQ(h.kungfu, 30); }},
        // Values at the end of the int range stop there.
        {210, 2, [](Hero& h) { h.character = 30; },
         [](const Hero& h) {
             EXPECT_EQ(h.kungfu, INT_MAX);
             EXPECT_EQ(h.leadership, INT_MAX);
         }},
        {210, 1, [](Hero& h) { h.lives = INT_MAX; }, [](const Hero& h) { EXPECT_EQ(h.attribute_points, INT_MAX); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.prop << " " << c.swordman);
        // Each case adds a hero with id 1 again; clearing the list keeps that id unique.
        cache()->heroList.clear();
        HeroPtr h = addHero(1, 60000);
        h->swordman_id = c.swordman;
        h->lives = 1;
        if (c.before) c.before(*h);
        // The final 0 picks no new character: the hero of template -1 still has 30 afterwards.
        HeroInfo4::applyPropToHero(*h, c.prop, 0);
        c.check(*h);
        // Passes over the case with INT_MAX lives, where the sum in this check would itself
        // overflow.
        if (c.prop == 210 && h->lives == 1) {
            EXPECT_EQ(h->attribute_points, h->lives + h->getLevel() - 1);
        }
    }
    // A pill used here takes no unit from the stack by itself.
    EXPECT_EQ(owned(120), 0);
}

TEST_F(HeroPropsTest, UsingTheLastUnitOfTheOnlyStackOnTheLastPageShowsThePageBefore) {
    connect();
    serve();
    addHero(1);
    // Nine stacks leave prop 308 alone on the second page, and its single unit makes that page
    // vanish after one use.
    for (int i = 0; i < 9; ++i) own(300 + i, 1);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    ASSERT_TRUE(driver.turnPage(p->grid.pageView, 1));
    driver.advance(0.5);
    EXPECT_EQ(label(p), "2/2");
    use(p, 308);
    ASSERT_TRUE(roundTrip("user_pro.use_sw_batch"));
    driver.advance(0.5);
    EXPECT_EQ(cache()->getUserPropertyByProId(308), nullptr);
    EXPECT_EQ(p->grid.pageView->getPages().size(), 1u);
    // The page index has to fall from 1 to 0 together with the page count, and no box of the
    // remaining page is picked in place of the used one.
    EXPECT_EQ(p->grid.pageView->getCurPageIndex(), 0);
    EXPECT_EQ(label(p), "1/1");
    EXPECT_EQ(p->grid.selected(), nullptr);
}

TEST_F(HeroPropsTest, PageTurnClearsTheSelectionAndTheDescription) {
    addHero(1);
    for (int i = 0; i < 9; ++i) own(300 + i, 1);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    // Index 2 is the box of prop 302, as the ids start at 300.
    p->btnEndTouchEvent(boxes(p, 0)[2], eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_TRUE(boxes(p, 0)[2]->isSelected());
    EXPECT_EQ(p->explainText->getString(), "what 302 does");
    ASSERT_TRUE(driver.turnPage(p->grid.pageView, 1));
    driver.advance(0.5);
    EXPECT_EQ(p->grid.selected(), nullptr);
    EXPECT_FALSE(boxes(p, 0)[2]->isSelected());
    EXPECT_EQ(p->explainText->getString(), "");
    // Turning back must not bring the earlier pick or its description back.
    ASSERT_TRUE(driver.turnPage(p->grid.pageView, -1));
    driver.advance(0.5);
    EXPECT_EQ(p->grid.selected(), nullptr);
    EXPECT_EQ(p->explainText->getString(), "");
}

TEST_F(HeroPropsTest, MoreThanAHundredStacksAreAllUsable) {
    connect();
    serve();
    addHero(1);
    // 105 stacks fill 13 pages of eight, which is 104 boxes, and leave one box on a 14th page.
    for (int i = 0; i < 105; ++i) own(1000 + i, 1);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    EXPECT_EQ(p->grid.pageView->getPages().size(), 14u);
    // The 104th stack: its box carries its prop id, far from the use button's tag.
    use(p, 1103);
    ASSERT_TRUE(roundTrip("user_pro.use_sw_batch"));
    EXPECT_EQ(requests("user_pro.use_sw_batch")[0]->getUtfString("pro_ids"), "1103");
    EXPECT_EQ(cache()->getUserPropertyByProId(1103), nullptr);
    // A use of this prop makes its id the hero's skill, so the effect as well as the request is
    // tied to the right stack.
    EXPECT_EQ(cache()->getHeroById(1)->skill, 1103);
}

TEST_F(HeroPropsTest, AnErrorReplyKeepsTheCacheAndTheSelection) {
    connect();
    // A reply with a text counts as a refusal: the text is shown and nothing is taken or applied.
    serve("not now");
    HeroPtr h = addHero(1);
    // A use that went through would raise this to 310 and leave one unit.
    h->physical = 10;
    own(150, 2);
    HeroInfoTab* w = open(1, 0, 4);
    HeroInfo4* p = page<HeroInfo4>(w);
    use(p, 150);
    ASSERT_TRUE(roundTrip("user_pro.use_tly"));
    EXPECT_EQ(popupText(), "not now");
    EXPECT_EQ(h->physical, 10);
    EXPECT_EQ(owned(150), 2);
    // The pick survives, so the player can tap the use button again without choosing anew.
    ASSERT_NE(p->grid.selected(), nullptr);
    EXPECT_EQ(p->grid.selected()->getTag(), 150);
}

TEST_F(HeroPropsTest, AHeroSwitchSendsTheNextUseForTheNewHero) {
    connect();
    serve();
    addHero(1);
    addHero(2);
    own(150, 2);
    HeroInfoTab* w = open(1, 0, 4);
    ASSERT_TRUE(driver.tapWidget(w->picker()->heroButtons[1]));
    // Fetched after the switch, so the checks apply to the page that shows the second hero.
    HeroInfo4* p = page<HeroInfo4>(w);
    EXPECT_EQ(p->heroId, 2);
    use(p, 150);
    ASSERT_TRUE(roundTrip("user_pro.use_tly"));
    EXPECT_EQ(requests("user_pro.use_tly")[0]->getInt("sw_id"), 2);
    // addHero() sets no physical value, so 300 is the gain of this one use, and it lands on hero
    // 2.
    EXPECT_EQ(cache()->getHeroById(2)->physical, 300);
}

}  // namespace
