#include "platform/engine/Scene.h"

#include <sstream>

#include "platform/engine/Director.h"

namespace eng {

bool Scene::init() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    setContentSize(Director::getInstance()->getWinSize());
    return true;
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
    Layer::init();
    color_ = Color3B(c.r, c.g, c.b);
    opacity_ = c.a;
    setContentSize(Size(w, h));
    return true;
}

std::string LayerColor::getDescriptionDetails() const {
    std::ostringstream os;
    os << "color=" << int(color_.r) << "," << int(color_.g) << "," << int(color_.b) << "," << int(opacity_);
    return os.str();
}

// ---- transitions ----

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene || !Scene::init()) return false;
    duration_ = duration;
    in_.reset(inScene);
    out_.reset(Director::getInstance()->getRunningScene());
    if (out_ == in_) out_.reset();
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (out_) out_->onExitTransitionDidStart();
    in_->onEnter();
    scheduleOnce(schedule_selector(TransitionScene::finish), duration_);
}

void TransitionScene::finish(float) {
    finished_ = true;
    Director::getInstance()->replaceScene(in_.get());
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (out_ && out_->isRunning()) out_->onExit();
    if (abandoned_) {
        if (in_->isRunning()) in_->onExit();
    } else {
        in_->onEnterTransitionDidFinish();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (out_) out_->cleanup();
    if (abandoned_) in_->cleanup();
}

std::string TransitionScene::getDescriptionDetails() const {
    std::ostringstream os;
    os << "duration=" << duration_ << " in=" << in_->getTypeName();
    return os.str();
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    auto* t = new (std::nothrow) TransitionFade();
    if (t && t->initWithDuration(duration, scene)) {
        t->fadeColor_ = color;
        t->autorelease();
        return t;
    }
    delete t;
    return nullptr;
}

} // namespace eng
