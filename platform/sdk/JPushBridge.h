#pragma once
// The push kit's native bridge. The stand-in only records that it was started and in which mode.
#include <string>
#include <vector>

namespace sdk {

class JPushBridge {
public:
    static void init();
    static void setDebugMode(bool on);

    // ---- stand-in records ----
    static bool isInitialised();
    static bool isDebugMode();
    // Operation names in call order, e.g. "init", "setDebugMode".
    static std::vector<std::string> calls();
    static void reset();
};

} // namespace sdk
