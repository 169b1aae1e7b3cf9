/*
 * Gives the program one shared object for finding application data and for the folder it may write
 * to. Callers set the search folders first and then ask by relative name.
 */
#pragma once
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/Variant.h"

namespace eng {

// Application data lookup over search paths, and the writable folder.
class FileUtils {
public:
    static FileUtils* getInstance();

    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    std::vector<std::string> getSearchPaths() const;

    // Absolute names pass through when they exist; "" when the file is nowhere.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    bool isDirectoryExist(const std::string& name) const;

    std::string getDataFromFile(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const { return getDataFromFile(name); }
    // Takes a full path, not a name to look up; missing parent folders are created. False means
    // the new contents did not get into place.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;

    std::string getWritablePath() const;
    void setWritablePath(const std::string& dir);

    VariantMap getValueMapFromFile(const std::string& name) const;
    VariantList getValueVectorFromFile(const std::string& name) const;

    void purgeCache();

private:
    FileUtils();
    static std::string withSlash(std::string dir);

    // Mutable, like the cache below, because const lookups lock it and store what they find.
    mutable std::mutex mu_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    // Maps a requested name to its resolved path, valid for the current searchPaths_; whatever
    // changes that list must clear it.
    mutable std::unordered_map<std::string, std::string> fullPathCache_;
};

} // namespace eng
