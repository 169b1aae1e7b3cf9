// The captive lists (tabs 2 to 4 of the hero tab window) and the visit and rescue pop-up, driven as
// a player would from the main menu's hero button against the loopback game server: paging and its
// guards, refusals, empty pages, the rows and their buttons, the currency choice, the charge, and
// the list reopened after a success.
#include "tests/country/CountryTestSupport.h"
#include "tests/worldmap/WorldMapTestSupport.h"

#include "core/Formulas.h"
#include "hero/CaptureList.h"
#include "hero/CaptureOperate.h"
#include "hero/HeroInfoTab.h"
#include "hero/HeroTab.h"
#include "platform/engine/Menu.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/LayoutCheck.h"
#include "player/UserTab.h"

namespace {

using namespace worldmap_test;
using country_test::rowsOf;
using country_test::toSfs;

// The player's id and name as SetUp stores them in UserInfo. captiveInfo(kOwnId) makes the player
// the captive's owner and captiveInfo(5) makes somebody else the owner, which is how the green
// owner name is tested both ways.
constexpr int kOwnId = 77;
const char* const kOwnName = "Me";

// The result of the lookup is dereferenced unchecked, so pass only a kind that kindOf knows. The
// tests here use 2, 3 and 4.
const CaptureList::Kind& kindInfo(int kind) { return *CaptureList::kindOf(kind); }

// Record n of a list: captives carry hero ids 500 + n, log rows a text.
VariantMap record(int kind, int n, bool withSwordman = true) {
    // The text holds a percent sign on purpose: if a row passed it through a format call, it would
    // no longer equal what was sent. Record 1 gets the time 3600, record 5 gets 18000.
    if (kind == 4)
        return {{"log", Variant("log %d% " + std::to_string(n))}, {"operate_time", Variant(n * 3600)}};
    // Record 1 is owned by the player, so the first row of page 1 is the one whose owner must
    // stand out. The times are UTC seconds: 86400 - 28800 = 57600 is 16:00 UTC, which is midnight
    // of the next day once eight hours are added.
    VariantMap r = {{"id", Variant(500 + n)},
                    {"name", Variant("hero" + std::to_string(n))},
                    {"image", Variant("h1")},
                    {"owner", Variant(n == 1 ? kOwnName : "Owner" + std::to_string(n))},
                    {"capturername", Variant("Taker" + std::to_string(n))},
                    {"capture_time", Variant(0)},
                    {"escape_time", Variant(86400 - 28800)}};
    // The field can be left out altogether, so that a test can see how the name is coloured
    // without it.
    if (withSwordman) r["swordman_id"] = Variant(1);
    return r;
}

// Five records on page 1 and one on page 2 of two.
VariantMap pageReply(int kind, int page) {
    std::vector<VariantMap> list;
    const int count = page == 1 ? 5 : page == 2 ? 1 : 0;
    // Numbering runs on across pages: page 2 gives (2 - 1) * 5 + 0 + 1 = 6, hence hero id 506. A
    // page outside 1 and 2 gets an empty array, while the total stays 2.
    for (int i = 0; i < count; ++i) list.push_back(record(kind, (page - 1) * 5 + i + 1));
    return {{"total_page", Variant(2)}, {kindInfo(kind).arrayKey, rowsOf(list)}};
}

class CaptivesTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        const std::pair<const char*, std::pair<int, int>> pictures[] = {
            {"new/public/herobg.png", {110, 110}},     {"new/public/wenzibeijing3.png", {110, 30}},
            {"new/public/lowerLine3.png", {80, 30}},   {"new/public/lowerLine4.png", {80, 30}},
            {"new/public/button15.png", {90, 44}},     {"new/public/button16.png", {90, 44}},
            {"new/public/page_left.png", {50, 50}},    {"new/public/page_right.png", {50, 50}},
            {"new/public/button30.png", {100, 50}},    {"new/menu/other/baifang.png", {120, 60}},
            {"new/menu/other/jiuyuan.png", {120, 60}}, {"new/gui/selected01.png", {40, 40}},
            {"new/gui/selected02.png", {40, 40}},
        };
        for (const auto& p : pictures) picture(p.first, p.second.first, p.second.second);
        UserInfo* u = UserInfo::getInstance();
        // Rows and pop-up compare the owner with this player, so id and name have to be in place
        // before a list is opened.
        u->id = kOwnId;
        u->name = kOwnName;
        u->gold = 1000;
        u->silver = 5000;
        connect();
        openMap();
    }
    // The page number is read from the request on each call, so one registration serves a whole
    // paging test. The kind is captured by value because the handler runs after this method has
    // returned.
    void answerPages(int kind) {
        server->onExtension(kindInfo(kind).command, [kind](const ts::ExtensionCall& call) {
            return toSfs(pageReply(kind, call.params->getInt("page_no")));
        });
    }
    // The reply is copied into the handler, so a temporary map may be passed. Registering a
    // command again replaces its earlier answer, which lets a test go from success to refusal
    // while a window is open.
    void answerWith(const std::string& cmd, const VariantMap& reply) {
        server->onExtension(cmd, [reply](const ts::ExtensionCall&) { return toSfs(reply); });
    }
    // The hero tab window as the main menu's hero button opens it, on the given tab.
    HeroTab* openWindow(int tab) {
        // The tab is not an argument of the menu call. The window takes it from this stored
        // setting when it opens, so the value must be written before the menu button's handler
        // runs.
        eng::UserDefault::getInstance()->setIntegerForKey("hero_tab_idx", tab);
        auto item = eng::RefPtr<eng::MenuItem>(eng::MenuItem::create());
        item->setTag(16);
        mainMenu()->callTopMenuDate(item.get());
        driver.frame();
        for (eng::Node* n : mainMenu()->getChildren())
            if (auto* t = dynamic_cast<HeroTab*>(n)) return t;
        return nullptr;
    }
    // Null if the tab shows something other than a captive list. Tapping or reopening a tab builds
    // a new page, so ask again after that instead of keeping the old pointer.
    static CaptureList* page(HeroTab* tab) {
        for (eng::Node* n : tab->contentLayer->getChildren())
            if (auto* l = dynamic_cast<CaptureList*>(n)) return l;
        return nullptr;
    }
    // Opens the tab and waits for its first page.
    CaptureList* openList(int kind) {
        window = openWindow(kind);
        if (!window) return nullptr;
        CaptureList* l = page(window);
        // The number passed to roundTrip is the total of requests for this command since the test
        // began, not since the window opened. A second opening of the same kind therefore waits
        // for a higher count than the first.
        if (!l || !roundTrip(kindInfo(kind).command, ++asked[kind])) return nullptr;
        return l;
    }
    // Rows that are in the list view but hidden are left out, so the tests count what the player
    // sees and not what the list holds.
    static std::vector<eng::ui::Widget*> shownRows(CaptureList* l) {
        std::vector<eng::ui::Widget*> out;
        for (eng::ui::Widget* row : l->listView1->getItems())
            if (row->isVisible()) out.push_back(row);
        return out;
    }
    template <class T>
    static T* in(eng::Node* n, const char* name) {
        return eng::ui::seekWidgetByName<T>(n, name);
    }
    static std::string textIn(eng::Node* n, const char* name) {
        auto* t = in<eng::ui::Text>(n, name);
        // A missing widget gives "?" instead of a null dereference, so the comparison fails with a
        // readable value and the test carries on.
        return t ? t->getString() : "?";
    }
    static std::string titleIn(eng::Node* n, const char* name) {
        auto* b = in<eng::ui::Button>(n, name);
        return b ? b->getTitleText() : "?";
    }
    size_t countAfterPause(const std::string& cmd) {
        // The condition is never true, so the loop runs for the full 0.15. A request that should
        // not have been sent thus gets time to arrive before the requests are counted.
        pumpUntil([] { return false; }, 0.15);
        return requests(cmd).size();
    }
    // The pop-up is a child of the tab window, not of the list, so it is searched for there. Null
    // is the sign that it has closed.
    CaptureOperate* popupOn(HeroTab* tab) const {
        for (eng::Node* n : tab->getChildren())
            if (auto* p = dynamic_cast<CaptureOperate*>(n)) return p;
        return nullptr;
    }
    // Set by openList and not cleared when a test removes the window, so it must not be used again
    // until the next openList.
    HeroTab* window = nullptr;
    // Requests expected so far for each kind's list command. A test that pages by itself has to
    // write its own count back here, or the next openList of that kind would wait for a number
    // already reached.
    std::map<int, size_t> asked;
};

