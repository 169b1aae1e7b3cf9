/*
 * Simulates a pool of particles in a scene node, advanced once per frame by the update scheduled
 * on entering the scene. Settings begin as a built-in fire effect, and a plist may then override
 * them key by key. While the system is active, update emits at a fixed rate up to the pool size,
 * and each new particle draws its own start values and per-second changes from the settings. Later
 * setting changes therefore affect new particles, except gravity, which is read every frame. Once
 * emission has stopped, the remaining particles age out, and the node can then remove itself.
 */
#include "platform/engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/base/FileUtils.h"
#include "platform/base/Variant.h"

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979f;

float clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }

// The factors r, g, b and a are expected in -1 to 1 and scale the variance per channel. Clamping
// keeps the result a valid colour: 0.76 with variance 0.5 and factor 0.8 gives 1.16, stored as 1.
Color4F varied(const Color4F& c, const Color4F& var, float r, float g, float b, float a) {
    return Color4F(clamp01(c.r + var.r * r), clamp01(c.g + var.g * g), clamp01(c.b + var.b * b),
                   clamp01(c.a + var.a * a));
}

} // namespace

// The fire defaults are set here, so a caller may override just some of them. The result is
// autoreleased: retain it or add it to a parent to keep it.
ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    auto* p = new (std::nothrow) ParticleSystem();
    if (p && p->init()) {
        p->setFire(count);
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

// An unreadable or empty plist still yields a usable node, the default fire with 100 particles.
// Null comes back only when creation itself fails.
ParticleSystem* ParticleSystem::create(const std::string& plist) {
    ParticleSystem* p = createWithTotalParticles(100);
    if (!p) return nullptr;
    p->plist_ = plist;
    VariantMap m = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (m.empty()) return p;
    // Each call passes the current value as the default, so a key absent from the plist leaves
    // that setting as it was.
    auto num = [&m](const char* key, float dflt) { return static_cast<float>(vDouble(m, key, dflt)); };
    auto colour = [&num](const char* prefix, const Color4F& dflt) {
        std::string k(prefix);
        return Color4F(num((k + "Red").c_str(), dflt.r), num((k + "Green").c_str(), dflt.g),
                       num((k + "Blue").c_str(), dflt.b), num((k + "Alpha").c_str(), dflt.a));
    };
    // A plist sizes the pool however it likes: keep it to what a screen could ever show.
    p->total_ = std::min(10000, std::max(0, vInt(m, "maxParticles", p->total_)));
    p->duration_ = num("duration", p->duration_);
    p->angle_ = num("angle", p->angle_);
    p->angleVar_ = num("angleVariance", p->angleVar_);
    p->speed_ = num("speed", p->speed_);
    p->speedVar_ = num("speedVariance", p->speedVar_);
    p->gravity_ = Vec2(num("gravityx", p->gravity_.x), num("gravityy", p->gravity_.y));
    p->posVar_ = Vec2(num("sourcePositionVariancex", p->posVar_.x), num("sourcePositionVariancey", p->posVar_.y));
    p->life_ = num("particleLifespan", p->life_);
    p->lifeVar_ = num("particleLifespanVariance", p->lifeVar_);
    p->startSize_ = num("startParticleSize", p->startSize_);
    p->startSizeVar_ = num("startParticleSizeVariance", p->startSizeVar_);
    p->endSize_ = num("finishParticleSize", p->endSize_);
    p->endSizeVar_ = num("finishParticleSizeVariance", p->endSizeVar_);
    p->startColor_ = colour("startColor", p->startColor_);
    p->startColorVar_ = colour("startColorVariance", p->startColorVar_);
    p->endColor_ = colour("finishColor", p->endColor_);
    p->endColorVar_ = colour("finishColorVariance", p->endColorVar_);
    // GL_ONE as the destination factor is the additive blend.
    if (m.count("blendFuncDestination")) p->additive_ = vInt(m, "blendFuncDestination", 0) == 1;
    // Must follow the reading of both total and lifespan. Emitting total / life per second keeps
    // the pool about full: 100 particles living 4 seconds need 25 a second. A lifespan of zero
    // gives rate 0, which update takes as no emission.
    p->emissionRate_ = p->life_ > 0.f ? static_cast<float>(p->total_) / p->life_ : 0.f;
    std::string tex = vString(m, "textureFileName");
    // The texture name is relative to the plist's folder: "fx/a.plist" naming "b.png" loads
    // "fx/b.png".
    if (!tex.empty()) {
        auto slash = plist.find_last_of('/');
        std::string dir = slash == std::string::npos ? "" : plist.substr(0, slash + 1);
        p->setTextureFile(dir + tex);
    }
    return p;
}

bool ParticleSystem::init() {
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    return true;
}

void ParticleSystem::setFire(int count) {
    total_ = std::max(0, count);
    // A negative duration means no time limit; update only compares the elapsed time when it is
    // zero or more.
    duration_ = -1;
    gravity_ = Vec2(0, 0);
    angle_ = 90;
    angleVar_ = 10;
    speed_ = 60;
    speedVar_ = 20;
    posVar_ = Vec2(40, 20);
    life_ = 3;
    lifeVar_ = 0.25f;
    startSize_ = 54;
    startSizeVar_ = 10;
    // This marker makes emitOne reuse the drawn start size, so the size stays constant and the end
    // variance is ignored.
    endSize_ = kStartSizeEqualToEndSize;
    endSizeVar_ = 0;
    emissionRate_ = static_cast<float>(total_) / life_;
    // Warm orange fading to a transparent red.
    startColor_ = Color4F(0.76f, 0.25f, 0.12f, 1.f);
    startColorVar_ = Color4F(0, 0, 0, 0);
    endColor_ = Color4F(0.6f, 0.08f, 0.02f, 0.f);
    endColorVar_ = Color4F(0, 0, 0, 0);
    additive_ = true;
}

// Shrinking drops the surplus live particles at once; growing only raises the limit for later
// emission.
void ParticleSystem::setTotalParticles(int n) {
    total_ = std::max(0, n);
    if (particles_.size() > static_cast<size_t>(total_)) particles_.resize(static_cast<size_t>(total_));
}

// The random state is not rewound, so a restarted effect does not replay the same particles.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Returns a value from -1 up to just below 1. The top 24 bits are used because a float holds them
// exactly: 8388608 maps to 0. The state must never be zero, since xorshift would then stay at zero
// for good.
float ParticleSystem::random11() {
    // xorshift32: small, fast and the same everywhere.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    return static_cast<float>(rng_ >> 8) * (2.f / 16777216.f) - 1.f;
}

void ParticleSystem::emitOne() {
    Particle p;
    p.timeToLive = std::max(0.f, life_ + lifeVar_ * random11());
    p.pos = Vec2(posVar_.x * random11(), posVar_.y * random11());
    // Drawn into variables one after another because the evaluation order of function arguments is
    // unspecified, which would make the sequence depend on the compiler.
    float r = random11(), g = random11(), b = random11(), a = random11();
    p.color = varied(startColor_, startColorVar_, r, g, b, a);
    r = random11(), g = random11(), b = random11(), a = random11();
    Color4F end = varied(endColor_, endColorVar_, r, g, b, a);
    float startSize = std::max(0.f, startSize_ + startSizeVar_ * random11());
    float endSize = endSize_ == kStartSizeEqualToEndSize ? startSize
                                                         : std::max(0.f, endSize_ + endSizeVar_ * random11());
    p.size = startSize;
    // Degrees, counter-clockwise from the x axis: 90 with speed 60 gives a velocity of about (0,
    // 60).
    float angle = (angle_ + angleVar_ * random11()) * kPi / 180.f;
    float speed = speed_ + speedVar_ * random11();
    p.velocity = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
    // Guards the division. A particle with no lifetime keeps its default deltas and is dropped by
    // the ageing loop of the same update.
    if (p.timeToLive > 0.f) {
        float k = 1.f / p.timeToLive;
        p.deltaColor = Color4F((end.r - p.color.r) * k, (end.g - p.color.g) * k, (end.b - p.color.b) * k,
                               (end.a - p.color.a) * k);
        p.deltaSize = (endSize - startSize) * k;
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negation so that a NaN step is rejected along with zero and negative ones.
    if (!(dt > 0.f)) return;
    if (active_ && emissionRate_ > 0.f) {
        const float every = 1.f / emissionRate_;
        // A full pool saves nothing up, so freed places fill at the rate, not in a burst.
        if (particles_.size() < static_cast<size_t>(total_)) emitCounter_ += dt;
        // The remainder carries over to the next frame: at 50 a second, a step of 0.05 emits two
        // and leaves about 0.01.
        while (particles_.size() < static_cast<size_t>(total_) && emitCounter_ > every) {
            emitOne();
            emitCounter_ -= every;
        }
        if (particles_.size() >= static_cast<size_t>(total_)) emitCounter_ = 0;
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ > duration_) stopSystem();
    }
    // Particles emitted just above are aged by the full step too. The index stays put after a
    // removal, so the particle moved into the slot is still processed this frame.
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0.f) {
            p.velocity = Vec2(p.velocity.x + gravity_.x * dt, p.velocity.y + gravity_.y * dt);
            p.pos = Vec2(p.pos.x + p.velocity.x * dt, p.pos.y + p.velocity.y * dt);
            p.color = Color4F(p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt,
                              p.color.b + p.deltaColor.b * dt, p.color.a + p.deltaColor.a * dt);
            p.size = std::max(0.f, p.size + p.deltaSize * dt);
            ++i;
        } else {
            // Order does not matter to an additive or faint cloud: the last takes its place.
            particles_[i] = particles_.back();
            particles_.pop_back();
        }
    }
    if (!active_ && particles_.empty() && autoRemove_) {
        // Done before the removal, because this node may no longer exist afterwards.
        unscheduleUpdate();
        removeFromParent();  // may free this: nothing after it
    }
}

