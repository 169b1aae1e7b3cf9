#pragma once
// Text widgets: plain text, an input field, bitmap-font text and atlas (character strip) text.
#include "platform/engine/Device.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class Text : public Widget {
public:
    ENG_CREATE_FUNC(Text)
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;

    virtual void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setText(const std::string& text) { setString(text); }
    const std::string& getStringValue() const { return text_; }
    size_t getStringLength() const { return utf8Length(text_); }

    void setFontSize(float size);
    float getFontSize() const { return style_.fontSize; }
    // A TTF file or a system font name; "" is the default font.
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return style_.fontName; }
    const TextStyle& getTextStyle() const { return style_; }
    // The colour of the glyphs (multiplied by the node colour when drawn).
    void setTextColor(const Color4B& c) { textColor_ = c; }
    const Color4B& getTextColor() const { return textColor_; }

    // A fixed area: the text wraps at its width and is aligned inside it. ZERO returns to measuring.
    void setTextAreaSize(const Size& size);
    Size getTextAreaSize() const { return ignoreSize_ ? Size::ZERO : customSize_; }
    void setTextHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
    void setTextVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextVAlignment getTextVerticalAlignment() const { return vAlign_; }

    void enableOutline(const Color4B& c, int size = 1) { outlineColor_ = c; outlineSize_ = size; }
    void enableShadow(const Color4B& c = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2)) {
        shadow_ = true;
        shadowColor_ = c;
        shadowOffset_ = offset;
    }
    void disableEffect() { outlineSize_ = 0; shadow_ = false; }
    int getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool isShadowEnabled() const { return shadow_; }

    // The laid-out lines (wrapped at the area's width when fixed).
    std::vector<std::string> getLines() const;
    // Size the text needs (wrapped at the area's width when the area is fixed).
    Size getAutoRenderSize() const;
    Size getVirtualRendererSize() const override { return measureText(text_, style_); }

    std::string getTypeName() const override { return "Text"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Text::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void refreshSize();

    std::string text_;
    TextStyle style_;
    Color4B textColor_ = Color4B::WHITE;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Color4B outlineColor_;
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_;
    Size shadowOffset_;
};

enum class TextFiledEventType { ATTACH_WITH_IME, DETACH_WITH_IME, INSERT_TEXT, DELETE_BACKWARD };
using TextFieldEventType = TextFiledEventType;
using SEL_TextFieldEvent = void (Ref::*)(Ref*, TextFiledEventType);

// An input line (as laid out by the editor); typing comes from the device or the test driver.
class TextField : public Widget, public TextInputTarget {
public:
    ~TextField() override;
    ENG_CREATE_FUNC(TextField)
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    bool init() override;

    // Set by code: cut to the maximum length, no event.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setText(const std::string& text) { setString(text); }
    const std::string& getStringValue() const { return text_; }
    void setPlaceHolder(const std::string& p) { placeholder_ = p; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    // As an edit box's: colours never set are picked where the field is drawn, to read on what lies under it.
    void setPlaceHolderColor(const Color4B& c) {
        placeholderColor_ = c;
        placeholderColorSet_ = true;
    }
    const Color4B& getPlaceHolderColor() const { return placeholderColor_; }
    bool hasPlaceHolderColor() const { return placeholderColorSet_; }
    void setTextColor(const Color4B& c) {
        textColor_ = c;
        textColorSet_ = true;
    }
    const Color4B& getTextColor() const { return textColor_; }
    bool hasTextColor() const { return textColorSet_; }
    void setFontSize(float s) { style_.fontSize = s; refreshSize(); }
    float getFontSize() const { return style_.fontSize; }
    void setFontName(const std::string& n) { style_.fontName = n; refreshSize(); }
    const std::string& getFontName() const { return style_.fontName; }
    void setTextHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }
    void setTextVerticalAlignment(TextVAlignment a) { vAlign_ = a; }
    TextVAlignment getTextVerticalAlignment() const { return vAlign_; }
    void setTextAreaSize(const Size& s) { ignoreContentAdaptWithSize(false); setContentSize(s); }

