#include "platform/render/SceneRenderer.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/render/Drawers.h"
#ifdef VESK_RENDER_WITH_UI
#include "platform/ui/ScrollView.h"
#endif

namespace eng {
namespace render {

// ---- registry ----

namespace {

template <class Fn>
struct Entry {
    std::type_index type;
    std::function<bool(const Node&)> isA;
    Fn fn;
};

template <class Fn>
struct Registry {
    std::vector<Entry<Fn>> entries;
    std::unordered_map<std::type_index, int> chosen; // dynamic type -> entry, -1 = none
    // The same by the type's record, which hashes without reading its name: every node of every frame
    // asks. (A type with two records, across libraries, is still found by name.)
    std::unordered_map<const std::type_info*, int> byRecord;

    void add(std::type_index t, std::function<bool(const Node&)> isA, Fn fn) {
        for (auto& e : entries)
            if (e.type == t) {
                e.fn = std::move(fn);
                chosen.clear();
                byRecord.clear();
                return;
            }
        entries.push_back(Entry<Fn>{t, std::move(isA), std::move(fn)});
        chosen.clear();
        byRecord.clear();
    }
    // The exact type's entry, else the latest registered type the node is one of (bases come first).
    const Fn* find(const Node& n) {
        const std::type_info* record = &typeid(n);
        auto known = byRecord.find(record);
        if (known != byRecord.end()) return known->second < 0 ? nullptr : &entries[known->second].fn;
        std::type_index t(*record);
        auto it = chosen.find(t);
        int idx = -1;
        if (it != chosen.end()) {
            idx = it->second;
        } else {
            for (int i = static_cast<int>(entries.size()) - 1; i >= 0; --i)
                if (entries[i].type == t) idx = i;
            for (int i = static_cast<int>(entries.size()) - 1; idx < 0 && i >= 0; --i)
                if (entries[i].isA(n)) idx = i;
            chosen[t] = idx;
        }
        byRecord[record] = idx;
        return idx < 0 ? nullptr : &entries[idx].fn;
    }
};

Registry<Drawer>& drawers() {
    static Registry<Drawer> r;
    return r;
}
Registry<Clipper>& clippers() {
    static Registry<Clipper> r;
    return r;
}

void ensureBuiltins() {
    static bool done = false;
    if (!done) {
        done = true;
        registerEngineDrawers();
#ifdef VESK_RENDER_WITH_UI
        registerUiDrawers();
#endif
    }
}

} // namespace

// The library's own drawers go in first, so that a drawer registered by the game replaces them.
void registerDrawerFor(std::type_index type, std::function<bool(const Node&)> isA, Drawer drawer) {
    ensureBuiltins();
    drawers().add(type, std::move(isA), std::move(drawer));
}

void registerClipperFor(std::type_index type, std::function<bool(const Node&)> isA, Clipper clipper) {
    ensureBuiltins();
    clippers().add(type, std::move(isA), std::move(clipper));
}

// ---- geometry ----

Affine toAffine(const AffineTransform& t) { return Affine{t.a, t.b, t.c, t.d, t.tx, t.ty}; }

RGBA toRGBA(const Color3B& c, uint8_t a) { return RGBA(c.r, c.g, c.b, a); }

Affine Viewport::windowToDevice() const {
    // y flips: window y grows upwards, picture rows downwards.
    return Affine{scaleX, 0.f, 0.f, -scaleY, offsetX, static_cast<float>(height) - offsetY};
}

Viewport Viewport::fromDirector() {
    Viewport vp;
    Director* d = Director::getInstance();
    GLView* v = d->getOpenGLView();
    Size frame = v ? v->getFrameSize() : d->getWinSize();
    Size design = v ? v->getDesignResolutionSize() : frame;
    float sx = v ? v->getScaleX() : 1.f, sy = v ? v->getScaleY() : 1.f;
    if (!(sx > 0.f) || !(sy > 0.f)) sx = sy = 1.f;
    vp.width = std::min(8192, std::max(1, static_cast<int>(std::lround(frame.width))));
    vp.height = std::min(8192, std::max(1, static_cast<int>(std::lround(frame.height))));
    vp.scaleX = sx;
    vp.scaleY = sy;
    vp.offsetX = (frame.width - design.width * sx) / 2.f;
    vp.offsetY = (frame.height - design.height * sy) / 2.f;
    return vp;
}

Affine nodeToDevice(const Node* node, const Viewport& vp) {
    return vp.windowToDevice() * toAffine(node->getNodeToWorldTransform());
}

// ---- pictures ----

namespace {
struct CachedPicture {
    std::string fullPath;
    int64_t stamp = 0; // modification time, nanoseconds
    uintmax_t bytes = 0;
    std::unique_ptr<Image> image; // nullptr: unreadable (logged once)
    uint64_t checkedInFrame = 0;
    std::chrono::steady_clock::time_point checkedAt{};
};
// A fingerprint is taken every frame of a window, most of them of a still screen: there a file is
// looked at again only this often, so a picture written again shows within it.
constexpr std::chrono::milliseconds kFingerprintFileCheck{500};
bool fingerprinting = false;
std::unordered_map<std::string, CachedPicture>& pictureCache() {
    static std::unordered_map<std::string, CachedPicture> cache;
    return cache;
}
} // namespace

const Image* SceneRenderer::picture(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& cache = pictureCache();
    // A picture drawn many times in a frame (a flag on every city) has its file checked once.
    const uint64_t frame = DrawingFrame::current();
    const auto now = std::chrono::steady_clock::now();
    if (frame) {
        auto seen = cache.find(name);
        if (seen != cache.end() && seen->second.checkedInFrame == frame) return seen->second.image.get();
        if (seen != cache.end() && fingerprinting && now - seen->second.checkedAt < kFingerprintFileCheck)
            return seen->second.image.get();
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    if (full.empty()) {
        if (frame) cache[name] = CachedPicture{"", {}, 0, nullptr, frame, now};
        return nullptr;
    }
    // Size and time in one look at the file.
    struct stat st;
    int64_t stamp = 0;
    uintmax_t bytes = 0;
    if (::stat(full.c_str(), &st) == 0) {
        stamp = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        bytes = static_cast<uintmax_t>(st.st_size);
    }
    auto it = cache.find(name);
    // A file written again (a downloaded picture, a new screenshot) is read again.
    if (it != cache.end() && it->second.fullPath == full && it->second.stamp == stamp && it->second.bytes == bytes) {
        it->second.checkedInFrame = frame;
        it->second.checkedAt = now;
        return it->second.image.get();
    }
    CachedPicture entry{full, stamp, bytes, std::make_unique<Image>(), frame, now};
    std::string err;
    if (!loadPngFromMemory(FileUtils::getInstance()->getDataFromFile(full), entry.image.get(), &err)) {
        eng::log("render: picture %s cannot be read: %s", name.c_str(), err.c_str());
        entry.image.reset();
    }
    if (entry.image) entry.image->pixman(); // pixman's view of a texture is made once, as it loads
    const Image* out = entry.image.get();
    cache[name] = std::move(entry);
    return out;
}

void SceneRenderer::purgePictures() { pictureCache().clear(); }

// ---- drawing helpers ----

void SceneRenderer::drawPicture(DrawContext& dc, const Image& img, IntRect r, float x, float y, float w, float h,
                                RGBA tint, bool flipX, bool flipY, bool rotated) {
    if (r.empty() || w == 0.f || h == 0.f) return;
    // Picture pixels of the shown (upright) frame, y down, to the node space.
    float fw = static_cast<float>(rotated ? r.h : r.w), fh = static_cast<float>(rotated ? r.w : r.h);
    float sx = w / fw, sy = h / fh;
    Affine frameToLocal{flipX ? -sx : sx, 0.f, 0.f, flipY ? sy : -sy, flipX ? x + w : x, flipY ? y : y + h};
    Affine sheetToFrame = Affine::translate(static_cast<float>(-r.x), static_cast<float>(-r.y));
    if (rotated) {
        // Sheet (u, v) holds frame pixel (v - y0, x0 + fh - u).
        sheetToFrame = Affine{0.f, -1.f, 1.f, 0.f, static_cast<float>(-r.y), static_cast<float>(r.x) + fh};
    }
    dc.painter.drawImage(dc.toDevice * frameToLocal * sheetToFrame, img, r, tint, dc.opacity);
}

void SceneRenderer::drawNineSlice(DrawContext& dc, const Image& img, IntRect r, IntRect in, float w, float h,
                                  RGBA tint) {
    if (r.empty() || w <= 0.f || h <= 0.f) return;
    // Insets outside the region fall back to the middle third.
    if (in.empty() || in.x < 0 || in.y < 0 || in.x + in.w > r.w || in.y + in.h > r.h)
        in = IntRect{r.w / 3, r.h / 3, r.w - 2 * (r.w / 3), r.h - 2 * (r.h / 3)};
    int sxs[4] = {0, in.x, in.x + in.w, r.w};
    int sys[4] = {0, in.y, in.y + in.h, r.h};
    // Target edges in the node space (x right, y down from the top, converted below).
    float left = static_cast<float>(in.x), right = static_cast<float>(r.w - in.x - in.w);
    float top = static_cast<float>(in.y), bottom = static_cast<float>(r.h - in.y - in.h);
    if (left + right > w && left + right > 0.f) {
        float k = w / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > h && top + bottom > 0.f) {
        float k = h / (top + bottom);
        top *= k;
        bottom *= k;
    }
    float dxs[4] = {0.f, left, w - right, w};
    float dys[4] = {0.f, top, h - bottom, h};
    // Upright, the inner edges go to whole device pixels: an edge on a pixel's centre would leave that
    // row (or column) to neither band, a line of what lies behind across the picture.
    const Affine& xf = dc.toDevice;
    if (xf.b == 0.f && xf.c == 0.f && xf.a != 0.f && xf.d != 0.f) {
        for (int k = 1; k <= 2; ++k) {
            dxs[k] = (std::round(xf.a * dxs[k] + xf.tx) - xf.tx) / xf.a;
            float up = h - dys[k]; // the node's y of the edge
            dys[k] = h - (std::round(xf.d * up + xf.ty) - xf.ty) / xf.d;
        }
        for (float* e : {dxs, dys}) {
            e[1] = std::min(std::max(e[1], 0.f), e[3]);
            e[2] = std::min(std::max(e[2], e[1]), e[3]);
        }
    }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            IntRect part{r.x + sxs[i], r.y + sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
            float pw = dxs[i + 1] - dxs[i], ph = dys[j + 1] - dys[j];
            if (part.empty() || pw <= 0.f || ph <= 0.f) continue;
            drawPicture(dc, img, part, dxs[i], h - dys[j + 1], pw, ph, tint);
        }
}

void SceneRenderer::drawText(DrawContext& dc, const std::string& text, const TextStyle& style, float dx, float dy) {
    if (text.empty()) return;
    Affine xf = dc.toDevice * Affine::translate(dx, dy);
    float ppp = std::min(8.f, std::max(0.1f, xf.averageScale()));
    auto pic = textPicture(text, style, ppp);
    if (pic) drawTextPicture(dc.painter, xf, *pic, dc.opacity);
}

bool SceneRenderer::drawNaturalText(DrawContext& dc, const std::string& text, TextStyle style, const Size& cs,
                                    const Vec2& anchor, const std::string& fntFile) {
    if (text.empty()) return true;
    style.boxWidth = style.boxHeight = 0.f;
    std::shared_ptr<const TextPicture> pic;
    if (!fntFile.empty()) {
        pic = bitmapTextPicture(text, fntFile, style);
    } else {
        float ppp = std::min(8.f, std::max(0.1f, dc.toDevice.averageScale()));
        pic = textPicture(text, style, ppp);
    }
    if (!pic) return false;
    float dx = anchor.x * (cs.width - pic->boxWidth), dy = anchor.y * (cs.height - pic->boxHeight);
    drawTextPicture(dc.painter, dc.toDevice * Affine::translate(dx, dy), *pic, dc.opacity);
    return true;
}

void SceneRenderer::drawPlaceholder(DrawContext& dc, float w, float h, const std::string& name) {
    if (w <= 0.f || h <= 0.f) return;
    float unit = 1.f / std::max(0.01f, dc.toDevice.averageScale()); // one device pixel in node units
    dc.painter.fillRect(dc.toDevice, 0.f, 0.f, w, h, RGBA(96, 96, 96, 140), dc.opacity);
    dc.painter.strokeRect(dc.toDevice, 0.f, 0.f, w, h, 2.f * unit, RGBA(230, 60, 230), dc.opacity);
    std::string label = name.substr(name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1);
    if (label.empty()) return;
    // One small line in the top-left corner, shrunk to fit, so that titles and texts on the widget stay legible.
    TextStyle st;
    st.size = std::max(5.f, std::min(12.f, h * 0.5f));
    st.color = RGBA(255, 255, 255, 200);
    float avail = w - 6.f * unit, tw = 0.f, th = 0.f;
    if (!measureText(label, st, &tw, &th)) return;
    if (tw > avail && tw > 0.f) {
        float k = std::max(5.f, st.size * avail / tw) / st.size;
        st.size *= k;
        tw *= k;
        th *= k;
    }
    st.boxWidth = std::max(1.f, w - 6.f * unit);
    st.boxHeight = std::max(1.f, h - 4.f * unit);
    if (tw <= avail && th <= h - 2.f * unit) {
        drawText(dc, label, st, 3.f * unit, 2.f * unit);
        return;
    }
    // The label stays inside the frame.
    Mask inside(dc.painter.width(), dc.painter.height(), 0);
    Painter mp(&inside, 1.f);
    mp.fillRect(dc.toDevice, 0.f, 0.f, w, h, RGBA());
    if (dc.painter.clip()) inside.intersect(*dc.painter.clip());
    const Mask* saved = dc.painter.clip();
    dc.painter.setClip(&inside);
    drawText(dc, label, st, 3.f * unit, 2.f * unit);
    dc.painter.setClip(saved);
}

// ---- walk ----

struct SceneRenderer::Item {
    float globalZ;
    const Node* node;
    Affine xf;
    float opacity;
    std::shared_ptr<Mask> clip;
    const Drawer* drawer;
};

SceneRenderer::SceneRenderer(const Viewport& vp) : vp_(vp) { ensureBuiltins(); }

void SceneRenderer::collect(const Node* node, const Affine& parentXf, const std::shared_ptr<Mask>& clip,
                            std::vector<Item>& items, bool stencil) {
    if (!node || !node->isVisible()) return;
    Affine xf = parentXf * toAffine(node->getNodeToParentTransform());
    std::shared_ptr<Mask> here = clip;
    if (const Clipper* c = clippers().find(*node)) {
        auto m = std::make_shared<Mask>();
        if ((*c)(*node, xf, *this, *m) && m->width() == vp_.width && m->height() == vp_.height) {
            if (clip) m->intersect(*clip);
            here = m;
        }
    }
    node->sortAllChildren();
    const auto& kids = node->getChildren();
    // Rows scrolled out of a clipping view are not walked: a frame costs the rows in sight.
#ifdef VESK_RENDER_WITH_UI
    const ui::ScrollView* scroller = nullptr;
    if (auto* inner = dynamic_cast<const ui::ScrollInnerContainer*>(node)) scroller = inner->getOwner();
    auto shown = [scroller](const Node* kid) { return !scroller || scroller->isInView(kid); };
#else
    auto shown = [](const Node*) { return true; };
#endif
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i)
        if (shown(kids[i])) collect(kids[i], xf, here, items, stencil);
    if (const Drawer* d = drawers().find(*node))
        items.push_back(Item{stencil ? 0.f : node->getGlobalZOrder(), node, xf, node->getDisplayedOpacity() / 255.f,
                             here, d});
    for (; i < kids.size(); ++i)
        if (shown(kids[i])) collect(kids[i], xf, here, items, stencil);
}

void SceneRenderer::paintStencil(const Node* stencil, const Affine& parentXf, float threshold, Mask& mask) {
    if (!stencil) return;
    std::vector<Item> items;
    collect(stencil, parentXf, nullptr, items, true);
    Painter p(&mask, threshold);
    for (auto& it : items) {
        p.setClip(it.clip.get());
        DrawContext dc{p, it.xf, it.opacity, *this};
        (*it.drawer)(*it.node, dc);
    }
}

void SceneRenderer::drawSubtree(DrawContext& dc, const Node* node, const Affine& parentXf) {
    if (!node) return;
    const Mask* outer = dc.painter.clip();
    // The painter's clip is borrowed, not owned.
    std::shared_ptr<Mask> clip(std::shared_ptr<Mask>(), const_cast<Mask*>(outer));
    std::vector<Item> items;
    collect(node, parentXf, outer ? clip : nullptr, items, false);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.globalZ < b.globalZ; });
    for (auto& it : items) {
        dc.painter.setClip(it.clip.get());
        DrawContext inner{dc.painter, it.xf, it.opacity * dc.opacity, *this};
        (*it.drawer)(*it.node, inner);
    }
    dc.painter.setClip(outer);
}

