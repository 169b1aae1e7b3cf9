/*
 * Lets the player tick pills and use them on one hero together. The prop id is the key throughout:
 * it is the tag of a pill's button, of its count text and of its buy button, and kindOf() turns it
 * into the index in selections. A touch on a pill ticks it, clears it or opens the buy dialog,
 * depending on selections and the count on show. The use button sends the ticked ids, and the
 * reply applies the same selections to the cache before the page is rebuilt.
 */
#include "hero/HeroInfoBatchPill.h"

#include <cstdlib>

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"
#include "ui/MallBuy.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

// A pill's id is firstId + grade - 1, so Defence grade 2 is 121. The order here fixes both the
// index in selections and the order of the ids sent.
const HeroInfoBatchPill::PillKind HeroInfoBatchPill::kKinds[5] = {
    {"Morale", 140}, {"Exp", 100}, {"Life", 130}, {"Defence", 120}, {"Attack", 110}};

// For 121 only the range 120 to 122 fits, which gives 3. An id between two ranges, such as 103,
// gives -1.
int HeroInfoBatchPill::kindOf(int propId) {
    for (int k = 0; k < 5; ++k)
        if (propId >= kKinds[k].firstId && propId <= kKinds[k].firstId + 2) return k;
    return -1;
}

HeroInfoBatchPill* HeroInfoBatchPill::create(int heroId) { return g_createScreen<HeroInfoBatchPill>(heroId); }

HeroInfoBatchPill::~HeroInfoBatchPill() = default;

void HeroInfoBatchPill::onEnter() { BaseLayer::onEnter(); }

bool HeroInfoBatchPill::init(int id) {
    if (!BaseLayer::init()) return false;
    heroId = id;
    frame = loadFramedLayout("new/hero_info_batch_pill.json");
    pillPanel = g_layoutChild<eng::ui::Layout>(frame, "image1");
    const auto onTouch = toucheventselector(HeroInfoBatchPill::btnEndTouchEvent);
    for (const PillKind& kind : kKinds)
        for (int grade = 1; grade <= 3; ++grade) {
            const std::string suffix = std::string(kind.stem) + std::to_string(grade);
            auto* button = g_layoutChild<eng::ui::Button>(pillPanel, "btn" + suffix);
            // The button and its count text get the same tag but are looked up under different
            // parents, the button in pillPanel and the text in frame. showPillsInfo() finds both
            // by tag, so it must run after this loop.
            button->setTag(kind.firstId + grade - 1);
            button->addTouchEventListener(this, onTouch);
            g_layoutChild<eng::ui::Text>(frame, "txt" + suffix)->setTag(kind.firstId + grade - 1);
        }
    useButton = g_layoutChild<eng::ui::Button>(frame, "btnUse");
    useButton->setTag(kUseTag);
    useButton->addTouchEventListener(this, onTouch);
    lastPill = 0;
    for (int& s : selections) s = 0;
    showPillsInfo();
    return true;
}

eng::ui::Button* HeroInfoBatchPill::pillButton(int propId) const {
    return dynamic_cast<eng::ui::Button*>(pillPanel->getChildByTag(propId));
}

eng::ui::Text* HeroInfoBatchPill::countText(int propId) const {
    return dynamic_cast<eng::ui::Text*>(frame->getChildByTag(propId));
}

// Call this once per pop-up, because it adds a new buy button to each pill it finds. A pill the
// player does not own keeps the text its layout gave it. The id check is only a coarse filter:
// countText() settles whether an id has a text.
void HeroInfoBatchPill::showPillsInfo() {
    for (const UserProPtr& stack : DataCacheManager::getInstance()->userPropertyList) {
        if (!stack || stack->prop_id < 100 || stack->prop_id > 142) continue;
        if (eng::ui::Text* count = countText(stack->prop_id)) count->setString(std::to_string(stack->count));
    }
    for (const PillKind& kind : kKinds)
        for (int grade = 0; grade < 3; ++grade) {
            eng::ui::Button* pill = pillButton(kind.firstId + grade);
            if (!pill) continue;
            auto* buy = eng::ui::Button::create("new/public/plus.png", "new/public/plus.png", "");
            buy->setName("buyButton");
            buy->setPressedActionEnabled(true);
            // The position is the button's centre, so its right and top edges end at 80: a button
            // 30 wide is centred at 65.
            buy->setPosition(eng::Vec2(80 - buy->getContentSize().width / 2, 80 - buy->getContentSize().height / 2));
            buy->setTag(kind.firstId + grade);
            buy->addTouchEventListener(this, toucheventselector(HeroInfoBatchPill::btnBuyEndTouchEvent));
            pill->addChild(buy, 1);
        }
}

