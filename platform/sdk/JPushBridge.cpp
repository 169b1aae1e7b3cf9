/*
 * Keeps a process-wide record of push start-up: init and setDebugMode each set a flag and append
 * their name, and the queries read it back, all under one mutex. No push service is contacted, and
 * the two calls may come in either order.
 */
#include "platform/sdk/JPushBridge.h"

#include <mutex>

namespace sdk {
namespace {
struct State {
    std::mutex mu;
    bool initialised = false;
    bool debug = false;
    std::vector<std::string> calls;
};
State& state() {
    static State s;
    return s;
}
} // namespace

void JPushBridge::init() {
    std::lock_guard<std::mutex> lock(state().mu);
    state().initialised = true;
    state().calls.push_back("init");
}
void JPushBridge::setDebugMode(bool on) {
    std::lock_guard<std::mutex> lock(state().mu);
    state().debug = on;
    state().calls.push_back("setDebugMode");
}
bool JPushBridge::isInitialised() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().initialised;
}
bool JPushBridge::isDebugMode() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().debug;
}
std::vector<std::string> JPushBridge::calls() {
    std::lock_guard<std::mutex> lock(state().mu);
    return state().calls;
}
// Clears both flags and the list under one lock, so no reader runs between the steps.
void JPushBridge::reset() {
    std::lock_guard<std::mutex> lock(state().mu);
    state().initialised = false;
    state().debug = false;
    state().calls.clear();
}

} // namespace sdk
