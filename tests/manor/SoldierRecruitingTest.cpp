// Soldier recruiting over the manor scene as a player uses it: the category buttons, the science
// locks, the amount screen's maximum from recruits and resources, typed and slid amounts, and the
// bookkeeping of a recruit the server accepts or refuses.
#include "ManorTestSupport.h"

#include <climits>

#include "core/TextTable.h"
#include "manor/RecruiSoilderLayer.h"
#include "manor/RecruiSoilderSubLayer.h"
#include "ui/AmountEntry.h"
#include "ui/PopBox.h"

using namespace manor_test;

namespace {

// Plays recruiting through real taps against the loopback server, then compares the texts shown,
// the requests sent and the amounts booked. The helpers build on each other: openRecruiting
// scripts "manor.info" and brings up the category screen, and openAmount goes on from there to the
// amount screen of one type. Screens are looked up in the scene tree at each call, so a null
// result means the screen is not open. The user's resources and the soldier catalogue live in
// singletons, and the recruit count in a field of the fixture; a test that wants other values at
// opening sets them before it calls an opener.
class SoldierRecruitingTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        picture("new/public/button12.png", 140, 52);
        // All nine types cost the same, so a test may pick any type and still work with one set of
        // numbers.
        for (int t = 1; t <= 9; ++t) soldierType(t, 10, 3, 8, 2);
        UserInfo* u = UserInfo::getInstance();
        // With 1000 recruits these stocks allow 5000/10 = 500 by food, 900/3 = 300 by wood, 2000/8
        // = 250 by iron and 1000/2 = 500 by recruits. Iron is the tightest, which is where the
        // maximum of 250 in the tests below comes from.
        u->food = 5000;
        u->wood = 900;
        u->iron = 2000;
    }
    // Copied into the scripted reply when openRecruiting runs, so a change made after that does
    // not reach the open scene.
    int recruits = 1000;  // what "manor.info" reports
    // The parameter recruits is the cost per soldier and hides the field of the same name, which
    // is the manor's stock. An entry already stored under the id is replaced.
    void soldierType(int id, int food, int wood, int iron, int recruits) {
        auto s = std::make_shared<Soilder>();
        s->id = s->type = id;
        s->name = "S" + std::to_string(id);
        s->comment = "about " + std::to_string(id);
        s->need_food = food;
        s->need_wood = wood;
        s->need_iron = iron;
        s->need_recuri = recruits;
        s->attack = 100 + id;
        cache()->soilderMap[id] = s;
    }
    // The manor scene with its stock, then the recruit button of place 6's ring.
    RecruiSoilderLayer* openRecruiting() {
        // Place 6 at level 2 supplies the recruit button, and the 300 soldiers of type 4 are the
        // stock that later bookings are measured against.
        answerInfo({{6, 60, 2}}, {{4, 300}}, 2, recruits);
        openManor();
        // No call to openRing is needed: the ring of place 6 is already open once the manor scene
        // is up.
        EXPECT_TRUE(driver.tapWidget(ringButton(ManorLayer2::kRecruitTag)));
        driver.frame();
        return recruiting();
    }
    // Gives null before a scene exists or while the screen is closed; openAmount relies on this to
    // decide whether to open it.
    RecruiSoilderLayer* recruiting() const {
        if (!scene()) return nullptr;
        for (eng::Node* n : scene()->getChildren())
            if (auto* s = dynamic_cast<RecruiSoilderLayer*>(n)) return s;
        return nullptr;
    }
    // The amount screen is a child of the recruiting screen, not of the scene, so removing the
    // recruiting screen takes it away too.
    RecruiSoilderSubLayer* amountScreen() const {
        RecruiSoilderLayer* r = recruiting();
        if (!r) return nullptr;
        for (eng::Node* n : r->getChildren())
            if (auto* s = dynamic_cast<RecruiSoilderSubLayer*>(n)) return s;
        return nullptr;
    }
    // The ASSERTs here end only this helper. A caller goes on after a failed tap, so it has to
    // check the result it needs itself.
    void tapCategory(int tag) {
        auto* b = dynamic_cast<eng::ui::Widget*>(recruiting()->imageBg->getChildByTag(tag));
        ASSERT_TRUE(b) << tag;
        ASSERT_TRUE(driver.tapWidget(b)) << tag;
    }
    // A recruit button of the shown category (row 1 to 3).
    void tapRecruit(int row) { ASSERT_TRUE(driver.tapWidget(recruiting()->rows[row - 1].recruit)) << row; }
    // Types 1 to 9 lie three to a category, counted from 0. Type 5 gives 100 + 4 / 3 = 101 and row
    // 4 % 3 + 1 = 2; type 9 gives 102 and row 3. A recruiting screen that is already open is
    // reused. The result is null when a science lock stops the tap.
    RecruiSoilderSubLayer* openAmount(int type) {
        if (!recruiting()) openRecruiting();
        tapCategory(100 + (type - 1) / 3);
        tapRecruit((type - 1) % 3 + 1);
        driver.frame();
        return amountScreen();
    }
    std::vector<std::string> rowNames() const {
        std::vector<std::string> out;
        for (const auto& r : recruiting()->rows) out.push_back(r.name->getString());
        return out;
    }
    void typeAmount(const std::string& text) {
        ASSERT_TRUE(driver.typeInto(amountScreen()->amountBox, text));
    }
    // The amount screen's cancel button, and the slide out.
    void closeAmount() {
        ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnCancel", amountScreen())));
        // The screen is still a child while it slides out, so the check for its absence has to
        // wait for the movement to end.
        driver.advance(0.6);
        ASSERT_EQ(amountScreen(), nullptr);
    }
    std::string boxText() const { return amountScreen()->amountBox->getText(); }
    // The order is food, iron, wood, recruits, which differs from the food, wood, iron order of
    // soldierType.
    std::vector<std::string> totals() const {
        auto* s = amountScreen();
        return {s->totalFood->getString(), s->totalIron->getString(), s->totalWood->getString(),
                s->totalRecruits->getString()};
    }
};

