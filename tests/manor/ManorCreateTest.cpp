// Founding a manor as a player does it from the fief's ring: the counts and the cost, the order and
// the entry into the new manor a quarter second later, an error reply, the two doors, and the
// guide step "JZJZ".
#include "ManorTestSupport.h"
#include "tests/support/common/GuideHole.h"

#include <climits>

#include "manor/ManorCreate.h"
#include "manor/ManorMigrate.h"
#include "manor/ReBuildManor.h"
#include "ui/ClippingGuide.h"

using namespace manor_test;

namespace {

constexpr int kNewManor = 777;
constexpr int kOtherCity = 22002;  // country 7, no manor of the player's

class ManorCreateTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        UserInfo* u = UserInfo::getInstance();
        u->fresh_code.clear();
        u->createiveS = 2;
        u->copper = 5000;
        g_currentSelectedCity.setId(kOtherCity);
    }
    ManorCreate* open() {
        runMainScene();
        ManorCreate* s = ManorCreate::create();
        scene()->addChild(s, 107);
        driver.frame();
        return s;
    }
    void ownManors(int n) {
        cache()->manorList.clear();
        for (int i = 0; i < n; ++i) {
            auto m = std::make_shared<Manor>();
            m->id = 600 + i;
            m->city_id = 20020;
            cache()->manorList.push_back(m);
        }
    }
};

TEST_F(ManorCreateTest, CountsAndCostFollowTheManorsOwned) {
    struct Case {
        int owned, level;
        const char *left, *copper;
    };
    const Case cases[] = {{0, 2, "3", "0"}, {1, 2, "2", "1000"}, {3, 2, "0", "3000"}, {4, 1, "-2", "4000"},
                          {0, INT_MAX, "2147483647", "0"}};  // the count left stops at the end of the range
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owned);
        ownManors(c.owned);
        UserInfo::getInstance()->createiveS = c.level;
        ManorCreate* s = open();
        EXPECT_EQ(s->manorNumText->getString(), std::to_string(c.owned));
        EXPECT_EQ(s->createNumText->getString(), c.left);
        EXPECT_EQ(s->copperText->getString(), c.copper);
        EXPECT_FLOAT_EQ(s->copperText->getFontSize(), 28);
        // The rebuild count keeps the layout's text, in the size of the three counts above it.
        EXPECT_FLOAT_EQ(s->rebuildNumText->getFontSize(), 28);
        EXPECT_EQ(GuideStep::code(), "");
        EXPECT_EQ(s->getChildByTag(ManorCreate::kGuideTag), nullptr);
    }
}

TEST_F(ManorCreateTest, ASuccessConsumesTheShownCopperAndEntersTheNewManorLater) {
    ownManors(1);
    answer("manor.create", [](sfs::SFSObjectPtr& p) { p->putInt("id", kNewManor); });
    ManorCreate* s = open();
    ASSERT_TRUE(driver.tapWidget(s->createButton));
    ASSERT_TRUE(roundTrip("manor.create"));
    EXPECT_EQ(requests("manor.create")[0]->getInt("city_id"), kOtherCity);
    ManorPtr created = cache()->getManorById(kNewManor);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->city_id, kOtherCity);
    EXPECT_EQ(UserInfo::getInstance()->copper, 4000);
    // Still the inner city's scene until a quarter second has passed.
    driver.advance(0.2);
    EXPECT_EQ(layer(), nullptr);
    answerInfo({});
    driver.advance(0.1);
    driver.frame();
    ASSERT_NE(layer(), nullptr);
    EXPECT_EQ(layer()->manorId, kNewManor);
}

TEST_F(ManorCreateTest, AnErrorReplyLeavesThePopUpAndTheCacheAsTheyWere) {
    answer("manor.create", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no room"); });
    ManorCreate* s = open();
    const size_t manors = cache()->manorList.size();
    ASSERT_TRUE(driver.tapWidget(s->createButton));
    ASSERT_TRUE(roundTrip("manor.create"));
    EXPECT_EQ(popupText(), "no room");
    driver.advance(1.0);
    EXPECT_EQ(cache()->manorList.size(), manors);
    EXPECT_EQ(UserInfo::getInstance()->copper, 5000);
    EXPECT_TRUE(onStage(s));
}

TEST_F(ManorCreateTest, TheDoorsOpenAboveThePopUpWhichStays) {
    answer("manor.normal", nullptr);
    answer("manor.destoried", nullptr);
    ManorCreate* s = open();
    std::vector<std::string> doors;
    // Each door's screen covers the pop-up and asks for its list; it is taken away before the next
    // door is tried.
    const std::pair<eng::ui::Button*, const char*> doorsAndLists[] = {{s->migrateButton, "manor.normal"},
                                                                      {s->rebuildButton, "manor.destoried"}};
    for (const auto& [door, list] : doorsAndLists) {
        ASSERT_TRUE(driver.tapWidget(door));
        ASSERT_TRUE(roundTrip(list));
        for (eng::Node* n : std::vector<eng::Node*>(scene()->getChildren())) {
            if (n->getLocalZOrder() != ManorCreate::kDoorZOrder) continue;
            for (eng::Node* c : n->getChildren()) doors.push_back(c->getTypeName());
            n->removeFromParent();
        }
    }
    EXPECT_EQ(doors, (std::vector<std::string>{"ManorMigrate", "ReBuildManor"}));
    EXPECT_TRUE(onStage(s));
}

TEST_F(ManorCreateTest, TheGuidesHoleSendsTheOrderAsTheButtonDoes) {
    UserInfo::getInstance()->fresh_code = "JZJZ";
    answer("manor.create", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    ManorCreate* s = open();
    auto* g = dynamic_cast<ClippingGuide*>(s->getChildByTag(ManorCreate::kGuideTag));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->step, ManorCreate::kCreateTag);
    EXPECT_EQ(g->getLocalZOrder(), 500);
    EXPECT_TRUE(testsupport::holeOn(g, s->createButton));
    driver.tapAt(g->guidePoint);
    ASSERT_TRUE(roundTrip("manor.create"));
    EXPECT_EQ(requests("manor.create")[0]->getInt("city_id"), kOtherCity);
    EXPECT_EQ(s->getChildByTag(ManorCreate::kGuideTag), nullptr);
}

}  // namespace
