// Guide step "JZJZ" through the bag: the greeting, the first prop, the use button, the number
// picker's own pointer, and the hand-over to the manor screen after the use.
#include "BagTestSupport.h"

#include "ui/ClippingGuide.h"
#include "tests/support/common/GuideHole.h"

using namespace bag_test;

namespace {

// Bag fixture with the server connected and the guide code set before a test opens the bag. Every
// use_box request is answered with copper 10.
class BagGuideTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        connect();
        UserInfo::getInstance()->fresh_code = "JZJZ";
        answer("user_pro.use_box", [](sfs::SFSObjectPtr& p) { p->putInt("copper", 10); });
    }
    // The order matters: manor 501 with city 3011 comes first in the list, and the hand-over test
    // expects that city.
    void addManors() {
        for (auto [id, city] : {std::pair{501, 3011}, std::pair{502, 3012}}) {
            auto m = std::make_shared<Manor>();
            m->id = id;
            m->city_id = city;
            cache()->manorList.push_back(m);
        }
    }
    // Gives nullptr for a null node, for a node without a child under the guide tag, and for a
    // child of another type. The number picker uses a tag of its own, so its guide is looked up
    // separately.
    ClippingGuide* overlay(eng::Node* on) const {
        return on ? dynamic_cast<ClippingGuide*>(on->getChildByTag(PackageProp::kGuideTag)) : nullptr;
    }
};

TEST_F(BagGuideTest, TheGuideLeadsFromTheGreetingThroughThePickerToTheManor) {
    addManors();
    stack(1, 3);
    stack(510, 1);
    // Shows manor 502 on purpose. The city expected later is 3011, that of manor 501, so the test
    // tells the first manor in the list from the one on screen.
    ManorLayer2* manor = runManorScene(502);
    PackageProp* page = openPropPage();
    // The bag closes during the test. This reference keeps the object valid for the onStage()
    // check at the end.
    eng::RefPtr<PackageTab2> keep(bag);

    // The greeting hangs on the scene, while the later pointers hang on the bag, hence the
    // different arguments to overlay().
    ClippingGuide* greeting = overlay(scene());
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->step, 107);
    EXPECT_TRUE(greeting->girlMode);
    EXPECT_EQ(greeting->guidePoint, Vec2(340, 568));
    EXPECT_EQ(greeting->getLocalZOrder(), 500);

    driver.tapAt(Vec2(320, 900));  // anywhere, the guide girl speaks
    driver.frame();
    EXPECT_EQ(overlay(scene()), nullptr);
    ClippingGuide* toCell = overlay(bag);
    ASSERT_NE(toCell, nullptr);
    EXPECT_EQ(toCell->step, 20);
    EXPECT_EQ(toCell->guidePoint, Vec2(150, 735));
    // The pointer stands on the first cell.
    EXPECT_TRUE(testsupport::holeOn(toCell, cell(page->grid, 0, 0)));

    driver.tapAt(Vec2(150, 735));
    driver.frame();
    EXPECT_EQ(page->grid.selected(), cell(page->grid, 0, 0));
    EXPECT_EQ(page->detailText->getString(), "新手礼包的说明");
    ClippingGuide* toUse = overlay(bag);
    ASSERT_NE(toUse, nullptr);
    EXPECT_EQ(toUse->step, 102);
    EXPECT_EQ(toUse->guidePoint, Vec2(495, 260));
    EXPECT_TRUE(testsupport::holeOn(toUse, page->useButton));

    driver.tapAt(Vec2(495, 260));
    driver.frame();
    EXPECT_EQ(overlay(bag), nullptr);
    InputNumber* picker = nullptr;
    // The picker is found by its type among the bag's children. A failed cast sets picker back to
    // null, so it stays null if no child matches.
    for (eng::Node* child : bag->getChildren())
        if ((picker = dynamic_cast<InputNumber*>(child))) break;
    ASSERT_NE(picker, nullptr);
    auto* pickerGuide = dynamic_cast<ClippingGuide*>(picker->getChildByTag(InputNumber::kGuideTag));
    ASSERT_NE(pickerGuide, nullptr);
    EXPECT_EQ(pickerGuide->guidePoint, Vec2(220, 430));

    driver.tapAt(Vec2(220, 430));
    ASSERT_TRUE(roundTrip("user_pro.use_box"));
    // Confirming at the pointer sends the whole stack of 3, which is why the stack is gone from
    // the cache afterwards.
    EXPECT_EQ(requestInt("user_pro.use_box", "num"), 3);
    EXPECT_EQ(cache()->getUserPropertyByProId(1), nullptr);
    // The guide goes on on the manor screen, in the first manor's city; the bag closes.
    EXPECT_TRUE(g_currentSelectedCity.is(3011));
    // Gives the bag time to finish closing before the stage is checked.
    driver.advance(0.5);
    EXPECT_EQ(manor->clipGuidePlacements, 1);
    EXPECT_FALSE(onStage(bag));
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "JZJZ");  // the manor screen reports the step
}

