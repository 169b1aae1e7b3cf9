/*
 * Turns UTF-8 text into pictures or measurements, using either FreeType outlines or a text .fnt
 * bitmap font. A string is decoded, broken into lines, placed in its box by place(), and then
 * either measured by extentOf() or painted glyph by glyph by renderWith(); both font kinds go
 * through the same layout by way of GlyphSource. Font faces, glyph masks, bitmap fonts and
 * finished pictures sit in process-wide caches without locks, so calls must come from one thread.
 * Glyph and picture keys hold raw font addresses, so closing fonts means emptying those caches
 * too, as purgeFontCache() does.
 */
#include "platform/render/Text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/base/Utf8.h"
#include "platform/engine/Label.h"

namespace eng {
namespace render {

// decodeUtf8At() reports through `len` how many bytes it consumed, and the loop steps by that.
// Reserving one slot per byte is enough, since a code point takes at least one byte.
std::u32string decodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0, len = 1; i < s.size(); i += len) out.push_back(decodeUtf8At(s, i, s.size(), &len));
    return out;
}

// ---- fonts ----

namespace {

constexpr char32_t kProbeChinese = 0x4E2D; // a common Chinese character the default font must have
const char* const kKnownChineseFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Owns the FreeType library and the faces opened from it. Everything else in the code holds plain
// FT_Face pointers, which stay valid until clear().
struct FontStore {
    FT_Library lib = nullptr;
    std::map<std::string, FT_Face> faces; // "path#index" -> face (nullptr when it could not be opened)
    // Keys whose failure was already logged. clear() leaves this set alone, so a bad font is
    // logged once even when it is tried again after a purge.
    std::set<std::string> reported;
    // Font names resolved in the frame being drawn: name -> (frame, face).
    std::unordered_map<std::string, std::pair<uint64_t, FT_Face>> resolved;

    FontStore() {
        if (FT_Init_FreeType(&lib) != 0) {
            lib = nullptr;
            eng::log("render: FreeType could not start; texts are not drawn");
        }
    }
    // The faces must be closed before the library that made them.
    ~FontStore() { clear(); if (lib) FT_Done_FreeType(lib); }
    // `resolved` borrows its pointers from `faces`, so both are emptied together; otherwise a
    // lookup later in the same frame could return a closed face.
    void clear() {
        resolved.clear();
        for (auto& kv : faces)
            if (kv.second) FT_Done_Face(kv.second);
        faces.clear();
    }
    // Returns the cached face, opening it on first use. A failure is stored as nullptr, so a
    // missing or broken file is not tried again at each text. Faces without outlines are refused,
    // because the glyphs are rasterised at whatever pixel size is asked for.
    FT_Face open(const std::string& path, int index) {
        if (!lib || path.empty()) return nullptr;
        std::string key = path + "#" + std::to_string(index);
        auto it = faces.find(key);
        if (it != faces.end()) return it->second;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, path.c_str(), index, &face) != 0 || !face || !FT_IS_SCALABLE(face)) {
            if (face) FT_Done_Face(face);
            face = nullptr;
            if (reported.insert(key).second) eng::log("render: cannot open font %s", path.c_str());
        }
        faces[key] = face;
        return face;
    }
};

FontStore& fonts() {
    static FontStore store;
    return store;
}

// Tells a font file name from a family name, ignoring case: "Title.TTF" passes, "Arial" does not.
// The cast to unsigned char is needed because std::tolower is undefined for negative values.
bool hasFontExtension(const std::string& name) {
    auto dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext == "ttf" || ext == "ttc" || ext == "otf";
}

// Asks fontconfig for sans-serif fonts suited to Chinese, best match first, and takes the first
// whose character set really holds the probe character, since a sorted list may begin with fonts
// that lack it. Falls back to a fixed path, and returns "" when that is absent as well.
std::string findChineseFont(int* index) {
    std::string file;
    *index = 0;
    FcConfig* cfg = FcInitLoadConfigAndFonts();
    if (cfg) {
        FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
        if (pat) {
            FcConfigSubstitute(cfg, pat, FcMatchPattern);
            FcDefaultSubstitute(pat);
            FcResult res = FcResultNoMatch;
            FcFontSet* set = FcFontSort(cfg, pat, FcTrue, nullptr, &res);
            for (int i = 0; set && i < set->nfont && file.empty(); ++i) {
                FcCharSet* cs = nullptr;
                FcChar8* f = nullptr;
                int idx = 0;
                if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &cs) != FcResultMatch ||
                    !FcCharSetHasChar(cs, kProbeChinese))
                    continue;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &f) != FcResultMatch || !f) continue;
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &idx) != FcResultMatch) idx = 0;
                // `f` points into memory owned by fontconfig, so the path is copied before the set
                // and the configuration are destroyed below.
                file = reinterpret_cast<const char*>(f);
                *index = idx;
            }
            if (set) FcFontSetDestroy(set);
            FcPatternDestroy(pat);
        }
        FcConfigDestroy(cfg);
    }
    if (file.empty() && FileUtils::getInstance()->isFileExist(kKnownChineseFont)) file = kKnownChineseFont;
    if (file.empty()) eng::log("render: no font with Chinese characters found (install fonts-wqy-microhei)");
    return file;
}

