// The battle layer's controls: the follow setting and camera, the panels, the hero panel's skill
// icon, the fight list, the chat and back keys, and what its teardown unloads.
#include "BattleTestSupport.h"

#include "hero/HeroInfoSkill.h"
#include "login/LoginLayer2.h"
#include "messaging/ChatTab.h"
#include "platform/engine/Platform.h"
#include "ui/PopupFunctions.h"
#include "worldmap/WorldMap2.h"

using namespace battle_test;
using eng::Vec2;

namespace {

class BattleLayerTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // Dropping the instance and then the key makes each test start with no stored follow
        // setting, whatever an earlier one left behind.
        eng::UserDefault::destroyInstance();
        eng::UserDefault::getInstance()->deleteValueForKey(BattleBaseLayer::kFollowKey);
    }
    // A move-only track of the unit at rest.
    static std::string rest(int id, int country) {
        // The unit's id and country are the fourth and fifth fields; the empty ones after them
        // leave the track without a path or a fight.
        return "step,1,1," + std::to_string(id) + "," + std::to_string(country) + ",,,,,,,,,,,";
    }
    // Opens the fight panel and plays a rest of unit 1: the forces list is filled at the end of the
    // track that plays while the panel is up.
    void openTheFightListAfterARest(QueueBattle* battle) {
        // The panel has to be open before the track ends, since a closed panel's list is not
        // rebuilt. The 0.6 seconds let it finish sliding, and the 0.7 after play() let the track
        // run out.
        driver.tap(battle->fightInfoButton);
        driver.advance(0.6);
        battle->play({rest(1, 1)});
        driver.advance(0.7);
    }
    static std::string withSkill(const std::string& skill) {
        // Counting from 0, field 5 is the skill and field 6 the head picture. Fields 7 to 11 and
        // 14 give the value texts "a" to "f", and field 12 gives the highlighted text.
        return "c,1,1,1,1," + skill + ",12,a,b,c,d,e,HL,,f,,0,0,0,,,0";
    }
};

TEST_F(BattleLayerTest, FollowSettingCarriesOverToTheNextBattle) {
    QueueBattle* first = runBattle();
    EXPECT_TRUE(first->followCheckBox->isSelected());  // missing key: ticked
    // The camera timer runs exactly while the box is ticked, so the box and the schedule are
    // checked together.
    EXPECT_TRUE(first->isScheduled(schedule_selector(BattleBaseLayer::actionTimer)));
    ASSERT_TRUE(driver.tap(first->followCheckBox));
    EXPECT_FALSE(first->followCheckBox->isSelected());
    EXPECT_FALSE(first->isScheduled(schedule_selector(BattleBaseLayer::actionTimer)));

    // The next battle is made while this one still runs, then replaces it.
    QueueBattle* second = QueueBattle::create();
    // The first battle has not been torn down yet, so the second can only be unticked if the tap's
    // effect is readable before that teardown.
    EXPECT_FALSE(second->followCheckBox->isSelected());
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(second);
    driver.runScene(scene);
    driver.frame();
    // Read after the swap, so the first battle's teardown must leave the new value in place.
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(BattleBaseLayer::kFollowKey), "0");
    ASSERT_TRUE(driver.tap(second->followCheckBox));
    EXPECT_TRUE(second->isScheduled(schedule_selector(BattleBaseLayer::actionTimer)));
    // An empty scene tears the second battle down before the stored value is read.
    driver.runScene(eng::Scene::create());
    driver.frame();
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(BattleBaseLayer::kFollowKey), "1");
}

TEST_F(BattleLayerTest, CameraFollowsTheActorOnlyWhilePlayingAndTicked) {
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 112, 100);  // x 7, y 7: (845.0, 550)
    const Vec2 start = battle->scrollView->getContentOffset();
    // The box is still ticked here, so a camera that stays put shows that playing is needed as
    // well.
    battle->isPlaying = false;
    driver.frame();
    EXPECT_EQ(battle->scrollView->getContentOffset(), start);

    battle->play({rest(1, 1)});
    driver.frame();
    Unit* actor = battle->getUnitByIdNCountry(1, 1);
    const Vec2 p = actor->node->getPosition();
    // 320 and 568 are half of 640 and 1136, the screen's width and height; 22 and 68 are fixed
    // shifts. For a unit at 845, 550 the offset becomes -547, -50.
    EXPECT_NEAR(battle->scrollView->getContentOffset().x, -(p.x - 320) - 22, 1e-3);
    EXPECT_NEAR(battle->scrollView->getContentOffset().y, -(p.y - 568) - 68, 1e-3);

    // Back at the starting offset, any following in the next three frames would show.
    battle->scrollView->setContentOffset(start);
    driver.tap(battle->followCheckBox);  // unticked: the camera stays
    battle->play({rest(1, 1)});
    driver.advanceFrames(3);
    EXPECT_EQ(battle->scrollView->getContentOffset(), start);
}

