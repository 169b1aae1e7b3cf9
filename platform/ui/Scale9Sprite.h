#pragma once
// A picture drawn as a nine-slice at any size: the corners keep their size, the edges stretch one way
// and the middle both ways. Not a widget (takes no touches); edit boxes use it as their background.
#include "platform/engine/Node.h"
#include "platform/ui/Picture.h"

namespace eng {
namespace ui {

class Scale9Sprite : public Node {
public:
    ENG_CREATE_FUNC(Scale9Sprite)
    static Scale9Sprite* create(const std::string& file);
    // `capInsets` is the stretching middle in picture pixels; ZERO = the middle third.
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect::ZERO);
    bool init() override;
    bool initWithPicture(const Picture& picture, const Rect& rect, const Rect& capInsets);

    const Picture& getPicture() const { return picture_; }
    // The picture's own size (the smallest size at which nothing is squeezed).
    Size getOriginalSize() const { return picture_.size; }
    void setPreferredSize(const Size& s) { setContentSize(s); }
    Size getPreferredSize() const { return contentSize_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    // The effective middle: the middle third when none was given.
    Rect getCapInsets() const;
    const Rect& getTextureRect() const { return rect_; }
    float getInsetLeft() const { return getCapInsets().getMinX(); }
    float getInsetTop() const { return getCapInsets().getMinY(); }
    float getInsetRight() const { return rect_.size.width - getCapInsets().getMaxX(); }
    float getInsetBottom() const { return rect_.size.height - getCapInsets().getMaxY(); }

    std::string getTypeName() const override { return "Scale9Sprite"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Scale9Sprite::create(); }
    void copyPropertiesFrom(const Node& other) override;

    Picture picture_;
    Rect rect_;
    Rect capInsets_;
};

} // namespace ui
} // namespace eng
