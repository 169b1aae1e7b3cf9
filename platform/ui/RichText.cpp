/*
 * Lays a list of elements out as lines of positioned runs and sizes the widget to match. Changes
 * to the list, the size or the size mode lead to formatText, which starts afresh from elements_:
 * it fills lines from left to right, then walks them from the top down to give the runs their y.
 * Runs name their element by index, so runs_ fits only the list it was built from. The measured
 * size stays in natural_.
 */
#include "platform/ui/RichText.h"

#include <algorithm>
#include <new>

namespace eng {
namespace ui {

namespace {
template <class T>
T* makeElement() {
    // A failed allocation gives null instead of throwing, and the create functions pass that null
    // on. The element comes back autoreleased, so whoever keeps it needs a reference of their own,
    // as elements_ has through RefPtr.
    T* e = new (std::nothrow) T();
    if (e) e->autorelease();
    return e;
}
} // namespace

RichElementText* RichElementText::create(int tag, const Color3B& color, uint8_t opacity, const std::string& text,
                                         const std::string& fontName, float fontSize) {
    auto* e = makeElement<RichElementText>();
    if (!e) return nullptr;
    e->initBase(tag, color, opacity);
    e->text_ = text;
    e->style_ = {fontName, fontSize};
    return e;
}

RichElementImage* RichElementImage::create(int tag, const Color3B& color, uint8_t opacity, const std::string& file,
                                           TextureResType type) {
    auto* e = makeElement<RichElementImage>();
    if (!e) return nullptr;
    e->initBase(tag, color, opacity);
    // The picture is resolved once, here; later layouts reuse its size. A missing picture has size
    // ZERO and takes no room in its line.
    e->picture_ = loadPicture(file, type);
    return e;
}

RichElementCustomNode* RichElementCustomNode::create(int tag, const Color3B& color, uint8_t opacity, Node* node) {
    auto* e = makeElement<RichElementCustomNode>();
    if (!e) return nullptr;
    e->initBase(tag, color, opacity);
    // The node is kept alive but not attached as a child; formatText only reads its content size,
    // so a later resize of the node shows at the next layout.
    e->node_ = node;
    return e;
}

RichElementNewLine* RichElementNewLine::create(int tag, const Color3B& color, uint8_t opacity) {
    auto* e = makeElement<RichElementNewLine>();
    if (e) e->initBase(tag, color, opacity);
    return e;
}

bool RichText::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    return true;
}

void RichText::pushBackElement(RichElement* e) {
    if (!e) return;
    elements_.emplace_back(e);
    formatText();
}

void RichText::insertElement(RichElement* e, int index) {
    if (!e) return;
    // Out-of-range positions are pulled in: with two elements, -3 inserts at the front and 9
    // appends.
    index = std::max(0, std::min(index, int(elements_.size())));
    elements_.insert(elements_.begin() + index, RefPtr<RichElement>(e));
    formatText();
}

void RichText::removeElement(int index) {
    if (index < 0 || index >= int(elements_.size())) return;
    elements_.erase(elements_.begin() + index);
    formatText();
}

void RichText::removeElement(RichElement* e) {
    // Compares by pointer and removes the first match only, so an element added twice stays in the
    // list once.
    auto it = std::find(elements_.begin(), elements_.end(), RefPtr<RichElement>(e));
    if (it == elements_.end()) return;
    elements_.erase(it);
    formatText();
}

void RichText::ignoreContentAdaptWithSize(bool ignore) {
    Widget::ignoreContentAdaptWithSize(ignore);
    formatText();
}

void RichText::onSizeChanged() {
    Widget::onSizeChanged();
    // formatText sets the content size itself; without this check that could start a second layout
    // inside the first.
    if (!formatting_) formatText();
}

void RichText::formatText() {
    formatting_ = true;
    // Zero turns wrapping off, so only explicit line breaks start new lines.
    float maxWidth = ignoreSize_ ? 0.f : customSize_.width;
    struct Line {
        std::vector<Run> runs;
        float width = 0.f, height = 0.f;
    };
    std::vector<Line> lines(1);
    auto place = [&](Run run, float w, float h) {
        // A line that is still empty takes the item whatever its width, so an item wider than
        // maxWidth overflows instead of wrapping forever.
        if (maxWidth > 0 && lines.back().width > 0 && lines.back().width + w > maxWidth) lines.emplace_back();
        run.rect = Rect(lines.back().width, 0, w, h);
        lines.back().width += w;
        lines.back().height = std::max(lines.back().height, h);
        lines.back().runs.push_back(std::move(run));
    };
    for (size_t i = 0; i < elements_.size(); ++i) {
        RichElement* e = elements_[i].get();
        switch (e->getType()) {
        case RichElement::Type::TEXT: {
            auto* t = static_cast<RichElementText*>(e);
            const TextStyle& st = t->getStyle();
            float h = lineHeight(st);
            std::string piece;
            auto flush = [&]() {
                if (piece.empty()) return;
                place(Run{i, piece, Rect()}, measureLineWidth(piece, st), h);
                piece.clear();
            };
            for (const std::string& cp : utf8Split(t->getText())) {
                if (cp == "\n") {
                    flush();
                    // A line ended by "\n" gets the font's height even without text, so blank
                    // lines inside a text keep their room.
                    lines.back().height = std::max(lines.back().height, h);
                    lines.emplace_back();
                    continue;
                }
                float room = maxWidth - lines.back().width;
                // The piece is measured as a whole with the next character. With a width of 100,
                // 40 already used and characters 10 wide, room is 60: the seventh makes 70, so six
                // are placed and it opens the next line.
                if (maxWidth > 0 && !piece.empty() && measureLineWidth(piece + cp, st) > room) {
                    flush();
                    lines.emplace_back();
                }
                piece += cp;
            }
            flush();
            break;
        }
        case RichElement::Type::IMAGE: {
            Size s = static_cast<RichElementImage*>(e)->getPicture().size;
            place(Run{i, "", Rect()}, s.width, s.height);
            break;
        }
        case RichElement::Type::CUSTOM: {
            Node* n = static_cast<RichElementCustomNode*>(e)->getNode();
            Size s = n ? n->getContentSize() : Size::ZERO;
            place(Run{i, "", Rect()}, s.width, s.height);
            break;
        }
        case RichElement::Type::NEWLINE:
            // Unlike "\n" in a text, this adds no height: a line left empty between two such
            // elements counts only its vertical space.
            lines.emplace_back();
            break;
        }
    }
    float total = 0.f, widest = 0.f;
    for (size_t k = 0; k < lines.size(); ++k) {
        total += lines[k].height + (k > 0 ? verticalSpace_ : 0.f);
        widest = std::max(widest, lines[k].width);
    }
    natural_ = Size(widest, total);
    float height = ignoreSize_ || customSize_.height <= 0 ? total : customSize_.height;
    runs_.clear();
    float top = height;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) top -= verticalSpace_;
        float base = top - lines[k].height;
        for (Run& r : lines[k].runs) {
            r.rect.origin.y = base;
            runs_.push_back(r);
        }
        top = base;
    }
    // Goes through Node to set the result without touching customSize_. With both sides fixed, the
    // content size is left alone.
    if (ignoreSize_) Node::setContentSize(natural_);
    else if (customSize_.height <= 0) Node::setContentSize(Size(customSize_.width, total));
    formatting_ = false;
}

std::string RichText::getPlainText() const {
    std::string s;
    for (auto& e : elements_) {
        // Pictures and custom nodes add nothing: "Hi", a picture, a new line and "you" give
        // "Hi\nyou".
        if (e->getType() == RichElement::Type::TEXT) s += static_cast<RichElementText*>(e.get())->getText();
        else if (e->getType() == RichElement::Type::NEWLINE) s += "\n";
    }
    return s;
}

void RichText::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const RichText*>(&other);
    // The copy shares the element objects with the original; only the list is its own. The runs
    // are rebuilt below rather than copied.
    elements_ = o->elements_;
    verticalSpace_ = o->verticalSpace_;
    formatText();
}

std::string RichText::getDescriptionDetails() const {
    return trimDetails(Widget::getDescriptionDetails() + " text=\"" + getPlainText() + "\"");
}

} // namespace ui
} // namespace eng
