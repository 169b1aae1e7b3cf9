/*
 * Turns a JSON layout into a widget tree. The reader finds and parses the text, checks the version
 * and hands the "root" object to a Builder, which makes the widget, applies the shared keys, then
 * the keys of its kind, and then builds the children by recursion. The first fault stops the load,
 * and its message, headed by the widget's path, travels back through the Builder to lastError_ and
 * the log. Unknown keys are logged but do not fail a load. The order of steps matters, since
 * sizes, directions and child lists are used by later steps.
 */
#include "platform/ui/LayoutReader.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <set>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PageView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace eng {
namespace ui {

namespace {

// The root has depth 0 and children and list models add 1, so depth 64 is accepted and 65 is
// refused. The limit bounds the recursion in build().
constexpr int kMaxDepth = 64;

// Owns the parsed tree and frees it on whichever return ends the load. cJSON_Delete accepts null,
// so a failed parse needs no special case. The cJSON pointers used elsewhere are borrowed from
// this tree.
struct JsonDoc {
    cJSON* root = nullptr;
    ~JsonDoc() { cJSON_Delete(root); }
};

// One load: walks the JSON tree, builds widgets, and stops at the first fault.
class Builder {
public:
    explicit Builder(std::string source) : source_(std::move(source)) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    void fail(const std::string& path, const std::string& what) {
        // The first message wins. Callers up the chain just return false or null, so the deepest
        // and most exact fault is what gets reported. The added ": " also makes the stored text
        // non-empty, which failed() depends on.
        if (error_.empty()) error_ = path + ": " + what;
    }

    Widget* build(const cJSON* obj, const std::string& parentPath, int depth);

private:
    std::string source_;
    std::string error_;