TEST_F(CaptivesTest, EveryKindPagesTheSameWayAndGuardsItsPageButtons) {
    for (int kind : {2, 3, 4}) {
        SCOPED_TRACE(kind);
        const std::string cmd = kindInfo(kind).command;
        answerPages(kind);
        CaptureList* l = openList(kind);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(requests(cmd).back()->getInt("page_no"), 1);
        EXPECT_EQ(l->txtPage->getString(), "1/2");
        ASSERT_EQ(shownRows(l).size(), 5u);
        size_t sent = asked[kind];

        // Previous on page 1 and typed pages outside 1..2 ask for nothing.
        ASSERT_TRUE(driver.tapWidget(l->btnLeft));
        for (const char* typed : {"0", "-1", "abc", "3", ""}) {
            ASSERT_TRUE(driver.typeInto(l->pageBox, typed));
            ASSERT_TRUE(driver.tapWidget(l->btnGo));
        }
        // One pause covers all six taps, the one on btnLeft and the five on btnGo: if any had
        // asked for a page, the total would be above the count taken before them.
        EXPECT_EQ(countAfterPause(cmd), sent);

        // Next: the page is current and shown before its reply comes.
        ASSERT_TRUE(driver.tapWidget(l->btnRight));
        EXPECT_EQ(l->currentPage(), 2);
        ASSERT_TRUE(roundTrip(cmd, ++sent));
        EXPECT_EQ(requests(cmd).back()->getInt("page_no"), 2);
        EXPECT_EQ(l->txtPage->getString(), "2/2");
        ASSERT_EQ(shownRows(l).size(), 1u);
        ASSERT_TRUE(driver.tapWidget(l->btnRight));
        EXPECT_EQ(countAfterPause(cmd), sent) << "next on the last page";

        ASSERT_TRUE(driver.typeInto(l->pageBox, "1"));
        ASSERT_TRUE(driver.tapWidget(l->btnGo));
        ASSERT_TRUE(roundTrip(cmd, ++sent));
        EXPECT_EQ(requests(cmd).back()->getInt("page_no"), 1);
        ASSERT_EQ(shownRows(l).size(), 5u);
        // Three requests by now: the opening, the next button and the typed page. The count is
        // handed back for openList to go on from.
        asked[kind] = sent;

        // The rows of page 1, in the server's order; dates in UTC+8.
        eng::ui::Widget* first = shownRows(l).front();
        eng::ui::Widget* last = shownRows(l).back();
        if (kind == 4) {
            EXPECT_EQ(textIn(first, "txtLog"), "log %d% 1") << "shown as received";
            // Record 1 was made at 3600 seconds, 01:00 UTC, which is 09:00 in UTC+8.
            EXPECT_EQ(textIn(first, "txtDate"), "1970-01-01 09:00:00");
            EXPECT_EQ(textIn(last, "txtLog"), "log %d% 5");
            EXPECT_EQ(in<eng::ui::Button>(first, "btnAction"), nullptr);
        } else {
            // A row's tag is the captive's hero id, 500 + n, and not its position in the list. The
            // rows' buttons and the later information request depend on that id.
            EXPECT_EQ(first->getTag(), 501);
            EXPECT_EQ(last->getTag(), 505);
            EXPECT_EQ(textIn(last, "txtName"), "hero5");
            EXPECT_EQ(titleIn(last, "btnOwner"), "Owner5");
            EXPECT_EQ(titleIn(last, "btnCapturer"), "Taker5");
            EXPECT_EQ(textIn(first, "txtCaptureTime"), "1970-01-01 08:00:00");
            // 57600 + 28800 = 86400, exactly one day, so the date must move on to 2 January along
            // with the hour.
            EXPECT_EQ(textIn(first, "txtEscapeTime"), "1970-01-02 00:00:00");
            EXPECT_EQ(titleIn(first, "btnAction"), g_getText(kindInfo(kind).buttonKey));
            EXPECT_EQ(in<eng::ui::Button>(first, "btnAction")->getTag(), kindInfo(kind).buttonTag);
            // The player's own name stands out.
            EXPECT_EQ(in<eng::ui::Button>(first, "btnOwner")->getTitleColor(), eng::Color3B::GREEN);
            EXPECT_NE(in<eng::ui::Button>(last, "btnOwner")->getTitleColor(), eng::Color3B::GREEN);
            // The owner's underline ends before "看押：" at 320 on the same line.
            auto* owner = in<eng::ui::Button>(first, "btnOwner");
            EXPECT_EQ(owner->getPosition(), eng::Vec2(230, 82));
            // The limit of 316 leaves a gap of 4 before the caption that starts at 320.
            EXPECT_LE(owner->getBoundingBox().getMaxX(), 316.f);
        }
        // openWindow returns the first HeroTab it finds under the menu, so the old window has to
        // be gone before the next kind is opened.
        window->removeFromParent();
        driver.frame();
    }
}

