// The sensitive-word filter over a small list of our own and over the shipped list: characters of
// every UTF-8 length, overlapping words, adjacent words, stray bytes and a missing list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/base/FileUtils.h"
#include "ui/Filter.h"

namespace {

class FilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("vesk_filter_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        list_ = (dir_ / "words.xml").string();
        // 甲乙 and 甲乙丙丁 overlap; é (two bytes) and 😀 (four bytes) have other lengths than 3.
        std::ofstream(list_) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<list><g><word>甲乙</word><word>甲乙丙丁</word><word>坏蛋</word></g>"
                                "<other><word>abc</word><word>😀</word><word>ñé</word><word></word>"
                                "<nested><word>深层</word></nested><note>注释</note></other></list>";
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path dir_;
    std::string list_;
};

TEST_F(FilterTest, CensorsTheLongestListedWordAtEachPlace) {
    Filter filter;
    ASSERT_TRUE(filter.load(list_));
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"甲乙戊", "**戊"},
        {"甲乙丙戊", "**丙戊"},      // the longer word breaks off: the shorter one still counts
        {"甲乙丙丁戊", "****戊"},
        {"他是坏蛋啊", "他是**啊"},
        {"坏蛋坏蛋x", "****x"},      // adjacent words, each its own stars
        {"甲乙坏蛋", "****"},
        {"é坏蛋", "é**"},            // a two-byte character before the word
        {"😀坏蛋", "***"},           // the four-byte character is listed too
        {"a😀b", "a*b"},
        {"xñéx", "x**x"},
        {"xabcx", "x***x"},          // ASCII words are found at any place
        {"ab c", "ab c"},
        {"a*b", "a*b"},              // a typed star stays
        {"", ""},
        {"\xff坏蛋", "\xff**"},      // a stray byte is stepped over alone
        {"坏\xe8", "坏\xe8"},        // a character cut off at the end
        {"\xe5\x9d", "\xe5\x9d"},
        {"深层注释", "深层注释"},    // only words one level below a child of the root count
        {"甲", "甲"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        filter.censor(text);
        EXPECT_EQ(text, c.expected) << "text: " << c.text;
    }
}

TEST_F(FilterTest, AMissingOrBrokenListLoadsNothingAndCensorsNothing) {
    std::ofstream(dir_ / "broken.xml") << "<list><g><word>坏蛋</word>";
    for (const std::string& file : {(dir_ / "missing.xml").string(), (dir_ / "broken.xml").string()}) {
        Filter filter;
        EXPECT_FALSE(filter.load(file)) << file;
        EXPECT_FALSE(filter.isLoaded);
        std::string text = "坏蛋";
        filter.censor(text);
        EXPECT_EQ(text, "坏蛋");
    }
}

TEST_F(FilterTest, WordFilterRemovesSpacesAndAmpersandsAndUsesTheShippedList) {
    eng::FileUtils::getInstance()->setSearchPaths({(std::filesystem::current_path() / "Resources").string() + "/"});
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"你 好&世界", "你好世界"},
        {"我用 外挂&刷金币", "我用*****"},
        {"外挂软体", "**软体"},       // 外挂 and 外挂软件 are both listed
        {"外挂软件", "****"},
        {"  ", ""},
        {"张三*", "张三*"},
    };
    for (const Case& c : cases) EXPECT_EQ(Filter::wordFilter(c.text), c.expected) << "text: " << c.text;
    eng::FileUtils::getInstance()->setSearchPaths({});
}

} // namespace