TEST_F(BattleLayerTest, TheHeroPanelStaysHiddenUntilAUnitActs) {
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100, "Liu");
    eng::ui::Button* hero = battle->heroInfoButton;
    EXPECT_FALSE(hero->isVisible());  // units on the grid, none acting yet
    // The point lies inside the place of the hidden panel, which covers x 0 to 500 and y 926 to
    // 1136. A raw tap is used because there is no visible widget to aim at.
    driver.tapAt(Vec2(50, 1030));
    driver.advance(0.6);
    EXPECT_TRUE(battle->heroPanelShown);  // a hidden panel takes no tap
    EXPECT_EQ(hero->getPosition(), Vec2(0, 1136));

    battle->play({rest(1, 1)});
    // No frame has passed since play(), so starting the track is what shows the panel.
    EXPECT_TRUE(hero->isVisible());
    // unit() builds the hero name from the id, so unit 1 is "H1".
    EXPECT_EQ(battle->heroText->getString(), "H1");
    EXPECT_EQ(battle->ownerText->getString(), "Liu");
    driver.advance(0.6);
    EXPECT_TRUE(hero->isVisible());  // it stays after the track
}

TEST_F(BattleLayerTest, PanelsSlideOutAndBack) {
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    battle->play({rest(1, 1)});  // the hero panel shows with the first actor
    driver.advance(0.6);
    eng::ui::Button* fight = battle->fightInfoButton;
    eng::ui::Button* hero = battle->heroInfoButton;
    // Both home places are kept so that the slides can be checked as distances and the way back as
    // a full return.
    const Vec2 fightHome = fight->getPosition(), heroHome = hero->getPosition();
    EXPECT_EQ(fightHome, Vec2(640, 42));
    EXPECT_EQ(hero->getAnchorPoint(), Vec2(0, 1));
    EXPECT_EQ(heroHome, Vec2(0, 1136));

    driver.tapAt(Vec2(560, 20));  // the 42 pixels that show
    driver.advance(0.6);
    EXPECT_TRUE(battle->fightPanelShown);
    // The picture is 290 high and 42 of it show when closed, so it rises by 248, from y 42 to y
    // 290.
    EXPECT_EQ(fight->getPosition(), fightHome + Vec2(0, 290 - 42));
    driver.tap(fight);
    driver.advance(0.6);
    EXPECT_FALSE(battle->fightPanelShown);
    EXPECT_EQ(fight->getPosition(), fightHome);

    driver.tap(hero);
    driver.advance(0.6);
    EXPECT_FALSE(battle->heroPanelShown);
    // The panel is 500 wide and leaves 100 on the screen, so it moves 400 to the left.
    EXPECT_EQ(hero->getPosition(), heroHome - Vec2(500 - 100, 0));
    driver.tapAt(Vec2(50, 1030));  // the 100 pixels that are left
    driver.advance(0.6);
    EXPECT_TRUE(battle->heroPanelShown);
    EXPECT_EQ(hero->getPosition(), heroHome);
}

