#pragma once
// Particles in the engine's gravity mode: emitted at a rate from the node's origin with a spread, each living
// its own life while its speed (under gravity), size and colour move from start to end values.
//
// Particles live in the system's own space, so they move with the node and its parents (a fire on a panel
// moves with the panel). Randomness comes from the system's own seeded generator: the same system on the
// same clock makes the same particles, frame for frame.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"

namespace eng {

class ParticleSystem : public Node {
public:
    struct Particle {
        Vec2 pos;       // in the system's space
        Vec2 velocity;  // points a second
        Color4F color;
        Color4F deltaColor;  // a second
        float size = 0.f;
        float deltaSize = 0.f;  // a second
        float timeToLive = 0.f;
    };
    // End size meaning "the start size of each particle".
    static constexpr float kStartSizeEqualToEndSize = -1.f;

    // From a particle plist: its values where it has them, the fire's elsewhere. The file name is kept
    // even when it is missing.
    static ParticleSystem* create(const std::string& plistFile);
    // The engine's fire with at most `count` particles alive.
    static ParticleSystem* createWithTotalParticles(int count);
    bool init() override;

    void setTexture(Texture2D* t) { texture_.reset(t); textureFile_ = t ? t->getPath() : ""; }
    void setTextureFile(const std::string& f) { textureFile_ = f; texture_.reset(TextureCache::getInstance()->addImage(f)); }
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getTextureFile() const { return textureFile_; }
    const std::string& getPlistFile() const { return plist_; }

    // Fewer than are alive drops the newest.
    void setTotalParticles(int n);
    int getTotalParticles() const { return total_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    const Vec2& getGravity() const { return gravity_; }
    void setSpeed(float s) { speed_ = s; }
    float getSpeed() const { return speed_; }
    void setSpeedVar(float v) { speedVar_ = v; }
    float getSpeedVar() const { return speedVar_; }
    // Degrees, counter-clockwise from the x axis (90 is straight up).
    void setAngle(float a) { angle_ = a; }
    float getAngle() const { return angle_; }
    void setAngleVar(float v) { angleVar_ = v; }
    float getAngleVar() const { return angleVar_; }
    void setLife(float l) { life_ = l; }
    float getLife() const { return life_; }
    void setLifeVar(float v) { lifeVar_ = v; }
    float getLifeVar() const { return lifeVar_; }
    void setStartSize(float s) { startSize_ = s; }
    float getStartSize() const { return startSize_; }
    void setStartSizeVar(float v) { startSizeVar_ = v; }
    float getStartSizeVar() const { return startSizeVar_; }
    void setEndSize(float s) { endSize_ = s; }
    float getEndSize() const { return endSize_; }
    void setEndSizeVar(float v) { endSizeVar_ = v; }
    float getEndSizeVar() const { return endSizeVar_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& getStartColor() const { return startColor_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& getStartColorVar() const { return startColorVar_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& getEndColor() const { return endColor_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }
    const Color4F& getEndColorVar() const { return endColorVar_; }
    // Additive: each particle adds its light to what lies below (fire, glow).
    void setBlendAdditive(bool a) { additive_ = a; }
    bool isBlendAdditive() const { return additive_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    // Restarts the generator: the next particles repeat the sequence of that seed.
    void setSeed(uint32_t seed) { rng_ = seed ? seed : 1u; }

    // No more emission; the living particles play out their lives.
    void stopSystem() { active_ = false; }
    // Emits again from the start, without the particles alive now.
    void resetSystem();
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& getParticles() const { return particles_; }

    void update(float dt) override;
    void onEnter() override;
    std::string getTypeName() const override { return "ParticleSystem"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return ParticleSystem::createWithTotalParticles(total_); }
    void copyPropertiesFrom(const Node& other) override;
    // The fire's settings for `count` particles.
    void setFire(int count);
    void emitOne();
    // Uniform in [-1, 1).
    float random11();

    std::string plist_;
    std::string textureFile_;
    RefPtr<Texture2D> texture_;
    int total_ = 100;
    float duration_ = -1;  // endless
    float emissionRate_ = 10;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    Vec2 posVar_;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float angle_ = 90, angleVar_ = 0;
    float life_ = 1, lifeVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0;
    float endSize_ = kStartSizeEqualToEndSize, endSizeVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0};
    Color4F endColor_, endColorVar_{0, 0, 0, 0};
    bool additive_ = false;
    bool autoRemove_ = false;
    bool active_ = true;
    uint32_t rng_ = 1;
    std::vector<Particle> particles_;
};

// The engine's stock fire effect, 250 particles.
class ParticleFire : public ParticleSystem {
public:
    static ParticleFire* create();
    std::string getTypeName() const override { return "ParticleFire"; }
};

} // namespace eng
