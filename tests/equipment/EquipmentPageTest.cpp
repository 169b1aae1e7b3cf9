// The bag window and its equipment page as a player uses them: the window's tabs, a piece's
// details and bind button, and binding and unbinding against the loopback game server.
#include "BagTestSupport.h"

#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "ui/WarnBox.h"

using namespace bag_test;

namespace {

// Fills the cache with pieces, opens the bag window, moves to its equipment page and reads back
// the detail lines, the bind button and the grid. BindTest builds on the same fixture and adds a
// server connection and a server serial. Its usual path is to register an answer, add pieces, open
// the page, select a cell, let bindSelected() tap and confirm, and then wait in roundTrip() before
// looking at the request, the popup, the piece and the grid. The selection matters throughout: the
// button acts on the selected cell, a successful reply clears the selection and a refusal keeps
// it.
class EquipmentPageTest : public BagTest {
protected:
    // Collects the four lines by node name, so the result has four entries in line order and an
    // empty line keeps its place as "".
    std::vector<std::string> detail(PackageEquip* page) const {
        std::vector<std::string> lines;
        for (int i = 1; i <= 4; ++i) lines.push_back(text(page->detailArea->getChildByName("detailLine" + std::to_string(i))));
        return lines;
    }
    std::string t(const char* key) const { return textOf(key); }
};

TEST_F(EquipmentPageTest, TheBagOpensOnThePropPageEveryTime) {
    stack(1, 1);
    piece(900);
    // The first round leaves the window on tab 2, so the second round shows that the last tab is
    // not remembered.
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        PackageTab2* window = openBag();
        // The extra reference keeps the window alive after it closes, so onStage() can still be
        // asked about it.
        eng::RefPtr<PackageTab2> keep(window);
        EXPECT_EQ(window->currentTab, 1);
        EXPECT_NE(pageOf<PackageProp>(window), nullptr);
        EXPECT_EQ(window->getTabButton(1)->getTitleText(), t("package_prop"));
        EXPECT_EQ(window->getTabButton(2)->getTitleText(), t("package_equip"));
        EXPECT_FALSE(window->tabButton3->isVisible());
        EXPECT_EQ(window->helpList, t("help_package_tab"));
        EXPECT_FALSE(menu->isBottomVisible());
        ASSERT_TRUE(driver.tapWidget(window->getTabButton(2)));
        EXPECT_NE(pageOf<PackageEquip>(window), nullptr);
        // Switching tabs replaces the page: a count of 2 would mean that the prop page was still
        // underneath.
        EXPECT_EQ(window->contentLayer->getChildren().size(), 1u);
        ASSERT_TRUE(driver.tapWidget(window->closeButton));
        driver.advance(0.5);
        EXPECT_FALSE(onStage(window));
        EXPECT_TRUE(menu->isBottomVisible());
    }
}

TEST_F(EquipmentPageTest, TheMainMenusBagButtonOpensTheBag) {
    menu = runMainScene();
    ASSERT_TRUE(driver.tap(driver.find("menu6", menu)));
    PackageTab2* window = nullptr;
    // The cast is assigned for each child, so window ends as null when no child matches, and the
    // assertion below catches that.
    for (eng::Node* child : menu->getChildren())
        if ((window = dynamic_cast<PackageTab2*>(child))) break;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), 2026);
    EXPECT_NE(pageOf<PackageProp>(window), nullptr);
}

TEST_F(EquipmentPageTest, TheDecomposeButtonStaysHidden) {
    PackageEquip* page = openEquipPage();
    EXPECT_FALSE(page->resolveButton->isVisible());
}

