// The identify screen against the loopback game server: the price checks, the revealed values
// written into the piece and shown, the copper charged, the quality-40 effect, a refusal, and the
// "ZBJD" guide from the first piece back to the inner city.
#include "WorkshopTestSupport.h"

#include "ui/ClippingGuide.h"
#include "tests/support/common/GuideHole.h"

using namespace workshop_test;

namespace {

// Shared start for the identify tests: a connected player with 300 copper, enough for the price of
// 50 used throughout. Tests that need another balance set it again before opening the screen.
class IdentifyTest : public WorkshopTest {
protected:
    void SetUp() override {
        WorkshopTest::SetUp();
        connect();
        setCopper(300);
    }
    // A success reply with these values.
    void answerValues(std::function<void(sfs::SFSObjectPtr&)> values) {
        // An empty message marks the reply as a success; the refusal test below sends a text there
        // instead. The handler keeps its own copy of the callback, so it can build the reply after
        // this function has returned.
        answer("equipment_product.recognize", [values](sfs::SFSObjectPtr& p) {
            p->putUtfString("message", "");
            values(p);
        });
    }
    // Here n is the total of recognize requests to wait for, counted from the start of the test,
    // not the number of new ones. The default of 1 therefore fits a first identification only; a
    // later one passes its earlier count plus one. A failed tap returns false at once, without
    // waiting.
    bool identify(EQIdentifyLayer* screen, size_t n = 1) {
        return driver.tapWidget(screen->identifyButton) && roundTrip("equipment_product.recognize", n);
    }
    // Looks under one tag on either the screen or the scene, since the guide moves between the
    // two. The result is null for a null node, for a missing child and for a child of another
    // type.
    ClippingGuide* overlay(eng::Node* on) const {
        return on ? dynamic_cast<ClippingGuide*>(on->getChildByTag(EQIdentifyLayer::kGuideTag)) : nullptr;
    }
};

TEST_F(IdentifyTest, TheScreenListsTheUnidentifiedPiecesAtItsPrice) {
    // The identified piece 12 lies between two hidden ones, so the expected 11 and 13 show that it
    // is left out by its state and not by its place.
    hidden(11);
    piece(12);
    hidden(13);
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    std::vector<int> tags;
    // A cell's button carries the piece's id as its tag, so the tags give both the content and the
    // order of the page.
    for (auto* b : buttons(screen->frame, 0)) tags.push_back(b->getTag());
    EXPECT_EQ(tags, (std::vector<int>{11, 13}));
    EXPECT_EQ(screen->priceLabel->getString(), "50");
    EXPECT_EQ(screen->copperLabel->getString(), "300");
    // The guide uses the same 200 as the number of its step on this button.
    EXPECT_EQ(screen->identifyButton->getTag(), 200);
    EXPECT_EQ(overlay(screen), nullptr);
}

TEST_F(IdentifyTest, ThePriceAndTheChoiceAreCheckedBeforeSending) {
    answerValues([](sfs::SFSObjectPtr& p) { p->putInt("quality", 20); });
    struct Case {
        const char* name;
        bool choose;
        int copper;
        const char* popup;  // nullptr: sent
    };
    // The cases sit on both sides of the price: 49 copper stops at the tip, 50 is just enough and
    // leaves 0. The first case has plenty of copper, so only the missing choice can hold it back.
    const Case cases[] = {
        {"nothing chosen", false, 300, "public_pls_select_eq"},
        {"49 copper", true, 49, "copper_need_tip"},
        {"50 copper", true, 50, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round needs a single piece 21; without the clearing, the pieces of earlier rounds
        // would stay in the list beside it.
        cache()->equipmentProductList.clear();
        hidden(21);
        setCopper(c.copper);
        EQIdentifyLayer* screen = open<EQIdentifyLayer>();
        if (c.choose) {
            ASSERT_TRUE(tapPiece(screen->frame, 21));
        }
        // Recorded requests add up over the rounds, so each case compares with the count taken
        // just before its tap.
        const size_t before = requests("equipment_product.recognize").size();
        ASSERT_TRUE(driver.tapWidget(screen->identifyButton));
        if (c.popup) {
            // A local check has no reply to wait for; one frame is run before the popup is read.
            driver.frame();
            EXPECT_EQ(popupText(), textOf(c.popup));
            EXPECT_EQ(requests("equipment_product.recognize").size(), before);
        } else {
            ASSERT_TRUE(roundTrip("equipment_product.recognize", before + 1));
            EXPECT_EQ(requests("equipment_product.recognize").back()->getInt("ep_id"), 21);
            EXPECT_EQ(copper(), 0);
        }
        closePopup();
        screen->removeFromParent();
    }
}

TEST_F(IdentifyTest, TheRevealedValuesGoIntoThePieceAndTheBaseLabels) {
    struct Case {
        const char* name;
        std::function<void(sfs::SFSObjectPtr&)> values;
        std::array<int, 8> base;    // kungfu, intell, leadership, tough, infantry, horse, engineer, politic
        std::array<int, 8> second;  // the same order
    };
    // Some attributes have a long and a short key, and the rows mix both. Values that a row does
    // not send are expected as 0, down to the last row, which sends none and still counts as a
    // success.
    const Case cases[] = {
        {"long trend keys, second values",
         [](sfs::SFSObjectPtr& p) {
             p->putInt("quality", 30);
             p->putInt("kungfu", 5);
             p->putInt("intell", 4);
             p->putInt("leadership", 3);
             p->putInt("tough", 2);
             p->putInt("infantry_trend", 6);
             p->putInt("horse_trend", 7);
             p->putInt("engineer_trend", 8);
             p->putInt("politic_trend", 9);
             p->putInt("kungfu2", 1);
             p->putInt("pt2", 2);
         },
         {5, 4, 3, 2, 6, 7, 8, 9},
         {1, 0, 0, 0, 0, 0, 0, 2}},
        {"\"it\" before \"infantry_trend\", missing second values as 0",
         [](sfs::SFSObjectPtr& p) {
             p->putInt("quality", 20);
             p->putInt("kungfu", 1);
             // Both spellings arrive with different numbers: 11 in the piece means the short key
             // was taken, 99 would mean the long one was.
             p->putInt("it", 11);
             p->putInt("infantry_trend", 99);
             p->putInt("ht", 12);
             p->putInt("et", 13);
             p->putInt("pt", 14);
         },
         {1, 0, 0, 0, 11, 12, 13, 14},
         {}},
        {"attributes missing altogether", [](sfs::SFSObjectPtr&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache()->equipmentProductList.clear();
        // The test holds on to the cached piece itself, so the checks below prove that the reply
        // was written into this object and not into a replacement.
        EquipmentProductPtr target = hidden(31);
        hidden(32);
        answerValues(c.values);
        setCopper(120);
        const size_t before = requests("equipment_product.recognize").size();
        EQIdentifyLayer* screen = open<EQIdentifyLayer>();
        ASSERT_TRUE(tapPiece(screen->frame, 31));
        ASSERT_TRUE(identify(screen, before + 1));
        EXPECT_EQ(popupText(), textOf("identify_ep_succ"));
        EXPECT_TRUE(target->identified);
        // Both arrays are filled in the order given in Case; the base order is also that of the
        // frame's labels, which the loop below compares by index.
        const std::array<int, 8> base = {target->kungfu, target->intell, target->leadership, target->tough,
                                         target->infantry_trend, target->horse_trend, target->engineer_trend,
                                         target->politic_trend};
        const std::array<int, 8> second = {target->kungfu2, target->intell2, target->leadership2, target->tough2,
                                           target->infantry_trend2, target->horse_trend2, target->engineer_trend2,
                                           target->politic_trend2};
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(second, c.second);
        for (size_t i = 0; i < 8; ++i) EXPECT_EQ(screen->frame.baseLabels[i]->getString(), workshop::valueText(c.base[i]));
        // The second values keep what the tap showed (the piece had none).
        for (auto* l : screen->frame.secondLabels) EXPECT_EQ(l->getString(), "");
        // 120 copper less the price of 50 leaves 70, in the account and on the label alike.
        EXPECT_EQ(copper(), 70);
        EXPECT_EQ(screen->copperLabel->getString(), "70");

        // The grid keeps the piece in place and its button shows it identified.
        eng::ui::Button* cell = screen->frame.cellOf(31);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(buttons(screen->frame, 0).front(), cell);
        // A failed cast sets the pointer back to null, so after the loop it is either the first
        // piece button among the children or null.
        EquipmentProductButton* shown = nullptr;
        for (eng::Node* child : cell->getChildren())
            if ((shown = dynamic_cast<EquipmentProductButton*>(child))) break;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->getLocalZOrder(), 10);
        EXPECT_EQ(shown->getAnchorPoint(), Vec2(0, 0));
        auto* icon = dynamic_cast<EquipmentProductButton*>(screen->frame.imageBg->getChildByTag(workshop::kLargeIconTag));
        ASSERT_NE(icon, nullptr);
        closePopup();
        screen->removeFromParent();
    }
}

TEST_F(IdentifyTest, AnIdentifiedPieceTakesItsSortedPlaceInTheBag) {
    // Quality is the last part of the owned list's order: a better piece goes before its equals.
    piece(41, 1, 20);
    // A hidden piece has quality 0 until it is identified. Taking it out and adding it again lets
    // the cache choose its place, which must be behind the quality 20 piece; otherwise the later
    // move to the front would prove nothing.
    EquipmentProductPtr target = hidden(42);
    cache()->removeFromEquipmentProducts(42, false);
    cache()->addToEquipmentProducts(target);
    ASSERT_EQ(cache()->equipmentProductList.back(), target);
    answerValues([](sfs::SFSObjectPtr& p) { p->putInt("quality", 30); });
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 42));
    ASSERT_TRUE(identify(screen));
    EXPECT_EQ(cache()->equipmentProductList.front(), target);
    // Still two entries: the piece was moved, not inserted a second time.
    EXPECT_EQ(cache()->equipmentProductList.size(), 2u);
}

TEST_F(IdentifyTest, AQuality40PiecePlaysTheEffectThatThenGoes) {
    hidden(51);
    answerValues([](sfs::SFSObjectPtr& p) { p->putInt("quality", 40); });
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 51));
    ASSERT_TRUE(identify(screen));
    // The effect is looked up before any further time is advanced, because it removes itself; two
    // seconds later it must be gone.
    eng::Node* effect = screen->frame.imageBg->getChildByTag(EQIdentifyLayer::kEffectTag);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getLocalZOrder(), 1000);
    EXPECT_EQ(effect->getPosition(), screen->frame.imgEquip->getPosition());
    driver.advance(2.0);
    EXPECT_EQ(screen->frame.imageBg->getChildByTag(EQIdentifyLayer::kEffectTag), nullptr);
    screen->removeEffect(EQIdentifyLayer::kEffectTag);  // nothing left to remove
}

