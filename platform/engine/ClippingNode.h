#pragma once
// Clipping and particles: headless they keep their settings for the renderer and for tests.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"

namespace eng {

// Shows its children only where the stencil is (or, inverted, where it is not).
class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    bool init() override { return true; }
    Node* getStencil() const { return stencil_.get(); }
    void setStencil(Node* stencil);
    bool isInverted() const { return inverted_; }
    void setInverted(bool i) { inverted_ = i; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void setAlphaThreshold(float a) { alphaThreshold_ = a; }
    // Whether a window point shows the children, by the stencil's content rectangle.
    bool isPointShown(const Vec2& worldPoint) const;
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    std::string getTypeName() const override { return "ClippingNode"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return ClippingNode::create(); }
    void copyPropertiesFrom(const Node& other) override;
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1.f;
};

class ParticleSystem : public Node {
public:
    // From a particle plist; the file name is kept even when it is missing.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithTotalParticles(int count);
    bool init() override;
    void setTexture(Texture2D* t) { texture_.reset(t); textureFile_ = t ? t->getPath() : ""; }
    void setTextureFile(const std::string& f) { textureFile_ = f; texture_.reset(TextureCache::getInstance()->addImage(f)); }
    Texture2D* getTexture() const { return texture_.get(); }
    const std::string& getTextureFile() const { return textureFile_; }
    const std::string& getPlistFile() const { return plist_; }
    void setTotalParticles(int n) { total_ = n; }
    int getTotalParticles() const { return total_; }
    void setDuration(float d) { duration_ = d; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float r) { emissionRate_ = r; }
    float getEmissionRate() const { return emissionRate_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    const Vec2& getPosVar() const { return posVar_; }
    void setAutoRemoveOnFinish(bool r) { autoRemove_ = r; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    void stopSystem() { active_ = false; }
    void resetSystem() { active_ = true; elapsed_ = 0; }
    bool isActive() const { return active_; }
    void update(float dt) override;
    void onEnter() override;
    std::string getTypeName() const override { return "ParticleSystem"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return ParticleSystem::createWithTotalParticles(total_); }
    std::string plist_;
    std::string textureFile_;
    RefPtr<Texture2D> texture_;
    int total_ = 100;
    float duration_ = -1; // endless
    float emissionRate_ = 10;
    float elapsed_ = 0;
    Vec2 posVar_;
    bool autoRemove_ = false;
    bool active_ = true;
};

// The engine's stock fire effect.
class ParticleFire : public ParticleSystem {
public:
    static ParticleFire* create();
    std::string getTypeName() const override { return "ParticleFire"; }
};

} // namespace eng