FT_Face defaultFace() {
    int idx = 0;
    const std::string& f = defaultFontFile(&idx);
    return fonts().open(f, idx);
}

// Only names with a font file extension are looked up; other names get the default face, and so
// does a file that cannot be found or opened. Within a drawing frame the answer is kept per name,
// so the file search runs once per name and frame. Outside a frame it runs at each call.
FT_Face faceFor(const std::string& name) {
    if (!name.empty() && hasFontExtension(name)) {
        uint64_t frame = DrawingFrame::current();
        auto& resolved = fonts().resolved;
        if (frame) {
            auto it = resolved.find(name);
            if (it != resolved.end() && it->second.first == frame) return it->second.second;
        }
        FT_Face face = nullptr;
        std::string full = FileUtils::getInstance()->fullPathForFilename(name);
        if (!full.empty()) face = fonts().open(full, 0);
        if (!face) face = defaultFace();
        // The frame number is stored with the face, so an entry from an earlier frame is ignored
        // above and overwritten here.
        if (frame) resolved[name] = {frame, face};
        return face;
    }
    return defaultFace();
}

// ---- layout ----

// Where the glyphs come from; units are picture pixels.
class GlyphSource {
public:
    virtual ~GlyphSource() = default;
    virtual float lineHeight() const = 0;
    virtual float ascent() const = 0;
    virtual float advance(char32_t cp) = 0;
    virtual float kerning(char32_t, char32_t) { return 0.f; }
    // Draws one glyph whose pen sits at (penX, baseline) of `dst`.
    virtual void draw(char32_t cp, float penX, float baseline, Image& dst, RGBA color) = 0;
};

bool isSpace(char32_t c) { return c == U' '; }
// From this code point up, characters count as wide: a line may break beside them without a space,
// as Chinese text needs.
bool isWide(char32_t c) { return c >= 0x2E80; }

// Breaks `text` into lines no wider than `wrap` (0: at line feeds only); advance(prev, cp) is cp's
// advance after prev (0 at a line's start). Latin words move whole to the next line; elsewhere a line
// breaks between any two characters, except that it does not start with a closing mark nor end with an
// opening one: the characters before the break go down with the mark.
template <class Advance>
std::vector<std::u32string> breakLinesBy(const std::u32string& text, float wrap, Advance&& advance) {
    std::vector<std::u32string> lines;
    std::u32string cur;
    float width = 0.f;
    // Measures the carried characters afresh, with the first one counted as standing at a line's
    // start and so without kerning.
    auto widthOf = [&](const std::u32string& s) {
        float w = 0.f;
        for (size_t i = 0; i < s.size(); ++i) w += advance(i ? s[i - 1] : U'\0', s[i]);
        return w;
    };
    for (char32_t ch : text) {
        // Dropping carriage returns makes "\r\n" count as one line break.
        if (ch == U'\r') continue;
        if (ch == U'\n') {
            lines.push_back(std::move(cur));
            // A moved-from string has unspecified content, so it is cleared before reuse.
            cur.clear();
            width = 0.f;
            continue;
        }
        float w = advance(cur.empty() ? U'\0' : cur.back(), ch);
        // A space never starts a new line; it may hang past the wrap width and is ignored later by
        // lineWidth(). The check for an empty line guarantees at least one character per line,
        // even when a single glyph is wider than `wrap`.
        if (wrap > 0.f && !cur.empty() && width + w > wrap && !isSpace(ch)) {
            std::u32string carry;
            size_t sp = cur.find_last_of(U' ');
            // Moves the whole Latin word down. With every advance 10 and wrap 80, "hello wo" is
            // full at 80; the next "r" would make 90, so "hello" becomes the line and "wo" is
            // carried, with width 20. A space at position 0 is no break point, as it would leave
            // an empty line.
            if (sp != std::u32string::npos && sp > 0 && !isWide(ch) && !isWide(cur.back())) {
                carry = cur.substr(sp + 1);
                cur.resize(sp);
            } else {
                // b: where the next line starts in cur; moved back over marks that may not stand there.
                size_t b = cur.size();
                while (b > 0 && (!mayStartLine(b == cur.size() ? ch : cur[b]) || !mayEndLine(cur[b - 1]))) --b;
                // When b reaches 0 no permitted break exists, so the line is cut just before `ch`
                // and nothing is carried. This keeps a run made only of marks from growing past
                // the wrap width.
                if (b > 0) {
                    carry = cur.substr(b);
                    cur.resize(b);
                }
            }
            lines.push_back(std::move(cur));
            cur = std::move(carry);
            width = widthOf(cur);
            // The character before `ch` may have changed with the break, so its kerning is worked
            // out again.
            w = advance(cur.empty() ? U'\0' : cur.back(), ch);
        }
        cur.push_back(ch);
        width += w;
    }
    // The last line is added even when empty: "" gives one empty line and "a\n" gives two lines,
    // so the text height counts them.
    lines.push_back(std::move(cur));
    return lines;
}

struct Line {
    std::u32string text;
    float width = 0.f;
};

float lineWidth(const std::u32string& s, GlyphSource& src) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == U' ') --n; // trailing spaces do not count for alignment
    float w = 0.f;
    for (size_t i = 0; i < n; ++i) w += src.advance(s[i]) + (i ? src.kerning(s[i - 1], s[i]) : 0.f);
    return w;
}