TEST_F(SoldierRecruitingTest, CategoriesShowTheirThreeTypes) {
    RecruiSoilderLayer* screen = openRecruiting();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getLocalZOrder(), 107);
    EXPECT_EQ(screen->shownCategory, 100);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"S1", "S2", "S3"}));
    EXPECT_EQ(screen->rows[0].memo->getString(), "about 1");
    EXPECT_EQ(screen->rows[0].food->getString(), "10");
    EXPECT_EQ(screen->rows[0].iron->getString(), "8");
    EXPECT_EQ(screen->rows[0].wood->getString(), "3");
    EXPECT_EQ(screen->rows[0].recruits->getString(), "2");

    // Category 100 comes last so that it is also reached by a tap, not just as the one shown at
    // opening.
    const std::pair<int, std::vector<std::string>> cases[] = {
        {101, {"S4", "S5", "S6"}}, {102, {"S7", "S8", "S9"}}, {100, {"S1", "S2", "S3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        tapCategory(c.first);
        EXPECT_EQ(screen->shownCategory, c.first);
        EXPECT_EQ(rowNames(), c.second);
        for (int k = 0; k < 3; ++k) {
            // The button's tag is the soldier type: category 101 gives 3 * 2 - 3 + k + 1, which is
            // 4, 5 and 6 for the three rows.
            EXPECT_EQ(screen->rows[k].recruit->getTag(), 3 * (c.first - 99) - 3 + k + 1);
            auto* pic = dynamic_cast<eng::ui::ImageView*>(screen->rows[k].picture);
            ASSERT_NE(pic, nullptr);
            EXPECT_EQ(pic->getParent(), screen->image1);
        }
    }
    // The shown category again: the pictures are not rebuilt.
    eng::Node* picture = screen->rows[0].picture;
    tapCategory(100);
    EXPECT_EQ(screen->rows[0].picture, picture);
}

// A type the catalogue lacks hides its recruit button and blanks its row; the category's other
// types and the next category show as before.
TEST_F(SoldierRecruitingTest, ATypeMissingFromTheCatalogueHidesItsRecruitButton) {
    // Has to happen before the screen opens, because SetUp has already filled in all nine types.
    // Type 5 is the second row of category 101.
    cache()->soilderMap.erase(5);
    RecruiSoilderLayer* screen = openRecruiting();
    ASSERT_NE(screen, nullptr);
    tapCategory(101);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"S4", "", "S6"}));
    EXPECT_TRUE(screen->rows[0].recruit->isVisible());
    EXPECT_FALSE(screen->rows[1].recruit->isVisible());
    EXPECT_EQ(screen->rows[1].food->getString(), "");
    EXPECT_TRUE(screen->rows[2].recruit->isVisible());
    EXPECT_FALSE(driver.tapWidget(screen->rows[1].recruit));
    driver.frame();
    EXPECT_EQ(amountScreen(), nullptr);
    tapCategory(102);
    EXPECT_EQ(rowNames(), (std::vector<std::string>{"S7", "S8", "S9"}));
    // The rows are reused between categories, so a button hidden for type 5 must be made visible
    // again for type 8.
    EXPECT_TRUE(screen->rows[1].recruit->isVisible());
}

