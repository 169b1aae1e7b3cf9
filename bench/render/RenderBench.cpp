// One 640 x 1136 frame of a busy screen: a full-screen picture, a gradient panel, a clipped list of
// rows with Chinese text, a rotated label and the guide's inverted clipping overlay; beside it the
// same layers composited with pixman alone, the first frame (no glyph or text kept yet), a scroll step
// of a list of 50 and of 500 rows, the world map with the shipped land, and the main menu.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/TestDriver.h"
#ifdef VESK_RENDER_WITH_UI
#include "platform/testing/LayoutCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#endif
#ifdef VESK_BENCH_GAME
#include "bench/worldmap/ShippedLand.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"
#endif

using namespace eng;
using namespace eng::render;

namespace {

const int kRows = 12;
std::string rowText(int i) { return "第" + std::to_string(i + 1) + "区 服务器 Server"; }
const char* const kRotated = "旋转的文字 rotated";

void makeBackground(const std::string& file) {
    Image bgPic(640, 1136);
    for (int y = 0; y < 1136; ++y)
        for (int x = 0; x < 640; ++x)
            bgPic.setPixel(x, y, RGBA(static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), 90));
    savePng(bgPic, file);
}

#ifdef VESK_RENDER_WITH_UI
// A 560 x 90 row: its background, an optional picture at its left, and its line of text.
ui::Layout* makeRow(int i, uint8_t opacity, const std::string& picture) {
    auto* row = ui::Layout::create();
    row->setContentSize(Size(560, 90));
    row->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    row->setBackGroundColor(i % 2 ? Color3B(80, 80, 80) : Color3B(120, 90, 60));
    row->setBackGroundColorOpacity(opacity);
    if (!picture.empty()) {
        auto* pic = ui::ImageView::create(picture);
        pic->setPosition(Vec2(50, 45));
        row->addChild(pic);
    }
    auto* t = ui::Text::create(rowText(i), "", 26);
    t->setAnchorPoint(Vec2(0, 0.5f));
    t->setPosition(Vec2(picture.empty() ? 20.f : 100.f, 45));
    row->addChild(t);
    return row;
}
#endif

Scene* buildScreen(const std::string& dir) {
    makeBackground(dir + "bg.png");
    auto* s = Scene::create();
    auto* bg = Sprite::create(dir + "bg.png");
    bg->setAnchorPoint(Vec2::ZERO);
    s->addChild(bg);
#ifdef VESK_RENDER_WITH_UI
    auto* list = ui::ListView::create();
    list->setContentSize(Size(560, 700));
    list->setPosition(Vec2(40, 200));
    list->setBackGroundColorType(ui::Layout::BackGroundColorType::GRADIENT);
    list->setBackGroundColor(Color3B(30, 60, 120), Color3B(10, 10, 30));
    s->addChild(list);
    for (int i = 0; i < kRows; ++i) list->pushBackCustomItem(makeRow(i, 200, ""));
    list->refreshView();
#endif
    auto* l = Label::createWithSystemFont(kRotated, "", 30);
    l->setPosition(320, 1000);
    l->setRotation(20);
    s->addChild(l);
    auto* stencil = LayerColor::create(Color4B(0, 0, 0, 255), 200, 120);
    stencil->setPosition(220, 500);
    auto* clip = ClippingNode::create(stencil);
    clip->setInverted(true);
    clip->addChild(LayerColor::create(Color4B(0, 0, 0, 150), 640, 1136));
    s->addChild(clip, 100);
    return s;
}

// ---- the same layers with pixman alone ----

struct PixmanLayers {
    Image background;
    std::vector<uint32_t> gradientBits;
    pixman_image_t* gradient = nullptr;
    std::vector<std::vector<uint8_t>> rowMaskBits;
    std::vector<pixman_image_t*> rowMasks;
    std::vector<IntRect> rowMaskSize;
    TextPicture rotated;

