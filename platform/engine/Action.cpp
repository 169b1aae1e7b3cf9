/*
 * Takes actions through their life: start on a target, step by frame time, stop when done or
 * removed. ActionManager groups actions into one element for each target, holding a reference to
 * the target while the element lives and to each action while it is listed. update steps a
 * snapshot of them, and elements emptied meanwhile are freed only once the outermost update ends.
 * ActionInterval turns summed time into a fraction for its own update, while ActionInstant passes
 * 1 at once.
 */
#include "platform/engine/Action.h"

#include <algorithm>

#include "platform/base/Log.h"
#include "platform/engine/Node.h"

namespace eng {

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

// originalTarget_ is kept, since removeAction uses it to find the element.
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float d) {
    duration_ = d > 0 ? d : 0.f;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0;
    }
    elapsed_ += dt;
    // A zero duration gives 1 on the first step, which avoids the division. With duration 1 and dt
    // 0.3 the fractions are 0.3, 0.6, 0.9 and 1.
    float t = duration_ > 0 ? static_cast<float>(std::min(1.0, std::max(0.0, elapsed_ / duration_))) : 1.f;
    // Virtual frames sum to the duration only up to rounding; a finished step must land exactly on 1.
    if (duration_ > 0 && elapsed_ + 1e-5 >= duration_) {
        // The same 1e-5 margin as in isDone, so the step that ends the action is also the one that
        // passes 1.
        elapsed_ = duration_;
        t = 1.f;
    }
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    done_ = true;
    update(1.f);
}

// ---- manager ----

ActionManager* ActionManager::getInstance() {
    static ActionManager* instance = new ActionManager(); // never destroyed: reachable at exit
    return instance;
}

ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = index_.find(target);
    return it == index_.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    // An action object stores a single target and progress, so it cannot serve two runs at once.
    if (action->registered_) {
        eng::log("runAction: this %s already runs; each node needs its own action object",
                 action->getTypeName().c_str());
        return;
    }
    Element* e = find(target);
    if (!e) {
        e = new Element();
        e->target = target;
        // paused counts only for a new element; a target that already has actions keeps its
        // present state.
        e->paused = paused;
        target->retain();
        elements_.push_back(e);
        index_[target] = e;
    }
    action->retain();
    action->registered_ = true;
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::detachAction(Element& e, size_t i) {
    Action* a = e.actions[i];
    // The list entry goes before stop runs, and the reference is given up last because that may
    // destroy the action.
    e.actions.erase(e.actions.begin() + static_cast<long>(i));
    if (a->getTarget()) a->stop(); // a stopped sequence stops its running part
    a->registered_ = false;
    a->release();
}

void ActionManager::removeElementIfEmpty(const Node* target) {
    // The snapshot in update holds plain Element pointers, so none may be deleted while it steps.
    if (locked_) return; // purged after the step
    Element* e = find(target);
    if (!e || !e->actions.empty()) return;
    index_.erase(target);
    elements_.erase(std::find(elements_.begin(), elements_.end(), e));
    // Read before e is deleted; the release comes last because it may destroy the node.
    Node* t = e->target;
    delete e;
    t->release();
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    // Removing a target's actions can erase its element, so the targets are copied out first.
    for (Element* e : elements_) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* e = find(target);
    if (!e) return;
    RefPtr<Node> keep(target);
    while (!e->actions.empty()) detachAction(*e, e->actions.size() - 1);
    removeElementIfEmpty(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action || !action->registered_) return;
    Element* e = find(action->getOriginalTarget());
    if (!e) return;
    auto it = std::find(e->actions.begin(), e->actions.end(), action);
    if (it == e->actions.end()) return;
    Node* t = e->target;
    RefPtr<Node> keep(t);
    detachAction(*e, static_cast<size_t>(it - e->actions.begin()));
    removeElementIfEmpty(t);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    for (size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]->getTag() == tag) {
            RefPtr<Node> keep(target);
            detachAction(*e, i);
            removeElementIfEmpty(target);
            return;
        }
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    Element* e = find(target);
    if (!e) return;
    RefPtr<Node> keep(target);
    // Runs from the back so that an erase does not shift indices still to be visited.
    for (size_t i = e->actions.size(); i-- > 0;)
        if (e->actions[i]->getTag() == tag) detachAction(*e, i);
    removeElementIfEmpty(target);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions)
        if (a->getTag() == tag) return a;
    return nullptr;
}

ssize_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    Element* e = find(target);
    return e ? static_cast<ssize_t>(e->actions.size()) : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t n = 0;
    for (Element* e : elements_) n += e->actions.size();
    return n;
}

// Without actions the target has no element, so this call leaves no mark on later ones.
void ActionManager::pauseTarget(Node* target) {
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    if (elements_.empty()) return;
    const bool outer = !locked_;
    locked_ = true;
    // Snapshot with references held: an action may stop others, or remove its own node, while it steps.
    std::vector<std::pair<Element*, Action*>> work;
    for (Element* e : elements_) {
        if (e->paused) continue;
        for (Action* a : e->actions) {
            a->retain();
            work.emplace_back(e, a);
        }
    }
    for (auto& w : work) {
        Element* e = w.first;
        Action* a = w.second;
        // An earlier step in this pass may have removed this action or paused its target.
        if (a->registered_ && !e->paused) {
            a->step(dt);
            // step may have removed the action itself, so registered_ is tested again.
            if (a->registered_ && a->isDone()) {
                auto it = std::find(e->actions.begin(), e->actions.end(), a);
                if (it != e->actions.end()) detachAction(*e, static_cast<size_t>(it - e->actions.begin()));
            }
        }
    }
    for (auto& w : work) w.second->release();
    // A nested update leaves the lock and the purge to the outermost one, whose snapshot still
    // points at the elements.
    if (outer) {
        locked_ = false;
        std::vector<Node*> empty;
        for (Element* e : elements_)
            if (e->actions.empty()) empty.push_back(e->target);
        for (Node* t : empty) removeElementIfEmpty(t);
    }
}

} // namespace eng
