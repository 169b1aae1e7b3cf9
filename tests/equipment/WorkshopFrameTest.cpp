// What the four workshop screens share: the grid's pages and places, the attribute panel, the
// probability help, the rule arithmetic of compose, and the blacksmith ring that opens them.
#include "WorkshopTestSupport.h"

#include "equipment/EQSthregthenLayer.h"
#include "equipment/ResoveTab.h"

using namespace workshop_test;

namespace {

// The plus sign is a fixed prefix and not a sign of the number, so -3 shows as "+-3". Zero gives
// an empty string, which is why the panel tests below expect "" for values a piece lacks.
TEST(WorkshopRules, ValuesShowWithASignAndZeroAsNothing) {
    const std::pair<int, const char*> cases[] = {{0, ""}, {1, "+1"}, {25, "+25"}, {-3, "+-3"}};
    for (const auto& [value, shown] : cases) EXPECT_EQ(workshop::valueText(value), shown) << value;
}

TEST(WorkshopRules, PagesHoldEightPiecesTheLastTheRest) {
    struct Case {
        int n;
        int pages;
        std::vector<int> onPage;
    };
    const Case cases[] = {{0, 0, {}}, {1, 1, {1}}, {8, 1, {8}}, {9, 2, {8, 1}}, {16, 2, {8, 8}}, {17, 3, {8, 8, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(workshop::pageCount(c.n), c.pages);
        std::vector<int> got;
        for (int p = 0; p < c.pages; ++p) got.push_back(workshop::piecesOnPage(c.n, p));
        EXPECT_EQ(got, c.onPage);
        // The index just past the last page must give 0 and not a negative or a full count. For 17
        // pieces that is page 3; for none it is already page 0.
        EXPECT_EQ(workshop::piecesOnPage(c.n, c.pages), 0);
    }
}

TEST(WorkshopRules, CellsStandInTwoRowsOfFourTheFirstOnTop) {
    // The index fills the upper row first: 0 to 3 stand at y 105, and 4 wraps to x 3 at y 0. From
    // 3 to 348 over three steps is 115 a column.
    const std::pair<int, Vec2> cases[] = {{0, Vec2(3, 105)}, {3, Vec2(348, 105)}, {4, Vec2(3, 0)}, {7, Vec2(348, 0)}};
    for (const auto& [j, at] : cases) EXPECT_EQ(workshop::cellCorner(j), at) << j;
}

TEST(WorkshopRules, ARebuiltGridReturnsToTheStoredPageOrTheOneBefore) {
    struct Case {
        int stored, pages, to;
    };
    // Each row is stored page, pages now, expected page. A stored page of 0, or a grid without
    // pages, gives -1. A page that still exists is kept, and one past the end falls back to the
    // last: 2 of 2 gives 1, and 5 of 2 gives 1 as well.
    const Case cases[] = {{0, 3, -1}, {1, 0, -1}, {1, 3, 1}, {2, 3, 2}, {2, 2, 1}, {1, 1, 0}, {5, 2, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(workshop::returnPage(c.stored, c.pages), c.to) << c.stored << " of " << c.pages;
}

TEST(WorkshopRules, TheResultIsOneStepAboveTheLowestPiece) {
    struct Case {
        std::vector<int> qualities;
        int result;
    };
    // A step is 10 and the top is 40. The lowest of 10, 20, 20, 30 is 10, so the result is 20;
    // four pieces of 30 give 40; a single 40 stays at 40 instead of reaching 50.
    const Case cases[] = {
        {{10, 20, 20, 30}, 20}, {{30, 30, 30, 30}, 40}, {{30, 10}, 20}, {{10, 30}, 20}, {{40}, 40}, {{20, 40}, 30},
    };
    for (const Case& c : cases) {
        int result = -1;
        // The result is folded one piece at a time, as pieces are put in: each call gets the
        // previous result, the count including the new piece, and its quality. The first call has
        // count 1 and a previous result of -1. The rows {30, 10} and {10, 30} both end at 20, so
        // the order of adding must not matter.
        for (size_t i = 0; i < c.qualities.size(); ++i)
            result = workshop::composeResultQuality(result, static_cast<int>(i + 1), c.qualities[i]);
        EXPECT_EQ(result, c.result) << ::testing::PrintToString(c.qualities);
    }
}

TEST(WorkshopRules, StonesAndColoursOfAComposition) {
    // The rows are quality, level, stones needed, and they fit quality / 2 + level / 4 in whole
    // numbers: 30 and 40 give 15 + 10 = 25, 20 and 10 give 10 + 2 = 12, and level 3 adds nothing.
    const std::tuple<int, int, int> stones[] = {{30, 40, 25}, {20, 10, 12}, {40, 0, 20}, {20, 3, 10}};
    for (const auto& [quality, level, need] : stones)
        EXPECT_EQ(workshop::composeStonesNeeded(quality, level), need) << quality << "/" << level;
    const std::tuple<int, bool, eng::Color3B> colours[] = {
        {10, false, eng::Color3B()}, {20, true, eng::Color3B(0, 0, 255)}, {30, true, eng::Color3B(163, 73, 164)},
        {40, true, eng::Color3B(255, 127, 0)}};
    // For quality 10 the function returns false, and the colour it leaves behind is not checked,
    // since callers have no colour to use then.
    for (const auto& [quality, coloured, colour] : colours) {
        eng::Color3B got;
        EXPECT_EQ(workshop::composeResultColor(quality, &got), coloured) << quality;
        if (coloured) {
            EXPECT_EQ(got, colour) << quality;
        }
    }
}

TEST(WorkshopRules, ReplyValuesTakeTheShortTrendKeysFirstAndMissingKeysAsZero) {
    VariantMap params;
    params["quality"] = 30;
    // The reply carries both "it" and "infantry_trend", and the short key must win, giving 7 and
    // not 99. "horse_trend" comes without its short form, so the long key is read instead.
    params["kungfu"] = 5;
    params["it"] = 7;
    params["infantry_trend"] = 99;
    params["horse_trend"] = 4;
    params["pt"] = 2;
    params["kungfu2"] = 1;
    EquipmentProduct piece;
    // These two fields are filled beforehand and have no key in the reply. They must come out as
    // 0, which shows that reading a reply overwrites the whole set of values and keeps nothing
    // stale from the piece.
    piece.tough2 = 8;
    piece.engineer_trend = 6;
    workshop::readPieceValues(params, &piece);
    EXPECT_EQ(piece.quality, 30);
    EXPECT_EQ(piece.kungfu, 5);
    EXPECT_EQ(piece.infantry_trend, 7);
    EXPECT_EQ(piece.horse_trend, 4);
    EXPECT_EQ(piece.engineer_trend, 0);
    EXPECT_EQ(piece.politic_trend, 2);
    EXPECT_EQ(piece.kungfu2, 1);
    EXPECT_EQ(piece.tough2, 0);
    EXPECT_EQ(piece.leadership, 0);

    // Text that is no number reads as 0, so the quality falls from the 30 read above to 0.
    VariantMap garbage;
    garbage["quality"] = "high";
    workshop::readPieceValues(garbage, &piece);
    EXPECT_EQ(piece.quality, 0);
}

// Gives the tests that need real screens a suite of their own; the pictures, the city and the
// helpers come from WorkshopTest.
class WorkshopFrameTest : public WorkshopTest {};

TEST_F(WorkshopFrameTest, TheGridPagesTheCandidatesByEight) {
    for (int n : {0, 8, 9, 16}) {
        SCOPED_TRACE(n);
        // The pieces of the previous size have to go first, or the grid would hold more than n.
        // The sizes stand on both sides of a page boundary: 8 fills one page, 9 starts a second.
        cache()->equipmentProductList.clear();
        for (int i = 0; i < n; ++i) hidden(700 + i);
        EQIdentifyLayer* screen = open<EQIdentifyLayer>();
        const workshop::WorkshopFrame& f = screen->frame;
        ASSERT_EQ(f.pageView->getPageCount(), workshop::pageCount(n));
        // Counts on across the pages, so the tag check also proves that the order continues from
        // one page to the next: with 9 pieces the only cell of page 1 must carry 708.
        int seen = 0;
        for (int p = 0; p < workshop::pageCount(n); ++p) {
            EXPECT_EQ(f.pageView->getPage(p)->getTag(), 100 + p);
            const std::vector<eng::ui::Button*> cells = buttons(f, p);
            ASSERT_EQ(static_cast<int>(cells.size()), workshop::piecesOnPage(n, p));
            for (size_t j = 0; j < cells.size(); ++j, ++seen) {
                EXPECT_EQ(cells[j]->getTag(), 700 + seen);
                EXPECT_EQ(cells[j]->getPosition(), workshop::cellCorner(static_cast<int>(j)));
                EXPECT_EQ(cells[j]->getLocalZOrder(), 20);
            }
        }
        EXPECT_EQ(seen, n);
        // The city and its scene are kept from one turn to the next, so the screen is taken away
        // before another is opened.
        screen->removeFromParent();
    }
}

TEST_F(WorkshopFrameTest, TheFrameIsCentredWithItsHelpAndCloseButtons) {
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    const workshop::WorkshopFrame& f = screen->frame;
    EXPECT_EQ(f.imageBg->getPosition(), Vec2(f.root->getContentSize().width / 2, f.root->getContentSize().height / 2));
    EXPECT_NE(screen->closeButton, nullptr);
    EXPECT_NE(screen->helpButton, nullptr);
    EXPECT_EQ(screen->helpList, textOf("help_package_tab"));
    // The layout only holds a placeholder for the grid. The page view is made in code and must
    // take over the placeholder's size and position.
    auto* placeholder = driver.find("pagetView1", f.imageBg);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(f.pageView->getContentSize(), placeholder->getContentSize());
    EXPECT_EQ(f.pageView->getPosition(), placeholder->getPosition());
    EXPECT_EQ(f.pageView->getLocalZOrder(), 1000);
    // Recast has no probability button.
    EXPECT_EQ(driver.find("btnProbability", f.imageBg), nullptr);
}

TEST_F(WorkshopFrameTest, ThePanelShowsTheTappedPieceWithEmptyLabelsForZero) {
    EquipmentProductPtr dark = piece(801, 7, 40, 3, 1);
    dark->kungfu = 12;
    dark->intell = 0;
    dark->leadership = 4;
    dark->politic_trend = 9;
    dark->kungfu2 = 2;
    dark->horse_trend2 = 5;
    EquipmentProductPtr plain = piece(802, 2, 20, 1);
    plain->tough = 6;
    EQRebuildLayer* screen = open<EQRebuildLayer>();
    const workshop::WorkshopFrame& f = screen->frame;

    ASSERT_TRUE(tapPiece(f, 801));
    EXPECT_EQ(f.nameLabel->getString(), "暗装备7");
    EXPECT_EQ(f.gradeLabel->getString(), "40");
    EXPECT_EQ(f.typeLabel->getString(), cache()->getEquipment(7)->getTypeName());
    EXPECT_EQ(f.bindLabel->getString(), dark->getBindStr());
    // Eight base values come first, then the same eight of the second set. So kungfu 12 stands at
    // index 0, leadership at 2, politic_trend at 7, kungfu2 at 8 and horse_trend2 at 13. The
    // intell of 0 shows as an empty label.
    EXPECT_EQ(values(f), (std::vector<std::string>{"+12", "", "+4", "", "", "", "", "+9",  //
                                                   "+2", "", "", "", "", "+5", "", ""}));
    auto* icon = dynamic_cast<EquipmentProductButton*>(f.imageBg->getChildByTag(workshop::kLargeIconTag));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getPosition(), f.imgEquip->getPosition());
    EXPECT_EQ(icon->getLocalZOrder(), 8);

    // The second piece has only tough set, so the labels filled by the first one must be emptied
    // and not just left alone.
    ASSERT_TRUE(tapPiece(f, 802));
    EXPECT_EQ(f.nameLabel->getString(), "装备2");
    EXPECT_EQ(values(f), (std::vector<std::string>{"", "", "", "+6", "", "", "", "", "", "", "", "", "", "", "", ""}));
    // Counts the icons by hand because getChildByTag returns a single child and would not notice
    // an old icon left under the new one.
    int icons = 0;
    for (eng::Node* child : f.imageBg->getChildren()) icons += child->getTag() == workshop::kLargeIconTag;
    EXPECT_EQ(icons, 1);
}

TEST_F(WorkshopFrameTest, TheProbabilityHelpShowsTheTextOrTheRefusal) {
    connect();
    struct Case {
        const char* name;
        bool refused;
    };
    for (const Case& c : {Case{"help text", false}, Case{"refusal", true}}) {
        SCOPED_TRACE(c.name);
        answer("help.help_detail", [&c](sfs::SFSObjectPtr& p) {
            // Both replies carry a title and a content, so the message alone decides: an empty one
            // shows the help, any text is a refusal.
            p->putUtfString("message", c.refused ? "暂无说明" : "");
            p->putUtfString("title", "鉴定概率");
            p->putUtfString("content", "蓝色 50%");
        });
        // Requests of the first turn stay in the record, so the wait is for one more than there
        // were before the tap.
        const size_t before = requests("help.help_detail").size();
        hidden(901);
        EQIdentifyLayer* screen = open<EQIdentifyLayer>();
        eng::Node* button = screen->frame.imageBg->getChildByTag(EQIdentifyLayer::kProbaTag);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getPosition(),
                  Vec2(screen->identifyButton->getPositionX() + 110, screen->identifyButton->getPositionY()));
        ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(button)));
        ASSERT_TRUE(roundTrip("help.help_detail", before + 1));
        EXPECT_EQ(requests("help.help_detail").back()->getInt("id"), EQIdentifyLayer::kHelpId);
        // The cast is assigned on each turn of the loop, so info ends as nullptr when no child
        // matches, which is what the refusal expects.
        ViewInfo* info = nullptr;
        for (eng::Node* child : scene()->getChildren())
            if ((info = dynamic_cast<ViewInfo*>(child))) break;
        if (c.refused) {
            EXPECT_EQ(info, nullptr);
            EXPECT_EQ(popupText(), "暂无说明");
        } else {
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->getLocalZOrder(), 150);
            EXPECT_EQ(info->titleText->getString(), "鉴定概率");
            EXPECT_EQ(info->bodyText->getString(), "蓝色 50%");
            // Without this the scan of the second turn would find the help window of the first.
            info->removeFromParent();
        }
        closePopup();
        screen->removeFromParent();
    }
}

