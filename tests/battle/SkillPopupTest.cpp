// The skill pop-up: its picture 100 wide, the catalogue's texts, and its close.
#include "BattleTestSupport.h"

#include "core/DataCacheManager.h"
#include "hero/HeroInfoSkill.h"
#include "platform/render/SceneRenderer.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

using namespace battle_test;

namespace {

class SkillPopupTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        auto skill = std::make_shared<Property>();
        skill->id = 777;
        skill->name = "Thunder";
        skill->type = 25;
        skill->info = std::string(600, 'x');
        DataCacheManager::getInstance()->propertyMap[777] = skill;
    }
};

TEST_F(SkillPopupTest, PictureNameAndDescription) {
    struct Case {
        int id;
        const char* name;
        size_t infoLength;
        float shownWidth;  // 0: no picture file
    } cases[] = {{777, "Thunder", 600, 100}, {701, "", 0, 100}, {999, "", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        driver.runScene(eng::Scene::create());
        HeroInfoSkill* popup = HeroInfoSkill::create(c.id);
        ASSERT_NE(popup, nullptr);  // also without a catalogue entry
        driver.scene()->addChild(popup, 1000);
        EXPECT_TRUE(popup->isNested);
        EXPECT_EQ(popup->nameText->getString(), c.name);
        EXPECT_EQ(popup->infoText->getString().size(), c.infoLength);
        EXPECT_TRUE(popup->infoList->isBounceEnabled());
        EXPECT_EQ(popup->infoList->getDirection(), eng::ui::ScrollView::Direction::VERTICAL);
        EXPECT_EQ(popup->skillPicture->getParent(), popup->frameImage);
        EXPECT_EQ(popup->skillPicture->getLocalZOrder(), 100);
        EXPECT_EQ(popup->skillPicture->getPosition(), popup->picturePlace->getPosition());
        EXPECT_NEAR(popup->skillPicture->getContentSize().width * popup->skillPicture->getScale(), c.shownWidth, 1e-3);
        EXPECT_NE(popup->closeButton, nullptr);
    }
}

TEST_F(SkillPopupTest, ConfirmClosesAndLeavesTheBottomBarAlone) {
    eng::Scene* scene = eng::Scene::create();
    TopMenu* menu = TopMenu::create();
    scene->addChild(menu, kTopMenuTag, kTopMenuTag);
    driver.runScene(scene);
    menu->setBottomVisible(false);
    HeroInfoSkill* popup = HeroInfoSkill::create(777);
    menu->addChild(popup, 1000);
    popup->buttonCallBack(popup->confirmButton, eng::ui::TouchEventType::BEGAN);
    driver.advance(0.5);
    EXPECT_EQ(popup->getParent(), menu);  // only touch end closes
    ASSERT_TRUE(driver.tap(popup->confirmButton));
    driver.advance(0.5);
    EXPECT_EQ(menu->getChildren().back()->getTypeName() == "HeroInfoSkill", false);
    EXPECT_FALSE(menu->isBottomVisible());
}

// Opened from the hero panel while the fight panel is up: with the shipped layout and pictures, its
// close button hangs below the frame but stays above the panel and its title.
TEST_F(SkillPopupTest, ItsCloseButtonStaysClearOfTheOpenFightPanel) {
    shippedOnly();
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    battle->play({"c,1,1,1,1,701,12,a,b,c,d,e,HL,,f,,0,0,0,,,0"});
    ASSERT_TRUE(driver.tap(battle->fightInfoButton));
    driver.advance(0.6);
    ASSERT_TRUE(battle->fightPanelShown);
    HeroInfoSkill* popup = openSkillPopup<HeroInfoSkill>(battle);
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->closeButton, nullptr);
    auto onScreen = [](eng::Node* node) {
        const eng::Size s = node->getContentSize();
        const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2::ZERO);
        const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(s.width, s.height));
        return eng::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
    };
    const eng::Rect close = onScreen(popup->closeButton), panel = onScreen(battle->fightInfoButton);
    EXPECT_GT(close.getMinY(), panel.getMaxY()) << close.getMinY() << " over a panel up to " << panel.getMaxY();
    // The close button is still the frame's, at its lower right corner.
    const eng::Rect frame = onScreen(popup->frameImage);
    EXPECT_LT(close.getMinY(), frame.getMinY());
    EXPECT_GT(close.getMaxY(), frame.getMinY());
    EXPECT_LT(close.getMaxX(), frame.getMaxX());
}

// A hit figure (global order 10000, as the battle gives it) under the pop-up's frame does not show
// through it.
TEST_F(SkillPopupTest, TheBattlesHitFiguresStayUnderIt) {
    shippedOnly();
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    battle->play({"c,1,1,1,1,701,12,a,b,c,d,e,HL,,f,,0,0,0,,,0"});
    // Where the frame shows only itself: below the description's one line, above the button.
    const eng::Vec2 spot(200, 500);
    eng::Sprite* figure = eng::Sprite::create("new/public/close.png");
    figure->setGlobalZOrder(10000);
    battle->mapNode->addChild(figure);
    ASSERT_NE(openSkillPopup<HeroInfoSkill>(battle), nullptr);
    driver.frame();
    figure->setPosition(battle->mapNode->convertToNodeSpace(spot));  // after the camera's last move

    float dx, dy;
    eng::render::Viewport::fromDirector().windowToDevice().apply(spot.x, spot.y, &dx, &dy);
    const int x = static_cast<int>(dx), y = static_cast<int>(dy);
    eng::render::Image shown = eng::render::renderRunningScene();
    figure->setVisible(false);
    eng::render::Image without = eng::render::renderRunningScene();
    const eng::render::RGBA a = shown.pixel(x, y), b = without.pixel(x, y);
    EXPECT_EQ(int(a.r), int(b.r));
    EXPECT_EQ(int(a.g), int(b.g));
    EXPECT_EQ(int(a.b), int(b.b));
}

}  // namespace