TEST_F(SoldierRecruitingTest, ScienceLocksTheSecondAndThirdTypeOfACategory) {
    struct Case {
        int infantry, horse, engineer;
        int type;
        const char* lock;  // nullptr: the amount screen opens
    };
    // Each lock is tried on both sides of its limit: level 5 refuses and 6 allows the second type,
    // 11 refuses and 12 allows the third. Only the science of the type's own category is raised,
    // so a lock that read another science would fail here.
    const Case cases[] = {
        {0, 0, 0, 1, nullptr},   {0, 0, 0, 4, nullptr},  {0, 0, 0, 7, nullptr},
        {5, 0, 0, 2, "recrui_infantry_limit1"}, {6, 0, 0, 2, nullptr},
        {11, 0, 0, 3, "recrui_infantry_limit2"}, {12, 0, 0, 3, nullptr},
        {0, 5, 0, 5, "recrui_horse_limit1"},    {0, 6, 0, 5, nullptr},
        {0, 11, 0, 6, "recrui_horse_limit2"},   {0, 12, 0, 6, nullptr},
        {0, 0, 5, 8, "recrui_engineer_limit1"}, {0, 0, 6, 8, nullptr},
        {0, 0, 11, 9, "recrui_engineer_limit2"}, {0, 0, 12, 9, nullptr},
    };
    // One recruiting screen serves all the cases. The science levels change while it is open, so
    // the lock has to read them at the tap.
    openRecruiting();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.infantry << "/" << c.horse << "/" << c.engineer);
        UserInfo* u = UserInfo::getInstance();
        u->infantryS = c.infantry;
        u->horseS = c.horse;
        u->engineerS = c.engineer;
        RecruiSoilderSubLayer* opened = openAmount(c.type);
        if (c.lock) {
            EXPECT_EQ(opened, nullptr);
            ASSERT_NE(popup(), nullptr);
            EXPECT_EQ(popup()->label->getString(), g_getText(c.lock));
            EXPECT_TRUE(popup()->isAutoClose);
            // Removed by hand so that a pop-up found in a later case belongs to that case.
            popup()->removeFromParent();
        } else {
            ASSERT_NE(opened, nullptr);
            EXPECT_EQ(opened->soldierType, c.type);
            // A leftover amount screen would be found first by amountScreen() and pass for the one
            // the next case opens.
            closeAmount();
        }
    }
}

