/*
 * Runs the manor scene: it draws the places, holds their live table, counts down the works and
 * opens a ring of actions at a tapped place. init loads the layout and asks for "manor.info"; the
 * reply fills the table, and until then a tap on a place opens nothing. From then on the building
 * replies and the one-second timer change the same table and update the matching nodes. Table and
 * nodes are joined by the place number: the button of place n carries the tag kPlaceTagBase + n.
 */
#include "manor/ManorLayer2.h"

#include <algorithm>
#include <cstdint>

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/UpgradeEffect.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "core/ClientParams.h"
#include "manor/ManorInfoLayer.h"
#include "manor/OrganSoilderLayer.h"
#include "manor/RecruiSoilderLayer.h"
#include "manor/SmallManorPopLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

extern bool gIsMusicOn;

namespace {

using eng::Vec2;

constexpr float kInnerSide = 1136;
// Taken off the container's x on entering, which moves the content left and brings more of its
// right side into view.
constexpr float kEnterShift = 180;

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }

// How far a ring reaches from its place: half its picture and half of a button on its edge.
constexpr float kRingReach = 150;

// The container offset along one axis that shows [centre - reach, centre + reach] of the content
// in a view of that length, moving as little as the content allows; unchanged when it already shows.
float offsetShowing(float offset, float centre, float viewLength, float contentLength) {
    // These are the offsets at which the ring just touches the near and the far edge of the view.
    // With centre 900 and a view of 640 they are -750 and -410, so an offset of 0 moves to -410.
    const float low = kRingReach - centre, high = viewLength - kRingReach - centre;
    // In a view shorter than twice the reach the ring cannot fit, low exceeds high, and the offset
    // is left to the content limits alone.
    if (low <= high) offset = std::min(std::max(offset, low), high);
    // The content's edges have the last word. With centre 100 in a view of 640 the ring asks for
    // an offset of 50, but anything above 0 would show space beyond the content, so the result is
    // 0.
    return std::min(0.f, std::max(viewLength - contentLength, offset));
}
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

eng::ui::Button* makeCornerButton(const char* normal, const char* pressed, float yOffset) {
    auto* button = eng::ui::Button::create(normal, pressed, "");
    button->setPressedActionEnabled(true);
    // The anchor is the top right corner, so the position below is where that corner lies: at the
    // right screen edge, the given distance under the top.
    button->setAnchorPoint(Vec2(1, 1));
    button->setPosition(Vec2(winSize().width, winSize().height - (gTopRightMenuOffset + yOffset)));
    return button;
}

}  // namespace

eng::Scene* ManorLayer2::scene(int id, bool guide) {
    ManorLayer2* layer = ManorLayer2::create(id, guide);
    // The tag is how ManorInfoLayer finds this layer in the running scene.
    return g_makeMainScene(layer, kManorTag);
}

ManorLayer2* ManorLayer2::create(int id, bool guide) { return eng::createAutoreleased<ManorLayer2>(id, guide); }

ManorLayer2::~ManorLayer2() {
    unschedule(schedule_selector(ManorLayer2::buildingTimer));
    unschedule(schedule_selector(ManorLayer2::execTimerOnce));
    unschedule(schedule_selector(ManorLayer2::initTimerOnce));
}

