/*
 * Builds small widget scenes, renders them to a 100 x 80 image and checks where given colours
 * appear. The fixture supplies an empty scene and one-colour pictures; a test adds widgets, calls
 * draw() and compares the bounds of matching pixels with a rectangle worked out by hand. Scene
 * coordinates grow upwards and image rows downwards, so a widget at height y that is h tall starts
 * at row 80 - y - h. Decoded pictures are cached outside the renderer, so they have to be purged
 * when a file is written again under the same name.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/render/FontMetrics.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PageView.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/Text.h"
#include "tests/render/RenderTestUtil.h"

using namespace eng;
using namespace eng::render;
using namespace rtest;

namespace {

const RGBA kRed(255, 0, 0), kGreen(0, 255, 0), kBlue(0, 0, 255), kBlack(0, 0, 0), kWhite(255, 255, 255);

// One pixel per scene point, so the numbers given to widgets can be compared directly with pixel
// positions.
Viewport small() {
    Viewport vp;
    vp.width = 100;
    vp.height = 80;
    return vp;
}

// The position is the panel's lower left corner. With a null parent the panel is attached to
// nothing, and the caller has to hand it to a list or page view.
ui::Layout* panel(Node* parent, const Color3B& c, float x, float y, float w, float h) {
    auto* l = ui::Layout::create();
    l->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    l->setBackGroundColor(c);
    l->setContentSize(Size(w, h));
    l->setPosition(Vec2(x, y));
    if (parent) parent->addChild(l);
    return l;
}

// The driver is a member, so it exists before SetUp creates the scene and is destroyed only after
// the test body has ended. Purging in SetUp keeps one test from seeing a picture that another
// stored under the same path.
class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = Scene::create();
        SceneRenderer::purgePictures();
    }
    // Uses a new renderer for each call, so a second draw() in a test shows the scene as it is by
    // then.
    Image draw() { return SceneRenderer(small()).render(scene_); }
    // A one-colour PNG in the writable folder; its full path.
    std::string picture(const std::string& name, RGBA c, int w = 8, int h = 8) {
        std::string path = driver_.writablePath() + name;
        // A single colour stays the same however the picture is stretched or sliced, so tests can
        // search for it exactly.
        EXPECT_TRUE(savePng(Image(w, h, c), path));
        return path;
    }
    TestDriver driver_;
    Scene* scene_ = nullptr;
};

TEST_F(UiSceneTest, APanelShowsItsBackgroundColourAndOpacityAtItsRectangle) {
    auto* p = panel(scene_, Color3B(255, 0, 0), 10, 10, 20, 30);
    p->setBackGroundColorOpacity(128);
    auto* hidden = panel(p, Color3B(0, 255, 0), 0, 0, 5, 5);
    hidden->setVisible(false);
    Image img = draw();
    // Red at opacity 128 over the black background gives 128, with 2 allowed for rounding. The top
    // row is 80 - 10 - 30 = 40.
    EXPECT_EQ(describe(boundsOf(img, colour(RGBA(128, 0, 0), 2))), describe(IntRect{10, 40, 20, 30}));
    EXPECT_TRUE(boundsOf(img, [](RGBA c) { return c.g > 50; }).empty()) << "hidden child not drawn";
    p->setOpacity(0);
    EXPECT_TRUE(boundsOf(draw(), lit).empty()) << "widgets pass their opacity on to children";
}

TEST_F(UiSceneTest, AListShowsOnlyTheRowsInsideItsFrameAtItsScrollPosition) {
    auto* list = ui::ListView::create();
    list->setContentSize(Size(40, 30));
    list->setPosition(Vec2(10, 10));
    scene_->addChild(list);
    const Color3B colours[] = {Color3B(255, 0, 0), Color3B(0, 255, 0), Color3B(0, 0, 255)};
    for (const auto& c : colours) list->pushBackCustomItem(panel(nullptr, c, 0, 0, 40, 20));
    // Lays the rows out now; no frame is run in this test that could do it before drawing.
    list->refreshView();
    // Top row (red) fills the top 20 points of the frame, the green row is cut at the frame's bottom.
    Image img = draw();
    EXPECT_EQ(describe(boundsOf(img, colour(kRed))), describe(IntRect{10, 40, 40, 20}));
    EXPECT_EQ(describe(boundsOf(img, colour(kGreen))), describe(IntRect{10, 60, 40, 10}));
    EXPECT_TRUE(boundsOf(img, colour(kBlue)).empty());

    // The rows are 60 high together and the frame shows 30, so at the bottom the last 20 are blue
    // and the 10 above them are the lower half of green.
    list->jumpToBottom();
    img = draw();
    EXPECT_EQ(describe(boundsOf(img, colour(kBlue))), describe(IntRect{10, 50, 40, 20}));
    EXPECT_EQ(describe(boundsOf(img, colour(kGreen))), describe(IntRect{10, 40, 40, 10}));
    EXPECT_TRUE(boundsOf(img, colour(kRed)).empty());
}

// A node whose drawer counts the rows it is drawn in.
class RowMark : public Node {
public:
    // The mark is returned autoreleased, so it must be added to a parent to stay alive.
    static RowMark* create(int row) {
        auto* m = new RowMark();
        m->row = row;
        m->autorelease();
        return m;
    }
    int row = 0;
};

TEST_F(UiSceneTest, OnlyTheRowsInsideAClippingListAreDrawn) {
    // Static because the drawer uses it without capturing it, and nothing here takes the
    // registration back when the test ends.
    static std::vector<int> drawn;
    registerDrawer<RowMark>([](const RowMark& m, DrawContext&) { drawn.push_back(m.row); });
    auto* list = ui::ListView::create();
    list->setContentSize(Size(40, 30));
    list->setPosition(Vec2(10, 10));
    scene_->addChild(list);
    // 200 rows of 10 make an inner container 2000 high in a frame of 30, so its y runs from -1970
    // (top) to 0 (bottom). Moved 105 up from the top, the frame shows 105 to 135: row 10 covers
    // 100 to 110 and row 13 covers 130 to 140, so both are cut but still drawn. A mark has no size
    // of its own, so it is left out only when its row is.
    for (int i = 0; i < 200; ++i) {
        auto* row = panel(nullptr, Color3B(0, 0, 255), 0, 0, 40, 10);
        row->addChild(RowMark::create(i));
        list->pushBackCustomItem(row);
    }
    // Puts the scene on the driver and runs one frame, so the list is laid out before the scroll
    // positions are set.
    driver_.runScene(scene_);
    driver_.frame();
    struct Case {
        const char* what;
        float innerY;
        std::vector<int> want;
    } cases[] = {
        {"top (the next row only touches the edge)", -(2000.f - 30.f), {0, 1, 2}},
        {"a row cut at each edge", -(2000.f - 30.f) + 105.f, {10, 11, 12, 13}},
        {"bottom", 0.f, {197, 198, 199}},
    };
    for (const auto& c : cases) {
        list->setInnerContainerPosition(Vec2(0, c.innerY));
        // Forgets the marks of earlier drawings, so the comparison covers this one alone.
        drawn.clear();
        Image img = draw();
        EXPECT_EQ(drawn, c.want) << c.what;
        // What is drawn fills the list's frame: no row that shows was left out.
        EXPECT_EQ(describe(boundsOf(img, colour(kBlue))), describe(IntRect{10, 40, 40, 30})) << c.what;
    }
    // A holder without a size of its own is drawn wherever it is: its children may be anywhere.
    auto* holder = Node::create();
    holder->addChild(RowMark::create(1000));
    list->getInnerContainer()->addChild(holder);
    // Far outside the frame. An empty size says nothing about where the children are, so the
    // renderer must not skip the holder on account of it.
    holder->setPosition(Vec2(0, 5000));
    drawn.clear();
    draw();
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), 1000), 1);
    list->setClippingEnabled(false);
    drawn.clear();
    draw();
    // The 200 rows plus the mark in the holder.
    EXPECT_EQ(drawn.size(), 201u) << "a list that does not clip shows every row";
}

TEST_F(UiSceneTest, TextIsDrawnInsideItsBoxWithItsColourAndAlignment) {
    auto* t = ui::Text::create("右边", "", 16);
    t->setTextAreaSize(Size(80, 30));
    t->setTextHorizontalAlignment(ui::TextHAlignment::RIGHT);
    t->setTextVerticalAlignment(ui::TextVAlignment::BOTTOM);
    t->setTextColor(Color4B(0, 255, 0, 255));
    t->setAnchorPoint(Vec2::ZERO);
    t->setPosition(Vec2(10, 20));
    scene_->addChild(t);
    // Looks for mostly green pixels with little red, which also takes in the darker, smoothed
    // edges of the letters.
    IntRect ink = boundsOf(draw(), [](RGBA c) { return c.g > 100 && c.r < 60; });
    ASSERT_FALSE(ink.empty());
    // Box x 10..90, rows 30..60; right and bottom aligned.
    EXPECT_GE(ink.x, 50);
    EXPECT_LE(ink.x + ink.w, 90);
    EXPECT_GE(ink.y, 38);
    EXPECT_LE(ink.y + ink.h, 60);
    // Reaching within 6 of the right and bottom edges is what shows the alignment: two characters
    // of 16 are about 32 wide and would end near x 66 if they were centred.
    EXPECT_GT(ink.x + ink.w, 84);
    EXPECT_GT(ink.y + ink.h, 54);
}

TEST_F(UiSceneTest, ButtonsShowTheirCurrentLook) {
    auto* b = ui::Button::create(picture("n.png", kRed), picture("p.png", kGreen), picture("d.png", kBlue));
    b->setAnchorPoint(Vec2::ZERO);
    // Lets the 8 x 8 pictures stretch to the content size, so each look must fill the same 30 x 20
    // rectangle.
    b->setScale9Enabled(true);
    b->setContentSize(Size(30, 20));
    b->setPosition(Vec2(10, 10));
    scene_->addChild(b);
    // The cases build on each other: each one starts from the state the last one left and first
    // undoes it, so their order matters. Selected and pressed share the second picture.
    struct Case {
        const char* look;
        std::function<void()> set;
        RGBA want;
    } cases[] = {
        {"normal", [] {}, kRed},
        {"selected", [b] { b->setSelected(true); }, kGreen},
        {"pressed", [b] { b->setSelected(false); b->setHighlighted(true); }, kGreen},
        {"disabled", [b] { b->setHighlighted(false); b->setBright(false); }, kBlue},
    };
    for (const auto& c : cases) {
        c.set();
        Image img = draw();
        EXPECT_EQ(describe(boundsOf(img, colour(c.want))), describe(IntRect{10, 50, 30, 20})) << c.look;
    }
}

TEST_F(UiSceneTest, MissingPicturesShowAFramedPlaceholderOfTheWidgetsSize) {
    auto* v = ui::ImageView::create("new/nowhere/flag.png");
    // Keeps the size set on the next line instead of taking the picture's own, which could not be
    // read here.
    v->ignoreContentAdaptWithSize(false);
    v->setContentSize(Size(60, 40));
    v->setAnchorPoint(Vec2::ZERO);
    v->setPosition(Vec2(20, 20));
    scene_->addChild(v);
    Image img = draw();
    // The frame runs along the edges of x 20..80, rows 20..60.
    EXPECT_EQ(describe(boundsOf(img, [](RGBA c) { return c.r > 150 && c.b > 150 && c.g < 100; })),
              describe(IntRect{20, 20, 60, 40}));
    // The label (white) lies inside the frame.
    IntRect label = boundsOf(img, [](RGBA c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    ASSERT_FALSE(label.empty());
    EXPECT_GT(label.x, 20);
    EXPECT_LT(label.x + label.w, 80);
}

TEST_F(UiSceneTest, LoadingBarsFillTheirPercentFromTheirSide) {
    auto* bar = ui::LoadingBar::create(picture("bar.png", kWhite, 40, 10), 25.f);
    bar->setAnchorPoint(Vec2::ZERO);
    bar->setPosition(Vec2(0, 0));
    scene_->addChild(bar);
    // A quarter of the 40 wide picture is 10. Filling from the left it covers x 0 to 10, and from
    // the right, below, x 30 to 40.
    EXPECT_EQ(describe(boundsOf(draw(), colour(kWhite))), describe(IntRect{0, 70, 10, 10}));
    bar->setDirection(ui::LoadingBar::Direction::RIGHT);
    EXPECT_EQ(describe(boundsOf(draw(), colour(kWhite))), describe(IntRect{30, 70, 10, 10}));
}

TEST_F(UiSceneTest, CheckBoxesShowTheMarkOnlyWhenSelected) {
    auto* c = ui::CheckBox::create(picture("box.png", kBlue, 20, 20), picture("mark.png", RGBA(0, 255, 0), 20, 20));
    c->setAnchorPoint(Vec2::ZERO);
    scene_->addChild(c);
    EXPECT_FALSE(boundsOf(draw(), colour(kBlue)).empty());
    c->setSelected(true);
    Image img = draw();
    EXPECT_FALSE(boundsOf(img, colour(kGreen)).empty());
    // Both pictures are opaque and 20 x 20, so a mark drawn over the box leaves no blue at all.
    // Drawn in the other order, blue would hide the green.
    EXPECT_TRUE(boundsOf(img, colour(kBlue)).empty()) << "the mark covers the box";
}

TEST_F(UiSceneTest, EditBoxesShowTheirPlaceholderUntilTyped) {
    auto* e = ui::EditBox::create(Size(80, 30), picture("input.png", RGBA(40, 40, 40), 12, 12));
    e->setAnchorPoint(Vec2::ZERO);
    e->setPosition(Vec2(10, 10));
    e->setPlaceHolder("name");
    e->setPlaceholderFontColor(Color3B(255, 0, 0));
    e->setFontColor(Color3B(0, 255, 0));
    scene_->addChild(e);
    Image img = draw();
    // The grey background passes this test, and so does the red text on it, so the letters leave
    // no holes in the bounds.
    EXPECT_EQ(describe(boundsOf(img, [](RGBA c) { return c.r > 30; })), describe(IntRect{10, 40, 80, 30}))
        << "the background fills the box";
    EXPECT_FALSE(boundsOf(img, [](RGBA c) { return c.r > 150 && c.g < 80; }).empty());
    e->setText("abc");
    img = draw();
    // No red may be left: typed text replaces the placeholder rather than being drawn over it.
    EXPECT_TRUE(boundsOf(img, [](RGBA c) { return c.r > 150 && c.g < 80; }).empty());
    IntRect ink = boundsOf(img, [](RGBA c) { return c.g > 150 && c.r < 80; });
    ASSERT_FALSE(ink.empty());
    EXPECT_GE(ink.x, 14);
    EXPECT_GE(ink.y, 40);
    EXPECT_LE(ink.y + ink.h, 70);
}

// Wherever a nine-slice box stands, its bands meet without a line of what lies behind between them.
TEST_F(UiSceneTest, ANineSliceBoxShowsNoSeamBetweenItsBands) {
    const RGBA cream(240, 232, 210);
    std::string file = picture("slice.png", cream, 40, 40);
    // Steps of an eighth put the edges between the bands at different fractions of a pixel. There,
    // two neighbouring bands that each cover a pixel only partly would let the background through.
    for (float offset : {0.f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}) {
        for (float height : {35.f, 30.f, 41.f}) {
            SCOPED_TRACE("offset " + std::to_string(offset) + ", height " + std::to_string(height));
            scene_->removeAllChildren();
            auto* box = ui::Scale9Sprite::create(file);
            box->setContentSize(Size(70, height));
            box->setAnchorPoint(Vec2::ZERO);
            box->setPosition(Vec2(10.f + offset, 20.f + offset));
            scene_->addChild(box);
            Image img = draw();
            // Rows and columns wholly inside the box.
            int top = static_cast<int>(std::ceil(80.f - 20.f - offset - height)), bottom = 80 - 21;
            // Leaves out the rows the box covers only partly. With offset 0.5 and height 35 the
            // box spans 24.5 to 59.5, top is 25, and rows 26 to 58 are checked.
            for (int y = top + 1; y < bottom; ++y)
                for (int x = 12; x < 79; ++x)
                    if (!isColour(img.pixel(x, y), cream, 4)) {
                        ADD_FAILURE() << "behind the box at (" << x << ", " << y << ")";
                        // The break leaves only the inner loop; setting y ends the outer one too,
                        // so each placement reports at most one pixel.
                        y = bottom;
                        break;
                    }
        }
    }
}

// Typed text and placeholders that no screen gave a colour read on what lies under them: dark on a light
// box (the placeholder a muted dark), light on a dark one; a colour a screen sets is kept.
TEST_F(UiSceneTest, InputTextWithoutAColourOfItsOwnReadsOnWhatLiesUnderIt) {
    const RGBA cream(240, 232, 210), dark(40, 34, 30);
    // What the text stands on: the box's own picture, a panel behind a box that has an empty
    // sprite, or a panel behind a text field, which has no box at all. In the last two the
    // renderer has to find the ground outside the widget.
    enum class Under { BoxPicture, PanelBehind, FieldOnPanel };
    enum class Ink { Dark, MutedDark, Light, MutedLight };
    struct Case {
        const char* what;
        Under under;
        RGBA ground;
        bool typed;
        bool whiteSet;
        Ink expect;
    };
    const Case cases[] = {
        {"typed on a light box", Under::BoxPicture, cream, true, false, Ink::Dark},
        {"placeholder on a light box", Under::BoxPicture, cream, false, false, Ink::MutedDark},
        {"typed on a dark box", Under::BoxPicture, dark, true, false, Ink::Light},
        {"placeholder on a dark box", Under::BoxPicture, dark, false, false, Ink::MutedLight},
        {"a set colour on a light box", Under::BoxPicture, cream, true, true, Ink::Light},
        {"a box without a picture over a light frame", Under::PanelBehind, cream, true, false, Ink::Dark},
        {"a text field on a light panel", Under::FieldOnPanel, cream, true, false, Ink::Dark},
        {"a text field's placeholder on a dark panel", Under::FieldOnPanel, dark, false, false, Ink::MutedLight},
    };
    // Brightness from 0 to 255. The weights add up to 1, so white gives 255; cream gives about 232
    // and the dark ground about 35.
    auto luma = [](RGBA c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        // The cases write box.png again in another colour under the same path, so a picture kept
        // from the case before would show the wrong ground.
        SceneRenderer::purgePictures();
        // An empty string leaves the placeholder showing, so both kinds of text go through the
        // same code below.
        const std::string text = c.typed ? "WWW" : "";
        if (c.under == Under::FieldOnPanel) {
            panel(scene_, Color3B(c.ground.r, c.ground.g, c.ground.b), 10, 10, 80, 30);
            auto* f = ui::TextField::create("MMM", "", 20);
            f->setTextAreaSize(Size(80, 30));
            f->setTextVerticalAlignment(ui::TextVAlignment::CENTER);
            f->setString(text);
            if (c.whiteSet) f->setTextColor(Color4B::WHITE);
            f->setAnchorPoint(Vec2::ZERO);
            f->setPosition(Vec2(10, 10));
            scene_->addChild(f);
        } else {
            ui::EditBox* e = nullptr;
            if (c.under == Under::BoxPicture) {
                e = ui::EditBox::create(Size(80, 30), picture("box.png", c.ground, 12, 12));
            } else {
                panel(scene_, Color3B(c.ground.r, c.ground.g, c.ground.b), 10, 10, 80, 30);
                e = ui::EditBox::create(Size(80, 30), ui::Scale9Sprite::create());
            }
            e->setAnchorPoint(Vec2::ZERO);
            e->setPosition(Vec2(10, 10));
            e->setPlaceHolder("MMM");
            e->setText(text);
            if (c.whiteSet) e->setFontColor(Color3B::WHITE);
            scene_->addChild(e);
        }
        Image img = draw();
        // The ink: pixels of the box (x 10..90, rows 40..70) that are not its ground.
        double darkest = 255.0, lightest = 0.0;
        for (int y = 40; y < 70; ++y)
            for (int x = 10; x < 90; ++x) {
                double l = luma(img.pixel(x, y));
                // The threshold has to stay below the difference between white text and the cream
                // ground, 255 - 232 = 23, or the case with a set colour would find no ink.
                if (std::abs(l - luma(c.ground)) < 20.0) continue;
                darkest = std::min(darkest, l);
                lightest = std::max(lightest, l);
            }
        // The value is still 0 when no pixel differed enough from the ground to count.
        ASSERT_GT(lightest, 0.0) << "no text drawn";
        // Smoothed letter edges blend into the ground, so the extreme values are used, as they
        // come from the core of the strokes. Muted ink must lie between two limits: on cream the
        // darkest pixel must be above 70 and below 232 - 80 = 152, and on the dark ground the
        // lightest must be above 35 + 80 = 115 and below 230.
        switch (c.expect) {
        case Ink::Dark: EXPECT_LT(darkest, 70.0); break;
        case Ink::MutedDark:
            EXPECT_GT(darkest, 70.0) << "lighter than typed text";
            EXPECT_LT(darkest, luma(c.ground) - 80.0) << "still plainly darker than the box";
            break;
        case Ink::Light: EXPECT_GT(lightest, 230.0); break;
        case Ink::MutedLight:
            EXPECT_LT(lightest, 230.0) << "darker than typed text";
            EXPECT_GT(lightest, luma(c.ground) + 80.0) << "still plainly lighter than the box";
            break;
        }
    }
}

// Typed text keeps 10 off the box's left and right sides, clear of the box picture's border; centred text stays
// centred.
TEST_F(UiSceneTest, EditBoxTextKeepsClearOfTheBoxBorder) {
    struct Case {
        const char* what;
        ui::TextHAlignment align;
        int leftAtLeast, leftAtMost, rightAtMost;
    };
    // The box spans x 10 to 90, so 10 off each side leaves 20 to 80. Left-aligned ink must start
    // within 2 of x 20, right-aligned ink must end by 80, and the limits for centred ink, 30 and
    // 70, lie evenly around the middle at 50.
    const Case cases[] = {
        {"left aligned", ui::TextHAlignment::LEFT, 20, 22, 90},
        {"right aligned", ui::TextHAlignment::RIGHT, 20, 90, 80},
        {"centred", ui::TextHAlignment::CENTER, 30, 35, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scene_->removeAllChildren();
        SceneRenderer::purgePictures();
        auto* e = ui::EditBox::create(Size(80, 30), picture("input.png", RGBA(40, 40, 40), 12, 12));
        e->setAnchorPoint(Vec2::ZERO);
        e->setPosition(Vec2(10, 10));
        e->setTextHorizontalAlignment(c.align);
        e->setFontColor(Color3B(0, 255, 0));
        e->setText("WW");
        scene_->addChild(e);
        IntRect ink = boundsOf(draw(), [](RGBA p) { return p.g > 150 && p.r < 80; });
        ASSERT_FALSE(ink.empty());
        EXPECT_GE(ink.x, c.leftAtLeast);
        EXPECT_LE(ink.x, c.leftAtMost);
        EXPECT_LE(ink.x + ink.w, c.rightAtMost);
    }
}

// Both pages are as large as the frame, so exactly one fits. The new index must show in the next
// drawing, without any frames being run for a scroll.
TEST_F(UiSceneTest, APageViewShowsItsCurrentPageClippedToItsFrame) {
    auto* pv = ui::PageView::create();
    pv->setContentSize(Size(40, 30));
    pv->setPosition(Vec2(10, 10));
    scene_->addChild(pv);
    pv->addPage(panel(nullptr, Color3B(255, 0, 0), 0, 0, 40, 30));
    pv->addPage(panel(nullptr, Color3B(0, 255, 0), 0, 0, 40, 30));
    pv->setCurPageIndex(0);
    Image img = draw();
    EXPECT_EQ(describe(boundsOf(img, colour(kRed))), describe(IntRect{10, 40, 40, 30}));
    EXPECT_TRUE(boundsOf(img, colour(kGreen)).empty()) << "the next page lies outside the frame";
    pv->setCurPageIndex(1);
    img = draw();
    EXPECT_EQ(describe(boundsOf(img, colour(kGreen))), describe(IntRect{10, 40, 40, 30}));
    EXPECT_TRUE(boundsOf(img, colour(kRed)).empty());
}

TEST_F(UiSceneTest, AnUnreadablePictureIsLoggedAndShownAsAPlaceholder) {
    std::string path = driver_.writablePath() + "broken.png";
    // A correct 8-byte PNG signature followed by 7 bytes that are no image data: the file exists
    // and looks like a PNG, so it is decoding that fails, unlike with a missing file.
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(std::string("\x89PNG\r\n\x1a\ngarbage", 15), path));
    auto* v = ui::ImageView::create(path);
    v->ignoreContentAdaptWithSize(false);
    v->setContentSize(Size(40, 40));
    v->setAnchorPoint(Vec2::ZERO);
    scene_->addChild(v);
    // Starts after the widget has been made, so the message must come from drawing it.
    LogCapture logs;
    Image img = draw();
    EXPECT_TRUE(logs.contains("broken.png"));
    EXPECT_FALSE(boundsOf(img, [](RGBA c) { return c.r > 150 && c.b > 150 && c.g < 100; }).empty());
}

TEST_F(UiSceneTest, RealFontMetricsSizeLabelsAndTextsByTheirGlyphs) {
    auto* narrow = Label::createWithSystemFont("iiii", "", 20);
    auto* wide = Label::createWithSystemFont("WWWW", "", 20);
    // Without installed metrics the estimate gives four narrow and four wide Latin letters the
    // same width.
    EXPECT_EQ(narrow->getContentSize().width, wide->getContentSize().width) << "the estimate";
    installFontMetrics();
    // The labels were measured when they were created, so the same strings are set again to have
    // them measured with the real glyphs.
    narrow->setString("iiii");
    wide->setString("WWWW");
    auto* text = ui::Text::create("WWWW", "", 20);
    float wideText = text->getContentSize().width;
    // Metrics apply to the whole process, so they are removed before the checks and do not reach
    // other tests. The labels keep the sizes they were given while the metrics were installed.
    uninstallFontMetrics();
    EXPECT_LT(narrow->getContentSize().width * 2, wide->getContentSize().width);
    EXPECT_NEAR(wideText, wide->getContentSize().width, 2);
}

TEST_F(UiSceneTest, TextOfItsOwnSizeSitsOnItsAnchorWhateverItsEstimatedSize) {
    auto* t = ui::Text::create("WWWW", "", 20); // the estimate is far narrower than the glyphs
    t->setPosition(Vec2(50, 40));
    t->setAnchorPoint(Vec2(0.5f, 0.5f));
    scene_->addChild(t);
    IntRect ink = boundsOf(draw(), lit);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.w, t->getContentSize().width);
    // The glyphs are wider than the estimated size, so text placed from the left edge of that size
    // would extend too far to the right. The middle of the ink has to be on the anchor point
    // instead.
    EXPECT_NEAR(ink.x + ink.w / 2.f, 50.f, 2.f);
    EXPECT_NEAR(ink.y + ink.h / 2.f, 40.f, 4.f);
}

TEST_F(UiSceneTest, WhatATapReachesIsWhatThePictureShowsThere) {
    auto* list = ui::ListView::create();
    list->setContentSize(Size(40, 30));
    list->setPosition(Vec2(10, 10));
    scene_->addChild(list);
    auto* top = panel(nullptr, Color3B(255, 0, 0), 0, 0, 40, 20);
    auto* cut = panel(nullptr, Color3B(0, 255, 0), 0, 0, 40, 20);
    top->setTouchEnabled(true);
    cut->setTouchEnabled(true);
    list->pushBackCustomItem(top);
    list->pushBackCustomItem(cut);
    auto* cover = panel(scene_, Color3B(0, 0, 255), 30, 0, 30, 80); // over the list's right side
    cover->setTouchEnabled(true);
    // Makes this the running scene, so that the driver's taps reach its widgets.
    driver_.runScene(scene_);
    list->refreshView();
    Image img = draw();
    // The frame covers y 10 to 40. The red row fills 20 to 40, and the green one lies at 0 to 20
    // with only 10 to 20 showing, so a tap at y 5 is inside the row but outside the frame and must
    // reach nothing.
    struct Case {
        Vec2 at;          // window point
        Node* reached;    // the widget that takes the tap there (nullptr: none of these)
        RGBA shown;
    } cases[] = {
        {{20, 30}, top, kRed},
        {{20, 15}, cut, kGreen},  // the visible part of the cut row
        {{20, 5}, nullptr, kBlack}, // the part of the row the list's frame cuts off
        {{35, 30}, cover, kBlue},   // drawn later, on top: takes the tap
    };
    for (const auto& c : cases) {
        ui::Widget* widgets[] = {top, cut, cover};
        unsigned before[3];
        // Counts add up over the cases, so only the difference made by this tap is compared: 1 for
        // the widget expected to take it and 0 for the others.
        for (int i = 0; i < 3; ++i) before[i] = widgets[i]->getTapCount();
        driver_.tapAt(c.at);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(widgets[i]->getTapCount() - before[i], widgets[i] == c.reached ? 1u : 0u)
                << "tap at " << c.at.x << "," << c.at.y << " widget " << i;
        // Window y counts up from the bottom and image rows count down from 0, so y 15 is row 79 -
        // 15 = 64.
        EXPECT_EQ(img.pixel(static_cast<int>(c.at.x), 79 - static_cast<int>(c.at.y)), c.shown)
            << "pixel at " << c.at.x << "," << c.at.y;
    }
}

TEST_F(UiSceneTest, RichTextDrawsItsTextRunsAndCustomNodesInLine) {
    auto* rt = ui::RichText::create();
    rt->pushBackElement(ui::RichElementText::create(1, Color3B(255, 0, 0), 255, "AB", "", 20));
    rt->pushBackElement(ui::RichElementCustomNode::create(2, Color3B::WHITE, 255,
                                                          LayerColor::create(Color4B(0, 0, 255, 255), 10, 10)));
    rt->setAnchorPoint(Vec2::ZERO);
    rt->setPosition(Vec2(5, 5));
    scene_->addChild(rt);
    Image img = draw();
    IntRect text = boundsOf(img, [](RGBA c) { return c.r > 150 && c.g < 80 && c.b < 80; });
    IntRect box = boundsOf(img, colour(kBlue));
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.w, 10);
    // Must stop the test on failure, since the second run is read by index just below.
    ASSERT_EQ(rt->getRuns().size(), 2u);
    EXPECT_EQ(box.x, 5 + static_cast<int>(rt->getRuns()[1].rect.origin.x)) << "the node at its run's place";
    EXPECT_LE(text.x, box.x) << "after the text on its line";
    // The rich text stands at y 5, so its lower edge is row 80 - 5 = 75; the node is shorter than
    // the text line and must rest there rather than hang from the top.
    EXPECT_EQ(box.y + box.h, 75) << "standing on the line's bottom";
}

} // namespace