TEST_F(SoldierRecruitingTest, TheMaximumIsTheSmallestShareOfRecruitsAndResources) {
    Soilder s;
    s.need_recuri = 2;
    s.need_food = 10;
    s.need_wood = 3;
    s.need_iron = 8;
    Manor m;
    m.recruit = 1000;
    struct Case {
        int recruits, food, wood, iron;
        int expected;
    };
    // In the second case iron would allow 9000/8 = 1125, so wood's 900/3 = 300 decides. In the
    // third 10 recruits at 2 each allow 5. In the last a stock of 0 wood brings the whole result
    // to 0.
    const Case cases[] = {
        {1000, 5000, 900, 2000, 250},  // 500, 500, 300, then iron's 250
        {1000, 5000, 900, 9000, 300},  // wood
        {10, 5000, 900, 9000, 5},      // recruits
        {1000, 5000, 0, 9000, 0},
    };
    for (const Case& c : cases) {
        m.recruit = c.recruits;
        EXPECT_EQ(RecruiSoilderSubLayer::maximumFor(s, &m, c.food, c.wood, c.iron), c.expected);
    }
    EXPECT_EQ(RecruiSoilderSubLayer::maximumFor(s, nullptr, 5000, 900, 2000), 0);
    s.need_wood = 0;  // a cost of 0 gives 0
    EXPECT_EQ(RecruiSoilderSubLayer::maximumFor(s, &m, 5000, 900, 2000), 0);
}

TEST_F(SoldierRecruitingTest, FewerThan500RecruitsWarnButTheScreenOpens) {
    for (int recruits : {499, 500}) {
        SCOPED_TRACE(recruits);
        this->recruits = recruits;
        // Makes openAmount go through openRecruiting again, so the new count arrives in a fresh
        // "manor.info" reply.
        if (recruiting()) recruiting()->removeFromParent();
        RecruiSoilderSubLayer* s = openAmount(1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->recruitsText->getString(), std::to_string(recruits));
        if (recruits < 500) {
            ASSERT_NE(popup(), nullptr);
            EXPECT_EQ(popup()->label->getString(), g_getText("recrui_no_less"));
            popup()->removeFromParent();
        } else {
            // The limit itself does not warn: exactly 500 recruits counts as enough.
            EXPECT_EQ(popup(), nullptr);
        }
    }
}