TEST_F(IdentifyTest, ARefusalChangesNothing) {
    EquipmentProductPtr target = hidden(61);
    // The quality of 40 is sent along on purpose: if a refused reply were still read, the piece
    // would change its quality and the effect would play.
    answer("equipment_product.recognize", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "装备不存在");
        p->putInt("quality", 40);
    });
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    ASSERT_TRUE(tapPiece(screen->frame, 61));
    // True here only means that the reply came back; the refusal itself shows in the popup and in
    // the untouched piece and copper.
    ASSERT_TRUE(identify(screen));
    EXPECT_EQ(popupText(), "装备不存在");
    EXPECT_FALSE(target->identified);
    EXPECT_EQ(target->quality, 0);
    EXPECT_EQ(copper(), 300);
    EXPECT_EQ(screen->copperLabel->getString(), "300");
    EXPECT_EQ(screen->frame.imageBg->getChildByTag(EQIdentifyLayer::kEffectTag), nullptr);
}

// The same start with the guide switched on. The code is set before a test opens the screen, as
// the first overlay is expected directly after opening.
class IdentifyGuideTest : public IdentifyTest {
protected:
    void SetUp() override {
        IdentifyTest::SetUp();
        UserInfo::getInstance()->fresh_code = "ZBJD";
    }
    struct Expect {
        int step;
        Vec2 hole;
        const char* text;
        bool girl;
        int z;
    };
    void check(ClippingGuide* g, const Expect& e) {
        // A failed ASSERT leaves only this helper and the calling test goes on, so the check
        // protects just the reads below. The step is printed because many calls share these lines.
        ASSERT_NE(g, nullptr) << e.step;
        EXPECT_EQ(g->step, e.step);
        EXPECT_EQ(g->guidePoint, e.hole) << e.step;
        EXPECT_EQ(g->girlMode, e.girl) << e.step;
        EXPECT_EQ(g->getLocalZOrder(), e.z) << e.step;
    }
};

