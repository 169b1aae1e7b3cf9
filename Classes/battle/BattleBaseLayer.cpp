/*
 * Builds the battle screen and keeps its panels, camera and unit stacks in step with the playback.
 * init makes the fixed buttons, the hero panel and the shared soldier animations; setUpScene then
 * adds the scrolling map and the fight panel, and needs the field size set before. While a battle
 * plays, currentUnit and currentNode name the acting unit: actionTimer follows its picture, and
 * walkDoneCallBack moves it into the stack of its new cell. countryStats feeds the fight panel.
 * The stacks own the units, so both pointers are cleared before the stacks are emptied.
 */
#include "battle/BattleBaseLayer.h"

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/PluginChannel.h"
#include "core/RecordFields.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "hero/HeroInfoSkill.h"
#include "messaging/ChatTab.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/engine/UserDefault.h"
#include "worldmap/WorldMap2.h"

extern bool gIsMusicOn;
// Set once per run of the program: the frame and animation caches are shared, so later battles
// reuse what the first one loaded.
bool gIsSoldierAniLoaded = false;

namespace {
const eng::Color4B kOrange(255, 165, 0, 255);
const eng::Color4B kGreen(0, 255, 0, 255);
const eng::Color4B kHeadColour(240, 220, 160, 255);

eng::ui::Text* panelText(eng::Node* panel, float size, const eng::Vec2& at) {
    eng::ui::Text* text = eng::ui::Text::create("", "", size);
    text->setPosition(at);
    panel->addChild(text);
    return text;
}

void liftGlobalZOrder(eng::Node* node, float z) {
    node->setGlobalZOrder(z);
    for (eng::Node* child : node->getChildren()) liftGlobalZOrder(child, z);
}

// Frames first..last of "soldier%d.png" that exist, as one animation; nullptr when none exists.
eng::Animation* soldierFrames(int first, int last, float delay, unsigned loops) {
    auto* cache = eng::SpriteFrameCache::getInstance();
    std::vector<eng::SpriteFrame*> frames;
    for (int n = first; n <= last; ++n)
        if (eng::SpriteFrame* f = cache->getSpriteFrameByName(g_formatString("soldier%d.png", {n}))) frames.push_back(f);
    if (frames.empty()) return nullptr;
    return eng::Animation::createWithSpriteFrames(frames, delay, loops);
}
}  // namespace

void BattleBaseLayer::loadSoldierAnimations() {
    if (gIsSoldierAniLoaded) return;
    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"new/battle/soldier/army_1.plist", "new/battle/soldier/army_2.plist",
                              "new/battle/soldier/army_3.plist"})
        frames->addSpriteFramesWithFile(sheet);
    auto* cache = eng::AnimationCache::getInstance();
    // Each i owns ten frame numbers. For i = 3 the walk uses 31 to 34, the normal attack 35 to 37
    // and the skill attack 38 to 40, stored as walk3, normal_attack3 and skill_attack3; i = 35
    // ends at frame 360.
    for (int i = 0; i < 36; ++i) {
        // A missing sheet registers nothing: the unit then keeps the timings without frames.
        if (eng::Animation* a = soldierFrames(i * 10 + 1, i * 10 + 4, 0.0625f, 2))
            cache->addAnimation(a, g_formatString("walk%d", {i}));
        if (eng::Animation* a = soldierFrames(i * 10 + 5, i * 10 + 7, 1.0f / 15, 1))
            cache->addAnimation(a, g_formatString("normal_attack%d", {i}));
        if (eng::Animation* a = soldierFrames(i * 10 + 8, i * 10 + 10, 1.0f / 15, 1))
            cache->addAnimation(a, g_formatString("skill_attack%d", {i}));
    }
    gIsSoldierAniLoaded = true;
}