    // ---- typed readers; absent keys leave `out` alone and return true ----
    bool num(const cJSON* o, const char* key, const std::string& path, double* out) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        // An absent key is success, which lets the caller put a default in `out` beforehand. A key
        // present with the value null is not absent and fails the type test below.
        if (!v) return true;
        // A literal such as 1e999 can overflow to infinity while parsing, hence the finite test.
        if (!cJSON_IsNumber(v) || !std::isfinite(v->valuedouble)) {
            fail(path, std::string("\"") + key + "\" must be a number");
            return false;
        }
        *out = v->valuedouble;
        return true;
    }
    bool flt(const cJSON* o, const char* key, const std::string& path, float* out) {
        // Seeding with the current value means that an absent key writes the same number back. A
        // float passes through double and back unchanged.
        double d = *out;
        if (!num(o, key, path, &d)) return false;
        if (std::fabs(d) > 1e9) {
            fail(path, std::string("\"") + key + "\" is out of range");
            return false;
        }
        *out = float(d);
        return true;
    }
    bool integer(const cJSON* o, const char* key, const std::string& path, int* out, long lo = INT_MIN,
                 long hi = INT_MAX) {
        double d = *out;
        if (!num(o, key, path, &d)) return false;
        // The whole-number and range tests are made on the double, before the cast, because
        // casting an out-of-range double to int is undefined. With limits 0 and 100, 7.0 passes,
        // while 7.5 and 101 fail. A default taken from `out` goes through the same test.
        if (d != std::floor(d) || d < double(lo) || d > double(hi)) {
            fail(path, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) + " to " +
                           std::to_string(hi));
            return false;
        }
        *out = int(d);
        return true;
    }
    bool boolean(const cJSON* o, const char* key, const std::string& path, bool* out) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        // The numbers 0 and 1 are not accepted as booleans.
        if (!cJSON_IsBool(v)) {
            fail(path, std::string("\"") + key + "\" must be true or false");
            return false;
        }
        *out = cJSON_IsTrue(v);
        return true;
    }
    bool text(const cJSON* o, const char* key, const std::string& path, std::string* out) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        if (!cJSON_IsString(v)) {
            fail(path, std::string("\"") + key + "\" must be a text");
            return false;
        }
        *out = v->valuestring;
        return true;
    }
    bool has(const cJSON* o, const char* key) { return cJSON_GetObjectItemCaseSensitive(o, key) != nullptr; }

    bool numbers(const cJSON* o, const char* key, const std::string& path, size_t n, float* out,
                 const char* shape) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        // The exact length check comes first, so the loop below cannot write past the n floats the
        // caller provides.
        if (!cJSON_IsArray(v) || size_t(cJSON_GetArraySize(v)) != n) {
            fail(path, std::string("\"") + key + "\" must be " + shape);
            return false;
        }
        size_t i = 0;
        for (const cJSON* e = v->child; e; e = e->next, ++i) {
            if (!cJSON_IsNumber(e) || !std::isfinite(e->valuedouble) || std::fabs(e->valuedouble) > 1e9) {
                fail(path, std::string("\"") + key + "\" must be " + shape);
                return false;
            }
            // A bad later element can leave `out` half written. The callers pass a local array and
            // copy it only on success, so the widget's values do not see this.
            out[i] = float(e->valuedouble);
        }
        return true;
    }
    bool vec2(const cJSON* o, const char* key, const std::string& path, Vec2* out) {
        // The current values are the fallback for an absent key, just as in flt().
        float f[2] = {out->x, out->y};
        if (!numbers(o, key, path, 2, f, "[x, y]")) return false;
        *out = Vec2(f[0], f[1]);
        return true;
    }
    bool size(const cJSON* o, const char* key, const std::string& path, Size* out) {
        float f[2] = {out->width, out->height};
        if (!numbers(o, key, path, 2, f, "[w, h]")) return false;
        // Zero is allowed for either side.
        if (f[0] < 0 || f[1] < 0) {
            fail(path, std::string("\"") + key + "\" must not be negative");
            return false;
        }
        *out = Size(f[0], f[1]);
        return true;
    }
    bool rect(const cJSON* o, const char* key, const std::string& path, Rect* out) {
        float f[4] = {out->origin.x, out->origin.y, out->size.width, out->size.height};
        if (!numbers(o, key, path, 4, f, "[x, y, w, h]")) return false;
        *out = Rect(f[0], f[1], f[2], f[3]);
        return true;
    }
    bool color(const cJSON* o, const char* key, const std::string& path, Color3B* out) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        std::string bad = std::string("\"") + key + "\" must be \"#RRGGBB\" or [r, g, b]";
        if (cJSON_IsString(v)) {
            std::string s = v->valuestring;
            // Seven characters count the '#' as well, so the short form "#FFF" is refused.
            if (s.size() != 7 || s[0] != '#') {
                fail(path, bad);
                return false;
            }
            char* end = nullptr;
            // For "#FF8000", n is 0xFF8000. Shifting by 16 gives 255, shifting by 8 gives 0xFF80,
            // which the cast to uint8_t cuts to 128, and n itself is cut to 0.
            unsigned long n = std::strtoul(s.c_str() + 1, &end, 16);
            if (!end || *end != '\0') {
                fail(path, bad);
                return false;
            }
            *out = Color3B(uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n));
            return true;
        }
        // The length test guards c[3] below. Parts must be whole numbers from 0 to 255, so
        // fractions such as 0.5 are refused.
        if (cJSON_IsArray(v) && cJSON_GetArraySize(v) == 3) {
            int c[3];
            int i = 0;
            for (const cJSON* e = v->child; e; e = e->next, ++i) {
                if (!cJSON_IsNumber(e) || e->valuedouble < 0 || e->valuedouble > 255 ||
                    e->valuedouble != std::floor(e->valuedouble)) {
                    fail(path, bad);
                    return false;
                }
                c[i] = int(e->valuedouble);
            }
            *out = Color3B(uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]));
            return true;
        }
        fail(path, bad);
        return false;
    }
    bool opacity(const cJSON* o, const char* key, const std::string& path, uint8_t* out) {
        // Read as an int so that the range is checked before narrowing. A value of 300 is reported
        // as an error, where a direct cast would wrap it to 44.
        int v = *out;
        if (!integer(o, key, path, &v, 0, 255)) return false;
        *out = uint8_t(v);
        return true;
    }
    // A picture: "file", {"file": "..."} or {"frame": "..."}.
    bool picture(const cJSON* o, const char* key, const std::string& path, std::string* name, TextureResType* type) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        std::string bad = std::string("\"") + key + "\" must be a file name, {\"file\": ...} or {\"frame\": ...}";
        if (cJSON_IsString(v)) {
            *name = v->valuestring;
            *type = TextureResType::LOCAL;
            return true;
        }
        if (cJSON_IsObject(v)) {
            // Exactly one of the two keys must be a text. Giving both is an error, since the
            // choice decides whether the name is loaded as a loose file or as a sprite frame.
            // Other keys in the object are not looked at.
            const cJSON* f = cJSON_GetObjectItemCaseSensitive(v, "file");
            const cJSON* fr = cJSON_GetObjectItemCaseSensitive(v, "frame");
            if (f && cJSON_IsString(f) && !fr) {
                *name = f->valuestring;
                *type = TextureResType::LOCAL;
                return true;
            }
            if (fr && cJSON_IsString(fr) && !f) {
                *name = fr->valuestring;
                *type = TextureResType::PLIST;
                return true;
            }
        }
        fail(path, bad);
        return false;
    }
    template <class E>
    bool choice(const cJSON* o, const char* key, const std::string& path,
                std::initializer_list<std::pair<const char*, E>> options, E* out) {
        const cJSON* v = cJSON_GetObjectItemCaseSensitive(o, key);
        if (!v) return true;
        std::string names;
        // The accepted names are joined up front for the error message, for example "vertical",
        // "horizontal". The comparison below is case-sensitive.
        for (auto& opt : options) names += std::string(names.empty() ? "" : ", ") + "\"" + opt.first + "\"";
        if (cJSON_IsString(v)) {
            for (auto& opt : options)
                if (std::string(v->valuestring) == opt.first) {
                    *out = opt.second;
                    return true;
                }
        }
        fail(path, std::string("\"") + key + "\" must be one of " + names);
        return false;
    }

    void warnUnknownKeys(const cJSON* obj, const std::string& path, const std::set<std::string>& known) {
        // Looks at the keys of one widget object. A misspelt optional key therefore shows up in
        // the log, while the widget is still built with its default.
        for (const cJSON* e = obj->child; e; e = e->next)
            if (e->string && !known.count(e->string))
                eng::log("layout %s: %s: unknown key \"%s\" ignored", source_.c_str(), path.c_str(), e->string);
    }

    Widget* make(const std::string& kind);
    bool common(Widget* w, const cJSON* o, const std::string& path);
    bool panel(Layout* w, const cJSON* o, const std::string& path);
    // `list` narrows the accepted directions to the two that a ListView can use.
    bool scroll(ScrollView* w, const cJSON* o, const std::string& path, bool list);
    bool kindProps(Widget* w, const std::string& kind, const cJSON* o, const std::string& path, int depth);
};

// Built once and shared. "kind", "z" and "children" are read by build(), and "name" by both
// build() and common(). The remaining keys are read by common().
const std::set<std::string>& commonKeys() {
    static const std::set<std::string> k = {"kind", "name", "tag", "position", "percentPosition", "anchor", "size",
                                            "percentSize", "scale", "rotation", "visible", "z", "opacity", "color",
                                            "touchEnabled", "swallowTouches", "enabled", "bright", "children"};
    return k;
}

