/*
 * Builds text nodes and keeps their content size in step with text, font and wrap limits. The
 * factories fill in a new label's fields and finish with setString, which stores the text and runs
 * relayout. That asks one process-wide measurer for the size, or estimateSize while none is
 * installed. The two line-break predicates at the end stand apart from the class and hold no
 * state.
 */
#include "platform/engine/Label.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace eng {

namespace {
// Allocated once and never freed, so it outlives other statics during shutdown. It starts as an
// empty function, which relayout tests for.
Label::Measurer& measurer() {
    static auto* m = new Label::Measurer();
    return *m;
}

template <class F>
Label* make(F&& fn) {
    auto* l = new (std::nothrow) Label();
    if (l && l->init()) {
        // Runs after init, so the values set by fn replace the defaults given there.
        fn(l);
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}
} // namespace

Label* Label::create() { return make([](Label*) {}); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float size, const Size& dim,
                                   TextHAlignment h, TextVAlignment v) {
    // Fields are written directly because several setters run relayout; the closing setString
    // measures once with everything in place.
    return make([&](Label* l) {
        l->kind_ = Kind::SYSTEM;
        l->font_ = font;
        l->fontSize_ = size;
        l->dimensions_ = dim;
        l->hAlign_ = h;
        l->vAlign_ = v;
        l->setString(text);
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float size, const Size& dim,
                            TextHAlignment h, TextVAlignment v) {
    return make([&](Label* l) {
        l->kind_ = Kind::TTF;
        l->font_ = fontFile;
        l->fontSize_ = size;
        l->dimensions_ = dim;
        l->hAlign_ = h;
        l->vAlign_ = v;
        l->setString(text);
    });
}

Label* Label::createWithTTF(const TTFConfig& c, const std::string& text, TextHAlignment h, int maxLineWidth) {
    return make([&](Label* l) {
        l->kind_ = Kind::TTF;
        l->font_ = c.fontFilePath;
        l->fontSize_ = c.fontSize;
        l->hAlign_ = h;
        l->maxLineWidth_ = static_cast<float>(maxLineWidth);
        l->setString(text);
    });
}

Label* Label::createWithBMFont(const std::string& fnt, const std::string& text, TextHAlignment h, int maxLineWidth) {
    return make([&](Label* l) {
        l->kind_ = Kind::BMFONT;
        l->font_ = fnt;
        l->hAlign_ = h;
        l->maxLineWidth_ = static_cast<float>(maxLineWidth);
        l->setString(text);
    });
}

bool Label::init() {
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    cascadeOpacity_ = true;
    return true;
}

void Label::setString(const std::string& text) {
    text_ = text;
    relayout();
}

void Label::setTTFConfig(const TTFConfig& c) {
    kind_ = Kind::TTF;
    font_ = c.fontFilePath;
    fontSize_ = c.fontSize;
    relayout();
}

// Applies to later measurements; existing labels keep their size until something calls relayout on
// them.
void Label::setMeasurer(Measurer m) { measurer() = std::move(m); }

Size Label::estimateSize(const Label& l) {
    const float size = l.fontSize_ > 0 ? l.fontSize_ : 12.f;
    // A fixed width wins over maxLineWidth_; when neither is above 0, only newlines break the
    // text.
    float wrap = l.dimensions_.width > 0 ? l.dimensions_.width : l.maxLineWidth_;
    float widest = 0, line = 0;
    int lines = l.text_.empty() ? 0 : 1;
    const std::string& s = l.text_;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the UTF-8 length: 0xE4 >> 4 is 14, so 3 bytes pass as one glyph. A
        // stray continuation byte counts as one half-width glyph, and a cut-off last sequence just
        // ends the loop.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        i += len;
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0;
            lines++;
            continue;
        }
        float w = len == 1 ? size * 0.5f : size;
        // With size 20 and a wrap of 25, "abc" puts a and b at 10 each on one line; c would reach
        // 30, so it opens a second. The line > 0 test keeps a glyph wider than the limit from
        // leaving an empty line before it.
        if (wrap > 0 && line + w > wrap && line > 0) {
            widest = std::max(widest, line);
            line = 0;
            lines++;
        }
        line += w;
    }
    widest = std::max(widest, line);
    Size out(std::ceil(widest), std::ceil(lines * size * 1.2f));
    if (l.dimensions_.width > 0) out.width = l.dimensions_.width;
    if (l.dimensions_.height > 0) out.height = l.dimensions_.height;
    return out;
}

void Label::relayout() {
    const auto& m = measurer();
    setContentSize(m ? m(*this) : estimateSize(*this));
}

std::string Label::getDescriptionDetails() const {
    std::ostringstream os;
    os << "text=\"" << text_ << "\" font=" << (font_.empty() ? "default" : font_) << " size=" << fontSize_;
    if (color_ != Color3B::WHITE)
        os << " color=" << int(color_.r) << "," << int(color_.g) << "," << int(color_.b);
    return os.str();
}

// The static_cast needs other to be a Label. No relayout follows, because Node's part already
// copies the content size.
void Label::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* l = static_cast<const Label*>(&other);
    kind_ = l->kind_;
    text_ = l->text_;
    font_ = l->font_;
    fontSize_ = l->fontSize_;
    dimensions_ = l->dimensions_;
    maxLineWidth_ = l->maxLineWidth_;
    hAlign_ = l->hAlign_;
    vAlign_ = l->vAlign_;
    textColor_ = l->textColor_;
    outlineColor_ = l->outlineColor_;
    shadowColor_ = l->shadowColor_;
    outlineSize_ = l->outlineSize_;
    shadow_ = l->shadow_;
    lineBreakWithoutSpace_ = l->lineBreakWithoutSpace_;
}

// A break between two code points needs both predicates: mayEndLine for the left one and
// mayStartLine for the right one.
bool mayStartLine(char32_t cp) {
    switch (cp) {
    case U'。': case U'，': case U'、': case U'；': case U'：': case U'？': case U'！': case U'）': case U'」':
    case U'』': case U'】': case U'》': case U'〉': case U'…': case U'〕': case U'〗': case U'］': case U'｝':
    case U'．': case U'％': case U'’': case U'”': case U'·':
    case U',': case U'.': case U';': case U':': case U'?': case U'!': case U')': case U']': case U'}': case U'%':
        return false;
    default: return true;
    }
}

bool mayEndLine(char32_t cp) {
    switch (cp) {
    case U'（': case U'「': case U'『': case U'【': case U'《': case U'〈': case U'〔': case U'〖': case U'［':
    case U'｛': case U'‘': case U'“': case U'(': case U'[': case U'{':
        return false;
    default: return true;
    }
}

} // namespace eng