void HeroInfoBatchPill::openBuy(int propId) {
    // mallBuyPopCallBack() has no prop id of its own and finds the count to raise through
    // lastPill.
    lastPill = propId;
    MallBuy* buy = MallBuy::create();
    buy->setParams(this, callfuncN_selector(HeroInfoBatchPill::mallBuyPopCallBack), MallBuy::kKindProp, propId, 0, 0, 0);
    addChild(buy);
}

void HeroInfoBatchPill::btnBuyEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* node = dynamic_cast<eng::Node*>(sender)) openBuy(node->getTag());
}

void HeroInfoBatchPill::mallBuyPopCallBack(eng::Node* sender) {
    eng::ui::Text* count = countText(lastPill);
    if (!sender || !count) return;
    // The amount to add arrives as the sender's local z-order: "3" on show and a z-order of 2 give
    // "5". Only the text changes here, and that is enough for the pill to be ticked next.
    const long long now = std::atoll(count->getString().c_str()) + sender->getLocalZOrder();
    count->setString(std::to_string(now));
}

// Selections of 141, 0, 0, 122, 0 give "141,122"; with nothing ticked the result is empty and the
// use button sends no request.
std::string HeroInfoBatchPill::proIds() const {
    std::string ids;
    for (int s : selections)
        if (s) ids += (ids.empty() ? "" : ",") + std::to_string(s);
    return ids;
}

void HeroInfoBatchPill::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (tag == kUseTag) {
        // A hero gone from the cache meanwhile: nothing to use the pills on.
        if (!DataCacheManager::getInstance()->getHeroById(heroId)) {
            if (HeroInfoTab* window = HeroInfoTab::of(this)) window->closeWindow();
            return;
        }
        const std::string ids = proIds();
        if (ids.empty()) {
            g_addPopBox(g_getText("hero_batch_use_err"), true);
            return;
        }
        eng::VariantMap params;
        params["sw_id"] = heroId;
        params["pro_ids"] = ids;
        sendRequest("user_pro.use_sw_batch", params, reply_selector(HeroInfoBatchPill::useServerCallBack));
        return;
    }
    const int kind = kindOf(tag);
    if (kind < 0) return;
    lastPill = tag;
    if (selections[kind] == tag) {
        selections[kind] = 0;
        if (eng::ui::Button* pill = pillButton(tag)) pill->removeChildByTag(kTickTag);
        return;
    }
    eng::ui::Text* count = countText(tag);
    // Ownership is judged by the text on show, which includes pills just bought. With a count of
    // 0, or no text, the touch goes on to the buy dialog.
    if (count && std::atoll(count->getString().c_str()) != 0) {
        // One pill per kind: with 110 ticked, a touch on 112 removes the tick from 110 and then
        // overwrites selections[4].
        for (int grade = 0; grade < 3; ++grade)
            if (eng::ui::Button* pill = pillButton(kKinds[kind].firstId + grade)) pill->removeChildByTag(kTickTag);
        if (eng::ui::Button* pill = pillButton(tag)) {
            auto* tick = eng::ui::ImageView::create("new/public/tick.png");
            tick->setName("tick");
            tick->setPosition(eng::Vec2(tick->getContentSize().width / 2, tick->getContentSize().height / 2));
            pill->addChild(tick, 1, kTickTag);
        }
        selections[kind] = tag;
        return;
    }
    openBuy(tag);
}

bool HeroInfoBatchPill::useServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_pro.use_sw_batch");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The selections still hold what was ticked, so they are used here and not an id list from the
    // reply.
    for (int s : selections)
        if (s) cache->useHeroProperty(heroId, s, true);
    HeroInfoTab* window = HeroInfoTab::of(this);
    // If the hero is gone there is no page to rebuild for it, so the whole window closes.
    if (!cache->getHeroById(heroId)) {
        if (window) window->closeWindow();
        return true;
    }
    if (window) window->rebuildTab(2);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
