#pragma once
// Text labels: TTF, system font and bitmap font. Headless they keep their properties; the content size
// comes from a measurer (a simple estimate until a font renderer installs a real one).
#include <functional>
#include <string>

#include "platform/engine/Node.h"

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size) : fontFilePath(path), fontSize(size) {}
};

class Label : public Node {
public:
    enum class Kind { SYSTEM, TTF, BMFONT };

    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float size,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment h = TextHAlignment::LEFT,
                                       TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float size,
                                const Size& dimensions = Size::ZERO, TextHAlignment h = TextHAlignment::LEFT,
                                TextVAlignment v = TextVAlignment::TOP);
    static Label* createWithTTF(const TTFConfig& config, const std::string& text,
                                TextHAlignment h = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& fntFile, const std::string& text,
                                   TextHAlignment h = TextHAlignment::LEFT, int maxLineWidth = 0);
    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Kind getKind() const { return kind_; }
    const std::string& getFontName() const { return font_; } // font file or system font name
    void setSystemFontName(const std::string& f) { font_ = f; relayout(); }
    void setSystemFontSize(float s) { fontSize_ = s; relayout(); }
    float getSystemFontSize() const { return fontSize_; }
    void setTTFConfig(const TTFConfig& c);
    TTFConfig getTTFConfig() const { return TTFConfig(font_, fontSize_); }
    void setBMFontFilePath(const std::string& f) { font_ = f; kind_ = Kind::BMFONT; relayout(); }
    float getFontSize() const { return fontSize_; }

    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }
    void setDimensions(float w, float h) { dimensions_ = Size(w, h); relayout(); }
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float w) { setDimensions(w, dimensions_.height); }
    void setMaxLineWidth(float w) { maxLineWidth_ = w; relayout(); }
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    void setVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    void setAlignment(TextHAlignment h, TextVAlignment v) { hAlign_ = h; vAlign_ = v; }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    void setLineBreakWithoutSpace(bool b) { lineBreakWithoutSpace_ = b; }
    void enableOutline(const Color4B& c, int size) { outlineColor_ = c; outlineSize_ = size; }
    void enableShadow(const Color4B& c = Color4B::BLACK, const Size& = Size(2, -2), int = 0) { shadowColor_ = c; shadow_ = true; }
    int getOutlineSize() const { return outlineSize_; }

    // Text size for a label; a renderer replaces the estimate with real font metrics.
    using Measurer = std::function<Size(const Label&)>;
    static void setMeasurer(Measurer m);
    // Code points at half (ASCII) or full (others) font size per glyph, 1.2 x size per line.
    static Size estimateSize(const Label& label);

    std::string getTypeName() const override { return "Label"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Label::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void relayout();

    Kind kind_ = Kind::SYSTEM;
    std::string text_;
    std::string font_;
    float fontSize_ = 12;
    Size dimensions_;
    float maxLineWidth_ = 0;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_, shadowColor_;
    int outlineSize_ = 0;
    bool shadow_ = false;
    bool lineBreakWithoutSpace_ = false;
};

// The line-break rule of every wrapped text: a line does not start with a closing mark (。，、；：？！）」』】》〉…
// and the like, with their ASCII forms) nor end with an opening one (（「『【《〈 and the like).
bool mayStartLine(char32_t cp);
bool mayEndLine(char32_t cp);


} // namespace eng
