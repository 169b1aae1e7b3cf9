/*
 * Turns raw touches and keys into calls on registered listeners. handleTouches keeps one Touch
 * object per finger id in activeTouches_ from begin to end, wraps the touches in an event and
 * passes it to dispatchTouchEvent; handleKey sends a key event and keeps no state. A dispatch
 * takes a ranked snapshot from sortedListeners, holds those listeners and checks each again before
 * its call, because a callback may remove, pause or disable any of them. The dispatcher retains a
 * listener while it is registered, in listeners_ and, when it belongs to a node, also in byNode_.
 */
#include "platform/engine/Event.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/engine/Director.h"
#include "platform/engine/Node.h"

namespace eng {

// ---- Touch ----

Touch* Touch::create(int id, const Vec2& location) {
    auto* t = new Touch();
    t->setTouchInfo(id, location);
    t->autorelease();
    return t;
}

void Touch::setTouchInfo(int id, const Vec2& location) {
    id_ = id;
    // The first call sets all three points; later ones shift location_ into previous_ and leave
    // start_ alone. After (10,10), (15,10) and (30,10) the start is (10,10), the previous point
    // (15,10) and the location (30,10).
    if (!started_) {
        started_ = true;
        start_ = previous_ = location_ = location;
        return;
    }
    previous_ = location_;
    location_ = location;
}

Vec2 Touch::getLocationInView() const { return Director::getInstance()->convertToUI(location_); }
Vec2 Touch::getPreviousLocationInView() const { return Director::getInstance()->convertToUI(previous_); }
Vec2 Touch::getStartLocationInView() const { return Director::getInstance()->convertToUI(start_); }

// ---- listeners ----

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

// Copies the callbacks and the swallow flag, but neither the registration nor the claims, so the
// copy can be added to another node.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    auto* l = create();
    l->onTouchBegan = onTouchBegan;
    l->onTouchMoved = onTouchMoved;
    l->onTouchEnded = onTouchEnded;
    l->onTouchCancelled = onTouchCancelled;
    l->swallow_ = swallow_;
    return l;
}