// Breaks with the same advance and kerning that renderWith() uses for its pen, so measured and
// painted lines agree. The stored text keeps its trailing spaces, while the stored width leaves
// them out.
std::vector<Line> layoutLines(const std::u32string& text, GlyphSource& src, float wrap) {
    std::vector<Line> lines;
    for (std::u32string& s : breakLinesBy(text, wrap, [&src](char32_t prev, char32_t cp) {
             return src.advance(cp) + (prev ? src.kerning(prev, cp) : 0.f);
         })) {
        Line l;
        l.width = lineWidth(s, src);
        l.text = std::move(s);
        lines.push_back(std::move(l));
    }
    return lines;
}

// Lines placed in the box, in picture pixels (y down from the box's top).
struct Placed {
    std::vector<Line> lines;
    std::vector<float> x0;
    float lh = 0.f, textW = 0.f, textH = 0.f, boxW = 0.f, boxH = 0.f, topY = 0.f, minX = 0.f, maxX = 0.f;
};

// Converts the style's points to picture pixels and aligns the lines. Wrapping follows wrapWidth
// alone, not the box; a box side of 0 takes the text's own size. Text larger than its box
// overflows by its alignment: 60 pixels of lines in a 40 pixel box give topY 0 for TOP, -10 for
// CENTER and -20 for the rest.
Placed place(const std::u32string& text, GlyphSource& src, const TextStyle& style, float ppp) {
    Placed p;
    float wrap = style.wrapWidth > 0.f ? style.wrapWidth * ppp : 0.f;
    p.lines = layoutLines(text, src, wrap);
    p.lh = src.lineHeight();
    for (auto& l : p.lines) p.textW = std::max(p.textW, l.width);
    p.textH = p.lh * static_cast<float>(p.lines.size());
    p.boxW = style.boxWidth > 0.f ? style.boxWidth * ppp : p.textW;
    p.boxH = style.boxHeight > 0.f ? style.boxHeight * ppp : p.textH;
    p.topY = style.vAlign == VAlign::TOP ? 0.f : style.vAlign == VAlign::CENTER ? (p.boxH - p.textH) / 2.f : p.boxH - p.textH;
    p.x0.resize(p.lines.size());
    for (size_t i = 0; i < p.lines.size(); ++i) {
        float lw = p.lines[i].width;
        float x = style.hAlign == HAlign::LEFT ? 0.f : style.hAlign == HAlign::CENTER ? (p.boxW - lw) / 2.f : p.boxW - lw;
        // Line starts are rounded to whole pixels: a 151 pixel line centred in 200 starts at 24.5
        // and is put at 25.
        p.x0[i] = std::round(x);
        // The first line sets both bounds outright. Starting from the default 0 instead would
        // report right-aligned text that begins at 40 as beginning at 0.
        if (i == 0 || p.x0[i] < p.minX) p.minX = p.x0[i];
        if (i == 0 || p.x0[i] + lw > p.maxX) p.maxX = p.x0[i] + lw;
    }
    return p;
}

// Lays out and draws the text; `ppp` picture pixels per point.
bool renderWith(const std::u32string& text, GlyphSource& src, const TextStyle& style, float ppp,
                TextPicture* out) {
    Placed p = place(text, src, style, ppp);
    const float lh = p.lh, topY = p.topY;
    // Glyphs can reach beyond their advance or the line height, so a margin of half a line, at
    // least 2 pixels, is added on each side. With lh 30, minX 0 and maxX 100, the margin is 15,
    // left is -15 and the picture is 130 wide.
    float pad = std::ceil(std::max(2.f, lh / 2.f));
    float left = std::floor(p.minX - pad), top = std::floor(topY - pad);
    int iw = static_cast<int>(std::ceil(p.maxX + pad - left));
    int ih = static_cast<int>(std::ceil(topY + p.textH + pad - top));
    // A runaway size (a huge font, a very long line) is cut rather than allowed to eat memory.
    iw = std::min(std::max(iw, 1), 4096);
    ih = std::min(std::max(ih, 1), 4096);
    Image img(iw, ih);
    for (size_t i = 0; i < p.lines.size(); ++i) {
        // The baseline is counted from the picture's top, not the box's, hence the `- top`. It is
        // rounded here because both draw() methods simply cast it to int.
        float baseline = std::round(topY + lh * static_cast<float>(i) + src.ascent() - top);
        float pen = p.x0[i] - left;
        const std::u32string& s = p.lines[i].text;
        for (size_t k = 0; k < s.size(); ++k) {
            // Kerning moves the pen before the glyph and the advance after it, in the same order
            // as in lineWidth().
            if (k) pen += src.kerning(s[k - 1], s[k]);
            src.draw(s[k], pen, baseline, img, style.color);
            pen += src.advance(s[k]);
        }
    }
    out->image = std::move(img);
    out->pixelsPerPoint = ppp;
    // Results go back to points, so callers can place the picture without knowing its pixel scale.
    // `left` and `top` are usually negative because of the margin.
    out->left = left / ppp;
    out->top = top / ppp;
    out->textWidth = p.textW / ppp;
    out->textHeight = p.textH / ppp;
    out->boxWidth = p.boxW / ppp;
    out->boxHeight = p.boxH / ppp;
    return true;
}

