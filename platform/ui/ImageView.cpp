/*
 * Loads a picture into a widget and, while the widget sizes itself by its content, gives it the
 * picture's size.
 */
#include "platform/ui/ImageView.h"

#include <sstream>

namespace eng {
namespace ui {

ImageView* ImageView::create(const std::string& file, TextureResType type) {
    ImageView* v = create();
    if (v) v->loadTexture(file, type);
    return v;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void ImageView::loadTexture(const std::string& file, TextureResType type) {
    picture_ = loadPicture(file, type);
    // Loading resets the shown part to the whole picture, so a custom rectangle has to be set
    // afterwards.
    textureRect_ = Rect(Vec2::ZERO, picture_.size);
    if (ignoreSize_) {
        Node::setContentSize(picture_.size);
        onSizeChanged();
    }
}

void ImageView::setScale9Enabled(bool e) {
    scale9_ = e;
    // Stretching needs a size independent of the picture. Passing false later does not turn
    // content sizing back on.
    if (e) ignoreContentAdaptWithSize(false);
}

void ImageView::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const ImageView*>(&other);
    picture_ = o->picture_;
    textureRect_ = o->textureRect_;
    scale9_ = o->scale9_;
    capInsets_ = o->capInsets_;
}

std::string ImageView::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails();
    if (!picture_.empty()) os << " image=" << picture_.name << (picture_.found() ? "" : "(missing)");
    if (scale9_) os << " scale9";
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
