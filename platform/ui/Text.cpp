/*
 * Implements four text widgets that keep a UTF-8 string and size themselves from it. While
 * `ignoreSize_` is on, changing the text goes through a setter that asks getVirtualRendererSize()
 * for the measured size, stores it as the node's content size and then calls onSizeChanged(). The
 * input field adds a path from the keyboard: attaching makes it the text input target, typed text
 * is clipped to the maximum length and remeasured, and listeners are told last, so they see the
 * finished state. Clones are filled field by field through copyPropertiesFrom().
 */
#include "platform/ui/Text.h"

#include <cstdlib>
#include <sstream>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

namespace eng {
namespace ui {

// ---- Text ----

Text* Text::create(const std::string& text, const std::string& fontName, float fontSize) {
    // The style fields are written directly so that the text is measured once, by the closing
    // setString(), with the font already in place.
    Text* t = create();
    if (!t) return nullptr;
    t->style_.fontName = fontName;
    t->style_.fontSize = fontSize;
    t->setString(text);
    return t;
}

bool Text::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

// Does nothing for a fixed area, whose size belongs to the caller. With the built-in metrics, "Hi"
// at font size 20 becomes 20 wide (two half-size glyphs) and 25 high (20 * 1.25).
void Text::refreshSize() {
    if (!ignoreSize_) return;
    // The qualified call skips virtual dispatch, so onSizeChanged() has to be called by hand
    // afterwards.
    Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

void Text::setString(const std::string& text) {
    text_ = text;
    refreshSize();
}

void Text::setFontSize(float size) {
    style_.fontSize = size;
    refreshSize();
}

void Text::setFontName(const std::string& name) {
    style_.fontName = name;
    refreshSize();
}

void Text::setTextAreaSize(const Size& size) {
    // Both dimensions must be zero or negative to return to measuring; Size(200, 0) still selects
    // a fixed area.
    if (size.width <= 0 && size.height <= 0) {
        ignoreContentAdaptWithSize(true);
        return;
    }
    ignoreContentAdaptWithSize(false);
    setContentSize(size);
}

std::vector<std::string> Text::getLines() const {
    // A width of 0 turns wrapping off, so in measuring mode only newlines in the text split it
    // into lines.
    return layoutTextLines(text_, style_, ignoreSize_ ? 0.f : customSize_.width);
}

Size Text::getAutoRenderSize() const { return measureText(text_, style_, ignoreSize_ ? 0.f : customSize_.width); }

// The cast is unchecked: `other` must really be a Text. No setter runs, so nothing is remeasured
// here.
void Text::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const Text*>(&other);
    text_ = o->text_;
    style_ = o->style_;
    textColor_ = o->textColor_;
    hAlign_ = o->hAlign_;
    vAlign_ = o->vAlign_;
    outlineColor_ = o->outlineColor_;
    outlineSize_ = o->outlineSize_;
    shadow_ = o->shadow_;
    shadowColor_ = o->shadowColor_;
    shadowOffset_ = o->shadowOffset_;
}

std::string Text::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails() << " text=\"" << text_ << "\" font=" << style_.fontSize;
    if (!style_.fontName.empty()) os << "/" << style_.fontName;
    return trimDetails(os.str());
}

// ---- TextField ----

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    TextField* t = create();
    if (!t) return nullptr;
    t->placeholder_ = placeholder;
    t->style_.fontName = fontName;
    t->style_.fontSize = fontSize;
    t->refreshSize();
    return t;
}

bool TextField::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

// The limit holds only when it is both enabled and positive; enabled with a maximum of 0, the
// string passes through uncut.
std::string TextField::clip(const std::string& s) const {
    if (maxLengthEnabled_ && maxLength_ > 0) return utf8Prefix(s, size_t(maxLength_));
    return s;
}

void TextField::setString(const std::string& text) {
    text_ = clip(text);
    refreshSize();
}