// Must be kept in step with kindProps(). A key read there but missing here still works but is
// logged as unknown, while one listed here and not read is accepted without a word. The result is
// a fresh set, so adding to it does not alter the shared common keys.
std::set<std::string> keysFor(const std::string& kind) {
    static const std::set<std::string> panel = {"bgColorType", "bgColor", "bgColorOpacity", "bgStartColor",
                                                "bgEndColor", "bgImage", "bgImageScale9", "bgImageCapInsets",
                                                "clipping"};
    static const std::set<std::string> scroll = {"direction", "innerSize", "bounce", "inertia", "scrollBar"};
    std::set<std::string> k = commonKeys();
    auto add = [&](std::initializer_list<const char*> more) {
        for (const char* m : more) k.insert(m);
    };
    auto addSet = [&](const std::set<std::string>& more) { k.insert(more.begin(), more.end()); };
    if (kind == "Panel" || kind == "Layout") addSet(panel);
    else if (kind == "ImageView") add({"image", "scale9", "capInsets"});
    else if (kind == "Button")
        add({"normal", "pressed", "disabled", "scale9", "capInsets", "pressedZoom", "zoomScale", "titleText",
             "titleFontName", "titleFontSize", "titleColor"});
    else if (kind == "CheckBox")
        add({"background", "backgroundSelected", "cross", "backgroundDisabled", "crossDisabled", "selected"});
    else if (kind == "Text" || kind == "Label") add({"text", "fontName", "fontSize", "hAlign", "vAlign"});
    else if (kind == "TextField")
        add({"text", "placeholder", "placeholderColor", "fontName", "fontSize", "hAlign", "vAlign", "maxLength",
             "password", "passwordChar", "cursor"});
    else if (kind == "TextBMFont") add({"text", "fntFile"});
    else if (kind == "TextAtlas") add({"text", "charMap", "itemWidth", "itemHeight", "startChar"});
    else if (kind == "Slider")
        add({"bar", "progressBar", "ballNormal", "ballPressed", "ballDisabled", "scale9", "capInsets", "percent"});
    else if (kind == "LoadingBar") add({"image", "direction", "scale9", "capInsets", "percent"});
    else if (kind == "ScrollView") {
        addSet(panel);
        addSet(scroll);
    } else if (kind == "ListView") {
        addSet(panel);
        addSet(scroll);
        add({"itemMargin", "gravity", "model"});
    } else if (kind == "PageView") {
        addSet(panel);
        add({"direction", "currentPage", "autoScrollStopThreshold"});
    } else if (kind == "RichText") add({"verticalSpace", "elements"});
    else if (kind == "EditBox")
        add({"background", "inputMode", "password", "maxLength", "text", "fontName", "fontSize", "fontColor",
             "placeholder", "placeholderFontSize", "placeholderFontColor"});
    return k;
}

// "Panel" and "Layout" are two names for one class, as are "Text" and "Label". ScrollView here is
// the ui widget, not the ext::ScrollView layer. A null return is how build() learns that the kind
// is unknown, so a new kind needs an entry here as well as in keysFor() and kindProps().
Widget* Builder::make(const std::string& kind) {
    if (kind == "Widget") return Widget::create();
    if (kind == "Panel" || kind == "Layout") return Layout::create();
    if (kind == "ImageView") return ImageView::create();
    if (kind == "Button") return Button::create();
    if (kind == "CheckBox") return CheckBox::create();
    if (kind == "Text" || kind == "Label") return Text::create();
    if (kind == "TextField") return TextField::create();
    if (kind == "TextBMFont") return TextBMFont::create();
    if (kind == "TextAtlas") return TextAtlas::create();
    if (kind == "Slider") return Slider::create();
    if (kind == "LoadingBar") return LoadingBar::create();
    if (kind == "ScrollView") return ScrollView::create();
    if (kind == "ListView") return ListView::create();
    if (kind == "PageView") return PageView::create();
    if (kind == "RichText") return RichText::create();
    if (kind == "EditBox") return EditBox::create();
    return nullptr;
}

bool Builder::common(Widget* w, const cJSON* o, const std::string& path) {
    std::string name;
    int tag = Node::INVALID_TAG;
    // Anchor and touch start from what the widget's own init() chose, so a Layout without "anchor"
    // keeps its zero anchor. The other values start from fixed defaults and are applied even when
    // their key is absent.
    Vec2 anchor = w->getAnchorPoint(), pos, percentPos, percentSize;
    Size sz;
    float rotation = 0.f;
    bool visible = true, touch = w->isTouchEnabled(), swallow = true, enabled = true, bright = true;
    uint8_t op = 255;
    Color3B col = Color3B::WHITE;
    // These keys are read before any setter runs, and the || chain ends at the first bad one, so
    // that key is the one reported.
    if (!text(o, "name", path, &name) || !integer(o, "tag", path, &tag) || !vec2(o, "anchor", path, &anchor) ||
        !vec2(o, "position", path, &pos) || !vec2(o, "percentPosition", path, &percentPos) ||
        !size(o, "size", path, &sz) || !vec2(o, "percentSize", path, &percentSize) ||
        !flt(o, "rotation", path, &rotation) || !boolean(o, "visible", path, &visible) ||
        !boolean(o, "touchEnabled", path, &touch) || !boolean(o, "swallowTouches", path, &swallow) ||
        !boolean(o, "enabled", path, &enabled) || !boolean(o, "bright", path, &bright) ||
        !opacity(o, "opacity", path, &op) || !color(o, "color", path, &col))
        return false;
    w->setName(name);
    w->setTag(tag);
    w->setAnchorPoint(anchor);
    if (has(o, "size")) {
        // Content-driven sizing is turned off first. Otherwise a picture loaded later in
        // kindProps() would replace the given size, as ImageView::loadTexture() does while
        // ignoreSize_ is set.
        w->ignoreContentAdaptWithSize(false);
        w->setContentSize(sz);
    }
    // Comes after "size", so when a layout gives both, the widget ends up in percent mode.
    if (has(o, "percentSize")) {
        w->ignoreContentAdaptWithSize(false);
        w->setSizePercent(percentSize);
        w->setSizeType(SizeType::PERCENT);
    }
    w->setPosition(pos);
    if (has(o, "percentPosition")) {
        w->setPositionPercent(percentPos);
        w->setPositionType(PositionType::PERCENT);
    }
    // Fetched by hand because two shapes are valid: 2 scales both axes, and [2, 1] stretches the
    // width alone. The setters above have already run by now, but a failure still makes build()
    // discard the widget.
    const cJSON* sc = cJSON_GetObjectItemCaseSensitive(o, "scale");
    if (sc) {
        if (cJSON_IsNumber(sc) && std::isfinite(sc->valuedouble)) {
            w->setScale(float(sc->valuedouble));
        } else {
            Vec2 s2(1, 1);
            if (!cJSON_IsArray(sc)) {
                fail(path, "\"scale\" must be a number or [sx, sy]");
                return false;
            }
            if (!vec2(o, "scale", path, &s2)) return false;
            w->setScale(s2.x, s2.y);
        }
    }
    w->setRotation(rotation);
    w->setVisible(visible);
    w->setOpacity(op);
    w->setColor(col);
    w->setTouchEnabled(touch);
    w->setSwallowTouches(swallow);
    w->setEnabled(enabled);
    // A true value, given or by default, is not applied, so the widget keeps the look that the
    // calls above left it with.
    if (!bright) w->setBright(false);
    return true;
}

