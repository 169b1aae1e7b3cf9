// Particles on the virtual clock: emission at the rate up to the pool's size, lives that end, the fire's
// rise and colours, the same particles from the same seed, and a plist's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/base/FileUtils.h"
#include "platform/engine/ParticleSystem.h"
#include "platform/engine/Scene.h"
#include "platform/testing/TestDriver.h"

using namespace eng;

namespace {

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem* fire(int total = 100) {
        scene_ = Scene::create();
        auto* p = ParticleSystem::createWithTotalParticles(total);
        p->setPosition(200, 100);
        scene_->addChild(p);
        driver_.runScene(scene_);
        return p;
    }
    TestDriver driver_;
    Scene* scene_ = nullptr;
};

TEST_F(ParticleTest, TheFireFillsAtItsRateUpToItsPool) {
    ParticleSystem* p = fire(100);
    // runScene ran one frame; the fire came on screen then.
    const double t0 = driver_.now();
    EXPECT_LE(p->getParticleCount(), 1);
    const float rate = p->getEmissionRate();
    EXPECT_FLOAT_EQ(rate, 100.f / 3.f);

    struct Case {
        double at;
        int low, high;
    } cases[] = {
        {0.5, 15, 17},   // 0.5 s x 33.3 a second, none old enough to die
        {3.0, 90, 100},  // the pool is full; the first ones (2.75 s at the least) start to go
        {10.0, 85, 100}, // steady: births keep up with deaths, never past the pool
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        while (driver_.now() - t0 < c.at - 1e-9) {
            driver_.frame();
            ASSERT_LE(p->getParticleCount(), 100);
        }
        EXPECT_GE(p->getParticleCount(), c.low);
        EXPECT_LE(p->getParticleCount(), c.high);
    }
}

TEST_F(ParticleTest, NoParticleOutlivesItsLife) {
    ParticleSystem* p = fire(100);
    const float longest = p->getLife() + p->getLifeVar();
    driver_.advance(5.0);
    for (const auto& q : p->getParticles()) {
        EXPECT_GT(q.timeToLive, 0.f);
        EXPECT_LE(q.timeToLive, longest);
    }
    // Stopped, the last ones are gone once the longest life has passed.
    p->stopSystem();
    driver_.advance(longest - 0.5);
    EXPECT_GT(p->getParticleCount(), 0);
    driver_.advance(0.6);
    EXPECT_EQ(p->getParticleCount(), 0);
}

TEST_F(ParticleTest, FireRisesFromTheEmitterAndFadesFromOrangeToTransparentRed) {
    ParticleSystem* p = fire(100);
    driver_.advance(2.0);
    ASSERT_GT(p->getParticleCount(), 50);
    // Particles are in the system's space: they start within the spread (40 x 20) around its origin.
    // and move on a straight line up (no gravity): never further than two seconds of their speed.
    for (const auto& q : p->getParticles()) {
        EXPECT_GT(q.velocity.y, 0.f);
        EXPECT_GE(q.pos.y, -20.f);
        EXPECT_LE(q.pos.y, 20.f + q.velocity.y * 2.05f);
        EXPECT_LE(std::fabs(q.pos.x), 40.f + std::fabs(q.velocity.x) * 2.05f);
    }
    // The oldest is highest on average: sort by time left (old first) and compare the halves.
    auto all = p->getParticles();
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.timeToLive < b.timeToLive; });
    double oldY = 0, newY = 0;
    size_t half = all.size() / 2;
    for (size_t i = 0; i < half; ++i) oldY += all[i].pos.y;
    for (size_t i = half; i < all.size(); ++i) newY += all[i].pos.y;
    EXPECT_GT(oldY / half, newY / (all.size() - half) + 20.0);
    // Older means fainter and redder, from the warm orange start.
    const auto& youngest = all.back();
    const auto& oldest = all.front();
    EXPECT_NEAR(youngest.color.r, 0.76f, 0.02f);
    EXPECT_NEAR(youngest.color.g, 0.25f, 0.02f);
    EXPECT_GT(youngest.color.a, 0.9f);
    EXPECT_LT(oldest.color.a, youngest.color.a - 0.4f);
    EXPECT_LT(oldest.color.g, youngest.color.g);
    EXPECT_TRUE(p->isBlendAdditive());
}