bool ManorLayer2::init(int id, bool guide) {
    if (!eng::Layer::init()) return false;
    const eng::Size win = winSize();
    root = g_loadScreenLayout(this, "new/manor_layer.json");
    scrollView = g_layoutChild<eng::ui::ScrollView>(root, "ScrollView_3");
    scrollView->setContentSize(win);
    scrollView->setInnerContainerSize(eng::Size(kInnerSide, kInnerSide));
    scrollView->setInertiaScrollEnabled(true);
    scrollView->setDirection(eng::ui::ScrollView::Direction::BOTH);
    placeImage = g_layoutChild<eng::ui::Widget>(scrollView, "Image_104");
    for (int n = 1; n <= kPlaceCount; ++n) {
        auto* button = g_layoutChild<eng::ui::Button>(placeImage, "btn_place" + std::to_string(n));
        // The later lookups go by this tag. createBuildingNode gives its replacement buttons the
        // same tag and listener, so a redrawn place still answers.
        button->setTag(kPlaceTagBase + n);
        button->addTouchEventListener(this, toucheventselector(ManorLayer2::btnCallBack));
    }

    auto* toCity = makeCornerButton("new/city_in/to_city.png", "new/city_in/to_city2.png", 318);
    toCity->setName("btnToCity");
    toCity->addTouchEventListener(this, toucheventselector(ManorLayer2::btnCallBack));
    addChild(toCity, kToCityTag, kToCityTag);
    auto* toWorld = makeCornerButton("new/city_in/to_world.png", "new/city_in/to_world2.png", 436);
    toWorld->setName("btnToWorld");
    toWorld->addTouchEventListener(this, toucheventselector(ManorLayer2::btnCallBack));
    addChild(toWorld, kToWorldTag, kToWorldTag);
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(id);
    // The title stays empty when the manor is not in the cache.
    auto* info = g_createCustomButton(manor ? manor->name : "", 2);
    info->setName("btnManorInfo");
    info->setTitleFontSize(18);
    info->setPosition(Vec2(win.width - 50, win.height - 120));
    info->addTouchEventListener(this, toucheventselector(ManorLayer2::btnCallBack));
    root->addChild(info, kInfoTag, kInfoTag);

    eng::VariantMap params;
    params["manor_id"] = eng::Variant(id);
    // The reply handler looks the manor up by manorId, which is assigned further down, so the
    // reply must be handled after init has returned.
    MyListener::getInstance()->sendExtensionMessage("manor.info", &params, this,
                                                    reply_selector(ManorLayer2::manorInfoCallback), true);
    // Harmless before the reply arrives: the table is still empty and the timer has nothing to
    // walk through.
    schedule(schedule_selector(ManorLayer2::buildingTimer), 1.0f);
    kinds = g_makeBuildingKinds();
    lastRingAction = 0;
    selectedPlace = 0;
    manorId = id;
    guideMode = guide;
    setKeyboardEnabled(true);
    return true;
}

void ManorLayer2::onEnter() {
    eng::Layer::onEnter();
    setScale(1.0f);
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/manor.mp3", true);
    const Vec2 at = scrollView->getInnerContainerPosition();
    scrollView->setInnerContainerPosition(Vec2(at.x - kEnterShift, at.y));
}

void ManorLayer2::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

// The panel and its label carry their tags so that a caller can reach the text again:
// buildingTimer finds the panel by panelTag and the label in it by textTag, and rewrites the
// string. The tags serve as drawing order too.
void g_addBlackPanel(eng::Node* node, int panelTag, const eng::Size& size, const eng::Vec2& at,
                     const std::string& text, int textTag) {
    auto* panel = eng::ui::Layout::create();
    panel->setContentSize(size);
    panel->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(eng::Color3B::BLACK);
    panel->setBackGroundColorOpacity(165);
    panel->setPosition(at);
    auto* label = eng::ui::Text::create(text, "", 18);
    label->setPosition(Vec2(size.width / 2, size.height / 2));
    panel->addChild(label, textTag, textTag);
    node->addChild(panel, panelTag, panelTag);
}

// Null for a number without an entry. The pointer leads into the map and holds until "manor.info"
// clears the table, so it should not be kept from one reply to the next.
ManorBuilding* ManorLayer2::place(int pos) {
    auto it = places.find(pos);
    return it == places.end() ? nullptr : &it->second;
}

eng::ui::Button* ManorLayer2::placeButton(int pos) const {
    return placeImage ? dynamic_cast<eng::ui::Button*>(placeImage->getChildByTag(kPlaceTagBase + pos)) : nullptr;
}

// The level of whatever stands on place 6, without a look at its kind, and 0 when the place has no
// entry. At level 5 the works that honour it take 100 - 15 = 85 percent of their time.
int ManorLayer2::timeReduction() const {
    auto it = places.find(6);
    return it == places.end() ? 0 : it->second.lvl;
}

SmallManorPopLayer* ManorLayer2::getOpenRing() const { return ring_.get(); }

// Drops the reference and leaves the ring's nodes alone. The action noted here is what the reply
// to "manor_b.build" later takes as the kind of the new building.
void ManorLayer2::forgetRing(int lastAction) {
    ring_.reset();
    lastRingAction = lastAction;
}

// Empties the ring before letting go of it and, unlike forgetRing, keeps lastRingAction as it was.
void ManorLayer2::closeRing() {
    if (SmallManorPopLayer* ring = ring_.get()) ring->removeAllChildren();
    ring_.reset();
}

// ---- "manor.info" ----