// The log is laid out at twice its size: drawn at that size it ran one line past the row's right edge and
// under the date.
TEST_F(CaptivesTest, LogRowsWrapTheirTextInsideTheRowClearOfTheDate) {
    const std::string longLog = "曹孟德在虎牢关前俘虏了将领一号麾下的武将关云长，并将其押往许昌城中看管";
    const std::string logs[] = {"将领一号救回了武将赵子龙。", longLog};
    // Captures by reference: longLog and logs must live as long as the handler can be called,
    // which they do as locals of the test body.
    server->onExtension("user_swordman.capture_rec", [&](const ts::ExtensionCall&) {
        std::vector<VariantMap> list;
        for (const std::string& log : logs) list.push_back({{"log", Variant(log)}, {"operate_time", Variant(7200)}});
        return toSfs({{"total_page", Variant(1)}, {"array", rowsOf(list)}});
    });
    CaptureList* l = openList(4);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(shownRows(l).size(), 2u);
    EXPECT_EQ(textIn(shownRows(l).back(), "txtLog"), longLog);
    // Only findings whose path runs through a made row count here. Other findings of the layout
    // check are passed over, so this test says nothing about the rest of the page.
    for (const eng::LayoutFinding& f : eng::checkLayout(l))
        for (const std::string& path : f.paths)
            EXPECT_EQ(path.find("/rowMade/"), std::string::npos) << f.line();
}