bool BattleBaseLayer::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    returnItem = eng::MenuItemImage::create("new/battle/return_1.png", "new/battle/return_2.png",
                                            [this](eng::Ref* item) { menuCloseCallback(item); });
    returnItem->setAnchorPoint(eng::Vec2(0, 0));
    returnItem->setPosition(win.width - 85, win.height - 140);
    eng::Menu* menu = eng::Menu::create(returnItem);
    menu->setPosition(eng::Vec2::ZERO);
    addChild(menu, 2);

    const auto handler = static_cast<eng::ui::SEL_TouchEvent>(&BattleBaseLayer::btnEndTouchEvent);
    chatButton = eng::ui::Button::create("new/menu/open_chat.png");
    chatButton->setPressedActionEnabled(true);
    chatButton->setPosition(eng::Vec2(30, 30));
    chatButton->setTag(kChatButtonTag);
    chatButton->addTouchEventListener(this, handler);
    addChild(chatButton, 3);

    followCheckBox = eng::ui::CheckBox::create("new/gui/selected01.png", "new/gui/selected02.png");
    followCheckBox->setPosition(eng::Vec2(win.width - 350, 30));
    followCheckBox->setTag(kFollowBoxTag);
    followCheckBox->addEventListenerCheckBox(this, static_cast<eng::ui::SEL_SelectedStateEvent>(&BattleBaseLayer::checkBoxEvent));
    addChild(followCheckBox, 3);
    eng::ui::Text* followLabel = eng::ui::Text::create(g_getText("follow_scene"), "", 20);
    followLabel->setPosition(eng::Vec2(win.width - 300, 30));
    addChild(followLabel, 3);
    // With nothing stored yet, the default "1" turns following on. The box is selected before the
    // handler is called by hand, since checkBoxEvent starts the timer and then stores what
    // isSelected returns; in the other order "0" would be saved.
    if (eng::UserDefault::getInstance()->getStringForKey(kFollowKey, "1") == "1") {
        followCheckBox->setSelected(true);
        checkBoxEvent(followCheckBox, eng::ui::CheckBoxEventType::SELECTED);
    }

    heroInfoButton = eng::ui::Button::create("new/battle/hero_info.png");
    heroInfoButton->setPressedActionEnabled(true);
    heroInfoButton->setTag(kHeroPanelTag);
    heroInfoButton->setAnchorPoint(eng::Vec2(0, 1));
    heroInfoButton->setPosition(eng::Vec2(0, win.height));
    heroInfoButton->addTouchEventListener(this, handler);
    // Nothing to show before the first unit acts: an empty panel would stand over the consoles and lobbies.
    heroInfoButton->setVisible(false);
    addChild(heroInfoButton, 3);
    ownerText = panelText(heroInfoButton, 22, {342, 184});
    highlightText = panelText(heroInfoButton, 22, {342, 156});
    highlightText->setTextColor(kOrange);
    heroText = panelText(heroInfoButton, 25, {271, 119});
    heroText->setTextColor(kGreen);
    // Entry i of this table is filled from entry i of valueFields in showHeroInfo, so the two must
    // keep the same order and length.
    const eng::Vec2 valueAt[6] = {{373, 120}, {264, 73}, {351, 73}, {445, 73}, {265, 24}, {385, 24}};
    for (size_t i = 0; i < valueTexts.size(); ++i) valueTexts[i] = panelText(heroInfoButton, 25, valueAt[i]);

    setKeyboardEnabled(true);
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/battle.mp3", true);

    currentUnit = nullptr;
    currentNode = nullptr;
    // These flags match where the panels start: the hero panel slid out at the left edge, the
    // fight panel lowered to its strip. A wrong start value would send the first press the wrong
    // way.
    heroPanelShown = true;
    fightPanelShown = false;
    loadSoldierAnimations();
    return true;
}

BattleBaseLayer::~BattleBaseLayer() {
    countryStats.clear();
    writeFollowSetting();
    releaseUnitArrays();
    auto* frames = eng::SpriteFrameCache::getInstance();
    auto* animations = eng::AnimationCache::getInstance();
    // Skill sheets and animations are named by the skill's number, so 705 drops
    // new/battle/skill/705.plist and the animation "705". The soldier animations are left in the
    // cache, since gIsSoldierAniLoaded keeps later battles from loading them again.
    auto unload = [&](int skill) {
        frames->removeSpriteFramesFromFile(g_formatString("new/battle/skill/%d.plist", {skill}));
        animations->removeAnimation(std::to_string(skill));
    };
    for (int skill = 701; skill <= 763; ++skill) unload(skill);
    unload(772);
}

void BattleBaseLayer::writeFollowSetting() {
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey(kFollowKey, followCheckBox && followCheckBox->isSelected() ? "1" : "0");
    store->flush();
}