TEST_F(WorkshopFrameTest, TheBlacksmithRingOpensItsScreensOnTheRunningScene) {
    struct Case {
        int tag;
        std::function<bool(eng::Node*)> is;
    };
    // Pairs a ring button's tag with a check of the screen's type, so that five unrelated classes
    // fit one table.
    const Case cases[] = {
        {1015, [](eng::Node* n) { return dynamic_cast<EQIdentifyLayer*>(n) != nullptr; }},
        {1014, [](eng::Node* n) { return dynamic_cast<EQRebuildLayer*>(n) != nullptr; }},
        {1026, [](eng::Node* n) { return dynamic_cast<EQCompose*>(n) != nullptr; }},
        {1016, [](eng::Node* n) { return dynamic_cast<EQSthregthenLayer*>(n) != nullptr; }},
        {1024, [](eng::Node* n) { return dynamic_cast<ResoveTab*>(n) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A new scene for each button, since the screen opened in the turn before is still on the
        // old one.
        city = runInnerCity();
        ASSERT_TRUE(driver.tap(driver.find("building5", city)));
        SmallCityPopLayer* ring = city->getRing();
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(driver.tap(ring->button(c.tag)));
        driver.frame();
        eng::Node* opened = nullptr;
        for (eng::Node* child : scene()->getChildren())
            if (c.is(child)) opened = child;
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->getLocalZOrder(), 107);
        EXPECT_EQ(city->getRing(), ring);  // the ring stays under the screen
        auto* base = dynamic_cast<BaseLayer*>(opened);
        ASSERT_NE(base, nullptr);
        EXPECT_NE(base->closeButton, nullptr);
    }
    // Building 5 opens the ring at once.
    city = runInnerCity(InnerCity2::kBlacksmith);
    ASSERT_NE(city->getRing(), nullptr);
    EXPECT_EQ(city->getRing()->getBuilding(), InnerCity2::kBlacksmith);
}

}  // namespace
