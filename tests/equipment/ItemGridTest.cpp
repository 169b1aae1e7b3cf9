// The item grid of the bag's two pages as the player sees it: pages and cells for a number of items,
// icons and their marks, the page label, selection across page turns and rebuilds, and the rules
// each member of the grid family keeps.
#include "BagTestSupport.h"

#include "platform/engine/Sprite.h"

using namespace bag_test;

namespace {

// Adds nothing to the bag fixture but a suite name of its own.
class ItemGridTest : public BagTest {};

TEST_F(ItemGridTest, PagesCellsAndLabelsFollowTheNumberOfItems) {
    struct Case {
        int n;
        int pages;
        int lastPageCells;
        const char* counter;
        const char* label;
    };
    // A page holds 12 cells, so the page count is n / 12 rounded up: 13 items make 2 pages with 1
    // cell on the last, 25 make 3 with 25 - 24 = 1. An empty bag has no page at all and reads
    // "0/0".
    const Case cases[] = {
        {0, 0, 0, "0/100", "0/0"},
        {1, 1, 1, "1/100", "1/1"},
        {12, 1, 12, "12/100", "1/1"},
        {13, 2, 1, "13/100", "1/2"},
        {25, 3, 1, "25/100", "1/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Both lists are emptied, as each round fills them with its own n items for the two pages.
        cache()->userPropertyList.clear();
        cache()->equipmentProductList.clear();
        stacks(c.n);
        pieces(c.n);
        PackageProp* props = openPropPage();
        PackageEquip* equip = openEquipPage();
        // The two pages share one set of expectations; the member name in the trace tells which
        // grid failed.
        for (ItemGrid* grid : {&props->grid, &equip->grid}) {
            SCOPED_TRACE(grid->style.member);
            EXPECT_EQ(grid->pageView->getPageCount(), c.pages);
            EXPECT_EQ(grid->countLabel->getString(), c.counter);
            EXPECT_EQ(pageLabel(*grid), c.label);
            // Without a page there is no last one: the index would be -1.
            if (c.pages > 0) {
                EXPECT_EQ(cells(*grid, c.pages - 1).size(), static_cast<size_t>(c.lastPageCells));
            }
        }
        // Takes the ancestor of the prop page and the bag off the stage, so the next round starts
        // with pages of its own.
        props->getParent()->getParent()->getParent()->removeFromParent();
        bag->removeFromParent();
    }
}

TEST_F(ItemGridTest, CellsStandInFourColumnsAndThreeRowsFromTheTopLeft) {
    stacks(13);
    PackageProp* page = openPropPage();
    const std::vector<eng::ui::Button*> first = cells(page->grid, 0);
    ASSERT_EQ(first.size(), 12u);
    for (int j = 0; j < 12; ++j) {
        // Column is j % 4 and row is j / 4 in whole numbers, with y growing upwards, so the top
        // row has the highest y. Cell 5 is in column 1, row 1: x = 112 + 1 = 113, y = (2 - 1) *
        // 152 = 152.
        EXPECT_EQ(first[j]->getPosition(), Vec2((j % 4) * 112 + 1, (2 - j / 4) * 152)) << j;
        EXPECT_EQ(first[j]->getAnchorPoint(), Vec2(0, 0));
        // The icon is placed in the same coordinates as its cell, not relative to it: cell 0 at
        // (1, 304) has its icon at (16, 339).
        EXPECT_EQ(icon(page->grid, 0, j)->getPosition(), first[j]->getPosition() + Vec2(15, 35)) << j;
    }
    // The thirteenth stands alone at the top left of the second page.
    ASSERT_EQ(cells(page->grid, 1).size(), 1u);
    EXPECT_EQ(cell(page->grid, 1, 0)->getPosition(), Vec2(1, 304));
    // Page tags count up from the member's base of 101.
    EXPECT_EQ(page->grid.pageView->getPage(0)->getTag(), 101);
    EXPECT_EQ(page->grid.pageView->getPage(1)->getTag(), 102);
}

TEST_F(ItemGridTest, PropCellsCarryThePropIdNameAndCount) {
    // The stacks are added as 10, 701, 510 but expected as 10, 510, 701, so the check by index
    // also covers the order in which the cells appear.
    stack(10, 3);
    stack(701, 1);
    stack(510, 7);
    PackageProp* page = openPropPage();
    const std::vector<eng::ui::Button*> all = cells(page->grid, 0);
    ASSERT_EQ(all.size(), 3u);
    const std::tuple<int, const char*, const char*, const char*> want[] = {
        {10, "工匠令", "3", "new/pic/prop/10.png"},
        {510, "千里传音", "7", "new/pic/prop/510.png"},
        {701, "破阵", "1", "new/pic/skill/701.png"},  // a skill: catalogue type 25
    };
    for (size_t j = 0; j < 3; ++j) {
        const auto& [tag, name, count, picture] = want[j];
        EXPECT_EQ(all[j]->getTag(), tag);
        EXPECT_EQ(text(all[j]->getChildByName("nameLabel")), name);
        // The count label is found by tag 104, the count tag of PackageProp in the style rows at
        // the end.
        EXPECT_EQ(text(all[j]->getChildByTag(104)), count);
        eng::ui::ImageView* pic = icon(page->grid, 0, static_cast<int>(j));
        EXPECT_EQ(pic->getTextureFile(), picture);
        // 80 points wide whatever the picture's own width.
        EXPECT_FLOAT_EQ(pic->getContentSize().width * pic->getScaleX(), 80.f) << picture;
    }
}

TEST_F(ItemGridTest, AMissingPropPictureKeepsTheIconUnscaled) {
    stack(97, 1);  // no picture for 97
    PackageProp* page = openPropPage();
    eng::ui::ImageView* pic = icon(page->grid, 0, 0);
    ASSERT_NE(pic, nullptr);
    // With no picture there is no width to fit to 80 points, so the scale has to stay at 1.
    EXPECT_FLOAT_EQ(pic->getScaleX(), 1.f);
}

TEST_F(ItemGridTest, EquipmentIconsShowQualityFrameBindMarkAndStrengthenLevel) {
    struct Case {
        int quality, level, bind;
        const char* frame;     // "" for none
        const char* mark;      // "" for none
        const char* levelText; // nullptr for no label
    };
    // Quality 0 has no frame. Bind 1 and -1 give two different marks and 0 gives none. Levels go
    // past 9 in letters, 10 as "+A" to 12 as "+C"; level 13 still has a label, but an empty one,
    // while level 0 has no label at all.
    const Case cases[] = {
        {20, 0, 0, "new/public/smallFrame20.png", "", nullptr},
        {0, 3, 0, "", "", "+3"},
        {20, 9, 1, "new/public/smallFrame20.png", "new/public/ep_bind.png", "+9"},
        {20, 10, -1, "new/public/smallFrame20.png", "new/public/send_word.png", "+A"},
        {20, 11, 0, "new/public/smallFrame20.png", "", "+B"},
        {20, 12, 0, "new/public/smallFrame20.png", "", "+C"},
        {20, 13, 0, "new/public/smallFrame20.png", "", ""},
    };
    // The levels all differ, so 7000 + level gives each piece its own id. The loop below relies on
    // the cells standing in the order of the cases.
    for (const Case& c : cases) piece(7000 + c.level, 1, c.quality, c.level, c.bind);
    PackageEquip* page = openEquipPage();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        eng::ui::ImageView* pic = icon(page->grid, 0, static_cast<int>(i));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->getTextureFile(), "new/pic/equipment/1.png");
        EXPECT_FLOAT_EQ(pic->getScaleX(), 0.8888889f);
        EXPECT_EQ(pic->getPosition(), cell(page->grid, 0, static_cast<int>(i))->getPosition() + Vec2(16, 36));
        // A missing child and one of another type both give null, which is compared as the empty
        // name the cases use for "none".
        auto* frame = dynamic_cast<eng::Sprite*>(pic->getChildByName("qualityFrame"));
        EXPECT_EQ(frame ? frame->getFileName() : "", c.frame);
        if (frame) {
            EXPECT_EQ(frame->getPosition(), Vec2(43, 44));
        }
        auto* mark = dynamic_cast<eng::Sprite*>(pic->getChildByName("bindMark"));
        EXPECT_EQ(mark ? mark->getFileName() : "", c.mark);
        if (mark) {
            EXPECT_EQ(mark->getPosition(), Vec2(0, 90));
        }
        eng::Node* level = pic->getChildByName("strengthenLevel");
        // No label and an empty label are different results, so null is tested apart from the
        // text.
        if (!c.levelText) {
            EXPECT_EQ(level, nullptr);
        } else {
            EXPECT_EQ(text(level), c.levelText);
            EXPECT_EQ(level->getAnchorPoint(), Vec2(1, 1));
        }
    }
}

