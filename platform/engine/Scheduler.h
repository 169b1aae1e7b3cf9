#pragma once
// Timers on the virtual clock. The director steps the scheduler once per frame with the frame's delta.
//
// Order inside one step: per-frame updates by priority (lower first, then in the order they were scheduled),
// then interval timers in the order they were created, then the work other threads posted to the
// main-thread queue. A timer made during a step first runs in the next step, so a one-shot with delay 0
// means "next frame". Targets are not retained; a target that is destroyed loses its timers.
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Ref.h"

namespace eng {

constexpr unsigned kRepeatForever = std::numeric_limits<unsigned>::max() - 1;

class Scheduler {
public:
    static Scheduler* getInstance();

    void update(float dt);

    // Member timer. Scheduling the same target and selector again only sets its interval.
    // repeat: extra runs after the first (kRepeatForever for endless); delay: before the first run.
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay, bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
        schedule(selector, target, interval, kRepeatForever, 0.f, paused);
    }
    // Function timer named by key (unique per target).
    void schedule(std::function<void(float)> callback, Ref* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(std::function<void(float)> callback, Ref* target, float interval, bool paused,
                  const std::string& key) {
        schedule(std::move(callback), target, interval, kRepeatForever, 0.f, paused, key);
    }
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    void unschedule(const std::string& key, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;
    bool isScheduled(const std::string& key, const Ref* target) const;

    // Per-frame update calling target->update(dt); lower priority values run first.
    void scheduleUpdate(Ref* target, int priority, bool paused, std::function<void(float)> callback);
    // The same for any object with `void update(float)`.
    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(target, priority, paused, [target](float dt) { target->update(dt); });
    }
    void unscheduleUpdate(Ref* target);
    bool isUpdateScheduled(const Ref* target) const;

    void unscheduleAllForTarget(Ref* target);
    void unscheduleAll();

    void pauseTarget(Ref* target);
    void resumeTarget(Ref* target);
    bool isTargetPaused(const Ref* target) const;

    // Thread-safe: runs `fn` on the main thread at the end of the next step.
    void performFunctionInMainThread(std::function<void()> fn);
    size_t pendingMainThreadFunctions() const;
    // Runs what other threads posted so far without stepping any timer (tests waiting for a worker).
    void runPendingMainThreadFunctions();
    // Forgets the posted work (engine reset: its callers are gone).
    void discardPendingMainThreadFunctions();

    float getTimeScale() const { return timeScale_; }
    void setTimeScale(float s) { timeScale_ = s; }
    // Virtual seconds stepped so far.
    double getElapsedTime() const { return clock_; }
    // Back to time 0 and normal speed (engine reset).
    void resetClock() {
        clock_ = 0;
        timeScale_ = 1.f;
    }
    size_t timerCount() const;

    // Called by Ref's destructor for objects that were targets.
    void onTargetDestroyed(Ref* target);

private:
    Scheduler() = default;

    struct Timer {
        Ref* target = nullptr;
        SEL_SCHEDULE selector = nullptr;
        std::function<void(float)> callback;
        std::string key;
        double interval = 0;
        double elapsed = 0;
        double delay = 0;
        bool useDelay = false;
        unsigned repeat = 0;
        unsigned timesExecuted = 0;
        bool runForever = false;
        bool dead = false;
        uint64_t order = 0;
    };
    struct Update {
        Ref* target = nullptr;
        int priority = 0;
        std::function<void(float)> callback;
        bool dead = false;
        uint64_t order = 0;
    };
    struct TargetState {
        bool paused = false;
        int timers = 0;
        bool hasUpdate = false;
    };

    Timer* findTimer(const Ref* target, SEL_SCHEDULE selector, const std::string* key);
    const Timer* findTimer(const Ref* target, SEL_SCHEDULE selector, const std::string* key) const;
    void addTimer(Timer t, bool paused);
    void killTimer(Timer& t);
    void purge();

    std::vector<Timer*> timers_;   // creation order
    std::vector<Update*> updates_; // priority order
    std::unordered_map<const Ref*, TargetState> targets_;
    uint64_t nextOrder_ = 0;
    bool inUpdate_ = false;
    bool needsPurge_ = false;
    float timeScale_ = 1.f;
    double clock_ = 0;

    mutable std::mutex queueMu_;
    std::deque<std::function<void()>> queue_;
};

} // namespace eng
