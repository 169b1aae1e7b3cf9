#pragma once
// Text rasterising: TrueType text through FreeType (with a Chinese-capable fallback font found through
// fontconfig) and bitmap-font text from .fnt files, laid out in lines inside a box with alignment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Raster.h"

namespace eng {
namespace render {

enum class HAlign { LEFT, CENTER, RIGHT };
enum class VAlign { TOP, CENTER, BOTTOM };

struct TextStyle {
    // A TrueType file name (found through the file search paths) or a family name; "" or a name that is no
    // font file uses the default font. Characters the font lacks come from the default font.
    std::string font;
    float size = 20.f;            // points
    RGBA color;
    HAlign hAlign = HAlign::LEFT;
    VAlign vAlign = VAlign::TOP;
    float boxWidth = 0.f;         // the box the text is aligned in (points); 0 = the text's own size
    float boxHeight = 0.f;
    float wrapWidth = 0.f;        // lines break to fit this width (points); 0 = only at line feeds
};

// A rasterised text: `image` holds the glyphs; its top-left corner lies (left, top) points from the box's
// top-left corner (y down); one point spans `pixelsPerPoint` image pixels.
struct TextPicture {
    Image image;
    float pixelsPerPoint = 1.f;
    float left = 0.f, top = 0.f;
    float textWidth = 0.f, textHeight = 0.f; // the laid-out text's own size in points
    float boxWidth = 0.f, boxHeight = 0.f;   // the box used (the text's size where the style gives none)
};

// Held while a frame is drawn: the files looked up for it (pictures, fonts) are looked up once in the
// frame, not at each draw. Frames nest (a picture drawn inside another counts as the same frame).
class DrawingFrame {
public:
    DrawingFrame();
    ~DrawingFrame();
    DrawingFrame(const DrawingFrame&) = delete;
    DrawingFrame& operator=(const DrawingFrame&) = delete;
    // The frame being drawn; 0 when none is.
    static uint64_t current();
};

// Where a laid-out text lies in its box, without drawing it: (x, y) from the box's top-left corner, in
// points, y down; the size of the lines' advances and line heights.
struct TextExtent {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
    float lineHeight = 0.f;
    int lines = 0;
    float boxWidth = 0.f, boxHeight = 0.f; // the box used (the text's size where the style gives none)
};

// The default font: a face that covers Chinese, found through fontconfig once; "" when there is none.
const std::string& defaultFontFile(int* faceIndex = nullptr);

// TrueType text; false (and a log line, once per font) when no font can be opened.
bool renderText(const std::string& utf8, const TextStyle& style, float pixelsPerPoint, TextPicture* out);
// The laid-out size in points (no box); zero when no font can be opened.
bool measureText(const std::string& utf8, const TextStyle& style, float* width, float* height);

// The same pictures, kept between calls: a text drawn again with the same text, font, size, colour,
// box and scale is not laid out again. nullptr where the render functions give false.
std::shared_ptr<const TextPicture> textPicture(const std::string& utf8, const TextStyle& style, float pixelsPerPoint);
std::shared_ptr<const TextPicture> bitmapTextPicture(const std::string& utf8, const std::string& fntFile,
                                                     const TextStyle& style);

// The layout renderText would draw, at one picture pixel per point; false when no font can be opened.
bool layoutText(const std::string& utf8, const TextStyle& style, TextExtent* out);
// The layout renderBitmapText would draw; false when the font cannot be read.
bool layoutBitmapText(const std::string& utf8, const std::string& fntFile, const TextStyle& style, TextExtent* out);

// Bitmap-font text from a .fnt file (text format) and its page pictures, at the font's own size (one
// font pixel per point; style.size is not used), tinted by style.color. False when the font cannot be read.
bool renderBitmapText(const std::string& utf8, const std::string& fntFile, const TextStyle& style,
                      TextPicture* out);
bool bitmapFontExists(const std::string& fntFile);

// Draws a text picture into the box (0, 0, boxWidth, boxHeight) of a space whose y axis points up (node
// space), mapped to device pixels by `toDevice`.
void drawTextPicture(Painter& painter, const Affine& toDevice, const TextPicture& text, float opacity,
                     RGBA tint = RGBA());

// Forgets opened fonts, bitmap fonts, glyphs and kept text pictures (tests that change files).
void purgeFontCache();
// Forgets the kept text pictures only; the glyphs stay.
void purgeTextPictures();

struct GlyphCacheStats {
    size_t entries = 0;
    uint64_t hits = 0, misses = 0;
};
GlyphCacheStats glyphCacheStats();

// The lines a text breaks into at `wrap` (0: at line feeds only), advance(prev, cp) giving cp's advance
// after prev (0 at a line's start), as the text layout breaks them (eng::mayStartLine, eng::mayEndLine);
// trailing spaces stay on their line.
std::vector<std::u32string> breakLines(const std::u32string& text, float wrap,
                                       const std::function<float(char32_t prev, char32_t cp)>& advance);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string decodeUtf8(const std::string& s);

} // namespace render
} // namespace eng