TEST_F(ParticleTest, AShrunkPoolDropsTheRestAndHoldsItsCap) {
    ParticleSystem* p = fire(100);
    driver_.advance(2.0);
    ASSERT_GT(p->getParticleCount(), 10);
    p->setTotalParticles(10);
    EXPECT_EQ(p->getParticleCount(), 10);
    for (int i = 0; i < 300; ++i) {
        driver_.frame();
        ASSERT_LE(p->getParticleCount(), 10);
    }
    EXPECT_EQ(p->getTotalParticles(), 10);
}

TEST_F(ParticleTest, TheSameSeedMakesTheSameParticles) {
    auto* a = ParticleSystem::createWithTotalParticles(50);
    auto* b = ParticleSystem::createWithTotalParticles(50);
    a->retain();
    b->retain();
    for (int i = 0; i < 90; ++i) {
        a->update(1 / 60.f);
        b->update(1 / 60.f);
    }
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 0);
    for (int i = 0; i < a->getParticleCount(); ++i) {
        EXPECT_EQ(a->getParticles()[i].pos.x, b->getParticles()[i].pos.x);
        EXPECT_EQ(a->getParticles()[i].pos.y, b->getParticles()[i].pos.y);
    }
    // The particles differ from one another.
    EXPECT_NE(a->getParticles()[0].pos.x, a->getParticles()[1].pos.x);
    a->release();
    b->release();
}

TEST_F(ParticleTest, AFinishedSystemRemovesItselfOnceItsParticlesAreGone) {
    ParticleSystem* p = fire(20);
    p->setDuration(0.5f);
    p->setAutoRemoveOnFinish(true);
    driver_.advance(1.0);
    EXPECT_FALSE(p->isActive());
    EXPECT_EQ(p->getParent(), scene_);  // its particles still burn
    driver_.advance(4.0);
    EXPECT_TRUE(scene_->getChildren().empty());
}

TEST_F(ParticleTest, APlistGivesItsValuesAndTheFireTheRest) {
    const std::string dir = FileUtils::getInstance()->getWritablePath();
    const std::string file = dir + "/smoke.plist";
    std::ofstream(file) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>maxParticles</key><integer>30</integer>
<key>particleLifespan</key><real>1.5</real>
<key>speed</key><real>10</real>
<key>gravityy</key><real>-5</real>
<key>startColorRed</key><real>0.5</real>
<key>blendFuncDestination</key><integer>771</integer>
<key>textureFileName</key><string>puff.png</string>
</dict></plist>)";
    ParticleSystem* p = ParticleSystem::create(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->getTotalParticles(), 30);
    EXPECT_FLOAT_EQ(p->getLife(), 1.5f);
    EXPECT_FLOAT_EQ(p->getEmissionRate(), 20.f);
    EXPECT_FLOAT_EQ(p->getSpeed(), 10.f);
    EXPECT_FLOAT_EQ(p->getGravity().y, -5.f);
    EXPECT_FLOAT_EQ(p->getStartColor().r, 0.5f);
    EXPECT_FLOAT_EQ(p->getStartColor().g, 0.25f);  // not in the file: the fire's
    EXPECT_FLOAT_EQ(p->getAngle(), 90.f);
    EXPECT_FALSE(p->isBlendAdditive());
    EXPECT_EQ(p->getTextureFile(), dir + "/puff.png");

    // A missing file keeps its name and the fire.
    ParticleSystem* q = ParticleSystem::create("nowhere/none.plist");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->getPlistFile(), "nowhere/none.plist");
    EXPECT_EQ(q->getTotalParticles(), 100);
}

} // namespace
