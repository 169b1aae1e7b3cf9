/*
 * Sets up scenes and layers at window size, connects a layer to touch and key events, and runs the
 * change from one scene to another. A layer's input is on while it holds a listener, whose
 * callbacks forward to the layer's own methods. A transition is itself a scene that holds the
 * outgoing and incoming scenes and drives their enter, exit and cleanup calls by hand. When its
 * time is up it asks the director to replace it with the incoming scene.
 */
#include "platform/engine/Scene.h"

#include <sstream>

#include "platform/engine/Director.h"

namespace eng {

bool Scene::init() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    // The window size is read once, here, so the director must already have it when a scene is
    // created.
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// Builds a new listener from the current mode and swallow setting. Both are read only at this
// point, which is why their setters call this again while touch is on.
void Layer::registerTouch() {
    auto* d = EventDispatcher::getInstance();
    // The old listener must leave the dispatcher before its pointer is replaced, or it would go on
    // delivering touches alongside the new one.
    if (touchListener_) d->removeEventListener(touchListener_.get());
    if (touchMode_ == TouchMode::ONE_BY_ONE) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallowTouches_);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        touchListener_.reset(l);
    } else {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        touchListener_.reset(l);
    }
    // The callbacks hold a bare pointer to this layer, so the listener is tied to the layer as its
    // node.
    d->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
}

void Layer::setTouchEnabled(bool on) {
    if (on == isTouchEnabled()) return;
    if (on) {
        registerTouch();
    } else {
        // Removal comes before the reset, which would lose the pointer the dispatcher needs.
        EventDispatcher::getInstance()->removeEventListener(touchListener_.get());
        touchListener_.reset();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) return;
    touchMode_ = mode;
    // With touch off the mode is just stored, and takes effect when touch is next enabled.
    if (isTouchEnabled()) registerTouch();
}

void Layer::setSwallowsTouches(bool swallow) {
    if (swallowTouches_ == swallow) return;
    swallowTouches_ = swallow;
    if (isTouchEnabled()) registerTouch();
}

void Layer::setKeyboardEnabled(bool on) {
    if (on == isKeyboardEnabled()) return;
    auto* d = EventDispatcher::getInstance();
    if (!on) {
        // As with touch, the dispatcher lets go of the listener before the layer drops its
        // reference.
        d->removeEventListener(keyListener_.get());
        keyListener_.reset();
        return;
    }
    auto* l = EventListenerKeyboard::create();
    l->onKeyPressed = [this](EventKeyboard::KeyCode k, Event* e) { onKeyPressed(k, e); };
    l->onKeyReleased = [this](EventKeyboard::KeyCode k, Event* e) { onKeyReleased(k, e); };
    keyListener_.reset(l);
    d->addEventListenerWithSceneGraphPriority(l, this);
}

LayerColor* LayerColor::create() {
    auto* l = new (std::nothrow) LayerColor();
    if (l && l->init()) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& c) {
    Size s = Director::getInstance()->getWinSize();
    return create(c, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& c, float w, float h) {
    auto* l = new (std::nothrow) LayerColor();
    if (l && l->initWithColor(c, w, h)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::init() {
    Size s = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), s.width, s.height);
}

bool LayerColor::initWithColor(const Color4B& c, float w, float h) {
    // The qualified call is needed: LayerColor::init calls this method, so a plain init() would
    // recurse. It also sets the window size, so the requested size has to be set afterwards.
    Layer::init();
    color_ = Color3B(c.r, c.g, c.b);
    // Alpha is kept apart from the colour: (255, 0, 0, 128) becomes pure red with opacity 128.
    opacity_ = c.a;
    setContentSize(Size(w, h));
    return true;
}

std::string LayerColor::getDescriptionDetails() const {
    std::ostringstream os;
    // The int casts make the stream print numbers, where byte-sized channels would come out as
    // characters.
    os << "color=" << int(color_.r) << "," << int(color_.g) << "," << int(color_.b) << "," << int(opacity_);
    return os.str();
}

// ---- transitions ----

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    // A null scene fails here, and the create functions then delete the transition and return
    // null.
    if (!inScene || !Scene::init()) return false;
    duration_ = duration;
    in_.reset(inScene);
    out_.reset(Director::getInstance()->getRunningScene());
    // If the incoming scene is already the running one, it is not also kept as outgoing; otherwise
    // it would be visited twice a frame and sent both sides' calls.
    if (out_ == in_) out_.reset();
    return true;
}

// Enters the incoming scene at the start, not at the end, so it runs for the whole transition. The
// outgoing scene is only told that its exit has begun; its onExit waits for this scene's own.
void TransitionScene::onEnter() {
    Scene::onEnter();
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
    scheduleOnce(schedule_selector(TransitionScene::finish), duration_);
}

void TransitionScene::finish(float) {
    finished_ = true;
    // The incoming scene has already been entered by now; this makes it the director's scene in
    // place of the transition.
    Director::getInstance()->replaceScene(in_.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    // The running check keeps a scene that has already exited from exiting twice.
    if (out_ && out_->isRunning()) out_->onExit();
    // An abandoned transition never hands over, so the incoming scene is exited instead of being
    // told that its transition finished.
    if (abandoned_) {
        if (in_->isRunning()) in_->onExit();
    } else {
        in_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (out_) out_->cleanup();
    // After a normal finish the incoming scene lives on and must keep its state; only an abandoned
    // one is cleaned up here.
    if (abandoned_) in_->cleanup();
}

std::string TransitionScene::getDescriptionDetails() const {
    std::ostringstream os;
    os << "duration=" << duration_ << " in=" << in_->getTypeName();
    return os.str();
}

void TransitionScene::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // Visiting order is outgoing, incoming, then the transition's own content. Either scene may be
    // missing from the director's view, so both are visited from here with the same parent
    // transform.
    if (out_ && out_->isRunning()) out_->visit(renderer, parentTransform);
    in_->visit(renderer, parentTransform);
    Scene::visit(renderer, parentTransform);
}

TransitionCrossFade* TransitionCrossFade::create(float duration, Scene* scene) {
    auto* t = new (std::nothrow) TransitionCrossFade();
    if (t && t->initWithDuration(duration, scene)) {
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new (std::nothrow) TransitionFade();
    if (t && t->initWithDuration(duration, scene)) {
        // Set only once initialisation has succeeded; a failed transition is deleted below.
        t->fadeColor_ = color;
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

} // namespace eng
