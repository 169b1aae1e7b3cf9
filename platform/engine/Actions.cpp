/*
 * Changes a node over time by turning a progress value t, which reaches 1 at the end, into writes
 * of position, scale, rotation, opacity and the like. create() builds an action ready for use, and
 * clone() copies its settings but no running state. Start values are read in startWithTarget(), so
 * that has to run before update(). Sequence, Spawn, Repeat, TargetedAction and the easings pass
 * start, update and stop on to inner actions with a t of their own, while RepeatForever works
 * through step(). A child may stop the action that runs it, so the first three and RepeatForever
 * hold a reference to themselves and recheck target_ as they go.
 */
#include "platform/engine/Actions.h"

#include <cmath>

#include "platform/engine/Node.h"

namespace eng {

namespace {
// Takes ownership of a newly allocated action together with the result of its init, which has
// already run as the argument. On success the action goes to the autorelease pool, so a caller
// that wants to keep it has to retain it. On failure nobody else holds it yet, so it is deleted
// directly and create() returns null.
template <class T>
T* finish(T* a, bool ok) {
    if (ok) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}
} // namespace

// ---- MoveBy / MoveTo ----

bool MoveBy::init(float d, const Vec2& delta) {
    initWithDuration(d);
    delta_ = delta;
    return true;
}

MoveBy* MoveBy::create(float d, const Vec2& delta) { auto* a = new MoveBy(); return finish(a, a->init(d, delta)); }
MoveBy* MoveBy::clone() const { return MoveBy::create(duration_, delta_); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(duration_, -delta_); }

// Both positions begin at the node's place at this moment, not at creation, so the same settings
// give a move relative to wherever the node is by then.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Like the engine: moves made by others during the action are kept (stacked).
    Vec2 cur = target_->getPosition();
    // diff is what other code moved the node by since the last update, and it shifts the whole
    // path. With delta (10, 0) from the origin, t = 0.5 puts the node at x = 5. If something else
    // then moves it to x = 7, start_ becomes 2 and the action ends at x = 12. previous_ must hold
    // the position written last, or the action would take its own movement for an outside one.
    Vec2 diff = cur - previous_;
    start_ += diff;
    Vec2 p = start_ + delta_ * t;
    target_->setPosition(p);
    previous_ = p;
}

bool MoveTo::initTo(float d, const Vec2& pos) {
    initWithDuration(d);
    end_ = pos;
    return true;
}

MoveTo* MoveTo::create(float d, const Vec2& pos) { auto* a = new MoveTo(); return finish(a, a->initTo(d, pos)); }
MoveTo* MoveTo::clone() const { return MoveTo::create(duration_, end_); }

// The travel can be worked out only now, from the node's current position. From there
// MoveBy::update() does the work, so outside moves are added here too: a node pushed by 2 during
// the run ends 2 away from end_.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// ---- ScaleTo / ScaleBy ----

bool ScaleTo::init(float d, float sx, float sy) {
    initWithDuration(d);
    endX_ = sx;
    endY_ = sy;
    return true;
}

ScaleTo* ScaleTo::create(float d, float s) { return create(d, s, s); }
ScaleTo* ScaleTo::create(float d, float sx, float sy) { auto* a = new ScaleTo(); return finish(a, a->init(d, sx, sy)); }
ScaleTo* ScaleTo::clone() const { return ScaleTo::create(duration_, endX_, endY_); }

// Start scale and difference are taken when the action starts, so one that comes late in a
// sequence continues from the scale the earlier ones left.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    if (t >= 1.f) target_->setScale(endX_, endY_);
    else target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float d, float s) { return create(d, s, s); }
ScaleBy* ScaleBy::create(float d, float sx, float sy) { auto* a = new ScaleBy(); return finish(a, a->init(d, sx, sy)); }
ScaleBy* ScaleBy::clone() const { return ScaleBy::create(duration_, endX_, endY_); }
// Reversing inverts the factors: 2 and 4 become 0.5 and 0.25. Both have to be non-zero.
ScaleBy* ScaleBy::reverse() const { return ScaleBy::create(duration_, 1.f / endX_, 1.f / endY_); }

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// ---- rotation ----

bool RotateBy::init(float d, float delta) {
    initWithDuration(d);
    delta_ = delta;
    return true;
}