bool EventListenerTouchOneByOne::claims(const Touch* t) const {
    // Compares addresses, which works because handleTouches uses the same Touch object from a
    // finger's begin to its end.
    return std::find(claimed_.begin(), claimed_.end(), t) != claimed_.end();
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() const {
    auto* l = create();
    l->onTouchesBegan = onTouchesBegan;
    l->onTouchesMoved = onTouchesMoved;
    l->onTouchesEnded = onTouchesEnded;
    l->onTouchesCancelled = onTouchesCancelled;
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    auto* l = create();
    l->onKeyPressed = onKeyPressed;
    l->onKeyReleased = onKeyReleased;
    return l;
}

// ---- dispatcher ----

EventDispatcher* EventDispatcher::getInstance() {
    static EventDispatcher* instance = new EventDispatcher(); // never destroyed: reachable at exit
    return instance;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // One listener object has room for one registration, with its node, slot and order, so a
    // second add is ignored until it is removed.
    if (!listener || !node || listener->registered_) return;
    // Given back by the release at the end of removeEventListener.
    listener->retain();
    listener->registered_ = true;
    listener->node_ = node;
    // Priority 0 marks a scene-graph listener; sortedListeners tells the groups apart by this
    // value alone.
    listener->fixedPriority_ = 0;
    // A node off stage gets a paused listener, which hears nothing until
    // resumeEventListenersForTarget.
    listener->paused_ = !node->isRunning();
    listener->order_ = nextOrder_++;
    append(listener);
    byNode_[node].push_back(listener);
    // Mirrors whether byNode_ has an entry for the node, so subtree walks can skip the lookup for
    // nodes without listeners. Both must change together.
    node->listened_ = true;
}

void EventDispatcher::append(EventListener* listener) {
    // The listener knows its own index, so removal needs no search.
    listener->slot_ = listeners_.size();
    listeners_.push_back(listener);
}

// Packs the list in place and keeps its order. The write index never passes the read position, so
// no unread entry is overwritten. Each slot_ has to be renewed with the move, or
// removeEventListener would take the listener for a stranger and refuse it.
void EventDispatcher::closeHoles() {
    size_t n = 0;
    for (EventListener* l : listeners_)
        if (l) {
            l->slot_ = n;
            listeners_[n++] = l;
        }
    listeners_.resize(n);
    holes_ = 0;
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    // 0 is refused because it stands for scene-graph order; negative priorities are asked before
    // the scene graph and positive ones after it.
    if (!listener || listener->registered_ || priority == 0) return;
    listener->retain();
    listener->registered_ = true;
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    listener->order_ = nextOrder_++;
    append(listener);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_ || listener->slot_ >= listeners_.size() ||
        listeners_[listener->slot_] != listener)
        return;
    // Leaves a hole instead of erasing, which would shift every later listener away from its
    // slot_. Packing waits for more than 32 holes that fill over half the list: a list of 40 is
    // packed at the 33rd hole, a list of 100 at the 51st.
    listeners_[listener->slot_] = nullptr;
    if (++holes_ > 32 && holes_ * 2 > listeners_.size()) closeHoles();
    if (Node* node = listener->node_) {
        auto bn = byNode_.find(node);
        if (bn != byNode_.end()) {
            auto& v = bn->second;
            v.erase(std::remove(v.begin(), v.end(), listener), v.end());
            if (v.empty()) {
                byNode_.erase(bn);
                node->listened_ = false;
            }
        }
    }
    // Claims are cleared along with the registration, so a listener that is added again does not
    // start with touches from its earlier life.
    listener->registered_ = false;
    listener->node_ = nullptr;
    if (listener->type_ == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->claimed_.clear();
    // Last, since this may destroy the listener.
    listener->release();
}

void EventDispatcher::forEachInSubtree(Node* node, bool recursive, const std::function<void(EventListener*)>& fn) {
    // The flag spares a hash lookup on each node without listeners, which counts when a whole
    // subtree is walked.
    auto it = node->listened_ ? byNode_.find(node) : byNode_.end();
    if (it != byNode_.end()) {
        std::vector<EventListener*> hits = it->second; // fn may remove
        for (EventListener* l : hits) fn(l);
    }
    if (recursive)
        for (Node* c : node->getChildren()) forEachInSubtree(c, true, fn);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (listeners_.empty()) return;
    forEachInSubtree(node, recursive, [this](EventListener* l) { removeEventListener(l); });
}

void EventDispatcher::removeAllEventListeners() {
    // Works on a copy, because removals may pack listeners_ on the way; the slots are renewed
    // then, so each later removal still finds its entry.
    auto all = listeners_;
    for (EventListener* l : all)
        if (l) removeEventListener(l);
    // Fingers still down are forgotten without a cancel event. Later moves or ends with their ids
    // find no entry in handleTouches and are ignored.
    for (auto& kv : activeTouches_) kv.second->release();
    activeTouches_.clear();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (listeners_.empty()) return;
    // Pausing leaves claims in place: a listener resumed while the finger is still down hears its
    // further moves. If the touch ends meanwhile, ForgetEnded removes the claim.
    forEachInSubtree(node, recursive, [](EventListener* l) { l->paused_ = true; });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (listeners_.empty()) return;
    forEachInSubtree(node, recursive, [](EventListener* l) { l->paused_ = false; });
}

bool EventDispatcher::hasListenersFor(const Node* node) const {
    return node && node->listened_ && byNode_.count(node) > 0;
}

namespace {
struct Rank {
    float globalZ = 0;
    size_t visit = 0;
};

// Visit order of the nodes wanted (those listeners follow); the others only pass the count along,
// since only those nodes are ever compared.
template <class Wanted>
void walk(const Wanted& wanted, Node* n, std::unordered_map<const Node*, Rank>& out, size_t& counter) {
    const auto& kids = n->getChildren();
    size_t i = 0;
    // Children below zero come before their parent and the rest after it, which relies on the list
    // being sorted by local z-order. A node with children at -1 and 2 gives the first child 0,
    // itself 1 and the second child 2.
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(wanted, kids[i], out, counter);
    if (wanted(n)) out[n] = Rank{n->getGlobalZOrder(), counter};
    // Counts unwanted nodes as well, so a rank is the node's place in the whole walk.
    ++counter;
    for (; i < kids.size(); ++i) walk(wanted, kids[i], out, counter);
}

bool claimsAny(const EventListener* l, const std::vector<RefPtr<Touch>>& touches) {
    if (l->getType() != EventListener::Type::TOUCH_ONE_BY_ONE) return false;
    for (const auto& t : touches)
        if (static_cast<const EventListenerTouchOneByOne*>(l)->claims(t.get())) return true;
    return false;
}
} // namespace

// Returns the listeners of one type in calling order: negative priorities, then the scene graph,
// then positive ones. With `claiming` given, only listeners that claimed at least one of those
// touches are kept. Paused and disabled listeners stay in, since the dispatch loops test for them
// just before each call.
std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type,
                                                             const std::vector<RefPtr<Touch>>* claiming) const {
    std::vector<EventListener*> negative, graph, positive;
    for (EventListener* l : listeners_) {
        if (!l || l->type_ != type) continue;
        if (claiming && !claimsAny(l, *claiming)) continue;
        if (l->fixedPriority_ < 0) negative.push_back(l);
        else if (l->fixedPriority_ > 0) positive.push_back(l);
        else graph.push_back(l);
    }
    // Only the nodes of the listeners asked are ranked: a finger held on a long list is followed by
    // one or two listeners, not by every row's.
    std::unordered_map<const Node*, Rank> ranks;
    if (!graph.empty()) {
        size_t counter = 0;
        // Without a running scene no node gets a rank, so the scene-graph listeners all drop out
        // and only fixed priorities are asked.
        Scene* s = Director::getInstance()->getRunningScene();
        if (claiming) {
            std::unordered_set<const Node*> nodes;
            for (EventListener* l : graph) nodes.insert(l->node_);
            if (s) walk([&nodes](const Node* n) { return nodes.count(n) > 0; }, s, ranks, counter);
        } else if (s) {
            walk([this](const Node* n) { return hasListenersFor(n); }, s, ranks, counter);
        }
        graph.erase(std::remove_if(graph.begin(), graph.end(),
                                   [&ranks](EventListener* l) { return ranks.count(l->node_) == 0; }),
                    graph.end()); // off stage: not asked
    }
    auto byPriority = [](EventListener* a, EventListener* b) {
        if (a->fixedPriority_ != b->fixedPriority_) return a->fixedPriority_ < b->fixedPriority_;
        // At equal priority the earlier registration goes first, the reverse of the rule for the
        // scene graph below.
        return a->order_ < b->order_;
    };
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);
    // Topmost first: global z 5 beats 0 whatever the walk order, and at equal z visit 7 goes
    // before visit 3. Each node left in `graph` has a rank by now, so these lookups add nothing to
    // the map while references into it are in use.
    std::stable_sort(graph.begin(), graph.end(), [&](EventListener* a, EventListener* b) {
        const Rank& ra = ranks[a->node_];
        const Rank& rb = ranks[b->node_];
        if (ra.globalZ != rb.globalZ) return ra.globalZ > rb.globalZ;
        if (ra.visit != rb.visit) return ra.visit > rb.visit;
        return a->order_ > b->order_; // the later listener on one node goes first
    });
    std::vector<EventListener*> out;
    out.reserve(negative.size() + graph.size() + positive.size());
    out.insert(out.end(), negative.begin(), negative.end());
    out.insert(out.end(), graph.begin(), graph.end());
    out.insert(out.end(), positive.begin(), positive.end());
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    if (event->getType() == Event::Type::TOUCH) dispatchTouchEvent(static_cast<EventTouch*>(event));
    else if (event->getType() == Event::Type::KEYBOARD) dispatchKeyboardEvent(static_cast<EventKeyboard*>(event));
}