TEST_F(IdentifyGuideTest, TheGuideLeadsThroughOneIdentificationBackToTheInnerCity) {
    hidden(71);
    hidden(72);
    answerValues([](sfs::SFSObjectPtr& p) { p->putInt("quality", 20); });
    // The inner city must run before the screen opens, since the end of the test counts the
    // refresh it gets when the screen closes.
    city = runInnerCity();
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    // The extra reference keeps the screen alive after it has closed; the last line still uses the
    // pointer.
    eng::RefPtr<EQIdentifyLayer> keep(screen);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2 + 20, win.height / 2);

    // The first step's number is the id of the piece it points at, 71.
    check(overlay(screen), {71, Vec2(140, 360), "guide_to_zbjd2", false, 500});
    // Each fixed hole on what it names: the first piece, the identify button, the close button.
    EXPECT_TRUE(testsupport::holeOn(overlay(screen), screen->frame.cellOf(71)));
    driver.tapAt(Vec2(140, 360));
    driver.frame();
    EXPECT_EQ(screen->selected(), screen->frame.cellOf(71));
    check(overlay(screen), {200, Vec2(350, 640), "guide_to_zbjd3", false, 500});
    EXPECT_TRUE(testsupport::holeOn(overlay(screen), screen->identifyButton));

    driver.tapAt(Vec2(350, 640));
    ASSERT_TRUE(roundTrip("equipment_product.recognize"));
    EXPECT_EQ(requests("equipment_product.recognize")[0]->getInt("ep_id"), 71);
    // The overlay is gone while the result popup is open; the guide goes on after the popup is
    // closed, now on the scene.
    EXPECT_EQ(overlay(screen), nullptr);
    closePopup();

    // Steps 206 to 208 come before 205: the girl speaks on the scene first, then the guide returns
    // to the screen for its close button.
    const Expect onScene[] = {{206, centre, "guide_to_zbjd10", true, 20000},
                              {207, centre, "guide_to_zbjd11", true, 20000},
                              {208, centre, "guide_to_zbjd12", true, 20000}};
    for (const Expect& e : onScene) {
        check(overlay(scene()), e);
        driver.tapAt(Vec2(320, 900));  // the guide girl takes any touch
        driver.frame();
    }
    EXPECT_EQ(overlay(scene()), nullptr);
    check(overlay(screen), {205, Vec2(570, 150), "guide_to_close", false, 500});
    EXPECT_TRUE(testsupport::holeOn(overlay(screen), screen->closeButton));
    // Only the increase counts, as the city may have been refreshed before.
    const int refreshes = city->guideRefreshes;
    driver.tapAt(Vec2(570, 150));
    driver.advance(0.5);
    EXPECT_EQ(city->guideRefreshes, refreshes + 1);
    EXPECT_FALSE(onStage(screen));
}

TEST_F(IdentifyGuideTest, NoOverlayWithoutUnidentifiedPieces) {
    // The guide code is set, but the only piece is already identified. Both places an overlay can
    // sit are checked.
    piece(81);
    EQIdentifyLayer* screen = open<EQIdentifyLayer>();
    EXPECT_EQ(overlay(screen), nullptr);
    EXPECT_EQ(overlay(scene()), nullptr);
}

}  // namespace
