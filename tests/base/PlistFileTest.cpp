/*
 * Checks the plist reader and writer on text in memory, then the FileUtils lookups that load
 * plists from disk. One sample document feeds the reading, the round trip and the file test, so a
 * change to it reaches all of them. The file test points the shared FileUtils at a temporary
 * folder and puts the old search paths back at its end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/base/Plist.h"

using namespace eng;

namespace {
// Holds a value of each kind the reader is asked for, with a dictionary nested in an array and
// text outside ASCII.
const char* kPlist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
  <key>name</key><string>城市</string>
  <key>count</key><integer>278</integer>
  <key>ratio</key><real>0.5</real>
  <key>on</key><true/>
  <key>list</key><array><string>a</string><integer>2</integer><dict><key>k</key><false/></dict></array>
</dict></plist>)";

class TempDir {
public:
    TempDir() {
        // The process id keeps parallel runs apart; two objects in one process would share the
        // folder, and the first to go would delete it.
        path_ = std::filesystem::temp_directory_path() / ("vesk-base-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string write(const std::string& rel, const std::string& data) const {
        auto p = path_ / rel;
        std::filesystem::create_directories(p.parent_path());
        // The unnamed stream closes at the end of this statement, so the data is on disk before
        // the path is returned.
        std::ofstream(p, std::ios::binary) << data;
        return p.string();
    }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};
} // namespace

TEST(Plist, ReadsEveryKind) {
    Variant v;
    std::string err;
    ASSERT_TRUE(parsePlist(kPlist, v, &err)) << err;
    const VariantMap& m = v.asMap();
    EXPECT_EQ(m.at("name").asString(), "城市");
    // The kind is checked by itself because asInt also converts reals and text.
    EXPECT_EQ(m.at("count").getType(), Variant::Type::INTEGER);
    EXPECT_EQ(m.at("count").asInt(), 278);
    EXPECT_EQ(m.at("ratio").asDouble(), 0.5);
    EXPECT_TRUE(m.at("on").asBool());
    ASSERT_EQ(m.at("list").asList().size(), 3u);
    EXPECT_FALSE(m.at("list").asList()[2].asMap().at("k").asBool());
}

TEST(Plist, WriteThenReadIsTheSame) {
    Variant v;
    ASSERT_TRUE(parsePlist(kPlist, v));
    Variant back;
    ASSERT_TRUE(parsePlist(writePlist(v), back));
    EXPECT_EQ(v, back);
}

TEST(Plist, MalformedInputIsAnError) {
    // Covers empty input, a key without a value, a value without a key, an unknown tag, unclosed
    // tags and bytes that are no XML.
    const char* bad[] = {"", "<plist><dict><key>a</key></dict></plist>", "<plist><dict><string>x</string></dict></plist>",
                         "<plist><dict><key>a</key><bogus/></dict></plist>", "<plist><dict>", "\x01\x02garbage"};
    for (const char* b : bad) {
        Variant v;
        std::string err;
        EXPECT_FALSE(parsePlist(b, v, &err)) << b;
        EXPECT_FALSE(err.empty());
    }
}

TEST(FileUtils, SearchPathsOrderAndPlistLoading) {
    TempDir dir;
    dir.write("first/a.txt", "first");
    dir.write("second/a.txt", "second");
    dir.write("second/b.plist", kPlist);
    dir.write("second/broken.plist", "<plist><dict>");
    auto* fu = FileUtils::getInstance();
    // FileUtils is shared by the whole process, so the paths are kept for the last line.
    auto saved = fu->getSearchPaths();
    fu->setSearchPaths({dir.str() + "/first", dir.str() + "/second"});
    // Both folders hold a.txt; the one listed first wins.
    EXPECT_EQ(fu->getStringFromFile("a.txt"), "first");
    EXPECT_TRUE(fu->isFileExist("b.plist"));
    EXPECT_EQ(fu->fullPathForFilename("missing.txt"), "");
    EXPECT_EQ(fu->getValueMapFromFile("b.plist").at("count").asInt(), 278);
    {
        LogCapture logs;
        EXPECT_TRUE(fu->getValueMapFromFile("broken.plist").empty());
        EXPECT_TRUE(fu->getValueMapFromFile("missing.plist").empty());
        // The file parses, but its root is a dictionary, which gives the "not an array" line
        // below.
        EXPECT_TRUE(fu->getValueVectorFromFile("b.plist").empty());
        EXPECT_TRUE(logs.contains("malformed"));
        EXPECT_TRUE(logs.contains("not an array"));
    }
    fu->setWritablePath(dir.str() + "/w");
    std::string target = fu->getWritablePath() + "x/y.txt";
    // The test never makes the folder for y.txt, so the write has to.
    EXPECT_TRUE(fu->writeStringToFile("data", target));
    EXPECT_EQ(fu->getDataFromFile(target), "data");
    fu->setSearchPaths(saved);
}
