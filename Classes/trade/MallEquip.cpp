/*
 * Supplies what MallGoodsPage asks of its equipment page: picture and name from the equipment
 * catalogue, and the two guide hooks, which act only while the player is at step "ZBJD". After the
 * build an overlay goes on the running scene, and a tap on it is passed on as a tap on the guided
 * cell. After a purchase the second hook selects a city and replaces the whole scene, so the mall
 * goes with it.
 */
#include "trade/MallEquip.h"

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"

namespace {
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
}  // namespace

eng::ui::Widget* MallEquip::getPicWithTwoLine(const Goods& row, int x, int y) const {
    if (!DataCacheManager::getInstance()->getEquipment(row.goodsId)) return nullptr;
    return g_mallPicture("new/pic/equipment/" + std::to_string(row.goodsId) + ".png", 80, x, y);
}

std::string MallEquip::nameOf(int goodsId) const {
    EquipmentPtr equipment = DataCacheManager::getInstance()->getEquipment(goodsId);
    if (!equipment) eng::log("mall: equipment %d is not in the catalogue", goodsId);
    return equipment ? equipment->name : "";
}

void MallEquip::guideAfterBuild() {
    if (!GuideStep::isAt("ZBJD")) return;
    GuideStep::show(runningScene(), kGuideTag, 1, this, toucheventselector(MallEquip::clipCallBack),
                    eng::Vec2(160, 610), "guide_recuri_hero");
}

void MallEquip::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    GuideStep::dismiss(runningScene(), kGuideTag);
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button || button->getTag() != 1) return;
    // The cell is held weakly, so one destroyed since the build gives null and the tap only logs.
    // A live one goes through the base class's handler, which opens the buy dialog.
    if (eng::ui::Button* cell = guideCell.get()) buttonCallBackEvent(cell, eng::ui::TOUCH_EVENT_ENDED);
    else eng::log("mall guide: the equipment page has no goods cell");
}

void MallEquip::guideAfterPurchase() {
    if (!GuideStep::isAt("ZBJD")) return;
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (cache->cityMap.find(kGuideCity) == cache->cityMap.end()) {
        eng::log("mall guide: city %d is not in the cache", kGuideCity);
        return;
    }
    g_currentSelectedCity.setId(kGuideCity);
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(kGuideBuilding));
}