RotateBy* RotateBy::create(float d, float delta) { auto* a = new RotateBy(); return finish(a, a->init(d, delta)); }
RotateBy* RotateBy::clone() const { return RotateBy::create(duration_, delta_); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(duration_, -delta_); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

bool RotateTo::init(float d, float deg) {
    initWithDuration(d);
    end_ = deg;
    return true;
}

RotateTo* RotateTo::create(float d, float deg) { auto* a = new RotateTo(); return finish(a, a->init(d, deg)); }
RotateTo* RotateTo::clone() const { return RotateTo::create(duration_, end_); }

// fmod drops whole turns but keeps the sign, so 710 starts as 350 and -370 as -10. The difference
// is then corrected by one turn at most. From 350 to 10 it is -340, which becomes +20, and the
// node finishes at 370, the same direction as 10.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = std::fmod(target->getRotation(), 360.f);
    delta_ = end_ - start_;
    // The short way round.
    if (delta_ > 180.f) delta_ -= 360.f;
    if (delta_ < -180.f) delta_ += 360.f;
}

void RotateTo::update(float t) {
    if (target_) target_->setRotation(start_ + delta_ * t);
}

// ---- fading ----

bool FadeTo::init(float d, uint8_t o) {
    initWithDuration(d);
    to_ = o;
    return true;
}

FadeTo* FadeTo::create(float d, uint8_t o) { auto* a = new FadeTo(); return finish(a, a->init(d, o)); }
FadeTo* FadeTo::clone() const { return FadeTo::create(duration_, to_); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Blends in float and rounds at the end, because a plain cast would cut the fraction off and
    // lag one step behind. From 0 to 255 at t = 0.5 the value is 127.5, which becomes 128.
    float o = from_ + (static_cast<float>(to_) - from_) * t;
    target_->setOpacity(static_cast<uint8_t>(std::lround(o)));
}

FadeIn* FadeIn::create(float d) { auto* a = new FadeIn(); return finish(a, a->init(d, 255)); }
FadeIn* FadeIn::clone() const { return FadeIn::create(duration_); }
// The reverse of a fade in goes to 0 whatever opacity the fade in started from, and
// FadeOut::reverse() likewise goes to 255. Neither restores an earlier opacity.
FadeTo* FadeIn::reverse() const { return FadeOut::create(duration_); }
FadeOut* FadeOut::create(float d) { auto* a = new FadeOut(); return finish(a, a->init(d, 0)); }
FadeOut* FadeOut::clone() const { return FadeOut::create(duration_); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(duration_); }

// ---- delay and instants ----

DelayTime* DelayTime::create(float d) { auto* a = new DelayTime(); return finish(a, a->initWithDuration(d)); }
DelayTime* DelayTime::clone() const { return DelayTime::create(duration_); }
// Waiting is the same in both directions, so the reverse is a plain copy.
DelayTime* DelayTime::reverse() const { return DelayTime::create(duration_); }

Place* Place::create(const Vec2& p) {
    auto* a = new Place();
    a->position_ = p;
    return finish(a, true);
}
Place* Place::clone() const { return Place::create(position_); }
void Place::update(float) {
    if (target_) target_->setPosition(position_);
}

Show* Show::create() { return finish(new Show(), true); }
Show* Show::clone() const { return Show::create(); }
void Show::update(float) {
    if (target_) target_->setVisible(true);
}
Hide* Hide::create() { return finish(new Hide(), true); }
Hide* Hide::clone() const { return Hide::create(); }
void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return finish(a, true);
}
RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(cleanup_); }
void RemoveSelf::update(float) {
    if (target_) target_->removeFromParentAndCleanup(cleanup_);
}

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    a->fn_ = std::move(fn);
    return finish(a, true);
}

CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector) {
    auto* a = new CallFunc();
    a->selectorTarget_.reset(target);
    a->selector_ = selector;
    return finish(a, true);
}

// Copies both forms of the call, whichever is set. The clone holds its own reference to the same
// selector target, not a copy of that object.
CallFunc* CallFunc::clone() const {
    auto* a = new CallFunc();
    a->fn_ = fn_;
    a->selectorTarget_ = selectorTarget_;
    a->selector_ = selector_;
    return finish(a, true);
}

