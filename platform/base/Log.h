#pragma once
// The debug log: plain lines, no levels.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// nullptr restores writing to stderr. The sink may be called from any thread.
void setLogSink(std::function<void(const std::string&)> sink);

// Collects the log lines written while it lives (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(const std::string& part) const;
    void clear();

private:
    mutable std::mutex mu_;
    std::vector<std::string> lines_;
};

} // namespace eng