// Reports the rectangle the lines really cover, which can lie partly outside the box, next to the
// box itself, all in points.
void extentOf(const Placed& p, float ppp, TextExtent* out) {
    out->x = p.minX / ppp;
    out->y = p.topY / ppp;
    out->width = (p.maxX - p.minX) / ppp;
    out->height = p.textH / ppp;
    out->lineHeight = p.lh / ppp;
    out->lines = static_cast<int>(p.lines.size());
    out->boxWidth = p.boxW / ppp;
    out->boxHeight = p.boxH / ppp;
}

// ---- glyphs ----

// One glyph of one face pair at one pixel size: its advance and its coverage as an 8-bit mask.
struct Glyph {
    float advance = 0.f;
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> coverage; // rows padded to 4 bytes, as pixman wants them
    pixman_image_t* mask = nullptr;
    Glyph() = default;
    Glyph(const Glyph&) = delete;
    Glyph& operator=(const Glyph&) = delete;
    ~Glyph() {
        if (mask) pixman_image_unref(mask);
    }
};

// Both faces belong in the key, since the pair decides which face supplies the character. The key
// holds addresses, so entries must not outlive their faces.
struct GlyphKey {
    FT_Face primary, fallback;
    int px;
    char32_t cp;
    bool operator==(const GlyphKey& o) const {
        return primary == o.primary && fallback == o.fallback && px == o.px && cp == o.cp;
    }
};
struct GlyphKeyHash {
    size_t operator()(const GlyphKey& k) const {
        size_t h = std::hash<const void*>()(k.primary) ^ (std::hash<const void*>()(k.fallback) << 1);
        return h ^ (static_cast<size_t>(k.px) << 21) ^ (static_cast<size_t>(k.cp) * 0x9E3779B97F4A7C15ull);
    }
};

constexpr size_t kMaxGlyphs = 16384;

struct GlyphCache {
    std::unordered_map<GlyphKey, std::unique_ptr<Glyph>, GlyphKeyHash> glyphs;
    GlyphCacheStats stats;
};
GlyphCache& glyphCache() {
    static GlyphCache c;
    return c;
}

