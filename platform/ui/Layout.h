/*
 * Stores how a panel's background, clipping and child arrangement are set. Most setters just
 * record a value, so their order does not matter, and the background picture is the one setting
 * that loads something. Clipping also reaches the engine through the clipsChildren() override.
 */
#pragma once
// Panel: a container widget with an optional solid or gradient fill, a background picture and clipping.
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class Layout : public Widget {
public:
    enum class BackGroundColorType { NONE, SOLID, GRADIENT };
    enum class Type { ABSOLUTE, VERTICAL, HORIZONTAL, RELATIVE };
    enum class ClippingType { STENCIL, SCISSOR };

    ENG_CREATE_FUNC(Layout)
    bool init() override;

    void setBackGroundColorType(BackGroundColorType t) { bgColorType_ = t; }
    BackGroundColorType getBackGroundColorType() const { return bgColorType_; }
    void setBackGroundColor(const Color3B& c) { bgColor_ = c; }
    // The gradient pair is stored apart from the solid colour, so switching bgColorType_ back and
    // forth loses neither.
    void setBackGroundColor(const Color3B& start, const Color3B& end) {
        bgStartColor_ = start;
        bgEndColor_ = end;
    }
    const Color3B& getBackGroundColor() const { return bgColor_; }
    const Color3B& getBackGroundStartColor() const { return bgStartColor_; }
    const Color3B& getBackGroundEndColor() const { return bgEndColor_; }
    // Applies to the fill colour setting and is separate from the widget's own opacity.
    void setBackGroundColorOpacity(uint8_t o) { bgOpacity_ = o; }
    uint8_t getBackGroundColorOpacity() const { return bgOpacity_; }

    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const Picture& getBackGroundImage() const { return bgImage_; }
    // An empty Picture stands for no background. The nine-slice flag and insets stay and would
    // apply to the next picture.
    void removeBackGroundImage() { bgImage_ = Picture(); }
    void setBackGroundImageScale9Enabled(bool e) { bgScale9_ = e; }
    bool isBackGroundImageScale9Enabled() const { return bgScale9_; }
    void setBackGroundImageCapInsets(const Rect& r) { bgCapInsets_ = r; }
    const Rect& getBackGroundImageCapInsets() const { return bgCapInsets_; }
    Size getBackGroundImageTextureSize() const { return bgImage_.size; }

    void setClippingEnabled(bool e) { clipping_ = e; }
    bool isClippingEnabled() const { return clipping_; }
    // Choosing a type does not enable clipping, which stays off until setClippingEnabled(true).
    void setClippingType(ClippingType t) { clippingType_ = t; }
    ClippingType getClippingType() const { return clippingType_; }
    bool clipsChildren() const override { return clipping_; }

    // Only absolute placement is laid out; the other types are kept for the record.
    void setLayoutType(Type t) { layoutType_ = t; }
    Type getLayoutType() const { return layoutType_; }
    // Both calls do nothing, so changing the layout type moves no child.
    void requestDoLayout() {}
    void forceDoLayout() {}

    std::string getTypeName() const override { return "Layout"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Layout::create(); }
    void copyPropertiesFrom(const Node& other) override;

    // With NONE as the default, a colour set on a new panel has no fill type to go with it until
    // the type is set too.
    BackGroundColorType bgColorType_ = BackGroundColorType::NONE;
    Color3B bgColor_ = Color3B::WHITE;
    Color3B bgStartColor_ = Color3B::WHITE;
    Color3B bgEndColor_ = Color3B::WHITE;
    uint8_t bgOpacity_ = 255;
    Picture bgImage_;
    bool bgScale9_ = false;
    Rect bgCapInsets_;
    bool clipping_ = false;
    ClippingType clippingType_ = ClippingType::STENCIL;
    Type layoutType_ = Type::ABSOLUTE;
};

// Editor name for the same thing.
using Panel = Layout;

} // namespace ui
} // namespace eng