TEST_F(EquipmentPageTest, DetailLinesShowTheTotalsAboveZero) {
    struct Case {
        const char* name;
        std::function<void(EquipmentProduct&)> set;
        int kind;
        std::vector<std::string> lines;
        float fourthY;
    };
    // Builds the expected first line. The level demand goes with the kind: 10 for kind 1, 20 for
    // 2, 30 for 3 and 40 for 7.
    const auto lvl = [&](int level, const char* type) {
        return g_formatString("%s%d  %s%s", {t("equip_lvl_demand"), level, t("equip_type"), t(type)});
    };
    // An attribute is named when the sum of its base and second value is above zero: kungfu 2 + 1
    // shows as 3. The order on the line is fixed and not the order of assignment, so leadership,
    // set first here, comes last.
    const Case cases[] = {
        {"all totals 0", [](EquipmentProduct&) {}, 1, {lvl(10, "weapon_str"), "", "", ""}, 30},
        {"attributes in their order, base and second values added",
         [](EquipmentProduct& p) {
             p.leadership = 4;
             p.kungfu = 2;
             p.kungfu2 = 1;
             p.intell = 5;
         },
         2, {lvl(20, "amrour_str"), t("equip_kungfu") + "3  " + t("equip_intell") + "5  " + t("equip_leadership") + "4", "", ""},
         30},
        {"engineer trend without line 3 moves up",
         [](EquipmentProduct& p) { p.engineer_trend = 2; }, 3,
         {lvl(30, "book_str"), "", "", t("equip_engineer_trend") + "2"}, 30},
        {"all four lines",
         [](EquipmentProduct& p) {
             p.tough = 6;
             p.infantry_trend = 1;
             p.horse_trend2 = 2;
             p.politic_trend = 3;
         },
         7,
         {lvl(40, "horse_str"), t("equip_tough") + "6", t("equip_infantry_trend") + "1  " + t("equip_horse_trend") + "2",
          t("equip_politic_trend") + "3"},
         5},
    };
    for (const Case& c : cases) {
        // The id is 100 plus the case's index, taken from its address within the array, so the
        // second loop can find the piece again. The attributes are set before the page opens.
        EquipmentProductPtr p = piece(100 + static_cast<int>(&c - cases), c.kind);
        c.set(*p);
    }
    PackageEquip* page = openEquipPage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The page shows the pieces in the cache's order; find this case's piece.
        int place = -1;
        for (size_t k = 0; k < cache()->equipmentProductList.size(); ++k)
            if (cache()->equipmentProductList[k]->id == 100 + static_cast<int>(i)) place = static_cast<int>(k);
        ASSERT_TRUE(selectCell(page->grid, 0, place));
        EXPECT_EQ(detail(page), c.lines);
        EXPECT_EQ(page->detailArea->getChildByName("detailLine1")->getPosition(), Vec2(10, 80));
        EXPECT_EQ(page->detailArea->getChildByName("detailLine2")->getPosition(), Vec2(10, 55));
        EXPECT_EQ(page->detailArea->getChildByName("detailLine4")->getPosition(), Vec2(10, c.fourthY));
        // All four line nodes exist even when their text is empty.
        EXPECT_EQ(page->detailArea->getChildren().size(), 4u);
    }
}

// A bound piece offers to cancel the binding, an unbound one offers to bind, and state -1 hides
// the button. The ids become 201, 200 and 199, and the cells are picked by place, in the order in
// which the pieces were added.
TEST_F(EquipmentPageTest, TheBindButtonFollowsTheBindState) {
    struct Case {
        int bind;
        bool shown;
        const char* title;
    };
    const Case cases[] = {{1, true, "cancel_bind"}, {0, true, "equip_bind"}, {-1, false, nullptr}};
    for (const Case& c : cases) piece(200 + c.bind, 1, 20, 0, c.bind);
    PackageEquip* page = openEquipPage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.bind);
        ASSERT_TRUE(selectCell(page->grid, 0, static_cast<int>(i)));
        EXPECT_EQ(page->bindButton->isVisible(), c.shown);
        // The hidden button has no expected title, so its text is not compared.
        if (c.title) {
            EXPECT_EQ(page->bindButton->getTitleText(), t(c.title));
            EXPECT_EQ(page->bindButton->getTitleFontSize(), 20);
        }
    }
}

class BindTest : public EquipmentPageTest {
protected:
    void SetUp() override {
        EquipmentPageTest::SetUp();
        connect();
        // The bind and unbind requests carry this serial as host_id, where the tests look for 7.
        g_serverSerial = 7;
    }
    void TearDown() override {
        // The serial is a global that outlives the test, so it goes back to 0.
        g_serverSerial = 0;
        EquipmentPageTest::TearDown();
    }
    // Taps the bind button and confirms the box that asks.
    void bindSelected(PackageEquip* page, const std::string& question) {
        // ASSERT macros return from this helper only. After a failure here the calling test still
        // goes on to its next line.
        ASSERT_TRUE(driver.tapWidget(page->bindButton));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), question);
        driver.advance(0.3);  // past the box's entrance
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    }
};

// Twelve pieces fill the first page, so the target is alone on page index 1, cell 0. A rebuild
// that jumped back to the first page would show in the page index.
TEST_F(BindTest, BindingShowsTheMarkAfterTheRebuildOnTheSamePage) {
    // An answer without a filler adds no "message", and the page takes it as success.
    answer("equipment_product.bind", nullptr);
    pieces(12);
    EquipmentProductPtr target = piece(300, 3);
    PackageEquip* page = openEquipPage();
    ASSERT_TRUE(turnTo(page->grid, 1));
    ASSERT_TRUE(selectCell(page->grid, 1, 0));
    bindSelected(page, g_formatString(t("sure_cycle"), {"装备3"}));
    ASSERT_TRUE(roundTrip("equipment_product.bind"));
    EXPECT_EQ(requestInt("equipment_product.bind", "ep_id"), 300);
    EXPECT_EQ(requestInt("equipment_product.bind", "host_id"), 7);
    EXPECT_EQ(popupText(), t("bind_success"));
    EXPECT_EQ(target->bind_state, 1);
    EXPECT_EQ(page->grid.pageView->getCurPageIndex(), 1);
    // The icon is looked up after the reply because the rebuild has replaced the cells.
    auto* mark = dynamic_cast<eng::Sprite*>(icon(page->grid, 1, 0)->getChildByName("bindMark"));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->getFileName(), "new/public/ep_bind.png");
    EXPECT_EQ(page->grid.selected(), nullptr);

    // Until a cell is touched again the bind button has no piece to act on.
    closePopup();
    ASSERT_TRUE(driver.tapWidget(page->bindButton));
    EXPECT_EQ(popupText(), t("public_pls_select_eq"));
    EXPECT_EQ(warnBox(), nullptr);
}