// The layers nest as scrollView, mapContainer, mapNode and then the picture pieces, so scrolling
// moves all the pieces together. battleField must already hold the map's width and height, which
// become the size of the scrolled content.
void BattleBaseLayer::setUpScene(const std::vector<std::pair<std::string, eng::Vec2>>& pictures,
                                 const std::string& fightPanel) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    mapContainer = eng::Layer::create();
    mapContainer->setPosition(eng::Vec2::ZERO);
    mapNode = eng::Sprite::create();
    for (const auto& picture : pictures) {
        eng::Sprite* piece = eng::Sprite::create(picture.first);
        piece->setPosition(picture.second);
        mapNode->addChild(piece);
    }
    mapNode->setAnchorPoint(eng::Vec2(0, 0));
    mapNode->setPosition(eng::Vec2::ZERO);
    mapContainer->addChild(mapNode);
    mapContainer->setContentSize(eng::Size(static_cast<float>(battleField.mapWidth), static_cast<float>(battleField.mapHeight)));

    scrollView = eng::ext::ScrollView::create(win, mapContainer);
    scrollView->setPosition(eng::Vec2::ZERO);
    scrollView->setBounceable(false);
    scrollView->setClippingToBounds(false);
    scrollView->setDelegate(this);
    addChild(scrollView);

    fightInfoButton = eng::ui::Button::create(fightPanel);
    fightInfoButton->setPressedActionEnabled(true);
    fightInfoButton->setAnchorPoint(eng::Vec2(1, 1));
    // With the anchor at the top right corner, the panel's top edge lies kPanelPeek above the
    // bottom of the screen, so just that strip shows until it is pressed.
    fightInfoButton->setPosition(eng::Vec2(win.width, kPanelPeek));
    fightInfoButton->setTag(kFightPanelTag);
    fightInfoButton->addTouchEventListener(this, static_cast<eng::ui::SEL_TouchEvent>(&BattleBaseLayer::btnEndTouchEvent));
    addChild(fightInfoButton, 3);
    actorText = panelText(fightInfoButton, 25, {130, 239});
    progressText = panelText(fightInfoButton, 25, {179, 183});
    statsList = eng::ui::ListView::create();
    statsList->setContentSize(eng::Size(263, 110));
    statsList->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    statsList->setBounceEnabled(true);
    statsList->setPosition(eng::Vec2(6, 3));
    fightInfoButton->addChild(statsList);
    // Column heads just above the list, over the rows' flag, unit count and soldier total.
    const std::pair<const char*, float> heads[3] = {{"fight_head_country", 42}, {"fight_head_units", 124},
                                                    {"fight_head_soldiers", 222}};
    // showFightInfo puts the row pieces at x 36, 118 and 216 inside a list placed at x 6, which
    // gives 42, 124 and 222 here; moving one side needs the other moved too.
    for (const auto& [key, x] : heads) {
        eng::ui::Text* head = panelText(fightInfoButton, 20, {x, 130});
        head->setString(g_getText(key));
        head->setTextColor(kHeadColour);
    }

    setTouchEnabled(true);
    setSwallowsTouches(true);
}

void BattleBaseLayer::menuCloseCallback(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node) node->setVisible(false);
    eng::Director::getInstance()->replaceScene(WorldMap2::createScene(0));
    if (node) node->setVisible(true);
}

void BattleBaseLayer::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

// delta is the way the panel opens; closing plays the same move reversed, so an opening and a
// closing together bring it back to its place.
void BattleBaseLayer::moveBy(eng::Node* panel, const eng::Vec2& delta, bool forward) {
    eng::MoveBy* move = eng::MoveBy::create(0.5f, delta);
    panel->runAction(forward ? static_cast<eng::FiniteTimeAction*>(move) : move->reverse());
}

void BattleBaseLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    switch (button->getTag()) {
        case kFightPanelTag: {
            const eng::Vec2 delta(0, button->getContentSize().height - kPanelPeek);
            // Flipped before moveBy, which takes the new state as its direction.
            fightPanelShown = !fightPanelShown;
            moveBy(button, delta, fightPanelShown);
            break;
        }
        case kHeroPanelTag: {
            // Closing slides the panel left by all but 100 units of its width, so an edge stays on
            // screen to press.
            const eng::Vec2 delta(button->getContentSize().width - 100, 0);
            heroPanelShown = !heroPanelShown;
            moveBy(button, delta, heroPanelShown);
            break;
        }
        case kSkillIconTag:
            // The icon's local z-order carries the skill id: showHeroInfo adds the icon with
            // skillId as its order, so changing that order would open the wrong skill.
            if (HeroInfoSkill* popup = HeroInfoSkill::create(button->getLocalZOrder())) {
                // Its pictures too: a global order is not passed on to children, and the hit
                // figures (10000) and banners (9999) of the battle would be drawn over the pop-up.
                liftGlobalZOrder(popup, 10000);
                addChild(popup, 10000);
            }
            break;
        case kChatButtonTag:
            if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene())
                if (ChatTab* chat = ChatTab::create("", -1)) scene->addChild(chat, kChatTag, kChatTag);
            break;
        default:
            break;
    }
}

