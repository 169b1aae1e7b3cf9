#pragma once
// What the two stand-in server programs share: finding the resource folder, reading build
// settings, and waiting for SIGINT/SIGTERM.
#include <chrono>
#include <string>

namespace devserver {

// The given folder, or "Resources" in the working folder, or the source tree's.
std::string findResources(const std::string& given);
// A text setting of <resources>/config/build.json; empty when missing.
std::string buildSetting(const std::string& resources, const char* key);

// Blocks SIGINT and SIGTERM for the whole process (make it before any thread) so that they can
// be taken synchronously.
class StopSignals {
public:
    StopSignals();
    // True once a stop signal has arrived, waiting at most `timeout` for one.
    bool wait(std::chrono::milliseconds timeout);
};

} // namespace devserver
