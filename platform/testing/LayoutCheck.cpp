#include "platform/testing/LayoutCheck.h"

#include <cxxabi.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ExtScrollView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PageView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace eng {

namespace {

// Points a text or widget may lean over an edge before it counts: rounding, and the font's side bearings.
constexpr float kSlack = 2.f;

struct Box {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    bool empty() const { return !(x1 > x0 && y1 > y0); }
    Box cut(const Box& o) const {
        return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // Whether this box spreads over all of `o`, within the slack.
    bool holds(const Box& o, float slack) const {
        return x0 <= o.x0 + slack && y0 <= o.y0 + slack && x1 >= o.x1 - slack && y1 >= o.y1 - slack;
    }
    bool overlaps(const Box& o, float slack) const {
        Box c = cut(o);
        return c.x1 - c.x0 > slack && c.y1 - c.y0 > slack;
    }
};

const Box kNoClip{-1e9f, -1e9f, 1e9f, 1e9f};

// A rectangle of a node's space as the axis-aligned box it covers in the window.
Box worldBox(const Node* n, float x, float y, float w, float h) {
    AffineTransform t = n->getNodeToWorldTransform();
    Vec2 c[4] = {t.apply(Vec2(x, y)), t.apply(Vec2(x + w, y)), t.apply(Vec2(x, y + h)), t.apply(Vec2(x + w, y + h))};
    Box b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (const Vec2& p : c) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

Box contentBox(const Node* n) {
    const Size& cs = n->getContentSize();
    return worldBox(n, 0.f, 0.f, cs.width, cs.height);
}

bool sized(const Node* n) { return n->getContentSize().width > 0.f && n->getContentSize().height > 0.f; }

std::string cxxTypeName(const Node* n) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(typeid(*n).name(), nullptr, nullptr, &status),
                                             std::free);
    std::string name = status == 0 && d ? d.get() : typeid(*n).name();
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string segmentOf(const Node* n) { return n->getName().empty() ? "@" + cxxTypeName(n) : n->getName(); }

// The segment of each child, "[i]" added where siblings share one.
std::vector<std::string> childSegments(const Node* parent) {
    const auto& kids = parent->getChildren();
    std::vector<std::string> segs;
    std::map<std::string, int> count, seen;
    for (const Node* k : kids) segs.push_back(segmentOf(k));
    for (const auto& s : segs) ++count[s];
    for (auto& s : segs)
        if (count[s] > 1) s += "[" + std::to_string(seen[s]++) + "]";
    return segs;
}

bool isWindow(const Node* n) {
    // The layer a scroll view moves is its content, not a window of its own.
    const bool content = n->getParent() && dynamic_cast<const ext::ScrollView*>(n->getParent());
    return dynamic_cast<const Layer*>(n) && !dynamic_cast<const Menu*>(n) && !dynamic_cast<const ext::ScrollView*>(n) &&
           !dynamic_cast<const Scene*>(n) && !content;
}

// The widgets a text is measured against: buttons, panels and rows, frames, windows.
bool isContainer(const Node* n) {
    if (!sized(n)) return false;
    return dynamic_cast<const ui::Button*>(n) || dynamic_cast<const ui::Layout*>(n) ||
           dynamic_cast<const ui::ImageView*>(n) || dynamic_cast<const ui::Scale9Sprite*>(n) ||
           dynamic_cast<const Sprite*>(n) || isWindow(n);
}

bool isTextWidget(const Node* n) {
    return dynamic_cast<const ui::Text*>(n) || dynamic_cast<const ui::TextField*>(n) ||
           dynamic_cast<const ui::RichText*>(n) || dynamic_cast<const ui::TextBMFont*>(n) ||
           dynamic_cast<const ui::TextAtlas*>(n);
}

// A panel without colour or picture only groups its children: nothing of it is seen.
bool drawsItself(const Node* n) {
    auto* l = dynamic_cast<const ui::Layout*>(n);
    return !l || l->getBackGroundColorType() != ui::Layout::BackGroundColorType::NONE ||
           !l->getBackGroundImage().empty();
}

// Content that scrolls: what lies in it moves under what lies outside it by design.
bool isScroller(const Node* n) {
    return dynamic_cast<const ui::ScrollView*>(n) || dynamic_cast<const ui::PageView*>(n) ||
           dynamic_cast<const ext::ScrollView*>(n);
}

bool isButton(const Node* n) {
    return dynamic_cast<const ui::Button*>(n) || dynamic_cast<const MenuItemSprite*>(n);
}

template <class H>
render::HAlign toH(H a) {
    return a == H::CENTER ? render::HAlign::CENTER : a == H::RIGHT ? render::HAlign::RIGHT : render::HAlign::LEFT;
}
template <class V>
render::VAlign toV(V a) {
    return a == V::CENTER ? render::VAlign::CENTER : a == V::BOTTOM ? render::VAlign::BOTTOM : render::VAlign::TOP;
}

// Where a text lies in its node's space (y up), as the drawers place it; `boxed` when it is laid out in the
// rectangle (bx, by, bw, bh) rather than taking its own size about the node's anchor.
struct TextPlace {
    bool ok = false;
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
};

TextPlace placeText(const Node* n, const std::string& text, render::TextStyle st, bool boxed, float bx, float by,
                    const std::string& fnt = "") {
    TextPlace out;
    if (text.empty()) return out;
    const Size& cs = n->getContentSize();
    if (!boxed) st.boxWidth = st.boxHeight = 0.f;
    render::TextExtent e;
    bool bitmap = !fnt.empty() && render::layoutBitmapText(text, fnt, st, &e);
    if (!bitmap) {
        if (!fnt.empty()) {
            // Without its bitmap font the text shows in the default font at the node's height.
            st.font.clear();
            st.size = cs.height > 0.f ? std::max(8.f, cs.height / 1.25f) : 20.f;
        }
        if (!render::layoutText(text, st, &e)) return out;
    }
    float x = bx + e.x, yTop = e.y;
    if (!boxed) {
        Vec2 a = n->getAnchorPoint();
        x = a.x * (cs.width - e.boxWidth) + e.x;
        by = a.y * (cs.height - e.boxHeight);
    }
    float h = e.height;
    // Glyphs fill the em square of each line, not the leading above and below it.
    float lead = !bitmap && e.lineHeight > st.size ? (e.lineHeight - st.size) / 2.f : 0.f;
    out.ok = e.width > 0.f && h > 0.f;
    out.x = x;
    out.w = e.width;
    out.y = by + e.boxHeight - yTop - h + lead;
    out.h = std::max(0.f, h - 2.f * lead);
    return out;
}

struct TextItem {
    const Node* node = nullptr;
    std::string path;
    Box extent;         // clipped
    bool hasOwn = false;
    Box own;            // clipped
    const Node* container = nullptr;
    std::string containerPath;
    Box containerBox;   // clipped
    const Node* window = nullptr;
    const Node* scroller = nullptr;
    int order = 0;      // in drawing order
    Vec2 anchor;        // its anchor point in the window
};

struct BoxItem {
    const Node* node;
    std::string path;
    Box box;
    const Node* window;
    const Node* scroller;
    int order = 0;
    bool background = false; // a panel's picture drawn at its own size, not the panel's box
};

// A widget that clips what it holds; `scrolls` when what it holds is bigger and moves under it.
struct Clipper {
    const Node* node;
    std::string path;
    Box box;
    bool scrolls;
};

// A widget cut by a clip: its whole box, and the clips it sits in.
struct CutItem {
    const Node* node;
    std::string path;
    Box whole;
    std::vector<Clipper> clippers;
};

// A widget texts are measured against, its box cut to what is shown of it.
struct Container {
    const Node* node;
    const std::string* path;
    Box whole, shown;
};

struct Walk {
    Box screen;
    std::vector<Container> containers; // the walk's ancestors, outermost first
    std::vector<LayoutFinding> placeholders;
    std::vector<TextItem> texts;
    std::vector<BoxItem> buttons;
    std::vector<BoxItem> widgets;
    std::vector<BoxItem> pictures;    // what draws a picture or a colour
    std::vector<BoxItem> closes;      // close buttons
    std::vector<LayoutFinding> untitled;
    std::vector<CutItem> cuts;
    int order = 0;
    int catcher = -1; // the last item taking every touch on the screen: a modal box's
    std::map<const Node*, int> orderOf;
};

struct Context {
    Box clip = kNoClip;
    const Node* window = nullptr;
    const Node* scroller = nullptr;
    std::vector<Clipper> clippers; // outermost first
};

bool missing(const ui::Picture& p) {
    return !p.empty() && (!p.found() || !render::SceneRenderer::picture(p.fullPath));
}

void notePicture(Walk& w, const std::string& path, const ui::Picture& p) {
    if (missing(p)) w.placeholders.push_back(LayoutFinding{LayoutProblem::PLACEHOLDER, {path}, p.name});
}

void findPlaceholders(const Node* n, const std::string& path, Walk& w) {
    if (auto* s = dynamic_cast<const Sprite*>(n)) {
        const std::string& file = s->getFileName();
        if (!file.empty() && (!s->getTexture() || !render::SceneRenderer::picture(file)))
            w.placeholders.push_back(LayoutFinding{LayoutProblem::PLACEHOLDER, {path}, file});
        return;
    }
    if (auto* b = dynamic_cast<const ui::Button*>(n)) {
        notePicture(w, path, b->getDisplayedPicture());
    } else if (auto* v = dynamic_cast<const ui::ImageView*>(n)) {
        notePicture(w, path, v->getPicture());
    } else if (auto* l = dynamic_cast<const ui::Layout*>(n)) {
        notePicture(w, path, l->getBackGroundImage());
    } else if (auto* c = dynamic_cast<const ui::CheckBox*>(n)) {
        notePicture(w, path, c->getDisplayedBackGround());
        if (const ui::Picture* cross = c->getDisplayedCross()) notePicture(w, path, *cross);
    } else if (auto* sl = dynamic_cast<const ui::Slider*>(n)) {
        notePicture(w, path, sl->getBarPicture());
        if (sl->getPercent() > 0) notePicture(w, path, sl->getProgressBarPicture());
        notePicture(w, path, sl->getBallNormalPicture());
    } else if (auto* lb = dynamic_cast<const ui::LoadingBar*>(n)) {
        if (lb->getPercent() > 0) notePicture(w, path, lb->getPicture());
    } else if (auto* s9 = dynamic_cast<const ui::Scale9Sprite*>(n)) {
        notePicture(w, path, s9->getPicture());
    } else if (auto* e = dynamic_cast<const ui::EditBox*>(n)) {
        if (const ui::Scale9Sprite* bg = e->getBackground())
            if (bg->isVisible()) notePicture(w, path, bg->getPicture());
    } else if (auto* r = dynamic_cast<const ui::RichText*>(n)) {
        for (const auto& el : r->getElements())
            if (auto* im = dynamic_cast<const ui::RichElementImage*>(el.get())) notePicture(w, path, im->getPicture());
    }
}

render::TextStyle styleOf(const ui::TextStyle& s) {
    render::TextStyle st;
    st.font = s.fontName;
    st.size = s.fontSize;
    return st;
}

// The text a node draws, placed in its space, and whether it has a box of its own (x, y, w, h).
bool textOf(const Node* n, TextPlace* at, bool* hasOwn, Rect* own) {
    const Size& cs = n->getContentSize();
    *hasOwn = false;
    if (auto* l = dynamic_cast<const Label*>(n)) {
        render::TextStyle st;
        st.hAlign = toH(l->getHorizontalAlignment());
        st.vAlign = toV(l->getVerticalAlignment());
        const Size& dim = l->getDimensions();
        st.wrapWidth = dim.width > 0.f ? dim.width : l->getMaxLineWidth();
        bool boxed = dim.width > 0.f || dim.height > 0.f;
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        st.font = l->getFontName();
        st.size = l->getFontSize();
        *at = placeText(n, l->getString(), st, boxed, 0.f, 0.f,
                        l->getKind() == Label::Kind::BMFONT ? l->getFontName() : std::string());
        *hasOwn = boxed;
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return at->ok;
    }
    if (auto* t = dynamic_cast<const ui::Text*>(n)) {
        render::TextStyle st = styleOf(t->getTextStyle());
        bool boxed = t->getTextAreaSize().width > 0.f || t->getTextAreaSize().height > 0.f;
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        st.hAlign = toH(t->getTextHorizontalAlignment());
        st.vAlign = toV(t->getTextVerticalAlignment());
        if (t->getTextAreaSize().width > 0.f) st.wrapWidth = t->getTextAreaSize().width;
        *at = placeText(n, t->getString(), st, boxed, 0.f, 0.f);
        *hasOwn = boxed;
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return at->ok;
    }
    if (auto* b = dynamic_cast<const ui::Button*>(n)) {
        render::TextStyle st;
        st.font = b->getTitleFontName();
        st.size = b->getTitleFontSize();
        st.hAlign = toH(b->getTitleHAlignment());
        st.vAlign = toV(b->getTitleVAlignment());
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        *at = placeText(n, b->getTitleText(), st, true, 0.f, 0.f);
        *hasOwn = true;
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return at->ok;
    }
    if (auto* e = dynamic_cast<const ui::EditBox*>(n)) {
        const float margin = ui::EditBox::kTextMargin;
        render::TextStyle st = styleOf(e->isShowingPlaceHolder() ? e->getPlaceholderFont() : e->getFont());
        st.boxWidth = std::max(1.f, cs.width - 2.f * margin);
        st.boxHeight = cs.height;
        st.hAlign = toH(e->getTextHorizontalAlignment());
        st.vAlign = render::VAlign::CENTER;
        *at = placeText(n, e->getDisplayedText(), st, true, margin, 0.f);
        *hasOwn = true;
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return at->ok;
    }
    if (auto* f = dynamic_cast<const ui::TextField*>(n)) {
        render::TextStyle st;
        st.font = f->getFontName();
        st.size = f->getFontSize();
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        st.hAlign = toH(f->getTextHorizontalAlignment());
        st.vAlign = toV(f->getTextVerticalAlignment());
        *at = placeText(n, f->getDisplayedText(), st, true, 0.f, 0.f);
        *hasOwn = true;
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return at->ok;
    }
    if (auto* r = dynamic_cast<const ui::RichText*>(n)) {
        bool any = false;
        float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
        for (const auto& run : r->getRuns()) {
            if (run.element >= r->getElements().size() || run.text.empty()) continue;
            if (!dynamic_cast<const ui::RichElementText*>(r->getElements()[run.element].get())) continue;
            const Rect& q = run.rect;
            if (!any) {
                x0 = q.origin.x, y0 = q.origin.y, x1 = q.origin.x + q.size.width, y1 = q.origin.y + q.size.height;
                any = true;
            }
            x0 = std::min(x0, q.origin.x);
            y0 = std::min(y0, q.origin.y);
            x1 = std::max(x1, q.origin.x + q.size.width);
            y1 = std::max(y1, q.origin.y + q.size.height);
        }
        if (!any) return false;
        at->ok = true;
        at->x = x0, at->y = y0, at->w = x1 - x0, at->h = y1 - y0;
        *hasOwn = sized(n);
        *own = Rect(0.f, 0.f, cs.width, cs.height);
        return true;
    }
    if (auto* bm = dynamic_cast<const ui::TextBMFont*>(n)) {
        render::TextStyle st;
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        *at = placeText(n, bm->getString(), st, false, 0.f, 0.f, bm->getFntFile());
        return at->ok;
    }
    return false;
}

std::string baseName(const std::string& file) {
    size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? file : file.substr(slash + 1);
}

// A picture or colour the node draws of its own (not its text).
bool drawsPicture(const Node* n) {
    if (!sized(n)) return false;
    if (auto* s = dynamic_cast<const Sprite*>(n)) return !s->getFileName().empty() || s->getTexture();
    if (auto* v = dynamic_cast<const ui::ImageView*>(n)) return !v->getPicture().empty();
    if (auto* s9 = dynamic_cast<const ui::Scale9Sprite*>(n)) return !s9->getPicture().empty();
    if (dynamic_cast<const ui::ScrollView*>(n) || dynamic_cast<const ui::PageView*>(n)) return false;
    if (auto* l = dynamic_cast<const ui::Layout*>(n)) {
        // A picture at its own size is noted apart; a colour or a stretched picture fills the panel.
        const ui::Picture& bg = l->getBackGroundImage();
        return l->getBackGroundColorType() != ui::Layout::BackGroundColorType::NONE ||
               (!bg.empty() && (l->isBackGroundImageScale9Enabled() || bg.size.width <= 0.f));
    }
    return false;
}

// Whether the content a scroller holds is bigger than its view, so that rows move under its edges.
bool scrollsContent(const Node* n) {
    if (dynamic_cast<const ui::PageView*>(n)) return true;
    if (auto* sv = dynamic_cast<const ui::ScrollView*>(n)) {
        const Size& in = sv->getInnerContainerSize();
        const Size& cs = n->getContentSize();
        return in.width > cs.width + kSlack || in.height > cs.height + kSlack;
    }
    if (auto* ev = dynamic_cast<const ext::ScrollView*>(n)) {
        const Node* c = ev->getContainer();
        if (!c) return false;
        const Size& vs = ev->getViewSize();
        Size in(c->getContentSize().width * c->getScaleX(), c->getContentSize().height * c->getScaleY());
        return in.width > vs.width + kSlack || in.height > vs.height + kSlack;
    }
    return false;
}

// Whether a titled button shows a title: its own, or a text drawn on it.
bool hasTitle(const Node* n) {
    TextPlace at;
    bool hasOwn = false;
    Rect own;
    if (textOf(n, &at, &hasOwn, &own)) return true;
    for (const Node* k : n->getChildren())
        if (k->isVisible() && hasTitle(k)) return true;
    return false;
}

void walk(const Node* n, const std::string& path, Context ctx, Walk& w) {
    if (!n || !n->isVisible()) return;
    if (isWindow(n)) {
        ctx.window = n;
        ctx.scroller = nullptr;
    }
    const bool shown = n->getDisplayedOpacity() > 0;
    const int order = w.order++;
    w.orderOf[n] = order;
    if (shown) {
        findPlaceholders(n, path, w);
        TextPlace at;
        bool hasOwn = false;
        Rect own;
        const bool drawsText = textOf(n, &at, &hasOwn, &own);
        if (drawsText) {
            TextItem t;
            t.node = n;
            t.path = path;
            const Box seen = ctx.clip.cut(w.screen);
            t.extent = worldBox(n, at.x, at.y, at.w, at.h).cut(seen);
            if (!t.extent.empty()) {
                t.hasOwn = hasOwn;
                if (hasOwn)
                    t.own = worldBox(n, own.origin.x, own.origin.y, own.size.width, own.size.height).cut(seen);
                // The nearest one it sits in: a caption placed beside its icon belongs to what holds both.
                Vec2 anchor = n->convertToWorldSpace(Vec2(n->getAnchorPoint().x * n->getContentSize().width,
                                                          n->getAnchorPoint().y * n->getContentSize().height));
                for (auto c = w.containers.rbegin(); c != w.containers.rend(); ++c) {
                    if (c->node == n) continue;
                    // A caption on an edge (a city's name on its picture's top) only touches the box.
                    if (anchor.x <= c->whole.x0 + kSlack || anchor.x >= c->whole.x1 - kSlack ||
                        anchor.y <= c->whole.y0 + kSlack || anchor.y >= c->whole.y1 - kSlack)
                        continue;
                    t.container = c->node;
                    t.containerPath = *c->path;
                    t.containerBox = c->shown.cut(w.screen);
                    break;
                }
                t.window = ctx.window;
                t.scroller = ctx.scroller;
                t.order = order;
                t.anchor = anchor;
                w.texts.push_back(std::move(t));
            }
        }
        if (sized(n) && isButton(n)) {
            Box b = contentBox(n).cut(ctx.clip);
            if (!b.empty()) {
                w.buttons.push_back(BoxItem{n, path, b, ctx.window, ctx.scroller, order});
                if (auto* bt = dynamic_cast<const ui::Button*>(n)) {
                    const std::string& file = bt->getDisplayedPicture().name;
                    if (isClosePicture(file) && b.overlaps(w.screen, kSlack)) w.closes.push_back(w.buttons.back());
                    if (isTitledButtonPicture(file) && !hasTitle(n))
                        w.untitled.push_back(LayoutFinding{LayoutProblem::UNTITLED, {path}, baseName(file)});
                }
            }
        }
        if (dynamic_cast<const MenuItem*>(n) && sized(n)) {
            if (contentBox(n).holds(w.screen, kSlack)) w.catcher = std::max(w.catcher, order);
        }
        if (drawsPicture(n)) {
            Box b = contentBox(n).cut(ctx.clip);
            if (!b.empty()) w.pictures.push_back(BoxItem{n, path, b, ctx.window, ctx.scroller, order});
        }
        // A panel's picture drawn at its own size, centred: a row's frame narrower than its row.
        if (auto* l = dynamic_cast<const ui::Layout*>(n)) {
            const ui::Picture& bg = l->getBackGroundImage();
            if (!bg.empty() && !l->isBackGroundImageScale9Enabled() && bg.size.width > 0.f && sized(n)) {
                const Size& cs = n->getContentSize();
                Box b = worldBox(n, (cs.width - bg.size.width) / 2.f, (cs.height - bg.size.height) / 2.f, bg.size.width,
                                 bg.size.height)
                            .cut(ctx.clip);
                if (!b.empty()) w.pictures.push_back(BoxItem{n, path, b, ctx.window, ctx.scroller, order, true});
            }
        }
        // A text widget is where its text is drawn (its size may be an estimate); an empty one shows nothing.
        const bool textWidget = isTextWidget(n);
        if (dynamic_cast<const ui::Widget*>(n) && (textWidget ? drawsText : sized(n) && drawsItself(n))) {
            const Box whole = textWidget ? worldBox(n, at.x, at.y, at.w, at.h) : contentBox(n);
            Box b = whole.cut(ctx.clip);
            if (!b.empty()) {
                w.widgets.push_back(BoxItem{n, path, b, ctx.window, ctx.scroller, order});
                if (!ctx.clippers.empty()) w.cuts.push_back(CutItem{n, path, whole, ctx.clippers});
            }
        }
    }
    // What the children are clipped to and measured against.
    auto clipTo = [&](const Box& b) {
        ctx.clip = ctx.clip.cut(b);
        ctx.clippers.push_back(Clipper{n, path, b, scrollsContent(n)});
    };
    if (auto* wd = dynamic_cast<const ui::Widget*>(n)) {
        if (wd->clipsChildren()) clipTo(contentBox(n));
    } else if (auto* sv = dynamic_cast<const ext::ScrollView*>(n)) {
        if (sv->isClippingToBounds())
            clipTo(worldBox(n, 0.f, 0.f, sv->getViewSize().width, sv->getViewSize().height));
    } else if (auto* cn = dynamic_cast<const ClippingNode*>(n)) {
        const Node* st = cn->getStencil();
        if (st && !cn->isInverted() && sized(st)) clipTo(contentBox(st));
    }
    if (ctx.clip.empty()) return;
    if (isScroller(n)) ctx.scroller = n;
    const bool holds = isContainer(n);
    if (holds) {
        Box whole = contentBox(n);
        w.containers.push_back(Container{n, &path, whole, whole.cut(ctx.clip)});
    }
    std::vector<std::string> segs = childSegments(n);
    const auto& kids = n->getChildren();
    for (size_t i = 0; i < kids.size(); ++i) walk(kids[i], path.empty() ? segs[i] : path + "/" + segs[i], ctx, w);
    if (holds) w.containers.pop_back();
}

// How far `inner` leaves `outer`, as "N pt left, M pt above"; "" when it stays inside (within the slack).
std::string overhang(const Box& inner, const Box& outer) {
    std::string out;
    auto add = [&out](float by, const char* side) {
        if (by <= kSlack) return;
        if (!out.empty()) out += ", ";
        out += std::to_string(static_cast<int>(std::lround(by))) + " pt " + side;
    };
    add(outer.x0 - inner.x0, "left");
    add(inner.x1 - outer.x1, "right");
    add(inner.y1 - outer.y1, "above");
    add(outer.y0 - inner.y0, "below");
    return out;
}

std::string overlapSize(const Box& a, const Box& b) {
    Box c = a.cut(b);
    return std::to_string(static_cast<int>(std::lround(c.x1 - c.x0))) + " x " +
           std::to_string(static_cast<int>(std::lround(c.y1 - c.y0))) + " pt";
}

bool isAncestor(const Node* a, const Node* b) {
    for (const Node* p = b->getParent(); p; p = p->getParent())
        if (p == a) return true;
    return false;
}

// Two nodes a player sees side by side: one window, one scrolling content (or none).
template <class T>
bool together(const T& a, const T& b) {
    return a.window == b.window && a.scroller == b.scroller;
}

bool related(const Node* a, const Node* b) { return a == b || isAncestor(a, b) || isAncestor(b, a); }

// A text partly on a picture drawn before it, partly off it: a picture that holds it, or one beside it or
// beside what holds it, under the text's middle (the nearest box it sits in is measured as text-outside).
void findTextsOnEdges(const Walk& w, std::vector<LayoutFinding>& out) {
    for (const auto& t : w.texts) {
        const float mx = (t.extent.x0 + t.extent.x1) / 2.f, my = (t.extent.y0 + t.extent.y1) / 2.f;
        for (const auto& p : w.pictures) {
            if (p.order >= t.order || p.window != t.window || (p.node == t.container && !p.background)) continue;
            const Node* holder = p.node->getParent();
            const bool holds = isAncestor(p.node, t.node);
            if (!holds && !(holder && isAncestor(holder, t.node))) continue;
            // On the picture that holds it: placed inside it (a caption on its edge only touches it); on one
            // beside it: its middle on it.
            // A panel's own picture: whatever the panel holds is drawn on it.
            const Vec2 at = holds ? t.anchor : Vec2(mx, my);
            const Box on = p.background ? contentBox(p.node) : p.box;
            if (at.x <= on.x0 + kSlack || at.x >= on.x1 - kSlack || at.y <= on.y0 + kSlack || at.y >= on.y1 - kSlack)
                continue;
            if (p.box.holds(w.screen, 0.f)) continue;
            // Content scrolling under a fixed text is no text of that picture.
            if (p.scroller && p.scroller != t.scroller) continue;
            if (!t.extent.overlaps(p.box, kSlack)) continue;
            std::string by = overhang(t.extent, p.box);
            if (!by.empty()) out.push_back(LayoutFinding{LayoutProblem::TEXT_ON_EDGE, {t.path, p.path}, by});
        }
    }
}

// Whether `node` lies on a coloured panel drawn after `order` that spreads over all of `box`: a panel
// opened over a window, dimming what lies under it.
bool dimmedUnder(const Walk& w, const Box& box, int order, const Node* node) {
    for (const Node* p = node; p; p = p->getParent()) {
        auto* l = dynamic_cast<const ui::Layout*>(p);
        if (!l || l->getBackGroundColorType() == ui::Layout::BackGroundColorType::NONE ||
            l->getBackGroundColorOpacity() >= 255)
            continue;
        // A shade over all that holds it, not a row's colour.
        const Node* holder = p->getParent();
        if (holder && sized(holder)) {
            if (!contentBox(p).holds(contentBox(holder), kSlack)) continue;
        }
        auto at = w.orderOf.find(p);
        if (at == w.orderOf.end() || at->second <= order) return false;
        if (contentBox(p).holds(box, kSlack)) return true;
    }
    return false;
}

// Texts and buttons drawn after the last widget that covers the whole screen (the shade of the window on
// top, the screen's own ground, or the touch catcher of a question box), under a picture or button drawn
// after them that does not hold them.
void findCovered(const Walk& w, std::vector<LayoutFinding>& out) {
    int top = w.catcher;
    for (const auto* list : {&w.pictures, &w.widgets})
        for (const auto& p : *list)
            if (p.box.holds(w.screen, kSlack)) top = std::max(top, p.order);
    struct Under {
        const Node* node;
        const std::string* path;
        Box box;
        const Node* window;
        const Node* scroller;
        int order;
        bool button;
    };
    std::vector<Under> under;
    std::set<std::string> seen;
    for (const auto& t : w.texts)
        if (t.order > top) under.push_back(Under{t.node, &t.path, t.extent, t.window, t.scroller, t.order, false});
    for (const auto& b : w.buttons)
        if (b.order > top) under.push_back(Under{b.node, &b.path, b.box, b.window, b.scroller, b.order, true});
    for (const auto& u : under) {
        for (const auto* list : {&w.pictures, &w.buttons}) {
            const bool overButton = list == &w.buttons;
            for (const auto& o : *list) {
                if (o.order <= u.order || related(o.node, u.node) || dimmedUnder(w, u.box, u.order, o.node)) continue;
                // Content scrolling under a fixed bar, and buttons over buttons (found as such).
                if (u.scroller && o.scroller != u.scroller) continue;
                if (u.button && overButton && o.window == u.window && o.scroller == u.scroller) continue;
                if (!u.box.overlaps(o.box, kSlack)) continue;
                // What lies wholly on a button (an item's icon on its cell) is what it shows, not over it.
                if (u.button && overhang(o.box, u.box).empty()) continue;
                // A button's title and the button are one finding.
                LayoutFinding f{LayoutProblem::COVERED, {*u.path, o.path}, overlapSize(u.box, o.box)};
                if (!seen.insert(f.key()).second) continue;
                out.push_back(std::move(f));
            }
        }
    }
}

// Widgets partly cut by a clip they sit in, other than content scrolled under the edge of its scroller.
void findCuts(const Walk& w, std::vector<LayoutFinding>& out) {
    for (const auto& c : w.cuts) {
        for (auto k = c.clippers.rbegin(); k != c.clippers.rend(); ++k) {
            if (k->node == c.node) continue;
            std::string by = overhang(c.whole, k->box);
            if (by.empty()) continue;
            if (!k->scrolls) out.push_back(LayoutFinding{LayoutProblem::CLIPPED, {c.path, k->path}, by});
            break;
        }
    }
}

Box screenBox() {
    render::Viewport vp = render::Viewport::fromDirector();
    return Box{-vp.offsetX / vp.scaleX, -vp.offsetY / vp.scaleY, (vp.width - vp.offsetX) / vp.scaleX,
               (vp.height - vp.offsetY) / vp.scaleY};
}

} // namespace

const char* problemName(LayoutProblem p) {
    switch (p) {
    case LayoutProblem::PLACEHOLDER: return "placeholder";
    case LayoutProblem::TEXT_OUTSIDE: return "text-outside";
    case LayoutProblem::TEXTS_OVERLAP: return "texts-overlap";
    case LayoutProblem::BUTTONS_OVERLAP: return "buttons-overlap";
    case LayoutProblem::OFF_SCREEN: return "off-screen";
    case LayoutProblem::TEXT_ON_EDGE: return "text-on-edge";
    case LayoutProblem::COVERED: return "covered";
    case LayoutProblem::CLIPPED: return "clipped";
    case LayoutProblem::CLOSE_BUTTONS: return "close-buttons";
    case LayoutProblem::UNTITLED: return "untitled";
    }
    return "?";
}

bool isClosePicture(const std::string& file) { return baseName(file) == "close.png"; }

bool isTitledButtonPicture(const std::string& file) {
    // The plain buttons of the shared pictures: "buttonN.png", "buttonN_normal.png", the tab "lable_btn".
    const size_t at = file.rfind("new/public/");
    if (at == std::string::npos || (at > 0 && file[at - 1] != '/') || file.find('/', at + 11) != std::string::npos)
        return false;
    const std::string b = baseName(file);
    if (b == "lable_btn.png" || b == "lable_btn_sel.png") return true;
    if (b.rfind("button", 0) != 0) return false;
    size_t i = 6;
    while (i < b.size() && std::isdigit(static_cast<unsigned char>(b[i]))) ++i;
    if (i == 6) return false;
    const std::string rest = b.substr(i);
    return rest == ".png" || rest == "_normal.png";
}

std::string LayoutFinding::key() const {
    std::string out = problemName(problem);
    for (size_t i = 0; i < paths.size(); ++i) out += (i ? " | " : " ") + paths[i];
    return out;
}

std::string LayoutFinding::line() const { return detail.empty() ? key() : key() + ": " + detail; }

std::string formatFindings(const std::vector<LayoutFinding>& findings) {
    std::string out;
    for (const auto& f : findings) out += f.line() + "\n";
    return out;
}

std::string layoutPath(const Node* node) {
    std::vector<std::string> segs;
    for (const Node* n = node; n && n->getParent() && !dynamic_cast<const Scene*>(n); n = n->getParent()) {
        const Node* p = n->getParent();
        std::vector<std::string> names = childSegments(p);
        const auto& kids = p->getChildren();
        for (size_t i = 0; i < kids.size(); ++i)
            if (kids[i] == n) segs.push_back(names[i]);
    }
    std::string out;
    for (auto it = segs.rbegin(); it != segs.rend(); ++it) out += (out.empty() ? "" : "/") + *it;
    return out;
}

std::vector<LayoutFinding> checkLayout(const Node* root) {
    if (!root) {
        Scene* s = Director::getInstance()->getRunningScene();
        if (auto* t = dynamic_cast<TransitionScene*>(s)) s = t->getInScene();
        root = s;
    }
    std::vector<LayoutFinding> out;
    if (!root) return out;
    Walk w;
    w.screen = screenBox();
    Context ctx;
    std::string rootPath = dynamic_cast<const Scene*>(root) ? "" : layoutPath(root);
    if (!dynamic_cast<const Scene*>(root)) {
        walk(root, rootPath, ctx, w);
    } else {
        // The scene itself is no part of the paths.
        std::vector<std::string> segs = childSegments(root);
        const auto& kids = root->getChildren();
        if (root->isVisible())
            for (size_t i = 0; i < kids.size(); ++i) walk(kids[i], segs[i], ctx, w);
    }
    out = std::move(w.placeholders);
    for (const auto& t : w.texts) {
        std::string by;
        if (t.hasOwn) by = overhang(t.extent, t.own);
        if (!by.empty()) {
            out.push_back(LayoutFinding{LayoutProblem::TEXT_OUTSIDE, {t.path}, by + " of its box"});
        } else if (t.container && t.container != t.node && !t.containerBox.empty()) {
            by = overhang(t.extent, t.containerBox);
            if (!by.empty()) out.push_back(LayoutFinding{LayoutProblem::TEXT_OUTSIDE, {t.path, t.containerPath}, by});
        }
    }
    for (size_t i = 0; i < w.texts.size(); ++i)
        for (size_t j = i + 1; j < w.texts.size(); ++j)
            if (together(w.texts[i], w.texts[j]) && w.texts[i].extent.overlaps(w.texts[j].extent, kSlack))
                out.push_back(LayoutFinding{LayoutProblem::TEXTS_OVERLAP, {w.texts[i].path, w.texts[j].path},
                                            overlapSize(w.texts[i].extent, w.texts[j].extent)});
    for (size_t i = 0; i < w.buttons.size(); ++i)
        for (size_t j = i + 1; j < w.buttons.size(); ++j)
            if (together(w.buttons[i], w.buttons[j]) && w.buttons[i].box.overlaps(w.buttons[j].box, kSlack) &&
                !isAncestor(w.buttons[i].node, w.buttons[j].node) && !isAncestor(w.buttons[j].node, w.buttons[i].node))
                out.push_back(LayoutFinding{LayoutProblem::BUTTONS_OVERLAP, {w.buttons[i].path, w.buttons[j].path},
                                            overlapSize(w.buttons[i].box, w.buttons[j].box)});
    for (const auto& wd : w.widgets) {
        if (!wd.box.overlaps(w.screen, 0.f)) continue; // wholly off screen: put away, not cut
        // A shade over the whole screen is bigger than it by design.
        if (wd.box.x0 <= w.screen.x0 && wd.box.y0 <= w.screen.y0 && wd.box.x1 >= w.screen.x1 && wd.box.y1 >= w.screen.y1)
            continue;
        std::string by = overhang(wd.box, w.screen);
        if (!by.empty()) out.push_back(LayoutFinding{LayoutProblem::OFF_SCREEN, {wd.path}, by});
    }
    findTextsOnEdges(w, out);
    findCovered(w, out);
    findCuts(w, out);
    if (w.closes.size() > 1) {
        LayoutFinding f{LayoutProblem::CLOSE_BUTTONS, {}, std::to_string(w.closes.size()) + " shown"};
        for (const auto& c : w.closes) f.paths.push_back(c.path);
        out.push_back(std::move(f));
    }
    for (auto& f : w.untitled) out.push_back(std::move(f));
    return out;
}

} // namespace eng
