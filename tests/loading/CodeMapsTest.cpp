// The code-to-text maps: their order and contents from the shipped string table, keys missing
// from the main table, and a second fill.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "platform/base/FileUtils.h"
#include "platform/testing/TestDriver.h"

namespace {

std::vector<int> codes(const CodeMap& m) {
    std::vector<int> out;
    for (const auto& e : m) out.push_back(e.first);
    return out;
}

class CodeMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::FileUtils::getInstance()->setSearchPaths({(std::filesystem::current_path() / "Resources").string()});
        eng::FileUtils::getInstance()->purgeCache();
        clearMaps();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
    }
    void TearDown() override { clearMaps(); }
    static void clearMaps() {
        for (CodeMap* m : {&g_countryStrMap, &g_countryJobEnumMap, &g_rankMap, &g_swordmanStrategyMap,
                           &g_swordmanStatusMap, &g_buildingTypeMap})
            m->clear();
    }
    eng::TestDriver driver;
};

TEST_F(CodeMapsTest, ShippedTableFillsAllMapsInCodeOrder) {
    EXPECT_EQ(g_fillCodeMaps(), 0);
    EXPECT_EQ(codes(g_rankMap), (std::vector<int>{5, 10, 20, 23, 27, 30, 40, 50, 60, 65, 70}));
    EXPECT_EQ(codes(g_countryStrMap), (std::vector<int>{0, 1, 3, 5, 6, 7, 8}));
    EXPECT_EQ(codes(g_countryJobEnumMap), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(codes(g_swordmanStrategyMap), (std::vector<int>{10, 20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(codes(g_swordmanStatusMap), (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(codes(g_buildingTypeMap), (std::vector<int>{10, 20, 30, 40, 50, 60}));
    // Values are the texts, not the keys.
    EXPECT_EQ(g_rankMap.at(65), g_getText("bm_guowang"));
    EXPECT_EQ(g_swordmanStatusMap.at(50), g_getText("bm_zhenwang"));
    EXPECT_EQ(g_countryStrMap.at(3), g_getText("country_you"));
    EXPECT_NE(g_countryStrMap.at(3), "country_you");
    // A code a map lacks reads as empty and is not added.
    EXPECT_EQ(g_codeText(g_countryStrMap, 2), "");
    EXPECT_EQ(g_countryStrMap.count(2), 0u);
}

TEST_F(CodeMapsTest, MainTableOnlyAndSecondFillChangesNothing) {
    // A fallback table that has both keys is not consulted.
    const std::string dir = driver.writablePath() + "fallback/";
    std::filesystem::create_directories(dir + "new/text");
    eng::FileUtils::getInstance()->writeStringToFile(
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>bm_gong</key><string>FallbackDuke</string>"
        "<key>bm_huangdi</key><string>FallbackEmperor</string></dict></plist>",
        dir + "new/text/string_cn_2.plist");
    eng::FileUtils::getInstance()->addSearchPath(dir, true);
    globalString.erase("bm_gong");
    ASSERT_EQ(g_getText("bm_gong"), "FallbackDuke");
    globalString["bm_huangdi"] = "Emperor";
    EXPECT_EQ(g_fillCodeMaps(), 1);
    EXPECT_EQ(g_rankMap.count(60), 0u);
    EXPECT_EQ(g_rankMap.at(70), "Emperor");
    EXPECT_EQ(g_rankMap.size(), 10u);

    // A second fill keeps every text that is there and only adds what was missing.
    globalString["bm_huangdi"] = "Other";
    globalString["bm_gong"] = "Duke";
    EXPECT_EQ(g_fillCodeMaps(), 0);
    EXPECT_EQ(g_rankMap.at(70), "Emperor");
    EXPECT_EQ(g_rankMap.at(60), "Duke");
    EXPECT_EQ(g_rankMap.size(), 11u);
}

TEST_F(CodeMapsTest, EmptyTableFillsNothingAndDoesNotFail) {
    globalString.clear();
    EXPECT_EQ(g_fillCodeMaps(), 45);
    EXPECT_TRUE(g_rankMap.empty());
    EXPECT_TRUE(g_countryStrMap.empty());
}

}  // namespace