TEST_F(SoldierRecruitingTest, TypedAndSlidAmountsStayWithinTheMaximum) {
    RecruiSoilderSubLayer* s = openAmount(4);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->maximum, 250);
    EXPECT_EQ(totals()[0], "0");
    struct Typed {
        const char* text;
        const char* shown;
        int percent;
    };
    // Digits only: a typed minus is not taken.
    const Typed typed[] = {{"9999", "250", 100}, {"30", "30", 12}, {"-5", "5", 2}, {"0", "0", 0}};
    for (const Typed& t : typed) {
        SCOPED_TRACE(t.text);
        typeAmount(t.text);
        EXPECT_EQ(boxText(), t.shown);
        EXPECT_EQ(s->slider->getPercent(), t.percent);
    }
    typeAmount("30");
    // 30 soldiers cost 30 * 10 food, 30 * 8 iron, 30 * 3 wood and 30 * 2 recruits.
    EXPECT_EQ(totals(), (std::vector<std::string>{"300", "240", "90", "60"}));
    // The slider writes the truncated share.
    s->slider->setPercent(50);
    s->sliderPercentChanged(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(boxText(), "125");
    // With the slider still at 50, half of 7 is 3.5 and the box takes 3.
    s->maximum = 7;
    s->sliderPercentChanged(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(boxText(), "3");
}

// An amount of 0, from the slider at its start or typed, sends nothing and books nothing.
TEST_F(SoldierRecruitingTest, AnAmountOf0SendsNothing) {
    RecruiSoilderSubLayer* s = openAmount(4);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->maximum, 250);
    auto* confirm = driver.findAs<eng::ui::Button>("btnConfirm", s);
    s->slider->setPercent(0);
    s->sliderPercentChanged(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(boxText(), "0");
    EXPECT_EQ(totals(), (std::vector<std::string>{"0", "0", "0", "0"}));
    ASSERT_TRUE(driver.tapWidget(confirm));
    typeAmount("0");
    ASSERT_TRUE(driver.tapWidget(confirm));
    // Leaves time for a request to reach the server, so that the empty list below means something.
    driver.advance(0.5);
    EXPECT_TRUE(requests("manor.recuri").empty());
    EXPECT_EQ(UserInfo::getInstance()->food, 5000);
    EXPECT_EQ(layer()->soldiers[4], 300);
    EXPECT_EQ(amountScreen(), s);
}

TEST_F(SoldierRecruitingTest, NothingCanBeRecruitedWithAMaximumOf0OrWithoutAManor) {
    // Set before the screen opens, since the maximum is worked out from the stock: 0 / 8 allows no
    // soldier, however much there is of the rest.
    UserInfo::getInstance()->iron = 0;
    RecruiSoilderSubLayer* s = openAmount(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->maximum, 0);
    s->slider->setPercent(80);
    s->sliderPercentChanged(s->slider, eng::ui::SLIDER_PERCENTCHANGED);
    EXPECT_EQ(boxText(), "0");
    typeAmount("40");
    EXPECT_EQ(boxText(), "0");
    ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnConfirm", s)));
    driver.frame();
    EXPECT_TRUE(requests("manor.recuri").empty());

    // Without a manor in the city the typed amount is not sent either.
    UserInfo::getInstance()->iron = 2000;
    // Only the amount screen goes; the recruiting screen stays, and openAmount gets a new amount
    // screen from it with iron back at 2000.
    s->removeFromParent();
    RecruiSoilderSubLayer* again = openAmount(1);
    ASSERT_NE(again, nullptr);
    cache()->manorList.clear();
    // Leaves room for the typed 5, so that it is the missing manor and not the maximum that stops
    // the request.
    again->maximum = 10;
    typeAmount("5");
    ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnConfirm", again)));
    driver.frame();
    EXPECT_TRUE(requests("manor.recuri").empty());
}

TEST_F(SoldierRecruitingTest, ARecruitIsBookedAsTheServerAccepts) {
    RecruiSoilderSubLayer* s = openAmount(4);
    ASSERT_NE(s, nullptr);
    // The screen removes itself after a success; this reference keeps it alive for the getParent
    // check at the end.
    eng::RefPtr<RecruiSoilderSubLayer> keep(s);
    answer("manor.recuri", [](sfs::SFSObjectPtr& p) {
        // The reply carries the recruits left, not those used: 1000 - 30 * 2 = 940. The manor
        // takes over this number.
        p->putInt("recruiNo", 940);
        p->putInt("experi", 15);
    });
    const int experience = UserInfo::getInstance()->experience;
    typeAmount("30");
    ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnConfirm", s)));
    ASSERT_TRUE(roundTrip("manor.recuri"));
    auto sent = requests("manor.recuri").back();
    EXPECT_EQ(sent->getInt("manor_id"), kManor);
    EXPECT_EQ(sent->getInt("quantity"), 30);
    EXPECT_EQ(sent->getInt("solider_id"), 4);
    UserInfo* u = UserInfo::getInstance();
    // The costs are not in the reply, so they are booked on the client from the catalogue: 30
    // times 10 food, 3 wood and 8 iron.
    EXPECT_EQ(u->food, 5000 - 300);
    EXPECT_EQ(u->wood, 900 - 90);
    EXPECT_EQ(u->iron, 2000 - 240);
    EXPECT_EQ(manor()->recruit, 940);
    // The 30 new soldiers are added in two places: to the manor's 500 troops, and to the scene's
    // stock of 300 for type 4.
    EXPECT_EQ(manor()->troops, 530);
    EXPECT_EQ(layer()->soldiers[4], 330);
    EXPECT_GT(u->experience, experience);
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), g_formatString(g_getText("succ_recrui"), {std::string("S4"), 30}));
    driver.advance(1.0);
    EXPECT_EQ(s->getParent(), nullptr);  // closed after the success
}

