/*
 * Shows the founding screen, takes its figures from the cached manor list and the player's data,
 * and serves its three buttons from one touch handler that chooses by tag. Founding runs in three
 * steps: the handler sends the selected city, the reply records the new manor and charges the
 * copper, and a one-shot timer switches to the manor's scene. The guide's tap is passed on to the
 * same handler.
 */
#include "manor/ManorCreate.h"

#include <new>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "manor/ManorMigrate.h"
#include "manor/ReBuildManor.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

ManorCreate* ManorCreate::create() {
    // A failed allocation or a failed init both end in null; deleting a null pointer does nothing.
    auto* layer = new (std::nothrow) ManorCreate();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

eng::Scene* ManorCreate::scene() { return g_sceneHolding(create()); }

ManorCreate::Counts ManorCreate::countsFor(int owned, int creativeLevel) {
    // With 2 manors owned and level 3, 3 + 1 - 2 = 2 may still be founded, at 2 * 1000 = 2000
    // copper. The sums are taken in long long and then brought into the int range.
    return {owned, g_clampedInt(static_cast<long long>(creativeLevel) + 1 - owned), g_clampedInt(owned * 1000LL)};
}

bool ManorCreate::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/manorcreate.json");
    panel = g_layoutChild<eng::ui::Widget>(frame, "image1");
    manorNumText = g_layoutChild<eng::ui::Text>(panel, "txtManorNum");
    createNumText = g_layoutChild<eng::ui::Text>(panel, "txtCreateNum");
    copperText = g_layoutChild<eng::ui::Text>(panel, "txtCopper");
    rebuildNumText = g_layoutChild<eng::ui::Text>(panel, "txtRebuildNum");
    createButton = g_layoutChild<eng::ui::Button>(panel, "btnCreate");
    migrateButton = g_layoutChild<eng::ui::Button>(panel, "btnMigrate");
    rebuildButton = g_layoutChild<eng::ui::Button>(panel, "btnRebuild");
    const std::pair<eng::ui::Button*, int> buttons[] = {
        {createButton, kCreateTag}, {migrateButton, kMigrateTag}, {rebuildButton, kRebuildTag}};
    for (const auto& b : buttons) {
        // btnEndTouchEvent tells the buttons apart by these tags, so they must be set before a
        // touch can arrive.
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(ManorCreate::btnEndTouchEvent));
    }
    const Counts c = countsFor(static_cast<int>(DataCacheManager::getInstance()->manorList.size()),
                               UserInfo::getInstance()->createiveS);
    // Kept so that the reply handler charges exactly the figure shown here, whatever the manor
    // list holds by then.
    copper = c.copper;
    const std::pair<eng::ui::Text*, int> shown[] = {{manorNumText, c.owned}, {createNumText, c.left}, {copperText, c.copper}};
    for (const auto& s : shown) {
        s.first->setFontSize(28);
        s.first->setString(std::to_string(s.second));
    }
    createdManorId = 0;
    if (GuideStep::isAt("JZJZ"))
        GuideStep::show(this, kGuideTag, kCreateTag, this, toucheventselector(ManorCreate::clipCallBack),
                        eng::Vec2(500, 655), "guide_to_jzjz4");
    return true;
}

void ManorCreate::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    // The cast of a null sender gives null, so the test below covers both a missing sender and one
    // that is not a node.
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    switch (node->getTag()) {
    case kCreateTag: {
        eng::VariantMap p;
        p["city_id"] = g_currentSelectedCity.id();
        sendRequest("manor.create", p, reply_selector(ManorCreate::manorCreateCallback));
        break;
    }
    case kMigrateTag:
        // Added to the parent, beside this layer and above it, so this screen stays open
        // underneath. Without a parent the tap does nothing.
        if (getParent()) getParent()->addChild(ManorMigrate::scene(), kDoorZOrder);
        break;
    case kRebuildTag:
        if (getParent()) getParent()->addChild(ReBuildManor::scene(), kDoorZOrder);
        break;
    default: break;
    }
}

bool ManorCreate::manorCreateCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.create");
    if (!params) return false;
    // A refusal ends here, before the cache or the copper is touched.
    if (showReplyMessage(*params)) return true;
    // Held in a member because the timer callback receives nothing but the elapsed time.
    createdManorId = eng::vInt(*params, "id");
    DataCacheManager::getInstance()->createManor(createdManorId, g_currentSelectedCity.id());
    UserInfo::getInstance()->resGetOrConsume(940, -copper);
    scheduleOnce(schedule_selector(ManorCreate::enterIntoManor), kEnterDelay);
    return true;
}

void ManorCreate::enterIntoManor(float) {
    eng::Director::getInstance()->replaceScene(ManorLayer2::scene(createdManorId, false));
}

void ManorCreate::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    // The event goes on with createButton as its sender and its type unchanged, so the handler's
    // own test for the end of a touch still applies.
    if (node && node->getTag() == kCreateTag) btnEndTouchEvent(createButton, type);
}
