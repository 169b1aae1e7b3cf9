// The mandated mode (pages, the filter panel and its stored settings, the mandated request) and
// the newbie-guide steps of a first march, driven against the loopback game server.
#include "MarchTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <atomic>
#include <climits>
#include <chrono>
#include <thread>

namespace march_test {
namespace {

// Two mandated heroes a page; "message" for a page listed in refused.
class MandatedTest : public MarchTest {
protected:
    // The handler copies firstId when serve() runs, so a test that wants other ids sets firstId
    // before calling it. The reply does not look at the page asked for: each page holds the same
    // two heroes, and only the list of requests tells which page the dialog wanted.
    void serve(int totalPages, std::vector<int> refused = {}) {
        answer("city.army_mandated_new", [totalPages, refused, first = firstId](sfs::SFSObjectPtr& p) {
            p->putInt("total_page", totalPages);
            auto list = sfs::SFSArray::newInstance();
            // With totalPages 0 the loop adds nothing, but the reply still carries an empty
            // sw_array, so the dialog meets an empty list and not an absent one.
            for (int i = 0; i < (totalPages > 0 ? 2 : 0); ++i) {
                auto h = sfs::SFSObject::newInstance();
                h->putInt("id", first + i);
                h->putUtfString("name", "M" + std::to_string(i));
                h->putUtfString("image", "h1");
                h->putInt("sNum", 100 * (i + 1));
                h->putInt("sId", 1);
                h->putInt("food", 1000);
                h->putInt("physical", 300);
                h->putInt("swordman_id", 5);
                // The key is spelled as the dialog reads it. The second hero gets 7 + 1 = 8, which
                // the first test finds again in txtRound; power gives 150 + 1 = 151 in txtForce.
                h->putInt("hitTmies", 7 + i);
                h->putInt("power", 150 + i);
                h->putUtfString("user", i == 0 ? "Zhang" : "Li");
                list->addSFSObject(h);
            }
            p->putSFSArray("sw_array", list);
        });
        (void)refused;
    }
    // Opens the dialog on Jian and waits for the reply to its first page request, then runs one
    // more frame before a test reads the rows. EXPECT_TRUE stands here because a gtest ASSERT
    // cannot be used in a function that returns a value.
    HeroToBattleTab* openMandated() {
        HeroToBattleTab* tab = open(0, kJian, true);
        EXPECT_TRUE(roundTrip("city.army_mandated_new"));
        driver.frame();
        return tab;
    }
    // Needs at least one page request to have arrived, since back() of an empty list is undefined.
    // openMandated() sees to that.
    int lastPageAsked() { return requests("city.army_mandated_new").back()->getInt("page_no"); }
    size_t asked() { return requests("city.army_mandated_new").size(); }
    // Copied by serve() at the time of the call; a later change does not reach a handler that is
    // already installed.
    int firstId = 900;  // the next is one more
};

// With no filter stored, order still travels as an empty string, while skill_id and soilder_id are
// left out of the request altogether. The two cases are checked in different ways for that reason.
TEST_F(MandatedTest, FirstPageListsOtherPlayersHeroes) {
    serve(3);
    HeroToBattleTab* tab = openMandated();
    auto first = requests("city.army_mandated_new")[0];
    EXPECT_EQ(first->getInt("page_no"), 1);
    EXPECT_EQ(first->getInt("city_id"), kJian);
    EXPECT_EQ(first->getUtfString("order"), "");
    EXPECT_FALSE(first->containsKey("skill_id"));
    EXPECT_FALSE(first->containsKey("soilder_id"));
    EXPECT_EQ(tab->txtPage->getString(), "1/3");
    EXPECT_EQ(names(tab), (std::vector<std::string>{"M0", "M1"}));
    EXPECT_EQ(rowText(tab, 0, "txtUser")->getString(), "Zhang");
    EXPECT_EQ(rowText(tab, 1, "txtRound")->getString(), "8");
    EXPECT_EQ(rowText(tab, 1, "txtForce")->getString(), "151");
    // The reply names no city for a hero, so this value can only come from the city the dialog
    // asked about.
    EXPECT_EQ(tab->heroes[0]->city_id, kJian);
    EXPECT_EQ(tab->txtFrom->getString(), "Jian");
    EXPECT_EQ(tab->txtTarget->getString(), "Jian");
    // Acceleration and its silver price have no place in the mandated mode; the filter button is
    // shown and the button that changes the source city is hidden.
    EXPECT_FALSE(tab->checkBox3->isVisible());
    EXPECT_FALSE(tab->imgSliver->isVisible());
    EXPECT_TRUE(tab->btnOpenFilter->isVisible());
    EXPECT_FALSE(tab->btnFrom->isVisible());
    // Already in the target: no time.
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "----");

