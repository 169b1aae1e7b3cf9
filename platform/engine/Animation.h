/*
 * Describes pictures shown one after another and the action that plays them on a sprite. An
 * Animation lists reference-counted frames, each with a length in delay units, and carries the
 * time per unit, the loop count and the restore flag. Animate holds one Animation plus its own
 * playing state, so two actions can keep separate places. AnimationCache files animations under
 * names for shared use.
 */
#pragma once
// Frame animations and the Animate action.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"

namespace eng {

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    float getDelayUnits() const { return delayUnits_; }

private:
    AnimationFrame() = default;
    RefPtr<SpriteFrame> frame_;
    // Relative length: the animation's delayPerUnit_ scales it, so a frame of 3 units stays three
    // times as long as one of 1.
    float delayUnits_ = 1;
};

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0.f,
                                             unsigned loops = 1);
    void addSpriteFrame(SpriteFrame* frame);
    // A frame showing a whole picture file; files that are missing still count as frames.
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);
    void setDelayPerUnit(float d) { delayPerUnit_ = d; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    // One round; loops do not count.
    float getDuration() const;
    void setLoops(unsigned loops) { loops_ = loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool r) { restoreOriginalFrame_ = r; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    // The live list, not a copy: an iterator into it may go stale once a frame is added.
    const std::vector<RefPtr<AnimationFrame>>& getFrames() const { return frames_; }
    float getTotalDelayUnits() const { return totalUnits_; }
    Animation* clone() const;

private:
    Animation() = default;
    std::vector<RefPtr<AnimationFrame>> frames_;
    float delayPerUnit_ = 0;
    float totalUnits_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();
    void addAnimation(Animation* animation, const std::string& name);
    // Hands out a plain pointer: a caller that needs the animation after its removal must retain
    // it.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAll();
    size_t getAnimationCount() const { return animations_.size(); }

private:
    AnimationCache() = default;
    // Plain pointers do not count references, so whatever drops an entry here must also release
    // it.
    std::unordered_map<std::string, Animation*> animations_; // retained
};

// Shows the animation's frames on a sprite; lasts delay x frames x loops.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_.get(); }
    int getCurrentFrameIndex() const { return currentFrame_; }
    std::string getTypeName() const override { return "Animate"; }

private:
    RefPtr<Animation> animation_;
    std::vector<float> splitTimes_;
    int nextFrame_ = 0;
    // -1 is no frame index: getCurrentFrameIndex returns it on a fresh action.
    int currentFrame_ = -1;
    unsigned executedLoops_ = 0;
    RefPtr<SpriteFrame> original_;
};

} // namespace eng
