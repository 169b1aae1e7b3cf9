/*
 * Settles where the resources lie, reads single text settings from them, and turns SIGINT and
 * SIGTERM into something a main loop can poll. The StopSignals constructor blocks both signals and
 * wait takes a pending one from the same set, so the constructor has to run first.
 */
#include "tools/devserver/Options.h"

#include <cjson/cJSON.h>
#include <signal.h>
#include <time.h>

#include <filesystem>

#include "tools/devserver/PlainJson.h"

namespace devserver {

std::string findResources(const std::string& given) {
    if (!given.empty()) return given;
    std::error_code ec;
    if (std::filesystem::is_directory("Resources/devserver", ec)) return "Resources";
    return std::string(VESK_SOURCE_DIR) + "/Resources";
}

std::string buildSetting(const std::string& resources, const char* key) {
    std::string text;
    if (!readFile(resources + "/config/build.json", text)) return {};
    cJSON* root = cJSON_ParseWithLength(text.data(), text.size());
    const cJSON* v = root ? cJSON_GetObjectItemCaseSensitive(root, key) : nullptr;
    // cJSON_IsString is false for a null pointer, so broken JSON, an absent key and a value that
    // is not text end alike.
    std::string out = cJSON_IsString(v) ? v->valuestring : "";
    cJSON_Delete(root);
    return out;
}

namespace {
sigset_t stopSet() {
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGINT);
    sigaddset(&s, SIGTERM);
    return s;
}
} // namespace

StopSignals::StopSignals() {
    sigset_t s = stopSet();
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
}

bool StopSignals::wait(std::chrono::milliseconds timeout) {
    sigset_t s = stopSet();
    timespec ts;
    ts.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    // The rest below a second goes to nanoseconds: 1500 ms gives 1 s and 500000000 ns.
    ts.tv_nsec = static_cast<long>(timeout.count() % 1000) * 1000000L;
    return sigtimedwait(&s, nullptr, &ts) > 0;
}

} // namespace devserver