    // The mark ignores the player's level in this mode.
    UserInfo::getInstance()->server_open_date = kNow - 60 * 86400;
    // Both values are set before the second dialog is created, so that its rows are built with the
    // old server and the very high experience already in place.
    UserInfo::getInstance()->experience = 100000000;
    HeroToBattleTab* onForeign = nullptr;
    g_currentSelectedCity.set(city(kBei));
    onForeign = HeroToBattleTab::create(0, kBei, true);
    // The first dialog is still in the scene under kHeroToBattleTag, so the second takes the next
    // tag to keep the two apart.
    scene()->addChild(onForeign, kHeroToBattleTag + 1);
    // The count covers the whole test: request 1 came from the first dialog, request 2 is the one
    // this dialog sends.
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 2));
    driver.frame();
    EXPECT_EQ(rowText(onForeign, 0, "txtForce")->getTag(), HeroToBattleTab::kMarked);
}

// A mandated row stacks, from its bottom border up, the owner's name, the hero's name and the head
// raised 40 above the name's place, none touching the next nor the row's border.
TEST_F(MandatedTest, ARowStacksOwnerNameAndHeadClearOfEachOtherAndOfItsBorder) {
    // The served heroes name their image "h1", so this is the picture their heads show. Its 72 by
    // 72 size enters the sums below; another size would move both edges of the head.
    picture("new/pic/hero_head/small/h1.png", 72, 72);  // the shipped small heads' size
    serve(1);
    HeroToBattleTab* tab = openMandated();
    using testsupport::windowBox;
    // The boxes are taken in window coordinates because the row and its parts have different
    // parents; only in a common space can their edges be subtracted.
    const eng::Rect r = windowBox(*row(tab, 0)), user = windowBox(*rowText(tab, 0, "txtUser")),
                    name = windowBox(*rowText(tab, 0, "txtName"));
    eng::Node* head = eng::ui::seekWidgetByName(row(tab, 0), "imgWuj");
    ASSERT_NE(head, nullptr);
    const eng::Rect h = windowBox(*head);
    EXPECT_EQ(rowText(tab, 0, "txtUser")->getString(), "Zhang");
    // The parts add up to the whole row: 5 below the owner, 20 for the owner, 1 gap, 25 for the
    // name, 4 gap, 72 for the head and 5 above it make 132. A change to one of them has to be made
    // good in another.
    EXPECT_FLOAT_EQ(r.size.height, 132);
    EXPECT_FLOAT_EQ(user.getMinY() - r.getMinY(), 5);   // 20 high, centred 15 up
    EXPECT_FLOAT_EQ(name.getMinY() - user.getMaxY(), 1);  // 25 high, hung from 51
    // Measured from the row's bottom, the head's centre lies at 51 + 40 = 91 and half its height
    // is 36, so it reaches from 55 to 127. The name ends at 51, which leaves the 4.
    EXPECT_FLOAT_EQ(h.getMinY() - name.getMaxY(), 4);     // 72 high, centred 40 above 51
    EXPECT_FLOAT_EQ(r.getMaxY() - h.getMaxY(), 5);
}

// Pages run from 1 to the total the server gave. The arrows and the typed number both stop at
// these ends without sending a request, which is why the test counts requests as well as reading
// the page.
TEST_F(MandatedTest, PagingWithinTheCountAndTypedPages) {
    serve(3);
    HeroToBattleTab* tab = openMandated();
    ASSERT_TRUE(driver.tapWidget(tab->btnLeft));  // page 1: nothing
    EXPECT_EQ(asked(), 1u);
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 2));
    EXPECT_EQ(lastPageAsked(), 2);
    EXPECT_EQ(tab->txtPage->getString(), "2/3");
    struct Typed {
        const char* text;
        bool asks;
        // The entries are tried in turn from page 2 of 3. "9" lies past the end, "0" and "-1" lie
        // before the start and "abc" is no number, so the page stays 2; only "3" is asked for. It
        // comes last because it moves the dialog on.
        int page;
    } typed[] = {{"9", false, 2}, {"0", false, 2}, {"abc", false, 2}, {"-1", false, 2}, {"3", true, 3}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        // Taken afresh for each entry, so that one request more or none is judged for this entry
        // alone.
        const size_t before = asked();
        ASSERT_TRUE(driver.typeInto(tab->pageBox, t.text));
        ASSERT_TRUE(driver.tapWidget(tab->btnGo));
        if (t.asks) {
            ASSERT_TRUE(roundTrip("city.army_mandated_new", before + 1));
        }
        EXPECT_EQ(asked(), before + (t.asks ? 1 : 0));
        EXPECT_EQ(tab->pageNo, t.page);
    }
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));  // last page: nothing
    // Three requests in all: the opening page, page 2 by the arrow and page 3 by its number. The
    // tap on the last page added none.
    EXPECT_EQ(asked(), 3u);
    EXPECT_EQ(tab->txtPage->getString(), "3/3");
}

