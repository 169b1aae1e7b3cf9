/*
 * Builds small node trees, renders them to an Image in memory and checks where colours land. The
 * SceneTest fixture hands its scene straight to SceneRenderer without running it, so nothing
 * advances unless a test does it by hand. The ScreenshotTest cases instead run scenes through a
 * TestDriver and capture what it is showing. Nodes are placed in window points with y going up,
 * while pixels are read with y going down, so a window rectangle from y to y + h appears in rows
 * 80 - y - h to 80 - y. The last test compares the renderer's fingerprint with the pixels
 * themselves, since the window relies on it to decide when to paint.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/TestDriverScreenshot.h"
#include "platform/testing/TestDriver.h"
#include "tests/render/RenderTestUtil.h"

using namespace eng;
using namespace eng::render;
using namespace rtest;

namespace {

const RGBA kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// A 100 x 80 window drawn one pixel per point; window (x, y) is picture (x, 79 - y).
Viewport small() {
    Viewport vp;
    vp.width = 100;
    vp.height = 80;
    return vp;
}

// The position is the panel's lower-left corner, because a layer ignores its anchor unless told
// otherwise. The parent is the scene in most tests; a panel or a clip works the same way, with
// coordinates relative to it.
LayerColor* panel(Node* parent, const Color4B& c, float x, float y, float w, float h, int z = 0) {
    auto* l = LayerColor::create(c, w, h);
    l->setPosition(x, y);
    parent->addChild(l, z);
    return l;
}

class SceneTest : public ::testing::Test {
protected:
    // The driver member is constructed before this runs, so it exists when the scene is created.
    // Loaded pictures are shared between renderers, so they are dropped here: two tests write a
    // photo.png, and neither may see the other's.
    void SetUp() override {
        scene_ = Scene::create();
        SceneRenderer::purgePictures();
    }
    // Each call uses a new renderer, so two draws in one test share no renderer state beyond the
    // pictures held statically.
    Image draw() { return SceneRenderer(small()).render(scene_); }
    TestDriver driver_;
    Scene* scene_ = nullptr;
};

TEST_F(SceneTest, AColouredPanelFillsItsRectangle) {
    panel(scene_, Color4B(255, 0, 0, 255), 10, 20, 30, 15);
    Image img = draw();
    // Window rectangle x 10..40, y 20..35 -> rows 80-35 .. 80-20.
    EXPECT_EQ(describe(boundsOf(img, colour(kRed))), describe(IntRect{10, 45, 30, 15}));
    // The box above counts red pixels and would miss a faint blended fringe; this pixel, one
    // column left of the edge, must be exactly black.
    EXPECT_EQ(img.pixel(9, 50), kBlack);
}

TEST_F(SceneTest, HiddenNodesAndTheirChildrenAreNotDrawn) {
    auto* hidden = panel(scene_, Color4B(255, 0, 0, 255), 0, 0, 50, 50);
    // The child is visible itself, so it can disappear only through its hidden parent.
    panel(hidden, Color4B(0, 255, 0, 255), 10, 10, 10, 10);
    hidden->setVisible(false);
    auto* shown = panel(scene_, Color4B(0, 0, 255, 255), 60, 0, 10, 10);
    Image img = draw();
    EXPECT_TRUE(boundsOf(img, colour(kRed)).empty());
    EXPECT_TRUE(boundsOf(img, colour(kGreen)).empty());
    EXPECT_FALSE(boundsOf(img, colour(kBlue)).empty());
    shown->setOpacity(0);
    EXPECT_TRUE(boundsOf(draw(), colour(kBlue)).empty()) << "fully transparent draws nothing";
}

TEST_F(SceneTest, HigherZOrderDrawsOnTopWhateverTheOrderOfAdding) {
    // Blue is added before red, so drawing in order of adding would leave red on top in the
    // overlap. Picture pixel (30, 49) is window (30, 30), which lies in both panels.
    panel(scene_, Color4B(0, 0, 255, 255), 20, 20, 40, 40, 5);
    panel(scene_, Color4B(255, 0, 0, 255), 0, 0, 40, 40, 1);
    auto* parent = panel(scene_, Color4B(0, 255, 0, 255), 70, 0, 20, 20, 0);
    // The child covers its parent exactly, so a single pixel tells which of the two was drawn
    // last.
    panel(parent, Color4B(255, 0, 0, 255), 0, 0, 20, 20, -1); // below its parent
    Image img = draw();
    EXPECT_EQ(img.pixel(30, 49), kBlue) << "overlap of z 5 over z 1";
    EXPECT_EQ(img.pixel(10, 70), kRed);
    EXPECT_EQ(img.pixel(75, 70), kGreen) << "a negative z-order child is drawn under its parent";
}

TEST_F(SceneTest, GlobalZOrderComesBeforeTreeOrder) {
    auto* low = panel(scene_, Color4B(255, 0, 0, 255), 0, 0, 40, 40, 0);
    panel(scene_, Color4B(0, 0, 255, 255), 0, 0, 40, 40, 9);
    // By local order blue (9) lies over red (0). Both keep to the same rectangle, so red can show
    // only if the global order is compared first.
    low->setGlobalZOrder(10);
    EXPECT_EQ(draw().pixel(10, 70), kRed);
}

TEST_F(SceneTest, OpacityCascadesOnlyThroughCascadingParents) {
    auto* holder = Node::create();
    scene_->addChild(holder);
    holder->setOpacity(128);
    panel(holder, Color4B(255, 255, 255, 255), 0, 0, 10, 10);
    Image img = draw();
    EXPECT_EQ(img.pixel(5, 75), RGBA(255, 255, 255)) << "no cascade: the child keeps its own opacity";
    // White at 128 of 255 over black gives 128 in each channel, once the holder's opacity is
    // passed down.
    holder->setCascadeOpacityEnabled(true);
    img = draw();
    EXPECT_TRUE(isColour(img.pixel(5, 75), RGBA(128, 128, 128), 2));
}

TEST_F(SceneTest, RotationAndScaleTurnAroundTheAnchor) {
    auto* l = panel(scene_, Color4B(255, 0, 0, 255), 50, 40, 20, 10);
    // While the anchor is ignored, (50, 40) is the lower-left corner. Switching that off puts the
    // anchor, here the middle, on that point, which the expected box depends on.
    l->setIgnoreAnchorPointForPosition(false);
    l->setAnchorPoint(Vec2(0.5f, 0.5f));
    l->setRotation(90);
    l->setScale(2);
    // 20 x 10 doubled and turned a quarter: 20 wide, 40 high, centred on (50, 40).
    EXPECT_EQ(describe(boundsOf(draw(), colour(kRed))), describe(IntRect{40, 20, 20, 40}));
}

TEST_F(SceneTest, ClippingNodesShowChildrenOnlyInsideTheirStencilOrOutsideWhenInverted) {
    // The stencil is fully transparent on purpose: without an alpha threshold its shape decides,
    // not its colour. It covers window 10..30 both ways, hence rows 50..70.
    auto* stencil = LayerColor::create(Color4B(0, 0, 0, 0), 20, 20);
    stencil->setPosition(10, 10);
    auto* clip = ClippingNode::create(stencil);
    scene_->addChild(clip);
    panel(clip, Color4B(255, 0, 0, 255), 0, 0, 100, 80);
    EXPECT_EQ(describe(boundsOf(draw(), colour(kRed))), describe(IntRect{10, 50, 20, 20}));

    clip->setInverted(true);
    Image hole = draw();
    EXPECT_EQ(hole.pixel(20, 60), kBlack) << "the guide's hole";
    EXPECT_EQ(hole.pixel(5, 5), kRed);
    EXPECT_EQ(hole.pixel(35, 60), kRed);

    clip->setStencil(nullptr);
    EXPECT_EQ(draw().pixel(20, 60), kRed) << "inverted without a stencil shows everything";
    clip->setInverted(false);
    EXPECT_TRUE(boundsOf(draw(), colour(kRed)).empty()) << "and shows nothing when not inverted";
}

TEST_F(SceneTest, ClippingByAlphaUsesOnlyOpaqueStencilPixels) {
    std::string dir = driver_.writablePath();
    Image pic(20, 10);
    // Only the left half is written; the right half keeps the new image's transparent pixels, so
    // the two halves differ in alpha alone.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) pic.setPixel(x, y, RGBA(255, 255, 255, 255)); // left half opaque
    ASSERT_TRUE(savePng(pic, dir + "stencil.png"));
    auto* sprite = Sprite::create(dir + "stencil.png");
    sprite->setAnchorPoint(Vec2::ZERO);
    auto* clip = ClippingNode::create(sprite);
    scene_->addChild(clip);
    panel(clip, Color4B(255, 0, 0, 255), 0, 0, 100, 80);
    EXPECT_EQ(describe(boundsOf(draw(), colour(kRed))), describe(IntRect{0, 70, 20, 10})) << "shape only";
    // With a threshold the transparent right half no longer opens the clip, and the box shrinks
    // from 20 to 10 wide.
    clip->setAlphaThreshold(0.5f);
    EXPECT_EQ(describe(boundsOf(draw(), colour(kRed))), describe(IntRect{0, 70, 10, 10}));
}

TEST_F(SceneTest, SpritesShowTheirPictureOrAFramedPlaceholder) {
    std::string dir = driver_.writablePath();
    Image pic(4, 2, RGBA(0, 255, 0));
    pic.setPixel(0, 0, kBlue); // top-left texel
    ASSERT_TRUE(savePng(pic, dir + "hero.png"));
    auto* s = Sprite::create(dir + "hero.png");
    // The 4 x 2 picture scaled by 5 is 20 x 10 around (20, 20): window x 10..30, y 15..25, which
    // is rows 55..65.
    s->setPosition(20, 20); // anchored at its middle
    s->setScale(5);
    scene_->addChild(s);
    // A path that leads nowhere still yields a usable sprite. It has no picture to take a size
    // from, so the test sets one.
    auto* missing = Sprite::create("new/nowhere/missing_head.png");
    missing->setContentSize(Size(30, 30));
    missing->setAnchorPoint(Vec2::ZERO);
    missing->setPosition(60, 10);
    scene_->addChild(missing);
    Image img = draw();
    // The comparison is exact, so pixels filtered between blue and green match neither. The box
    // still comes out whole because its outer edges are unmixed.
    EXPECT_EQ(describe(boundsOf(img, [](RGBA p) { return p == kGreen || p == kBlue; })), describe(IntRect{10, 55, 20, 10}));
    EXPECT_EQ(img.pixel(11, 56), kBlue) << "the picture's top-left at the sprite's top-left";
    EXPECT_EQ(img.pixel(25, 60), kGreen);
    // The placeholder: a frame at the edge of 60..90 x 10..40, grey inside.
    RGBA edge = img.pixel(60, 55);
    EXPECT_GT(edge.r, 150);
    EXPECT_GT(edge.b, 150);
    EXPECT_LT(edge.g, 100);
    EXPECT_TRUE(lit(img.pixel(62, 68)));

    // Without a size of its own, a small marker centred where the sprite stands.
    missing->setContentSize(Size::ZERO);
    missing->setPosition(80, 60);
    img = draw();
    // The marker is 32 x 32 around the position, although the anchor is still at the corner: x 80
    // - 16 = 64, and row 80 - 60 - 16 = 4.
    EXPECT_EQ(describe(boundsOf(img, [](RGBA p) { return p.r > 150 && p.b > 150 && p.g < 100; })),
              describe(IntRect{64, 4, 32, 32}));
}

TEST_F(SceneTest, LabelsDrawTheirTextInsideTheirBox) {
    auto* l = Label::createWithSystemFont("Hi 你好", "", 20, Size(80, 30), TextHAlignment::CENTER,
                                          TextVAlignment::CENTER);
    l->setAnchorPoint(Vec2::ZERO);
    l->setPosition(10, 20);
    l->setTextColor(Color4B(255, 255, 0, 255));
    scene_->addChild(l);
    // The limits lie well below full yellow so that the softened edges of the letters count as ink
    // too.
    IntRect ink = boundsOf(draw(), [](RGBA p) { return p.r > 100 && p.g > 100 && p.b < 60; });
    ASSERT_FALSE(ink.empty());
    // Box: x 10..90, rows 30..60.
    EXPECT_GE(ink.x, 10);
    EXPECT_LE(ink.x + ink.w, 90);
    EXPECT_GE(ink.y, 30);
    EXPECT_LE(ink.y + ink.h, 60);
    // Compares the left margin with the right one; the 4 points allow for the space glyphs carry
    // at their sides.
    EXPECT_NEAR(ink.x - 10, 90 - (ink.x + ink.w), 4) << "centred";
    // "Hi" alone at this size is much narrower than 40, so the Chinese characters must have left
    // ink as well.
    EXPECT_GT(ink.w, 40);
}

TEST_F(SceneTest, SheetFramesShowTheirRegionTurnedUprightWhenStoredRotated) {
    // Sheet 4 x 3: a 2 x 3 region at x 2 holds a 3 x 2 frame turned a quarter clockwise. The frame's
    // top-left pixel (blue) lands at the region's top-right.
    Image sheet(4, 3, RGBA(255, 255, 255));
    for (int y = 0; y < 3; ++y)
        for (int x = 2; x < 4; ++x) sheet.setPixel(x, y, kGreen);
    sheet.setPixel(3, 0, kBlue);
    std::string path = driver_.writablePath() + "sheet.png";
    ASSERT_TRUE(savePng(sheet, path));
    // The rectangle gives the frame's upright size, 3 x 2, at the region's corner; the rotated
    // flag says that the sheet stores it as 2 x 3. Reading 3 x 2 straight from the sheet would run
    // past its right edge.
    auto* frame = SpriteFrame::create(path, Rect(2, 0, 3, 2), true, Vec2::ZERO, Size(3, 2));
    auto* s = Sprite::createWithSpriteFrame(frame);
    s->setAnchorPoint(Vec2::ZERO);
    s->setScale(10);
    scene_->addChild(s);
    Image img = draw();
    // Sampling past the region would mix white into the border pixels, and with an exact
    // comparison the box would then come out smaller.
    EXPECT_EQ(describe(boundsOf(img, [](RGBA p) { return p == kGreen || p == kBlue; })), describe(IntRect{0, 60, 30, 20}));
    EXPECT_TRUE(boundsOf(img, colour(RGBA(255, 255, 255))).empty()) << "nothing of the sheet around the region";
    EXPECT_EQ(img.pixel(2, 62), kBlue) << "upright: the frame's top-left";
    EXPECT_EQ(img.pixel(27, 77), kGreen);
}

TEST_F(SceneTest, APictureWrittenAgainIsReadAgain) {
    std::string path = driver_.writablePath() + "photo.png";
    ASSERT_TRUE(savePng(Image(4, 4, kRed), path));
    auto* s = Sprite::create(path);
    s->setAnchorPoint(Vec2::ZERO);
    scene_->addChild(s);
    // The first draw loads the picture, so the second one has an older copy it could wrongly
    // reuse. Pixel (1, 78) is window (1, 1), inside the 4 x 4 sprite.
    EXPECT_EQ(draw().pixel(1, 78), kRed);
    Image again(4, 4, kBlue);
    again.setPixel(3, 3, kGreen); // other bytes, so the change shows even where file times are coarse
    ASSERT_TRUE(savePng(again, path));
    EXPECT_EQ(draw().pixel(1, 78), kBlue);
}

TEST_F(SceneTest, APictureWrittenAgainChangesTheFingerprintSoonAfter) {
    std::string path = driver_.writablePath() + "photo.png";
    ASSERT_TRUE(savePng(Image(4, 4, kRed), path));
    auto* s = Sprite::create(path);
    s->setAnchorPoint(Vec2::ZERO);
    scene_->addChild(s);
    // One renderer is kept for all the fingerprints, as a window would keep it, so its habit of
    // checking files less often is part of the test.
    SceneRenderer r(small());
    const uint64_t red = r.fingerprint(scene_);
    Image again(4, 4, kBlue);
    again.setPixel(3, 3, kGreen);
    ASSERT_TRUE(savePng(again, path));
    // A still window looks at its files less often than every frame, but it does look.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every 20 ms and stops at the first change, so the ten seconds are spent only on
    // failure. The steady clock keeps the limit right even if the system time is set meanwhile.
    while (r.fingerprint(scene_) == red && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(r.fingerprint(scene_), red);
    EXPECT_EQ(draw().pixel(1, 78), kBlue);
}

// A node kind of the game's own, drawn by a drawer the game registers.
class Marker : public Node {
public:
    // Supplies the static create() that the test below calls.
    ENG_CREATE_FUNC(Marker)
};

TEST_F(SceneTest, DrawersRegisteredByTheGameDrawItsOwnNodeKinds) {
    // The drawer works in the node's own points from (0, 0); toDevice places them in the picture
    // and turns y over. It must pass on dc.opacity itself, or the node's fading would have no
    // effect.
    registerDrawer<Marker>([](const Marker& m, DrawContext& dc) {
        dc.painter.fillRect(dc.toDevice, 0, 0, m.getContentSize().width, m.getContentSize().height, RGBA(0, 255, 0),
                            dc.opacity);
    });
    auto* m = Marker::create();
    m->setContentSize(Size(10, 10));
    scene_->addChild(m);
    EXPECT_EQ(describe(boundsOf(draw(), colour(kGreen))), describe(IntRect{0, 70, 10, 10}));
}

TEST(ScreenshotTest, TheRunningSceneIsSavedAtTheFrameSize) {
    TestDriver driver;
    // This has to come before runScene, while there is no scene to save.
    EXPECT_FALSE(saveScreenshot("none.png")) << "no running scene";
    // Half the 640-point design width, so everything is halved: the strip of 100 points becomes 50
    // pixels, rows 518 to 568.
    driver.setFrameSize(320, 568);
    auto* scene = Scene::create();
    panel(scene, Color4B(0, 0, 255, 255), 0, 0, 640, 100); // bottom strip of the design
    driver.runScene(scene);
    auto t0 = std::chrono::steady_clock::now();
    std::string path = screenshot(driver, "shot.png");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path, driver.writablePath() + "shot.png");
    Image back;
    ASSERT_TRUE(loadPng(path, &back));
    EXPECT_EQ(back.width(), 320);
    EXPECT_EQ(back.height(), 568);
    EXPECT_EQ(describe(boundsOf(back, colour(kBlue))), describe(IntRect{0, 518, 320, 50}));
    // The time is recorded and not checked, so a slow machine cannot fail the test.
    RecordProperty("screenshot_ms", static_cast<int>(ms));
    // Failure to write is reported as an empty path, not as an exception.
    EXPECT_TRUE(screenshot(driver, "/nonexistent-dir/x.png").empty());
}

TEST(ScreenshotTest, DuringACrossFadeThePictureShowsTheComingScene) {
    TestDriver driver;
    auto* first = Scene::create();
    panel(first, Color4B(255, 0, 0, 255), 0, 0, 640, 1136);
    driver.runScene(first);
    auto* second = Scene::create();
    panel(second, Color4B(0, 0, 255, 255), 0, 0, 640, 1136);
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, second));
    // One frame lets the replacement take effect while the half-second fade is still going.
    driver.frame();
    // Without this check the test would also pass if the fade were already over and the second
    // scene simply running.
    ASSERT_NE(dynamic_cast<TransitionScene*>(driver.scene()), nullptr);
    // Exact blue: neither the outgoing red nor the fade's own colour may be mixed in.
    EXPECT_EQ(capture(driver).pixel(320, 568), kBlue);
}

} // namespace

namespace {

// One still particle of a fixed colour and size, emitted at once, in its system's space at (0, 0).
ParticleSystem* stillParticle(Node* parent, float x, float y, bool additive) {
    // The limit of one matters: at 100 a second, the 0.1 s update below would be due ten
    // particles.
    auto* p = ParticleSystem::createWithTotalParticles(1);
    p->setPosVar(Vec2(0, 0));
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setLifeVar(0);
    p->setStartSize(10);
    p->setStartSizeVar(0);
    p->setStartColor(Color4F(1.f, 0.5f, 0.f, 0.5f));
    // Start and end colour are equal, so the particle looks the same whatever its age.
    p->setEndColor(Color4F(1.f, 0.5f, 0.f, 0.5f));
    p->setBlendAdditive(additive);
    p->setEmissionRate(100);
    p->setPosition(x, y);
    parent->addChild(p);
    // The fixture runs no frames, so the emission has to be driven by hand. With no speed and no
    // variance the result is the same on each run.
    p->update(0.1f);
    return p;
}

} // namespace

TEST_F(SceneTest, ParticlesAddTheirLightWhereTheyAreAndMoveWithTheirParent) {
    auto* holder = Node::create();
    scene_->addChild(holder);
    auto* one = stillParticle(holder, 50, 40, true);
    ASSERT_EQ(one->getParticleCount(), 1);
    Image single = draw();
    // The particle is 10 wide around (50, 40), so it spans x 45..55. Pixel (50, 39) touches its
    // centre, and (57, 39) is past its edge.
    RGBA c = single.pixel(50, 39);
    EXPECT_GT(c.r, 60);
    EXPECT_NEAR(c.g, c.r / 2, 3) << "tinted by the particle's colour";
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(single.pixel(57, 39), kBlack) << "no light outside the particle's square";

    // A second one on the same spot adds its light; drawn over, it would only cover.
    stillParticle(holder, 50, 40, true);
    RGBA twice = draw().pixel(50, 39);
    EXPECT_NEAR(twice.r, std::min(255, 2 * c.r), 3);
    holder->removeAllChildren();
    stillParticle(holder, 50, 40, false);
    stillParticle(holder, 50, 40, false);
    // Covering twice gains less than adding twice: at half coverage it reaches 0.5 + 0.5 * 0.5 =
    // 0.75 where adding reaches 1. The margin of 20 keeps rounding from deciding.
    EXPECT_LT(draw().pixel(50, 39).r, twice.r - 20);

    // The particles are in their system's space: moving the parent moves them.
    holder->removeAllChildren();
    stillParticle(holder, 50, 40, true);
    // Only the holder moves and no update follows, so the light must shift by 30, from column 50
    // to column 80, through the transform alone.
    holder->setPosition(30, 0);
    Image moved = draw();
    EXPECT_EQ(moved.pixel(50, 39), kBlack);
    EXPECT_NEAR(moved.pixel(80, 39).r, c.r, 2);
}

namespace {

// Exact, without a tolerance, because the smallest visible change has to count. The sizes are
// compared first so that b is never read outside its bounds.
bool samePixels(const Image& a, const Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
    return true;
}

} // namespace

// The window paints a frame only when its fingerprint differs from the one on screen: every change that
// shows must change it, and a change that does not show, or one undone, must not.
TEST_F(SceneTest, TheFingerprintChangesWithWhatThePictureShowsAndOnlyWithThat) {
    panel(scene_, Color4B(0, 0, 255, 255), 0, 0, 60, 40);
    // Overlaps the blue panel in x 20..50, y 20..40; without that overlap, swapping their order
    // would not show.
    auto* front = panel(scene_, Color4B(255, 0, 0, 255), 20, 20, 30, 30, 1);
    auto* hidden = panel(scene_, Color4B(0, 255, 0, 255), 50, 50, 20, 20);
    hidden->setVisible(false);
    auto* stencil = LayerColor::create(Color4B(0, 0, 0, 0), 20, 20);
    stencil->setPosition(70, 10);
    auto* clip = ClippingNode::create(stencil);
    scene_->addChild(clip);
    // The stencil opens x 70..90 and this panel covers 60..100. Moving it to 75 bares 70..75 and
    // shows, whereas a move to 65 would still fill the opening and change nothing.
    auto* clipped = panel(clip, Color4B(0, 255, 0, 255), 60, 0, 40, 40);
    auto* label = Label::createWithSystemFont("12", "", 16, Size(40, 20), TextHAlignment::CENTER,
                                              TextVAlignment::CENTER);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(0, 55);
    scene_->addChild(label);

    SceneRenderer r(small());
    // Number and picture are both taken before any case runs; each case is measured against this
    // state.
    const uint64_t base = r.fingerprint(scene_);
    const Image basePicture = draw();
    EXPECT_EQ(r.fingerprint(scene_), base) << "the same scene, the same number";

    struct Case {
        const char* name;
        std::function<void()> change, undo;
        bool shows;
    };
    // Each undo puts back the exact value set above, so the cases do not depend on their order. A
    // new case needs a change that can be fully undone and a true or false that matches the
    // pixels.
    const std::vector<Case> cases = {
        {"a panel a point to the right", [&] { front->setPositionX(21); }, [&] { front->setPositionX(20); }, true},
        {"its colour", [&] { front->setColor(Color3B(250, 0, 0)); }, [&] { front->setColor(Color3B(255, 0, 0)); },
         true},
        {"its opacity", [&] { front->setOpacity(200); }, [&] { front->setOpacity(255); }, true},
        {"hidden", [&] { front->setVisible(false); }, [&] { front->setVisible(true); }, true},
        {"the two panels' order", [&] { front->setLocalZOrder(-1); }, [&] { front->setLocalZOrder(1); }, true},
        {"a label's text", [&] { label->setString("13"); }, [&] { label->setString("12"); }, true},
        {"what a clip shows moved", [&] { clipped->setPositionX(75); }, [&] { clipped->setPositionX(60); }, true},
        {"the clip's stencil moved", [&] { stencil->setPositionX(72); }, [&] { stencil->setPositionX(70); }, true},
        {"a hidden panel's colour", [&] { hidden->setColor(Color3B(1, 2, 3)); },
         [&] { hidden->setColor(Color3B(0, 255, 0)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(r.fingerprint(scene_) != base, c.shows);
        // Checks the table itself: the pixels must differ exactly when the case claims so,
        // otherwise a wrong flag could hide a wrong fingerprint.
        EXPECT_EQ(!samePixels(draw(), basePicture), c.shows) << "the case shows what it says";
        c.undo();
        // Returning to the base number shows that it depends on the present state and not on how
        // many changes were made.
        EXPECT_EQ(r.fingerprint(scene_), base);
    }
}