// The placeholder is returned unmasked even in password mode. A password gets one mask string per
// UTF-8 character, not per byte, so "né" (three bytes) shows as "**".
std::string TextField::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    if (!password_) return text_;
    std::string out;
    for (size_t i = 0, n = utf8Length(text_); i < n; ++i) out += passwordChar_;
    return out;
}

Size TextField::getVirtualRendererSize() const { return measureText(getDisplayedText(), style_); }

void TextField::refreshSize() {
    if (!ignoreSize_) return;
    Node::setContentSize(getVirtualRendererSize());
    onSizeChanged();
}

// Drops the input registration so that the keyboard is not left with a pointer to a destroyed
// field; no detach event is fired.
TextField::~TextField() { releaseTextInputTarget(this); }

void TextField::attachWithIME() {
    if (attached_) return;
    // The flag changes before the listeners run, so a listener that calls attachWithIME() again
    // returns at once.
    attached_ = true;
    setTextInputTarget(this);
    fire(TextFiledEventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    if (!attached_) return;
    attached_ = false;
    releaseTextInputTarget(this);
    fire(TextFiledEventType::DETACH_WITH_IME);
}

void TextField::insertText(const std::string& text) {
    std::string next = clip(text_ + text);
    // Comparing the clipped result tells whether anything changed. With a maximum of 5, "abcd"
    // plus "xyz" becomes "abcde" and fires, while typing "f" after that leaves the text equal and
    // stays silent.
    if (next == text_) return;
    text_ = next;
    refreshSize();
    fire(TextFiledEventType::INSERT_TEXT);
}

void TextField::deleteBackward() {
    if (text_.empty()) return;
    // Splitting into UTF-8 characters removes a multi-byte character whole instead of leaving a
    // broken sequence behind.
    auto cps = utf8Split(text_);
    cps.pop_back();
    std::string s;
    for (auto& c : cps) s += c;
    text_ = s;
    refreshSize();
    fire(TextFiledEventType::DELETE_BACKWARD);
}

// Releasing a tap on the field is what starts typing; tapping an already attached field fires no
// second event.
void TextField::releaseUpEvent() {
    Widget::releaseUpEvent();
    attachWithIME();
}

void TextField::addEventListenerTextField(Ref* target, SEL_TextFieldEvent selector) {
    selector_.target.reset(target);
    selector_.selector = selector;
}

void TextField::fire(TextFiledEventType t) {
    // A listener may drop the last reference to this field or replace the listeners, so the field
    // is kept alive and both handlers are copied before either is called. The selector runs first,
    // then the callback, and both run when both are set.
    RefPtr<Widget> keep(this);
    auto sel = selector_;
    auto cb = callback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, t);
    if (cb) cb(this, t);
}

// Listeners are copied too, so a clone reports to the same handlers. `attached_` is left out: a
// clone starts detached from the keyboard.
void TextField::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const TextField*>(&other);
    text_ = o->text_;
    placeholder_ = o->placeholder_;
    style_ = o->style_;
    textColor_ = o->textColor_;
    placeholderColor_ = o->placeholderColor_;
    textColorSet_ = o->textColorSet_;
    placeholderColorSet_ = o->placeholderColorSet_;
    hAlign_ = o->hAlign_;
    vAlign_ = o->vAlign_;
    maxLengthEnabled_ = o->maxLengthEnabled_;
    maxLength_ = o->maxLength_;
    password_ = o->password_;
    passwordChar_ = o->passwordChar_;
    cursor_ = o->cursor_;
    selector_ = o->selector_;
    callback_ = o->callback_;
}

std::string TextField::getDescriptionDetails() const {
    std::ostringstream os;
    // In password mode the mask goes into the description in place of the typed characters.
    os << Widget::getDescriptionDetails() << " text=\"" << (password_ ? getDisplayedText() : text_) << "\"";
    if (!placeholder_.empty()) os << " placeholder=\"" << placeholder_ << "\"";
    return trimDetails(os.str());
}

// ---- TextBMFont ----

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    if (!t) return nullptr;
    t->setFntFile(fntFile);
    t->setString(text);
    return t;
}

