// Moving a manor into the selected city as the player does it from the manor creation pop-up: the
// listed manors and the price, choosing a row, a manor the cache no longer holds, the move's
// confirmation and its effect on the cache, the silver and the scene.
#include "ManorListsSupport.h"

#include "manor/ManorMigrate.h"

using namespace manor_test;

namespace {

constexpr int kTarget = 22002;  // "Nan", a city of the player's country without their manor
constexpr int kOtherManor = 502;

// The selected city is where the move goes. A test sets the reply with list(), opens the pop-up,
// chooses a row with tapRow() and then taps the confirm button itself.
class ManorMigrateTest : public ManorListsTest {
public:
    void SetUp() override {
        ManorListsTest::SetUp();
        g_currentSelectedCity.setId(kTarget);
        UserInfo::getInstance()->silver = 1000;
        Manor& m = *manor();
        // These three values differ from a plain new manor, so the move test can tell whether the
        // manor was kept or built again from the reply.
        m.recruit = 40;
        m.auto_build_end = kNow + 600;
        m.prop = std::make_shared<PropertyUsed>();
    }
    // "manor.normal" lists these manors, with the price when it is not empty.
    void list(std::vector<Entry> manors, const std::string& price = "") {
        // The captures are copies because the answer is built when the request arrives, after the
        // arguments of list() are gone.
        answer("manor.normal", [=](sfs::SFSObjectPtr& p) {
            if (!price.empty()) p->putUtfString("need_silver", price);
            p->putSFSArray("manor_array", entriesArray(manors));
        });
    }
    static Entry listed(int id, const std::string& city, const std::string& name) {
        return {{{"cityName", city}, {"name", name}}, id};
    }
    ManorMigrate* openMigrate() { return open(ManorMigrate::create(), "manor.normal"); }
    void tapRow(ManorMigrate* s, int id) {
        // Rows are tagged with the manor's id. A failed ASSERT here leaves only this helper, and
        // the calling test goes on.
        eng::ui::Widget* row = rowTagged(s->listView1, id);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(driver.tapWidget(row));
        driver.frame();
    }
};

TEST_F(ManorMigrateTest, ListsTheManorsAndThePrice) {
    struct Case {
        const char* price;  // "" for a reply without it
        const char* shown;
    };
    // A reply without "need_silver" must show the default of 100, and a price that is sent
    // replaces it.
    const Case cases[] = {{"", "100"}, {"250", "250"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        list({listed(kManor, "Jian", "Pine Hill"), listed(kOtherManor, "Luo", "Lake")}, c.price);
        ManorMigrate* s = openMigrate();
        EXPECT_EQ(s->priceText->getString(), c.shown);
        EXPECT_EQ(shownTexts(s->listView1),
                  (std::vector<std::vector<std::string>>{{"Jian", "Pine Hill"}, {"Luo", "Lake"}}));
        // Each pair is a row's tag and whether it shows as selected. No row may be chosen when the
        // list opens.
        EXPECT_EQ(shownRows(s->listView1),
                  (std::vector<std::pair<int, bool>>{{kManor, false}, {kOtherManor, false}}));
        s->removeFromParent();
    }
}

TEST_F(ManorMigrateTest, ARowTappedShowsSelectedAloneAndStaysSoWhenTappedAgain) {
    list({listed(kManor, "Jian", "Pine Hill"), listed(kOtherManor, "Luo", "Lake")});
    ManorMigrate* s = openMigrate();
    struct Step {
        int tap;
        std::vector<std::pair<int, bool>> shown;
    };
    // The steps build on each other: the second must clear the mark of the first, and the third
    // taps the row already chosen, which must not switch it off.
    const Step steps[] = {
        {kOtherManor, {{kManor, false}, {kOtherManor, true}}},
        {kManor, {{kManor, true}, {kOtherManor, false}}},
        {kManor, {{kManor, true}, {kOtherManor, false}}},
    };
    for (const Step& step : steps) {
        tapRow(s, step.tap);
        EXPECT_EQ(shownRows(s->listView1), step.shown);
    }
    EXPECT_EQ(s->rows.selected()->getTag(), kManor);
}

TEST_F(ManorMigrateTest, ConfirmWithoutAChoiceAsksForOne) {
    list({listed(kManor, "Jian", "Pine Hill")});
    ManorMigrate* s = openMigrate();
    ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
    driver.frame();
    EXPECT_EQ(popupText(), "请选择要迁移的庄园");
    // Without a chosen row the question about the move must not open behind the message.
    EXPECT_EQ(warnBox(), nullptr);
}

TEST_F(ManorMigrateTest, AManorNoLongerCachedReloadsTheListFresh) {
    // A manor of id 1 shares its tag with the confirm button: tapping its row only chooses it.
    list({listed(1, "Ye", "Gone"), listed(kManor, "Jian", "Pine Hill")});
    ManorMigrate* s = openMigrate();
    tapRow(s, 1);
    EXPECT_EQ(popupText(), "");
    // Manor 1 is listed by the server but is not in the cache. The second list leaves it out, so
    // the rows checked below can only come from the reload.
    list({listed(kManor, "Jian", "Pine Hill")});
    ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
    EXPECT_EQ(popupText(), "该庄园已不存在");
    ASSERT_TRUE(next("manor.normal"));
    EXPECT_EQ(warnBox(), nullptr);
    EXPECT_EQ(shownTexts(s->listView1), (std::vector<std::vector<std::string>>{{"Jian", "Pine Hill"}}));
    EXPECT_EQ(shownRows(s->listView1), (std::vector<std::pair<int, bool>>{{kManor, false}}));
    // The reload must drop the old choice along with the old rows, or the next confirm would still
    // act on manor 1.
    EXPECT_EQ(s->rows.selected(), nullptr);
    driver.advance(3.0);
    ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
    EXPECT_EQ(popupText(), "请选择要迁移的庄园");
}

TEST_F(ManorMigrateTest, AMoveKeepsTheManorAndChangesOnlyItsCity) {
    struct Case {
        const char* price;
        int silverLeft;
    };
    // The silver starts at 1000: the default price leaves 1000 - 100 = 900 and a price of 300
    // leaves 700.
    const Case cases[] = {{"", 900}, {"300", 700}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        list({listed(kManor, "Jian", "Pine Hill")}, c.price);
        answer("manor.move", nullptr);
        runMainScene();
        // The case before has moved the manor to kTarget and spent silver, so both are put back
        // before the pop-up opens.
        manor()->city_id = kCity;
        UserInfo::getInstance()->silver = 1000;
        ManorMigrate* s = openMigrate();
        tapRow(s, kManor);
        ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
        driver.frame();
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), "确定要把庄园 Pine Hill 迁移到 Nan 吗？");
        answerWarnBox(true);
        ASSERT_TRUE(next("manor.move"));
        // Requests pile up over the cases, and the last one belongs to this case.
        auto sent = requests("manor.move").back();
        EXPECT_EQ(sent->getInt("manor_id"), kManor);
        EXPECT_EQ(sent->getInt("city_id"), kTarget);

        // The cached entry must change in place: a second entry for the new city or a lost one
        // would fail here.
        ASSERT_EQ(cache()->manorList.size(), 1u);
        ManorPtr moved = manor();
        ASSERT_NE(moved, nullptr);
        EXPECT_EQ(moved->city_id, kTarget);
        // A lookup by the old city must find nothing, or the manor would seem to stand in two
        // cities.
        EXPECT_EQ(cache()->getManorByCityId(kCity), nullptr);
        EXPECT_EQ(moved->name, "Pine Hill");
        EXPECT_EQ(moved->recruit, 40);
        EXPECT_EQ(moved->troops, 500);
        EXPECT_EQ(moved->queue, 3);
        EXPECT_EQ(moved->auto_build_end, kNow + 600);
        EXPECT_NE(moved->prop, nullptr);
        EXPECT_EQ(UserInfo::getInstance()->silver, c.silverLeft);
        driver.frame();
        EXPECT_NE(map(), nullptr);
    }
}

TEST_F(ManorMigrateTest, ARefusedMoveChangesNothing) {
    list({listed(kManor, "Jian", "Pine Hill")});
    // A reply carrying "message" is a refusal, so neither the city nor the silver may change
    // before the reply is read.
    answer("manor.move", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "too far"); });
    ManorMigrate* s = openMigrate();
    tapRow(s, kManor);
    ASSERT_TRUE(driver.tapWidget(s->btnConfirm));
    answerWarnBox(true);
    ASSERT_TRUE(next("manor.move"));
    EXPECT_EQ(popupText(), "too far");
    EXPECT_EQ(manor()->city_id, kCity);
    EXPECT_EQ(UserInfo::getInstance()->silver, 1000);
    // The pop-up stays open after a refusal, so the player can try again.
    EXPECT_TRUE(onStage(s));
}

}  // namespace