TEST_F(CaptivesTest, ARefusedPageKeepsTheRowsAndTheAskedNumber) {
    answerPages(3);
    CaptureList* l = openList(3);
    ASSERT_NE(l, nullptr);
    // Swapped in after page 1 has loaded, so just the next request is refused.
    answerWith("user_swordman.capture_list", {{"message", Variant("busy %s")}});
    ASSERT_TRUE(driver.tapWidget(l->btnRight));
    ASSERT_TRUE(roundTrip("user_swordman.capture_list", 2));
    EXPECT_EQ(popupText(), "busy %s");
    // After a refusal the two differ: the current page became 2 with the tap, while the label
    // still reads as the last accepted reply left it.
    EXPECT_EQ(l->currentPage(), 2);
    EXPECT_EQ(l->txtPage->getString(), "1/2");
    EXPECT_EQ(shownRows(l).size(), 5u);
}

TEST_F(CaptivesTest, APageAfterAnEmptyOneShowsItsRowsFromTheOneTemplate) {
    server->onExtension("user_swordman.captured_list", [](const ts::ExtensionCall& call) {
        const int page = call.params->getInt("page_no");
        std::vector<VariantMap> list;
        // Page 1 is empty, page 2 has one row without "swordman_id" and page 3 is full. The list
        // thus has to grow from nothing to one row and then to five, with the row template still
        // usable after the empty page.
        if (page == 2) list.push_back(record(2, 1, false));
        if (page == 3)
            for (int i = 1; i <= 5; ++i) list.push_back(record(2, i));
        return toSfs({{"total_page", Variant(3)}, {"captured_array", rowsOf(list)}});
    });
    CaptureList* l = openList(2);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(shownRows(l).empty());
    EXPECT_EQ(l->txtPage->getString(), "1/3");

    ASSERT_TRUE(driver.tapWidget(l->btnRight));
    ASSERT_TRUE(roundTrip("user_swordman.captured_list", 2));
    ASSERT_EQ(shownRows(l).size(), 1u);
    // Without "swordman_id" the name keeps the text's own colour.
    auto* name = in<eng::ui::Text>(shownRows(l).front(), "txtName");
    ASSERT_NE(name, nullptr);
    // Compared with a newly created text, so the test holds no colour value of its own.
    EXPECT_EQ(name->getColor(), eng::ui::Text::create("", "", 20)->getColor());

    ASSERT_TRUE(driver.tapWidget(l->btnRight));
    ASSERT_TRUE(roundTrip("user_swordman.captured_list", 3));
    std::vector<eng::ui::Widget*> shown = shownRows(l);
    ASSERT_EQ(shown.size(), 5u);
    for (eng::ui::Widget* row : shown) {
        EXPECT_EQ(row->getName(), "row");
        EXPECT_EQ(row->getContentSize(), shown.front()->getContentSize());
        // The child counts of the made parts are compared with those of the first row: a row drawn
        // on again without being cleared would have more children than the others.
        EXPECT_EQ(row->getChildByName(TemplateRows::kMadeName)->getChildren().size(),
                  shown.front()->getChildByName(TemplateRows::kMadeName)->getChildren().size())
            << "each row drawn once";
    }
}