bool ManorLayer2::manorInfoCallback(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "manor.info") return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    // A refused request changes nothing: the places stay as drawn, the cached counts as they were.
    if (!eng::vString(params, "message").empty()) {
        g_addPopBox(eng::vString(params, "message"), true);
        return true;
    }
    // The counts belong to the manor asked about, wherever the selected city points.
    if (ManorPtr manor = DataCacheManager::getInstance()->getManorById(manorId)) {
        manor->queue = eng::vInt(params, "is_bulid_num");
        manor->recruit = eng::vInt(params, "recrui_num");
    }
    // Types with no soldiers get no entry, so a missing type means zero; maintainMs keeps to the
    // same rule.
    soldiers.clear();
    for (const eng::Variant& v : eng::vList(params, "soliders")) {
        const eng::VariantMap& s = v.asMap();
        const int count = eng::vInt(s, "sum");
        if (count > 0) soldiers[eng::vInt(s, "type")] = count;
    }
    // From here on pointers obtained from place() are no longer valid.
    places.clear();
    for (const eng::Variant& v : eng::vList(params, "bulidings")) {
        const eng::VariantMap& b = v.asMap();
        ManorBuilding p;
        p.id = eng::vInt(b, "id");
        p.pos = eng::vInt(b, "pos");
        p.bId = eng::vInt(b, "bId");
        // Keeps the table's keys within 1 to 20, which the tags and the ring rely on. A bad entry
        // is logged and the rest of the list still read.
        if (p.pos < 1 || p.pos > kPlaceCount) {
            eng::log("manor.info: place %d is not a place of the manor", p.pos);
            continue;
        }
        // An entry of kind 0 is stored as empty land at level 0. In this handler waste land comes
        // from the numbers the reply leaves out.
        if (p.bId != kWasteLand) {
            p.lvl = eng::vInt(b, "lvl");
            p.isBuild = eng::vBool(b, "isBuild");
            if (p.isBuild) {
                p.endT = eng::vInt(b, "endT");
                // A work with a second or less to go is treated as over, so it gets neither
                // animation nor countdown. The level stays as the server sent it.
                if (g_secondsUntil(p.endT) <= 1) {
                    p.isBuild = false;
                    p.endT = 0;
                }
            }
        } else {
            p.bId = kEmptyLand;
        }
        // Stored before it is drawn; if a number comes twice, the later entry replaces the earlier
        // one in the table and on the screen.
        places[p.pos] = p;
        createBuildingNode(&places[p.pos]);
    }
    for (int n = 1; n <= kPlaceCount; ++n) {
        if (places.count(n)) continue;
        ManorBuilding p;
        p.pos = n;
        // Without an entry, places 1 to 11 are empty land and 12 to 20 waste land. They are not
        // redrawn here and keep the picture they have.
        p.bId = n <= 11 ? kEmptyLand : kWasteLand;
        places[n] = p;
    }
    // Must be set before the tap imitated below, which btnCallBack would otherwise ignore.
    placesLoaded = true;
    if (!GuideStep::isAt("JZJZ")) {
        // Opens the ring of place 6 by imitating a tap. The handler needs just a tag and a
        // position from its sender, so a button that never joins the scene will do; the RefPtr
        // keeps it alive during the call and releases it at the end of the block.
        auto* six = eng::ui::Button::create();
        six->setTag(kPlaceTagBase + 6);
        six->setPosition(Vec2(482, 438));
        eng::RefPtr<eng::ui::Button> keep(six);
        btnCallBack(six, eng::ui::TOUCH_EVENT_ENDED);
    }
    freshClipGuide();
    return true;
}

// ---- drawing ----

void ManorLayer2::createBuildingNode(const ManorBuilding* p) {
    if (!p || !placeImage) return;
    Vec2 at;
    if (eng::Node* old = placeImage->getChildByTag(kPlaceTagBase + p->pos)) {
        // The position comes from the old button, because the table holds none. With no old button
        // the new one lands at the origin.
        at = old->getPosition();
        // The countdown panel goes with the old button; for a running work the next tick of
        // buildingTimer puts a new one on.
        placeImage->removeChild(old);
    }
    const std::string picture = "new/city_in/place" + std::to_string(p->bId);
    auto* button = eng::ui::Button::create(picture + ".png", picture + "_2.png", "");
    button->setName("btn_place" + std::to_string(p->pos));
    button->setPosition(at);
    button->setTag(kPlaceTagBase + p->pos);
    button->addTouchEventListener(this, toucheventselector(ManorLayer2::btnCallBack));
    // Empty land carries no badge, which is why changeBuildingStatus checks for one before writing
    // the level.
    if (p->bId != kEmptyLand) {
        auto* badge = eng::Sprite::create("new/city_in/lvl.png");
        const eng::Size bs = badge->getContentSize();
        auto* level = eng::ui::Text::create(std::to_string(p->lvl), "", 20);
        level->setPosition(Vec2(bs.width / 2, bs.height / 2));
        badge->addChild(level, kBadgeTextTag, kBadgeTextTag);
        const eng::Size size = button->getContentSize();
        badge->setPosition(Vec2(size.width / 2 + 30, size.height / 2 - 30));
        button->addChild(badge, kBadgeTag, kBadgeTag);
    }
    if (p->isBuild) button->addChild(getBuildingAnimation(), kBuildAnimTag, kBuildAnimTag);
    // The drawing order falls as the number rises, so where pictures overlap, place 1 covers place
    // 2.
    placeImage->addChild(button, kPlaceTagBase - p->pos);
}

