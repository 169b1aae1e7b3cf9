// The guide menu's buttons as a player taps them: where each one leads, the manor choices, the
// missing manor and hero, and the hidden buttons.
#include "DialogTestSupport.h"

#include "city/InnerCity2.h"
#include "hero/HeroInfoTab.h"
#include "manor/ManorLayer2.h"
#include "ui/GuideLayer.h"
#include "worldmap/ResourceLayer.h"
#include "worldmap/WorldMap2.h"

using namespace dialogs_test;

namespace {

// Taps the guide menu's buttons and checks which screen each of them leads to. A test calls open()
// for a main menu with the guide layer on it, then tapTopicButton() to scroll to a button and tap
// it. Results are looked up in two places: full screens by tag on the scene, dialogs among the
// children of the main menu. The menu pointer is replaced by open(), so menuScreens() describes
// the latest menu only. Tests that ask afterwards whether the layer is still on stage hold it in a
// RefPtr, because closing may release it.
class GuideLayerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The inner city the buttons lead to is of a city the cache holds.
        selectCity(GuideLayer::kCityTag, 0);
        // Starts with no city selected, so finding kCityTag selected later shows that the tapped
        // button did it.
        g_currentSelectedCity.reset();
    }
    // Needs to come first in a test: it sets menu, which menuScreens() reads without a null check.
    GuideLayer* open() {
        menu = runMainScene();
        GuideLayer* layer = GuideLayer::create(0);
        menu->addChild(layer, 2007);
        driver.frame();
        return layer;
    }
    // Brings the topic of the button into view and taps the button.
    bool tapTopicButton(GuideLayer* layer, int tag) {
        // The hundreds of a tag are the topic, counted from 1, while list items count from 0: tag
        // 304 gives 304 / 100 - 1 = 2, the third item.
        layer->topicList->jumpToItem(tag / 100 - 1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
        driver.frame();
        // A button that is missing gives null here, and the helper then returns false instead of
        // tapping.
        auto* button = dynamic_cast<eng::ui::Widget*>(driver.find("btn" + std::to_string(tag), layer));
        return button && driver.tapWidget(button);
    }
    // Null stands for both no node with this tag and a node of another type, so a non-null result
    // checks the two at once.
    template <class T>
    T* mainLayer(int tag) const { return dynamic_cast<T*>(scene()->getChildByTag(tag)); }
    // The returned pointer shares the manor with the cache, so the numbers set here are the ones
    // the layer compares.
    ManorPtr manor(int id, int city, int recruits, int troops) {
        ManorPtr m = DataCacheManager::getInstance()->createManor(id, city);
        m->recruit = recruits;
        m->troops = troops;
        return m;
    }
    // The base screens on the main menu other than the guide menu itself.
    std::vector<std::string> menuScreens() const {
        std::vector<std::string> names;
        for (eng::Node* n : menu->getChildren())
            if (dynamic_cast<BaseLayer*>(n) && !dynamic_cast<GuideLayer*>(n)) names.push_back(n->getTypeName());
        return names;
    }
    TopMenu* menu = nullptr;
};

TEST_F(GuideLayerTest, InnerCityButtonsOpenTheirBuildingOfCity20020) {
    // Pairs of button tag and expected building. Several buttons may share a building: 102, 103
    // and 104 all lead to 4.
    const std::pair<int, int> cases[] = {{101, 1}, {102, 4}, {103, 4}, {104, 4}, {202, 6},
                                         {302, 5}, {303, 5}, {305, 5}};
    for (const auto& c : cases) {
        // Without this reset the city selected by the case before would satisfy the last check of
        // the loop.
        g_currentSelectedCity.reset();
        GuideLayer* layer = open();
        eng::RefPtr<GuideLayer> keep(layer);
        ASSERT_TRUE(tapTopicButton(layer, c.first)) << c.first;
        driver.frame();
        auto* city = mainLayer<InnerCity2>(kInnerCityTag);
        ASSERT_NE(city, nullptr) << c.first;
        EXPECT_EQ(city->getOpenBuilding(), c.second) << c.first;
        EXPECT_TRUE(g_currentSelectedCity.is(GuideLayer::kCityTag)) << c.first;
    }
}