// Draws with a primary face and takes characters it lacks from the fallback. Line height and
// ascent come from the primary alone, so a fallback glyph does not shift the lines.
class FreeTypeSource : public GlyphSource {
public:
    FreeTypeSource(FT_Face primary, FT_Face fallback, int px) : primary_(primary), fallback_(fallback), px_(px) {
        // The pixel size is a state of the shared face, not of this object. A second source on the
        // same face with another size would make this one rasterise wrong sizes under its own px_
        // key, so sources are made, used and dropped one at a time.
        FT_Set_Pixel_Sizes(primary_, 0, static_cast<FT_UInt>(px));
        if (fallback_ && fallback_ != primary_) FT_Set_Pixel_Sizes(fallback_, 0, static_cast<FT_UInt>(px));
        // FreeType gives these metrics in 64ths of a pixel: 1216 means 19 pixels. A font with
        // unusable values gets the pixel size as line height and 0.8 of it as ascent, so 20 gives
        // 16.
        lineHeight_ = std::round(primary_->size->metrics.height / 64.f);
        ascent_ = std::round(primary_->size->metrics.ascender / 64.f);
        if (lineHeight_ <= 0.f) lineHeight_ = static_cast<float>(px);
        if (ascent_ <= 0.f) ascent_ = std::round(px * 0.8f);
    }
    float lineHeight() const override { return lineHeight_; }
    float ascent() const override { return ascent_; }
    float advance(char32_t cp) override { return glyph(cp).advance; }
    void draw(char32_t cp, float penX, float baseline, Image& dst, RGBA color) override {
        if (cp == U' ' || cp == U'\t') return;
        const Glyph& g = glyph(cp);
        if (!g.mask) return;
        int ox = static_cast<int>(std::round(penX)) + g.left;
        // `top` counts upwards from the baseline to the glyph's first row, while picture rows run
        // down: baseline 30 with top 12 starts at row 18.
        int oy = static_cast<int>(baseline) - g.top;
        if (!colour_ || colourOf_ != color) {
            if (colour_) pixman_image_unref(colour_);
            // pixman wants premultiplied 16-bit channels. Red 200 at alpha 128 gives (25600 + 127)
            // / 255 = 100, then times 257 is 25700; the factor 257 maps 255 exactly to 65535. The
            // fill is kept until the colour changes, as a text normally has one.
            pixman_color_t c{static_cast<uint16_t>((color.r * color.a + 127) / 255 * 257),
                             static_cast<uint16_t>((color.g * color.a + 127) / 255 * 257),
                             static_cast<uint16_t>((color.b * color.a + 127) / 255 * 257),
                             static_cast<uint16_t>(color.a * 257)};
            colour_ = pixman_image_create_solid_fill(&c);
            colourOf_ = color;
        }
        if (pixman_image_t* d = dst.pixman())
            pixman_image_composite32(PIXMAN_OP_OVER, colour_, g.mask, d, 0, 0, 0, 0, ox, oy, g.width, g.height);
    }
    ~FreeTypeSource() override {
        if (colour_) pixman_image_unref(colour_);
    }

private:
    // When neither face has the character, the primary is used and supplies its own missing-glyph
    // shape.
    FT_Face pick(char32_t cp) const {
        if (FT_Get_Char_Index(primary_, cp) != 0 || !fallback_) return primary_;
        return FT_Get_Char_Index(fallback_, cp) != 0 ? fallback_ : primary_;
    }
    // Rasterised once per face pair, size and code point.
    const Glyph& glyph(char32_t cp) {
        GlyphCache& cache = glyphCache();
        auto it = cache.glyphs.find(GlyphKey{primary_, fallback_, px_, cp});
        if (it != cache.glyphs.end()) {
            ++cache.stats.hits;
            return *it->second;
        }
        ++cache.stats.misses;
        auto g = std::make_unique<Glyph>();
        FT_Face f = pick(cp);
        // Bitmaps embedded in the font are skipped, so the outline is rasterised at the asked
        // size. If loading fails, an empty glyph with advance 0 is cached, and the failure is not
        // repeated at each use.
        if (FT_Load_Char(f, cp, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP) == 0) {
            g->advance = f->glyph->advance.x / 64.f;
            const FT_Bitmap& bm = f->glyph->bitmap;
            // In other pixel modes the glyph keeps its advance but gets no mask, so it leaves a
            // gap. Blank glyphs such as spaces end up the same way, through their zero width or
            // height.
            bool known = bm.pixel_mode == FT_PIXEL_MODE_MONO || bm.pixel_mode == FT_PIXEL_MODE_GRAY;
            if (known && bm.width > 0 && bm.rows > 0) {
                g->left = f->glyph->bitmap_left;
                g->top = f->glyph->bitmap_top;
                g->width = static_cast<int>(bm.width);
                g->height = static_cast<int>(bm.rows);
                // Rounds the row length up to a multiple of 4, as pixman requires: width 13 gives
                // 16.
                int stride = (g->width + 3) & ~3;
                g->coverage.assign(static_cast<size_t>(stride) * g->height, 0);
                for (int r = 0; r < g->height; ++r) {
                    const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                    uint8_t* out = &g->coverage[static_cast<size_t>(r) * stride];
                    // The pixels are copied because the next load reuses the face's glyph slot.
                    // Mono rows hold eight pixels per byte, leftmost in the highest bit: column 10
                    // is bit 0x20 of byte 1.
                    for (int c = 0; c < g->width; ++c)
                        out[c] = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0)
                                                                     : row[c];
                }
                g->mask = pixman_image_create_bits(PIXMAN_a8, g->width, g->height,
                                                   reinterpret_cast<uint32_t*>(g->coverage.data()), stride);
            }
        }
        // The reference is to the heap object, so it survives the move into the map. The new glyph
        // goes in after a possible clear and is kept, but references from earlier calls are dead
        // then; callers must not hold one across another glyph() call.
        const Glyph& out = *g;
        // Texts zoomed through many sizes would grow the cache without end: past a bound it starts over.
        if (cache.glyphs.size() >= kMaxGlyphs) cache.glyphs.clear();
        cache.glyphs.emplace(GlyphKey{primary_, fallback_, px_, cp}, std::move(g));
        cache.stats.entries = cache.glyphs.size();
        return out;
    }
    FT_Face primary_;
    FT_Face fallback_;
    int px_ = 0;
    float lineHeight_ = 0.f, ascent_ = 0.f;
    pixman_image_t* colour_ = nullptr;
    RGBA colourOf_;
};

// ---- bitmap fonts ----

struct BMChar {
    int x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, xadv = 0, page = 0;
};

struct BMFont {
    int lineHeight = 0, base = 0;
    std::unordered_map<char32_t, BMChar> chars;
    std::map<std::pair<char32_t, char32_t>, int> kerning;
    std::vector<Image> pages;
};

// Fonts by full path. A file that failed to load is kept as nullptr, so it is not parsed or logged
// again until a purge.
std::map<std::string, std::shared_ptr<BMFont>>& bmFonts() {
    static std::map<std::string, std::shared_ptr<BMFont>> cache;
    return cache;
}

// "key=value key2="quoted value"" -> map.
std::map<std::string, std::string> fntFields(const std::string& line, std::string* tag) {
    std::map<std::string, std::string> out;
    size_t i = 0;
    auto skip = [&] { while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i; };
    skip();
    size_t s = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    *tag = line.substr(s, i - s);
    while (i < line.size()) {
        skip();
        s = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(s, i - s);
        std::string val;
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                size_t e = line.find('"', i + 1);
                if (e == std::string::npos) e = line.size();
                val = line.substr(i + 1, e - i - 1);
                i = e + 1;
            } else {
                s = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
                val = line.substr(s, i - s);
            }
        }
        if (!key.empty()) out[key] = val;
    }
    return out;
}

// A missing or non-numeric field reads as 0, so optional fields need no check by the caller.
int fieldInt(const std::map<std::string, std::string>& f, const char* key) {
    auto it = f.find(key);
    if (it == f.end()) return 0;
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
}

