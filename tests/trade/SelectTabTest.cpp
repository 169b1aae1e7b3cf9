// The item chooser for selling driven as a player: the props and equipment pages built from the bag
// in the grid, what a touched cell shows, page turns, and the choice that opens the selling dialog
// on the auction window.
#include "tests/equipment/BagTestSupport.h"

#include "platform/engine/Sprite.h"
#include "trade/AuctionSellSubmit.h"
#include "trade/AuctionTab.h"
#include "trade/SelectEquip.h"
#include "trade/SelectProp.h"
#include "trade/SelectTab.h"

namespace {

using namespace bag_test;

// Puts the auction window over the main scene with its price list already answered, so a test body
// can nest a chooser in the window at once.
class SelectTabTest : public BagTest {
protected:
    // Order counts here. The pictures are given before any screen is built, and the answer to the
    // price question is set before the window opens, because the last line expects that question
    // to have made its round trip. A failed ASSERT in SetUp keeps the test body from running, so
    // the tests use the window without checking it.
    void SetUp() override {
        BagTest::SetUp();
        for (const char* file : {"new/city_in/auction_house.png", "new/city_in/auction_select.png",
                                 "new/public/smallFrame3.png"})
            picture(file, 200, 50);
        menu = runMainScene();
        connect();
        answer("user_trade.pricing_list", nullptr);
        window = g_openAuctionHouse();
        ASSERT_NE(window, nullptr);
        driver.frame();
        ASSERT_TRUE(roundTrip("user_trade.pricing_list"));
    }
    // Makes a new chooser on each call and nests it in the auction window. A test that opens
    // several has to get rid of the earlier one first, by removing it or by making a choice that
    // closes it.
    SelectTab* openChooser() {
        SelectTab* chooser = SelectTab::create();
        window->addNestedScreen(chooser, 0);
        return chooser;
    }
    // Reads the page now on show from the first child of the content layer. It gives null when the
    // layer is empty or holds another kind of page, so asking for SelectEquip while the props are
    // up is null and not a wrong cast.
    template <class Page>
    static Page* shown(SelectTab* chooser) {
        const auto& children = chooser->contentLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
    }
    // A failed tap is recorded but does not stop the helper. The props page then stays up and the
    // cast in shown returns null, which a caller can check.
    SelectEquip* equipmentPage(SelectTab* chooser) {
        EXPECT_TRUE(driver.tapWidget(chooser->getTabButton(2)));
        return shown<SelectEquip>(chooser);
    }

    AuctionTab* window = nullptr;
};

TEST_F(SelectTabTest, OpensOnThePropsPageWithTwelveCellsToAPage) {
    // The last two fields are the texts of the page label and of the count label.
    struct Case {
        int stacks;
        size_t pages, lastPageCells;
        std::string label, content;
    };
    // Twelve stacks just fill one page. The thirteenth opens a second page with a single cell on
    // it. An empty bag has no page at all, and its label reads "0/0" and not "1/1".
    const Case cases[] = {{12, 1, 12, "1/1", "12/100"}, {13, 2, 1, "1/2", "13/100"}, {0, 0, 0, "0/0", "0/100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stacks);
        // The cases share one bag, so it is emptied first; the count label has to show this case's
        // stacks alone.
        cache()->userPropertyList.clear();
        stacks(c.stacks);
        SelectTab* chooser = openChooser();
        EXPECT_EQ(chooser->currentTab, 1);
        EXPECT_FALSE(chooser->tabButton3->isVisible());
        SelectProp* page = shown<SelectProp>(chooser);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->grid.pageView->getPages().size(), c.pages);
        EXPECT_EQ(pageLabel(page->grid), c.label);
        EXPECT_EQ(page->grid.countLabel->getString(), c.content);
        EXPECT_EQ(page->btnUse->getTag(), SelectProp::kSelectTag);
        EXPECT_EQ(page->btnUse->getTitleText(), textOf("auction_select"));
        if (c.pages > 0) {
            // Page tags run two ahead of the page count: the only page of the first case has tag
            // 3, the second page of the next case has tag 4.
            EXPECT_EQ(page->grid.pageView->getPage(c.pages - 1)->getTag(), static_cast<int>(c.pages) + 2);
            const std::vector<eng::ui::Button*> last = cells(page->grid, static_cast<int>(c.pages) - 1);
            ASSERT_EQ(last.size(), c.lastPageCells);
            // A page fills from the same corner however many cells it has, so the lone thirteenth
            // cell sits where a full page has its first.
            EXPECT_EQ(last.front()->getPosition(), eng::Vec2(1, 304));
            eng::ui::Button* first = cell(page->grid, 0, 0);
            EXPECT_EQ(first->getTag(), 1000);
            auto* count = dynamic_cast<eng::ui::Text*>(first->getChildByTag(2));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->getString(), "1");
            EXPECT_EQ(count->getFontName(), "new/fonts/Marker Felt.ttf");
            EXPECT_EQ(text(first->getChildByTag(1)), "物品0");
        }
        // Nothing chosen: the select button only asks for a choice.
        ASSERT_TRUE(driver.tapWidget(page->btnUse));
        EXPECT_EQ(popupText(), textOf("public_pls_select_pro"));
        EXPECT_TRUE(onStage(chooser));
        closePopup();
        // The chooser stayed open after the popup, so it is taken away by hand before the next
        // case opens its own.
        chooser->removeFromParent();
    }
}

