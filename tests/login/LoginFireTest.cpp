// The login screen's fire as a player sees it: warm light rising above the main panel's bottom centre.
#include "platform/engine/ParticleSystem.h"
#include "platform/render/SceneRenderer.h"
#include "tests/login/LoginFixture.h"

namespace logintest {
namespace {

using eng::render::Image;
using eng::render::RGBA;

TEST_F(LoginTest, TheFireBurnsAboveTheMainPanelsBottomCentre) {
    scriptDefaultList();
    LoginLayer2* layer = openLogin();
    ASSERT_TRUE(layer);
    auto* fire = dynamic_cast<eng::ParticleSystem*>(layer->mainPanel->getChildByName("fire"));
    ASSERT_TRUE(fire);
    driver->advance(2.0);
    EXPECT_GT(fire->getParticleCount(), 40);

    // The emitter and a few points above it, in picture pixels.
    const auto vp = eng::render::Viewport::fromDirector();
    const auto toDevice = vp.windowToDevice();
    std::vector<std::pair<int, int>> points;
    for (float up : {20.f, 50.f, 80.f}) {
        eng::Vec2 w = fire->convertToWorldSpace(eng::Vec2(0, up));
        float x, y;
        toDevice.apply(w.x, w.y, &x, &y);
        points.emplace_back(static_cast<int>(x), static_cast<int>(y));
    }
    Image lit = eng::render::renderRunningScene();
    fire->setVisible(false);
    Image unlit = eng::render::renderRunningScene();
    for (auto [x, y] : points) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        RGBA a = lit.pixel(x, y), b = unlit.pixel(x, y);
        // Brighter where the fire burns, and warm: red over green over blue, whatever lies behind.
        EXPECT_GT(a.r + a.g + a.b - (b.r + b.g + b.b), 60) << int(b.r) << "," << int(b.g) << "," << int(b.b);
        EXPECT_GE(a.r, a.g);
        EXPECT_GE(a.g + 2, a.b);
        EXPECT_GT(a.r, 200);
    }
}

} // namespace
} // namespace logintest