// The manor's troops at the end of the int range stay there after a recruit.
TEST_F(SoldierRecruitingTest, TroopsAtTheEndOfTheRangeStayThere) {
    RecruiSoilderSubLayer* s = openAmount(4);
    ASSERT_NE(s, nullptr);
    eng::RefPtr<RecruiSoilderSubLayer> keep(s);
    // Adding 30 to this would overflow an int, so the sum has to stop at the top of the range.
    manor()->troops = INT_MAX;
    answer("manor.recuri", [](sfs::SFSObjectPtr& p) { p->putInt("recruiNo", 940); });
    typeAmount("30");
    ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnConfirm", s)));
    ASSERT_TRUE(roundTrip("manor.recuri"));
    EXPECT_EQ(manor()->troops, INT_MAX);
    // The food is still charged, which shows that the recruit was booked and the unchanged troops
    // are not the result of a refusal.
    EXPECT_EQ(UserInfo::getInstance()->food, 5000 - 300);
}

TEST_F(SoldierRecruitingTest, ARefusalChangesNothing) {
    RecruiSoilderSubLayer* s = openAmount(4);
    ASSERT_NE(s, nullptr);
    // A "message" in the reply marks the refusal, and its text is what the pop-up shows.
    answer("manor.recuri", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "no room"); });
    typeAmount("30");
    ASSERT_TRUE(driver.tapWidget(driver.findAs<eng::ui::Button>("btnConfirm", s)));
    ASSERT_TRUE(roundTrip("manor.recuri"));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->label->getString(), "no room");
    EXPECT_EQ(UserInfo::getInstance()->food, 5000);
    EXPECT_EQ(manor()->recruit, 1000);
    EXPECT_EQ(manor()->troops, 500);
    EXPECT_EQ(layer()->soldiers[4], 300);
    // The screen stays open after a refusal, unlike after a success.
    EXPECT_EQ(amountScreen(), s);
}

}  // namespace

namespace {

// The recruiting guide step: the girl, the cavalry, its first type, then the amount screen's own slider.
TEST_F(SoldierRecruitingTest, TheRecruitingGuideLeadsToTheCavalrysAmountScreen) {
    // Must be set before the screen opens, because the first guide node is placed on the scene at
    // that moment.
    UserInfo::getInstance()->fresh_code = "ZMXB";
    RecruiSoilderLayer* screen = openRecruiting();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(scene()->getChildByTag(RecruiSoilderLayer::kGuideTag), nullptr);
    // Makes a bare button that carries only the step's tag, which is what clipCallBack is given in
    // place of a real tap. The RefPtr keeps it alive until the call is over.
    auto step = [](int number) {
        auto* sender = eng::ui::Button::create();
        sender->setTag(number);
        return eng::RefPtr<eng::ui::Button>(sender);
    };
    // The guide changes its parent here: the node on the scene goes, and the next one hangs on the
    // recruiting screen.
    screen->clipCallBack(step(202).get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(scene()->getChildByTag(RecruiSoilderLayer::kGuideTag), nullptr);
    ASSERT_NE(screen->getChildByTag(RecruiSoilderLayer::kGuideTag), nullptr);
    screen->clipCallBack(step(101).get(), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(screen->shownCategory, 101);
    ASSERT_NE(screen->getChildByTag(RecruiSoilderLayer::kGuideTag), nullptr);
    // The tag is now a soldier type, 4 being the first of category 101. The guide passes to the
    // amount screen, which hides its ordinary slider meanwhile, and none is left on the recruiting
    // screen.
    screen->clipCallBack(step(4).get(), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    RecruiSoilderSubLayer* amount = amountScreen();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->soldierType, 4);
    EXPECT_FALSE(amount->slider->isVisible());
    EXPECT_NE(amount->getChildByTag(RecruiSoilderSubLayer::kGuideTag), nullptr);
    EXPECT_EQ(screen->getChildByTag(RecruiSoilderLayer::kGuideTag), nullptr);
}

}  // namespace
