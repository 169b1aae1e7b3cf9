/*
 * Runs a text field whose typing comes from a keyboard or from code playing one. A tap ends in
 * openKeyboard, which registers the box as the text input target; typed text then passes through
 * filterTyped and setTypedText, and closeKeyboard unregisters it. The delegate is told at each
 * stage. Since a delegate may drop the box during a call, the editing methods hold a reference to
 * it until they return.
 */
#include "platform/ui/EditBox.h"

#include <cctype>
#include <sstream>

namespace eng {
namespace ui {

EditBox* EditBox::create(const Size& size, Scale9Sprite* normal, Scale9Sprite* pressed, Scale9Sprite* disabled) {
    EditBox* e = create();
    if (!e) return nullptr;
    e->initWithSizeAndBackgroundSprite(size, normal);
    e->pressedBackground_ = pressed;
    e->disabledBackground_ = disabled;
    return e;
}

EditBox* EditBox::create(const Size& size, const std::string& file, TextureResType type) {
    Scale9Sprite* bg = type == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(file)
                                                     : Scale9Sprite::create(file);
    return create(size, bg);
}

bool EditBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool EditBox::initWithSizeAndBackgroundSprite(const Size& size, Scale9Sprite* normal) {
    background_ = normal;
    if (background_) {
        background_->setContentSize(size);
        background_->setAnchorPoint(Vec2::ZERO);
    }
    setContentSize(size);
    return true;
}

void EditBox::setContentSize(const Size& size) {
    Widget::setContentSize(size);
    // Reads contentSize_ rather than the argument, so the background follows the size the base
    // class actually stored.
    if (background_) background_->setContentSize(contentSize_);
}

std::string EditBox::getDisplayedText() const {
    if (text_.empty()) return placeholder_;
    if (!isPassword()) return text_;
    // Counts code points, not bytes, so a two-byte "é" gives one star.
    return std::string(utf8Length(text_), '*');
}

std::string EditBox::filterTyped(const std::string& typed, size_t already) const {
    std::string out;
    bool hasPoint = text_.find('.') != std::string::npos;
    size_t count = already;
    for (const std::string& cp : utf8Split(typed)) {
        // Counts text already there plus what was accepted. With "1.5" present in DECIMAL mode,
        // typing "2.7" yields "27", as the second point is dropped; with a maximum of 4 it yields
        // just "2".
        if (maxLength_ > 0 && count >= size_t(maxLength_)) break;
        unsigned char c = static_cast<unsigned char>(cp[0]);
        // The one-byte check keeps multi-byte characters away from isdigit, which needs an
        // unsigned char value.
        bool digit = cp.size() == 1 && std::isdigit(c);
        // Rejected characters do not advance count, so "x-5" typed into an empty NUMERIC box still
        // gives "-5".
        bool first = count == 0;
        bool ok = true;
        switch (inputMode_) {
        case InputMode::NUMERIC: ok = digit || (first && cp == "-"); break;
        case InputMode::NUMBER_PAD: ok = digit; break;
        case InputMode::DECIMAL:
            ok = digit || (first && cp == "-") || (cp == "." && !hasPoint);
            if (cp == ".") hasPoint = true;
            break;
        case InputMode::PHONE_NUMBER: ok = digit || (cp.size() == 1 && std::string("+*#()- ").find(char(c)) != std::string::npos); break;
        case InputMode::ANY: ok = true; break;
        // Covers SINGLE_LINE, EMAIL_ADDRESS and URL; the last two get no check of their format.
        default: ok = cp != "\n" && cp != "\r"; break;
        }
        if (!ok) continue;
        out += cp;
        ++count;
    }
    return out;
}

// The input target is a pointer to this box, so it has to be withdrawn before the object goes.
EditBox::~EditBox() { releaseTextInputTarget(this); }

void EditBox::openKeyboard() {
    if (editing_) return;
    RefPtr<Widget> keep(this);
    // Set before the delegate is called, so a nested openKeyboard returns at once.
    editing_ = true;
    setTextInputTarget(this);
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::setTypedText(const std::string& text) {
    // Input that was filtered away entirely ends here without an event.
    if (text == text_) return;
    text_ = text;
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::insertText(const std::string& typed) {
    RefPtr<Widget> keep(this);
    std::string add = filterTyped(typed, utf8Length(text_));
    setTypedText(text_ + add);
}

void EditBox::replaceTypedText(const std::string& typed) {
    RefPtr<Widget> keep(this);
    std::string saved = text_;
    text_.clear(); // the filter looks at what is there (a decimal point)
    std::string next = filterTyped(typed, 0);
    // Puts the old text back so that setTypedText compares against it. Otherwise replacing "12"
    // with "12" would report a change, and replacing it with nothing would not.
    text_ = saved;
    setTypedText(next);
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    RefPtr<Widget> keep(this);
    auto cps = utf8Split(text_);
    // Removes a whole code point, so the text stays valid UTF-8.
    cps.pop_back();
    std::string s;
    for (auto& c : cps) s += c;
    setTypedText(s);
}

void EditBox::closeKeyboard(bool withReturnKey) {
    if (!editing_) return;
    RefPtr<Widget> keep(this);
    editing_ = false;
    releaseTextInputTarget(this);
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // The delegate is tested again because editBoxEditingDidEnd may have cleared it.
    if (withReturnKey && delegate_) delegate_->editBoxReturn(this);
}

void EditBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    openKeyboard();
}

void EditBox::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const EditBox*>(&other);
    // Each box gets its own sprite copies, while the delegate pointer is shared. editing_ is not
    // copied, so a clone starts with its keyboard closed.
    if (o->background_) background_ = static_cast<Scale9Sprite*>(o->background_->clone());
    if (o->pressedBackground_) pressedBackground_ = static_cast<Scale9Sprite*>(o->pressedBackground_->clone());
    if (o->disabledBackground_) disabledBackground_ = static_cast<Scale9Sprite*>(o->disabledBackground_->clone());
    delegate_ = o->delegate_;
    text_ = o->text_;
    placeholder_ = o->placeholder_;
    font_ = o->font_;
    placeholderFont_ = o->placeholderFont_;
    fontColor_ = o->fontColor_;
    placeholderColor_ = o->placeholderColor_;
    fontColorSet_ = o->fontColorSet_;
    placeholderColorSet_ = o->placeholderColorSet_;
    hAlign_ = o->hAlign_;
    inputMode_ = o->inputMode_;
    inputFlag_ = o->inputFlag_;
    returnType_ = o->returnType_;
    maxLength_ = o->maxLength_;
}

std::string EditBox::getDescriptionDetails() const {
    std::ostringstream os;
    // Password text appears as stars here too, which keeps it out of descriptions.
    os << Widget::getDescriptionDetails() << " text=\"" << (isPassword() ? getDisplayedText() : text_) << "\"";
    if (!placeholder_.empty()) os << " placeholder=\"" << placeholder_ << "\"";
    if (maxLength_ > 0) os << " max=" << maxLength_;
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