eng::Sprite* ManorLayer2::getBuildingAnimation() {
    auto* sprite = eng::Sprite::create("new/city_in/cuizi0.png");
    auto* frames = eng::Animation::create();
    for (int i = 0; i < 3; ++i) frames->addSpriteFrameWithFile("new/city_in/cuizi" + std::to_string(i) + ".png");
    frames->setDelayPerUnit(0.2f);
    // Three pictures at 0.2 seconds make a loop of 0.6 seconds, which lasts until the sprite is
    // removed.
    sprite->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(Vec2(100, 50));
    return sprite;
}

// Updates the existing button instead of building a new one. busy adds the work animation and
// ignores level; otherwise the animation goes and a level other than 0 is written to the badge.
void ManorLayer2::changeBuildingStatus(int placeTag, bool busy, int level) {
    eng::Node* button = placeImage ? placeImage->getChildByTag(placeTag) : nullptr;
    if (!button) return;
    if (busy) {
        // The check keeps a second call for the same work from stacking another animation on the
        // first.
        if (!button->getChildByTag(kBuildAnimTag)) button->addChild(getBuildingAnimation(), kBuildAnimTag, kBuildAnimTag);
        return;
    }
    button->removeChildByTag(kBuildAnimTag);
    if (level == 0) return;
    if (eng::Node* badge = button->getChildByTag(kBadgeTag))
        if (auto* text = badge->getChildByTag<eng::ui::Text>(kBadgeTextTag)) text->setString(std::to_string(level));
}

void ManorLayer2::removeEffect(int tag) {
    if (!placeImage) return;
    if (eng::Node* effect = placeImage->getChildByTag(tag)) {
        effect->stopAllActions();
        effect->removeFromParent();
    }
}

// Goes through the places once a second. A resting place loses a leftover panel, a running work
// gets its remaining time written, and one that is nearly over is completed on the client without
// waiting for a reply.
void ManorLayer2::buildingTimer(float) {
    for (auto& entry : places) {
        ManorBuilding& p = entry.second;
        eng::Node* button = placeButton(p.pos);
        eng::Node* panel = button ? button->getChildByTag(kCountdownTag) : nullptr;
        if (!p.isBuild) {
            // The building replies clear isBuild but leave the panel, so it is taken away here, a
            // tick later at most.
            if (panel) panel->removeFromParent();
            continue;
        }
        const int r = g_secondsUntil(p.endT);
        // The time shown is two seconds short of the real one, which offsets the 2 that
        // getNeedTime adds. With 5 seconds left the panel reads 3; at 4 the work counts as
        // finished.
        if (r > 4) {
            if (!button) continue;
            const std::string shown = g_getTimeDiffString(r - 2);
            if (panel) {
                if (auto* text = panel->getChildByTag<eng::ui::Text>(kCountdownTextTag)) text->setString(shown);
                continue;
            }
            g_addBlackPanel(button, kCountdownTag, eng::Size(80, 20), Vec2(20, 140), shown, kCountdownTextTag);
            continue;
        }
        // The table is brought up to date before the button is checked, so a place without a
        // button still gains its level; just the effect is left out.
        p.endT = 0;
        p.lvl += 1;
        p.isBuild = false;
        changeBuildingStatus(kPlaceTagBase + p.pos, false, p.lvl);
        if (!button) continue;
        if (panel) panel->removeFromParent();
        auto* effect = eng::Sprite::create();
        effect->setPosition(button->getPosition());
        placeImage->addChild(effect, 1000, kFinishEffectTag);
        // The effects share one tag. Places finishing in the same tick add one sprite each and
        // each callback removes one, so none is left over.
        effect->runAction(eng::Sequence::create(getUpgradeAniWithType(10),
                                                eng::CallFunc::create([this] { removeEffect(kFinishEffectTag); })));
    }
}

