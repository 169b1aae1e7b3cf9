/*
 * Shows one hero's mandate state and switches it through a request. The hero is looked up by id
 * again at the touch and at the reply, and if it is gone the whole window closes. The cached hero
 * changes only after a reply without a message, followed by the page rebuild and the closing of
 * the pop-up. takeMandateProps() also serves the batch pop-up.
 */
#include "hero/HeroInfoMandateTip.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "hero/HeroInfoTab.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

void HeroInfoMandateTip::takeMandateProps(int n) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserProPtr stack = cache->getUserPropertyByProId(kMandatePropId);
    if (!stack || n <= 0) return;
    // Never takes more than is there: asking for 3 with 2 owned leaves 0, and the entry is then
    // removed.
    stack->count = stack->count - std::min(n, stack->count);
    if (stack->count < 1) cache->removeFromUserPropertys(kMandatePropId);
}

std::string HeroInfoMandateTip::getTimeDiffString(int seconds) { return g_getTimeDiffString(seconds); }

HeroInfoMandateTip* HeroInfoMandateTip::create(int heroId) { return g_createScreen<HeroInfoMandateTip>(heroId); }

HeroInfoMandateTip::~HeroInfoMandateTip() = default;

bool HeroInfoMandateTip::init(int id) {
    if (!BaseLayer::init()) return false;
    heroId = id;
    eng::ui::Widget* frame = loadFramedLayout("new/hero_info_mandate_tip.json");
    stateText = g_layoutChild<eng::ui::Text>(frame, "txtState");
    timeText = g_layoutChild<eng::ui::Text>(frame, "txtTime");
    openButton = g_layoutChild<eng::ui::Button>(frame, "btnOpen");
    openButton->addTouchEventListener(this, toucheventselector(HeroInfoMandateTip::buttonCallBack));
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    const bool mandated = hero && hero->mandated;
    stateText->setString(g_getText(mandated ? "mandate_opened" : "mandate_closed"));
    // The button names the state it leads to, the opposite of stateText. A hero missing from the
    // cache shows as not mandated.
    openButton->setTitleText(g_getText(mandated ? "mandate_closed" : "mandate_opened"));
    if (mandated) timeText->setString(getTimeDiffString(g_secondsUntil(hero->mandate_end)));
    isNested = true;
    return true;
}

void HeroInfoMandateTip::onEnter() {
    BaseLayer::onEnter();
    if (GuideStep::isAt("BDWT"))
        GuideStep::show(this, kGuideTag, 1, this, toucheventselector(HeroInfoMandateTip::clipCallBack),
                        eng::Vec2(300, 450), "guide_to_bdwt3");
}

// Clears the guide and hands the touch on, so the guided touch sends the same request as a plain
// one.
void HeroInfoMandateTip::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    buttonCallBack(sender, type);
}

void HeroInfoMandateTip::buttonCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    if (!hero) {
        if (HeroInfoTab* window = HeroInfoTab::of(this)) window->closeWindow();
        return;
    }
    eng::VariantMap params;
    params["sw_id"] = heroId;
    // Sends the state wanted after the switch, not the present one.
    params["mandated"] = !hero->mandated;
    sendRequest("user_swordman.mandated", params, reply_selector(HeroInfoMandateTip::mandatedServerCallBack));
}

bool HeroInfoMandateTip::mandatedServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.mandated");
    if (!params) return false;
    // Stands before the message check, so the guide step is reported even when the reply carries a
    // message and nothing is switched. The timer moves the report out of this handler.
    if (GuideStep::isAt("BDWT")) scheduleOnce(schedule_selector(HeroInfoMandateTip::initTimerOnce), 0);
    if (showReplyMessage(*params)) return true;
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (!hero) {
        if (window) window->closeWindow();
        return true;
    }
    g_addPopBox(g_getText("mandate_succ"), true);
    // The new state comes from flipping the cached flag, not from the reply. Switching off gives
    // no prop back.
    if (hero->mandated) {
        hero->mandated = false;
        hero->mandate_end = 0;
    } else {
        takeMandateProps(1);
        hero->mandated = true;
        hero->mandate_end = g_serverTimePlus(kMandateSeconds);
    }
    if (window) window->rebuildTab(2);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void HeroInfoMandateTip::initTimerOnce(float) {
    // The window, not this sliding-out pop-up, takes the report's reply.
    if (HeroInfoTab* window = HeroInfoTab::of(this))
        GuideStep::report("BDWT", window, reply_selector(HeroInfoTab::freshCodeCallback));
}
