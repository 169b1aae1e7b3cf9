#pragma once
// Clipping: headless it keeps its stencil for the renderer, the touch dispatch and tests.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/ParticleSystem.h"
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

} // namespace eng
