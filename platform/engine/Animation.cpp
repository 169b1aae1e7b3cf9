/*
 * Builds frame animations, keeps them by name in a shared cache and plays them on sprites. An
 * Animation holds frames weighted in delay units, and delayPerUnit_ turns the units into seconds.
 * Animate takes its duration and the start fraction of each frame from that when it is created,
 * and update() then picks the frame that matches the progress. The cache owns one reference per
 * entry and is emptied through a reset hook registered with Director.
 */
#include "platform/engine/Animation.h"

#include <algorithm>

#include "platform/engine/Director.h"

namespace eng {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float units) {
    auto* f = new AnimationFrame();
    f->frame_.reset(frame);
    f->delayUnits_ = units;
    f->autorelease();
    return f;
}

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

// Null frames are left out by addSpriteFrame(), so the animation can be shorter than the list.
Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delay, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->delayPerUnit_ = delay;
    a->loops_ = loops;
    return a;
}

// Each frame added here counts as one unit, and totalUnits_ has to grow with the list because
// durations and frame starts are derived from it.
void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frames_.emplace_back(AnimationFrame::create(frame, 1.f));
    totalUnits_ += 1.f;
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* t = TextureCache::getInstance()->addImage(filename);
    Rect r(Vec2::ZERO, t ? t->getContentSize() : Size::ZERO);
    // If the image can't be loaded, a frame made from the file name with an empty rectangle takes
    // its place, so the frame count and timing stay the same.
    SpriteFrame* f = t ? SpriteFrame::createWithTexture(t, r) : SpriteFrame::create(filename, r);
    f->setName(filename);
    addSpriteFrame(f);
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

// Length of a single pass: 4 units at 0.1 seconds give 0.4. Loops are multiplied in by
// Animate::create().
float Animation::getDuration() const { return totalUnits_ * delayPerUnit_; }

Animation* Animation::clone() const {
    Animation* a = create();
    // Copies the list but not the frame objects, which both animations then share.
    a->frames_ = frames_;
    a->delayPerUnit_ = delayPerUnit_;
    a->totalUnits_ = totalUnits_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// ---- cache ----

AnimationCache* AnimationCache::getInstance() {
    // Created on first use, and the reset hook is registered at the same moment, so it is added
    // once. The hook empties the cache but keeps the object, so pointers to the cache stay valid.
    static AnimationCache* instance = [] {
        auto* c = new AnimationCache(); // never destroyed: reachable at exit
        Director::addResetHook([] { AnimationCache::getInstance()->removeAll(); });
        return c;
    }();
    return instance;
}

void AnimationCache::destroyInstance() { getInstance()->removeAll(); }

void AnimationCache::addAnimation(Animation* a, const std::string& name) {
    if (!a) return;
    // Retained before the old entry is released. If the same animation is added again under its
    // name, the other order could free it in between.
    a->retain();
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        it->second = a;
    } else {
        animations_[name] = a;
    }
}

// The pointer is borrowed from the cache. A caller that needs it after the entry is removed or
// replaced has to retain it.
Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = animations_.find(name);
    if (it == animations_.end()) return;
    it->second->release();
    animations_.erase(it);
}

void AnimationCache::removeAll() {
    for (auto& kv : animations_) kv.second->release();
    animations_.clear();
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    if (!animation) return nullptr;
    auto* a = new Animate();
    a->animation_.reset(animation);
    a->initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
    // Stores where each frame starts as a fraction of one pass: four equal frames give 0, 0.25,
    // 0.5 and 0.75. The list is fixed here while update() reads the animation's current frames, so
    // no frames may be added to the animation afterwards.
    float acc = 0;
    const float total = animation->getTotalDelayUnits();
    for (auto& f : animation->getFrames()) {
        a->splitTimes_.push_back(total > 0 ? acc / total : 0.f);
        acc += f->getDelayUnits();
    }
    a->autorelease();
    return a;
}

Animate* Animate::clone() const { return Animate::create(animation_->clone()); }

Animate* Animate::reverse() const {
    Animation* r = Animation::create();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) r->addSpriteFrame((*it)->getSpriteFrame());
    r->setDelayPerUnit(animation_->getDelayPerUnit());
    r->setLoops(animation_->getLoops());
    r->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return Animate::create(r);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* s = dynamic_cast<Sprite*>(target);
    // Remembers the frame shown before the run. For a target that isn't a Sprite it stays null,
    // and stop() restores nothing.
    original_.reset(s ? s->getSpriteFrame() : nullptr);
    nextFrame_ = 0;
    currentFrame_ = -1;
    executedLoops_ = 0;
}

void Animate::stop() {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (s && animation_->getRestoreOriginalFrame() && original_) s->setSpriteFrame(original_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    const auto& frames = animation_->getFrames();
    if (frames.empty()) return;
    // A loop count of 0 is played as one pass.
    const unsigned loops = std::max(1u, animation_->getLoops());
    if (t < 1.f) {
        // Turns overall progress into a pass number and a position within it. With 2 loops, t =
        // 0.6 becomes 1.2, which is pass 1 at 0.2, and the frame search begins again at 0. From t
        // = 1 on this is skipped, so the animation rests on its last frame and doesn't wrap to the
        // first.
        t *= static_cast<float>(loops);
        unsigned loop = static_cast<unsigned>(t);
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t -= static_cast<float>(loop);
    }
    const int n = static_cast<int>(frames.size());
    // Continues after the last frame shown, so a frame is set once per pass. On a long step the
    // frames in between are set in turn and the latest one remains.
    for (int i = nextFrame_; i < n; ++i) {
        if (splitTimes_[i] <= t) {
            currentFrame_ = i;
            if (s) s->setSpriteFrame(frames[i]->getSpriteFrame());
            nextFrame_ = i + 1;
        } else {
            break;
        }
    }
}

} // namespace eng
