/*
 * Fills the inherited grid with the identified pieces and, on a touch, rebuilds the detail lines
 * for the touched one. The cell's tag is the link between the two steps: the touch handler uses it
 * to look the piece up in the cache again.
 */
#include "trade/SelectEquip.h"

#include "core/DataCacheManager.h"
#include "equipment/PackageEquip.h"
#include "platform/base/Log.h"
#include "trade/AuctionDialog.h"

bool SelectEquip::init() {
    if (!initPage()) return false;
    showEquipmentInfo();
    return true;
}

eng::ui::Widget* SelectEquip::getPicWithTwoLine(const EquipmentProduct* piece, int x, int y) {
    return PackageEquip::getPicWithTwoLine(piece, x, y);
}

void SelectEquip::showEquipmentInfo() {
    const std::vector<EquipmentProductPtr> pieces = DataCacheManager::getInstance()->getIdentifiedEquipmentProducts();
    grid.build(
        static_cast<int>(pieces.size()),
        [&](int place, const eng::Vec2& at) { return PackageEquip::cellOf(*pieces[static_cast<size_t>(place)], at); },
        this, toucheventselector(SelectEquip::btnShowContentTouchEvent));
}

void SelectEquip::btnShowContentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !cell) return;
    grid.select(cell);
    // Cleared before the lookup, so a piece that has left the cache shows no lines instead of
    // those of the piece touched before.
    detail->removeAllChildrenWithCleanup(true);
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(cell->getTag());
    if (!piece) {
        eng::log("auction: piece %d is no longer in the bag", cell->getTag());
        return;
    }
    auction::addEquipmentDetailLines(detail, *piece, false);
}
