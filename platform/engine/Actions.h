/*
 * Declares the actions that can be run on a node, from single property changes to wrappers that
 * combine, repeat or bend other actions. Settings come in through create(), while values that
 * depend on the node are filled in when the action starts. That running state lives in the object
 * itself, so one object serves one run at a time, and clone() provides another for a second node.
 * Wrappers hold their inner actions through RefPtr, which keeps them alive as long as the wrapper.
 * clone() and reverse() narrow their return types, so callers get the concrete class without a
 * cast.
 */
#pragma once
// The concrete actions.
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/engine/Action.h"
#include "platform/engine/Types.h"

namespace eng {

// Moves the node by an offset relative to where it stands when the action starts.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::string getTypeName() const override { return "MoveBy"; }
    bool init(float duration, const Vec2& delta);

protected:
    // start_ is the origin of the path and shifts when others move the node. previous_ is the
    // position this action wrote last, kept so that update() can notice such moves.
    Vec2 delta_, start_, previous_;
};

// Moves to a fixed position by working out the offset at the start and leaving the rest to MoveBy.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override;
    // The point to go back to isn't known before the action starts, so there is no reverse. The
    // reverse() of Sequence, Spawn, Repeat and RepeatForever returns null as well when one of
    // these is inside.
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    std::string getTypeName() const override { return "MoveTo"; }
    bool initTo(float duration, const Vec2& position);

private:
    Vec2 end_;
};

// Blends both axes in a straight line from the scale found at the start to the given one.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::string getTypeName() const override { return "ScaleTo"; }
    bool init(float duration, float sx, float sy);

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    std::string getTypeName() const override { return "ScaleBy"; }
};

// Turns by a relative angle without reducing it to one turn, so 720 makes two full turns.
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    // Uses just the z angle; x and y are ignored.
    static RotateBy* create(float duration, const Vec3& deltaDegrees) { return create(duration, deltaDegrees.z); }
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::string getTypeName() const override { return "RotateBy"; }
    bool init(float duration, float delta);

private:
    float delta_ = 0, start_ = 0;
};

// Turns to a given angle, going through 0 where that is shorter: from 350 to 10 it turns by 20 and
// not back by 340.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::string getTypeName() const override { return "RotateTo"; }
    bool init(float duration, float degrees);

private:
    // start_ is the node's angle without whole turns, and delta_ is the signed way to go. Both are
    // set again on each start.
    float end_ = 0, start_ = 0, delta_ = 0;
};

// Blends from the opacity the node has at the start to a target in the range 0 to 255.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    std::string getTypeName() const override { return "FadeTo"; }
    bool init(float duration, uint8_t opacity);

protected:
    uint8_t to_ = 255, from_ = 255;
};

// A FadeTo with 255 as its target. It doesn't set the node to 0 first, so a node that is already
// opaque shows no change.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    std::string getTypeName() const override { return "FadeIn"; }
};

// A FadeTo with 0 as its target. It changes the opacity alone and leaves the node's visible flag
// as it is, unlike Hide.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    std::string getTypeName() const override { return "FadeOut"; }
};

// Touches nothing on the node; inside a Sequence its duration pushes the following actions back.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    std::string getTypeName() const override { return "DelayTime"; }
};

// Sets the position in one step, ignoring the progress value it is given.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;
    std::string getTypeName() const override { return "Place"; }

private:
    Vec2 position_;
};

// Sets the visible flag and leaves the opacity alone, so a node faded to 0 stays unseen.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override;
    void update(float t) override;
};

// Removes the target from its parent (with cleanup by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool cleanup_ = true;
};

// Calls a function, or a target's member function, when it runs. The member form retains its target
// until the action is gone.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    CallFunc* clone() const override;
    void update(float t) override;
    std::string getTypeName() const override { return "CallFunc"; }
    // Makes the actual call; update() does nothing else. A subclass that passes other arguments
    // overrides this one.
    virtual void execute();

protected:
    // create() fills either fn_ or the target and selector pair. If both were set, execute() would
    // use fn_.
    std::function<void()> fn_;
    RefPtr<Ref> selectorTarget_;
    SEL_CallFunc selector_ = nullptr;
};

// Calls with the node that runs the action.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    CallFuncN* clone() const override;
    void execute() override;
    std::string getTypeName() const override { return "CallFuncN"; }

