// Rebuilding a destroyed manor in the selected city as the player does it from the manor creation
// pop-up: the rebuild counters, the listed manors with their wrapped building notes, an empty
// list, the choice, and the rebuild that caches the manor and opens its scene.
#include "ManorListsSupport.h"

#include <climits>

#include "manor/ReBuildManor.h"

using namespace manor_test;

namespace {

constexpr int kTarget = 22002;  // "Nan"
constexpr int kRuined = 640;

class ReBuildManorTest : public ManorListsTest {
public:
    void SetUp() override {
        ManorListsTest::SetUp();
        g_currentSelectedCity.setId(kTarget);
    }
    // "manor.destoried" lists these manors, with "rebuild_times" unless it is kAbsent.
    static constexpr int kAbsent = -1;
    void list(std::vector<Entry> manors, int times = kAbsent) {
        answer("manor.destoried", [=](sfs::SFSObjectPtr& p) {
            if (times != kAbsent) p->putInt("rebuild_times", times);
            p->putSFSArray("manor_array", entriesArray(manors));
        });
    }
    static Entry ruined(int id, const std::string& city, const std::string& name, const std::string& info = "") {
        return {{{"cityName", city}, {"name", name}, {"time", "2024-02-02"}, {"building_info", info}}, id};
    }
    ReBuildManor* openRebuild() { return open(ReBuildManor::create(), "manor.destoried"); }
};

TEST_F(ReBuildManorTest, TheCountersFollowTheRebuildsSoFar) {
    struct Case {
        int times;  // -1: not in the reply
        const char *done, *free;
    };
    // The lowest count a reply can hold leaves more than the range: the free count stays at its top.
    const Case cases[] = {{3, "3", "7"},   {12, "12", "0"}, {10, "10", "0"},
                          {0, "0", "10"}, {-1, "0", "0"},  {INT_MIN, "-2147483648", "2147483647"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.times);
        list({}, c.times);
        ReBuildManor* s = openRebuild();
        EXPECT_EQ(s->txtRebulidNum->getString(), c.done);
        EXPECT_EQ(s->txtBefreeNum->getString(), c.free);
        s->removeFromParent();
    }
}

TEST_F(ReBuildManorTest, WithoutADestroyedManorTheButtonOnlyAsksForAChoice) {
    list({}, 1);
    ReBuildManor* s = openRebuild();
    EXPECT_EQ(g_shownRows(s->listView1), 0);
    ASSERT_TRUE(driver.tapWidget(s->btnRebuild));
    driver.frame();
    EXPECT_EQ(popupText(), "请选择要重建的庄园");
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_TRUE(requests("manor.rebuild").empty());
}

TEST_F(ReBuildManorTest, RowsShowTheManorsWithTheirNotesWrappedInTheRow) {
    const std::string note = "农田 5 级，伐木场 3 级，铁矿 2 级，民居 4 级，兵营 1 级，农田 5 级，伐木场 3 级";
    list({ruined(kRuined, "Ye", "Old Mill", note), ruined(1, "Bei", "Ashes")});
    ReBuildManor* s = openRebuild();
    EXPECT_EQ(shownTexts(s->listView1), (std::vector<std::vector<std::string>>{
                                            {"Ye", "Old Mill", "2024-02-02", note},
                                            {"Bei", "Ashes", "2024-02-02", ""}}));
    eng::ui::Widget* row = rowTagged(s->listView1, kRuined);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(ReBuildManor::rowName(row), "Old Mill");
    auto* info = dynamic_cast<eng::ui::Text*>(row->getChildByName(TemplateRows::kMadeName)->getChildren().back());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getContentSize(), eng::Size(row->getContentSize().width - 10, 85));
    EXPECT_GT(info->getLines().size(), 1u);
    for (const std::string& line : info->getLines())
        EXPECT_LE(eng::ui::measureText(line, info->getTextStyle()).width, row->getContentSize().width - 10);
}

TEST_F(ReBuildManorTest, TheManorIsRebuiltInTheSelectedCityAndItsSceneOpens) {
    list({ruined(1, "Bei", "Ashes"), ruined(kRuined, "Ye", "Old Mill")});
    answer("manor.rebuild", nullptr);
    ReBuildManor* s = openRebuild();
    // A manor id of 1 is the rebuild button's tag too: tapping its row chooses it and nothing more.
    ASSERT_TRUE(driver.tapWidget(rowTagged(s->listView1, 1)));
    ASSERT_TRUE(driver.tapWidget(rowTagged(s->listView1, kRuined)));
    driver.frame();
    EXPECT_EQ(shownRows(s->listView1), (std::vector<std::pair<int, bool>>{{1, false}, {kRuined, true}}));
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(driver.tapWidget(s->btnRebuild));
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), "确定要重建庄园 Old Mill 吗？");
    answerInfo({});
    answerWarnBox(true);
    ASSERT_TRUE(pumpUntil([&] { return asked("manor.info") >= 1; }));
    auto sent = requests("manor.rebuild").at(0);
    EXPECT_EQ(sent->getInt("manor_id"), kRuined);
    EXPECT_EQ(sent->getInt("city_id"), kTarget);
    ManorPtr rebuilt = cache()->getManorById(kRuined);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->city_id, kTarget);
    // The manor scene's own request keeps its handler: its reply fills the scene.
    driver.frame();
    ASSERT_NE(layer(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return layer()->placesLoaded; }));
    EXPECT_EQ(layer()->manorId, kRuined);
}

TEST_F(ReBuildManorTest, ARefusedRebuildKeepsTheListAndTheChoice) {
    list({ruined(kRuined, "Ye", "Old Mill")}, 2);
    answer("manor.rebuild", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no gold"); });
    ReBuildManor* s = openRebuild();
    ASSERT_TRUE(driver.tapWidget(rowTagged(s->listView1, kRuined)));
    ASSERT_TRUE(driver.tapWidget(s->btnRebuild));
    driver.frame();
    answerWarnBox(true);
    ASSERT_TRUE(next("manor.rebuild"));
    EXPECT_EQ(popupText(), "no gold");
    EXPECT_EQ(cache()->getManorById(kRuined), nullptr);
    EXPECT_TRUE(onStage(s));
    EXPECT_EQ(shownRows(s->listView1), (std::vector<std::pair<int, bool>>{{kRuined, true}}));
}

TEST_F(ReBuildManorTest, CancellingTheConfirmationSendsNothing) {
    list({ruined(kRuined, "Ye", "Old Mill")});
    ReBuildManor* s = openRebuild();
    ASSERT_TRUE(driver.tapWidget(rowTagged(s->listView1, kRuined)));
    ASSERT_TRUE(driver.tapWidget(s->btnRebuild));
    driver.frame();
    answerWarnBox(false);
    driver.advance(0.5);
    EXPECT_TRUE(requests("manor.rebuild").empty());
}

}  // namespace
