// Drawers of the UI widgets, from their readable properties. Clipping widgets clip by the same rule the
// touch dispatch uses (Widget::clipsChildren over the widget's rectangle).
#include <algorithm>
#include <cmath>

#include "platform/render/Drawers.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ExtScrollView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/Text.h"

namespace eng {
namespace render {

namespace {

// Any value other than CENTER or RIGHT comes out as LEFT, so the mapping has a result for every
// input.
HAlign toH(ui::TextHAlignment a) {
    return a == ui::TextHAlignment::CENTER ? HAlign::CENTER
           : a == ui::TextHAlignment::RIGHT ? HAlign::RIGHT
                                            : HAlign::LEFT;
}
// Same scheme as toH: whatever is neither CENTER nor BOTTOM becomes TOP.
VAlign toV(ui::TextVAlignment a) {
    return a == ui::TextVAlignment::CENTER ? VAlign::CENTER
           : a == ui::TextVAlignment::BOTTOM ? VAlign::BOTTOM
                                             : VAlign::TOP;
}

// Origin and size are rounded separately, so the size does not depend on where the rectangle lies:
// x 10.4 with width 20.4 gives 10 and 20, a right edge at 30.
IntRect toIntRect(const Rect& r) {
    return IntRect{static_cast<int>(std::lround(r.origin.x)), static_cast<int>(std::lround(r.origin.y)),
                   static_cast<int>(std::lround(r.size.width)), static_cast<int>(std::lround(r.size.height))};
}

// The picture's pixels and its region in them; nullptr when it cannot be shown.
const Image* pictureOf(const ui::Picture& p, IntRect* region) {
    // On every nullptr return `region` is left untouched, so callers may read it only after
    // checking the result.
    if (p.empty() || !p.found()) return nullptr;
    const Image* img = SceneRenderer::picture(p.fullPath);
    // A rectangle without a positive width and height stands for the whole image.
    if (!img) return nullptr;
    *region = p.rect.size.width > 0.f && p.rect.size.height > 0.f ? toIntRect(p.rect)
                                                                    : IntRect{0, 0, img->width(), img->height()};
    return img;
}

// A picture over (x, y, w, h) of the node space; nine-sliced when asked; a placeholder when it is missing.
void drawUiPicture(DrawContext& dc, const ui::Picture& p, float x, float y, float w, float h, RGBA tint,
                   bool scale9 = false, const Rect& insets = Rect(), bool flipX = false, bool flipY = false) {
    // An empty picture means nothing was asked for and draws nothing; one that is named but cannot
    // be shown goes on to the placeholder below.
    if (p.empty() || w <= 0.f || h <= 0.f) return;
    IntRect region;
    const Image* img = pictureOf(p, &region);
    if (!img) {
        // drawPlaceholder takes only a size, so the origin is moved to (x, y) through the matrix.
        // The nine-slice path below does the same, while drawPicture takes the position itself.
        DrawContext at{dc.painter, dc.toDevice * Affine::translate(x, y), dc.opacity, dc.renderer};
        dc.renderer.drawPlaceholder(at, w, h, p.name);
        return;
    }
    // Rotated pictures skip slicing and are stretched whole by drawPicture, which is told about
    // the rotation. The flips are passed on that path only.
    if (scale9 && !p.rotated) {
        DrawContext at{dc.painter, dc.toDevice * Affine::translate(x, y), dc.opacity, dc.renderer};
        dc.renderer.drawNineSlice(at, *img, region, toIntRect(insets), w, h, tint);
        return;
    }
    dc.renderer.drawPicture(dc, *img, region, x, y, w, h, tint, flipX, flipY, p.rotated);
}

RGBA nodeTint(const Node& n) { return toRGBA(n.getColor()); }

// Paints back to front: the background colour or gradient first, then the background picture over
// it. The colour has its own opacity, multiplied into that of the context; the picture uses the
// context's opacity alone.
void drawLayout(const ui::Layout& l, DrawContext& dc) {
    const Size& cs = l.getContentSize();
    float bgAlpha = l.getBackGroundColorOpacity() / 255.f;
    switch (l.getBackGroundColorType()) {
    case ui::Layout::BackGroundColorType::SOLID:
        dc.painter.fillRect(dc.toDevice, 0.f, 0.f, cs.width, cs.height, toRGBA(l.getBackGroundColor()),
                            dc.opacity * bgAlpha);
        break;
    case ui::Layout::BackGroundColorType::GRADIENT: {
        // Start colour at the top, end colour at the bottom, in bands of about one device pixel.
        const Color3B& a = l.getBackGroundStartColor();
        const Color3B& b = l.getBackGroundEndColor();
        // A layout 100 points high at scale 2 gets 200 bands of half a point each. The lower limit
        // keeps the division below away from zero, and the upper one bounds the number of fills
        // for very tall layouts.
        int bands = std::max(1, std::min(512, static_cast<int>(cs.height * dc.toDevice.averageScale())));
        float bh = cs.height / bands;
        for (int i = 0; i < bands; ++i) {
            // Each band takes the colour at its middle: four bands give 0.125, 0.375, 0.625 and
            // 0.875, so the outermost bands come close to the end colours without reaching them.
            float t = (i + 0.5f) / bands; // 0 at the bottom
            // The bytes are promoted to int before the subtraction, so a top darker than the
            // bottom works too. With top 200, bottom 100 and t 0.25 the result is 125.
            auto mix = [t](uint8_t top, uint8_t bottom) {
                return static_cast<uint8_t>(std::lround(bottom + (top - bottom) * t));
            };
            dc.painter.fillRect(dc.toDevice, 0.f, i * bh, cs.width, bh, RGBA(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)),
                                dc.opacity * bgAlpha);
        }
        break;
    }
    // Other types paint no colour, but the background picture is still drawn.
    default:
        break;
    }
    const ui::Picture& bg = l.getBackGroundImage();
    if (!bg.empty()) {
        if (l.isBackGroundImageScale9Enabled()) {
            drawUiPicture(dc, bg, 0.f, 0.f, cs.width, cs.height, nodeTint(l), true, l.getBackGroundImageCapInsets());
        } else {
            // At its own size, centred.
            Size ps = bg.size.width > 0.f ? bg.size : cs;
            // A picture without a size of its own fills the layout. Otherwise half the difference
            // goes on each side: 120 wide in a layout of 200 starts at x 40, and a picture larger
            // than the layout gets a negative start and sticks out equally on both sides.
            drawUiPicture(dc, bg, (cs.width - ps.width) / 2.f, (cs.height - ps.height) / 2.f, ps.width, ps.height,
                          nodeTint(l));
        }
    }
}

void drawImageView(const ui::ImageView& v, DrawContext& dc) {
    const Size& cs = v.getContentSize();
    // A copy, because the rectangle may be narrowed below and the widget's own picture must stay
    // as it is.
    ui::Picture p = v.getPicture();
    const Rect& tr = v.getTextureRect();
    // The texture rectangle is relative to the picture's region, not to the whole image: region
    // origin (100, 50) with a texture origin of (10, 5) reads from (110, 55). Without a positive
    // size, or for a rotated picture, the full region is kept.
    if (tr.size.width > 0.f && tr.size.height > 0.f && !p.rotated)
        p.rect = Rect(p.rect.origin.x + tr.origin.x, p.rect.origin.y + tr.origin.y, tr.size.width, tr.size.height);
    drawUiPicture(dc, p, 0.f, 0.f, cs.width, cs.height, nodeTint(v), v.isScale9Enabled(), v.getCapInsets(),
                  v.isFlippedX(), v.isFlippedY());
}

void drawButton(const ui::Button& b, DrawContext& dc) {
    const Size& cs = b.getContentSize();
    // The matrices below apply from right to left: the centre moves to the origin, the scale is
    // applied, and the centre moves back. With k = 1.1 a button 100 wide spans -5 to 105. `dc`
    // itself keeps the unscaled matrix.
    float k = b.getRendererScale();
    // The pressed zoom grows the picture and the title about the centre.
    DrawContext z{dc.painter,
                  dc.toDevice * Affine::translate(cs.width / 2.f, cs.height / 2.f) * Affine::scale(k, k) *
                      Affine::translate(-cs.width / 2.f, -cs.height / 2.f),
                  dc.opacity, dc.renderer};
    RGBA tint = nodeTint(b);
    // Both conditions are needed: a button with its own disabled picture shows that picture at the
    // full tint. Halving turns 255 into 127.
    if (b.getLook() == ui::Button::Look::DISABLED && b.getDisabledPicture().empty()) {
        // No disabled picture: the normal one, greyed.
        tint = RGBA(static_cast<uint8_t>(tint.r / 2), static_cast<uint8_t>(tint.g / 2), static_cast<uint8_t>(tint.b / 2));
    }
    drawUiPicture(z, b.getDisplayedPicture(), 0.f, 0.f, cs.width, cs.height, tint, b.isScale9Enabled(), b.getCapInsets(),
                  b.isFlippedX(), b.isFlippedY());
    // The title is drawn through `z` so that it zooms with the picture. It takes the title colour
    // directly, so the greying above does not reach it.
    if (!b.getTitleText().empty()) {
        TextStyle st;
        st.font = b.getTitleFontName();
        st.size = b.getTitleFontSize();
        st.color = toRGBA(b.getTitleColor());
        st.hAlign = toH(b.getTitleHAlignment());
        st.vAlign = toV(b.getTitleVAlignment());
        st.boxWidth = cs.width;
        st.boxHeight = cs.height;
        dc.renderer.drawText(z, b.getTitleText(), st);
    }
}

void drawCheckBox(const ui::CheckBox& c, DrawContext& dc) {
    const Size& cs = c.getContentSize();
    drawUiPicture(dc, c.getDisplayedBackGround(), 0.f, 0.f, cs.width, cs.height, nodeTint(c));
    // The cross comes after the background and over the same rectangle; a null pointer means there
    // is no cross to show.
    if (const ui::Picture* cross = c.getDisplayedCross())
        drawUiPicture(dc, *cross, 0.f, 0.f, cs.width, cs.height, nodeTint(c));
}

// The left `fraction` (or the right one) of a picture, over the same share of (0, 0, w, h).
void drawPart(DrawContext& dc, const ui::Picture& p, float fraction, bool fromRight, float w, float h, RGBA tint,
              bool scale9, const Rect& insets) {
    // Clamping here lets callers pass a raw ratio: anything above 1 fills the whole bar, and zero
    // or less draws nothing.
    fraction = std::max(0.f, std::min(1.f, fraction));
    if (fraction <= 0.f || p.empty()) return;
    // From the right, the part starts where the unfilled share ends: w 200 and fraction 0.25 give
    // x 150 and a width of 50.
    float x = fromRight ? w * (1.f - fraction) : 0.f;
    IntRect region;
    const Image* img = pictureOf(p, &region);
    // Cutting the source region suits only a plain, unrotated picture. A nine-slice needs its full
    // region and full width to keep its end pieces in place, so it is drawn whole behind a clip.
    if (!img || p.rotated || scale9) {
        // Shown whole but cut to the filled part (a missing picture's placeholder fills that part).
        if (!img) {
            drawUiPicture(dc, p, x, 0.f, w * fraction, h, tint);
            return;
        }
        // The mask has the painter's size in device pixels, since the clip applies there. Filling
        // it through the same matrix makes the cut follow the bar's rotation and scale.
        Mask part(dc.painter.width(), dc.painter.height(), 0);
        Painter mp(&part, 1.f);
        mp.fillRect(dc.toDevice, x, 0.f, w * fraction, h, RGBA());
        // Without this intersection the new clip would replace the outer one, and the bar could
        // show outside a clipping parent.
        if (dc.painter.clip()) part.intersect(*dc.painter.clip());
        const Mask* saved = dc.painter.clip();
        // The painter is given a pointer to the local mask, so the saved clip must be put back
        // before this function returns.
        dc.painter.setClip(&part);
        drawUiPicture(dc, p, 0.f, 0.f, w, h, tint, scale9, insets);
        dc.painter.setClip(saved);
        return;
    }
    // At least one source pixel is kept, so a tiny fraction never yields an empty region: 10
    // pixels at 0.04 round to 0 and become 1.
    int pw = std::max(1, static_cast<int>(std::lround(region.w * fraction)));
    // From the right, the cut keeps the region's right end: x 20, width 100 and fraction 0.25 give
    // 25 pixels starting at 95.
    IntRect cut{fromRight ? region.x + region.w - pw : region.x, region.y, pw, region.h};
    dc.renderer.drawPicture(dc, *img, cut, x, 0.f, w * fraction, h, tint);
}

// Drawn back to front: the bar, the filled part over it, then the ball on top.
void drawSlider(const ui::Slider& s, DrawContext& dc) {
    const Size& cs = s.getContentSize();
    RGBA tint = nodeTint(s);
    drawUiPicture(dc, s.getBarPicture(), 0.f, 0.f, cs.width, cs.height, tint, s.isScale9Enabled(), s.getCapInsets());
    // A maximum of zero or less counts as an empty bar, which also avoids dividing by zero. The
    // cast keeps the division from being an integer one: 30 of 120 gives 0.25.
    float fraction = s.getMaxPercent() > 0 ? static_cast<float>(s.getPercent()) / s.getMaxPercent() : 0.f;
    drawPart(dc, s.getProgressBarPicture(), fraction, false, cs.width, cs.height, tint, s.isScale9Enabled(),
             s.getCapInsets());
    const ui::Picture* ball = &s.getBallNormalPicture();
    // A state's picture is used only if it is present, with the disabled one tried first. If
    // neither applies, the normal ball stays.
    if (!s.isBright() && !s.getBallDisabledPicture().empty()) ball = &s.getBallDisabledPicture();
    else if (s.isHighlighted() && !s.getBallPressedPicture().empty()) ball = &s.getBallPressedPicture();
    if (!ball->empty()) {
        // A ball picture without a size is drawn as a square as high as the slider.
        Size bs = ball->size.width > 0.f ? ball->size : Size(cs.height, cs.height);
        // The position is the ball's centre, hence the half sizes taken off below.
        Vec2 c = s.getBallPosition();
        drawUiPicture(dc, *ball, c.x - bs.width / 2.f, c.y - bs.height / 2.f, bs.width, bs.height, tint);
    }
}

// The percentage becomes a fraction that drawPart clamps. Direction RIGHT anchors the filled part
// at the right edge, so it grows leftwards.
void drawLoadingBar(const ui::LoadingBar& b, DrawContext& dc) {
    const Size& cs = b.getContentSize();
    drawPart(dc, b.getPicture(), b.getPercent() / 100.f, b.getDirection() == ui::LoadingBar::Direction::RIGHT, cs.width,
             cs.height, nodeTint(b), b.isScale9Enabled(), b.getCapInsets());
}

// Carries over font, size and box only; colour, alignment and wrapping stay at their defaults
// until the caller sets them.
TextStyle styleOf(const ui::TextStyle& s, const Size& box) {
    TextStyle st;
    st.font = s.fontName;
    st.size = s.fontSize;
    st.boxWidth = box.width;
    st.boxHeight = box.height;
    return st;
}

void drawText(const ui::Text& t, DrawContext& dc) {
    if (t.getString().empty()) return;
    const Size& cs = t.getContentSize();
    TextStyle st = styleOf(t.getTextStyle(), cs);
    // With no text area the box is zeroed, which makes the text's own size the box. Such text goes
    // through drawNaturalText, which gets the content size and anchor point to place it.
    if (t.getTextAreaSize().width <= 0.f && t.getTextAreaSize().height <= 0.f) st.boxWidth = st.boxHeight = 0.f;
    st.hAlign = toH(t.getTextHorizontalAlignment());
    st.vAlign = toV(t.getTextVerticalAlignment());
    bool boxed = t.getTextAreaSize().width > 0.f || t.getTextAreaSize().height > 0.f;
    // Only a width makes lines wrap; an area with just a height is boxed but breaks at line feeds
    // alone.
    if (t.getTextAreaSize().width > 0.f) st.wrapWidth = t.getTextAreaSize().width;
    // Draws one shifted copy. It must choose between the boxed and natural paths just as the final
    // draw does, or the copies would not line up with the text.
    auto under = [&](const TextStyle& s, float dx, float dy) {
        DrawContext at{dc.painter, dc.toDevice * Affine::translate(dx, dy), dc.opacity, dc.renderer};
        if (boxed) dc.renderer.drawText(at, t.getString(), s);
        else dc.renderer.drawNaturalText(at, t.getString(), s, cs, t.getAnchorPoint());
    };
    // Shadow, outline and text are drawn in this order because each covers the one before.
    if (t.isShadowEnabled()) {
        // The editor's shadow: the text again in the shadow colour, offset in points.
        TextStyle sh = st;
        sh.color = RGBA(0, 0, 0, 128);
        // Node space has y pointing up, so (2, -2) lies to the right and below.
        under(sh, 2.f, -2.f);
    }
    if (t.getOutlineSize() > 0) {
        TextStyle ol = st;
        const Color4B& oc = t.getOutlineColor();
        ol.color = RGBA(oc.r, oc.g, oc.b, oc.a);
        // The offset is capped at 4 points: the outline is made of shifted copies, not a true
        // stroke. A size of 2 puts eight copies at -2, 0 or 2 on each axis, leaving out the centre
        // where the text itself goes.
        float o = static_cast<float>(std::min(t.getOutlineSize(), 4));
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) under(ol, dx * o, dy * o);
    }
    // Set only after the copies are drawn. The node's colour is blended into the text colour here,
    // while shadow and outline keep the colours given above.
    st.color = tintedText(t.getTextColor(), t.getColor());
    if (boxed) dc.renderer.drawText(dc, t.getString(), st);
    else dc.renderer.drawNaturalText(dc, t.getString(), st, cs, t.getAnchorPoint());
}

// Mean brightness (0 to 255) of what is already painted under (x, y, w, h) of the node space; -1 when
// nothing painted can be read there (a stencil, or the rectangle off the picture).
float brightnessUnder(const DrawContext& dc, float x, float y, float w, float h) {
    const Image* img = dc.painter.target();
    if (!img || w <= 0.f || h <= 0.f) return -1.f;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // Bit 0 of k picks the right side and bit 1 the top, so k = 3 is (x + w, y + h). All four
    // corners are needed because a rotated box can have its extremes at any of them.
    for (int k = 0; k < 4; ++k) {
        float px = 0.f, py = 0.f;
        dc.toDevice.apply(x + (k & 1 ? w : 0.f), y + (k & 2 ? h : 0.f), &px, &py);
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Rounded outwards to cover partly touched pixels, then limited to the image so that the pixel
    // reads below stay inside it.
    int x0 = std::max(0, static_cast<int>(std::floor(minX))), x1 = std::min(img->width(), static_cast<int>(std::ceil(maxX)));
    int y0 = std::max(0, static_cast<int>(std::floor(minY))), y1 = std::min(img->height(), static_cast<int>(std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return -1.f;
    // A grid of samples is enough to tell a light box from a dark one.
    int stepX = std::max(1, (x1 - x0) / 32), stepY = std::max(1, (y1 - y0) / 8);
    // The integer steps bound the work whatever the box size: 640 pixels across give a step of 20
    // and 32 samples, and 100 across give a step of 3 and 34 samples.
    double sum = 0.0;
    int n = 0;
    for (int py = y0; py < y1; py += stepY)
        for (int px = x0; px < x1; px += stepX) {
            RGBA c = img->pixel(px, py);
            // The usual luma weights, green counting most. They add up to 1, so the result stays
            // within 0 to 255; alpha is not considered.
            sum += 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            ++n;
        }
    // The empty ranges were turned away above, so at least one sample was taken and n is not zero.
    return static_cast<float>(sum / n);
}

// The colour of typed text (or of the placeholder) that a screen left unset: dark on a light box, light on a
// dark one, the placeholder a muted tone of the same side.
Color4B inputTextColour(const DrawContext& dc, float x, float y, float w, float h, bool placeholder) {
    // An unreadable background gives -1, which falls below the threshold and is treated like a
    // dark box, so the text comes out light.
    float light = brightnessUnder(dc, x, y, w, h);
    if (light >= 128.f) return placeholder ? Color4B(128, 116, 100, 255) : Color4B(44, 34, 24, 255);
    return placeholder ? Color4B(166, 166, 166, 255) : Color4B::WHITE;
}

void drawTextField(const ui::TextField& f, DrawContext& dc) {
    std::string shown = f.getDisplayedText();
    if (shown.empty()) return;
    TextStyle st;
    st.font = f.getFontName();
    st.size = f.getFontSize();
    st.boxWidth = f.getContentSize().width;
    st.boxHeight = f.getContentSize().height;
    st.hAlign = toH(f.getTextHorizontalAlignment());
    st.vAlign = toV(f.getTextVerticalAlignment());
    // Decided by the typed string, not by the displayed one, which is also non-empty while the
    // placeholder shows.
    bool placeholder = f.getString().empty();
    Color4B colour = placeholder ? f.getPlaceHolderColor() : f.getTextColor();
    // Only a colour that was never set is replaced. The choice samples the pixels painted so far,
    // so whatever lies behind the field has to be drawn before it.
    if (!(placeholder ? f.hasPlaceHolderColor() : f.hasTextColor()))
        colour = inputTextColour(dc, 0.f, 0.f, st.boxWidth, st.boxHeight, placeholder);
    st.color = tintedText(colour, f.getColor());
    dc.renderer.drawText(dc, shown, st);
}

void drawFallbackText(DrawContext& dc, const std::string& text, const Size& cs, RGBA color) {
    TextStyle st;
    // The size follows the widget's height: 50 gives 40, and 5 would give 4 but is raised to 8.
    // With no height it is 20.
    st.size = cs.height > 0.f ? std::max(8.f, cs.height / 1.25f) : 20.f;
    st.boxWidth = cs.width;
    st.boxHeight = cs.height;
    st.hAlign = HAlign::CENTER;
    st.vAlign = VAlign::CENTER;
    st.color = color;
    dc.renderer.drawText(dc, text, st);
}

void drawTextBMFont(const ui::TextBMFont& t, DrawContext& dc) {
    if (t.getString().empty()) return;
    const Size& cs = t.getContentSize();
    TextStyle st;
    st.boxWidth = cs.width;
    st.boxHeight = cs.height;
    st.hAlign = HAlign::CENTER;
    st.vAlign = VAlign::CENTER;
    st.color = toRGBA(t.getColor());
    // A false result means the bitmap font could not be used, and the same string is then drawn
    // with the default font.
    if (dc.renderer.drawNaturalText(dc, t.getString(), st, cs, t.getAnchorPoint(), t.getFntFile())) return;
    drawFallbackText(dc, t.getString(), cs, toRGBA(t.getColor()));
}

void drawTextAtlas(const ui::TextAtlas& t, DrawContext& dc) {
    if (t.getString().empty()) return;
    const Size& cs = t.getContentSize();
    IntRect region;
    const Image* img = pictureOf(t.getCharMap(), &region);
    int iw = t.getItemWidth(), ih = t.getItemHeight();
    // Without an image, a positive cell size and an unrotated region the cells cannot be located,
    // so the string is drawn as ordinary text.
    if (!img || iw <= 0 || ih <= 0 || t.getCharMap().rotated) {
        drawFallbackText(dc, t.getString(), cs, toRGBA(t.getColor()));
        return;
    }
    std::u32string start = decodeUtf8(t.getStartChar());
    // The first cell stands for this character and the others follow in code point order; with no
    // start character given, the cells begin at the digit 0.
    char32_t first = start.empty() ? U'0' : start[0];
    // At least one column, so the remainder and division below never divide by zero, even when a
    // cell is wider than the region.
    int columns = std::max(1, region.w / iw);
    std::u32string text = decodeUtf8(t.getString());
    // The row of cells is centred: three cells of 20 in a width of 100 start at x 20. Text wider
    // than the widget starts at a negative x and sticks out on both sides.
    float x = (cs.width - static_cast<float>(iw) * text.size()) / 2.f;
    float y = (cs.height - static_cast<float>(ih)) / 2.f;
    for (size_t i = 0; i < text.size(); ++i) {
        // A character before the first cell is skipped but still takes up its place, because x is
        // worked out from i. The same holds for the skip below.
        if (text[i] < first) continue;
        int idx = static_cast<int>(text[i] - first);
        // Cells run left to right, then down the image: with 10 columns of 20 by 30 cells, index
        // 12 is column 2 of row 1, offset (40, 30).
        IntRect cell{region.x + (idx % columns) * iw, region.y + (idx / columns) * ih, iw, ih};
        // A cell reaching below the region is left out, so pixels beyond the picture's own part of
        // the image are not shown.
        if (cell.y + ih > region.y + region.h) continue;
        dc.renderer.drawPicture(dc, *img, cell, x + static_cast<float>(i * iw), y, static_cast<float>(iw),
                                static_cast<float>(ih), toRGBA(t.getColor()));
    }
}

// Expects `dc` to be in the sprite's own space already; drawEditBox applies the sprite's transform
// before calling it. The texture rectangle narrows the region as in drawImageView.
void drawScale9(const ui::Scale9Sprite& s, DrawContext& dc) {
    const Size& cs = s.getContentSize();
    ui::Picture p = s.getPicture();
    const Rect& tr = s.getTextureRect();
    if (tr.size.width > 0.f && tr.size.height > 0.f && !p.rotated)
        p.rect = Rect(p.rect.origin.x + tr.origin.x, p.rect.origin.y + tr.origin.y, tr.size.width, tr.size.height);
    drawUiPicture(dc, p, 0.f, 0.f, cs.width, cs.height, toRGBA(s.getColor()), true, s.getCapInsets());
}

void drawEditBox(const ui::EditBox& e, DrawContext& dc) {
    const Size& cs = e.getContentSize();
    const ui::Scale9Sprite* bg = e.getBackground();
    // Disabled is tried before pressed, and a state without its own background falls through, in
    // the end to the normal one.
    if (!e.isBright() && e.getDisabledBackground()) bg = e.getDisabledBackground();
    else if (e.isHighlighted() && e.getPressedBackground()) bg = e.getPressedBackground();
    if (bg && bg->isVisible()) {
        // The background is drawn from here, so its own position and scale in the box have to be
        // added to the matrix by hand.
        DrawContext at{dc.painter, dc.toDevice * toAffine(bg->getNodeToParentTransform()), dc.opacity, dc.renderer};
        drawScale9(*bg, at);
    }
    std::string shown = e.getDisplayedText();
    // Returning only now keeps the background visible in a box with nothing to show.
    if (shown.empty()) return;
    bool placeholder = e.isShowingPlaceHolder();
    const ui::TextStyle& font = placeholder ? e.getPlaceholderFont() : e.getFont();
    // One line inside the box's margin, cut at its edges.
    const float margin = ui::EditBox::kTextMargin;
    TextStyle st;
    st.font = font.fontName;
    st.size = font.fontSize;
    // Kept at 1 or more because a box width of 0 would mean the text's own size, and the alignment
    // would lose its box.
    st.boxWidth = std::max(1.f, cs.width - 2.f * margin);
    st.boxHeight = cs.height;
    st.hAlign = toH(e.getTextHorizontalAlignment());
    st.vAlign = VAlign::CENTER;
    Color4B colour = placeholder ? e.getPlaceholderFontColor() : e.getFontColor();
    // This has to follow the background drawing above, since the brightness is read from the
    // pixels just painted.
    if (!(placeholder ? e.hasPlaceholderFontColor() : e.hasFontColor()))
        colour = inputTextColour(dc, margin, 0.f, st.boxWidth, cs.height, placeholder);
    st.color = tintedText(colour, e.getColor());
    // The clip covers the whole box, margins included, so long text may run into the margin but
    // not past the edge. It is joined with the outer clip and undone afterwards as in drawPart.
    Mask inside(dc.painter.width(), dc.painter.height(), 0);
    Painter mp(&inside, 1.f);
    mp.fillRect(dc.toDevice, 0.f, 0.f, cs.width, cs.height, RGBA());
    if (dc.painter.clip()) inside.intersect(*dc.painter.clip());
    const Mask* saved = dc.painter.clip();
    dc.painter.setClip(&inside);
    dc.renderer.drawText(dc, shown, st, margin, 0.f);
    dc.painter.setClip(saved);
}

// The runs already hold their places, so nothing is laid out here; each run points by index to the
// element that gives its style or content.
void drawRichText(const ui::RichText& t, DrawContext& dc) {
    const auto& elements = t.getElements();
    for (const auto& run : t.getRuns()) {
        // A run whose index has no element is skipped rather than read past the end of the list.
        if (run.element >= elements.size()) continue;
        const ui::RichElement* e = elements[run.element].get();
        // The element's opacity, 0 to 255, scales that of the whole text: 51 under a context at
        // 0.5 gives 0.1.
        DrawContext at{dc.painter, dc.toDevice, dc.opacity * e->getOpacity() / 255.f, dc.renderer};
        if (auto* te = dynamic_cast<const ui::RichElementText*>(e)) {
            TextStyle st;
            st.font = te->getStyle().fontName;
            st.size = te->getStyle().fontSize;
            st.color = toRGBA(te->getColor());
            st.boxWidth = run.rect.size.width;
            st.boxHeight = run.rect.size.height;
            // Text sits at the bottom of its run's rectangle, which matters when the rectangle is
            // taller than the text.
            st.vAlign = VAlign::BOTTOM;
            dc.renderer.drawText(at, run.text, st, run.rect.origin.x, run.rect.origin.y);
        } else if (auto* ie = dynamic_cast<const ui::RichElementImage*>(e)) {
            drawUiPicture(at, ie->getPicture(), run.rect.origin.x, run.rect.origin.y, run.rect.size.width,
                          run.rect.size.height, toRGBA(ie->getColor()));
        } else if (auto* ce = dynamic_cast<const ui::RichElementCustomNode*>(e)) {
            // A custom node is not a child of the text: its bottom-left corner goes to its run's place.
            if (const Node* n = ce->getNode()) {
                // Where the node's own transform puts its (0, 0). Taking this off cancels the
                // node's position: a corner at (30, 10) and a run at (100, 40) give a shift of
                // (70, 30), and the node's transform then brings the corner to (100, 40).
                Vec2 corner = n->getNodeToParentTransform().apply(Vec2::ZERO);
                dc.renderer.drawSubtree(at, n,
                                        dc.toDevice * Affine::translate(run.rect.origin.x - corner.x,
                                                                        run.rect.origin.y - corner.y));
            }
        }
    }
}

// The rectangle a widget's touches are limited to is the rectangle its drawing is limited to.
bool clipWidget(const ui::Widget& w, const Affine& xf, SceneRenderer& r, Mask& mask) {
    // False means the widget does not clip, and `mask` is then left as it was.
    if (!w.clipsChildren()) return false;
    mask = r.shutMask();
    const Size& cs = w.getContentSize();
    // Filled through the widget's matrix, so the clip turns and scales with the widget.
    Painter(&mask, 1.f).fillRect(xf, 0.f, 0.f, cs.width, cs.height, RGBA());
    return true;
}

bool clipExtScrollView(const ext::ScrollView& v, const Affine& xf, SceneRenderer& r, Mask& mask) {
    if (!v.isClippingToBounds()) return false;
    mask = r.shutMask();
    // The limit is the view size, not the content size that clipWidget uses.
    const Size& vs = v.getViewSize();
    Painter(&mask, 1.f).fillRect(xf, 0.f, 0.f, vs.width, vs.height, RGBA());
    return true;
}

} // namespace

// The functions above are local to this file and are reached only through these registrations, so
// this must run before UI nodes are drawn. A new widget type needs both a drawer above and a line
// here. ext::ScrollView gets a clipper but no drawer.
void registerUiDrawers() {
    registerDrawer<ui::Layout>(drawLayout);
    registerDrawer<ui::ImageView>(drawImageView);
    registerDrawer<ui::Button>(drawButton);
    registerDrawer<ui::CheckBox>(drawCheckBox);
    registerDrawer<ui::Slider>(drawSlider);
    registerDrawer<ui::LoadingBar>(drawLoadingBar);
    registerDrawer<ui::Text>(drawText);
    registerDrawer<ui::TextField>(drawTextField);
    registerDrawer<ui::TextBMFont>(drawTextBMFont);
    registerDrawer<ui::TextAtlas>(drawTextAtlas);
    registerDrawer<ui::Scale9Sprite>(drawScale9);
    registerDrawer<ui::EditBox>(drawEditBox);
    registerDrawer<ui::RichText>(drawRichText);
    registerClipper<ui::Widget>(clipWidget);
    registerClipper<ext::ScrollView>(clipExtScrollView);
}

} // namespace render
} // namespace eng