TEST_F(GuideLayerTest, WorldMapButtonsOpenTheMapInTheirMode) {
    for (int tag : {404, 405, 501}) {
        GuideLayer* layer = open();
        ASSERT_TRUE(tapTopicButton(layer, tag)) << tag;
        driver.frame();
        auto* map = mainLayer<WorldMap2>(kWorldMapTag);
        ASSERT_NE(map, nullptr) << tag;
        // The map takes the button's tag as its mode, so the tag is also the expected value.
        EXPECT_EQ(map->getMode(), tag);
    }
}

TEST_F(GuideLayerTest, MainMenuButtonsRunTheMenuActionAndClose) {
    // The bag (6), the mall (7) and, for a player in no army group, the army tips (10).
    const std::pair<int, const char*> cases[] = {{203, "PackageTab2"}, {301, "MallTab"}, {401, "ArmyTips"}};
    for (const auto& c : cases) {
        GuideLayer* layer = open();
        eng::RefPtr<GuideLayer> keep(layer);
        ASSERT_TRUE(tapTopicButton(layer, c.first)) << c.first;
        // Comparing the whole list also fails when a second screen was opened beside the expected
        // one.
        EXPECT_EQ(menuScreens(), std::vector<std::string>{c.second}) << c.first;
        // The screen is there right after the tap, but the guide menu needs some time to leave.
        driver.advance(0.5);
        EXPECT_FALSE(onStage(layer)) << c.first;
    }
}

TEST_F(GuideLayerTest, ResourceAndHeroButtonsOpenTheirScreenOnTheMainMenu) {
    // The only hero in the cache, so the info screen has to show id 77.
    auto hero = std::make_shared<Hero>();
    hero->id = 77;
    DataCacheManager::getInstance()->heroList.push_back(hero);
    GuideLayer* layer = open();
    ASSERT_TRUE(tapTopicButton(layer, 204));
    ResourceLayer* resources = nullptr;
    for (eng::Node* n : menu->getChildren())
        if (auto* r = dynamic_cast<ResourceLayer*>(n)) resources = r;
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->getLocalZOrder(), 20);

    // A second menu is opened, and the search below runs over the children of that one.
    layer = open();
    ASSERT_TRUE(tapTopicButton(layer, 304));
    HeroInfoTab* info = nullptr;
    for (eng::Node* n : menu->getChildren())
        if (auto* h = dynamic_cast<HeroInfoTab*>(n)) info = h;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getLocalZOrder(), 5000);
    EXPECT_EQ(info->heroId, 77);
    EXPECT_EQ(info->opponentId, 0);
    EXPECT_EQ(info->firstPage, 3);
}

TEST_F(GuideLayerTest, WithoutAHeroTheHeroButtonOnlyCloses) {
    GuideLayer* layer = open();
    eng::RefPtr<GuideLayer> keep(layer);
    ASSERT_TRUE(tapTopicButton(layer, 304));
    driver.advance(0.5);
    EXPECT_FALSE(onStage(layer));
    for (eng::Node* n : menu->getChildren()) EXPECT_EQ(dynamic_cast<HeroInfoTab*>(n), nullptr);
}

