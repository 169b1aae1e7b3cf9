#pragma once
// Edit box on a nine-slice background. A tap opens the device keyboard ("editing did begin"); what the
// player types arrives through insertText/deleteBackward (each change: "text changed"); closing the
// keyboard with its return key gives "editing did end" and then "return". Headless, the test driver
// plays the keyboard through these same calls.
//
// Input modes filter typed text the way the device keyboards do: NUMERIC digits and a leading minus,
// NUMBER_PAD digits only, DECIMAL digits, one point and a leading minus, PHONE_NUMBER digits and
// "+*#()- ", SINGLE_LINE anything but line breaks. The maximum length counts characters (UTF-8 code
// points) and applies to typing; text set by code is kept as given.
#include <string>

#include "platform/engine/Device.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class EditBox;

class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox*) {}
    virtual void editBoxEditingDidEnd(EditBox*) {}
    virtual void editBoxTextChanged(EditBox*, const std::string&) {}
    virtual void editBoxReturn(EditBox* editBox) = 0;
};

class EditBox : public Widget, public TextInputTarget {
public:
    ~EditBox() override;
    enum class InputMode { ANY, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE, NUMBER_PAD };
    enum class InputFlag { PASSWORD, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE, INITIAL_CAPS_ALL_CHARACTERS, NONE };
    enum class KeyboardReturnType { DEFAULT, DONE, SEND, SEARCH, GO };

    // The text keeps this far from each side of the box, clear of the border of its picture, as a
    // device's text box does; the drawer and the layout check both place it by this.
    static constexpr float kTextMargin = 10.f;

    ENG_CREATE_FUNC(EditBox)
    static EditBox* create(const Size& size, Scale9Sprite* normalBackground, Scale9Sprite* pressedBackground = nullptr,
                           Scale9Sprite* disabledBackground = nullptr);
    static EditBox* create(const Size& size, const std::string& normalBackgroundFile,
                           TextureResType type = TextureResType::LOCAL);
    bool init() override;
    bool initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normalBackground);

    Scale9Sprite* getBackground() const { return background_.get(); }
    Scale9Sprite* getPressedBackground() const { return pressedBackground_.get(); }
    Scale9Sprite* getDisabledBackground() const { return disabledBackground_.get(); }

    void setDelegate(EditBoxDelegate* d) { delegate_ = d; }
    EditBoxDelegate* getDelegate() const { return delegate_; }

    // Set by code: no event.
    void setText(const std::string& text) { text_ = text; }
    const std::string& getText() const { return text_; }
    // What is drawn: the placeholder while empty, one '*' per character in password mode.
    std::string getDisplayedText() const;
    bool isShowingPlaceHolder() const { return text_.empty(); }

    void setFont(const std::string& name, float size) { font_.fontName = name; font_.fontSize = size; }
    void setFontName(const std::string& name) { font_.fontName = name; }
    void setFontSize(float size) { font_.fontSize = size; }
    const TextStyle& getFont() const { return font_; }
    float getFontSize() const { return font_.fontSize; }
    // Colours never set are picked where the box is drawn, to read on what lies under the text: dark on a
    // light box, light on a dark one. A colour set by a screen or a layout is kept as given.
    void setFontColor(const Color3B& c) { setFontColor(Color4B(c)); }
    void setFontColor(const Color4B& c) {
        fontColor_ = c;
        fontColorSet_ = true;
    }
    const Color4B& getFontColor() const { return fontColor_; }
    bool hasFontColor() const { return fontColorSet_; }
    void setPlaceHolder(const std::string& p) { placeholder_ = p; }
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceholderFont(const std::string& name, float size) { placeholderFont_ = {name, size}; }
    void setPlaceholderFontName(const std::string& name) { placeholderFont_.fontName = name; }
    void setPlaceholderFontSize(float size) { placeholderFont_.fontSize = size; }
    const TextStyle& getPlaceholderFont() const { return placeholderFont_; }
    void setPlaceholderFontColor(const Color3B& c) { setPlaceholderFontColor(Color4B(c)); }
    void setPlaceholderFontColor(const Color4B& c) {
        placeholderColor_ = c;
        placeholderColorSet_ = true;
    }
    const Color4B& getPlaceholderFontColor() const { return placeholderColor_; }
    bool hasPlaceholderFontColor() const { return placeholderColorSet_; }
    void setTextHorizontalAlignment(TextHAlignment a) { hAlign_ = a; }
    TextHAlignment getTextHorizontalAlignment() const { return hAlign_; }

    void setInputMode(InputMode m) { inputMode_ = m; }
    InputMode getInputMode() const { return inputMode_; }
    void setInputFlag(InputFlag f) { inputFlag_ = f; }
    InputFlag getInputFlag() const { return inputFlag_; }
    bool isPassword() const { return inputFlag_ == InputFlag::PASSWORD; }
    void setReturnType(KeyboardReturnType t) { returnType_ = t; }
    KeyboardReturnType getReturnType() const { return returnType_; }
    // 0 or less: no limit.
    void setMaxLength(int n) { maxLength_ = n; }
    int getMaxLength() const { return maxLength_; }

    // ---- the keyboard ----
    // Opens the keyboard: "editing did begin" (nothing when already open).
    void openKeyboard();
    // Types text: filtered by the input mode, cut at the maximum length; "text changed" when the text changed.
    void insertText(const std::string& typed);
    void deleteBackward();
    // Replaces the whole text as a keyboard's own edit field would hand it over (filtered and cut).
    void replaceTypedText(const std::string& typed);
    // Closes the keyboard: "editing did end", then "return" when closed with the return key.
    void closeKeyboard(bool withReturnKey = true);
    bool isEditing() const { return editing_; }
    // The device keyboard while this box has it open.
    void typeText(const std::string& utf8) override { insertText(utf8); }
    void typeBackspace() override { deleteBackward(); }
    void typeReturn() override { closeKeyboard(true); }
    void dismissKeyboard() override { closeKeyboard(false); }
    Node* inputNode() override { return this; }
    // The text a keyboard of this box's mode would let through, cut to what still fits.
    std::string filterTyped(const std::string& typed, size_t alreadyThere) const;

    void setContentSize(const Size& size) override;
    using Widget::setContentSize;
    std::string getTypeName() const override { return "EditBox"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return EditBox::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void releaseUpEvent() override;
    void setTypedText(const std::string& text);

    RefPtr<Scale9Sprite> background_, pressedBackground_, disabledBackground_;
    EditBoxDelegate* delegate_ = nullptr; // not owned: the screen that owns the box
    std::string text_;
    std::string placeholder_;
    TextStyle font_{"", 20.f};
    TextStyle placeholderFont_{"", 20.f};
    Color4B fontColor_ = Color4B::WHITE;
    Color4B placeholderColor_ = Color4B(166, 166, 166, 255);
    bool fontColorSet_ = false, placeholderColorSet_ = false;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    InputMode inputMode_ = InputMode::ANY;
    InputFlag inputFlag_ = InputFlag::NONE;
    KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
    int maxLength_ = 0;
    bool editing_ = false;
};

} // namespace ui
} // namespace eng
