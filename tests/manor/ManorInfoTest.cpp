// The manor information as a player opens it over the manor scene: outputs with the city's order
// and additions, the timed props' bonus, the soldiers in stock, the two countdowns, and the manor
// taken away while the screen is open.
#include "ManorTestSupport.h"

#include <climits>
#include <algorithm>

#include "core/Formulas.h"
#include "manor/BuildingType.h"
#include "manor/ManorInfoLayer.h"

using namespace manor_test;

namespace {

TEST(ManorInfoFormulas, OrderAndAdditionFactors) {
    struct Case {
        int sum, safe, addition, output;
    };
    const Case cases[] = {
        {250, 5500, 10, 288},  // (5 + 100) / 100 * 110 / 100 = 1.155
        {100, 999, 0, 100},    // below 1000 the order adds nothing
        {100, 1999, 0, 101},
        {0, 9000, 50, 0},
        {100, 0, -100, 0},
        {100, 0, INT_MAX, INT_MAX}, // replies at the edge: the factors are taken wide
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {100, 0, INT_MIN, -2147483548},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ManorInfoLayer::outputWith(c.sum, c.safe, c.addition), c.output) << c.sum << " " << c.safe;
    EXPECT_EQ(ManorInfoLayer::bonusText(288, true), "+86");
    EXPECT_EQ(ManorInfoLayer::bonusText(3, true), "+0");
    EXPECT_EQ(ManorInfoLayer::bonusText(288, false), "");
}

class ManorInfoTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        CityPtr city = g_currentSelectedCity.get();
        city->safe = 5500;
        city->resource_addition = 10;
        city->copper_addition = 20;
        city->recru_addition = 30;
        UserInfo* u = UserInfo::getInstance();
        u->xzfn = std::make_shared<PropertyUsed>();
        u->kmzs = u->tjtz = u->cygj = u->zbmm = nullptr;
        for (int t = 1; t <= 9; ++t) picture("new/city_in/soilder" + std::to_string(t) + ".png", 80, 80);
    }
    void TearDown() override {
        UserInfo::getInstance()->xzfn = nullptr;
        ManorTest::TearDown();
    }
    ManorInfoLayer* open() {
        answerInfo({{1, 30, 3}, {2, 30, 5}, {3, 30, 0}, {4, 40, 2}, {5, 50, 1}}, {{4, 300}, {2, 20}, {12, 5}});
        openManor();
        EXPECT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(layer()->root->getChildByTag(ManorLayer2::kInfoTag))));
        driver.frame();
        for (eng::Node* n : scene()->getChildren())
            if (auto* s = dynamic_cast<ManorInfoLayer*>(n)) return s;
        return nullptr;
    }
    static std::string shown(ManorInfoLayer* s, const char* name) {
        auto* t = eng::ui::seekWidgetByName<eng::ui::Text>(s->frame, name);
        return t ? t->getString() : "<none>";
    }
    static bool visible(ManorInfoLayer* s, const char* name) {
        auto* t = eng::ui::seekWidgetByName<eng::ui::Text>(s->frame, name);
        return t && t->isVisible();
    }
};

TEST_F(ManorInfoTest, FillsTheOutputsBonusesAndStockOnce) {
    ManorInfoLayer* s = open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->manorId, kManor);
    EXPECT_EQ(shown(s, "txtName"), "Pine Hill");
    // The busy count the "manor.info" reply brought.
    EXPECT_EQ(shown(s, "txtQueue"), g_formatString("2/%d", {manor()->getMaxBulidNum()}));
    EXPECT_EQ(shown(s, "txtResources"), "+10");
    EXPECT_EQ(shown(s, "txtCopper"), "+20");
    EXPECT_EQ(shown(s, "txtArmy"), "+30");
    // Order 5500 gives the factor 1.05. Food: the farms of level 3 and 5 give 68 + 126 = 194 (the
    // farm of level 0 adds nothing), times 1.05 x 1.10 = 224.07; the food prop adds 224 x 0.3.
    EXPECT_EQ(shown(s, "txtFood"), "+224");
    EXPECT_EQ(shown(s, "txtFood1"), "+67");
    // No wood or iron place: +0, and no prop: no bonus.
    EXPECT_EQ(shown(s, "txtWood"), "+0");
    EXPECT_EQ(shown(s, "txtWood1"), "");
    EXPECT_EQ(shown(s, "txtIron"), "+0");
    // Houses of level 2: 42 x 1.05 x 1.20 = 52.92; barracks of level 1: 45 x 1.05 x 1.30 = 61.425.
    EXPECT_EQ(shown(s, "txtCoin"), "+52");
    EXPECT_EQ(shown(s, "txtRcruit"), "+61");
    // Soldiers of types with a place only.
    for (int type : {2, 4}) {
        eng::Node* image = s->frame->getChildByName("soldier" + std::to_string(type));
        ASSERT_NE(image, nullptr) << type;
        EXPECT_EQ(image->getPosition(),
                  eng::ui::seekWidgetByName(s->frame, "imgSoilder" + std::to_string(type))->getPosition());
    }
    EXPECT_EQ(s->frame->getChildByName("soldier12"), nullptr);
}

TEST_F(ManorInfoTest, CountdownsShowWhileRunningAndTheScreenClosesWithItsManor) {
    manor()->auto_build_end = kNow + 65;
    manor()->prop = nullptr;
    ManorInfoLayer* s = open();
    ASSERT_NE(s, nullptr);
    eng::RefPtr<ManorInfoLayer> keep(s);
    EXPECT_TRUE(visible(s, "txtAutoEnd"));
    EXPECT_EQ(shown(s, "txtAutoEnd"), g_getTimeDiffString(65));
    EXPECT_FALSE(visible(s, "txtLbsName"));
    g_serverTime_sec = kNow + 65;  // the end time reached hides the countdown
    driver.advance(1.0);
    EXPECT_FALSE(visible(s, "txtAutoEnd"));
    EXPECT_FALSE(visible(s, "txtAutoTxt"));
    // The manor leaves the cache (its city lost): the screen goes.
    auto& manors = cache()->manorList;
    manors.erase(std::remove_if(manors.begin(), manors.end(), [](const ManorPtr& m) { return m->id == kManor; }),
                 manors.end());
    driver.advance(1.5);
    EXPECT_FALSE(onStage(s));
}

}  // namespace