private:
    // Used in place of the base class's fn_ and selector_, which stay unset here. selectorTarget_
    // is shared with the base.
    std::function<void(Node*)> fnN_;
    SEL_CallFuncN selectorN_ = nullptr;
};

// Runs actions one after another, with a duration that is the sum of theirs. Several short ones
// can start and finish within a single update.
class Sequence : public ActionInterval {
public:
    static Sequence* create(FiniteTimeAction* a1, FiniteTimeAction* a2);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    // Takes three or more actions of different classes, since the braced list converts them to
    // FiniteTimeAction pointers. Two actions go to the overload above.
    template <class... More>
    static Sequence* create(FiniteTimeAction* a1, FiniteTimeAction* a2, FiniteTimeAction* a3, More*... more) {
        return create({a1, a2, a3, more...});
    }
    // Null entries are skipped; nullptr for an empty list.
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    std::string getTypeName() const override { return "Sequence"; }

private:
    bool initWithList(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    std::vector<float> ends_; // end time of each action as a fraction
    int next_ = 0;            // first action not finished yet
    // True while actions_[next_] has been started but not yet stopped. stop() relies on it to
    // decide whether a child needs stopping.
    bool nextStarted_ = false;
};

// Runs actions side by side on the same node and lasts as long as the longest. Children are
// updated in list order, so when two write the same property the later one has the last word.
class Spawn : public ActionInterval {
public:
    static Spawn* create(FiniteTimeAction* a1, FiniteTimeAction* a2);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... More>
    static Spawn* create(FiniteTimeAction* a1, FiniteTimeAction* a2, FiniteTimeAction* a3, More*... more) {
        return create({a1, a2, a3, more...});
    }
    // Skips null entries and returns null if nothing is left.
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    std::string getTypeName() const override { return "Spawn"; }

private:
    bool initWithList(const std::vector<FiniteTimeAction*>& actions);
    std::vector<RefPtr<FiniteTimeAction>> actions_;
    // One flag per child, cleared on each start. A set flag means the child has had its final
    // update and is neither updated nor stopped again.
    std::vector<bool> finished_;
};

// Runs the inner action `times` times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    std::string getTypeName() const override { return "Repeat"; }
    FiniteTimeAction* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<FiniteTimeAction> inner_;
    // total_ counts the rounds finished in the current run and goes back to 0 on each start.
    unsigned times_ = 1, total_ = 0;
    // False once the last round has ended, so that stop() doesn't stop the inner action twice.
    bool innerStarted_ = false;
};

// Restarts its inner action whenever that is done, until it is stopped from outside. The work
// happens in step(), whereas Sequence, Spawn and Repeat drive their children through update(), so
// the inner action wouldn't advance inside one of those.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    std::string getTypeName() const override { return "RepeatForever"; }
    ActionInterval* getInnerAction() const { return inner_.get(); }

private:
    RefPtr<ActionInterval> inner_;
};

// Runs an action on another node (a child, usually) as part of this target's sequence.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    std::string getTypeName() const override { return "TargetedAction"; }

private:
    // Retained, so the node stays valid for as long as the action exists, even if it is taken out
    // of the scene.
    RefPtr<Node> forced_;
    RefPtr<FiniteTimeAction> inner_;
};

// Easing wraps an interval action and bends its time.
class ActionEase : public ActionInterval {
public:
    // Start and stop are passed on unchanged. Subclasses supply update(), which hands the inner
    // action a changed t.
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_.get(); }

protected:
    bool initWithAction(ActionInterval* action);
    RefPtr<ActionInterval> inner_;
};

// Covers most of the way early and then settles slowly.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;
    void update(float t) override;
    std::string getTypeName() const override { return "EaseExponentialOut"; }
};

// Barely moves at first and covers most of the way near the end.
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    EaseExponentialIn* clone() const override;
    void update(float t) override;
    std::string getTypeName() const override { return "EaseExponentialIn"; }
};

// t^rate at the start (EaseIn) or the end (EaseOut).
class EaseIn : public ActionEase {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    void update(float t) override;

private:
    // create() overwrites this default with the rate it is given. Rates above 1 give the slow
    // start.
    float rate_ = 2;
};

// The mirror exponent of EaseIn: for rates above 1 it starts fast and slows towards the end.
class EaseOut : public ActionEase {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    void update(float t) override;

private:
    float rate_ = 2;
};

} // namespace eng
