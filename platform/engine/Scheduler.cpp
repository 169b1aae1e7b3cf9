/*
 * Steps per-frame updates and interval timers against a scaled clock, then runs work posted
 * through a queue. Each timer or update is a heap record in a vector, while targets_ holds one
 * entry per target with its paused flag and its live registrations. Removal only marks a record
 * dead; purge() frees it, and waits until the outermost update() has finished, because update()
 * walks snapshots of raw pointers. The mutex guards the queue alone, so the timer, update and
 * target calls must stay on the thread that steps the scheduler.
 */
#include "platform/engine/Scheduler.h"

#include <algorithm>

namespace eng {

namespace {
// Frame deltas add up in floating point; a timer due "now" must not slip a frame because of rounding.
constexpr double kEpsilon = 1e-6;
} // namespace

Scheduler* Scheduler::getInstance() {
    static Scheduler* instance = new Scheduler(); // never destroyed: reachable at exit
    return instance;
}

// A non-null key looks for a function timer, which has no selector; a null key compares selectors.
// Dead records are skipped, so a timer killed earlier in the step does not block a new one with
// the same identity.
Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE selector, const std::string* key) {
    for (Timer* t : timers_) {
        if (t->dead || t->target != target) continue;
        if (key ? (!t->selector && t->key == *key) : (t->selector == selector)) return t;
    }
    return nullptr;
}

const Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE selector,
                                             const std::string* key) const {
    return const_cast<Scheduler*>(this)->findTimer(target, selector, key);
}

// The paused argument counts only when the target has no entry yet. A target that is already known
// keeps its current state, so one more timer can neither pause nor resume the others.
void Scheduler::addTimer(Timer t, bool paused) {
    auto it = targets_.find(t.target);
    if (it == targets_.end()) {
        it = targets_.emplace(t.target, TargetState{}).first;
        it->second.paused = paused;
    }
    it->second.timers++;
    // Function timers may have a null target, as only the selector form of schedule() rejects it.
    if (t.target) t.target->scheduled_ = true;
    t.order = nextOrder_++;
    timers_.push_back(new Timer(std::move(t)));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    if (Timer* existing = findTimer(target, selector, nullptr)) {
        // Elapsed time, repeat count and delay stay as they were. A timer 0.4 s into a 1 s
        // interval that is rescheduled to 0.3 s is therefore due at the next step, not 0.3 s from
        // now.
        existing->interval = interval; // scheduling again only sets the interval
        return;
    }
    Timer t;
    t.target = target;
    t.selector = selector;
    t.interval = interval;
    t.repeat = repeat;
    t.runForever = repeat == kRepeatForever;
    t.delay = delay;
    t.useDelay = delay > 0;
    addTimer(std::move(t), paused);
}

void Scheduler::schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    if (!callback) return;
    if (Timer* existing = findTimer(target, nullptr, &key)) {
        existing->interval = interval;
        return;
    }
    Timer t;
    t.target = target;
    t.callback = std::move(callback);
    t.key = key;
    t.interval = interval;
    t.repeat = repeat;
    t.runForever = repeat == kRepeatForever;
    t.delay = delay;
    t.useDelay = delay > 0;
    addTimer(std::move(t), paused);
}

// Outside a step this frees the record at once, so a caller must not touch t afterwards. During a
// step the record stays readable until the final purge, which update() relies on when it kills a
// timer before running its callback.
void Scheduler::killTimer(Timer& t) {
    if (t.dead) return;
    t.dead = true;
    needsPurge_ = true;
    auto it = targets_.find(t.target);
    if (it != targets_.end()) it->second.timers--;
    if (!inUpdate_) purge();
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (Timer* t = findTimer(target, selector, nullptr)) killTimer(*t);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
    if (Timer* t = findTimer(target, nullptr, &key)) killTimer(*t);
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, selector, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
    return findTimer(target, nullptr, &key) != nullptr;
}

void Scheduler::scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback) {
    if (!target || !callback) return;
    for (Update* u : updates_) {
        if (!u->dead && u->target == target) {
            // Same priority means nothing to do: the first callback and the current paused state
            // are kept, and the new arguments are dropped.
            if (u->priority == priority) return;
            u->dead = true; // re-register at the new priority
            needsPurge_ = true;
        }
    }
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        it = targets_.emplace(target, TargetState{}).first;
        it->second.paused = paused;
    }
    it->second.hasUpdate = true;
    target->scheduled_ = true;
    auto* u = new Update{target, priority, std::move(callback), false, nextOrder_++};
    // upper_bound places the record after those of equal priority, which keeps scheduling order
    // among them. With priorities 0, 0, 5 a new 0 goes to index 2. The list must stay sorted for
    // this search to work, so dead records keep their place until purged.
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), u,
                                [](const Update* a, const Update* b) { return a->priority < b->priority; });
    updates_.insert(pos, u);
    if (!inUpdate_ && needsPurge_) purge();
}

void Scheduler::unscheduleUpdate(Ref* target) {
    for (Update* u : updates_) {
        if (!u->dead && u->target == target) {
            u->dead = true;
            needsPurge_ = true;
        }
    }
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.hasUpdate = false;
    if (!inUpdate_) purge();
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
    for (const Update* u : updates_)
        if (!u->dead && u->target == target) return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
    // Mark first, purge once after: a purge inside the loop frees the timers being walked.
    for (Timer* t : timers_) {
        if (t->dead || t->target != target) continue;
        t->dead = true;
        needsPurge_ = true;
        auto it = targets_.find(target);
        if (it != targets_.end()) it->second.timers--;
    }
    unscheduleUpdate(target);
    if (!inUpdate_) purge();
}

