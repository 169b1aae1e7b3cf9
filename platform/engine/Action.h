#pragma once
// Actions change a node over virtual time; the action manager steps them once per frame.
#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"

namespace eng {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // Reverse, where the action has one; nullptr otherwise.
    virtual Action* reverse() const { return nullptr; }

    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual void step(float dt) = 0;
    // t in [0, 1].
    virtual void update(float) {}

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    virtual std::string getTypeName() const { return "Action"; }

protected:
    Action() = default;
    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    bool registered_ = false; // held by the action manager
    friend class ActionManager;
    int tag_ = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

protected:
    float duration_ = 0.f;
};

// Lasts `duration` seconds; update(t) sees the fraction done.
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override { return elapsed_ + 1e-5 >= duration_; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    float getElapsed() const { return static_cast<float>(elapsed_); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    double elapsed_ = 0; // double: many frame deltas must still add up to the duration
    bool firstTick_ = true;
};

// Done at its first step.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override = 0;
    // An instant (a call, a placement) reads the same backwards.
    ActionInstant* reverse() const override { return clone(); }

protected:
    bool done_ = false;
};

// Runs actions of every node. Targets with actions are retained until their last action ends, so a node
// may remove itself from inside its own action's callback.
class ActionManager {
public:
    static ActionManager* getInstance();

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    ssize_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    ActionManager() = default;
    struct Element {
        Node* target = nullptr;
        std::vector<Action*> actions; // retained
        bool paused = false;
    };
    Element* find(const Node* target) const;
    void removeElementIfEmpty(const Node* target);
    void detachAction(Element& e, size_t index);

    std::vector<Element*> elements_; // order of first action
    std::unordered_map<const Node*, Element*> index_;
    bool locked_ = false;
};

} // namespace eng