TEST_F(BagGuideTest, AnEmptyBagSkipsTheCellStep) {
    addManors();
    runManorScene(501);
    PackageProp* page = openPropPage();
    // With no props there is no first cell to point at, so the guide goes from the greeting
    // straight to step 102 instead of step 20.
    EXPECT_EQ(page->guideCell.get(), nullptr);
    driver.tapAt(Vec2(320, 900));
    driver.frame();
    ClippingGuide* next = overlay(bag);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->step, 102);
    // The use button is tapped with nothing selected, so the player is asked to pick a prop first.
    driver.tapAt(Vec2(495, 260));
    EXPECT_EQ(popupText(), textOf("public_pls_select_pro"));
}

TEST_F(BagGuideTest, WithoutAManorScreenOrAManorTheBagClosesAndTheHandOverIsSkipped) {
    struct Case {
        const char* name;
        bool onManor, manors;
    };
    // Requests pile up over both cases, so each case waits for one more round trip: 1, then 2.
    size_t n = 0;
    for (const Case& c : {Case{"no manor screen", false, true}, Case{"no manor", true, false}}) {
        SCOPED_TRACE(c.name);
        cache()->manorList.clear();
        if (c.manors) addManors();
        // Cleared for each case, so that a city set earlier cannot be taken for a hand-over.
        g_currentSelectedCity.reset();
        stack(1, 1);
        ManorLayer2* manor = c.onManor ? runManorScene(501) : nullptr;
        // openBag() starts a main scene only while menu is null, so this case runs one itself.
        if (!c.onManor) menu = runMainScene();
        PackageProp* page = openPropPage();
        eng::RefPtr<PackageTab2> keep(bag);
        // Takes the greeting away, because this test works the cell and the use button directly.
        GuideStep::dismiss(scene(), PackageProp::kGuideTag);
        ASSERT_TRUE(selectCell(page->grid, 0, 0));
        ASSERT_TRUE(driver.tapWidget(page->useButton));
        InputNumber* picker = nullptr;
        for (eng::Node* child : bag->getChildren())
            if ((picker = dynamic_cast<InputNumber*>(child))) break;
        ASSERT_NE(picker, nullptr);
        picker->buttonCallBack(picker->confirmButton, eng::ui::TOUCH_EVENT_ENDED);
        ASSERT_TRUE(roundTrip("user_pro.use_box", ++n));
        driver.advance(0.5);
        EXPECT_FALSE(onStage(bag));
        EXPECT_FALSE(g_currentSelectedCity.isSet());
        // The case without a manor screen has no layer to ask, so the placement count is checked
        // in the other case alone.
        if (manor) {
            EXPECT_EQ(manor->clipGuidePlacements, 0);
        }
    }
}

}  // namespace