void SceneRenderer::renderInto(Image& target, const Node* root) {
    Painter p(&target);
    draw(p, root);
}

uint64_t SceneRenderer::fingerprint(const Node* root) {
    uint64_t record = 14695981039346656037ull;
    Painter p(&record, vp_.width, vp_.height);
    fingerprinting = true;
    draw(p, root);
    fingerprinting = false;
    return record;
}

void SceneRenderer::draw(Painter& p, const Node* root) {
    if (!root) return;
    DrawingFrame frame;
    std::vector<Item> items;
    Affine parent = vp_.windowToDevice();
    if (root->getParent()) parent = parent * toAffine(root->getParent()->getNodeToWorldTransform());
    collect(root, parent, nullptr, items, false);
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.globalZ < b.globalZ; });
    for (auto& it : items) {
        p.setClip(it.clip.get());
        DrawContext dc{p, it.xf, it.opacity, *this};
        (*it.drawer)(*it.node, dc);
    }
}

Image SceneRenderer::render(const Node* root) {
    Image img(vp_.width, vp_.height, RGBA(0, 0, 0, 255));
    renderInto(img, root);
    return img;
}

// ---- screenshots ----

Image renderRunningScene() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return Image();
    SceneRenderer r(Viewport::fromDirector());
    // During a cross-fade the picture shows the scene that is coming, with what was added to the transition.
    if (auto* t = dynamic_cast<TransitionScene*>(s)) {
        Image img = r.render(t->getInScene());
        r.renderInto(img, t);
        return img;
    }
    return r.render(s);
}

uint64_t runningSceneFingerprint() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return 0;
    SceneRenderer r(Viewport::fromDirector());
    const Viewport& vp = r.viewport();
    uint64_t h = (static_cast<uint64_t>(vp.width) << 32) ^ static_cast<uint64_t>(vp.height);
    if (auto* t = dynamic_cast<TransitionScene*>(s)) h = h * 31 + r.fingerprint(t->getInScene());
    return h * 31 + r.fingerprint(s);
}

bool saveScreenshot(const std::string& path) {
    if (path.empty()) return false;
    Image img = renderRunningScene();
    if (img.empty()) {
        eng::log("screenshot: no running scene");
        return false;
    }
    std::string full = path[0] == '/' ? path : FileUtils::getInstance()->getWritablePath() + path;
    std::string err;
    if (!savePng(img, full, &err)) {
        eng::log("screenshot: cannot write %s: %s", full.c_str(), err.c_str());
        return false;
    }
    return true;
}

} // namespace render
} // namespace eng