TEST_F(SelectTabTest, ASkillTakesItsPictureFromTheSkillFolder) {
    // Put in before 10 but shown after it, so the cells do not follow the order in which the
    // stacks came into the bag.
    stack(701, 2);
    stack(10, 3);
    SelectProp* page = shown<SelectProp>(openChooser());
    EXPECT_EQ(icon(page->grid, 0, 0)->getTextureFile(), "new/pic/prop/10.png");
    EXPECT_EQ(icon(page->grid, 0, 1)->getTextureFile(), "new/pic/skill/701.png");
    EXPECT_FLOAT_EQ(icon(page->grid, 0, 1)->getScale(), 80.f / 64);
    // The second cell's corner is (113, 304), 112 to the right of the first one's at 1. The icon
    // stands 15 and 35 in from that corner.
    EXPECT_EQ(icon(page->grid, 0, 1)->getPosition(), eng::Vec2(113 + 15, 304 + 35));

    ASSERT_TRUE(selectCell(page->grid, 0, 1));
    EXPECT_EQ(text(page->detail), "破阵的说明");
}

TEST_F(SelectTabTest, EquipmentCellsMarkLevelBindStateAndQuality) {
    // The level mark stays one character after the plus: 9 is "+9", then 10, 11 and 12 become A, B
    // and C, and 0 has no mark. Bind 1 and -1 each have their own picture and 0 has none. Quality
    // 20 brings a frame, quality 0 does not.
    struct Case {
        int level, bind, quality;
        std::string levelMark, bindMark;
        bool frame;
    };
    const Case cases[] = {
        {9, 1, 20, "+9", "new/public/ep_bind.png", true},   {10, -1, 20, "+A", "new/public/send_word.png", true},
        {11, 0, 20, "+B", "", true},                         {12, 0, 20, "+C", "", true},
        {0, 0, 0, "", "", false},
    };
    // The id is made from the level, so each row needs a level of its own; the tag check below
    // relies on it. The cells are expected in the order of the table, 6009 first and 6000 last, so
    // they are not sorted by id.
    for (const Case& c : cases) piece(6000 + c.level, 1, c.quality, c.level, c.bind);
    // Neither unidentified nor worn pieces are for sale.
    piece(7000)->identified = false;
    SelectEquip* page = equipmentPage(openChooser());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(cells(page->grid, 0).size(), std::size(cases));
    // The unidentified piece is left out of the total too: six pieces were made and the label
    // counts five.
    EXPECT_EQ(page->grid.countLabel->getString(), "5/100");
    EXPECT_EQ(pageLabel(page->grid), "1/1");
    for (size_t j = 0; j < std::size(cases); ++j) {
        const Case& c = cases[j];
        SCOPED_TRACE(c.level);
        eng::ui::Button* cellButton = cell(page->grid, 0, static_cast<int>(j));
        EXPECT_EQ(cellButton->getTag(), 6000 + c.level);
        EXPECT_EQ(cellButton->getPosition(), page->grid.cellCorner(static_cast<int>(j)));
        EXPECT_EQ(text(cellButton->getChildByTag(0)), "装备1");
        eng::ui::ImageView* pic = icon(page->grid, 0, static_cast<int>(j));
        EXPECT_EQ(pic->getPosition(), page->grid.cellCorner(static_cast<int>(j)) + eng::Vec2(16, 36));
        auto* level = dynamic_cast<eng::ui::Text*>(pic->getChildByName("strengthenLevel"));
        // A mark that is not there reads as an empty text, so "" in the table stands for no mark.
        EXPECT_EQ(level ? level->getString() : "", c.levelMark);
        auto* bind = dynamic_cast<eng::Sprite*>(pic->getChildByName("bindMark"));
        EXPECT_EQ(bind ? bind->getFileName() : "", c.bindMark);
        EXPECT_EQ(pic->getChildByName("qualityFrame") != nullptr, c.frame);
    }
}