std::shared_ptr<BMFont> loadBMFont(const std::string& fntFile) {
    FileUtils* fu = FileUtils::getInstance();
    std::string full = fu->fullPathForFilename(fntFile);
    if (full.empty()) return nullptr;
    auto& cache = bmFonts();
    auto it = cache.find(full);
    if (it != cache.end()) return it->second;
    std::string text = fu->getDataFromFile(full);
    // Page pictures are named relative to the .fnt file. Without a slash, rfind() gives npos, and
    // adding 1 wraps it to 0, so the folder is empty.
    std::string dir = full.substr(0, full.rfind('/') + 1);
    auto font = std::make_shared<BMFont>();
    std::istringstream in(text);
    std::string line;
    bool ok = !text.empty();
    while (ok && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string tag;
        auto f = fntFields(line, &tag);
        if (tag == "common") {
            font->lineHeight = fieldInt(f, "lineHeight");
            font->base = fieldInt(f, "base");
        } else if (tag == "page") {
            int id = fieldInt(f, "id");
            // The id sizes the vector below, so a wild number in the file must not make it huge.
            // Page ids may arrive in any order; the gaps hold empty pictures.
            if (id < 0 || id > 64) continue;
            if (static_cast<int>(font->pages.size()) <= id) font->pages.resize(id + 1);
            std::string err;
            if (!loadPng(dir + f["file"], &font->pages[id], &err)) {
                eng::log("render: bitmap font %s: page %s cannot be read: %s", fntFile.c_str(), f["file"].c_str(),
                         err.c_str());
                // One unreadable page fails the whole font and ends the parsing loop.
                ok = false;
            }
        } else if (tag == "char") {
            BMChar c;
            c.x = fieldInt(f, "x");
            c.y = fieldInt(f, "y");
            c.w = fieldInt(f, "width");
            c.h = fieldInt(f, "height");
            c.xoff = fieldInt(f, "xoffset");
            c.yoff = fieldInt(f, "yoffset");
            c.xadv = fieldInt(f, "xadvance");
            c.page = fieldInt(f, "page");
            font->chars[static_cast<char32_t>(fieldInt(f, "id"))] = c;
        } else if (tag == "kerning") {
            font->kerning[{static_cast<char32_t>(fieldInt(f, "first")), static_cast<char32_t>(fieldInt(f, "second"))}] =
                fieldInt(f, "amount");
        }
    }
    // A file in another format yields none of the known tags, so it arrives here with nothing
    // filled in and is rejected.
    if (ok && (font->lineHeight <= 0 || font->chars.empty() || font->pages.empty())) {
        eng::log("render: bitmap font %s is not a text .fnt file", fntFile.c_str());
        ok = false;
    }
    if (!ok) font = nullptr;
    cache[full] = font;
    return font;
}

// Keeps only a reference to the font, so the caller must hold its shared_ptr for as long as the
// source is used. A character the font lacks has advance 0 and draws nothing.
class BitmapSource : public GlyphSource {
public:
    explicit BitmapSource(const BMFont& f) : f_(f) {}
    float lineHeight() const override { return static_cast<float>(f_.lineHeight); }
    float ascent() const override { return static_cast<float>(f_.base); }
    float advance(char32_t cp) override {
        auto it = f_.chars.find(cp);
        return it == f_.chars.end() ? 0.f : static_cast<float>(it->second.xadv);
    }
    float kerning(char32_t a, char32_t b) override {
        auto it = f_.kerning.find({a, b});
        return it == f_.kerning.end() ? 0.f : static_cast<float>(it->second);
    }
    void draw(char32_t cp, float penX, float baseline, Image& dst, RGBA color) override {
        auto it = f_.chars.find(cp);
        if (it == f_.chars.end()) return;
        const BMChar& c = it->second;
        if (c.page < 0 || c.page >= static_cast<int>(f_.pages.size())) return;
        const Image& page = f_.pages[c.page];
        int ox = static_cast<int>(std::round(penX)) + c.xoff;
        // ascent() is `base`, so subtracting it returns to the line's top, from which yoffset
        // counts: baseline 40, base 32 and yoffset 5 give row 13.
        int oy = static_cast<int>(baseline) - f_.base + c.yoff;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                int sx = c.x + x, sy = c.y + y, dx = ox + x, dy = oy + y;
                // The glyph rectangle comes from the file and the target may have been cut to its
                // size limit, so both sides are checked for every pixel.
                if (sx < 0 || sy < 0 || sx >= page.width() || sy >= page.height()) continue;
                if (dx < 0 || dy < 0 || dx >= dst.width() || dy >= dst.height()) continue;
                const uint8_t* s = page.row(sy) + sx * 4;
                uint8_t* d = dst.row(dy) + dx * 4;
                const int R = Image::kR, G = Image::kG, B = Image::kB, A = Image::kA;
                float ta = color.a / 255.f;
                // Blends premultiplied pixels source-over. White at full alpha with a tint of
                // alpha 128 contributes 128 and leaves k at about 0.498, so a red of 200 below
                // becomes 128 + 99.6 + 0.5, stored as 228.
                float sr = s[R] * color.r / 255.f * ta, sg = s[G] * color.g / 255.f * ta,
                      sb = s[B] * color.b / 255.f * ta, sa = s[A] * ta;
                float k = 1.f - sa / 255.f;
                d[R] = static_cast<uint8_t>(std::min(255.f, sr + d[R] * k + 0.5f));
                d[G] = static_cast<uint8_t>(std::min(255.f, sg + d[G] * k + 0.5f));
                d[B] = static_cast<uint8_t>(std::min(255.f, sb + d[B] * k + 0.5f));
                d[A] = static_cast<uint8_t>(std::min(255.f, sa + d[A] * k + 0.5f));
            }
    }