TEST_F(ItemGridTest, EquipmentCellsAreTaggedWithTheirPlaceAndNamedDarkAtQuality40) {
    // Ids 800 and 801 are far from the expected tags 0 and 1, which proves that this page tags
    // cells by place. The prop page uses the item's id instead.
    piece(800, 2, 40);
    piece(801, 3, 20);
    PackageEquip* page = openEquipPage();
    EXPECT_EQ(cell(page->grid, 0, 0)->getTag(), 0);
    EXPECT_EQ(cell(page->grid, 0, 1)->getTag(), 1);
    EXPECT_EQ(text(cell(page->grid, 0, 0)->getChildByName("nameLabel")), "暗装备2");
    EXPECT_EQ(text(cell(page->grid, 0, 1)->getChildByName("nameLabel")), "装备3");
    EXPECT_EQ(page->grid.pageView->getPage(0)->getTag(), 10000);
    EXPECT_EQ(text(page->grid.contentLayer->getChildByName("volumeLabel")), textOf("equip_volume"));
    // The caption stands 60 points to the left of the counter, at the same height.
    EXPECT_EQ(page->grid.contentLayer->getChildByName("volumeLabel")->getPosition(),
              page->grid.countLabel->getPosition() - Vec2(60, 0));
}

TEST_F(ItemGridTest, TurningThePageClearsTheSelectionAndRewritesTheLabel) {
    stacks(13);
    pieces(13);
    PackageProp* props = openPropPage();
    // The selection is made on the page that is then left, so both the grid's record and the look
    // of the old cell must be reset.
    ASSERT_TRUE(selectCell(props->grid, 0, 2));
    EXPECT_TRUE(cell(props->grid, 0, 2)->isSelected());
    ASSERT_TRUE(turnTo(props->grid, 1));
    EXPECT_EQ(props->grid.pageView->getCurPageIndex(), 1);
    EXPECT_EQ(props->grid.selected(), nullptr);
    EXPECT_FALSE(cell(props->grid, 0, 2)->isSelected());
    EXPECT_EQ(pageLabel(props->grid), "2/2");
    // The grid keeps its own page index beside that of the page view, and the two must agree. Both
    // count from 0 while the label counts from 1, so index 1 of two pages reads "2/2".
    EXPECT_EQ(props->grid.pageIndex, 1);

    PackageEquip* equip = openEquipPage();
    ASSERT_TRUE(selectCell(equip->grid, 0, 0));
    // Details must be there before the turn, or finding the area empty afterwards would prove
    // nothing.
    EXPECT_FALSE(equip->detailArea->getChildren().empty());
    ASSERT_TRUE(turnTo(equip->grid, 1));
    EXPECT_EQ(equip->grid.selected(), nullptr);
    EXPECT_TRUE(equip->detailArea->getChildren().empty());
    EXPECT_EQ(pageLabel(equip->grid), "2/2");
}