TEST_F(SelectTabTest, APieceWithoutInfantryOrHorseShowsItsFourthLineInTheThirdsPlace) {
    // line4Y is the height at which the fourth detail line must stand: 30 when it moves up into
    // the third's place, 5 when a horse trend fills the third.
    struct Case {
        std::string name;
        int infantry, horse;
        float line4Y;
    };
    const Case cases[] = {{"no infantry or horse", 0, 0, 30}, {"a horse trend", 0, 4, 5}};
    int id = 8000;
    for (const Case& c : cases) {
        EquipmentProductPtr p = piece(++id);
        p->kungfu = 5;
        p->infantry_trend = c.infantry;
        p->horse_trend = c.horse;
        p->politic_trend = 2;
    }
    SelectEquip* page = equipmentPage(openChooser());
    for (size_t j = 0; j < std::size(cases); ++j) {
        SCOPED_TRACE(cases[j].name);
        ASSERT_TRUE(selectCell(page->grid, 0, static_cast<int>(j)));
        eng::Node* line1 = page->detail->getChildByName("detailLine1");
        eng::Node* line4 = page->detail->getChildByName("detailLine4");
        ASSERT_NE(line1, nullptr);
        ASSERT_NE(line4, nullptr);
        EXPECT_EQ(text(line1), "等级需求：10  类型：武器");
        EXPECT_EQ(text(page->detail->getChildByName("detailLine2")), "武力+5");
        EXPECT_EQ(text(line4), "政治+2");
        EXPECT_EQ(line4->getPositionY(), cases[j].line4Y);
        EXPECT_EQ(page->detail->getChildren().size(), 4u);
    }
}

TEST_F(SelectTabTest, APropsPageTurnDropsTheChoiceAndAnEquipmentTurnKeepsIt) {
    // Thirteen of each is the least that gives both pages of the chooser a second page to turn to.
    stacks(13);
    pieces(13);
    SelectTab* chooser = openChooser();
    SelectProp* props = shown<SelectProp>(chooser);
    ASSERT_TRUE(selectCell(props->grid, 0, 0));
    ASSERT_TRUE(turnTo(props->grid, +1));
    EXPECT_EQ(pageLabel(props->grid), "2/2");
    EXPECT_EQ(props->grid.selected(), nullptr);
    // The description stays, but there is nothing to sell until a cell is touched again.
    EXPECT_EQ(text(props->detail), "物品0的说明");
    ASSERT_TRUE(driver.tapWidget(props->btnUse));
    EXPECT_EQ(popupText(), textOf("public_pls_select_pro"));
    closePopup();

    // The equipment page starts without a choice of its own, whatever was touched among the props,
    // and asks for one in its own words.
    SelectEquip* equipment = equipmentPage(chooser);
    ASSERT_NE(equipment, nullptr);
    ASSERT_TRUE(driver.tapWidget(equipment->btnUse));
    EXPECT_EQ(popupText(), textOf("public_pls_select_eq"));
    closePopup();
    ASSERT_TRUE(selectCell(equipment->grid, 0, 2));
    ASSERT_TRUE(turnTo(equipment->grid, +1));
    EXPECT_EQ(pageLabel(equipment->grid), "2/2");
    ASSERT_NE(equipment->grid.selected(), nullptr);
    // The third cell of page one is still the choice while page two is on show, so the select
    // button would act on a cell out of sight.
    EXPECT_EQ(equipment->grid.selected()->getTag(), 5002);
}

TEST_F(SelectTabTest, AChoiceOpensANewSaleOnTheAuctionWindowAndClosesTheChooser) {
    stack(10, 3);
    piece(5000);
    struct Case {
        int tab, kind, id;
    };
    for (const Case& c : {Case{1, 10, 10}, Case{2, 20, 5000}}) {
        SCOPED_TRACE(c.tab);
        SelectTab* chooser = openChooser();
        // The tap on the select button destroys the chooser and the page inside it. From then on
        // neither raw pointer may be used, and only this weak reference can tell that the chooser
        // is gone.
        eng::WeakRef<SelectTab> alive(chooser);
        if (c.tab == 2) ASSERT_TRUE(driver.tapWidget(chooser->getTabButton(2)));
        // Cast to the common page type, so the same steps serve the props and the equipment.
        SelectPage* page = shown<SelectPage>(chooser);
        ASSERT_TRUE(selectCell(page->grid, 0, 0));
        ASSERT_TRUE(driver.tapWidget(page->btnUse));
        driver.advance(0.2);
        EXPECT_FALSE(alive);
        // The dialog is looked for among the auction window's own children, because it has to
        // outlive the chooser that opened it.
        AuctionSellSubmit* d = nullptr;
        for (eng::Node* n : window->getChildren())
            if (auto* s = dynamic_cast<AuctionSellSubmit*>(n)) d = s;
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->kind, c.kind);
        EXPECT_EQ(d->id, c.id);
        EXPECT_FALSE(d->isResale());
        EXPECT_EQ(d->quantityValue(), 1);
        EXPECT_EQ(d->priceValue(), 0);
        EXPECT_TRUE(onStage(window));
        // Removed so that the next case cannot find this dialog in place of its own.
        d->removeFromParent();
        // Its price question stays unanswered here.
        MyListener::getInstance()->removeWaitingLayer();
    }
}

}  // namespace