void BattleBaseLayer::checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* box = dynamic_cast<eng::Node*>(sender);
    if (!box || box->getTag() != kFollowBoxTag) return;
    // Stopping first keeps a second SELECTED from adding another timer, and serves the unselected
    // case as well.
    unschedule(schedule_selector(BattleBaseLayer::actionTimer));
    if (type == eng::ui::CheckBoxEventType::SELECTED)
        schedule(schedule_selector(BattleBaseLayer::actionTimer), 1.0f / 60);
    // Kept at once: the next battle is made before this one goes.
    writeFollowSetting();
}

void BattleBaseLayer::actionTimer(float) {
    if (!isPlaying || !currentNode || !followCheckBox || !followCheckBox->isSelected() || !scrollView) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 p = currentNode->getPosition();
    // The map moves against the unit to bring it near the centre. With a 960 by 640 window and the
    // unit at (1000, 800), the offset is -(1000 - 480) - 22 = -542 and -(800 - 320) - 68 = -548.
    // It is set without animation, as the timer comes again in 1/60 second.
    scrollView->setContentOffset(eng::Vec2(-(p.x - win.width / 2) - 22, -(p.y - win.height / 2) - 68), false);
}

// Fills the hero panel from one comma-separated track. Each picture is removed by its tag before a
// new one is added, so an absent flag, head or skill leaves its place empty and does not show the
// last unit's.
void BattleBaseLayer::showHeroInfo(Unit* unit, const std::string& track) {
    if (!heroInfoButton) return;
    const RecordFields fields(track, ',');
    const size_t valueFields[6] = {7, 8, 9, 10, 11, 14};
    auto field = [&fields](size_t i) { return std::string(fields.text(i)); };
    for (size_t i = 0; i < valueTexts.size(); ++i) valueTexts[i]->setString(field(valueFields[i]));
    highlightText->setString(field(12));

    heroInfoButton->removeChildByTag(kFlagTag);
    // The flag is named by digits only; anything else shows no flag.
    const std::string flag = field(4);
    if (!flag.empty() && flag.find_first_not_of("0123456789") == std::string::npos) {
        eng::Sprite* flagPicture = eng::Sprite::create("new/battle/country" + flag + ".png");
        flagPicture->setPosition(eng::Vec2(242, 171));
        heroInfoButton->addChild(flagPicture, 0, kFlagTag);
    }

    heroInfoButton->removeChildByTag(kHeadTag);
    if (!fields.text(6).empty()) {
        eng::Sprite* head = eng::Sprite::create(gGetHeroHeadPath(field(6), false));
        head->setPosition(eng::Vec2(100, 100));
        heroInfoButton->addChild(head, 0, kHeadTag);
    }

    heroInfoButton->removeChildByTag(kSkillIconTag);
    const std::string skill = field(5);
    // isStrDigit comes first so that g_strToInt is not given other text. Skills numbered 700 and
    // below get no icon.
    if (isStrDigit(skill) && g_strToInt(skill) > 700) {
        const int skillId = g_strToInt(skill);
        eng::ui::Button* icon = eng::ui::Button::create(g_formatString("new/pic/skill/%d.png", {skillId}));
        const float width = icon->getContentSize().width;
        // Scales the icon to 53 wide, so a picture 106 wide gets 0.5; a width of 0 cannot be
        // divided by and keeps its scale.
        if (width > 0) icon->setScale(53 / width);
        icon->setPosition(skillButtonPos);
        icon->addTouchEventListener(this, static_cast<eng::ui::SEL_TouchEvent>(&BattleBaseLayer::btnEndTouchEvent));
        heroInfoButton->addChild(icon, skillId, kSkillIconTag);
    }
    if (unit) {
        heroText->setString(unit->heroName);
        ownerText->setString(unit->ownerName);
    }
    heroInfoButton->setVisible(true);
}