TEST_F(ItemGridTest, SelectingACellShowsItAloneAsSelected) {
    stacks(3);
    PackageProp* page = openPropPage();
    // Nothing deselects the first cell by hand; choosing the second has to do it, and the
    // description must follow to the second item.
    ASSERT_TRUE(selectCell(page->grid, 0, 0));
    ASSERT_TRUE(selectCell(page->grid, 0, 1));
    EXPECT_FALSE(cell(page->grid, 0, 0)->isSelected());
    EXPECT_TRUE(cell(page->grid, 0, 1)->isSelected());
    EXPECT_EQ(page->grid.selected(), cell(page->grid, 0, 1));
    EXPECT_EQ(page->detailText->getString(), "物品1的说明");
}

TEST_F(ItemGridTest, ARebuildKeepsThePageAndClearsTheSelection) {
    // With 25 items there are three pages, and the middle one is neither the first nor the last,
    // so staying on it cannot be mistaken for a jump to either end.
    stacks(25);
    PackageProp* page = openPropPage();
    ASSERT_TRUE(turnTo(page->grid, 1));
    ASSERT_TRUE(selectCell(page->grid, 1, 3));
    page->rebuild();
    EXPECT_EQ(page->grid.pageView->getCurPageIndex(), 1);
    EXPECT_EQ(pageLabel(page->grid), "2/3");
    EXPECT_EQ(page->grid.selected(), nullptr);
    // The grid's record is not enough: the rebuilt buttons must not look selected either.
    for (eng::ui::Button* b : cells(page->grid, 1)) EXPECT_FALSE(b->isSelected());
}