    explicit PixmanLayers(const std::string& dir) {
        makeBackground(dir + "bg.png");
        loadPng(dir + "bg.png", &background);
        background.pixman();
        // The list's gradient as a ready picture (opaque, so pixman copies it).
        gradientBits.resize(560 * 700);
        for (int y = 0; y < 700; ++y) {
            float t = 1.f - (y + 0.5f) / 700.f;
            auto mix = [t](int top, int bottom) { return static_cast<uint32_t>(std::lround(bottom + (top - bottom) * t)); };
            uint32_t px = 0xff000000u | mix(30, 10) << 16 | mix(60, 10) << 8 | mix(120, 30);
            std::fill(gradientBits.begin() + y * 560, gradientBits.begin() + (y + 1) * 560, px);
        }
        gradient = pixman_image_create_bits(PIXMAN_x8r8g8b8, 560, 700, gradientBits.data(), 560 * 4);
        // One 8-bit mask per row's line of text, as the glyphs would give it.
        for (int i = 0; i < kRows; ++i) {
            TextStyle st;
            st.size = 26;
            TextPicture pic;
            renderText(rowText(i), st, 1.f, &pic);
            int w = pic.image.width(), h = pic.image.height(), stride = (w + 3) & ~3;
            std::vector<uint8_t> bits(static_cast<size_t>(stride) * h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) bits[static_cast<size_t>(y) * stride + x] = pic.image.row(y)[x * 4 + Image::kA];
            rowMaskBits.push_back(std::move(bits));
            rowMasks.push_back(pixman_image_create_bits(PIXMAN_a8, w, h,
                                                        reinterpret_cast<uint32_t*>(rowMaskBits.back().data()), stride));
            rowMaskSize.push_back(IntRect{0, 0, w, h});
        }
        TextStyle st;
        st.size = 30;
        renderText(kRotated, st, 1.f, &rotated);
        rotated.image.pixman();
    }
    ~PixmanLayers() {
        pixman_image_unref(gradient);
        for (auto* m : rowMasks) pixman_image_unref(m);
    }

    void draw(Image& frame) {
        pixman_image_t* dst = frame.pixman();
        pixman_image_composite32(PIXMAN_OP_SRC, background.pixman(), nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 1136);
        // The list: its gradient and its rows inside its frame.
        pixman_region32_t list;
        pixman_region32_init_rect(&list, 40, 1136 - 900, 560, 700);
        pixman_image_set_clip_region32(dst, &list);
        pixman_image_composite32(PIXMAN_OP_OVER, gradient, nullptr, dst, 0, 0, 0, 0, 40, 236, 560, 700);
        for (int i = 0; i < kRows; ++i) {
            int top = 236 + i * 90;
            pixman_color_t c = i % 2 ? pixman_color_t{80 * 200, 80 * 200, 80 * 200, 200 * 257}
                                     : pixman_color_t{120 * 200, 90 * 200, 60 * 200, 200 * 257};
            pixman_image_t* fill = pixman_image_create_solid_fill(&c);
            pixman_image_composite32(PIXMAN_OP_OVER, fill, nullptr, dst, 0, 0, 0, 0, 40, top, 560, 90);
            pixman_image_unref(fill);
            pixman_color_t white{0xffff, 0xffff, 0xffff, 0xffff};
            pixman_image_t* ink = pixman_image_create_solid_fill(&white);
            const IntRect& m = rowMaskSize[static_cast<size_t>(i)];
            pixman_image_composite32(PIXMAN_OP_OVER, ink, rowMasks[static_cast<size_t>(i)], dst, 0, 0, 0, 0, 60,
                                     top + 45 - m.h / 2, m.w, m.h);
            pixman_image_unref(ink);
        }
        pixman_image_set_clip_region32(dst, nullptr);
        pixman_region32_fini(&list);
        // The label turned by 20 degrees about its centre at (320, 136), filtered.
        double a = 20.0 * M_PI / 180.0, cw = rotated.image.width() / 2.0, ch = rotated.image.height() / 2.0;
        pixman_transform_t t;
        pixman_transform_init_identity(&t);
        t.matrix[0][0] = pixman_double_to_fixed(std::cos(a));
        t.matrix[0][1] = pixman_double_to_fixed(std::sin(a));
        t.matrix[1][0] = pixman_double_to_fixed(-std::sin(a));
        t.matrix[1][1] = pixman_double_to_fixed(std::cos(a));
        t.matrix[0][2] = pixman_double_to_fixed(cw - std::cos(a) * 320 - std::sin(a) * 136);
        t.matrix[1][2] = pixman_double_to_fixed(ch + std::sin(a) * 320 - std::cos(a) * 136);
        pixman_image_t* pic = rotated.image.pixman();
        pixman_image_set_transform(pic, &t);
        pixman_image_set_filter(pic, PIXMAN_FILTER_BILINEAR, nullptr, 0);
        // Only over the turned label's box.
        int hw = static_cast<int>(std::ceil(cw * std::cos(a) + ch * std::sin(a))) + 1;
        int hh = static_cast<int>(std::ceil(ch * std::cos(a) + cw * std::sin(a))) + 1;
        pixman_image_composite32(PIXMAN_OP_OVER, pic, nullptr, dst, 320 - hw, 136 - hh, 0, 0, 320 - hw, 136 - hh,
                                 2 * hw, 2 * hh);
        pixman_image_set_transform(pic, nullptr);
        // The guide's overlay everywhere but the stencil's hole.
        pixman_region32_t hole, outside;
        pixman_region32_init_rect(&hole, 220, 1136 - 620, 200, 120);
        pixman_region32_init(&outside);
        pixman_box32_t all{0, 0, 640, 1136};
        pixman_region32_inverse(&outside, &hole, &all);
        pixman_image_set_clip_region32(dst, &outside);
        pixman_color_t shade{0, 0, 0, 150 * 257};
        pixman_image_t* dim = pixman_image_create_solid_fill(&shade);
        pixman_image_composite32(PIXMAN_OP_OVER, dim, nullptr, dst, 0, 0, 0, 0, 0, 0, 640, 1136);
        pixman_image_unref(dim);
        pixman_image_set_clip_region32(dst, nullptr);
        pixman_region32_fini(&hole);
        pixman_region32_fini(&outside);
    }
};

