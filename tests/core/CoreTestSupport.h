/*
 * Gives the core tests files to load and a known starting state. A test builds a ResourceDir,
 * writes files into it and loads them by relative name through FileUtils, whose search path points
 * at that folder until the destructor empties it and deletes the files. Fixtures call
 * resetCoreState before and after each test, because the objects it resets are shared by the whole
 * process.
 */
#pragma once
// A temporary resource folder for catalogue and string-table fixtures, and a clean cache/profile.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/BuildSettings.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"

class ResourceDir {
public:
    ResourceDir() {
        // The process id and this counter together keep folder names apart between parallel runs
        // and between tests in one process.
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("vesk-core-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
        eng::FileUtils::getInstance()->setSearchPaths({path_.string()});
    }
    ~ResourceDir() {
        eng::FileUtils::getInstance()->setSearchPaths({});
        std::filesystem::remove_all(path_);
    }
    void write(const std::string& rel, const std::string& data) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << data;
        // Lets a file rewritten in the middle of a test be seen by the next load.
        eng::FileUtils::getInstance()->purgeCache();
    }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Everything process-wide back to its start.
inline void resetCoreState() {
    DataCacheManager::getInstance()->resetForTests();
    UserInfo::getInstance()->reset();
    BuildSettings::getInstance()->clear();
    globalString.clear();
    g_serverTime_sec = 0;
    g_currentSelectedCity.reset();
}

inline std::string plistOf(std::initializer_list<std::pair<const char*, const char*>> entries) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n";
    // Keys and texts go in unescaped, so they must not contain & or <.
    for (const auto& e : entries) s += std::string("<key>") + e.first + "</key><string>" + e.second + "</string>\n";
    return s + "</dict></plist>\n";
}
