/*
 * Sets up a panel, loads its background picture and copies or describes its settings.
 */
#include "platform/ui/Layout.h"

#include <sstream>

namespace eng {
namespace ui {

bool Layout::init() {
    if (!Widget::init()) return false;
    // Panels are placed by their lower-left corner, and a layout file that gives no anchor keeps
    // this.
    anchorPoint_ = Vec2::ZERO;
    return true;
}

void Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    bgImage_ = loadPicture(file, type);
}

void Layout::copyPropertiesFrom(const Node& other) {
    // The base copies its own state first. A field added to this class must be added below too, or
    // clones will silently lose it.
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const Layout*>(&other);
    bgColorType_ = o->bgColorType_;
    bgColor_ = o->bgColor_;
    bgStartColor_ = o->bgStartColor_;
    bgEndColor_ = o->bgEndColor_;
    bgOpacity_ = o->bgOpacity_;
    bgImage_ = o->bgImage_;
    bgScale9_ = o->bgScale9_;
    bgCapInsets_ = o->bgCapInsets_;
    clipping_ = o->clipping_;
    clippingType_ = o->clippingType_;
    layoutType_ = o->layoutType_;
}

std::string Layout::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails();
    // Gradient fills are left out of the description.
    if (bgColorType_ == BackGroundColorType::SOLID)
        os << " bg=(" << int(bgColor_.r) << "," << int(bgColor_.g) << "," << int(bgColor_.b) << ")/" << int(bgOpacity_);
    if (!bgImage_.empty()) os << " bgImage=" << bgImage_.name;
    if (clipping_) os << " clip";
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