TEST_F(CaptivesTest, RowButtonsOpenTheHeroAndThePlayerWindowsStacked) {
    answerPages(2);
    CaptureList* l = openList(2);
    ASSERT_NE(l, nullptr);
    // The second row is record 2, so the windows must open for hero 502, Owner2 and Taker2. Taking
    // the first row would not show that the tapped row decides.
    eng::ui::Widget* row = shownRows(l).at(1);
    ASSERT_TRUE(driver.tapWidget(in<eng::ui::Button>(row, "btnHead")));
    HeroInfoTab* info = nullptr;
    for (eng::Node* n : mainMenu()->getChildren())
        if (auto* i = dynamic_cast<HeroInfoTab*>(n)) info = i;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->heroId, 502);
    EXPECT_EQ(info->getLocalZOrder(), 1000);
    EXPECT_TRUE(info->isNested);
    // Removed before the next tap, as this window lies above the list at order 1000.
    info->removeFromParent();
    MyListener::getInstance()->removeWaitingLayer();  // the window's own request is not answered here

    for (const char* which : {"btnOwner", "btnCapturer"}) {
        SCOPED_TRACE(which);
        ASSERT_TRUE(driver.tapWidget(in<eng::ui::Button>(row, which)));
        UserTab* card = nullptr;
        for (eng::Node* n : mainMenu()->getChildren())
            if (auto* c = dynamic_cast<UserTab*>(n)) card = c;
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->playerName, titleIn(row, which));
        EXPECT_EQ(card->getLocalZOrder(), 1000);
        EXPECT_TRUE(card->isNested);
        card->removeFromParent();
        MyListener::getInstance()->removeWaitingLayer();
    }
}

// The information reply of one captive.
VariantMap captiveInfo(int ownerId) {
    // The id 9001 differs on purpose from the row's 501. The information is asked for with 501,
    // and the visit or rescue must then send 9001, so a mix-up of the two would show.
    return {{"id", Variant(9001)},           {"need_gold", Variant(30)},      {"need_silver", Variant(700)},
            {"loyal", Variant(55)},          {"image", Variant("h1")},        {"name", Variant("Guan %s")},
            {"belong", Variant("Owner")},    {"user_id", Variant(ownerId)},   {"capture_time", Variant(0)},
            {"escape_time", Variant(3600)},  {"capturername", Variant("Taker")}};
}

class CaptureOperateTest : public CaptivesTest {
protected:
    // Opens the list of kind, taps the first row's button and waits for the information.
    CaptureOperate* openPopup(int kind, const VariantMap& info) {
        // Both answers have to be registered before the list opens and its button is tapped,
        // because the requests go out at once.
        answerPages(kind);
        answerWith("user_swordman.capture_info", info);
        CaptureList* l = openList(kind);
        if (!l) return nullptr;
        if (!driver.tapWidget(in<eng::ui::Button>(shownRows(l).front(), "btnAction"))) return nullptr;
        if (!roundTrip("user_swordman.capture_info", ++infos)) return nullptr;
        return popupOn(window);
    }
    // Total of information requests in the current test. It is kept apart from the per-kind counts
    // because every kind sends this same command.
    size_t infos = 0;
};

