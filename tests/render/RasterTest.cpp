/*
 * Draws small pictures in memory through Painter and checks pixels worked out by hand. The drawing
 * tests fill an Image with a known background, paint over it with an Affine transform, and read
 * pixels back directly or as a bounding box from boundsOf. A Mask takes part twice: a Painter
 * opened on it writes the stencil, then another Painter on an Image takes it through setClip.
 * Blended results are compared with a small tolerance for rounding, while pixels that must stay
 * untouched are mostly compared exactly. The PNG test is the one that goes to disk.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/render/Raster.h"
#include "tests/render/RenderTestUtil.h"

using namespace eng::render;
using namespace rtest;

namespace {

const RGBA kRed(255, 0, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// The process id in the folder name keeps test runs going on at the same time out of each other's
// files. Creating a folder that exists is no error, so each call may repeat it.
std::string tempFile(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("vesk_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A pixel is painted when its centre lies in the transformed rectangle. The half-pixel case spans
// 1.6 to 3.6, which holds the centres 2.5 and 3.5 but not 1.5, so it starts at 2 and is 2 wide.
TEST(RasterTest, FilledRectanglesCoverThePixelsWhoseCentresTheyHoldUnderAnyTransform) {
    struct Case {
        const char* what;
        Affine xf;
        float x, y, w, h;
        IntRect want;
    } cases[] = {
        {"identity", Affine(), 2, 3, 4, 5, {2, 3, 4, 5}},
        {"translated and scaled", Affine{2, 0, 0, 2, 1, 1}, 1, 1, 2, 3, {3, 3, 4, 6}},
        {"half pixels round to centres", Affine(), 1.6f, 1.6f, 2.f, 2.f, {2, 2, 2, 2}},
        // A quarter turn: (x, y) -> (-y, x) moved right by 10.
        {"quarter turn", Affine{0, 1, -1, 0, 10, 0}, 0, 0, 4, 2, {8, 0, 2, 4}},
        {"mirrored", Affine{1, 0, 0, -1, 0, 10}, 0, 0, 3, 3, {0, 7, 3, 3}},
    };
    for (const auto& c : cases) {
        Image img(12, 12, kBlack);
        Painter p(&img);
        p.fillRect(c.xf, c.x, c.y, c.w, c.h, kRed);
        IntRect got = boundsOf(img, colour(kRed));
        EXPECT_EQ(describe(got), describe(c.want)) << c.what;
        // Solid: every pixel of the box is red.
        int red = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) red += isColour(img.pixel(x, y), kRed);
        EXPECT_EQ(red, c.want.w * c.want.h) << c.what;
    }
}

// Colour alpha and the separate opacity both weigh the paint: 128/255 leaves about half the blue,
// 0.25 gives red 64 over blue 191. Opacity 0 must leave the pixel exactly as it was.
TEST(RasterTest, TranslucentPaintBlendsOverWhatIsThere) {
    Image img(4, 1, kBlue);
    Painter p(&img);
    p.fillRect(Affine(), 0, 0, 1, 1, RGBA(255, 0, 0, 128));
    p.fillRect(Affine(), 1, 0, 1, 1, kRed, 0.25f);
    p.fillRect(Affine(), 2, 0, 1, 1, kRed, 0.f);
    EXPECT_TRUE(isColour(img.pixel(0, 0), RGBA(128, 0, 127), 2));
    EXPECT_TRUE(isColour(img.pixel(1, 0), RGBA(64, 0, 191), 2));
    EXPECT_EQ(img.pixel(2, 0), kBlue);
}

TEST(RasterTest, PictureBlitsScaleTintFadeAndKeepToTheirRegion) {
    // 2 x 2 sheet: red, green / blue, transparent.
    Image sheet(2, 2);
    sheet.setPixel(0, 0, kRed);
    sheet.setPixel(1, 0, RGBA(0, 255, 0));
    sheet.setPixel(0, 1, kBlue);
    sheet.setPixel(1, 1, RGBA(0, 0, 0, 0));

    Image img(8, 8, kBlack);
    Painter p(&img);
    p.drawImage(Affine::scale(2, 2), sheet);
    // Each texel covers 2 x 2 pixels. The pixels read lie at the picture's outer corners, beyond
    // the texel centres, so filtering mixes in no neighbour and exact colours can be expected.
    EXPECT_EQ(img.pixel(0, 0), kRed);
    EXPECT_EQ(img.pixel(3, 0), RGBA(0, 255, 0));
    EXPECT_EQ(img.pixel(0, 3), kBlue);
    EXPECT_EQ(img.pixel(3, 3), kBlack) << "transparent texels leave the background";
    EXPECT_EQ(img.pixel(4, 0), kBlack) << "nothing outside the picture";

    // Only the green texel, stretched over 4 x 4, tinted to half and faded to half: no red bleeds in.
    Image out(4, 4, kBlack);
    Painter q(&out);
    // A region keeps its place in the sheet: texel column 1 scaled by 4 lands on 4..8, and the
    // shift by -4 brings it to 0..4. Green 255 tinted by 128 is 128, and half of that over black
    // is 64.
    q.drawImage(Affine::translate(-4, 0) * Affine::scale(4, 4), sheet, IntRect{1, 0, 1, 1}, RGBA(255, 128, 255), 0.5f);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_TRUE(isColour(out.pixel(x, y), RGBA(0, 64, 0), 2)) << x << "," << y;
}

TEST(RasterTest, ClipMasksLimitDrawingAndInvertToAHole) {
    Mask clip(10, 10, 0);
    Painter stencil(&clip, 1.f);
    stencil.fillRect(Affine(), 3, 3, 4, 4, RGBA(0, 0, 0, 0)); // geometry counts even when transparent
    EXPECT_EQ(describe(clip.bounds()), describe(IntRect{3, 3, 4, 4}));

    Image img(10, 10, kBlack);
    Painter p(&img);
    p.setClip(&clip);
    p.fillRect(Affine(), 0, 0, 10, 10, kRed);
    EXPECT_EQ(describe(boundsOf(img, colour(kRed))), describe(IntRect{3, 3, 4, 4}));

    // Inverting works in place: the 16 open pixels close and the other 84 open. Pixel (7, 7) is
    // the first one past the hole's corner, since 3 + 4 = 7.
    clip.invert();
    Image hole(10, 10, kBlack);
    Painter h(&hole);
    h.setClip(&clip);
    h.fillRect(Affine(), 0, 0, 10, 10, kRed);
    EXPECT_EQ(hole.pixel(5, 5), kBlack);
    EXPECT_EQ(hole.pixel(0, 0), kRed);
    EXPECT_EQ(hole.pixel(7, 7), kRed);
}

TEST(RasterTest, StencilAlphaThresholdOpensOnlyPixelsAboveIt) {
    Image pic(2, 1);
    pic.setPixel(0, 0, RGBA(255, 255, 255, 255));
    pic.setPixel(1, 0, RGBA(255, 255, 255, 40));
    Mask byAlpha(2, 1, 0), byShape(2, 1, 0);
    // Alpha 40 is about 0.16, not above 0.5, so that pixel stays closed. A threshold of 1 turns
    // the alpha test off and the shape alone opens pixels, which is why the same pixel reads 255
    // in byShape.
    Painter(&byAlpha, 0.5f).drawImage(Affine(), pic);
    Painter(&byShape, 1.f).drawImage(Affine(), pic);
    EXPECT_EQ(byAlpha.at(0, 0), 255);
    EXPECT_EQ(byAlpha.at(1, 0), 0);
    EXPECT_EQ(byShape.at(1, 0), 255);
}

TEST(RasterTest, PngFilesRoundTripAndBadFilesFailWithAReason) {
    Image img(3, 2, RGBA(10, 20, 30, 255));
    img.setPixel(2, 1, RGBA(200, 100, 50, 128));
    std::string path = tempFile("round.png");
    ASSERT_TRUE(savePng(img, path));
    Image back;
    std::string err;
    ASSERT_TRUE(loadPng(path, &back, &err)) << err;
    EXPECT_EQ(back.width(), 3);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(back.pixel(0, 0), RGBA(10, 20, 30, 255));
    EXPECT_TRUE(isColour(back.pixel(2, 1), RGBA(200, 100, 50, 128), 2));

    EXPECT_FALSE(loadPng(tempFile("absent.png"), &back, &err));
    EXPECT_FALSE(err.empty());
    // Without clearing, the message left by the absent file would satisfy the next check too.
    err.clear();
    // The explicit length takes the eight signature bytes and ten bytes of junk, so the loader has
    // to fail after the signature has matched.
    EXPECT_FALSE(loadPngFromMemory(std::string("\x89PNG\r\n\x1a\nnot really", 18), &back, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(savePng(Image(), path));
    EXPECT_FALSE(savePng(img, "/nonexistent-dir/x.png"));
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

// A two-texel picture (red | blue) stretched four times, turned a quarter clockwise and faded to half,
// over a gradient of one-pixel rows, under a clip that cuts away one of its corners. The sprite covers
// columns 8..11 and rows 2..9; along its rows the bilinear filter goes from red to blue.
TEST(RasterTest, AClippedTurnedFadedSpriteOverAGradientGivesTheWorkedOutPixels) {
    // Rows run from 0 to 15: 16 * 15 = 240 still fits a byte, a row 16 would wrap.
    auto gradient = [](int y) { return RGBA(static_cast<uint8_t>(16 * y), 0, static_cast<uint8_t>(255 - 16 * y)); };
    Image sprite(2, 1);
    sprite.setPixel(0, 0, kRed);
    sprite.setPixel(1, 0, kBlue);
    // (u, v) -> (12 - 4v, 2 + 4u).
    const Affine xf = Affine::translate(12, 2) * Affine{0, 1, -1, 0, 0, 0} * Affine::scale(4, 4);
    // Example for (9, 5): its centre (9.5, 5.5) maps back to u = (5.5 - 2) / 4 = 0.875, which is
    // 0.375 past the first texel centre at 0.5, so three eighths blue: (159, 0, 96). Averaged with
    // the row's (80, 0, 175) that gives (120, 0, 135).
    struct Point {
        const char* what;
        int x, y;
        RGBA want;
    } points[] = {
        // Inside: half of the filtered sprite colour over half of the row's gradient.
        {"top-left corner, pure red", 8, 2, RGBA(144, 0, 112)},
        {"an eighth of the way to blue", 10, 4, RGBA(144, 0, 111)},
        {"centre row, five eighths blue", 9, 6, RGBA(96, 0, 159)},
        {"three eighths blue", 9, 5, RGBA(120, 0, 135)},
        {"right edge, pure red", 11, 3, RGBA(152, 0, 104)},
        {"bottom-left corner, pure blue", 8, 9, RGBA(72, 0, 183)},
        // Outside the sprite or inside the clipped corner: the gradient alone.
        {"left of the sprite", 7, 2, gradient(2)},
        {"right of the sprite", 12, 5, gradient(5)},
        {"above", 9, 1, gradient(1)},
        {"below", 9, 10, gradient(10)},
        {"clipped corner", 11, 9, gradient(9)},
        {"clipped corner's edge", 10, 8, gradient(8)},
    };
    // The clip as rectangles and as one byte per pixel must cut the same.
    for (bool bytes : {false, true}) {
        Mask clip(16, 16, 0);
        Painter(&clip, 1.f).fillRect(Affine(), 10, 8, 6, 8, RGBA());
        clip.invert();
        if (bytes) clip.set(0, 15, 0); // one pixel set on its own, far from the sprite, makes it bytes
        // Makes sure each round really runs on the mask form it is meant for; otherwise both could
        // take the same path and the comparison would prove nothing.
        ASSERT_EQ(clip.isRegion(), !bytes);
        Image img(16, 16, kBlack);
        Painter p(&img);
        // The gradient goes down before the clip is set, so that it also lies under the corner the
        // sprite is cut from.
        for (int y = 0; y < 16; ++y) p.fillRect(Affine(), 0, static_cast<float>(y), 16, 1, gradient(y));
        p.setClip(&clip);
        p.drawImage(xf, sprite, RGBA(), 0.5f);
        for (const auto& pt : points)
            EXPECT_TRUE(isColour(img.pixel(pt.x, pt.y), pt.want, 2))
                << pt.what << (bytes ? " (byte clip)" : " (region clip)") << ": " << int(img.pixel(pt.x, pt.y).r)
                << "," << int(img.pixel(pt.x, pt.y).g) << "," << int(img.pixel(pt.x, pt.y).b);
    }
}

TEST(RasterTest, AdditivePaintAddsItsTintedLight) {
    Image img(3, 1, RGBA(100, 50, 0));
    Image spark(1, 1, RGBA(100, 200, 255, 255));
    Painter p(&img);
    p.setBlend(Painter::Blend::Add);
    p.drawImage(Affine(), spark, RGBA(255, 255, 255), 1.f);
    // Red 100 halved adds 50, green 200 * 128 / 255 halved adds 50, and the zero tint removes
    // blue: (150, 100, 0).
    p.drawImage(Affine::translate(1, 0), spark, RGBA(255, 128, 0), 0.5f);
    p.fillRect(Affine(), 2, 0, 1, 1, RGBA(40, 40, 40), 0.5f);
    EXPECT_TRUE(isColour(img.pixel(0, 0), RGBA(200, 250, 255), 1)) << "added, saturating";
    EXPECT_TRUE(isColour(img.pixel(1, 0), RGBA(150, 100, 0), 2)) << "tinted and faded before adding";
    EXPECT_TRUE(isColour(img.pixel(2, 0), RGBA(120, 70, 20), 1)) << "rectangles add too";
}

// A zero scale squashes the shape to a line and cannot be inverted to find texels. Both calls
// paint red, so one empty box covers the two.
TEST(RasterTest, SingularTransformsDrawNothing) {
    Image img(4, 4, kBlack);
    Painter p(&img);
    p.fillRect(Affine::scale(0, 1), 0, 0, 4, 4, kRed);
    p.drawImage(Affine::scale(1, 0), Image(2, 2, kRed));
    EXPECT_EQ(boundsOf(img, colour(kRed)).w, 0);
}

} // namespace
