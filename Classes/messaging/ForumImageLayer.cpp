#include "messaging/ForumImageLayer.h"

#include <cmath>

#include "messaging/ForumContent.h"
#include "messaging/ForumWire.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"

ForumImageLayer* ForumImageLayer::create(const std::string& path) {
    auto* layer = new ForumImageLayer();
    if (layer->init(path)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ForumImageLayer::~ForumImageLayer() = default;

bool ForumImageLayer::init(const std::string& path) {
    if (!eng::Layer::init()) return false;
    moved = false;
    scale = 1.f;
    container = eng::Layer::create();
    container->setAnchorPoint(eng::Vec2(0, 0));
    // The file name is reused for every post's pictures.
    forum::dropPicture(path);
    eng::Sprite* sprite = eng::Sprite::create(path);
    if (sprite) {
        sprite->setAnchorPoint(eng::Vec2(0, 0));
        sprite->setPosition(eng::Vec2(0, 0));
        container->addChild(sprite);
        container->setContentSize(sprite->getContentSize());
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size size = container->getContentSize();
    if (size.width > size.height && size.width > win.width) scale = win.width / size.width;
    else if (size.height > size.width && size.height > win.height) scale = win.height / size.height;
    container->setScale(scale);

    scrollView = eng::ext::ScrollView::create(win, container);
    scrollView->setName("scrollPicture");
    scrollView->setAnchorPoint(eng::Vec2(0, 0));
    scrollView->setClippingToBounds(false);
    scrollView->setDirection(eng::ext::ScrollView::Direction::BOTH);
    scrollView->setDelegate(this);
    // The viewer's own listeners below must still see the touches the scroll view drags with.
    scrollView->setSwallowTouches(false);
    updateScrollView();
    addChild(scrollView, 100);

    // The scroll view (a child, so asked first) sees every touch and drags the picture; this listener
    // then keeps them from the screens below, the world map among them, which would take a pinch
    // for taps of their own. So it also plays the two-finger handlers from the touches it holds.
    auto* one = eng::EventListenerTouchOneByOne::create();
    one->setSwallowTouches(true);
    one->onTouchBegan = [this](eng::Touch* t, eng::Event* e) {
        held_.push_back(eng::RefPtr<eng::Touch>(t));
        if (held_.size() == 2) onTouchesBegan({held_[0].get(), held_[1].get()}, e);
        return onTouchBegan(t, e);
    };
    one->onTouchMoved = [this](eng::Touch* t, eng::Event* e) {
        onTouchMoved(t, e);
        // One pinch step per move event: on the first finger's move.
        if (held_.size() >= 2 && held_[0].get() == t) onTouchesMoved({held_[0].get(), held_[1].get()}, e);
    };
    auto release = [this](eng::Touch* t) {
        for (size_t i = 0; i < held_.size(); ++i)
            if (held_[i].get() == t) {
                held_.erase(held_.begin() + static_cast<long>(i));
                break;
            }
    };
    one->onTouchEnded = [this, release](eng::Touch* t, eng::Event* e) {
        release(t);
        onTouchEnded(t, e);
    };
    one->onTouchCancelled = [release](eng::Touch* t, eng::Event*) { release(t); };
    eng::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(one, this);
    return true;
}

void ForumImageLayer::updateScrollView() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size size = container->getContentSize();
    const float w = size.width * scale < win.width ? size.width * scale : win.width;
    const float h = size.height * scale < win.height ? size.height * scale : win.height;
    scrollView->setViewSize(eng::Size(w, h));
    scrollView->setPosition(eng::Vec2((win.width - w) / 2, (win.height - h) / 2));
}

void ForumImageLayer::onEnter() {
    eng::Layer::onEnter();
    showParentControls(false);
}

void ForumImageLayer::showParentControls(bool visible) {
    auto* window = dynamic_cast<ForumContent*>(getParent());
    if (!window) return;
    window->listView1->setVisible(visible);
    if (window->closeButton) window->closeButton->setVisible(visible);
}

bool ForumImageLayer::onTouchBegan(eng::Touch*, eng::Event*) {
    // A second finger joining a pinch does not make the pinch a tap.
    if (held_.size() <= 1) moved = false;
    return true;
}

void ForumImageLayer::onTouchMoved(eng::Touch* touch, eng::Event*) {
    const eng::Vec2 step = touch->getLocation() - touch->getPreviousLocation();
    if (std::fabs(step.x) > kTapSlop || std::fabs(step.y) > kTapSlop) moved = true;
}

void ForumImageLayer::onTouchEnded(eng::Touch*, eng::Event*) {
    if (moved || !getParent()) return;
    showParentControls(true);
    removeFromParentAndCleanup(true);
}

void ForumImageLayer::onTouchesBegan(const std::vector<eng::Touch*>&, eng::Event*) {}

void ForumImageLayer::onTouchesMoved(const std::vector<eng::Touch*>& touches, eng::Event*) {
    if (touches.size() < 2) return;
    // Lifting the fingers after a pinch is no tap.
    moved = true;
    const eng::Vec2 s0 = touches[0]->getStartLocation(), s1 = touches[1]->getStartLocation();
    const float d0 = s0.distance(s1);
    // Fingers that start on one point give no ratio.
    if (d0 < 1.f) return;
    const float d1 = touches[0]->getLocation().distance(touches[1]->getLocation());
    const float r = d1 / d0;
    if (r > 1) scale += r / 200;
    else scale -= r / 100;
    if (scale <= kMinScale) scale = kMinScale;
    if (scale >= kMaxScale) scale = kMaxScale;
    container->setScale(scale);
    updateScrollView();
}