// execute() is virtual, so CallFuncN gets its own call from here without overriding update().
void CallFunc::update(float) { execute(); }

void CallFunc::execute() {
    RefPtr<Ref> keepSelf(this); // the callback may stop the action that runs it
    if (fn_) {
        // Calls a copy, so the closure and its captures outlive the call even if fn_ is replaced
        // meanwhile. It also means that changes a mutable lambda makes to its own captures are
        // gone on the next run.
        auto fn = fn_;
        fn();
    } else if (selectorTarget_ && selector_) {
        // The extra reference keeps the object alive until its member function returns, even if
        // the callback drops the other references to it.
        RefPtr<Ref> t = selectorTarget_;
        (t.get()->*selector_)();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    a->fnN_ = std::move(fn);
    return finish(a, true);
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector) {
    auto* a = new CallFuncN();
    a->selectorTarget_.reset(target);
    a->selectorN_ = selector;
    return finish(a, true);
}

CallFuncN* CallFuncN::clone() const {
    auto* a = new CallFuncN();
    a->fnN_ = fnN_;
    a->selectorTarget_ = selectorTarget_;
    a->selectorN_ = selectorN_;
    return finish(a, true);
}

void CallFuncN::execute() {
    RefPtr<Ref> keepSelf(this);
    // Holds the node through the call, since a callback may well remove the node it is given.
    RefPtr<Node> node(target_);
    if (fnN_) {
        auto fn = fnN_;
        fn(node.get());
    } else if (selectorTarget_ && selectorN_) {
        RefPtr<Ref> t = selectorTarget_;
        (t.get()->*selectorN_)(node.get());
    }
}

// ---- Sequence ----

Sequence* Sequence::create(FiniteTimeAction* a1, FiniteTimeAction* a2) {
    return create(std::vector<FiniteTimeAction*>{a1, a2});
}
Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> l) {
    return create(std::vector<FiniteTimeAction*>(l));
}
Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& l) {
    auto* a = new Sequence();
    return finish(a, a->initWithList(l));
}

// Needs two passes, because the end fractions depend on the total. Durations 1 and 3 give a total
// of 4 and ends_ of 0.25 and 1. If the total is 0, as with a list of instants, the ends are set to
// 1 to avoid dividing by zero, and the actions run one after another once t reaches 1. A list with
// nothing but nulls returns false, which makes create() return null.
bool Sequence::initWithList(const std::vector<FiniteTimeAction*>& l) {
    float total = 0;
    for (auto* x : l) {
        if (!x) continue;
        actions_.emplace_back(x);
        total += x->getDuration();
    }
    if (actions_.empty()) return false;
    initWithDuration(total);
    float acc = 0;
    for (auto& x : actions_) {
        acc += x->getDuration();
        ends_.push_back(total > 0 ? acc / total : 1.f);
    }
    return true;
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> l;
    for (auto& x : actions_) l.push_back(x->clone());
    return Sequence::create(l);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> l;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // Gives up on the first child without a reverse. create() skips nulls, so passing one on
        // would quietly yield a shorter sequence.
        if (!r) return nullptr;
        l.push_back(r);
    }
    return Sequence::create(l);
}

// No child is started here. update() starts each one when its turn comes, so it reads the node as
// the earlier ones left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    next_ = 0;
    nextStarted_ = false;
}

