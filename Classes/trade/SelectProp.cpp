/*
 * Lists the cached prop stacks in the inherited grid and, on a touch, finds the stack again by the
 * cell's tag and writes its catalogue description into the detail text.
 */
#include "trade/SelectProp.h"

#include "core/DataCacheManager.h"
#include "equipment/PackageProp.h"
#include "platform/base/Log.h"
#include "platform/ui/Text.h"

bool SelectProp::init() {
    if (!initPage()) return false;
    showProp();
    return true;
}

eng::ui::Widget* SelectProp::getPicWithTwoLine(UserPro* stack, int x, int y) {
    return PackageProp::getPicWithTwoLine(stack, x, y);
}

void SelectProp::showProp() {
    const std::vector<UserProPtr> stacks = DataCacheManager::getInstance()->userPropertyList;
    grid.build(
        static_cast<int>(stacks.size()),
        [&](int place, const eng::Vec2& at) { return PackageProp::cellOf(stacks[static_cast<size_t>(place)].get(), at); },
        this, toucheventselector(SelectProp::btnShowContentTouchEvent));
}

void SelectProp::btnShowContentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !cell) return;
    grid.select(cell);
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(cell->getTag());
    PropertyPtr prop = stack ? stack->getProperty() : nullptr;
    if (!prop) eng::log("auction: prop %d is not in the bag or not in the catalogue", cell->getTag());
    // An unknown prop empties the text, so the previous description does not stay beside the new
    // choice. A detail item that is not a Text is left as it is.
    if (auto* text = dynamic_cast<eng::ui::Text*>(detail)) text->setString(prop ? prop->info : "");
}