bool Builder::panel(Layout* w, const cJSON* o, const std::string& path) {
    auto type = Layout::BackGroundColorType::NONE;
    Color3B c = Color3B::WHITE, start = Color3B::WHITE, end = Color3B::WHITE;
    uint8_t op = 255;
    std::string image;
    TextureResType rt = TextureResType::LOCAL;
    // Clipping starts from the widget's current setting, so a container that turned it on in its
    // own init() keeps it unless the layout says otherwise.
    bool scale9 = false, clip = w->isClippingEnabled();
    Rect caps;
    if (!choice<Layout::BackGroundColorType>(o, "bgColorType", path,
                                             {{"none", Layout::BackGroundColorType::NONE},
                                              {"solid", Layout::BackGroundColorType::SOLID},
                                              {"gradient", Layout::BackGroundColorType::GRADIENT}},
                                             &type) ||
        !color(o, "bgColor", path, &c) || !opacity(o, "bgColorOpacity", path, &op) ||
        !color(o, "bgStartColor", path, &start) || !color(o, "bgEndColor", path, &end) ||
        !picture(o, "bgImage", path, &image, &rt) || !boolean(o, "bgImageScale9", path, &scale9) ||
        !rect(o, "bgImageCapInsets", path, &caps) || !boolean(o, "clipping", path, &clip))
        return false;
    // Nothing is applied until every panel key has been read without error.
    w->setBackGroundColorType(type);
    w->setBackGroundColor(c);
    w->setBackGroundColor(start, end);
    w->setBackGroundColorOpacity(op);
    // An empty or absent name leaves the panel without a picture and avoids a needless load.
    if (!image.empty()) w->setBackGroundImage(image, rt);
    w->setBackGroundImageScale9Enabled(scale9);
    w->setBackGroundImageCapInsets(caps);
    w->setClippingEnabled(clip);
    return true;
}

bool Builder::scroll(ScrollView* w, const cJSON* o, const std::string& path, bool list) {
    auto dir = ScrollView::Direction::VERTICAL;
    // These defaults are written to the widget even when the keys are absent, so they override
    // what the scroll view chose for itself.
    bool bounce = false, inertia = true, bar = true;
    Size inner = w->getContentSize();
    // A ListView takes just the two axes. Writing "both" or "none" for it is an error that lists
    // the valid names.
    bool ok = list ? choice<ScrollView::Direction>(o, "direction", path,
                                                    {{"vertical", ScrollView::Direction::VERTICAL},
                                                     {"horizontal", ScrollView::Direction::HORIZONTAL}},
                                                    &dir)
                   : choice<ScrollView::Direction>(o, "direction", path,
                                                    {{"vertical", ScrollView::Direction::VERTICAL},
                                                     {"horizontal", ScrollView::Direction::HORIZONTAL},
                                                     {"both", ScrollView::Direction::BOTH},
                                                     {"none", ScrollView::Direction::NONE}},
                                                    &dir);
    if (!ok || !boolean(o, "bounce", path, &bounce) || !boolean(o, "inertia", path, &inertia) ||
        !boolean(o, "scrollBar", path, &bar) || !size(o, "innerSize", path, &inner))
        return false;
    w->setDirection(dir);
    w->setBounceEnabled(bounce);
    w->setInertiaScrollEnabled(inertia);
    w->setScrollBarEnabled(bar);
    // For a ListView "innerSize" is still checked for form but not applied.
    if (!list && has(o, "innerSize")) w->setInnerContainerSize(inner);
    return true;
}