// The first number of an entry counts units and the second soldiers: {3, 500} with a loss of 120
// and a death becomes {2, 380}.
void BattleBaseLayer::soilderDiedForStatic(int country, int loss, bool died) {
    if (loss == 0) return;
    auto it = countryStats.find(country);
    if (it == countryStats.end()) return;
    if (died) {
        // The last unit takes its country out of the table, so the row is gone when showFightInfo
        // next rebuilds the list.
        if (it->second[0] == 1) {
            countryStats.erase(it);
            return;
        }
        it->second[0] -= 1;
    }
    // Subtracted in long long so that the difference cannot overflow before g_clampedInt brings it
    // back to int.
    it->second[1] = g_clampedInt(static_cast<long long>(it->second[1]) - loss);
}

void BattleBaseLayer::showFightInfo() {
    if (!fightPanelShown || !statsList) return;
    statsList->removeAllItems();
    for (const auto& [country, stats] : countryStats) {
        eng::ui::Layout* row = eng::ui::Layout::create();
        row->setContentSize(eng::Size(263, 40));
        eng::Sprite* flag = eng::Sprite::create(g_formatString("new/battle/country%d.png", {country}));
        flag->setPosition(eng::Vec2(36, 21));
        row->addChild(flag);
        eng::ui::Text* units = eng::ui::Text::create(std::to_string(stats[0]), "", 20);
        units->setPosition(eng::Vec2(118, 21));
        row->addChild(units);
        eng::ui::Text* soldiers = eng::ui::Text::create(std::to_string(stats[1]), "", 20);
        soldiers->setPosition(eng::Vec2(216, 21));
        row->addChild(soldiers);
        statsList->pushBackCustomItem(row);
    }
}

void BattleBaseLayer::addSelectedAnimation(eng::Node* node, bool first, bool second) {
    if (!node) return;
    // Both flags together enlarge the picture and add no ring; second alone takes the "selected"
    // ring, and without second it is "beselected".
    if (second && first) {
        node->setScale(1.1f);
        return;
    }
    eng::Animation* ring = eng::AnimationCache::getInstance()->getAnimation(second ? "selected" : "beselected");
    // One ring at a time: the clean-up removes one.
    node->removeChildByTag(kRingTag);
    eng::Sprite* holder = eng::Sprite::create();
    const eng::Size size = node->getContentSize();
    holder->setPosition(eng::Vec2(size.width / 2 - 5, size.height / 2 - 5));
    node->addChild(holder, 0, kRingTag);
    if (ring) holder->runAction(eng::RepeatForever::create(eng::Animate::create(ring)));
}

void BattleBaseLayer::removeSelectedAni(int tag) {
    // The tag packs the unit id and a one-digit country: 1234 means unit 123 of country 4.
    Unit* unit = getUnitByIdNCountry(tag / 10, tag % 10);
    if (!unit || !unit->node) return;
    if (unit->node->getScale() > 1) unit->node->setScale(1);
    unit->node->removeChildByTag(kRingTag);
}

void BattleBaseLayer::releaseUnitArrays() {
    if (currentUnit) {
        // Cleared before the stacks destroy the units, so neither pointer is left naming a dead
        // one.
        currentUnit = nullptr;
        currentNode = nullptr;
    }
    clearUnitArrays();
}

void BattleBaseLayer::removeAllUnits() {
    // Playback and actions stop before the units are freed, so that an action cannot call back for
    // one already destroyed. The pictures come off the map while the stacks still name them,
    // because releaseUnitArrays frees units and leaves pictures behind.
    stopPlayback();
    if (currentNode) currentNode->stopAllActions();
    if (mapNode) mapNode->stopAllActions();
    for (auto& [cell, stack] : unitArrays)
        for (auto& unit : stack)
            if (unit->node) {
                unit->node->stopAllActions();
                unit->node->removeFromParent();
            }
    releaseUnitArrays();
    currentNode = nullptr;
    currentUnit = nullptr;
}

void BattleBaseLayer::walkDoneCallBack() {
    trackRunning_ = false;
    // A unit that ended on its starting cell keeps its place in the stack and its priority.
    if (currentUnit && currentUnit->cell != currentUnit->previousCell)
        moveInUnitArrays(currentUnit, currentUnit->previousCell, false);
    showFightInfo();
}