private:
    const BMFont& f_;
};

} // namespace

namespace {
int framesDrawing = 0;
uint64_t frameNumber = 0;
} // namespace

DrawingFrame::DrawingFrame() {
    // Only the outermost frame takes a new number, so nested frames share the fonts already
    // resolved. The first number is 1, which leaves 0 free to mean that nothing is being drawn.
    if (framesDrawing++ == 0) ++frameNumber;
}
DrawingFrame::~DrawingFrame() { --framesDrawing; }
uint64_t DrawingFrame::current() { return framesDrawing > 0 ? frameNumber : 0; }

// Offers the breaking rule above to callers that have an advance function of their own instead of
// a GlyphSource.
std::vector<std::u32string> breakLines(const std::u32string& text, float wrap,
                                       const std::function<float(char32_t, char32_t)>& advance) {
    return breakLinesBy(text, wrap, advance);
}

// The search runs once, at the first call, and its outcome stays for the whole process, even an
// empty one; purging the fonts does not repeat it. `index` is declared first because the search
// writes to it.
const std::string& defaultFontFile(int* faceIndex) {
    static int index = 0;
    static const std::string file = findChineseFont(&index);
    if (faceIndex) *faceIndex = index;
    return file;
}

namespace {

// Kept text pictures, the least recently used dropped first past a count or a size.
struct TextCache {
    struct Entry {
        std::shared_ptr<const TextPicture> pic;
        uint64_t used = 0;
    };
    std::unordered_map<std::string, Entry> entries;
    // Counts up at each find and put, so every entry has a distinct `used` and a larger one means
    // more recent.
    uint64_t clock = 0;
    size_t bytes = 0;
    static constexpr size_t kMaxEntries = 4096;
    static constexpr size_t kMaxBytes = size_t(64) << 20;