bool TextBMFont::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void TextBMFont::setFntFile(const std::string& file) {
    fntFile_ = file;
    // Resetting both values first means that a missing file, or one without a usable line height,
    // ends with the default of 20 rather than the previous font's height.
    fntFound_ = false;
    lineHeight_ = 20.f;
    if (!file.empty()) {
        std::string data = FileUtils::getInstance()->getStringFromFile(file);
        // An empty file is treated like a missing one.
        if (data.empty()) {
            eng::log("TextBMFont: font file \"%s\" not found", file.c_str());
        } else {
            fntFound_ = true;
            size_t p = data.find("lineHeight=");
            if (p != std::string::npos) {
                // 11 is the length of "lineHeight=", so parsing starts at the digits:
                // "lineHeight=32" gives 32. atoi returns 0 for non-numeric text, which the range
                // check rejects along with anything of 4096 or more.
                int h = std::atoi(data.c_str() + p + 11);
                if (h > 0 && h < 4096) lineHeight_ = float(h);
            }
        }
    }
    if (ignoreSize_) {
        Node::setContentSize(getVirtualRendererSize());
        onSizeChanged();
    }
}

void TextBMFont::setString(const std::string& text) {
    text_ = text;
    if (ignoreSize_) {
        Node::setContentSize(getVirtualRendererSize());
        onSizeChanged();
    }
}

Size TextBMFont::getVirtualRendererSize() const {
    // Cells are taken as a line height high and, for narrow glyphs, half as wide.
    TextStyle st;
    st.fontSize = lineHeight_;
    Size s = measureText(text_, st);
    // Only the width is taken from measureText(), whose height would include the 1.25 line
    // spacing. Two lines at a line height of 32 give 64 here, not 80.
    return text_.empty() ? Size::ZERO : Size(s.width, lineHeight_ * float(layoutTextLines(text_, st, 0).size()));
}

// The result of reading the font file is copied as well, so cloning does not read it again.
void TextBMFont::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const TextBMFont*>(&other);
    text_ = o->text_;
    fntFile_ = o->fntFile_;
    fntFound_ = o->fntFound_;
    lineHeight_ = o->lineHeight_;
}

std::string TextBMFont::getDescriptionDetails() const {
    return trimDetails(Widget::getDescriptionDetails() + " text=\"" + text_ + "\" fnt=" + fntFile_);
}

// ---- TextAtlas ----

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                             const std::string& startChar) {
    TextAtlas* t = create();
    if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
    return t;
}

bool TextAtlas::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                            const std::string& startChar) {
    charMap_ = loadPicture(charMapFile);
    // Negative cell sizes become 0, which keeps the measured size from going negative.
    itemWidth_ = itemWidth > 0 ? itemWidth : 0;
    itemHeight_ = itemHeight > 0 ? itemHeight : 0;
    // Only the first byte is kept, and an empty string falls back to "0".
    startChar_ = startChar.empty() ? "0" : startChar.substr(0, 1);
    // Must come last, because it measures with the cell size set above.
    setString(text);
}

void TextAtlas::setString(const std::string& text) {
    text_ = text;
    if (ignoreSize_) {
        Node::setContentSize(getVirtualRendererSize());
        onSizeChanged();
    }
}

// The text is one row with a cell for each byte: "123" with 16 by 24 cells measures 48 by 24. A
// newline adds no row.
Size TextAtlas::getVirtualRendererSize() const {
    if (text_.empty()) return Size::ZERO;
    return Size(float(itemWidth_) * float(text_.size()), float(itemHeight_));
}

// The loaded picture is copied with the cell layout, so a clone needs no call to setProperty().
void TextAtlas::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const TextAtlas*>(&other);
    text_ = o->text_;
    charMap_ = o->charMap_;
    itemWidth_ = o->itemWidth_;
    itemHeight_ = o->itemHeight_;
    startChar_ = o->startChar_;
}

std::string TextAtlas::getDescriptionDetails() const {
    return trimDetails(Widget::getDescriptionDetails() + " text=\"" + text_ + "\" charMap=" + charMap_.name);
}

} // namespace ui
} // namespace eng
