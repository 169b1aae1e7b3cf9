/*
 * Drives the frame loop, swaps scenes and works out display geometry. GLView::update derives the
 * design size and scales from the frame size, the requested design and the policy, and runs again
 * when a setter changes them. Scene requests only fill next_; mainLoop has setNextScene act on it
 * after actions and timers have stepped, so the scene is not swapped under their callbacks. end
 * works in a similar way: it sets a flag, and purge does the teardown in the next mainLoop.
 */
#include "platform/engine/Director.h"

#include "platform/engine/Device.h"

#include <algorithm>

#include "platform/engine/Action.h"
#include "platform/engine/Event.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace eng {

// Hooks other parts of the engine register to be emptied by Director::reset (caches, stores).
namespace {
std::vector<void (*)()>& directorResetHooks() {
    // Built on first use and never destroyed, so a hook can be registered from another file's
    // static initializer, whatever the order.
    static auto* hooks = new std::vector<void (*)()>();
    return *hooks;
}
} // namespace

void Director::addResetHook(void (*hook)()) {
    auto& h = directorResetHooks();
    if (std::find(h.begin(), h.end(), hook) == h.end()) h.push_back(hook);
}

// ---- GLView ----

namespace {
Size g_defaultFrame{640, 1136};
}

void GLView::setDefaultFrameSize(float w, float h) {
    if (w > 0 && h > 0) g_defaultFrame = Size(w, h);
}

GLView* GLView::create(const std::string& name) {
    auto* v = new GLView();
    v->name_ = name;
    v->frameSize_ = g_defaultFrame;
    v->update();
    v->autorelease();
    return v;
}

GLView* GLView::createWithRect(const std::string& name, const Rect& rect) {
    GLView* v = create(name);
    v->setFrameSize(rect.size.width, rect.size.height);
    return v;
}

void GLView::setFrameSize(float w, float h) {
    frameSize_ = Size(w, h);
    update();
}

void GLView::setDesignResolutionSize(float w, float h, ResolutionPolicy policy) {
    if (w <= 0 || h <= 0) return;
    requestedDesign_ = Size(w, h);
    policy_ = policy;
    update();
}

void GLView::update() {
    // Without a design or a usable frame, one design unit is one pixel; this also keeps zero sizes
    // out of the divisions below.
    if (requestedDesign_.width <= 0 || frameSize_.width <= 0 || frameSize_.height <= 0) {
        designSize_ = frameSize_;
        scaleX_ = scaleY_ = 1;
        return;
    }
    designSize_ = requestedDesign_;
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    // With a 640 x 960 frame and a 320 x 240 design the scales start as 2 and 4. NO_BORDER takes 4
    // for both, SHOW_ALL 2. FIXED_HEIGHT takes 4 and narrows the design to 160; FIXED_WIDTH takes
    // 2 and raises it to 480 high. The other policies keep both scales and so stretch the picture.
    switch (policy_) {
    case ResolutionPolicy::NO_BORDER: scaleX_ = scaleY_ = std::max(scaleX_, scaleY_); break;
    case ResolutionPolicy::SHOW_ALL: scaleX_ = scaleY_ = std::min(scaleX_, scaleY_); break;
    case ResolutionPolicy::FIXED_HEIGHT:
        scaleX_ = scaleY_;
        designSize_.width = frameSize_.width / scaleX_;
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        scaleY_ = scaleX_;
        designSize_.height = frameSize_.height / scaleY_;
        break;
    default: break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NO_BORDER)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NO_BORDER) {
        Size v = getVisibleSize();
        // What is cut off is split evenly between the two sides: a 320 x 240 design on a 640 x 960
        // frame has scale 4, so 160 x 240 is visible and the origin is (80, 0).
        return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

// ---- Director ----

Director* Director::getInstance() {
    static Director* instance = new Director(); // never destroyed: reachable at exit
    return instance;
}

void Director::setOpenGLView(GLView* view) { view_.reset(view); }

Size Director::getWinSize() const { return view_ ? view_->getDesignResolutionSize() : Size(640, 1136); }
Size Director::getWinSizeInPixels() const { return view_ ? view_->getFrameSize() : getWinSize(); }
Size Director::getVisibleSize() const { return view_ ? view_->getVisibleSize() : getWinSize(); }
Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

// The flip is its own inverse, so both directions share one formula: at height 1136, y 100 becomes
// 1036 and back.
Vec2 Director::convertToGL(const Vec2& p) const { return Vec2(p.x, getWinSize().height - p.y); }
Vec2 Director::convertToUI(const Vec2& p) const { return Vec2(p.x, getWinSize().height - p.y); }

void Director::setAnimationInterval(double s) {
    if (s > 0) interval_ = s;
}

Scheduler* Director::getScheduler() const { return Scheduler::getInstance(); }
TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

void Director::purgeCachedData() {
    // Frames go first: one that still held a texture would keep it in use.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
}
ActionManager* Director::getActionManager() const { return ActionManager::getInstance(); }
EventDispatcher* Director::getEventDispatcher() const { return EventDispatcher::getInstance(); }

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (running_ || next_) {
        replaceScene(scene);
        return;
    }
    next_.reset(scene);
    // Lets the loop run again after an earlier end.
    ended_ = false;
}