TEST_F(ItemGridTest, RemovingTheOnlyItemOfTheLastPageReturnsToThePageBefore) {
    stacks(13);
    PackageProp* page = openPropPage();
    ASSERT_TRUE(turnTo(page->grid, 1));
    ASSERT_EQ(page->grid.pageView->getCurPageIndex(), 1);
    // Takes away the thirteenth stack. Twelve items fill exactly one page, so page index 1 no
    // longer exists and the rebuild has to fall back to 0, in the view, the label and the grid's
    // own index.
    cache()->removeFromUserPropertys(1012);
    page->rebuild();
    EXPECT_EQ(page->grid.pageView->getPageCount(), 1);
    EXPECT_EQ(page->grid.pageView->getCurPageIndex(), 0);
    EXPECT_EQ(pageLabel(page->grid), "1/1");
    EXPECT_EQ(page->grid.pageIndex, 0);
}

TEST_F(ItemGridTest, MoreThan99PiecesWarnThatTheBagIsFullAndStillShowEveryPiece) {
    struct Case {
        int n;
        bool warns;
    };
    // The limit lies between 99 and 100 pieces. The 130 case goes well beyond it to show that the
    // pages do not stop at the capacity.
    for (const Case& c : {Case{99, false}, Case{100, true}, Case{130, true}}) {
        SCOPED_TRACE(c.n);
        cache()->equipmentProductList.clear();
        pieces(c.n);
        // A warning left from an earlier round would be taken for a new one. The scene is tested
        // first, as the popup is only looked for when there is one.
        if (scene() && popup()) popup()->removeFromParent();
        PackageEquip* page = openEquipPage();
        EXPECT_EQ(popup() != nullptr, c.warns);
        if (c.warns) {
            EXPECT_EQ(popupText(), textOf("package_full"));
        }
        // Whole-number form of rounding up: 99 and 100 pieces both need 9 pages, 130 need 129 / 12
        // + 1 = 11. The counter may pass its limit and then reads "130/100".
        EXPECT_EQ(page->grid.pageView->getPageCount(), (c.n - 1) / 12 + 1);
        EXPECT_EQ(page->grid.countLabel->getString(), std::to_string(c.n) + "/100");
        bag->removeFromParent();
    }
    // The warning does not close by itself.
    driver.advance(3);
    // The popup outlives not only the three seconds but also the bag, which the last round has
    // already removed.
    EXPECT_NE(popup(), nullptr);
}