void EventDispatcher::dispatchTouchEvent(EventTouch* event) {
    if (!enabled_ || !event) return;
    RefPtr<Event> keepEvent(event);
    const auto code = event->getEventCode();
    // Holds the touches for the whole dispatch, as handleTouches may already have given up its own
    // reference to an ended one.
    std::vector<RefPtr<Touch>> touches(event->getTouches().begin(), event->getTouches().end());
    // An ended touch is nobody's any more, also for listeners that were paused meanwhile.
    struct ForgetEnded {
        EventDispatcher* d;
        EventTouch::EventCode code;
        const std::vector<RefPtr<Touch>>& touches;
        // A destructor, so that it runs on every way out, early returns included. It is declared
        // after `touches` and so runs while they still exist. A claim left behind would keep the
        // address of a dead Touch, and a later one created at that address would seem claimed.
        ~ForgetEnded() {
            if (code != EventTouch::EventCode::ENDED && code != EventTouch::EventCode::CANCELLED) return;
            for (EventListener* l : d->listeners_) {
                if (!l || l->type_ != EventListener::Type::TOUCH_ONE_BY_ONE) continue;
                auto& c = static_cast<EventListenerTouchOneByOne*>(l)->claimed_;
                for (auto& t : touches) c.erase(std::remove(c.begin(), c.end(), t.get()), c.end());
            }
        }
    } forget{this, code, touches};
    std::vector<Touch*> unswallowed;

    // After its beginning a touch goes only to the listeners that claimed it.
    auto oneByOne = sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE,
                                    code == EventTouch::EventCode::BEGAN ? nullptr : &touches);
    // Strong references: a callback may unregister a listener further down the list, which could
    // otherwise be destroyed before the loop gets there.
    std::vector<RefPtr<EventListener>> held(oneByOne.begin(), oneByOne.end());
    for (auto& touch : touches) {
        bool swallowed = false;
        for (auto& lp : held) {
            auto* l = static_cast<EventListenerTouchOneByOne*>(lp.get());
            // Tested anew for each touch, since an earlier callback in this same dispatch may have
            // changed any of the three.
            if (!l->registered_ || l->paused_ || !l->enabled_) continue;
            event->setCurrentTarget(l->node_);
            RefPtr<Node> keepNode(l->node_); // a handler may remove its own screen
            if (code == EventTouch::EventCode::BEGAN) {
                if (!l->onTouchBegan) continue;
                bool claimed = l->onTouchBegan(touch.get(), event);
                // onTouchBegan may have removed its own listener, which cleared its claims. No
                // claim is added then and the touch is not swallowed, so the next listener is
                // asked.
                if (claimed && l->registered_) {
                    l->claimed_.push_back(touch.get());
                    if (l->swallow_) swallowed = true;
                }
            } else {
                auto it = std::find(l->claimed_.begin(), l->claimed_.end(), touch.get());
                if (it == l->claimed_.end()) continue;
                // Dropped before the callback runs: the handler may remove the listener, which
                // clears claimed_ and would leave `it` dangling.
                if (code != EventTouch::EventCode::MOVED) l->claimed_.erase(it);
                if (code == EventTouch::EventCode::MOVED && l->onTouchMoved) l->onTouchMoved(touch.get(), event);
                else if (code == EventTouch::EventCode::ENDED && l->onTouchEnded) l->onTouchEnded(touch.get(), event);
                else if (code == EventTouch::EventCode::CANCELLED && l->onTouchCancelled)
                    l->onTouchCancelled(touch.get(), event);
                // Swallowing is decided again in each phase. A claim without the swallow flag lets
                // several listeners follow the same finger.
                if (l->swallow_) swallowed = true;
            }
            if (swallowed || event->isStopped()) break;
        }
        // A touch that was claimed but not swallowed still reaches the all-at-once listeners,
        // which get the remaining touches together in one call.
        if (!swallowed) unswallowed.push_back(touch.get());
        if (event->isStopped()) break;
    }

    if (unswallowed.empty() || event->isStopped()) return;
    // These listeners make no claims, so every phase goes to all of them that are on stage or have
    // a fixed priority.
    auto all = sortedListeners(EventListener::Type::TOUCH_ALL_AT_ONCE);
    std::vector<RefPtr<EventListener>> heldAll(all.begin(), all.end());
    for (auto& lp : heldAll) {
        auto* l = static_cast<EventListenerTouchAllAtOnce*>(lp.get());
        if (!l->registered_ || l->paused_ || !l->enabled_) continue;
        event->setCurrentTarget(l->node_);
        RefPtr<Node> keepNode(l->node_);
        switch (code) {
        case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(unswallowed, event); break;
        case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(unswallowed, event); break;
        case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(unswallowed, event); break;
        case EventTouch::EventCode::CANCELLED:
            if (l->onTouchesCancelled) l->onTouchesCancelled(unswallowed, event);
            break;
        }
        if (event->isStopped()) break;
    }
}

