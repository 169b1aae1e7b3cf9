// One 640 x 1136 frame of a busy screen: a full-screen picture, a gradient panel, a clipped list of
// rows with Chinese text, a rotated label and the guide's inverted clipping overlay.
#include <benchmark/benchmark.h>

#include "platform/engine/ClippingNode.h"
#include "platform/engine/Label.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/TestDriver.h"
#ifdef VESK_RENDER_WITH_UI
#include "platform/testing/LayoutCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#endif

using namespace eng;
using namespace eng::render;

namespace {

Scene* buildScreen(const std::string& dir) {
    Image bgPic(640, 1136);
    for (int y = 0; y < 1136; ++y)
        for (int x = 0; x < 640; ++x)
            bgPic.setPixel(x, y, RGBA(static_cast<uint8_t>(x % 256), static_cast<uint8_t>(y % 256), 90));
    savePng(bgPic, dir + "bg.png");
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
    for (int i = 0; i < 12; ++i) {
        auto* row = ui::Layout::create();
        row->setContentSize(Size(560, 90));
        row->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(i % 2 ? Color3B(80, 80, 80) : Color3B(120, 90, 60));
        row->setBackGroundColorOpacity(200);
        auto* t = ui::Text::create("第" + std::to_string(i + 1) + "区 服务器 Server", "", 26);
        t->setAnchorPoint(Vec2(0, 0.5f));
        t->setPosition(Vec2(20, 45));
        row->addChild(t);
        list->pushBackCustomItem(row);
    }
    list->refreshView();
#endif
    auto* l = Label::createWithSystemFont("旋转的文字 rotated", "", 30);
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