// Button 201 takes the first manor, 402 the one with the most recruits, 403 the one with the most
// troops. In the first two rows recruits are 30 against 50, so 402 gives manor 12, and troops are
// 80 against 20, so 403 gives manor 11.
TEST_F(GuideLayerTest, ManorButtonsChooseTheFirstTheMostRecruitsOrTheMostTroops) {
    struct Case {
        std::vector<std::array<int, 4>> manors;  // id, city, recruits, troops
        int tag, expected;
    };
    const Case cases[] = {
        {{{11, 301, 30, 80}, {12, 302, 50, 20}}, 402, 12},
        {{{11, 301, 30, 80}, {12, 302, 50, 20}}, 403, 11},
        {{{11, 301, 40, 10}, {12, 302, 40, 10}}, 402, 11},  // the first of equal manors
        {{{11, 301, 40, 10}, {12, 302, 40, 10}}, 403, 11},
        {{{13, 303, 1, 1}, {11, 301, 9, 9}}, 201, 13},      // the first in the cache's order
    };
    for (const Case& c : cases) {
        // The cache outlives a case, and manors left from the last one would take part in the
        // choice.
        DataCacheManager::getInstance()->manorList.clear();
        for (const auto& m : c.manors) manor(m[0], m[1], m[2], m[3]);
        GuideLayer* layer = open();
        ASSERT_TRUE(tapTopicButton(layer, c.tag)) << c.tag;
        driver.frame();
        auto* shown = mainLayer<ManorLayer2>(kManorTag);
        ASSERT_NE(shown, nullptr) << c.tag;
        EXPECT_EQ(shown->manorId, c.expected) << c.tag;
        EXPECT_TRUE(shown->guideMode);
        // The selection must follow the chosen manor: for manor 12 that is city 302.
        EXPECT_TRUE(g_currentSelectedCity.is(DataCacheManager::getInstance()->getManorById(c.expected)->city_id));
    }
}

TEST_F(GuideLayerTest, WithoutAManorTheManorButtonsSaySoAndTheMenuStays) {
    for (int tag : {201, 402, 403}) {
        GuideLayer* layer = open();
        eng::RefPtr<GuideLayer> keep(layer);
        ASSERT_TRUE(tapTopicButton(layer, tag)) << tag;
        EXPECT_EQ(popupText(), g_getText("guid_enter_manor_err")) << tag;
        driver.advance(0.5);
        EXPECT_TRUE(onStage(layer)) << tag;
        EXPECT_EQ(mainLayer<ManorLayer2>(kManorTag), nullptr);
        // Other buttons still work.
        popup()->removeFromParent();
        // Tapped on the same layer, which shows that the refusal left it usable.
        ASSERT_TRUE(tapTopicButton(layer, 101));
        driver.frame();
        EXPECT_NE(mainLayer<InnerCity2>(kInnerCityTag), nullptr);
    }
}

TEST_F(GuideLayerTest, TagsWithoutAnActionOnlyCloseAndTheSpareButtonsStayHidden) {
    GuideLayer* layer = open();
    eng::RefPtr<GuideLayer> keep(layer);
    EXPECT_FALSE(layer->quitButton->isVisible());
    EXPECT_FALSE(layer->closeTopicButton->isVisible());
    EXPECT_EQ(layer->quitButton->getTag(), GuideLayer::kQuitTag);
    EXPECT_EQ(layer->closeTopicButton->getTag(), GuideLayer::kCloseTopicTag);
    EXPECT_FALSE(driver.tapWidget(layer->quitButton));
    // The layout has no buttons 105 and 502; their tags reach the handler only from code.
    for (int tag : {105, 502}) {
        // This button is never added to the layer; it only carries the tag to the handler.
        auto* b = eng::ui::Button::create();
        b->setTag(tag);
        layer->btnGuideTouchEvent(b, eng::ui::TOUCH_EVENT_ENDED);
    }
    driver.advance(0.5);
    EXPECT_FALSE(onStage(layer));
    EXPECT_TRUE(menuScreens().empty());
    // The main menu still being on the scene, with no world map, shows that no tag switched the
    // screen.
    EXPECT_NE(dynamic_cast<TopMenu*>(scene()->getChildByTag(kTopMenuTag)), nullptr);
    EXPECT_EQ(scene()->getChildByTag(kWorldMapTag), nullptr);
}

} // namespace
