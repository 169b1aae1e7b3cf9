/*
 * Fills a tip about one pill kind from the own hero's cached record: the kind picks a slot, and
 * the slot's used property gives the effect text and the end time. The texts are set once in init,
 * so the remaining time does not count down while the tip is open. Its button reaches the troops
 * page through the enclosing hero window and acts there as if a button of that page had been
 * pressed.
 */
#include "hero/HeroInfoTip.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "hero/HeroInfo2.h"
#include "hero/HeroInfoTab.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

HeroInfoTip* HeroInfoTip::create(int heroId, int kind) { return g_createScreen<HeroInfoTip>(heroId, kind); }

HeroInfoTip::~HeroInfoTip() = default;

void HeroInfoTip::onEnter() { BaseLayer::onEnter(); }

bool HeroInfoTip::init(int heroId, int kind) {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/hero_info_tip.json");
    addText = g_layoutChild<eng::ui::Text>(frame, "txtAdd");
    effectText = g_layoutChild<eng::ui::Text>(frame, "txtEffect");
    remainText = g_layoutChild<eng::ui::Text>(frame, "txtRemain");
    timeText = g_layoutChild<eng::ui::Text>(frame, "txtTime");
    useButton = g_layoutChild<eng::ui::Button>(frame, "btnUse");
    useButton->addTouchEventListener(this, toucheventselector(HeroInfoTip::buttonCallBack));
    if (kind == HeroInfo2::kMoraleTag) addText->setString(g_getText("soldier_morale_add"));
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    const int slot = HeroInfo2::slotOfKind(kind);
    if (hero && slot) {
        // Without a cached hero, a slot for this kind or an active pill in it, the effect and time
        // texts keep what the layout gave them.
        if (const PropertyUsedPtr& used = hero->propSlot(slot)) {
            if (auto prop = used->getProperty()) effectText->setString(prop->info);
            timeText->setString(g_getTimeDiffString(g_secondsUntil(used->end_time)));
        }
    }
    isNested = true;
    return true;
}

void HeroInfoTip::buttonCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The window is found through the parents, so this has to happen before the tip closes at the
    // end.
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (auto* page = window ? dynamic_cast<HeroInfo2*>(window->currentPage()) : nullptr) {
        // The page tells its buttons apart by tag, so a temporary button with the pills tag stands
        // in as sender. It is never added to the screen, and the RefPtr releases it after the
        // call.
        eng::RefPtr<eng::ui::Button> use(eng::ui::Button::create());
        use->setTag(HeroInfo2::kPillsTag);
        page->btnEndTouchEvent(use.get(), eng::ui::TOUCH_EVENT_ENDED);
    }
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}