    static size_t sizeOf(const TextPicture& p) { return static_cast<size_t>(p.image.width()) * p.image.height() * 4; }
    std::shared_ptr<const TextPicture> find(const std::string& key) {
        auto it = entries.find(key);
        if (it == entries.end()) return nullptr;
        it->second.used = ++clock;
        // The caller shares ownership, so dropping the entry later does not destroy a picture
        // still in use.
        return it->second.pic;
    }
    // Call only after find() has missed: replacing an existing entry would count its bytes twice.
    void put(const std::string& key, std::shared_ptr<const TextPicture> pic) {
        bytes += sizeOf(*pic);
        entries[key] = Entry{std::move(pic), ++clock};
        if (entries.size() <= kMaxEntries && bytes <= kMaxBytes) return;
        std::vector<uint64_t> uses;
        uses.reserve(entries.size());
        for (auto& kv : entries) uses.push_back(kv.second.used);
        // Over a limit, everything older than the median use goes in one pass, so eviction is rare
        // instead of happening at each new text. With 4097 entries the cut is the 2049th oldest:
        // 2048 are dropped and 2049 stay, among them the new one, which has the highest clock.
        std::nth_element(uses.begin(), uses.begin() + uses.size() / 2, uses.end());
        uint64_t cut = uses[uses.size() / 2];
        for (auto it = entries.begin(); it != entries.end();) {
            if (it->second.used < cut) {
                bytes -= sizeOf(*it->second.pic);
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
    void clear() {
        entries.clear();
        bytes = 0;
    }
};
TextCache& textCache() {
    static TextCache c;
    return c;
}

// Packs everything that shapes the picture into a byte string. The text comes last, after parts of
// fixed length, so two different inputs cannot run together into the same key. A new style field
// that changes the look must be added here, or texts differing only in it would share one picture.
std::string styleKey(const void* face, const void* fallback, const std::string& utf8, const TextStyle& st, float ppp) {
    float nums[6] = {st.size, st.boxWidth, st.boxHeight, st.wrapWidth, ppp, 0.f};
    std::string key(reinterpret_cast<const char*>(&face), sizeof face);
    key.append(reinterpret_cast<const char*>(&fallback), sizeof fallback);
    key.append(reinterpret_cast<const char*>(nums), sizeof nums);
    char rest[6] = {static_cast<char>(st.color.r), static_cast<char>(st.color.g), static_cast<char>(st.color.b),
                    static_cast<char>(st.color.a), static_cast<char>(st.hAlign), static_cast<char>(st.vAlign)};
    key.append(rest, sizeof rest);
    key += utf8;
    return key;
}

} // namespace

std::shared_ptr<const TextPicture> textPicture(const std::string& utf8, const TextStyle& style, float ppp) {
    FT_Face primary = faceFor(style.font);
    FT_Face fallback = defaultFace();
    if (!primary) primary = fallback;
    if (!primary) return nullptr;
    ppp = std::max(0.01f, ppp);
    // Glyphs are rasterised at whole pixel sizes from 1 to 1000. Size 20 at scale 1.33 wants 26.6
    // and gets 27, so the real scale is 27 / 20 = 1.35. Keying by that real scale lets nearby zoom
    // steps share one picture.
    int px = std::max(1, std::min(1000, static_cast<int>(std::lround(std::max(1.f, style.size) * ppp))));
    // Scale the picture so that its pixels match the font's whole-pixel size.
    float realPpp = px / std::max(1.f, style.size);
    std::string key = styleKey(primary, fallback, utf8, style, realPpp);
    TextCache& cache = textCache();
    if (auto hit = cache.find(key)) return hit;
    auto pic = std::make_shared<TextPicture>();
    FreeTypeSource src(primary, fallback, px);
    if (!renderWith(decodeUtf8(utf8), src, style, realPpp, pic.get())) return nullptr;
    pic->image.pixman(); // made once here, not at each draw
    cache.put(key, pic);
    return pic;
}

// A bitmap font has one fixed size, so a picture pixel counts as one point and style.size does not
// change the result. The font's address can serve in the key because the font cache keeps the font
// alive until a purge, which drops the pictures too.
std::shared_ptr<const TextPicture> bitmapTextPicture(const std::string& utf8, const std::string& fntFile,
                                                     const TextStyle& style) {
    std::shared_ptr<BMFont> font = fntFile.empty() ? nullptr : loadBMFont(fntFile);
    if (!font) return nullptr;
    std::string key = styleKey(font.get(), nullptr, utf8, style, 1.f);
    TextCache& cache = textCache();
    if (auto hit = cache.find(key)) return hit;
    auto pic = std::make_shared<TextPicture>();
    BitmapSource src(*font);
    if (!renderWith(decodeUtf8(utf8), src, style, 1.f, pic.get())) return nullptr;
    pic->image.pixman();
    cache.put(key, pic);
    return pic;
}

// On failure `out` keeps its old content.
bool renderText(const std::string& utf8, const TextStyle& style, float ppp, TextPicture* out) {
    auto pic = textPicture(utf8, style, ppp);
    if (!pic) return false;
    *out = *pic;
    return true;
}

bool measureText(const std::string& utf8, const TextStyle& style, float* width, float* height) {
    TextStyle s = style;
    // The text size does not depend on the box, so leaving it out lets measurements for different
    // boxes share one cached picture. wrapWidth stays, as it does change the lines. Measuring
    // really paints the text at scale 1; layoutText() avoids that.
    s.boxWidth = s.boxHeight = 0.f;
    *width = *height = 0.f;
    auto pic = textPicture(utf8, s, 1.f);
    if (!pic) return false;
    *width = pic->textWidth;
    *height = pic->textHeight;
    return true;
}

// Runs the same placement as textPicture() at scale 1 but paints no picture. Glyphs are still
// rasterised into the glyph cache, since their advances come from there. `out` is reset first, so
// a failure leaves an empty extent.
bool layoutText(const std::string& utf8, const TextStyle& style, TextExtent* out) {
    *out = TextExtent();
    FT_Face primary = faceFor(style.font);
    FT_Face fallback = defaultFace();
    if (!primary) primary = fallback;
    if (!primary) return false;
    int px = std::max(1, std::min(1000, static_cast<int>(std::lround(std::max(1.f, style.size)))));
    float ppp = px / std::max(1.f, style.size);
    FreeTypeSource src(primary, fallback, px);
    extentOf(place(decodeUtf8(utf8), src, style, ppp), ppp, out);
    return true;
}

// As layoutText(), with the font's own pixels taken as points.
bool layoutBitmapText(const std::string& utf8, const std::string& fntFile, const TextStyle& style, TextExtent* out) {
    *out = TextExtent();
    std::shared_ptr<BMFont> font = fntFile.empty() ? nullptr : loadBMFont(fntFile);
    if (!font) return false;
    BitmapSource src(*font);
    extentOf(place(decodeUtf8(utf8), src, style, 1.f), 1.f, out);
    return true;
}

// Loads the whole font to find out, pages included; the result is cached, so a later draw does not
// load it again.
bool bitmapFontExists(const std::string& fntFile) { return !fntFile.empty() && loadBMFont(fntFile) != nullptr; }

bool renderBitmapText(const std::string& utf8, const std::string& fntFile, const TextStyle& style, TextPicture* out) {
    auto pic = bitmapTextPicture(utf8, fntFile, style);
    if (!pic) return false;
    *out = *pic;
    return true;
}

void drawTextPicture(Painter& painter, const Affine& toDevice, const TextPicture& text, float opacity, RGBA tint) {
    if (text.image.empty()) return;
    float inv = 1.f / text.pixelsPerPoint;
    // Turns picture rows, which run down, into node space, which runs up from the box's bottom.
    // With 2 pixels per point, boxHeight 40 and top -5, row 0 lands at 45 and row 10 at 40, the
    // top edge of the box.
    Affine imgToLocal{inv, 0.f, 0.f, -inv, text.left, text.boxHeight - text.top};
    painter.drawImage(toDevice * imgToLocal, text.image, tint, opacity);
}

// The caches keyed by font addresses must be emptied along with the fonts. A font opened later
// could get the address of a closed one and would then be served the old one's glyphs or pictures.
void purgeFontCache() {
    textCache().clear();
    glyphCache().glyphs.clear();
    glyphCache().stats = GlyphCacheStats{};
    fonts().clear();
    bmFonts().clear();
}

// Frees only the finished pictures; open fonts and rasterised glyphs stay, so painting the texts
// again is cheap.
void purgeTextPictures() { textCache().clear(); }

GlyphCacheStats glyphCacheStats() { return glyphCache().stats; }

} // namespace render
} // namespace eng