// At most one child is running at a time. Those before next_ were stopped by update() and those
// after it have not been started, so neither may get a stop() here.
void Sequence::stop() {
    if (nextStarted_ && next_ < static_cast<int>(actions_.size())) {
        nextStarted_ = false;
        actions_[next_]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Every action before the one t falls in is finished, in order, so a call at the end of a short
    // action is never skipped on a long frame.
    RefPtr<Ref> keepSelf(this);
    Node* target = target_;
    // A target_ that is null or has changed means a child's callback stopped this sequence or
    // started it on another node. The loop must then leave, since next_ and nextStarted_ no longer
    // belong to this run. keepSelf makes it valid to read target_ at that point.
    auto stopped = [&] { return target_ == nullptr || target_ != target; };
    const int n = static_cast<int>(actions_.size());
    // Finds the child that t falls in. With ends_ of 0.25 and 1, t = 0.5 gives idx 1: the first
    // child is finished with 1, and the second gets (0.5 - 0.25) / 0.75, about 0.33. From t = 1 on
    // the ends are ignored, so rounding in them can't leave the last child unfinished.
    int idx = 0;
    while (idx < n && (t >= ends_[idx] || t >= 1.f)) ++idx; // idx == n: all finished
    // Starts at next_, so finished children are not run again. If t goes back to before next_, the
    // loop does nothing.
    for (int i = next_; i < n && i <= idx; ++i) {
        FiniteTimeAction* a = actions_[i].get();
        if (!nextStarted_) {
            // Set before the call, so that a stop() arriving while the child starts is passed on
            // to it.
            nextStarted_ = true;
            a->startWithTarget(target);
            if (stopped()) return;
        }
        if (i == idx) {
            float start = i == 0 ? 0.f : ends_[i - 1];
            float span = ends_[i] - start;
            a->update(span > 0 ? std::min(1.f, std::max(0.f, (t - start) / span)) : 1.f);
            return;
        }
        a->update(1.f);
        if (stopped()) return;
        // The bookkeeping moves on before a->stop(). If that call leads back into
        // Sequence::stop(), this child is no longer marked as running and isn't stopped a second
        // time.
        nextStarted_ = false;
        next_ = i + 1;
        a->stop();
    }
}

// ---- Spawn ----

Spawn* Spawn::create(FiniteTimeAction* a1, FiniteTimeAction* a2) {
    return create(std::vector<FiniteTimeAction*>{a1, a2});
}
Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> l) { return create(std::vector<FiniteTimeAction*>(l)); }
Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& l) {
    auto* a = new Spawn();
    return finish(a, a->initWithList(l));
}

bool Spawn::initWithList(const std::vector<FiniteTimeAction*>& l) {
    float d = 0;
    for (auto* x : l) {
        if (!x) continue;
        actions_.emplace_back(x);
        // The children run side by side, so the longest one sets the duration. Lengths 1 and 4
        // give 4, not 5.
        d = std::max(d, x->getDuration());
    }
    if (actions_.empty()) return false;
    initWithDuration(d);
    return true;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> l;
    for (auto& x : actions_) l.push_back(x->clone());
    return Spawn::create(l);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> l;
    for (auto& x : actions_) {
        FiniteTimeAction* r = x->reverse();
        if (!r) return nullptr;
        l.push_back(r);
    }
    return Spawn::create(l);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Clears the flags left by an earlier run and sizes the list to match the children. update()
    // and stop() index it without a check, so the action has to be started before either is
    // called.
    finished_.assign(actions_.size(), false);
    for (auto& a : actions_) a->startWithTarget(target);
}

// Children that ended early were stopped in update(), so the rest are the ones still running.
void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) actions_[i]->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    RefPtr<Ref> keepSelf(this);
    Node* target = target_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        if (!target_ || target_ != target) return;
        float d = actions_[i]->getDuration();
        // Converts progress of the whole into progress of this child. With children of 1 and 4
        // seconds, t = 0.5 means 2 seconds have passed: the short child gets 2, cut to 1, and
        // ends, while the long one gets 0.5. Children without a duration finish on the first
        // update.
        float local = d > 0 ? std::min(1.f, t * duration_ / d) : 1.f;
        if (t >= 1.f) local = 1.f;
        actions_[i]->update(local);
        if (local >= 1.f) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) return nullptr;
    auto* a = new Repeat();
    a->inner_.reset(action);
    a->times_ = times;
    a->initWithDuration(action->getDuration() * times);
    return finish(a, true);
}

Repeat* Repeat::clone() const { return Repeat::create(inner_->clone(), times_); }
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    total_ = 0;
    innerStarted_ = true;
    inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (innerStarted_) inner_->stop();
    innerStarted_ = false;
    ActionInterval::stop();
}

// Counts finished rounds instead of elapsed time, so the action isn't done before the last round
// has had its final update and stop. With times_ at 0 it is done at once.
bool Repeat::isDone() const { return total_ >= times_; }

