/*
 * Checks that setHeroColor looks up a hero template by id in the shared swordmanMap and colours a
 * text widget by the result, with separate outcomes for known, unknown and negative ids.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/ui/Text.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"

namespace {

class HeroNameColor : public ::testing::Test {
protected:
    void SetUp() override { resetCoreState(); }
    void TearDown() override { resetCoreState(); }
    eng::TestDriver driver;
};

TEST_F(HeroNameColor, HeroNameColour) {
    auto t = std::make_shared<Swordman>();
    t->id = 9;
    t->level = 20;
    DataCacheManager::getInstance()->swordmanMap[9] = t;
    auto* text = eng::ui::Text::create("Zhao", "", 20);
    // Holds a reference across the calls below; the release at the end balances it.
    text->retain();
    DataCacheManager::getInstance()->setHeroColor(9, text);
    EXPECT_EQ(text->getColor(), eng::Color3B(220, 70, 255));
    // Relies on the colour set by the call before: the label keeps it, where a reset to white
    // would show.
    DataCacheManager::getInstance()->setHeroColor(404, text);  // unknown template: unchanged
    EXPECT_EQ(text->getColor(), eng::Color3B(220, 70, 255));
    // A negative id is handled apart from an unknown one and turns the label white.
    DataCacheManager::getInstance()->setHeroColor(-3, text);
    EXPECT_EQ(text->getColor(), eng::Color3B(255, 255, 255));
    text->release();
}

}  // namespace
