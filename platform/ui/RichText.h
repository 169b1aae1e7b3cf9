#pragma once
// Rich text: runs of differently styled text, pictures and custom nodes laid out in lines.
#include <vector>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class RichElement : public Ref {
public:
    enum class Type { TEXT, IMAGE, CUSTOM, NEWLINE };
    Type getType() const { return type_; }
    int getTag() const { return tag_; }
    const Color3B& getColor() const { return color_; }
    uint8_t getOpacity() const { return opacity_; }

protected:
    RichElement(Type t) : type_(t) {}
    void initBase(int tag, const Color3B& c, uint8_t o) { tag_ = tag; color_ = c; opacity_ = o; }
    Type type_;
    int tag_ = 0;
    Color3B color_;
    uint8_t opacity_ = 255;
};

class RichElementText : public RichElement {
public:
    static RichElementText* create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                   const std::string& fontName, float fontSize);
    const std::string& getText() const { return text_; }
    const TextStyle& getStyle() const { return style_; }
    RichElementText() : RichElement(Type::TEXT) {}
    bool init() { return true; }

private:
    std::string text_;
    TextStyle style_;
};

class RichElementImage : public RichElement {
public:
    static RichElementImage* create(int tag, const Color3B& color, uint8_t opacity, const std::string& file,
                                    TextureResType type = TextureResType::LOCAL);
    const Picture& getPicture() const { return picture_; }
    RichElementImage() : RichElement(Type::IMAGE) {}
    bool init() { return true; }

private:
    Picture picture_;
};

class RichElementCustomNode : public RichElement {
public:
    static RichElementCustomNode* create(int tag, const Color3B& color, uint8_t opacity, Node* node);
    Node* getNode() const { return node_.get(); }
    RichElementCustomNode() : RichElement(Type::CUSTOM) {}
    bool init() { return true; }

private:
    RefPtr<Node> node_;
};

class RichElementNewLine : public RichElement {
public:
    static RichElementNewLine* create(int tag, const Color3B& color, uint8_t opacity);
    RichElementNewLine() : RichElement(Type::NEWLINE) {}
    bool init() { return true; }
};

class RichText : public Widget {
public:
    // One laid-out piece: a part of a text element on one line, or a whole picture or node.
    struct Run {
        size_t element = 0;   // index into getElements()
        std::string text;     // for text runs
        Rect rect;            // in the widget's space
    };

    ENG_CREATE_FUNC(RichText)
    bool init() override;

    void pushBackElement(RichElement* e);
    void insertElement(RichElement* e, int index);
    void removeElement(int index);
    void removeElement(RichElement* e);
    const std::vector<RefPtr<RichElement>>& getElements() const { return elements_; }
    void setVerticalSpace(float s) { verticalSpace_ = s; formatText(); }
    float getVerticalSpace() const { return verticalSpace_; }
    // Lays the elements out (at the fixed width when the size is not ignored).
    void formatText();
    const std::vector<Run>& getRuns() const { return runs_; }
    // All text of the text elements, in order.
    std::string getPlainText() const;

    void ignoreContentAdaptWithSize(bool ignore) override;
    Size getVirtualRendererSize() const override { return natural_; }
    std::string getTypeName() const override { return "RichText"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return RichText::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void onSizeChanged() override;

    std::vector<RefPtr<RichElement>> elements_;
    std::vector<Run> runs_;
    float verticalSpace_ = 0.f;
    Size natural_;
    bool formatting_ = false;
};

} // namespace ui
} // namespace eng