bool Builder::kindProps(Widget* w, const std::string& kind, const cJSON* o, const std::string& path, int depth) {
    // The order of these tests matters. A ScrollView is also a Layout, so testing for Layout first
    // would catch it and skip scroll(). A ListView enters through the first branch too and is told
    // apart by the second cast.
    if (auto* sv = dynamic_cast<ScrollView*>(w)) {
        if (!panel(sv, o, path) || !scroll(sv, o, path, dynamic_cast<ListView*>(w) != nullptr)) return false;
    } else if (auto* pv = dynamic_cast<PageView*>(w)) {
        if (!panel(pv, o, path)) return false;
    } else if (auto* l = dynamic_cast<Layout*>(w)) {
        if (!panel(l, o, path)) return false;
    }

    // Scratch values shared by the branches below. One branch runs per widget, so each starts from
    // these defaults.
    std::string s1, s2, s3, s4, s5;
    TextureResType rt = TextureResType::LOCAL;
    bool scale9 = false;
    Rect caps;
    if (kind == "ImageView") {
        auto* v = static_cast<ImageView*>(w);
        if (!picture(o, "image", path, &s1, &rt) || !boolean(o, "scale9", path, &scale9) ||
            !rect(o, "capInsets", path, &caps))
            return false;
        // Loading comes before nine-slice mode for a reason. Without "size", the picture sets the
        // widget's size, and setScale9Enabled(true) then turns that off. In the reverse order the
        // widget would not take the picture's size.
        if (!s1.empty()) v->loadTexture(s1, rt);
        if (scale9) v->setScale9Enabled(true);
        v->setCapInsets(caps);
    } else if (kind == "Button") {
        auto* b = static_cast<Button*>(w);
        // Each picture gets its own type, so one button can mix loose files and sprite frames.
        TextureResType t1 = rt, t2 = rt, t3 = rt;
        bool zoom = false;
        float zoomScale = 0.1f, fontSize = 14.f;
        std::string title, font;
        Color3B tc = Color3B::WHITE;
        if (!picture(o, "normal", path, &s1, &t1) || !picture(o, "pressed", path, &s2, &t2) ||
            !picture(o, "disabled", path, &s3, &t3) || !boolean(o, "scale9", path, &scale9) ||
            !rect(o, "capInsets", path, &caps) || !boolean(o, "pressedZoom", path, &zoom) ||
            !flt(o, "zoomScale", path, &zoomScale) || !text(o, "titleText", path, &title) ||
            !text(o, "titleFontName", path, &font) || !flt(o, "titleFontSize", path, &fontSize) ||
            !color(o, "titleColor", path, &tc))
            return false;
        b->setTitleText(title);
        b->setTitleFontName(font);
        b->setTitleFontSize(fontSize);
        b->setTitleColor(tc);
        // Unlike the ImageView branch, these loads run even when a key is absent, and then pass an
        // empty name.
        b->loadTextureNormal(s1, t1);
        b->loadTexturePressed(s2, t2);
        b->loadTextureDisabled(s3, t3);
        if (scale9) b->setScale9Enabled(true);
        b->setCapInsets(caps);
        b->setPressedActionEnabled(zoom);
        b->setZoomScale(zoomScale);
    } else if (kind == "CheckBox") {
        auto* c = static_cast<CheckBox*>(w);
        // t[0] to t[4] go with s1 to s5 in the order of the reads below. Keep the pairs together
        // when adding a picture.
        TextureResType t[5] = {rt, rt, rt, rt, rt};
        bool selected = false;
        if (!picture(o, "background", path, &s1, &t[0]) || !picture(o, "backgroundSelected", path, &s2, &t[1]) ||
            !picture(o, "cross", path, &s3, &t[2]) || !picture(o, "backgroundDisabled", path, &s4, &t[3]) ||
            !picture(o, "crossDisabled", path, &s5, &t[4]) || !boolean(o, "selected", path, &selected))
            return false;
        c->loadTextureBackGround(s1, t[0]);
        c->loadTextureBackGroundSelected(s2, t[1]);
        c->loadTextureFrontCross(s3, t[2]);
        c->loadTextureBackGroundDisabled(s4, t[3]);
        c->loadTextureFrontCrossDisabled(s5, t[4]);
        c->setSelected(selected);
    } else if (kind == "Text" || kind == "Label" || kind == "TextField") {
        // The text kinds share these keys and defaults, and TextField reads its extra ones further
        // down.
        float fontSize = 20.f;
        auto h = TextHAlignment::LEFT;
        auto v = TextVAlignment::TOP;
        if (!text(o, "text", path, &s1) || !text(o, "fontName", path, &s2) || !flt(o, "fontSize", path, &fontSize) ||
            !choice<TextHAlignment>(o, "hAlign", path,
                                    {{"left", TextHAlignment::LEFT},
                                     {"center", TextHAlignment::CENTER},
                                     {"right", TextHAlignment::RIGHT}},
                                    &h) ||
            !choice<TextVAlignment>(o, "vAlign", path,
                                    {{"top", TextVAlignment::TOP},
                                     {"center", TextVAlignment::CENTER},
                                     {"bottom", TextVAlignment::BOTTOM}},
                                    &v))
            return false;
        // flt() limits just the magnitude, so zero and negative sizes have to be refused here.
        if (fontSize <= 0) {
            fail(path, "\"fontSize\" must be above 0");
            return false;
        }
        if (kind == "TextField") {
            auto* f = static_cast<TextField*>(w);
            Color3B pc(166, 166, 166);
            int maxLen = 0;
            bool password = false, cursor = false;
            std::string passChar = "*";
            if (!text(o, "placeholder", path, &s3) || !color(o, "placeholderColor", path, &pc) ||
                !integer(o, "maxLength", path, &maxLen, 0, 1000000) || !boolean(o, "password", path, &password) ||
                !text(o, "passwordChar", path, &passChar) || !boolean(o, "cursor", path, &cursor))
                return false;
            f->setFontName(s2);
            f->setFontSize(fontSize);
            f->setTextHorizontalAlignment(h);
            f->setTextVerticalAlignment(v);
            f->setPlaceHolder(s3);
            // Applied only when given, so otherwise the field keeps its own placeholder colour and
            // the value in pc goes unused.
            if (has(o, "placeholderColor")) f->setPlaceHolderColor(Color4B(pc));
            // A length of 0 means no limit. Leaving "maxLength" out turns the limit off, and 12
            // turns it on at 12.
            f->setMaxLengthEnabled(maxLen > 0);
            f->setMaxLength(maxLen);
            f->setPasswordEnabled(password);
            f->setPasswordStyleText(passChar);
            f->setCursorEnabled(cursor);
            // The text goes in last, once the length limit and the password mode are in place.
            f->setString(s1);
        } else {
            auto* t = static_cast<Text*>(w);
            t->setFontName(s2);
            t->setFontSize(fontSize);
            t->setTextHorizontalAlignment(h);
            t->setTextVerticalAlignment(v);
            t->setString(s1);
        }
    } else if (kind == "TextBMFont") {
        // "fntFile" is a plain text and not a picture, so the {"frame": ...} form is refused for
        // it.
        if (!text(o, "text", path, &s1) || !text(o, "fntFile", path, &s2)) return false;
        auto* t = static_cast<TextBMFont*>(w);
        t->setFntFile(s2);
        t->setString(s1);
    } else if (kind == "TextAtlas") {
        int iw = 0, ih = 0;
        std::string start = "0";
        if (!text(o, "text", path, &s1) || !picture(o, "charMap", path, &s2, &rt) ||
            !integer(o, "itemWidth", path, &iw, 0, 4096) || !integer(o, "itemHeight", path, &ih, 0, 4096) ||
            !text(o, "startChar", path, &start))
            return false;
        static_cast<TextAtlas*>(w)->setProperty(s1, s2, iw, ih, start);
    } else if (kind == "Slider") {
        auto* s = static_cast<Slider*>(w);
        TextureResType t[5] = {rt, rt, rt, rt, rt};
        // The slider's percent is a whole number, so 12.5 is refused here although a LoadingBar
        // accepts it.
        int percent = 0;
        if (!picture(o, "bar", path, &s1, &t[0]) || !picture(o, "progressBar", path, &s2, &t[1]) ||
            !picture(o, "ballNormal", path, &s3, &t[2]) || !picture(o, "ballPressed", path, &s4, &t[3]) ||
            !picture(o, "ballDisabled", path, &s5, &t[4]) || !boolean(o, "scale9", path, &scale9) ||
            !rect(o, "capInsets", path, &caps) || !integer(o, "percent", path, &percent, 0, 100))
            return false;
        s->loadBarTexture(s1, t[0]);
        s->loadProgressBarTexture(s2, t[1]);
        s->loadSlidBallTextureNormal(s3, t[2]);
        s->loadSlidBallTexturePressed(s4, t[3]);
        s->loadSlidBallTextureDisabled(s5, t[4]);
        if (scale9) s->setScale9Enabled(true);
        s->setCapInsets(caps);
        s->setPercent(percent);
    } else if (kind == "LoadingBar") {
        auto* b = static_cast<LoadingBar*>(w);
        auto dir = LoadingBar::Direction::LEFT;
        float percent = 100.f;
        if (!picture(o, "image", path, &s1, &rt) ||
            !choice<LoadingBar::Direction>(o, "direction", path,
                                           {{"left", LoadingBar::Direction::LEFT},
                                            {"right", LoadingBar::Direction::RIGHT}},
                                           &dir) ||
            !boolean(o, "scale9", path, &scale9) || !rect(o, "capInsets", path, &caps) ||
            !flt(o, "percent", path, &percent))
            return false;
        // Read through flt(), which has no such limits, so the range needs its own test. Both
        // ends, 0 and 100, are valid.
        if (percent < 0 || percent > 100) {
            fail(path, "\"percent\" must be from 0 to 100");
            return false;
        }
        b->loadTexture(s1, rt);
        b->setDirection(dir);
        if (scale9) b->setScale9Enabled(true);
        b->setCapInsets(caps);
        b->setPercent(percent);
    } else if (kind == "ListView") {
        auto* lv = static_cast<ListView*>(w);
        float margin = 0.f;
        // The list's current gravity is the fallback when the key is absent.
        auto g = lv->getGravity();
        if (!flt(o, "itemMargin", path, &margin)) return false;
        // Relies on scroll() having set the direction at the top of this method. The accepted
        // names follow the cross axis: a horizontal list takes "top" but refuses "left", and a
        // vertical list does the opposite.
        bool horizontal = lv->getDirection() == ScrollView::Direction::HORIZONTAL;
        if (horizontal ? !choice<ListView::Gravity>(o, "gravity", path,
                                                     {{"top", ListView::Gravity::TOP},
                                                      {"bottom", ListView::Gravity::BOTTOM},
                                                      {"centerVertical", ListView::Gravity::CENTER_VERTICAL}},
                                                     &g)
                       : !choice<ListView::Gravity>(o, "gravity", path,
                                                     {{"left", ListView::Gravity::LEFT},
                                                      {"right", ListView::Gravity::RIGHT},
                                                      {"centerHorizontal", ListView::Gravity::CENTER_HORIZONTAL}},
                                                     &g))
            return false;
        lv->setItemsMargin(margin);
        lv->setGravity(g);
        const cJSON* model = cJSON_GetObjectItemCaseSensitive(o, "model");
        if (model) {
            // The model is a full widget with its own kind and children. It counts as one level
            // deeper, so nested models are held to the depth limit too. On failure build() has
            // already recorded the reason, under a path such as "shop/(model)/title", so returning
            // false is enough.
            Widget* m = build(model, path + "/(model)", depth + 1);
            if (!m) return false;
            lv->setItemModel(m);
        }
    } else if (kind == "PageView") {
        auto* pv = static_cast<PageView*>(w);
        // Pages run horizontally by default, while scroll() defaults to vertical. "currentPage" is
        // left to build(), because the pages do not exist yet.
        auto dir = PageView::Direction::HORIZONTAL;
        float eps = 0.5f;
        if (!choice<PageView::Direction>(o, "direction", path,
                                         {{"horizontal", PageView::Direction::HORIZONTAL},
                                          {"vertical", PageView::Direction::VERTICAL}},
                                         &dir) ||
            !flt(o, "autoScrollStopThreshold", path, &eps))
            return false;
        pv->setDirection(dir);
        pv->setAutoScrollStopThreshold(eps);
    } else if (kind == "RichText") {
        auto* rt2 = static_cast<RichText*>(w);
        float vs = 0.f;
        if (!flt(o, "verticalSpace", path, &vs)) return false;
        rt2->setVerticalSpace(vs);
        const cJSON* els = cJSON_GetObjectItemCaseSensitive(o, "elements");
        if (els) {
            if (!cJSON_IsArray(els)) {
                fail(path, "\"elements\" must be an array");
                return false;
            }
            int i = 0;
            for (const cJSON* e = els->child; e; e = e->next, ++i) {
                // Elements have no names, so the index goes into the path: a fault in the second
                // one reads "note/elements[1]".
                std::string ep = path + "/elements[" + std::to_string(i) + "]";
                if (!cJSON_IsObject(e)) {
                    fail(ep, "must be an object");
                    return false;
                }
                // Declared inside the loop so that an element starts from the defaults and
                // inherits nothing from the one before it.
                std::string type, etext, efont, eimage;
                TextureResType et = TextureResType::LOCAL;
                Color3B ec = Color3B::WHITE;
                uint8_t eo = 255;
                int etag = 0;
                float efs = 20.f;
                // The keys are read whatever the type is, so a malformed "image" fails the load
                // even in a text element.
                if (!text(e, "type", ep, &type) || !text(e, "text", ep, &etext) || !text(e, "fontName", ep, &efont) ||
                    !flt(e, "fontSize", ep, &efs) || !picture(e, "image", ep, &eimage, &et) ||
                    !color(e, "color", ep, &ec) || !opacity(e, "opacity", ep, &eo) || !integer(e, "tag", ep, &etag))
                    return false;
                if (type == "text") rt2->pushBackElement(RichElementText::create(etag, ec, eo, etext, efont, efs));
                else if (type == "image") rt2->pushBackElement(RichElementImage::create(etag, ec, eo, eimage, et));
                else if (type == "newline") rt2->pushBackElement(RichElementNewLine::create(etag, ec, eo));
                else {
                    // A missing "type" also ends here, since the text then stays empty and matches
                    // no branch.
                    fail(ep, "\"type\" must be one of \"text\", \"image\", \"newline\"");
                    return false;
                }
            }
        }
    } else if (kind == "EditBox") {
        auto* eb = static_cast<EditBox*>(w);
        auto mode = EditBox::InputMode::ANY;
        bool password = false;
        int maxLen = 0;
        float fs = 20.f, pfs = 20.f;
        Color3B fc = Color3B::WHITE, pc(166, 166, 166);
        std::string etext, font, placeholder;
        if (!picture(o, "background", path, &s1, &rt) ||
            !choice<EditBox::InputMode>(o, "inputMode", path,
                                        {{"any", EditBox::InputMode::ANY},
                                         {"singleLine", EditBox::InputMode::SINGLE_LINE},
                                         {"numeric", EditBox::InputMode::NUMERIC},
                                         {"numberPad", EditBox::InputMode::NUMBER_PAD},
                                         {"decimal", EditBox::InputMode::DECIMAL},
                                         {"email", EditBox::InputMode::EMAIL_ADDRESS},
                                         {"phone", EditBox::InputMode::PHONE_NUMBER},
                                         {"url", EditBox::InputMode::URL}},
                                        &mode) ||
            !boolean(o, "password", path, &password) || !integer(o, "maxLength", path, &maxLen, 0, 1000000) ||
            !text(o, "text", path, &etext) || !text(o, "fontName", path, &font) || !flt(o, "fontSize", path, &fs) ||
            !color(o, "fontColor", path, &fc) || !text(o, "placeholder", path, &placeholder) ||
            !flt(o, "placeholderFontSize", path, &pfs) || !color(o, "placeholderFontColor", path, &pc))
            return false;
        // The box is initialised from a size below, and there is no usable default for it. A
        // "percentSize" alone does not satisfy this test.
        if (!has(o, "size")) {
            fail(path, "an EditBox needs \"size\"");
            return false;
        }
        // common() has already stored "size" on the widget, so it is read back here and not parsed
        // a second time.
        Size sz = eb->getContentSize();
        // The {"frame": ...} form of "background" sets rt to PLIST and so selects the sprite-frame
        // loader.
        Scale9Sprite* bg = rt == TextureResType::PLIST ? Scale9Sprite::createWithSpriteFrameName(s1)
                                                       : Scale9Sprite::create(s1);
        // make() could not supply a size or background, so both are given now, ahead of the
        // remaining settings.
        eb->initWithSizeAndBackgroundSprite(sz, bg);
        eb->setInputMode(mode);
        if (password) eb->setInputFlag(EditBox::InputFlag::PASSWORD);
        eb->setMaxLength(maxLen);
        eb->setText(etext);
        eb->setFont(font, fs);
        // Colours the layout leaves out are the box's own choice (see EditBox).
        if (has(o, "fontColor")) eb->setFontColor(fc);
        eb->setPlaceHolder(placeholder);
        eb->setPlaceholderFontSize(pfs);
        if (has(o, "placeholderFontColor")) eb->setPlaceholderFontColor(pc);
    }
    return !failed();
}