void Director::replaceScene(Scene* scene) {
    if (!scene || scene == running_.get()) return;
    next_.reset(scene);
}

void Director::end() { purgeRequested_ = true; }

void Director::setNextScene() {
    RefPtr<Scene> next = next_;
    // Cleared before any scene callback, so a replaceScene made from one waits for the next frame
    // instead of being wiped here.
    next_.reset();
    RefPtr<Scene> old = running_;
    auto* oldTransition = dynamic_cast<TransitionScene*>(old.get());
    const bool newIsTransition = dynamic_cast<TransitionScene*>(next.get()) != nullptr;
    // The incoming scene of a transition has already entered.
    const bool alreadyEntered = oldTransition && oldTransition->getInScene() == next.get();
    if (oldTransition && !alreadyEntered) oldTransition->abandon();

    // When the new scene is a transition it still has to play, so the old scene is not exited here
    // and onEnterTransitionDidFinish is not sent.
    if (old && !newIsTransition) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
    }
    running_ = next;
    if (!alreadyEntered) {
        running_->onEnter();
        if (!newIsTransition) running_->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop() { mainLoop(static_cast<float>(interval_)); }

void Director::mainLoop(float dt) {
    // Comes before the animating_ test, so an end asked for is carried out even while frames are
    // stopped.
    if (purgeRequested_) {
        purge();
        return;
    }
    if (ended_) return;
    Device* device = currentDevice();
    device->beginFrame();
    // beginFrame may itself have stopped or ended things; an end requested there is purged by the
    // next call.
    if (!animating_ || ended_ || purgeRequested_) return;
    lastDelta_ = paused_ ? 0.f : dt;
    if (!paused_) {
        ActionManager::getInstance()->update(dt);
        Scheduler::getInstance()->update(dt);
    }
    if (next_) setNextScene();
    if (running_) running_->visit(renderer_, AffineTransform::IDENTITY);
    ++frames_;
    device->endFrame();
    AutoreleasePool::current()->clear();
}

void Director::purge() {
    purgeRequested_ = false;
    if (running_) {
        RefPtr<Scene> s = running_;
        // Already empty during the callbacks below, so getRunningScene returns null to them; `s`
        // keeps the scene alive.
        running_.reset();
        if (auto* t = dynamic_cast<TransitionScene*>(s.get())) t->abandon();
        s->onExitTransitionDidStart();
        s->onExit();
        s->cleanup();
    }
    // Done after the callbacks, so a scene they ask for is dropped too.
    next_.reset();
    ended_ = true;
    AutoreleasePool::current()->clear();
}

void Director::reset() {
    if (running_) {
        RefPtr<Scene> s = running_;
        running_.reset();
        if (auto* t = dynamic_cast<TransitionScene*>(s.get())) t->abandon();
        if (s->isRunning()) {
            s->onExitTransitionDidStart();
            s->onExit();
        }
        s->cleanup();
    }
    next_.reset();
    ActionManager::getInstance()->removeAllActions();
    Scheduler::getInstance()->unscheduleAll();
    Scheduler::getInstance()->discardPendingMainThreadFunctions(); // whoever posted it is gone
    Scheduler::getInstance()->resetClock();
    EventDispatcher::getInstance()->removeAllEventListeners();
    // Run once the scene, actions, timers and listeners have been dropped; the hooks themselves
    // stay registered.
    for (auto hook : directorResetHooks()) hook();
    AutoreleasePool::current()->clear();
    view_.reset();
    interval_ = 1.0 / 60.0;
    contentScale_ = 1;
    displayStats_ = false;
    animating_ = true;
    paused_ = false;
    ended_ = false;
    purgeRequested_ = false;
    frames_ = 0;
    renderer_ = nullptr;
}

} // namespace eng
