/*
 * Shows children through a stencil node that is not in the child list. So onEnter, onExit, cleanup
 * and cloning pass each step on to the stencil by hand, and setStencil catches up when the node is
 * already running. isPointShown answers by content rectangles alone.
 */
#include "platform/engine/ClippingNode.h"

#include <sstream>

#include "platform/base/FileUtils.h"

namespace eng {

ClippingNode* ClippingNode::create() {
    auto* c = new (std::nothrow) ClippingNode();
    if (c && c->init()) {
        c->autorelease();
        return c;
    }
    delete c;
    return nullptr;
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    if (c) c->setStencil(stencil);
    return c;
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil_ && running_) stencil_->onExit();
    stencil_.reset(stencil);
    // The stencil is not a child but lives in this node's space.
    if (stencil_ && running_) stencil_->onEnter();
}

bool ClippingNode::isPointShown(const Vec2& worldPoint) const {
    bool inside = false;
    if (stencil_) {
        const Size& cs = stencil_->getContentSize();
        // The point goes from the window to this node, then to the stencil, then to each of its
        // direct children, so every rectangle starts at 0,0.
        Vec2 local = convertToNodeSpace(worldPoint);
        Vec2 p = stencil_->getParentToNodeTransform().apply(local);
        inside = Rect(0, 0, cs.width, cs.height).containsPoint(p);
        for (Node* c : stencil_->getChildren()) {
            const Size& ccs = c->getContentSize();
            if (Rect(0, 0, ccs.width, ccs.height).containsPoint(c->getParentToNodeTransform().apply(p))) inside = true;
        }
    }
    // Without a stencil `inside` stays false: nothing shows, or everything when inverted.
    return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    // The check avoids a second onEnter when setStencil ran during Node::onEnter and already
    // entered it.
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    if (stencil_) stencil_->cleanup();
    Node::cleanup();
}

std::string ClippingNode::getDescriptionDetails() const {
    std::ostringstream os;
    os << "alpha=" << alphaThreshold_;
    if (inverted_) os << " inverted";
    if (stencil_) os << " stencil=" << stencil_->getTypeName() << " " << toString(stencil_->getContentSize());
    return os.str();
}

void ClippingNode::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    auto* c = static_cast<const ClippingNode*>(&other);
    inverted_ = c->inverted_;
    alphaThreshold_ = c->alphaThreshold_;
    // A copy, because a stencil enters and exits with one node.
    if (c->stencil_) stencil_.reset(c->stencil_->clone());
}

} // namespace eng