void BM_PixmanBaseline(benchmark::State& state) {
    TestDriver driver;
    PixmanLayers layers(driver.writablePath());
    for (auto _ : state) {
        Image frame(640, 1136, RGBA(0, 0, 0, 255));
        layers.draw(frame);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_PixmanBaseline)->Unit(benchmark::kMillisecond);

// Every frame after the first: pictures, glyphs and laid-out texts kept.
void BM_RenderFullFrame(benchmark::State& state) {
    TestDriver driver;
    driver.runScene(buildScreen(driver.writablePath()));
    driver.frame();
    SceneRenderer r(Viewport::fromDirector());
    for (auto _ : state) {
        Image img = r.render(driver.scene());
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMillisecond);

// The first frame of the scene: every glyph rasterised and every text laid out again.
void BM_RenderFirstFrame(benchmark::State& state) {
    TestDriver driver;
    driver.runScene(buildScreen(driver.writablePath()));
    driver.frame();
    SceneRenderer r(Viewport::fromDirector());
    for (auto _ : state) {
        state.PauseTiming();
        purgeFontCache();
        state.ResumeTiming();
        Image img = r.render(driver.scene());
        benchmark::DoNotOptimize(img.data());
    }
}
BENCHMARK(BM_RenderFirstFrame)->Unit(benchmark::kMillisecond);

#ifdef VESK_RENDER_WITH_UI
// One step of a drag over a list of text and picture rows: the engine's frame and the picture.
void BM_ListScrollStep(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    TestDriver driver;
    Image icon(64, 64, RGBA(200, 120, 40));
    savePng(icon, driver.writablePath() + "icon.png");
    auto* s = Scene::create();
    auto* list = ui::ListView::create();
    list->setContentSize(Size(560, 900));
    list->setPosition(Vec2(40, 100));
    list->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(20, 30, 50));
    s->addChild(list);
    list->beginUpdate();
    for (int i = 0; i < rows; ++i) list->pushBackCustomItem(makeRow(i, 255, driver.writablePath() + "icon.png"));
    list->endUpdate();
    driver.runScene(s);
    driver.frame();
    SceneRenderer r(Viewport::fromDirector());
    // Scroll half way down first, so that both lists show rows from their middle.
    float range = list->getInnerContainerSize().height - 900.f;
    float y = -range / 2.f;
    list->setInnerContainerPosition(Vec2(0, y));
    Director* d = Director::getInstance();
    int step = 0;
    for (auto _ : state) {
        // Up and down by 7 points, around the middle.
        list->setInnerContainerPosition(Vec2(0, y + static_cast<float>((step++ % 20) < 10 ? 7 : -7)));
        y = list->getInnerContainerPosition().y;
        d->mainLoop();
        Image img = r.render(s);
        benchmark::DoNotOptimize(img.data());
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ListScrollStep)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
#endif

#ifdef VESK_BENCH_GAME
// Every city owned, ten at war, as the world-map frame benchmark has it.
void prepareLand() {
    const int countries[] = {1, 3, 5, 6, 7, 8};
    prepareShippedLand([&](int i, int, City& city) {
        city.owner_country = countries[i % 6];
        city.war_flag = i % 27 == 0 && i < 270 ? 1 : 0;
    });
}

// The engine's frame and its picture, for a game screen that has had its entry time.
void playAndRender(benchmark::State& state, TestDriver& driver, Scene* scene) {
    driver.runScene(scene);
    driver.advance(0.2);
    SceneRenderer r(Viewport::fromDirector());
    Director* d = Director::getInstance();
    for (auto _ : state) {
        d->mainLoop();
        Image img = r.render(driver.scene());
        benchmark::DoNotOptimize(img.data());
    }
}

void BM_RenderWorldMap(benchmark::State& state) {
    TestDriver driver;
    prepareLand();
    g_mapLastOffset = Vec2::ZERO;
    playAndRender(state, driver, WorldMap2::createScene(0));
    state.counters["cities"] = static_cast<double>(DataCacheManager::getInstance()->cityMap.size());
}
BENCHMARK(BM_RenderWorldMap)->Unit(benchmark::kMillisecond);

void BM_RenderMainMenu(benchmark::State& state) {
    TestDriver driver;
    prepareLand();
    playAndRender(state, driver, g_makeMainScene(Layer::create(), kInnerCityTag));
}
BENCHMARK(BM_RenderMainMenu)->Unit(benchmark::kMillisecond);
#endif

#ifdef VESK_RENDER_WITH_UI
// The busy screen with a dialog over it: a list of rows, each with a name, an amount and two titled buttons.
Scene* buildBusyDialog(const std::string& dir) {
    Scene* s = buildScreen(dir);
    auto* dialog = Layer::create();
    auto* list = ui::ListView::create();
    list->setContentSize(Size(600, 900));
    list->setPosition(Vec2(20, 100));
    list->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(40, 30, 20));
    dialog->addChild(list);
    for (int i = 0; i < 14; ++i) {
        auto* row = ui::Layout::create();
        row->setContentSize(Size(600, 70));
        auto* name = ui::Text::create("武将" + std::to_string(i + 1) + "号", "", 22);
        name->setPosition(Vec2(90, 35));
        row->addChild(name);
        auto* amount = ui::Text::create("粮草: " + std::to_string(1000 * i), "", 20);
        amount->setPosition(Vec2(260, 35));
        row->addChild(amount);
        for (int b = 0; b < 2; ++b) {
            auto* button = ui::Button::create(dir + "bg.png");
            button->setScale9Enabled(true);
            button->setContentSize(Size(100, 50));
            button->setTitleText(b ? "解散" : "策略");
            button->setTitleFontSize(20);
            button->setPosition(Vec2(420 + 120 * b, 35));
            row->addChild(button);
        }
        list->pushBackCustomItem(row);
    }
    list->refreshView();
    s->addChild(dialog, 50);
    return s;
}

// What each script screenshot costs: the picture written as a PNG, and the layout check of the same scene.
void BM_ScreenshotBusyDialog(benchmark::State& state) {
    TestDriver driver;
    driver.runScene(buildBusyDialog(driver.writablePath()));
    driver.frame();
    for (auto _ : state) benchmark::DoNotOptimize(saveScreenshot("shot.png"));
}
BENCHMARK(BM_ScreenshotBusyDialog)->Unit(benchmark::kMillisecond);

void BM_LayoutCheckBusyDialog(benchmark::State& state) {
    TestDriver driver;
    driver.runScene(buildBusyDialog(driver.writablePath()));
    driver.frame();
    for (auto _ : state) {
        std::vector<LayoutFinding> findings = checkLayout();
        benchmark::DoNotOptimize(findings.data());
    }
}
BENCHMARK(BM_LayoutCheckBusyDialog)->Unit(benchmark::kMillisecond);
#endif

} // namespace