void Scheduler::unscheduleAll() {
    for (Timer* t : timers_) t->dead = true;
    for (Update* u : updates_) u->dead = true;
    needsPurge_ = true;
    // With the counts at zero, purge() drops every target entry except the paused ones, whose flag
    // survives.
    for (auto& kv : targets_) {
        kv.second.timers = 0;
        kv.second.hasUpdate = false;
    }
    if (!inUpdate_) purge();
}

void Scheduler::pauseTarget(Ref* target) {
    // Only targets with timers or an update: every node leaving the stage comes here, and a timer
    // made later takes its paused flag from the caller (a node passes "not running").
    auto it = targets_.find(target);
    if (it != targets_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    it->second.paused = false;
    // purge() keeps an entry while it is paused, even with nothing scheduled, so an idle one has
    // to be dropped here on resume.
    if (it->second.timers == 0 && !it->second.hasUpdate) targets_.erase(it);
}

bool Scheduler::isTargetPaused(const Ref* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

void Scheduler::onTargetDestroyed(Ref* target) {
    unscheduleAllForTarget(target);
    // Erased explicitly because purge() keeps paused entries, and a stale one would pass its
    // paused flag to a later object allocated at the same address.
    targets_.erase(target);
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    // Timers killed during a step are still in the list until the purge, hence the test.
    for (const Timer* t : timers_) n += !t->dead;
    return n;
}

void Scheduler::purge() {
    if (!needsPurge_) return;
    needsPurge_ = false;
    // The predicate frees the record as it reports it. This works because remove_if tests each
    // element exactly once, and erase then drops the leftover slots without reading them.
    auto deadTimer = [](Timer* t) {
        if (!t->dead) return false;
        delete t;
        return true;
    };
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), deadTimer), timers_.end());
    auto deadUpdate = [](Update* u) {
        if (!u->dead) return false;
        delete u;
        return true;
    };
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(), deadUpdate), updates_.end());
    for (auto it = targets_.begin(); it != targets_.end();) {
        if (it->second.timers <= 0 && !it->second.hasUpdate && !it->second.paused) it = targets_.erase(it);
        else ++it;
    }
}

void Scheduler::update(float dtIn) {
    const double dt = static_cast<double>(dtIn) * timeScale_;
    clock_ += dt;
    // A callback may call update() again. Only the outermost call clears the flag and purges;
    // otherwise the inner one would free records that the outer loops still point to.
    const bool outer = !inUpdate_;
    inUpdate_ = true;

    // Snapshots: what is added during this step first runs in the next one.
    const size_t updateCount = updates_.size();
    std::vector<Update*> updates(updates_.begin(), updates_.begin() + static_cast<long>(updateCount));
    for (Update* u : updates) {
        if (u->dead || isTargetPaused(u->target)) continue;
        auto cb = u->callback; // the update may unschedule itself
        RefPtr<Ref> keep(u->target); // or remove its own node
        cb(static_cast<float>(dt));
    }

    std::vector<Timer*> timers(timers_.begin(), timers_.end());
    for (Timer* t : timers) {
        // Skipping before the time is added freezes a paused timer: it resumes with the elapsed
        // time it had.
        if (t->dead || isTargetPaused(t->target)) continue;
        t->elapsed += dt;
        bool fire = false;
        if (t->useDelay) {
            // The delay replaces the interval for the first run only. With delay 1, interval 0.5
            // and steps of 0.25, the timer fires on step 4 and then on every second step.
            if (t->elapsed + kEpsilon >= t->delay) {
                fire = true;
                t->useDelay = false;
            }
        } else if (t->elapsed + kEpsilon >= t->interval) {
            fire = true;
        }
        if (!fire) continue;
        const float elapsed = static_cast<float>(t->elapsed);
        // The remainder is not carried over and missed runs are not made up: an interval of 0.1
        // with a step of 0.35 fires once, and the callback receives 0.35.
        t->elapsed = 0;
        t->timesExecuted++;
        // repeat counts the runs after the first, so the comparison is strict: with repeat 2 the
        // third run (3 > 2) is the last, and with repeat 0 the first one is.
        const bool last = !t->runForever && t->timesExecuted > t->repeat;
        Ref* target = t->target;
        RefPtr<Ref> keep(target); // the callback may remove its own node
        if (last) killTimer(*t); // before the call, so the callback may schedule itself anew
        if (t->selector) {
            (target->*(t->selector))(elapsed);
        } else {
            auto cb = t->callback;
            cb(elapsed);
        }
    }

    // Still inside the step, so timers that the posted work removes are only marked and go in the
    // purge below.
    runPendingMainThreadFunctions();

    if (outer) {
        inUpdate_ = false;
        purge();
    }
}

void Scheduler::runPendingMainThreadFunctions() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(queueMu_);
        // Taking the whole queue under the lock and running it after the lock is released lets a
        // function post more work without deadlocking. What it posts waits for the next drain.
        work.swap(queue_);
    }
    for (auto& fn : work) fn();
}

void Scheduler::discardPendingMainThreadFunctions() {
    // Declared before the lock so that it is destroyed after the unlock: destructors of captured
    // objects then run without the mutex held.
    std::deque<std::function<void()>> work;
    std::lock_guard<std::mutex> lock(queueMu_);
    work.swap(queue_);
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMu_);
    queue_.push_back(std::move(fn));
}

size_t Scheduler::pendingMainThreadFunctions() const {
    std::lock_guard<std::mutex> lock(queueMu_);
    return queue_.size();
}

} // namespace eng
