/*
 * Sets up a nine-slice from a picture, the region of it to use and its stretching middle. The
 * create functions that take a name all end in initWithPicture, which fills in the region and the
 * starting size.
 */
#include "platform/ui/Scale9Sprite.h"

namespace eng {
namespace ui {

Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO, Rect::ZERO); }

Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Scale9Sprite* s = create();
    if (s) s->initWithPicture(loadPicture(file), rect, capInsets);
    return s;
}

Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}

Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    Scale9Sprite* s = create();
    if (s) s->initWithPicture(loadPicture(frameName, TextureResType::PLIST), Rect::ZERO, capInsets);
    return s;
}

bool Scale9Sprite::init() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

bool Scale9Sprite::initWithPicture(const Picture& picture, const Rect& rect, const Rect& capInsets) {
    picture_ = picture;
    // A region without size means the whole picture. For a sprite frame this counts from the
    // frame's own corner; its place in the sheet stays in picture_.rect.
    rect_ = rect.size == Size::ZERO ? Rect(Vec2::ZERO, picture.size) : rect;
    capInsets_ = capInsets;
    contentSize_ = rect_.size;
    return true;
}

Rect Scale9Sprite::getCapInsets() const {
    // Only the size decides whether a middle was given. For a 90 by 60 region without one the
    // result is (30, 20, 30, 20), leaving 30 at the left and right and 20 at the top and bottom.
    if (capInsets_.size != Size::ZERO) return capInsets_;
    float w = rect_.size.width, h = rect_.size.height;
    return Rect(w / 3.f, h / 3.f, w / 3.f, h / 3.f);
}

void Scale9Sprite::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* o = static_cast<const Scale9Sprite*>(&other);
    picture_ = o->picture_;
    rect_ = o->rect_;
    // Copies the stored value, not the effective one, so an unset middle still follows the region
    // in the copy.
    capInsets_ = o->capInsets_;
}

std::string Scale9Sprite::getDescriptionDetails() const {
    return picture_.empty() ? std::string() : "image=" + picture_.name + (picture_.found() ? "" : "(missing)");
}

} // namespace ui
} // namespace eng