    void setMaxLengthEnabled(bool e) { maxLengthEnabled_ = e; }
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }
    void setPasswordEnabled(bool e) { password_ = e; }
    bool isPasswordEnabled() const { return password_; }
    void setPasswordStyleText(const std::string& c) { passwordChar_ = c; }
    const std::string& getPasswordStyleText() const { return passwordChar_; }
    void setCursorEnabled(bool e) { cursor_ = e; }
    bool isCursorEnabled() const { return cursor_; }
    // What is drawn: the placeholder while empty, the password characters when hiding.
    std::string getDisplayedText() const;

    // Input as the device's keyboard delivers it.
    void attachWithIME();
    void detachWithIME();
    bool isAttachedWithIME() const { return attached_; }
    // The device keyboard while attached.
    void typeText(const std::string& utf8) override { insertText(utf8); }
    void typeBackspace() override { deleteBackward(); }
    void typeReturn() override { detachWithIME(); }
    Node* inputNode() override { return this; }
    // Appends typed text (cut at the maximum length); INSERT_TEXT when anything was added.
    void insertText(const std::string& text);
    void deleteBackward();

    void addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector);
    void addEventListener(std::function<void(Ref*, TextFiledEventType)> callback) { callback_ = std::move(callback); }

    Size getVirtualRendererSize() const override;
    std::string getTypeName() const override { return "TextField"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return TextField::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void releaseUpEvent() override;
    void refreshSize();
    void fire(TextFiledEventType t);
    std::string clip(const std::string& s) const;

    std::string text_;
    std::string placeholder_;
    TextStyle style_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B placeholderColor_ = Color4B(166, 166, 166, 255);
    bool textColorSet_ = false, placeholderColorSet_ = false;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    bool password_ = false;
    std::string passwordChar_ = "*";
    bool cursor_ = false;
    bool attached_ = false;
    TargetSelector<SEL_TextFieldEvent> selector_;
    std::function<void(Ref*, TextFiledEventType)> callback_;
};

// Text drawn with a bitmap font (.fnt).
class TextBMFont : public Widget {
public:
    ENG_CREATE_FUNC(TextBMFont)
    static TextBMFont* create(const std::string& text, const std::string& fntFile);
    bool init() override;

    void setFntFile(const std::string& file);
    const std::string& getFntFile() const { return fntFile_; }
    bool isFntFileFound() const { return fntFound_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setText(const std::string& text) { setString(text); }
    size_t getStringLength() const { return utf8Length(text_); }

    // Measured with the font's line height when the file gives one (else 20).
    Size getVirtualRendererSize() const override;
    std::string getTypeName() const override { return "TextBMFont"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return TextBMFont::create(); }
    void copyPropertiesFrom(const Node& other) override;

    std::string text_;
    std::string fntFile_;
    bool fntFound_ = false;
    float lineHeight_ = 20.f;
};

// Text drawn from a strip of equally sized characters starting at `startChar`.
class TextAtlas : public Widget {
public:
    ENG_CREATE_FUNC(TextAtlas)
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar);
    bool init() override;

    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar);
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setStringValue(const std::string& text) { setString(text); }
    const std::string& getStringValue() const { return text_; }
    const Picture& getCharMap() const { return charMap_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    const std::string& getStartChar() const { return startChar_; }

    Size getVirtualRendererSize() const override;
    std::string getTypeName() const override { return "TextAtlas"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return TextAtlas::create(); }
    void copyPropertiesFrom(const Node& other) override;

    std::string text_;
    Picture charMap_;
    int itemWidth_ = 0, itemHeight_ = 0;
    std::string startChar_ = "0";
};

} // namespace ui
} // namespace eng

#define textfieldeventselector(_SELECTOR) static_cast<::eng::ui::SEL_TextFieldEvent>(&_SELECTOR)