void Repeat::update(float t) {
    RefPtr<Ref> keepSelf(this);
    Node* target = target_;
    // Without rounds the inner action gets no update. startWithTarget() has started it all the
    // same, and stop() ends it because innerStarted_ is still true.
    if (times_ == 0) {
        total_ = 0;
        return;
    }
    // With 3 times, t = 0.5 gives pos 1.5: the first round is finished, stopped and restarted, and
    // the second gets 0.5. A long frame that spans several rounds finishes them one by one, so
    // instants inside are not lost. The t >= 1 test completes the remaining rounds even if the
    // inner action has no duration.
    float pos = t * times_; // how many rounds are done, as a fraction
    while (total_ < times_ && (pos >= total_ + 1 || t >= 1.f)) {
        inner_->update(1.f);
        if (!target_ || target_ != target) return;
        inner_->stop();
        total_++;
        if (total_ < times_) inner_->startWithTarget(target);
        else innerStarted_ = false;
    }
    // Skipped after the last round, because the inner action has been stopped by then.
    if (total_ < times_) inner_->update(pos - total_);
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    auto* a = new RepeatForever();
    a->inner_.reset(action);
    a->initWithDuration(action->getDuration());
    return finish(a, true);
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(inner_->clone()); }
RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    RefPtr<Ref> keepSelf(this);
    Node* target = target_;
    inner_->step(dt);
    if (!target_ || target_ != target) return;
    if (inner_->isDone()) {
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->startWithTarget(target);
        if (inner_->getDuration() <= 0) return; // a zero-length round runs once per frame
        inner_->step(0.f);
        if (over > 0) inner_->step(over);
    }
}

// ---- TargetedAction ----

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    auto* a = new TargetedAction();
    a->forced_.reset(target);
    a->inner_.reset(action);
    a->initWithDuration(action->getDuration());
    return finish(a, true);
}

// The clone acts on the same forced node, whichever node it is later run on.
TargetedAction* TargetedAction::clone() const { return TargetedAction::create(forced_.get(), inner_->clone()); }

// The node passed in is recorded by the base class only. The inner action runs on forced_ instead.
void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(forced_.get());
}

void TargetedAction::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) { inner_->update(t); }

// ---- easing ----

bool ActionEase::initWithAction(ActionInterval* action) {
    // Returning false here is what turns a null action into a null result of the create()
    // functions below. The duration is copied unchanged, since easing alters the progress within
    // the run and not its length.
    if (!action) return false;
    inner_.reset(action);
    initWithDuration(action->getDuration());
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) {
    auto* a = new EaseExponentialOut();
    return finish(a, a->initWithAction(action));
}
EaseExponentialOut* EaseExponentialOut::clone() const { return EaseExponentialOut::create(inner_->clone()); }
void EaseExponentialOut::update(float t) {
    // Fast at first, then slowing: t = 0.1 already gives 0.5, and t = 0.5 gives about 0.97. The
    // formula reaches only about 0.999 at t = 1, so the end is set to exactly 1 to let the inner
    // action finish.
    inner_->update(t >= 1.f ? 1.f : 1.f - std::pow(2.f, -10.f * t));
}

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) {
    auto* a = new EaseExponentialIn();
    return finish(a, a->initWithAction(action));
}
EaseExponentialIn* EaseExponentialIn::clone() const { return EaseExponentialIn::create(inner_->clone()); }
void EaseExponentialIn::update(float t) {
    // Slow at first: t = 0.5 gives about 0.03. At t = 0 the formula would come out slightly below
    // zero, so the start is set to exactly 0.
    inner_->update(t <= 0.f ? 0.f : std::pow(2.f, 10.f * (t - 1.f)) - 0.001f);
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    auto* a = new EaseIn();
    a->rate_ = rate;
    return finish(a, a->initWithAction(action));
}
EaseIn* EaseIn::clone() const { return EaseIn::create(inner_->clone(), rate_); }
// With a rate of 2, t = 0.5 gives 0.25. A rate of 1 leaves the progress as it is.
void EaseIn::update(float t) { inner_->update(std::pow(t, rate_)); }

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    auto* a = new EaseOut();
    a->rate_ = rate;
    return finish(a, a->initWithAction(action));
}
EaseOut* EaseOut::clone() const { return EaseOut::create(inner_->clone(), rate_); }
// Uses the inverse exponent, so a rate of 2 turns t = 0.5 into about 0.71. The rate must not be 0.
void EaseOut::update(float t) { inner_->update(std::pow(t, 1.f / rate_)); }

} // namespace eng