// Covers the two replies that bring no new rows: a total of 0, where paging has nowhere to go, and
// a refusal, where the dialog must keep what it already shows.
TEST_F(MandatedTest, NoPagesAndARefusedPage) {
    serve(0);
    HeroToBattleTab* tab = openMandated();
    // A total of 0 is written as a bare "0", not as a page out of none.
    EXPECT_EQ(tab->txtPage->getString(), "0");
    // The row itself stays in the list as the pattern for later rows and is only hidden, so it can
    // still be looked up here.
    EXPECT_FALSE(row(tab, 0)->isVisible());
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(driver.typeInto(tab->pageBox, "1"));
    ASSERT_TRUE(driver.tapWidget(tab->btnGo));
    // Neither the arrow nor a typed "1" passes the range check when there are no pages, so the
    // opening request remains the only one.
    EXPECT_EQ(asked(), 1u);

    // A refused page leaves the page, its count and its list as they were.
    serve(3);
    // With a total of 0 the paging controls send nothing. The filter button asks for page 1
    // whatever the total, and so brings in the new count of 3.
    ASSERT_TRUE(driver.tapWidget(tab->btnOpenFilter));
    ASSERT_TRUE(driver.tapWidget(tab->btnFilter));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 2));
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 3));
    // Replaces the handler from here on, so pages 1 and 2 were answered normally and only the next
    // request is refused.
    answer("city.army_mandated_new", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 4));
    EXPECT_EQ(popupText(), "later");
    // The arrow asked for the page after 2, yet pageNo is still 2: the number moves on only with a
    // page that was really delivered. Otherwise the text and the rows would belong to different
    // pages.
    EXPECT_EQ(tab->pageNo, 2);
    EXPECT_EQ(tab->txtPage->getString(), "2/3");
    EXPECT_EQ(names(tab), (std::vector<std::string>{"M0", "M1"}));
}

// The rows are copies of a pattern row in the list. When that is gone a new page cannot be drawn,
// and the dialog must then also forget the rows of the old page, since their widgets no longer
// exist.
TEST_F(MandatedTest, AListWithoutARowTemplateDropsTheRowsOfTheLastPage) {
    serve(3);
    HeroToBattleTab* tab = openMandated();
    ASSERT_EQ(names(tab).size(), 2u);
    tab->listView1->removeAllItems();  // a layout list that holds no row
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 2));
    driver.frame();
    // Ticking all and the totals find no row of the page that went.
    ASSERT_TRUE(driver.tapWidget(tab->checkBox2));
    // Long enough for the dialog's one-second refresh to run, which would touch a leftover row if
    // one were still remembered.
    driver.advance(1.0);
    EXPECT_EQ(tab->txtSelectedHero->getString(), "0");
    EXPECT_EQ(tab->txtSelectedSoilder->getString(), "0");
}

