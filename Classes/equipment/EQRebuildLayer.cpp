/*
 * Clears a chosen piece's second set of values and its strengthening for a price in copper. A tap
 * on a cell sets selectedId, the recast button checks the payment and sends that id, and the
 * reply's handler repeats the change on the cached piece. refresh then fills the grid again and
 * drops the selection, and a timer returns to the page held in pageIndex.
 */
#include "equipment/EQRebuildLayer.h"

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "ui/PopupFunctions.h"

EQRebuildLayer::EQRebuildLayer() = default;
EQRebuildLayer::~EQRebuildLayer() = default;

bool EQRebuildLayer::init() {
    if (!BaseLayer::init()) return false;
    frame.load(this, "new/eq_rebuild.json", "txtEquipName", this, nullptr);
    priceLabel = frame.find<eng::ui::Text>("txtIcon1");
    copperLabel = frame.find<eng::ui::Text>("txtIcon2");
    recastButton = frame.find<eng::ui::Button>("btnRecast");
    recastButton->setTag(kRecastTag);
    recastButton->addTouchEventListener(this, toucheventselector(EQRebuildLayer::btnEndTouchEvent));
    priceLabel->setString(std::to_string(kPrice));
    refresh();
    // Added only after refresh has filled the grid, so page events raised by that first fill do
    // not reach pageIndex.
    frame.pageView->addEventListenerPageView(this, pagevieweventselector(EQRebuildLayer::pageViewEvent));
    price = kPrice;
    return true;
}

void EQRebuildLayer::onEnter() {
    BaseLayer::onEnter();
    pageIndex = 0;
}

void EQRebuildLayer::refresh() {
    copperLabel->setString(std::to_string(UserInfo::getInstance()->copper));
    showPageview();
    // 0 means nothing is selected, so each recast needs a new tap. Code that still needs the id
    // must use it before calling refresh.
    selectedId = 0;
}

void EQRebuildLayer::showPageview() {
    frame.fill(DataCacheManager::getInstance()->getStrengthEquipmentProducts(), this,
               toucheventselector(EQRebuildLayer::btnEQSelectedEvent));
}

void EQRebuildLayer::btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* cell = dynamic_cast<eng::Node*>(sender);
    if (!cell) return;
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(cell->getTag());
    if (!piece) {
        eng::log("recast: piece %d is no longer in the bag", cell->getTag());
        return;
    }
    selectedId = piece->id;
    frame.replaceLargeIcon(*piece);
    frame.showPiece(*piece);
}

void EQRebuildLayer::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    if (type == eng::ui::PAGEVIEW_EVENT_TURNING) pageIndex = static_cast<int>(frame.pageView->getCurPageIndex());
}

void EQRebuildLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() != kRecastTag) return;
    if (!workshop::canPay(selectedId != 0, price)) return;
    eng::VariantMap params;
    params["ep_id"] = selectedId;
    sendRequest("equipment_product.re_create", params, reply_selector(EQRebuildLayer::EQRebuildLayerCallback));
}

bool EQRebuildLayer::EQRebuildLayerCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "equipment_product.re_create");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("rebuild_ep_succ"), true);
    // Taken off before the piece is looked up, so the copper is charged even when the piece has
    // left the bag.
    UserInfo::getInstance()->resGetOrConsume(workshop::kCopperRes, -price);
    if (EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(selectedId)) {
        // The new values are not read from the reply: success is taken to mean that the eight
        // second values and the strengthening level are 0. The first set of values is left alone.
        piece->leadership2 = piece->kungfu2 = piece->tough2 = piece->intell2 = 0;
        piece->infantry_trend2 = piece->horse_trend2 = piece->engineer_trend2 = piece->politic_trend2 = 0;
        piece->strengthen_level = 0;
        frame.showSecondValues(*piece);
        frame.replaceLargeIcon(*piece);
    } else {
        eng::log("recast: piece %d is no longer in the bag", selectedId);
    }
    // In place of building the whole screen again over itself.
    refresh();
    // A delay of 0 puts the return to the page on a later scheduler tick, after this handler has
    // ended.
    scheduleOnce(schedule_selector(EQRebuildLayer::initTimerOnce), 0.f);
    return true;
}

void EQRebuildLayer::initTimerOnce(float) { frame.returnTo(pageIndex); }
