/*
 * Resolves names to files on disk and reads or writes their contents. Relative names are tried in
 * each search folder in order, then in the working folder, and hits in a search folder are cached
 * until the paths change or the cache is purged. Reading goes through that lookup, and the plist
 * readers build on the plain file read, so a missing file ends as an empty result and not as an
 * exception. Writing skips the lookup and takes the path as given. One mutex guards the folders
 * and the cache; it is not recursive, so code holding it must not call another method that locks.
 */
#include "platform/base/FileUtils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Log.h"
#include "platform/base/Plist.h"

namespace eng {

namespace fs = std::filesystem;

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

FileUtils::FileUtils() {
    const char* tmp = std::getenv("TMPDIR");
    // A default that works before setWritablePath is called; an empty TMPDIR counts as unset.
    writablePath_ = withSlash(std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-writable");
}

// Folders are stored ready for a file name to be appended: "data" becomes "data/". An empty name
// stays empty, since a slash would turn it into the root folder.
std::string FileUtils::withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mu_);
    searchPaths_.clear();
    for (const auto& p : paths) searchPaths_.push_back(withSlash(p));
    fullPathCache_.clear();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mu_);
    std::string p = withSlash(path);
    // A folder already listed keeps its place, even when front is asked for.
    for (const auto& e : searchPaths_)
        if (e == p) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
    // A new folder in front can change the answer for a cached name: "a.png" found in "x/" must
    // now give "y/a.png" if "y/" holds one too.
    fullPathCache_.clear();
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mu_);
    return searchPaths_;
}

// stat follows symbolic links, so a link to a file counts, while folders and devices do not.
static bool isRegularFile(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (name[0] == '/') return isRegularFile(name) ? name : "";
    std::lock_guard<std::mutex> lock(mu_);
    auto it = fullPathCache_.find(name);
    // A hit is returned without looking at the disk again, so purgeCache is needed after files
    // move between folders. Misses are not stored, and a file created later is found.
    if (it != fullPathCache_.end()) return it->second;
    for (const auto& dir : searchPaths_) {
        std::string p = dir + name;
        if (isRegularFile(p)) {
            fullPathCache_[name] = p;
            return p;
        }
    }
    if (isRegularFile(name)) return name;  // relative to the working folder
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& name) const {
    std::error_code ec;
    if (!name.empty() && name[0] == '/') return fs::is_directory(name, ec);
    // Iterates over a copy of the list, so the lock is not held during the disk checks.
    for (const auto& dir : getSearchPaths())
        if (fs::is_directory(dir + name, ec)) return true;
    return fs::is_directory(name, ec);
}

std::string FileUtils::getDataFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    // Missing, unreadable and empty files all give "", so a caller that must tell them apart asks
    // isFileExist.
    if (path.empty()) return "";
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    std::error_code ec;
    fs::path p(fullPath);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // Write beside and rename, so that a crash never leaves half a file.
    std::string tmp = fullPath + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            log("FileUtils: cannot write %s", fullPath.c_str());
            return false;
        }
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) {
            log("FileUtils: write failed %s", fullPath.c_str());
            return false;
        }
    }
    // The inner block has closed the stream by now, so the data has left its buffer before the
    // file takes its final name.
    fs::rename(tmp, fullPath, ec);
    if (ec) {
        log("FileUtils: rename failed %s: %s", fullPath.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mu_);
    std::error_code ec;
    // The folder is created again on each call, in case it was removed while running.
    fs::create_directories(writablePath_, ec);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& dir) {
    std::lock_guard<std::mutex> lock(mu_);
    // Made absolute now, so a later change of working folder does not move it.
    writablePath_ = withSlash(fs::absolute(dir).string());
    std::error_code ec;
    fs::create_directories(writablePath_, ec);
}

// Reads a plist whose root must be of one kind; anything else is logged and gives nothing.
static bool readPlistRoot(const FileUtils& fu, const std::string& name, Variant::Type want, Variant& out) {
    std::string data = fu.getDataFromFile(name);
    if (data.empty()) {
        log("FileUtils: plist %s not found or empty", name.c_str());
        return false;
    }
    std::string err;
    if (!parsePlist(data, out, &err)) {
        log("FileUtils: plist %s malformed: %s", name.c_str(), err.c_str());
        return false;
    }
    // Here out already holds the wrong kind of value; the callers drop it and return an empty
    // container.
    if (out.getType() != want) {
        log("FileUtils: plist %s is not %s", name.c_str(), want == Variant::Type::MAP ? "a dict" : "an array");
        return false;
    }
    return true;
}

VariantMap FileUtils::getValueMapFromFile(const std::string& name) const {
    Variant v;
    if (!readPlistRoot(*this, name, Variant::Type::MAP, v)) return {};
    return std::move(v.map());
}

VariantList FileUtils::getValueVectorFromFile(const std::string& name) const {
    Variant v;
    if (!readPlistRoot(*this, name, Variant::Type::VECTOR, v)) return {};
    return std::move(v.list());
}

void FileUtils::purgeCache() {
    std::lock_guard<std::mutex> lock(mu_);
    fullPathCache_.clear();
}

} // namespace eng