// Follows the filter from the panel through the stored settings into the request. Each choice is
// stored as soon as it is made, and the request is built from the stored values, so later parts of
// the test can change a setting directly and see its effect.
TEST_F(MandatedTest, FilterPanelStoresItsSettingsAndFiltersFromPageOne) {
    serve(3);
    HeroToBattleTab* tab = openMandated();
    // Moves to page 2 first; otherwise the page 1 in the filtered request would prove nothing.
    ASSERT_TRUE(driver.tapWidget(tab->btnRight));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 2));
    ASSERT_TRUE(driver.tapWidget(tab->btnOpenFilter));
    EXPECT_TRUE(tab->layerFilter->isVisible());
    EXPECT_FALSE(tab->cbxAsc->isSelected());

    // The order boxes exclude each other; unticking the only one stores no order.
    struct Step {
        // A pointer to a member lets the table name a check box of the dialog before it is applied
        // to one, with tab->*s.box.
        eng::ui::CheckBox* HeroToBattleTab::*box;
        const char* order;
        bool asc, desc;
    } steps[] = {{&HeroToBattleTab::cbxAsc, "asc", true, false},
                 {&HeroToBattleTab::cbxDesc, "desc", false, true},
                 {&HeroToBattleTab::cbxDesc, "", false, false}};
    // The steps build on each other: ticking desc in the second has to clear the asc of the first,
    // and the third taps the same desc box again to clear it.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.order);
        ASSERT_TRUE(driver.tapWidget(tab->*s.box));
        // Read straight after the tap, before the filter button is used: the setting does not wait
        // for it.
        EXPECT_EQ(settings()->getStringForKey("herotobattle_filter_ascordesc"), s.order);
        EXPECT_EQ(tab->cbxAsc->isSelected(), s.asc);
        EXPECT_EQ(tab->cbxDesc->isSelected(), s.desc);
    }
    // The last step left no order stored. Ticking asc again gives the request below an order to
    // carry.
    ASSERT_TRUE(driver.tapWidget(tab->cbxAsc));

    // Skill: its own picker title, the catalogued props of 701 to 763.
    ASSERT_TRUE(driver.tapWidget(tab->cbxSkill));
    EXPECT_TRUE(settings()->getBoolForKey("herotobattle_filter_cbxskill"));
    ASSERT_TRUE(driver.tapWidget(tab->btnSkill));
    ChooseBox* box = findPicker(tab);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->titleText->getString(), g_getText("select_skill_pls"));
    // Makes sure that the two picker titles differ, without which the title check could not tell
    // the skill picker from the soldier picker.
    EXPECT_NE(g_getText("select_skill_pls"), g_getText("select_soilder_pls"));
    // The range spans 763 - 701 + 1 = 63 ids, but only the 60 found in the catalogue are offered.
    EXPECT_EQ(box->items.size(), 60u);
    choose(tab, 705);
    EXPECT_EQ(tab->txtSkill->getString(), "技能705");
    // What is stored is the shown name, not the id 705. The request has to turn it back into the
    // number.
    EXPECT_EQ(settings()->getStringForKey("herotobattle_filter_strskill"), "技能705");

    // Soldier: three classes, then the nine types.
    ASSERT_TRUE(driver.tapWidget(tab->cbxSolider));
    ASSERT_TRUE(driver.tapWidget(tab->btnSolider));
    box = findPicker(tab);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->titleText->getString(), g_getText("select_soilder_pls"));
    EXPECT_EQ(box->items.size(), 12u);
    // The keys count from 0 with the three classes in front, so type 1 has key 3 and type 2 has
    // key 4.
    EXPECT_EQ(box->items[4], "兵种2");
    choose(tab, 1);
    EXPECT_EQ(tab->txtSolider->getString(), g_getText("cavalry_class"));

    ASSERT_TRUE(driver.tapWidget(tab->btnFilter));
    ASSERT_TRUE(roundTrip("city.army_mandated_new", 3));
    EXPECT_FALSE(tab->layerFilter->isVisible());
    auto sent = requests("city.army_mandated_new").back();
    // The dialog stood on page 2, so filtering really started over.
    EXPECT_EQ(sent->getInt("page_no"), 1);
    EXPECT_EQ(sent->getUtfString("order"), "asc");
    EXPECT_EQ(sent->getInt("skill_id"), 705);
    // Key 1 of the picker, the cavalry class, is sent as 12. Classes have ids of their own above
    // those of the types: the archers go out as 13, while type 4 goes out as plain 4.
    EXPECT_EQ(sent->getInt("soilder_id"), 12);

    // A soldier type by name, and a name nothing matches.
    struct Name {
        std::string stored;
        // -1 stands for a name without an id, for which the request must leave soilder_id out.
        int id;
    } names[] = {{"兵种4", 4}, {g_getText("Archer_class"), 13}, {"nothing", -1}};
    for (const Name& n : names) {
        SCOPED_TRACE(n.stored);
        // Writes the setting past the picker, which is the only way to store a name the picker
        // would not offer, such as "nothing".
        settings()->setStringForKey("herotobattle_filter_strsolider", n.stored);
        const size_t before = asked();
        tab->armyMandatedNew();
        ASSERT_TRUE(roundTrip("city.army_mandated_new", before + 1));
        auto p = requests("city.army_mandated_new").back();
        EXPECT_EQ(p->containsKey("soilder_id"), n.id > 0);
        if (n.id > 0) {
            EXPECT_EQ(p->getInt("soilder_id"), n.id);
        }
    }

    // Reopened, the panel reads what was stored; cancel keeps it.
    ASSERT_TRUE(driver.tapWidget(tab->btnOpenFilter));
    EXPECT_TRUE(tab->cbxAsc->isSelected());
    EXPECT_TRUE(tab->cbxSkill->isSelected());
    EXPECT_TRUE(tab->cbxSolider->isSelected());
    EXPECT_EQ(tab->txtSkill->getString(), "技能705");
    ASSERT_TRUE(driver.tapWidget(tab->btnCancel));
    EXPECT_FALSE(tab->layerFilter->isVisible());
    EXPECT_EQ(settings()->getStringForKey("herotobattle_filter_strskill"), "技能705");
}

