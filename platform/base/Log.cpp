/*
 * Formats log messages and hands each finished line to one process-wide sink, or to stderr when
 * none is set. A capture object installs itself as that sink and collects lines until it is
 * destroyed.
 */
#include "platform/base/Log.h"

#include <cstdarg>
#include <cstdio>

namespace eng {

namespace {
// Function-local statics are built on first use, so logging works even from the constructors of
// other static objects.
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
} // namespace

void logLine(const std::string& line) {
    std::function<void(const std::string&)> s;
    {
        std::lock_guard<std::mutex> lock(sinkMutex());
        // The sink is copied and called after the lock is released, so it may itself log or
        // replace the sink without a deadlock.
        s = sink();
    }
    if (s) {
        s(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void log(const char* fmt, ...) {
    char stack[1024];
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // The first vsnprintf uses up ap, so a second pass needs its own copy.
    va_copy(ap2, ap);
    int n = std::vsnprintf(stack, sizeof stack, fmt, ap);
    va_end(ap);
    std::string line;
    if (n < 0) {
        line = fmt;
    } else if (static_cast<size_t>(n) < sizeof stack) {
        line.assign(stack, static_cast<size_t>(n));
    } else {
        // A 1500-character message gets 1501 bytes, for the terminating null, and is then cut to
        // 1500.
        line.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(&line[0], line.size(), fmt, ap2);
        line.resize(static_cast<size_t>(n));
    }
    va_end(ap2);
    logLine(line);
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink() = std::move(s);
}

LogCapture::LogCapture() {
    setLogSink([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mu_);
        lines_.push_back(line);
    });
}

// Logging returns to stderr, not to a sink set before the capture.
LogCapture::~LogCapture() { setLogSink(nullptr); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mu_);
    return lines_;
}

bool LogCapture::contains(const std::string& part) const {
    std::lock_guard<std::mutex> lock(mu_);
    for (const auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mu_);
    lines_.clear();
}

} // namespace eng