TEST_F(CaptureOperateTest, TheInformationFillsThePopUpAndTheOwnOwnerShowsGreen) {
    for (int ownerId : {kOwnId, 5}) {
        CaptureOperate* p = openPopup(2, captiveInfo(ownerId));
        ASSERT_NE(p, nullptr);
        auto asked = requests("user_swordman.capture_info").back();
        EXPECT_EQ(asked->getInt("id"), 501);
        EXPECT_EQ(asked->getInt("type"), 20);
        EXPECT_EQ(p->getLocalZOrder(), 1000);
        EXPECT_TRUE(p->isNested);
        EXPECT_EQ(p->captiveId, 9001);
        EXPECT_EQ(p->txtGold->getString(), "30");
        EXPECT_EQ(p->txtSilver->getString(), "700");
        EXPECT_EQ(p->txtLoyal->getString(), "55");
        EXPECT_EQ(p->txtName->getString(), "Guan %s");
        EXPECT_EQ(p->txtBelong->getString(), "Owner");
        EXPECT_EQ(p->txtCapturer->getString(), "Taker");
        EXPECT_EQ(p->txtStartTime->getString(), "1970-01-01 08:00:00");
        EXPECT_EQ(p->txtEscapeTime->getString(), "1970-01-01 09:00:00");
        EXPECT_FALSE(p->imgHead->isVisible());
        // Compares two truth values, so the test fails both if the player's own name is not green
        // and if a stranger's is.
        EXPECT_EQ(p->txtBelong->getColor() == eng::Color3B::GREEN, ownerId == kOwnId);
        window->removeFromParent();
        driver.frame();
    }
}

TEST_F(CaptureOperateTest, TheTwoCurrencyBoxesAreOneChoice) {
    CaptureOperate* p = openPopup(3, captiveInfo(5));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->cbxGold->isSelected());
    EXPECT_FALSE(p->cbxSilver->isSelected());
    // Any tap swaps the choice, whichever box it lands on. From gold at the start, silver gives
    // silver, silver again gives gold, and a tap on the selected gold box gives silver. Exactly
    // one box is selected after every step.
    const struct {
        const char* tap;
        bool gold;
    } taps[] = {{"cbxSilver", false}, {"cbxSilver", true}, {"cbxGold", false}, {"cbxGold", true},
                {"cbxGold", false}, {"cbxSilver", true}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.tap);
        // One side is made a std::string so that the text is compared; two plain character
        // pointers would compare addresses.
        ASSERT_TRUE(driver.tapWidget(t.tap == std::string("cbxGold") ? p->cbxGold : p->cbxSilver));
        EXPECT_EQ(p->cbxGold->isSelected(), t.gold);
        EXPECT_EQ(p->cbxSilver->isSelected(), !t.gold);
        EXPECT_EQ(p->goldChosen(), t.gold);
    }
}