// Copies settings only. Live particles, elapsed time and random state stay the target's own, so a
// clone starts with an empty pool.
void ParticleSystem::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* o = static_cast<const ParticleSystem*>(&other);
    plist_ = o->plist_;
    textureFile_ = o->textureFile_;
    texture_ = o->texture_;
    total_ = o->total_;
    duration_ = o->duration_;
    emissionRate_ = o->emissionRate_;
    posVar_ = o->posVar_;
    gravity_ = o->gravity_;
    speed_ = o->speed_;
    speedVar_ = o->speedVar_;
    angle_ = o->angle_;
    angleVar_ = o->angleVar_;
    life_ = o->life_;
    lifeVar_ = o->lifeVar_;
    startSize_ = o->startSize_;
    startSizeVar_ = o->startSizeVar_;
    endSize_ = o->endSize_;
    endSizeVar_ = o->endSizeVar_;
    startColor_ = o->startColor_;
    startColorVar_ = o->startColorVar_;
    endColor_ = o->endColor_;
    endColorVar_ = o->endColorVar_;
    additive_ = o->additive_;
    autoRemove_ = o->autoRemove_;
}

// Here "particles" is the pool limit and "alive" the current count.
std::string ParticleSystem::getDescriptionDetails() const {
    std::ostringstream os;
    if (!plist_.empty()) os << "plist=" << plist_ << " ";
    os << "texture=" << (textureFile_.empty() ? "default" : textureFile_) << " particles=" << total_
       << " alive=" << particles_.size();
    return os.str();
}

ParticleFire* ParticleFire::create() {
    auto* p = new (std::nothrow) ParticleFire();
    if (p && p->init()) {
        p->setFire(250);
        p->autorelease();
        return p;
    }
    delete p;
    return nullptr;
}

} // namespace eng