TEST_F(BattleLayerTest, HeroPanelSkillIconFlagAndHead) {
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100, "Liu");
    Unit* actor = battle->getUnitByIdNCountry(1, 1);
    // Being a number is not enough for an icon: "700" shows none. Text with a letter in it shows
    // none either, even when it begins with a digit.
    struct Case {
        const char* skill;
        bool icon;
    } cases[] = {{"777", true}, {"700", false}, {"701", true}, {"", false}, {"abc", false}, {"7x1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        // An icon is put up first, so a case that expects none also proves that the old one was
        // taken away.
        battle->showHeroInfo(actor, withSkill("777"));
        battle->showHeroInfo(actor, withSkill(c.skill));  // replaces the one before
        auto* icon = dynamic_cast<eng::ui::Button*>(battle->heroInfoButton->getChildByTag(BattleBaseLayer::kSkillIconTag));
        EXPECT_EQ(icon != nullptr, c.icon);
        if (!icon) continue;
        // The icon's order among the panel's children is the skill number itself.
        EXPECT_EQ(icon->getLocalZOrder(), std::stoi(c.skill));
        // The icon is scaled to a width of 53 whatever the picture: 212 for 777 gives a scale of
        // 0.25, and 106 for 701 gives 0.5.
        EXPECT_NEAR(icon->getContentSize().width * icon->getScale(), 53, 1e-3);
        EXPECT_EQ(icon->getPosition(), Vec2(441, 116));
    }
    // The last case showed no icon, yet its texts are filled: they do not depend on the skill.
    EXPECT_EQ(battle->valueTexts[0]->getString(), "a");
    EXPECT_EQ(battle->valueTexts[5]->getString(), "f");
    EXPECT_EQ(battle->highlightText->getString(), "HL");
    EXPECT_EQ(battle->heroText->getString(), "H1");
    EXPECT_EQ(battle->ownerText->getString(), "Liu");
    auto* flag = dynamic_cast<eng::Sprite*>(battle->heroInfoButton->getChildByTag(BattleBaseLayer::kFlagTag));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/battle/country1.png");
    auto* head = dynamic_cast<eng::Sprite*>(battle->heroInfoButton->getChildByTag(BattleBaseLayer::kHeadTag));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getFileName(), "new/pic/hero_head/12.png");

    // Names that would leave the picture folders.
    battle->showHeroInfo(actor, "c,1,1,1,../1,777,../../x,,,,,,,,,");
    EXPECT_EQ(battle->heroInfoButton->getChildByTag(BattleBaseLayer::kFlagTag), nullptr);
    head = dynamic_cast<eng::Sprite*>(battle->heroInfoButton->getChildByTag(BattleBaseLayer::kHeadTag));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->getFileName(), "new/pic/hero_head/default.png");

    // The icon opens the skill pop-up over everything.
    HeroInfoSkill* popup = openSkillPopup<HeroInfoSkill>(battle);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->skillId, 777);
    EXPECT_EQ(popup->getLocalZOrder(), 10000);
    EXPECT_FLOAT_EQ(popup->getGlobalZOrder(), 10000);
}

TEST_F(BattleLayerTest, FightListRebuildsOnlyWhileOpenAndDropsAFallenCountry) {
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    battle->unit(2, 3, 19, 30);
    // The fallen unit is a record split by exclamation marks, beginning with its id, country, cell
    // and count: 2, 3, 19 and 30, as it was added above.
    const std::string kill = "k,1,1,1,1,0,,,,,,,,,,17,0,0,0,2!3!19!30!0!0!0!0!0!0,,0";
    battle->play({kill});
    driver.advance(2);
    EXPECT_EQ(battle->statsList->getItemsCount(), 0);  // closed: not rebuilt

    driver.tap(battle->fightInfoButton);
    driver.advance(0.6);
    // Unit 2 has fallen, so country 3 needs a new unit to get a row again.
    battle->unit(3, 3, 40, 20);
    battle->play({rest(1, 1)});
    driver.advance(0.7);
    ASSERT_EQ(battle->statsList->getItemsCount(), 2);
    // Unit 3 is the last of its country, so its fall has to remove the row and not leave one with
    // zeros.
    battle->play({"k,1,1,1,1,0,,,,,,,,,,,0,0,0,3!3!40!20!0!0!0!0!0!0,,0"});
    driver.advance(2);
    ASSERT_EQ(battle->statsList->getItemsCount(), 1);  // country 3 is gone
    eng::Node* row = battle->statsList->getItem(0);
    auto* flag = dynamic_cast<eng::Sprite*>(row->getChildren().at(0));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->getFileName(), "new/battle/country1.png");
    // The remaining row shows one unit with 100 soldiers, which is unit 1 unharmed.
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(row->getChildren().at(1))->getString(), "1");
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(row->getChildren().at(2))->getString(), "100");
}