TEST_F(CaptureOperateTest, AFailedAttemptChargesAndStaysOpenASuccessReopensTheList) {
    const struct {
        int kind;
        bool gold;
        const char* action;  // the command sent
        const char* name;
    } cases[] = {{3, true, "user_swordman.visit_hero", "visit_hero"},
                 {2, false, "user_swordman.save_hero", "save_hero"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        UserInfo* u = UserInfo::getInstance();
        // The balance is set again for each case, since the gold case leaves 940 behind and the
        // silver case expects its gold untouched at 1000.
        u->gold = 1000;
        u->silver = 5000;
        CaptureOperate* p = openPopup(c.kind, captiveInfo(5));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->btnConfirm->getTitleText(), g_getText(c.name));
        // Gold is chosen when the pop-up opens, so only the silver case needs a tap.
        if (!c.gold) ASSERT_TRUE(driver.tapWidget(p->cbxSilver));
        const std::string name = g_getText(c.name);
        const std::string question = c.gold ? "确定花费30金币" + name + "吗？" : "确定花费700银两" + name + "吗？";

        // A failed attempt: charged, said, still open.
        answerWith(c.action, {{"result", Variant(0)}});
        ASSERT_TRUE(driver.tapWidget(p->btnConfirm));
        ASSERT_TRUE(warnBox());
        EXPECT_EQ(warnBox()->label->getString(), question);
        driver.advance(0.3);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip(c.action, 1));
        auto sent = requests(c.action).back();
        EXPECT_EQ(sent->getInt("id"), 9001);
        // The currency goes out as 2 for gold and 1 for silver. The price is not checked in the
        // request; the client takes it off its own balance: 1000 - 30 = 970, or 5000 - 700 = 4300.
        EXPECT_EQ(sent->getInt("consume"), c.gold ? 2 : 1);
        EXPECT_EQ(u->gold, c.gold ? 970 : 1000);
        EXPECT_EQ(u->silver, c.gold ? 5000 : 4300);
        EXPECT_EQ(popupText(), name + "失败！");
        EXPECT_EQ(popupOn(window), p);

        driver.advance(2.5);  // the self-closing pop-up goes

        // A refusal takes nothing.
        answerWith(c.action, {{"message", Variant("no %d")}});
        ASSERT_TRUE(driver.tapWidget(p->btnConfirm));
        driver.advance(0.3);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip(c.action, 2));
        EXPECT_EQ(popupText(), "no %d");
        EXPECT_EQ(u->gold, c.gold ? 970 : 1000);
        EXPECT_EQ(u->silver, c.gold ? 5000 : 4300);

        driver.advance(2.5);

        // Success: the window's tab is built anew and its page 1 reply still reaches the new page.
        answerWith(c.action, {{"result", Variant(1)}});
        // Holding a reference keeps the old page's memory from being reused, so the later
        // comparison of addresses really tells the old page from the new one.
        eng::RefPtr<CaptureList> before(page(window));
        ASSERT_TRUE(driver.tapWidget(p->btnConfirm));
        driver.advance(0.3);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        const std::string list = kindInfo(c.kind).command;
        ASSERT_TRUE(roundTrip(c.action, 3));
        // Only a kept reply slot lets the new page draw its page 1.
        ASSERT_TRUE(pumpUntil([&] { return page(window) && page(window)->txtPage->getString() == "1/2"; }));
        // Success must cause exactly one more list request. The increment also keeps the shared
        // count right for a later opening.
        EXPECT_EQ(requests(list).size(), ++asked[c.kind]);
        // Two charges in all, for the failure and the success, and none for the refusal: 1000 - 2
        // * 30 = 940 gold, or 5000 - 2 * 700 = 3600 silver.
        EXPECT_EQ(u->gold, c.gold ? 940 : 1000);
        EXPECT_EQ(u->silver, c.gold ? 5000 : 3600);
        EXPECT_EQ(popupOn(window), nullptr);
        EXPECT_EQ(window->currentTab, c.kind);
        CaptureList* after = page(window);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before.get());
        EXPECT_EQ(requests(list).back()->getInt("page_no"), 1);
        EXPECT_EQ(after->txtPage->getString(), "1/2");
        EXPECT_EQ(shownRows(after).size(), 5u);
        window->removeFromParent();
        driver.advance(2.5);
    }
}

TEST_F(CaptureOperateTest, AnInformationReplyWithoutTheCaptiveSaysSoAndCloses) {
    // Neither reply carries a captive. The first brings a message that is shown as it is, the
    // second is empty and falls back to the general data error text.
    for (const VariantMap& reply : {VariantMap{{"message", Variant("gone %s")}}, VariantMap{}}) {
        answerPages(2);
        answerWith("user_swordman.capture_info", reply);
        CaptureList* l = openList(2);
        ASSERT_NE(l, nullptr);
        ASSERT_TRUE(driver.tapWidget(in<eng::ui::Button>(shownRows(l).front(), "btnAction")));
        ASSERT_TRUE(roundTrip("user_swordman.capture_info", ++infos));
        CaptureOperate* p = popupOn(window);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(popupText(), reply.empty() ? g_getText("data_error") : "gone %s");
        driver.advance(2.5);
        // Only the pop-up closes by itself; the tab window is still there and is removed by the
        // test before the next reply is tried.
        EXPECT_EQ(popupOn(window), nullptr);
        window->removeFromParent();
        driver.frame();
    }
}

}  // namespace