// Returns null with the reason recorded, or a complete subtree. The pointer returned carries no
// reference of its own, so the caller must add or retain the widget promptly.
Widget* Builder::build(const cJSON* obj, const std::string& parentPath, int depth) {
    if (depth > kMaxDepth) {
        fail(parentPath, "widgets nested too deeply");
        return nullptr;
    }
    if (!cJSON_IsObject(obj)) {
        fail(parentPath, "a widget must be an object");
        return nullptr;
    }
    const cJSON* kindItem = cJSON_GetObjectItemCaseSensitive(obj, "kind");
    if (!cJSON_IsString(kindItem)) {
        fail(parentPath, "a widget needs a \"kind\" text");
        return nullptr;
    }
    std::string kind = kindItem->valuestring;
    std::string name;
    const cJSON* nameItem = cJSON_GetObjectItemCaseSensitive(obj, "name");
    // A name of the wrong type is passed over here because it just serves the path. common() reads
    // the same key again and reports the fault.
    if (cJSON_IsString(nameItem)) name = nameItem->valuestring;
    // An unnamed widget shows its kind in brackets: a nameless Button under a root called "menu"
    // becomes "menu/(Button)", and a nameless Panel root becomes "(Panel)".
    std::string path = parentPath.empty() ? (name.empty() ? "(" + kind + ")" : name)
                                          : parentPath + "/" + (name.empty() ? "(" + kind + ")" : name);
    // Holds the widget while it is being filled. An early return drops this reference, so a
    // half-built tree is not handed on.
    RefPtr<Widget> w(make(kind));
    if (!w) {
        fail(path, "unknown kind \"" + kind + "\"");
        return nullptr;
    }
    // Runs after make() has accepted the kind, so a misspelt kind yields one clear error and no
    // list of unknown keys.
    warnUnknownKeys(obj, path, keysFor(kind));
    // Direction first: list and page layout depends on it.
    if (!common(w.get(), obj, path) || !kindProps(w.get(), kind, obj, path, depth)) return nullptr;

    const cJSON* children = cJSON_GetObjectItemCaseSensitive(obj, "children");
    if (children) {
        if (!cJSON_IsArray(children)) {
            fail(path, "\"children\" must be an array");
            return nullptr;
        }
        for (const cJSON* c = children->child; c; c = c->next) {
            // Children are built depth first and added in file order. A single bad child fails the
            // whole layout.
            Widget* cw = build(c, path, depth + 1);
            if (!cw) return nullptr;
            int z = 0;
            // "z" is read by the parent because addChild() needs it. The child was already shown
            // to be an object by build(), and the result is checked through failed() below. A bad
            // value is reported under the parent's path.
            integer(c, "z", path, &z);
            if (failed()) return nullptr;
            w->addChild(cw, z);
        }
    }
    // Waits until the children are in place, since the index refers to the pages they supply. Only
    // the lower bound of "currentPage" is checked here, not the number of pages.
    if (auto* pv = dynamic_cast<PageView*>(w.get())) {
        int page = 0;
        if (!integer(obj, "currentPage", path, &page, 0, INT_MAX)) return nullptr;
        pv->setCurPageIndex(page);
    }
    return w.get();
}

} // namespace