TEST_F(BattleLayerTest, EachColumnOfTheFightListIsHeadedAboveIt) {
    // SetUp leaves these keys out, so they are set before the battle is built.
    globalString["fight_head_country"] = eng::Variant("country");
    globalString["fight_head_units"] = eng::Variant("units");
    globalString["fight_head_soldiers"] = eng::Variant("soldiers");
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    openTheFightListAfterARest(battle);
    ASSERT_EQ(battle->statsList->getItemsCount(), 1);
    eng::Node* row = battle->statsList->getItem(0);
    // The row's flag, unit count and soldier total, each under its head on the panel.
    const struct {
        size_t child;
        const char* head;
    } columns[] = {{0, "country"}, {1, "units"}, {2, "soldiers"}};
    // The top edge is 110 up in the list's own coordinates; it is taken to world space to compare
    // it with labels on the panel.
    const float listTop = battle->statsList->convertToWorldSpace(Vec2(0, 110)).y;
    for (const auto& column : columns) {
        SCOPED_TRACE(column.head);
        // The value hangs in a list row and its head on the panel, so the two positions only
        // compare in world space.
        const Vec2 value = row->convertToWorldSpace(row->getChildren().at(column.child)->getPosition());
        eng::ui::Text* head = nullptr;
        for (eng::Node* child : battle->fightInfoButton->getChildren())
            if (auto* text = dynamic_cast<eng::ui::Text*>(child); text && text->getString() == column.head) head = text;
        ASSERT_NE(head, nullptr);
        const Vec2 at = battle->fightInfoButton->convertToWorldSpace(head->getPosition());
        EXPECT_FLOAT_EQ(at.x, value.x);
        // The head's position is taken as its middle, so half the height below it is its lower
        // edge, which must clear the list.
        EXPECT_GT(at.y - head->getContentSize().height / 2, listTop);
    }
}

// With the shipped flags: each stays inside its 40-high row, so the list's top cuts none and no
// flag reaches into the next row.
TEST_F(BattleLayerTest, TheShippedFlagsStayInsideTheirRowsOfTheFightList) {
    shippedOnly();
    QueueBattle* battle = runBattle();
    battle->unit(1, 1, 16, 100);
    battle->unit(2, 3, 19, 30);
    openTheFightListAfterARest(battle);
    ASSERT_EQ(battle->statsList->getItemsCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        eng::Node* row = battle->statsList->getItem(i);
        auto* flag = dynamic_cast<eng::Sprite*>(row->getChildren().at(0));
        ASSERT_NE(flag, nullptr);
        const eng::Size size = flag->getContentSize();
        // A flag without a size would pass the bounds below without showing anything.
        ASSERT_GT(size.height, 0);
        // Two opposite corners in world space bring the flag's scale and anchor into the
        // comparison.
        const Vec2 low = flag->convertToWorldSpace(Vec2::ZERO), high = flag->convertToWorldSpace(Vec2(size.width, size.height));
        const Vec2 rowLow = row->convertToWorldSpace(Vec2::ZERO), rowHigh = row->convertToWorldSpace(Vec2(263, 40));
        EXPECT_GE(low.y, rowLow.y);
        EXPECT_LE(high.y, rowHigh.y);
        EXPECT_GE(low.x, rowLow.x);
    }
}

// A battle set up on the given fight panel picture, as the replay and the live battle are.
class PanelBattle : public BattleBaseLayer {
public:
    bool init(const std::string& panel) {
        if (!BattleBaseLayer::init()) return false;
        // The grid is set before the scene is built, in the order QueueBattle uses.
        battleField = PvpBattle::replayGrid();
        setUpScene({{"new/battle/pvp/map_1.png", {452, 300}}}, panel);
        return true;
    }
    void loadUnits() override {}
};