// The dialog opens with its own city as the target, so a march is refused until another is picked.
// Afterwards the mandated mode sends a request of its own, with no if_accer key in it.
TEST_F(MandatedTest, MandatedMarchNeedsAnotherTargetAndSendsNoAcceleration) {
    serve(1);
    answer("user_swordman.to_battle_mandated", [](sfs::SFSObjectPtr& p) { p->putInt("needSilver", 100); });
    HeroToBattleTab* tab = openMandated();
    tick(tab, 0);
    expectTargetAsked(tab);
    pickTarget(tab, kNan);
    EXPECT_EQ(tab->txtTarget->getString(), "Nan");
    EXPECT_EQ(rowText(tab, 0, "txtMarch")->getString(), "00:00:30");
    // Picking a target clears the ticks, so the tick on row 0 is gone and only row 1 is marked
    // now. Its id is 900 + 1, hence the single "901"; a surviving tick would have added 900.
    tick(tab, 1);
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.to_battle_mandated"));
    auto sent = requests("user_swordman.to_battle_mandated")[0];
    EXPECT_EQ(sent->getUtfString("sw_ids"), "901");
    EXPECT_EQ(sent->getInt("city_id"), kNan);
    EXPECT_FALSE(sent->containsKey("if_accer"));
    EXPECT_TRUE(requests("user_swordman.to_battle").empty());
    // The reply names 100 silver, but in this mode the player's 1000 stay as they are; the
    // ordinary march does take the amount off.
    EXPECT_EQ(UserInfo::getInstance()->silver, 1000);
    driver.advance(0.6);
    EXPECT_EQ(dialog(), nullptr);
}

// Heroes at the end of the id range: the rows' box tags stop at the end, the ids sent are the heroes'.
TEST_F(MandatedTest, HeroIdsAtTheEdgeOfTheRangeMarchAsThemselves) {
    // Has to come before serve(), which copies it. The second hero then gets INT_MAX itself, the
    // last id that fits.
    firstId = INT_MAX - 1;
    serve(1);
    answer("user_swordman.to_battle_mandated", nullptr);
    HeroToBattleTab* tab = openMandated();
    ASSERT_EQ(names(tab), (std::vector<std::string>{"M0", "M1"}));
    // A box tag is normally the hero's id plus kRowBoxTagBase. For this id the sum would overflow
    // an int, so the tag stops at INT_MAX.
    EXPECT_EQ(rowBox(tab, 1)->getTag(), INT_MAX);
    // Before the ticks, because a new target would clear them.
    pickTarget(tab, kNan);
    tick(tab, 0);
    tick(tab, 1);
    ASSERT_TRUE(driver.tapWidget(tab->btnBattle));
    confirmWarnBox();
    ASSERT_TRUE(roundTrip("user_swordman.to_battle_mandated"));
    EXPECT_EQ(requests("user_swordman.to_battle_mandated")[0]->getUtfString("sw_ids"), "2147483646,2147483647");
}