LayoutReader* LayoutReader::getInstance() {
    // A local static is initialised once, even when several threads arrive together. The object is
    // kept for the life of the process.
    static LayoutReader* instance = new LayoutReader();
    return instance;
}

void LayoutReader::destroyInstance() {
    // Clears the results but keeps the object, so pointers from getInstance() stay usable. Calling
    // this before the first use creates the instance.
    getInstance()->lastError_.clear();
    getInstance()->lastDesignSize_ = Size::ZERO;
}

Widget* LayoutReader::widgetFromJsonFile(const std::string& file, bool sizeToWindow) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        lastError_ = "file not found";
        eng::log("layout %s: file not found", file.c_str());
        return nullptr;
    }
    std::string data = FileUtils::getInstance()->getDataFromFile(full);
    // An existing but empty file is treated the same way as one that could not be read.
    if (data.empty()) {
        lastError_ = "file is empty or unreadable";
        eng::log("layout %s: file is empty or unreadable", file.c_str());
        return nullptr;
    }
    // The name goes on as the caller gave it, so log lines show that and not the resolved path.
    return widgetFromJsonString(data, file, sizeToWindow);
}

Widget* LayoutReader::widgetFromJsonString(const std::string& json, const std::string& source, bool sizeToWindow) {
    // Results of the previous load are cleared first, so after a success lastError_ is empty.
    lastError_.clear();
    lastDesignSize_ = Size::ZERO;
    // Stores the reason, logs it and returns null, so an error exit below takes one statement.
    auto failWith = [&](const std::string& why) -> Widget* {
        lastError_ = why;
        eng::log("layout %s: %s", source.c_str(), why.c_str());
        return nullptr;
    };
    // Declared before the Builder, so the parsed tree outlives the object that walks it.
    JsonDoc doc;
    const char* end = nullptr;
    // Text editors may put a byte-order mark in front.
    size_t skip = json.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // The final false tells cJSON not to demand the end of the text after the first value, so
    // trailing characters are tolerated.
    doc.root = cJSON_ParseWithLengthOpts(json.data() + skip, json.size() - skip, &end, false);
    if (!doc.root) {
        // Measured from the start of the whole text, so a skipped byte-order mark is counted: a
        // fault 10 bytes into the JSON is reported near byte 13.
        size_t at = end && end >= json.data() ? size_t(end - json.data()) : 0;
        return failWith("not valid JSON (near byte " + std::to_string(at) + ")");
    }
    if (!cJSON_IsObject(doc.root)) return failWith("the file must hold a JSON object");
    const cJSON* version = cJSON_GetObjectItemCaseSensitive(doc.root, "version");
    // A missing key gives a null pointer, which cJSON_IsNumber treats as false, so leaving out the
    // version fails like a wrong one. The text "1" is refused too.
    if (!cJSON_IsNumber(version) || version->valuedouble != 1)
        return failWith("\"version\" must be 1");
    const cJSON* design = cJSON_GetObjectItemCaseSensitive(doc.root, "designSize");
    if (design) {
        if (!cJSON_IsArray(design) || cJSON_GetArraySize(design) != 2 || !cJSON_IsNumber(design->child) ||
            !cJSON_IsNumber(design->child->next))
            return failWith("\"designSize\" must be [w, h]");
        // Recorded for the caller to query and not applied to the widgets here. It stays set even
        // if building the root fails afterwards.
        lastDesignSize_ = Size(float(design->child->valuedouble), float(design->child->next->valuedouble));
    }
    const cJSON* root = cJSON_GetObjectItemCaseSensitive(doc.root, "root");
    if (!root) return failWith("no \"root\" widget");
    Builder b(source);
    // The empty parent path makes error paths start with the root's own name.
    RefPtr<Widget> w(b.build(root, "", 0));
    if (!w || b.failed()) return failWith(b.failed() ? b.error() : "no widget built");
    // Done after the build, so the window's visible size replaces a "size" given for the root.
    if (sizeToWindow) w->setContentSize(Director::getInstance()->getVisibleSize());
    return w.get();
}

} // namespace ui
} // namespace eng
