/*
 * Holds the state of a picture widget: the loaded picture, the part to show and the nine-slice
 * settings. loadTexture() fills the first two together, and the setters then adjust them without
 * loading again.
 */
#pragma once
// A picture widget; optionally drawn as a nine-slice.
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class ImageView : public Widget {
public:
    ENG_CREATE_FUNC(ImageView)
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const Picture& getPicture() const { return picture_; }
    // Refers into picture_, so the text changes with the next loadTexture(). Copy it to keep the
    // old name.
    const std::string& getTextureFile() const { return picture_.name; }
    // Part of the picture to show (picture pixels); the whole picture by default.
    void setTextureRect(const Rect& r) { textureRect_ = r; }
    const Rect& getTextureRect() const { return textureRect_; }
    void setScale9Enabled(bool e);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }

    // The natural size is that of the full picture, whatever part setTextureRect() selects.
    Size getVirtualRendererSize() const override { return picture_.size; }
    std::string getTypeName() const override { return "ImageView"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return ImageView::create(); }
    void copyPropertiesFrom(const Node& other) override;

    Picture picture_;
    Rect textureRect_;
    bool scale9_ = false;
    // Kept independently of scale9_, so insets may be set before or after the mode is switched.
    Rect capInsets_;
};

} // namespace ui
} // namespace eng