// With the shipped panels: the follow box's label ("跟随", two characters of 20 centred 300 from
// the right edge, so ending at 360) ends before the closed panel's left edge, and the panel still
// holds its 263-wide forces list at x 6 inside its 3-pixel border.
TEST_F(BattleLayerTest, TheShippedFightPanelsLeaveTheFollowLabelClearAndHoldTheirList) {
    shippedOnly();
    // SetUp stored another label; this one has the two characters that the width of 40 is counted
    // from.
    globalString["follow_scene"] = eng::Variant("跟随");
    for (const char* panel : {"new/battle/fight_info2.png", "new/battle/fight_info.png"}) {
        SCOPED_TRACE(panel);
        eng::Scene* scene = eng::Scene::create();
        auto* battle = eng::createAutoreleased<PanelBattle>(std::string(panel));
        ASSERT_NE(battle, nullptr);
        scene->addChild(battle);
        driver.runScene(scene);
        eng::ui::Text* label = nullptr;
        for (eng::Node* child : battle->getChildren())
            if (auto* text = dynamic_cast<eng::ui::Text*>(child); text && text->getString() == "跟随") label = text;
        ASSERT_NE(label, nullptr);
        const float labelRight = label->convertToWorldSpace(Vec2(label->getContentSize().width, 0)).x;
        // The label is centred at 640 - 300 = 340 and is 40 wide, so it ends at 360.
        EXPECT_NEAR(labelRight, 360, 1);
        const float panelLeft = battle->fightInfoButton->convertToWorldSpace(Vec2::ZERO).x;
        EXPECT_GE(panelLeft - labelRight, 4);
        // The list ends at 6 + 263 = 269, so with the border of 3 the picture must be at least 272
        // wide.
        EXPECT_LE(6 + 263, battle->fightInfoButton->getContentSize().width - 3);
    }
}

TEST_F(BattleLayerTest, ChatBackKeyAndReturn) {
    QueueBattle* battle = runBattle();
    ASSERT_TRUE(driver.tap(battle->chatButton));
    // The chat is looked for on the scene, since it is not a child of the battle layer.
    auto* chat = dynamic_cast<ChatTab*>(driver.scene()->getChildByTag(BattleBaseLayer::kChatTag));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->getLocalZOrder(), 109);
    EXPECT_EQ(chat->partnerId, -1);
    EXPECT_EQ(chat->partnerName, "");

    // The chat is still open at this point, and the back key raises the question all the same.
    driver.pressBack();
    EXPECT_NE(driver.scene()->getChildByTag(kWarnBoxTag), nullptr);  // the game's quit question

    battle->menuCloseCallback(battle->returnItem);
    EXPECT_TRUE(battle->returnItem->isVisible());
    // The scene change takes effect with the next frame, so the world map is looked for only after
    // it.
    driver.frame();
    EXPECT_NE(driver.scene()->getChildByTag(101), nullptr);
    EXPECT_NE(dynamic_cast<WorldMap2*>(driver.scene()->getChildByTag(101)), nullptr);
}

TEST_F(BattleLayerTest, TeardownUnloadsTheSkillSheetsOnly) {
    // 764 is loaded just like the other three, as the one that has to survive the teardown.
    for (int skill : {701, 763, 772, 764}) {
        const std::string s = std::to_string(skill);
        sheet("new/battle/skill/" + s + ".plist", {s + "_1.png"});
        eng::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("new/battle/skill/" + s + ".plist");
        eng::AnimationCache::getInstance()->addAnimation(eng::Animation::create(), s);
    }
    // An animation that is not named after a skill must survive too, so clearing the whole cache
    // would fail here.
    eng::AnimationCache::getInstance()->addAnimation(eng::Animation::create(), "selected");
    runBattle();
    // Replacing the scene destroys the battle, and its teardown does the unloading.
    driver.runScene(eng::Scene::create());
    driver.frame();
    auto* frames = eng::SpriteFrameCache::getInstance();
    auto* animations = eng::AnimationCache::getInstance();
    for (int skill : {701, 763, 772}) {
        SCOPED_TRACE(skill);
        EXPECT_EQ(frames->getSpriteFrameByName(std::to_string(skill) + "_1.png"), nullptr);
        EXPECT_EQ(animations->getAnimation(std::to_string(skill)), nullptr);
    }
    EXPECT_NE(frames->getSpriteFrameByName("764_1.png"), nullptr);
    EXPECT_NE(animations->getAnimation("764"), nullptr);
    EXPECT_NE(animations->getAnimation("selected"), nullptr);
}

TEST_F(BattleLayerTest, ABattleStartsItsOwnMusicOnlyWhileItIsOn) {
    auto* audio = eng::SimpleAudioEngine::getInstance();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // Clears what the round before played, so with music off an empty name means that this
        // battle started nothing.
        audio->resetState();
        gIsMusicOn = on;
        runBattle();
        EXPECT_EQ(audio->getCurrentMusic(), on ? "new/music/battle.mp3" : "");
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), on);
        EXPECT_EQ(audio->isMusicLooping(), on);
    }
    // The flag is global and would otherwise stay off for later tests.
    gIsMusicOn = true;
}

}  // namespace