void EventDispatcher::dispatchKeyboardEvent(EventKeyboard* event) {
    if (!enabled_ || !event) return;
    RefPtr<Event> keepEvent(event);
    auto ls = sortedListeners(EventListener::Type::KEYBOARD);
    std::vector<RefPtr<EventListener>> held(ls.begin(), ls.end());
    // Keys have no claims and no swallowing: each active listener is asked in turn until one stops
    // the event.
    for (auto& lp : held) {
        auto* l = static_cast<EventListenerKeyboard*>(lp.get());
        if (!l->registered_ || l->paused_ || !l->enabled_) continue;
        event->setCurrentTarget(l->node_);
        RefPtr<Node> keepNode(l->node_);
        if (event->isPressed()) {
            if (l->onKeyPressed) l->onKeyPressed(event->getKeyCode(), event);
        } else if (l->onKeyReleased) {
            l->onKeyReleased(event->getKeyCode(), event);
        }
        if (event->isStopped()) break;
    }
}

void EventDispatcher::handleTouch(EventTouch::EventCode code, int id, const Vec2& location) {
    handleTouches(code, {id}, {location});
}

void EventDispatcher::handleTouches(EventTouch::EventCode code, const std::vector<int>& ids,
                                    const std::vector<Vec2>& locations) {
    std::vector<RefPtr<Touch>> touches;
    // Ids and locations are paired by index; surplus entries of the longer list are ignored.
    for (size_t i = 0; i < ids.size() && i < locations.size(); ++i) {
        const int id = ids[i];
        Touch* touch = nullptr;
        auto it = activeTouches_.find(id);
        if (code == EventTouch::EventCode::BEGAN) {
            if (it != activeTouches_.end()) { // a lost end: cancel the old touch first
                // Goes out as an event of its own and erases the old entry, releasing its touch.
                // Otherwise the assignment below would overwrite the pointer and lose that
                // reference.
                handleTouch(EventTouch::EventCode::CANCELLED, id, it->second->getLocation());
            }
            // The reference from `new` belongs to activeTouches_; it is given back when the touch
            // ends or in removeAllEventListeners.
            touch = new Touch();
            touch->setTouchInfo(id, locations[i]);
            activeTouches_[id] = touch;
        } else {
            if (it == activeTouches_.end()) continue; // no such touch down
            touch = it->second;
            touch->setTouchInfo(id, locations[i]);
        }
        // Adds a second reference, so the release below does not destroy an ending touch before
        // its listeners have heard of it.
        touches.emplace_back(touch);
        if (code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED) {
            // Forgotten before the dispatch, so a handler that begins the same id again starts a
            // fresh touch.
            activeTouches_.erase(id);
            touch->release();
        }
    }
    // Happens, for example, when a move arrives only for fingers that are not down.
    if (touches.empty()) return;
    RefPtr<EventTouch> ev(new EventTouch());
    ev->release(); // RefPtr holds the only reference
    ev->setEventCode(code);
    std::vector<Touch*> raw;
    for (auto& t : touches) raw.push_back(t.get());
    ev->setTouches(raw);
    // enabled_ is tested only in there, so fingers are tracked even while dispatching is switched
    // off.
    dispatchTouchEvent(ev.get());
}

void EventDispatcher::handleTouchBegan(int id, const Vec2& l) { handleTouch(EventTouch::EventCode::BEGAN, id, l); }
void EventDispatcher::handleTouchMoved(int id, const Vec2& l) { handleTouch(EventTouch::EventCode::MOVED, id, l); }
void EventDispatcher::handleTouchEnded(int id, const Vec2& l) { handleTouch(EventTouch::EventCode::ENDED, id, l); }
void EventDispatcher::handleTouchCancelled(int id, const Vec2& l) {
    handleTouch(EventTouch::EventCode::CANCELLED, id, l);
}

void EventDispatcher::handleKey(EventKeyboard::KeyCode code, bool pressed) {
    // Nothing remembers which keys are down, so a release is sent even if no press came before it.
    RefPtr<EventKeyboard> ev(new EventKeyboard(code, pressed));
    ev->release();
    dispatchKeyboardEvent(ev.get());
}

} // namespace eng
