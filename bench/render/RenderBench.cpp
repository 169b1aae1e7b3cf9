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

} // namespace