class MarchGuideTest : public MarchTest {
protected:
    // The base set-up comes first, and the guide code and heroes are in place before a test opens
    // the dialog. Both heroes wait away from Bei, the target the tests use, so both are listed.
    void SetUp() override {
        MarchTest::SetUp();
        UserInfo::getInstance()->fresh_code = "BDCZ";
        addHero(1, "A", kJian, 100);
        addHero(2, "B", kNan, 100);
    }
    // Taps the point on the screen that the guide shows, not the widget, so the touch has to go
    // through the guide's hole to what lies below. The step is checked first, to keep a tap from
    // landing in the wrong one. A failed ASSERT leaves only this helper; the test itself runs on.
    void tapGuide(HeroToBattleTab* tab, int step) {
        ClippingGuide* g = guide(tab);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->step, step);
        driver.tapAt(g->guidePoint);
        driver.frame();
    }
};

// The guide leads through 112, 106 and 126: tick all, march, close. The last one appears only
// after the server has answered the march.
TEST_F(MarchGuideTest, StepsTickEverythingSendWithoutAQuestionAndClose) {
    answer("user_swordman.to_battle", nullptr);
    HeroToBattleTab* tab = open(0, kBei, false);
    ASSERT_NE(guide(tab), nullptr);
    EXPECT_EQ(guide(tab)->guidePoint, Vec2(95, 365));
    // Each hole on what it names: the tick for all heroes, the march button, the close button.
    EXPECT_TRUE(testsupport::holeOn(guide(tab), tab->checkBox2));
    tapGuide(tab, 112);
    EXPECT_TRUE(tab->checkBox2->isSelected());
    EXPECT_EQ(tab->txtSelectedHero->getString(), "2");
    EXPECT_EQ(guide(tab)->guidePoint, Vec2(320, 235));
    EXPECT_TRUE(testsupport::holeOn(guide(tab), tab->btnBattle));
    tapGuide(tab, 106);
    // An ordinary march asks for confirmation here. During the guide the request goes out at once.
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(roundTrip("user_swordman.to_battle"));
    EXPECT_EQ(requests("user_swordman.to_battle")[0]->getUtfString("sw_ids"), "1,2");
    driver.frame();
    ASSERT_NE(guide(tab), nullptr);
    EXPECT_EQ(guide(tab)->guidePoint, Vec2(580, 145));
    EXPECT_TRUE(testsupport::holeOn(guide(tab), tab->closeButton));
    tapGuide(tab, 126);
    driver.advance(0.6);
    EXPECT_EQ(dialog(), nullptr);
}

TEST_F(MarchGuideTest, ARefusedMarchReportsTheStepAndItsReplyLeadsOn) {
    answer("user_swordman.to_battle", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no"); });
    // The reply to the report brings the next code, and with it the guide moves on even though the
    // march itself failed.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "BDBG"); });
    HeroToBattleTab* tab = open(0, kBei, false);
    tapGuide(tab, 112);
    tapGuide(tab, 106);
    ASSERT_TRUE(roundTrip("user_swordman.to_battle"));
    // The refusal kept the report's handler pending: its reply shows the closing step.
    ASSERT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code == "BDBG"; }));
    // The report carries the code the player had during the step; BDBG came only with its reply.
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "BDCZ");
    driver.frame();
    ASSERT_NE(guide(tab), nullptr);
    EXPECT_EQ(guide(tab)->step, 126);
    // The refusal leaves the dialog open, so the closing step still has a close button to point
    // at.
    EXPECT_EQ(dialog(), tab);
}

TEST_F(MarchGuideTest, NobodyToSendReportsTheStep) {
    // At 60 days the limit for a foreign target is 2000, and both heroes have 100.
    UserInfo::getInstance()->server_open_date = kNow - 60 * 86400;  // both heroes are weak
    // The report's refusal waits until the first pop-up was read: its own pop-up would replace it.
    std::atomic<bool> read{false};
    // The handler waits on a flag that the test sets from its own thread, hence the atomic. The 5
    // seconds bound the wait, so that a test that goes wrong does not hang.
    answer("game_user.submit_fresh_code", [&read](sfs::SFSObjectPtr& p) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!read && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        p->putUtfString("message", "wait");
    });
    HeroToBattleTab* tab = open(0, kBei, false);
    tapGuide(tab, 112);
    tapGuide(tab, 106);
    EXPECT_EQ(popupText(), g_getText("select_to_battle_err"));
    // Only now may the report be refused with "wait": the text of the first pop-up has been read.
    read = true;
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    EXPECT_TRUE(requests("user_swordman.to_battle").empty());
    // A refused report leaves the code as it was, so the player remains at the same step.
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "BDCZ");
}

}  // namespace
}  // namespace march_test