// The rules each member of the grid family keeps, as the members build their grids from them.
TEST(ItemGridStyles, EachMemberKeepsItsOwnRules) {
    struct Row {
        const char* member;
        CellTagRule tag;
        bool selectedPicture;
        Vec2 first;
        eng::Size step;
        Vec2 icon;
        int pageTagBase;
        int labelTag;
        float labelY;
        int labelZ;
        bool labelOnce;
        int nameTag, countTag;
        bool capacity;
        bool volume;
        int fullAbove;
        bool autoStop, keepOnTurn;
    };
    // Rows are matched to the style table by position, so a member added or moved there needs the
    // same change here.
    const Row rows[] = {
        {"PackageEquip", CellTagRule::PlaceInList, true, Vec2(1, 304), eng::Size(112, 152), Vec2(16, 36), 10000, 10001,
         258, 0, false, -1, -1, true, true, 99, true, false},
        {"PackageProp", CellTagRule::PropId, true, Vec2(1, 304), eng::Size(112, 152), Vec2(15, 35), 101, 103, 258, 0,
         false, -1, 104, true, false, 0, true, false},
        {"ResoveEquip", CellTagRule::PieceIdPlus200, false, Vec2(1, 304), eng::Size(112, 152), Vec2(16, 36), 101, 102,
         258, 0, false, -1, -1, true, true, 0, true, false},
        {"EquipGive", CellTagRule::PieceId, true, Vec2(4, 310), eng::Size(110, 155), Vec2(16, 36), -1, 0, 290, 1000,
         true, 3, -1, false, false, 0, false, true},
        {"PropGive", CellTagRule::PropId, true, Vec2(1, 304), eng::Size(112, 152), Vec2(15, 35), 101, 102, 290, 1000,
         false, 106, 107, false, false, 0, true, false},
        {"SelectProp", CellTagRule::PropId, true, Vec2(1, 304), eng::Size(112, 152), Vec2(15, 35), 3, 0, 260, 1000,
         false, 1, 2, true, false, 0, true, false},
        {"SelectEquip", CellTagRule::PieceId, true, Vec2(4, 310), eng::Size(110, 155), Vec2(16, 36), -1, 1, 260, 1000,
         true, 0, -1, true, false, 0, true, true},
        {"MallProp", CellTagRule::PropId, true, Vec2(-1, 325), eng::Size(111, 160), Vec2(16, 37), -1, -1, 0, 0,
         false, -1, -1, false, false, 0, true, true},
        {"MallEquip", CellTagRule::PieceId, true, Vec2(-1, 325), eng::Size(111, 160), Vec2(16, 36), -1, -1, 0, 0,
         false, -1, -1, false, false, 0, true, true},
        {"MallSkill", CellTagRule::PropId, true, Vec2(3, 180), eng::Size(112, 160), Vec2(16, 37), -1, -1, 260, 0,
         true, -1, -1, false, false, 0, true, false},
    };
    // Stops the test when the numbers of members differ, before the loop uses one index for both
    // tables.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(kGridMemberCount));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const ItemGridStyle& s = kItemGridStyles[i];
        SCOPED_TRACE(r.member);
        EXPECT_STREQ(s.member, r.member);
        EXPECT_EQ(s.cellTag, r.tag);
        EXPECT_STREQ(s.normalPicture, "new/package/propBox1.png");
        // ResoveEquip is the one member with an empty selected picture.
        EXPECT_STREQ(s.selectedPicture, r.selectedPicture ? "new/package/propBox2.png" : "");
        EXPECT_EQ(s.firstCell, r.first);
        EXPECT_EQ(s.cellStep.width, r.step.width);
        EXPECT_EQ(s.cellStep.height, r.step.height);
        EXPECT_EQ(s.iconOffset, r.icon);
        EXPECT_EQ(s.pageTagBase, r.pageTagBase);
        EXPECT_EQ(s.pageLabelTag, r.labelTag);
        EXPECT_EQ(s.pageLabelY, r.labelY);
        EXPECT_EQ(s.pageLabelZ, r.labelZ);
        EXPECT_EQ(s.pageLabelMadeOnce, r.labelOnce);
        EXPECT_EQ(s.nameLabelTag, r.nameTag);
        EXPECT_EQ(s.countLabelTag, r.countTag);
        EXPECT_EQ(s.capacityCounter, r.capacity);
        // Only the presence of a caption key is compared here; the text itself is checked on the
        // equipment page above.
        EXPECT_EQ(s.volumeLabelKey != nullptr, r.volume);
        EXPECT_EQ(s.fullWarningAbove, r.fullAbove);
        EXPECT_EQ(s.autoScrollStop, r.autoStop);
        EXPECT_EQ(s.keepSelectionOnTurn, r.keepOnTurn);

        // The cell tag of the item at place 7 with id 31, and where cells 0, 5 and 11 stand.
        ItemGrid grid(s);
        // Indexed by the value of the tag rule, so the entries must follow the order of the
        // enumerators: the place 7, the prop id 31, the piece id plus 200 = 231, the piece id 31.
        const int tags[] = {7, 31, 231, 31};
        EXPECT_EQ(grid.cellTag(7, 31), tags[static_cast<int>(r.tag)]);
        EXPECT_EQ(grid.cellCorner(0), r.first);
        // With four columns, cell 5 is one step right and one step down, and down means a smaller
        // y. For PackageEquip that is (1 + 112, 304 - 152) = (113, 152).
        EXPECT_EQ(grid.cellCorner(5), r.first + Vec2(r.step.width, -r.step.height));
        // Cell 11 is on the second page of an eight-cell grid, in its top row.
        const float row11 = static_cast<float>((11 % grid.cellsPerPage()) / ItemGrid::kColumns);
        // Cell 11 is in column 3 for either page size. On a twelve-cell page its row is 11 / 4 =
        // 2; with eight cells 11 % 8 = 3 and 3 / 4 = 0. The division is done in whole numbers
        // before the conversion to float, which keeps the row whole.
        EXPECT_EQ(grid.cellCorner(11), r.first + Vec2(3 * r.step.width, -row11 * r.step.height));
    }
}

}  // namespace
