// Drawers of the engine's node kinds: colour layers, sprites, labels, particles and clipping nodes.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Label.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/Drawers.h"

namespace eng {
namespace render {

RGBA tintedText(const Color4B& text, const Color3B& node) {
    return RGBA(static_cast<uint8_t>(text.r * node.r / 255), static_cast<uint8_t>(text.g * node.g / 255),
                static_cast<uint8_t>(text.b * node.b / 255), text.a);
}

namespace {

HAlign toH(TextHAlignment a) {
    return a == TextHAlignment::CENTER ? HAlign::CENTER : a == TextHAlignment::RIGHT ? HAlign::RIGHT : HAlign::LEFT;
}
VAlign toV(TextVAlignment a) {
    return a == TextVAlignment::CENTER ? VAlign::CENTER : a == TextVAlignment::BOTTOM ? VAlign::BOTTOM : VAlign::TOP;
}

void drawLayerColor(const LayerColor& l, DrawContext& dc) {
    const Size& cs = l.getContentSize();
    dc.painter.fillRect(dc.toDevice, 0.f, 0.f, cs.width, cs.height, toRGBA(l.getColor()), dc.opacity);
}

void drawSprite(const Sprite& s, DrawContext& dc) {
    const Size& cs = s.getContentSize();
    const std::string& file = s.getFileName();
    Rect r = s.getTextureRect();
    if (file.empty()) {
        // A sprite without a picture but with a texture rectangle shows a plain rectangle in its colour.
        if (r.size.width > 0.f && r.size.height > 0.f)
            dc.painter.fillRect(dc.toDevice, 0.f, 0.f, cs.width, cs.height, toRGBA(s.getColor()), dc.opacity);
        return;
    }
    const Image* img = s.getTexture() ? SceneRenderer::picture(file) : nullptr;
    if (!img) {
        if (cs.width > 0.f && cs.height > 0.f) {
            dc.renderer.drawPlaceholder(dc, cs.width, cs.height, file);
        } else {
            // A missing picture leaves the sprite without a size: a small marker where it stands.
            const float side = 32.f;
            DrawContext at{dc.painter, dc.toDevice * Affine::translate(-side / 2.f, -side / 2.f), dc.opacity,
                           dc.renderer};
            dc.renderer.drawPlaceholder(at, side, side, file);
        }
        return;
    }
    SpriteFrame* f = s.getSpriteFrame();
    bool rotated = f && f->isRotated();
    // Where the (possibly trimmed) frame sits inside the sprite's content, y up.
    float qw = r.size.width, qh = r.size.height;
    float qx = 0.f, qy = 0.f;
    if (f && f->getOriginalSize().width > 0.f) {
        qx = (f->getOriginalSize().width - qw) / 2.f + f->getOffset().x;
        qy = (f->getOriginalSize().height - qh) / 2.f + f->getOffset().y;
    } else if (qw <= 0.f || qh <= 0.f) {
        qw = cs.width;
        qh = cs.height;
    }
    if (s.isFlippedX()) qx = cs.width - qx - qw;
    if (s.isFlippedY()) qy = cs.height - qy - qh;
    IntRect region{static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                   static_cast<int>(std::lround(rotated ? qh : qw)), static_cast<int>(std::lround(rotated ? qw : qh))};
    if (region.empty()) region = IntRect{0, 0, img->width(), img->height()};
    RGBA tint = toRGBA(s.getColor());
    dc.renderer.drawPicture(dc, *img, region, qx, qy, qw, qh, tint, s.isFlippedX(), s.isFlippedY(), rotated);
}

void drawLabel(const Label& l, DrawContext& dc) {
    if (l.getString().empty()) return;
    const Size& cs = l.getContentSize();
    TextStyle st;
    st.color = tintedText(l.getTextColor(), l.getColor());
    st.hAlign = toH(l.getHorizontalAlignment());
    st.vAlign = toV(l.getVerticalAlignment());
    const Size& dim = l.getDimensions();
    st.wrapWidth = dim.width > 0.f ? dim.width : l.getMaxLineWidth();
    bool boxed = dim.width > 0.f || dim.height > 0.f;
    if (boxed) {
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
    }
    if (l.getKind() == Label::Kind::BMFONT) {
        if (boxed) {
            if (auto pic = bitmapTextPicture(l.getString(), l.getFontName(), st)) {
                drawTextPicture(dc.painter, dc.toDevice, *pic, dc.opacity);
                return;
            }
        } else if (dc.renderer.drawNaturalText(dc, l.getString(), st, cs, l.getAnchorPoint(), l.getFontName())) {
            return;
        }
        // Without its bitmap font the text still shows, in the default font at the label's height.
        st.size = cs.height > 0.f ? std::max(8.f, cs.height / 1.25f) : 20.f;
        st.font.clear();
    } else {
        st.font = l.getFontName();
        st.size = l.getFontSize();
    }
    if (boxed) dc.renderer.drawText(dc, l.getString(), st);
    else dc.renderer.drawNaturalText(dc, l.getString(), st, cs, l.getAnchorPoint());
}

// The engine's default particle: a soft round dot, white, fading out from its centre.
const Image& softDot() {
    static const Image dot = [] {
        const int n = 32;
        Image img(n, n);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float dx = (x + 0.5f - n / 2.f) / (n / 2.f), dy = (y + 0.5f - n / 2.f) / (n / 2.f);
                float k = std::max(0.f, 1.f - std::sqrt(dx * dx + dy * dy));
                uint8_t a = static_cast<uint8_t>(std::lround(255.f * k * k));
                img.setPixel(x, y, RGBA(255, 255, 255, a));
            }
        return img;
    }();
    return dot;
}

// A particle picture scaled once to `side` device pixels, kept by picture name and side: a fire draws a
// hundred of them a frame, and a whole-pixel copy composites without filtering.
const Image& scaledParticle(const std::string& name, const Image& img, int side) {
    struct Scaled {
        const Image* from;  // the picture it was made of: a file read again makes a new one
        Image image;
    };
    static std::map<std::pair<std::string, int>, Scaled> cache;
    auto key = std::make_pair(name, side);
    auto it = cache.find(key);
    if (it != cache.end() && it->second.from == &img) return it->second.image;
    if (cache.size() > 512) cache.clear();  // many pictures or sizes: start again rather than grow
    Image out(side, side);
    Painter pa(&out);
    pa.drawImage(Affine::scale(static_cast<float>(side) / img.width(), static_cast<float>(side) / img.height()), img);
    return (cache[key] = Scaled{&img, std::move(out)}).image;
}

// Each live particle is its picture, centred where it is, as wide and high as its size, tinted by its colour
// and faded by its alpha.
void drawParticles(const ParticleSystem& ps, DrawContext& dc) {
    const auto& all = ps.getParticles();
    if (all.empty()) return;
    const std::string& file = ps.getTextureFile();
    const Image* img = file.empty() ? nullptr : SceneRenderer::picture(file);
    const std::string name = img && !img->empty() ? file : std::string();
    if (!img || img->empty()) img = &softDot();
    const float iw = static_cast<float>(img->width()), ih = static_cast<float>(img->height());
    const Painter::Blend was = dc.painter.blend();
    dc.painter.setBlend(ps.isBlendAdditive() ? Painter::Blend::Add : Painter::Blend::Over);
    auto channel = [](float v) { return static_cast<uint8_t>(std::lround(255.f * std::min(1.f, std::max(0.f, v)))); };
    // Not turned and scaled alike both ways (the usual case): each particle is a whole-pixel copy of the
    // picture at its size.
    const Affine& xf = dc.toDevice;
    const bool upright = xf.b == 0.f && xf.c == 0.f && xf.a > 0.f && std::fabs(std::fabs(xf.d) - xf.a) < 1e-4f;
    for (const auto& p : all) {
        float alpha = std::min(1.f, std::max(0.f, p.color.a)) * dc.opacity;
        if (p.size <= 0.f || alpha <= 0.f) continue;
        RGBA tint(channel(p.color.r), channel(p.color.g), channel(p.color.b));
        const int side = static_cast<int>(std::lround(p.size * xf.a));
        if (upright && side > 0 && side <= 256) {
            float cx, cy;
            xf.apply(p.pos.x, p.pos.y, &cx, &cy);
            const float left = std::round(cx - side / 2.f), top = std::round(cy - side / 2.f);
            dc.painter.drawImage(Affine::translate(left, top), scaledParticle(name, *img, side), tint, alpha);
            continue;
        }
        // Picture pixels (y down) onto the particle's square (y up) in the system's space.
        Affine toSquare{p.size / iw, 0.f, 0.f, -p.size / ih, p.pos.x - p.size / 2.f, p.pos.y + p.size / 2.f};
        dc.painter.drawImage(xf * toSquare, *img, tint, alpha);
    }
    dc.painter.setBlend(was);
}

bool clipByStencil(const ClippingNode& c, const Affine& xf, SceneRenderer& r, Mask& mask) {
    mask = r.shutMask();
    r.paintStencil(c.getStencil(), xf, c.getAlphaThreshold(), mask);
    if (c.isInverted()) mask.invert();
    return true;
}

} // namespace

void registerEngineDrawers() {
    registerDrawer<LayerColor>(drawLayerColor);
    registerDrawer<Sprite>(drawSprite);
    registerDrawer<Label>(drawLabel);
    registerDrawer<ParticleSystem>(drawParticles);
    registerClipper<ClippingNode>(clipByStencil);
}

} // namespace render
} // namespace eng