TEST_F(BindTest, UnbindingABoundPiece) {
    answer("equipment_product.unbind", nullptr);
    EquipmentProductPtr target = piece(310, 1, 20, 0, 1);
    PackageEquip* page = openEquipPage();
    ASSERT_TRUE(selectCell(page->grid, 0, 0));
    bindSelected(page, g_formatString(t("sure_cancel_bind"), {"装备1"}));
    ASSERT_TRUE(roundTrip("equipment_product.unbind"));
    // Unbinding names the piece under original_ep_id, where binding uses ep_id.
    EXPECT_EQ(requestInt("equipment_product.unbind", "original_ep_id"), 310);
    EXPECT_EQ(requestInt("equipment_product.unbind", "host_id"), 7);
    EXPECT_EQ(popupText(), t("unbind_success"));
    EXPECT_EQ(target->bind_state, 0);
    EXPECT_EQ(icon(page->grid, 0, 0)->getChildByName("bindMark"), nullptr);
}

TEST_F(BindTest, WithoutASelectionNothingIsSent) {
    piece(320);
    PackageEquip* page = openEquipPage();
    ASSERT_TRUE(driver.tapWidget(page->bindButton));
    EXPECT_EQ(popupText(), t("public_pls_select_eq"));
    EXPECT_EQ(warnBox(), nullptr);
    // With no waiting layer on the scene, no request is under way.
    EXPECT_EQ(scene()->getChildByTag(kWaitingLayerTag), nullptr);
}

// The target follows 105 others, so its place counted from 0 is 105 = 8 × 12 + 9: page index 8,
// cell 9.
TEST_F(BindTest, PiecesBeyondPlace100CanBeBound) {
    answer("equipment_product.bind", nullptr);
    pieces(105);
    EquipmentProductPtr target = piece(330, 2);
    PackageEquip* page = openEquipPage();
    closePopup();  // the bag is full
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(turnTo(page->grid, 1));
    ASSERT_EQ(page->grid.pageView->getCurPageIndex(), 8);
    ASSERT_TRUE(selectCell(page->grid, 8, 9));  // place 105
    bindSelected(page, g_formatString(t("sure_cycle"), {"装备2"}));
    ASSERT_TRUE(roundTrip("equipment_product.bind"));
    EXPECT_EQ(requestInt("equipment_product.bind", "ep_id"), 330);
    EXPECT_EQ(target->bind_state, 1);
}

TEST_F(BindTest, TheReplyBindsTheConfirmedPieceWhereverItStandsNow) {
    answer("equipment_product.bind", nullptr);
    EquipmentProductPtr target = piece(340, 1);
    PackageEquip* page = openEquipPage();
    ASSERT_TRUE(selectCell(page->grid, 0, 0));
    bindSelected(page, g_formatString(t("sure_cycle"), {"装备1"}));
    // A piece arrives in front of it before the answer does.
    auto other = std::make_shared<EquipmentProduct>(341, 1);
    // Place 0, where the confirmed piece stood, now holds another piece. The reply has to be
    // matched to the piece itself, since going by place would bind 341 instead of 340.
    cache()->equipmentProductList.insert(cache()->equipmentProductList.begin(), other);
    ASSERT_TRUE(roundTrip("equipment_product.bind"));
    EXPECT_EQ(target->bind_state, 1);
    EXPECT_EQ(other->bind_state, 0);
}

TEST_F(BindTest, ARefusalLeavesThePieceAndTheGrid) {
    answer("equipment_product.bind", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "该装备不能绑定"); });
    EquipmentProductPtr target = piece(350, 1);
    PackageEquip* page = openEquipPage();
    ASSERT_TRUE(selectCell(page->grid, 0, 0));
    // The cell's address is kept to compare after the reply. The same button in the same place
    // shows that a refusal does not rebuild the grid, and it must still be the selected one.
    eng::ui::Button* before = cell(page->grid, 0, 0);
    bindSelected(page, g_formatString(t("sure_cycle"), {"装备1"}));
    ASSERT_TRUE(roundTrip("equipment_product.bind"));
    EXPECT_EQ(popupText(), "该装备不能绑定");
    EXPECT_EQ(target->bind_state, 0);
    EXPECT_EQ(cell(page->grid, 0, 0), before);
    EXPECT_EQ(page->grid.selected(), before);
}

}  // namespace