// ---- buttons ----

void ManorLayer2::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    eng::Director* director = eng::Director::getInstance();
    eng::Scene* scene = runningScene();
    switch (tag) {
    case kToCityTag:
        // Hidden at once so that it cannot be tapped again while the scene is being replaced.
        node->setVisible(false);
        // The argument depends on the guide: 1 at step "ZMWJ", 4 at "HJLZ", otherwise 0.
        director->replaceScene(InnerCity2::scene(GuideStep::isAt("ZMWJ") ? 1 : GuideStep::isAt("HJLZ") ? 4 : 0));
        return;
    case kToWorldTag:
        node->setVisible(false);
        director->replaceScene(WorldMap2::createScene(0));
        return;
    case kInfoTag:
        // Popups are added to the running scene, not to this layer, so they do not scroll or scale
        // with the manor.
        if (scene) scene->addChild(ManorInfoLayer::create(manorId), kPopupZ);
        return;
    case kRecruitTag:
        if (scene) scene->addChild(RecruiSoilderLayer::create(manorId), kPopupZ);
        return;
    case kOrganiseTag:
        if (scene) scene->addChild(OrganSoilderLayer::create(manorId), kPopupZ);
        return;
    case kUpgradeAllTag: {
        eng::VariantMap params;
        params["manor_id"] = eng::Variant(manorId);
        // Shares the handler of the building replies, which treats the answer as a batch upgrade
        // of the places it lists.
        MyListener::getInstance()->sendExtensionMessage("manor_b.upgrade_1key", &params, this,
                                                        reply_selector(ManorLayer2::manorBuildServerCallback), true);
        return;
    }
    default: break;
    }
    if (tag <= kPlaceTagBase || tag > kPlaceTagBase + kPlaceCount) return;
    if (SmallManorPopLayer* open = ring_.get()) {
        // A second tap on the same place leaves its ring open; a tap on another place closes the
        // old ring first, so at most one is open.
        if (open->placeTag == tag) return;
        closeRing();
    }
    if (!placesLoaded) return;
    SmallManorPopLayer* ring = SmallManorPopLayer::create(tag, node->getPosition());
    if (!ring) return;
    ring->manorLayer.reset(this);
    scrollView->addChild(ring);
    ring_.reset(ring);
    // The building replies act on this place, so it changes only once the new ring has really been
    // created.
    selectedPlace = tag - kPlaceTagBase;
    if (guideOpensRing_) return;
    // A ring at the view's edge would be cut by it: bring the whole ring in.
    const eng::Size view = scrollView->getContentSize(), content = scrollView->getInnerContainerSize();
    // A scroll still running out would go on moving the container after the position is set below.
    scrollView->stopAutoScroll();
    const Vec2 at = node->getPosition(), from = scrollView->getInnerContainerPosition();
    // The two axes are settled independently, so a ring cut off at one side moves the view along
    // that axis alone.
    scrollView->getInnerContainer()->setPosition(offsetShowing(from.x, at.x, view.width, content.width),
                                                 offsetShowing(from.y, at.y, view.height, content.height));
}

// ---- soldiers and the queue prop ----

bool ManorLayer2::maintainMs(int type, int delta) {
    if (delta == 0) return true;
    auto it = soldiers.find(type);
    // Added in long long, so a large delta cannot wrap round and pass the test for a negative
    // stock.
    const long long now = (it == soldiers.end() ? 0 : it->second) + static_cast<long long>(delta);
    if (now < 0) return false;
    if (it != soldiers.end()) soldiers.erase(it);
    // A stock of zero is not stored, and one beyond the int range stays at its maximum.
    if (now > 0) soldiers[type] = static_cast<int>(std::min<long long>(now, INT32_MAX));
    return true;
}

// Answers with a code: 10 when the player's cache holds property 20, 30 when the first manor's
// queue limit equals the middle value, 20 in the remaining cases, an empty manor list among them.
int ManorLayer2::isUseAndBuyLuBan() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (cache->getUserPropertyByProId(20)) return 10;
    int middle = 7;
    std::string item;
    if (g_clientParamItem(7, &item)) {
        const auto values = g_splitString(item, '|');
        // The middle of exactly three parts: "3|5|7" gives 5. A missing parameter or another
        // number of parts leaves the default of 7.
        if (values.size() == 3) middle = g_strToInt(values[1]);
    }
    if (!cache->manorList.empty() && cache->manorList.front() &&
        cache->manorList.front()->getMaxBulidNum() == middle)
        return 30;
    return 20;
}
