// Troop organisation as a player uses it over the manor scene: the hero strip's first hero, the
// soldier-type buttons and their free counts, the soldier and food caps of sliders and boxes, the
// fights, saving and dismissing with their cache updates, a city without heroes, and the guide
// step. The edited troop's own rules are checked on the model as well.
#include "ManorTestSupport.h"

#include <climits>
#include <cstdio>

#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "manor/OrganSoilderLayer.h"
#include "platform/testing/LayoutCheck.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "tests/support/common/GuideHole.h"
#include "ui/HeroListView.h"

using namespace manor_test;

namespace {

class TroopOrganisationTest : public ManorTest {
public:
    void SetUp() override {
        ManorTest::SetUp();
        soldierType(4, 10, 2);
        soldierType(7, 5, 1);
        soldierType(2, 0, 0);
        UserInfo* u = UserInfo::getInstance();
        u->food = 3000;
        u->transportS = 4;
        idle = hero(11, 10, 50);         // troop limit 1000
        stationed = hero(12, 20, 50);    // 100 of type 4 in the manor's city
        stationed->city_id = kCity;
        stationed->soilder_type = 4;
        stationed->soilder_num = 100;
        stationed->food = 300;
        stationed->strategy = 20;
        hero(13, 30, 50)->city_id = kCity;  // marching: not offered
        stock = {{4, 300}, {7, 1}, {2, 2000}};
    }
    void soldierType(int id, int loadage, int consume) {
        auto s = std::make_shared<Soilder>();
        s->id = s->type = id;
        s->loadage = loadage;
        s->consume = consume;
        cache()->soilderMap[id] = s;
    }
    HeroPtr hero(int id, int status, int leadership) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        h->name = "H" + std::to_string(id);
        h->image = "h1";
        h->status = status;
        h->leadership = leadership;
        cache()->heroList.push_back(h);
        return h;
    }
    // The manor scene with its stock, then the organise button of place 6's ring.
    OrganSoilderLayer* openTroops() {
        answerInfo({{6, 60, 2}}, stock);
        openManor();
        ringButton(ManorLayer2::kOrganiseTag);
        EXPECT_TRUE(driver.tapWidget(ringButton(ManorLayer2::kOrganiseTag)));
        driver.frame();
        return screen();
    }
    OrganSoilderLayer* screen() const {
        for (eng::Node* n : scene()->getChildren())
            if (auto* s = dynamic_cast<OrganSoilderLayer*>(n)) return s;
        return nullptr;
    }
    std::string typeLabel(int type) const {
        return OrganSoilderLayer::labelOf(screen()->typeButton(type));
    }
    std::string chosenLabel() const {
        return OrganSoilderLayer::labelOf(screen()->frame->getChildByTag(OrganSoilderLayer::kChosenTag));
    }
    void tapType(int type) { ASSERT_TRUE(driver.tapWidget(screen()->typeButton(type))) << type; }
    void selectHero(int id) {
        eng::Node* b = screen()->heroStrip->getChildByTag(id);
        ASSERT_NE(b, nullptr);
        screen()->btnHeadCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
    }
    void slide(eng::ui::Slider* s, int percent) {
        s->setPercent(percent);
        screen()->sliderPercentChanged(s, eng::ui::SLIDER_PERCENTCHANGED);
    }
    void type(eng::ui::EditBox* box, const std::string& text) { ASSERT_TRUE(driver.typeInto(box, text)); }
    void tapButton(eng::ui::Button* b) { ASSERT_TRUE(driver.tapWidget(b)); }

    HeroPtr idle, stationed;
    std::vector<std::pair<int, int>> stock;
};

TEST_F(TroopOrganisationTest, OpensOnTheFirstHeroWithTheManorsStock) {
    OrganSoilderLayer* s = openTroops();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getLocalZOrder(), 107);
    EXPECT_EQ(s->manorName->getString(), "Pine Hill");
    EXPECT_EQ(s->heroStrip->heroes, (std::vector<int>{11, 12}));
    EXPECT_EQ(s->troop.heroId, 11);
    EXPECT_EQ(s->soldierText->getString(), "0/1000");
    EXPECT_EQ(s->soldierBox->getText(), "0");
    EXPECT_EQ(s->foodBox->getText(), "0");
    EXPECT_FALSE(s->dismissButton->isVisible());
    EXPECT_EQ(s->goalText->getString(), g_swordmanStrategyMap.at(10));
    EXPECT_EQ(typeLabel(4), "300");
    EXPECT_EQ(typeLabel(7), "1");
    EXPECT_EQ(typeLabel(2), "2000");
    EXPECT_FLOAT_EQ(s->troop.loadFactor, 1.2f);

    selectHero(12);
    EXPECT_EQ(s->soldierText->getString(), "100/1000");
    EXPECT_EQ(s->soldierBox->getText(), "100");
    EXPECT_EQ(s->foodBox->getText(), "300");
    EXPECT_EQ(chosenLabel(), "100");
    EXPECT_EQ(s->soldierSlider->getPercent(), 10);
    EXPECT_EQ(s->foodSlider->getPercent(), 25);  // 300 of 100 x 10 x 1.2
    EXPECT_TRUE(s->dismissButton->isVisible());
    EXPECT_EQ(s->goalText->getString(), g_swordmanStrategyMap.at(20));
}

TEST_F(TroopOrganisationTest, ChoosingTypesMovesSoldiersBetweenTheButtons) {
    stock = {{4, 10}, {7, 1}};
    OrganSoilderLayer* s = openTroops();
    tapType(4);
    EXPECT_EQ(chosenLabel(), "1");
    EXPECT_EQ(typeLabel(4), "9");
    EXPECT_EQ(s->soldierBox->getText(), "1");
    EXPECT_EQ(s->soldierSlider->getPercent(), 0) << "100 / 1000 in integers";
    tapType(7);
    EXPECT_EQ(s->typeButton(7), nullptr) << "the last free soldier leaves its button";
    EXPECT_EQ(typeLabel(4), "10");
    tapType(4);
    EXPECT_EQ(typeLabel(7), "1") << "the button comes back";
    // Moving the count to all ten removes the button; moving it down makes it again.
    type(s->soldierBox, "10");
    EXPECT_EQ(s->typeButton(4), nullptr);
    type(s->soldierBox, "4");
    EXPECT_EQ(typeLabel(4), "6");
    EXPECT_EQ(s->troop.count, 4);
}

TEST_F(TroopOrganisationTest, SoldierCountsKeepWithinStockAndLimit) {
    struct Case {
        int type;
        const char* typed;
        int expect;
    };
    const Case cases[] = {
        {4, "5000", 300},  // 300 available, limit 1000
        {2, "5000", 1000}, // 2000 available, limit 1000
        {4, "0", 1},
        {4, "-20", 20},  // digits only: the minus is not taken
        {4, "abc", 1},
    };
    OrganSoilderLayer* s = openTroops();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        selectHero(11);
        tapType(c.type);
        type(s->soldierBox, c.typed);
        EXPECT_EQ(s->troop.count, c.expect);
        EXPECT_EQ(s->soldierBox->getText(), std::to_string(c.expect));
        EXPECT_EQ(s->soldierSlider->getPercent(), c.expect * 100 / 1000);
    }
    selectHero(11);
    tapType(4);
    slide(s->soldierSlider, 0);
    EXPECT_EQ(s->troop.count, 1) << "the slider at 0 still gives one soldier";
    slide(s->soldierSlider, 50);
    EXPECT_EQ(s->troop.count, 300) << "half of the limit is more than the stock";
    EXPECT_EQ(s->typeButton(4), nullptr);
}

TEST_F(TroopOrganisationTest, FoodIsCappedByLoadAndByFoodInHand) {
    OrganSoilderLayer* s = openTroops();
    tapType(4);
    type(s->soldierBox, "100");
    EXPECT_EQ(s->troop.capacity(), 1200);
    type(s->foodBox, "5000");
    EXPECT_EQ(s->foodBox->getText(), "1200");
    EXPECT_EQ(s->foodSlider->getPercent(), 100);

    // Fewer soldiers carry less: the food follows the new capacity.
    type(s->soldierBox, "50");
    EXPECT_EQ(s->troop.food, 600);
    EXPECT_EQ(s->foodBox->getText(), "600");
    EXPECT_EQ(s->foodSlider->getPercent(), 100);

    UserInfo::getInstance()->food = 800;
    selectHero(12);  // carries 300 with 100 soldiers of type 4
    stationed->food = 100;
    type(s->foodBox, "5000");
    EXPECT_EQ(s->foodBox->getText(), "900");
    slide(s->foodSlider, 100);
    EXPECT_EQ(s->troop.food, 900);
}

TEST_F(TroopOrganisationTest, FightsTheFoodLasts) {
    struct Case {
        int type, count, food, politic, expect;
    };
    const Case cases[] = {
        {4, 100, 450, 0, 2},   // 450 / 200 = 2.25
        {4, 100, 1000, 4, 6},  // 1000 / (200 x 0.8) = 6.25
        {2, 100, 450, 0, 0},   // no consumption: no finite figure, shown as 0
        {4, 0, 450, 0, 0},     // no soldiers
        {4, 100, 450, 30, 3},  // trends stop at 7: 450 / (200 x 0.65)
        {4, INT_MAX, 450, 0, 0},  // the consumption of a count at the end of the range is taken wide
    };
    for (const Case& c : cases) {
        Hero h;
        h.politic_trend = c.politic;
        EXPECT_EQ(TroopOrganisation::hitTimes(h, c.type, c.count, c.food), c.expect) << c.type << " " << c.count;
    }
    OrganSoilderLayer* s = openTroops();
    tapType(4);
    type(s->soldierBox, "100");
    type(s->foodBox, "450");
    EXPECT_EQ(s->roundText->getString(), "2");
}

// Levels and counts at the end of the int range: the load factor and the load are worked out wide.
TEST_F(TroopOrganisationTest, LoadsAtTheEdgeOfTheRangeStayInRange) {
    EXPECT_FLOAT_EQ(TroopOrganisation::loadFactorOf(INT_MAX), 107374184.0f);
    EXPECT_FLOAT_EQ(TroopOrganisation::loadFactorOf(4), 1.2f);
    TroopOrganisation t;
    t.type = 4;  // loads 10 a soldier
    t.count = INT_MAX;
    EXPECT_EQ(t.capacity(), INT_MAX);
    t.count = 100;
    EXPECT_EQ(t.capacity(), 1000);
}

TEST_F(TroopOrganisationTest, SharesStayWithinTheSlider) {
    struct Case {
        double value, whole;
        int expect;
    };
    const Case cases[] = {{300, -1, 0}, {300, 0, 0}, {300, 1200, 25}, {5000, 1200, 100}, {-5, 100, 0}};
    for (const Case& c : cases) EXPECT_EQ(amount_entry::percentOf(c.value, c.whole), c.expect) << c.whole;
    EXPECT_EQ(amount_entry::shareOf(150, 1000), 1000);
    EXPECT_EQ(amount_entry::shareOf(33, 1000), 330);
}

TEST_F(TroopOrganisationTest, SavingSendsOnlyWhatChanged) {
    OrganSoilderLayer* s = openTroops();
    selectHero(12);
    tapButton(s->saveButton);
    driver.frame();
    EXPECT_TRUE(requests("manor.organize").empty()) << "unchanged";
    s->troop.strategy = 40;
    answer("manor.organize", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    tapButton(s->saveButton);
    ASSERT_TRUE(roundTrip("manor.organize"));
    auto sent = requests("manor.organize").back();
    EXPECT_EQ(sent->getInt("manor_id"), kManor);
    EXPECT_EQ(sent->getInt("cSwordman_id"), 12);
    EXPECT_EQ(sent->getInt("food"), 300);
    EXPECT_EQ(sent->getInt("strategy"), 40);
    EXPECT_EQ(sent->getInt("solider_num"), 100);
    EXPECT_EQ(sent->getInt("solider_id"), 4);
    // The refusal changes nothing.
    EXPECT_EQ(popupText(), "later");
    EXPECT_EQ(stationed->strategy, 20);
    EXPECT_EQ(layer()->soldiers.at(4), 300);

    selectHero(11);
    driver.advance(3.0);
    tapButton(s->saveButton);
    EXPECT_EQ(popupText(), g_getText("set_soilder_first"));
}

TEST_F(TroopOrganisationTest, OrganisingUpdatesHeroManorFoodAndStock) {
    OrganSoilderLayer* s = openTroops();
    answer("manor.organize", nullptr);
    // First organisation of the idle hero.
    tapType(4);
    type(s->soldierBox, "100");
    type(s->foodBox, "200");
    tapButton(s->saveButton);
    ASSERT_TRUE(roundTrip("manor.organize"));
    EXPECT_EQ(idle->status, 20);
    EXPECT_EQ(idle->city_id, kCity);
    EXPECT_EQ(idle->soilder_type, 4);
    EXPECT_EQ(idle->soilder_num, 100);
    EXPECT_EQ(idle->food, 200);
    EXPECT_EQ(idle->strategy, 10);
    EXPECT_EQ(manor()->troops, 400);
    EXPECT_EQ(UserInfo::getInstance()->food, 2800);
    EXPECT_EQ(layer()->soldiers.at(4), 200);
    EXPECT_EQ(popupText(), g_getText("soilder_organ_succ"));
    EXPECT_TRUE(s->dismissButton->isVisible());

    // Re-organising the stationed hero from type 4 (100) to type 7 (the one free soldier).
    driver.advance(3.0);
    selectHero(12);
    tapType(7);
    type(s->foodBox, "5");
    tapButton(s->saveButton);
    ASSERT_TRUE(roundTrip("manor.organize", 2));
    EXPECT_EQ(layer()->soldiers.at(4), 300);
    EXPECT_EQ(layer()->soldiers.count(7), 0u);
    EXPECT_EQ(manor()->troops, 499);
    EXPECT_EQ(stationed->soilder_type, 7);
    EXPECT_EQ(stationed->soilder_num, 1);
    EXPECT_EQ(UserInfo::getInstance()->food, 2800 + 300 - 5);
    EXPECT_EQ(stationed->food, 5);
}

TEST_F(TroopOrganisationTest, DismissingReturnsSoldiersAndFood) {
    OrganSoilderLayer* s = openTroops();
    answer("manor.dismiss", nullptr);
    selectHero(12);
    tapButton(s->dismissButton);
    ASSERT_TRUE(roundTrip("manor.dismiss"));
    EXPECT_EQ(requests("manor.dismiss").back()->getInt("csId"), 12);
    EXPECT_EQ(layer()->soldiers.at(4), 400);
    EXPECT_EQ(manor()->troops, 600);
    EXPECT_EQ(UserInfo::getInstance()->food, 3300);
    EXPECT_EQ(stationed->status, 10);
    EXPECT_EQ(stationed->soilder_num, 0);
    EXPECT_EQ(stationed->soilder_type, 0);
    EXPECT_EQ(stationed->food, 0);
    EXPECT_EQ(stationed->city_id, 0);
    // The screen shows the idle hero and the restored stock.
    EXPECT_EQ(s->troop.heroId, 12);
    EXPECT_FALSE(s->dismissButton->isVisible());
    EXPECT_EQ(typeLabel(4), "400");
    EXPECT_EQ(popupText(), g_getText("soilder_dismiss_succ"));
}

// Troops and food at the ends of the int range: the manor's troops and the food given back stay in range.
TEST_F(TroopOrganisationTest, ReorganisingAndDismissingAtTheEdgeOfTheRangeStayInRange) {
    OrganSoilderLayer* s = openTroops();
    answer("manor.organize", nullptr);
    manor()->troops = INT_MAX;
    stationed->food = INT_MAX;
    selectHero(12);
    tapType(7);
    type(s->foodBox, "5");
    tapButton(s->saveButton);
    ASSERT_TRUE(roundTrip("manor.organize"));
    EXPECT_EQ(manor()->troops, INT_MAX);
    EXPECT_EQ(UserInfo::getInstance()->food, INT_MAX);
    EXPECT_EQ(stationed->food, 5);

    answer("manor.dismiss", nullptr);
    driver.advance(3.0);
    tapButton(s->dismissButton);
    ASSERT_TRUE(roundTrip("manor.dismiss"));
    EXPECT_EQ(manor()->troops, INT_MAX);
}

// A stock at the end of the int range beside the hero's own troop: the soldiers at hand and the
// free count given back when the count moves or the type changes stay in range.
TEST_F(TroopOrganisationTest, AStockAtTheEndOfTheRangeTakesBackTheTroopInRange) {
    stock = {{4, INT_MAX}, {7, 1}};
    OrganSoilderLayer* s = openTroops();
    selectHero(12);
    slide(s->soldierSlider, 20);
    EXPECT_EQ(s->troop.count, 200);
    EXPECT_EQ(typeLabel(4), "2147483547");
    type(s->soldierBox, "5000");
    EXPECT_EQ(s->troop.count, 1000);
    EXPECT_EQ(typeLabel(4), "2147482747");
    tapType(7);
    EXPECT_EQ(typeLabel(4), "2147483647");
    EXPECT_EQ(s->troop.type, 7);
}

TEST_F(TroopOrganisationTest, ACityWithoutHeroesNeedsAHeroForEveryButton) {
    cache()->heroList.clear();
    OrganSoilderLayer* s = openTroops();
    EXPECT_EQ(s->troop.heroId, 0);
    for (eng::ui::Button* b : {s->saveButton, s->goalButton}) {
        driver.advance(3.0);
        tapButton(b);
        EXPECT_EQ(popupText(), g_getText("soilder_organ_hero"));
    }
    driver.advance(3.0);
    tapType(4);
    EXPECT_EQ(popupText(), g_getText("soilder_organ_hero"));
    slide(s->soldierSlider, 40);
    EXPECT_EQ(s->soldierSlider->getPercent(), 0);
    EXPECT_EQ(s->soldierBox->getText(), "0");
    driver.advance(3.0);
    type(s->foodBox, "50");
    EXPECT_EQ(s->foodBox->getText(), "0");
    EXPECT_TRUE(requests("manor.organize").empty());
}

TEST_F(TroopOrganisationTest, TheStockIsChangedOnlyOnTheManorLayer) {
    // A tag-103 child that is not the manor layer is left alone.
    eng::Node* main = runMainScene()->getParent();
    OrganSoilderLayer* s = OrganSoilderLayer::create(kManor);
    main->addChild(eng::Layer::create(), 0, kManorTag);
    main->addChild(s, 107);
    driver.frame();
    EXPECT_EQ(s->manorLayer(), nullptr);
    EXPECT_EQ(s->typeButton(4), nullptr);
}


// With the shipped soldier pictures, the chosen type's count, up to four digits, lies wholly on its
// picture.
TEST_F(TroopOrganisationTest, TheChosenTypesCountLiesOnItsPicture) {
    for (int t = 1; t <= 9; ++t)
        std::remove((driver.writablePath() + "res/new/city_in/soilder" + std::to_string(t) + ".png").c_str());
    eng::FileUtils::getInstance()->purgeCache();
    eng::ui::purgePictureCache();
    stationed->soilder_num = 1000;
    OrganSoilderLayer* s = openTroops();
    ASSERT_NE(s, nullptr);
    selectHero(12);
    EXPECT_EQ(chosenLabel(), "1000");
    std::string onEdge;
    for (const eng::LayoutFinding& f : eng::checkLayout())
        if (f.problem == eng::LayoutProblem::TEXT_ON_EDGE && f.paths[0].find("chosenSoilder") != std::string::npos)
            onEdge += f.line() + "\n";
    EXPECT_EQ(onEdge, "");
}

// The troop step of the newbie guide: type 4 forced, the soldiers and the food set on the guide's
// own sliders, the save, the step reported a frame later, the hand-over and the way back.
class TroopGuideTest : public TroopOrganisationTest {
public:
    void SetUp() override {
        TroopOrganisationTest::SetUp();
        UserInfo::getInstance()->fresh_code = "BDBZ";
        for (const char* p : {"clip_slider_hand", "clip_slider1", "gundongtiao", "gundongtiao2", "gundongtiao3"})
            picture(std::string("new/public/") + p + ".png", 200, 30);
    }
    ClippingGuide* guide(eng::Node* parent) const {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(OrganSoilderLayer::kGuideTag)) : nullptr;
    }
    void tapGuide(eng::Node* parent, int step) {
        ClippingGuide* g = guide(parent);
        ASSERT_NE(g, nullptr) << step;
        ASSERT_EQ(g->step, step);
        driver.tapAt(g->guidePoint);
        driver.frame();
    }
    static eng::ui::Slider* sliderIn(eng::Node* n) {
        if (auto* s = dynamic_cast<eng::ui::Slider*>(n)) return s;
        for (eng::Node* c : n->getChildren())
            if (eng::ui::Slider* s = sliderIn(c)) return s;
        return nullptr;
    }
    static eng::Vec2 drawnCentre(eng::Node* n) {
        if (!n) return eng::Vec2(-1, -1);
        const eng::Rect r = testsupport::windowBox(*n);
        return eng::Vec2(r.getMidX(), r.getMidY());
    }
    // Touches the guide's slider where it sets the percent, as a finger would.
    void slideGuide(int step, int percent) {
        ClippingGuide* g = guide(screen());
        ASSERT_NE(g, nullptr) << step;
        ASSERT_EQ(g->step, step);
        eng::ui::Slider* s = sliderIn(g);
        ASSERT_NE(s, nullptr);
        const eng::Size& cs = s->getContentSize();
        const eng::Vec2 at = s->convertToWorldSpace(eng::Vec2((percent + 0.5f) / 100.f * cs.width, cs.height / 2));
        driver.touchDown(at);
        driver.touchUp(at);
        driver.frame();
    }
};

TEST_F(TroopGuideTest, LeadsFromTheForcedTypeThroughSavingBackToTheManor) {
    answer("manor.organize", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "HJLZ"); });
    OrganSoilderLayer* s = openTroops();
    ASSERT_NE(guide(s), nullptr);
    EXPECT_EQ(guide(s)->guidePoint, eng::Vec2(420, 645));
    // Each fixed hole on what it names: the type the guide chooses, the save button, the close button.
    EXPECT_TRUE(testsupport::holeOn(guide(s), s->typeButton(4)));
    tapGuide(s, OrganSoilderLayer::kGuideTypeStep);
    // Type 4 is chosen for the first hero; its button shows what is left.
    EXPECT_EQ(s->troop.type, 4);
    EXPECT_EQ(chosenLabel(), "1");
    EXPECT_EQ(typeLabel(4), "299");
    EXPECT_FALSE(s->soldierSlider->isVisible());
    // The guide's slider stands where the real one shows when it goes: both centred at (465, 410).
    EXPECT_EQ(drawnCentre(sliderIn(guide(s))), eng::Vec2(465, 410));
    EXPECT_EQ(drawnCentre(s->soldierSlider), eng::Vec2(465, 410));

    slideGuide(OrganSoilderLayer::kSoldierSliderTag, 20);
    EXPECT_EQ(s->troop.count, 200);
    EXPECT_EQ(typeLabel(4), "100");
    EXPECT_TRUE(s->soldierSlider->isVisible());
    EXPECT_EQ(s->soldierSlider->getPercent(), 20);
    driver.frame();
    EXPECT_FALSE(s->foodSlider->isVisible());
    EXPECT_EQ(drawnCentre(sliderIn(guide(s))), eng::Vec2(465, 365));
    EXPECT_EQ(drawnCentre(s->foodSlider), eng::Vec2(465, 365));

    // Food: 50 % of 10 x 200 x 1.2.
    slideGuide(OrganSoilderLayer::kFoodSliderTag, 50);
    EXPECT_EQ(s->troop.food, 1200);
    EXPECT_TRUE(s->foodSlider->isVisible());
    ASSERT_NE(guide(s), nullptr);
    EXPECT_EQ(guide(s)->guidePoint, eng::Vec2(235, 245));
    EXPECT_TRUE(testsupport::holeOn(guide(s), s->saveButton));
    tapGuide(s, OrganSoilderLayer::kSaveTag);
    ASSERT_TRUE(roundTrip("manor.organize"));
    EXPECT_EQ(idle->soilder_num, 200);
    EXPECT_EQ(idle->food, 1200);

    // The report leaves on the frame after the organise reply.
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
    driver.frame();
    ASSERT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code == "HJLZ"; }));
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "BDBZ");
    driver.frame();
    ASSERT_NE(guide(scene()), nullptr);
    EXPECT_TRUE(guide(scene())->girlMode);
    driver.advance(3.0);  // the self-closing "organised" pop-up goes first
    tapGuide(scene(), OrganSoilderLayer::kGuideHandOverStep);
    EXPECT_EQ(guide(scene()), nullptr);
    g_currentSelectedCity.setId(0);
    const int placed = layer()->clipGuidePlacements;
    EXPECT_TRUE(testsupport::holeOn(guide(s), s->closeButton));
    tapGuide(s, OrganSoilderLayer::kGuideCloseStep);
    driver.advance(0.6);
    EXPECT_EQ(screen(), nullptr);
    EXPECT_EQ(g_currentSelectedCity.id(), kCity);
    EXPECT_EQ(layer()->clipGuidePlacements, placed + 1);
}

// The forced type 4 needs free soldiers of it: else the first type with some is forced, and with
// none at all the guide goes on through its sliders without a type, and its save sends nothing.
TEST_F(TroopGuideTest, TheForcedTypeFallsBackToAStockedType) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> stock;
        int forced;        // 0: none
        const char* left;  // the forced type's label after its first soldier
        int count;         // after the guide's slider at 20 percent of 1000
    };
    const Case cases[] = {
        {"type 4 stocked", {{4, 300}, {7, 1}, {2, 2000}}, 4, "299", 200},
        {"no type 4", {{7, 5}, {2, 2000}}, 2, "1999", 200},
        {"only type 7", {{7, 5}}, 7, "4", 5},
        {"no free soldiers", {}, 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        infoAsked_ = 0;
        SetUp();
        stock = c.stock;
        answer("manor.organize", nullptr);
        answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
        OrganSoilderLayer* s = openTroops();
        ASSERT_NE(s, nullptr);
        tapGuide(s, OrganSoilderLayer::kGuideTypeStep);
        EXPECT_EQ(s->troop.type, c.forced);
        for (int t = 1; t <= TroopOrganisation::kTypes; ++t) EXPECT_GE(s->troop.freeOf(t), 0) << t;
        if (c.forced) {
            EXPECT_EQ(chosenLabel(), "1");
            EXPECT_EQ(typeLabel(c.forced), c.left);
        } else {
            EXPECT_EQ(s->frame->getChildByTag(OrganSoilderLayer::kChosenTag), nullptr);
        }
        slideGuide(OrganSoilderLayer::kSoldierSliderTag, 20);
        EXPECT_EQ(s->troop.count, c.count);
        EXPECT_TRUE(s->soldierSlider->isVisible());
        driver.frame();
        slideGuide(OrganSoilderLayer::kFoodSliderTag, 50);
        EXPECT_TRUE(s->foodSlider->isVisible());
        tapGuide(s, OrganSoilderLayer::kSaveTag);
        if (c.forced) {
            ASSERT_TRUE(roundTrip("manor.organize"));
            auto sent = requests("manor.organize").back();
            EXPECT_EQ(sent->getInt("solider_id"), c.forced);
            EXPECT_EQ(sent->getInt("solider_num"), c.count);
            EXPECT_EQ(idle->soilder_type, c.forced);
            // The step's report leaves on the next frame; let it come back before the next case.
            driver.frame();
            ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
        } else {
            driver.advance(0.5);
            EXPECT_TRUE(requests("manor.organize").empty());
            EXPECT_EQ(popupText(), g_getText("set_soilder_first"));
            EXPECT_EQ(guide(s), nullptr);
            EXPECT_EQ(s->soldierBox->getText(), "0");
        }
    }
}

TEST_F(TroopGuideTest, ARefusedReportKeepsTheStepAndAddsNoHandOver) {
    answer("manor.organize", nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "later"); });
    OrganSoilderLayer* s = openTroops();
    tapGuide(s, OrganSoilderLayer::kGuideTypeStep);
    slideGuide(OrganSoilderLayer::kSoldierSliderTag, 20);
    driver.frame();
    slideGuide(OrganSoilderLayer::kFoodSliderTag, 50);
    tapGuide(s, OrganSoilderLayer::kSaveTag);
    ASSERT_TRUE(roundTrip("manor.organize"));
    driver.frame();
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    driver.frame();
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "BDBZ");
    EXPECT_EQ(guide(scene()), nullptr);
    EXPECT_EQ(guide(s), nullptr);
    EXPECT_EQ(popupText(), "later");
}

TEST_F(TroopGuideTest, OtherStepsShowNoOverlay) {
    UserInfo::getInstance()->fresh_code = "CKBZ";
    OrganSoilderLayer* s = openTroops();
    EXPECT_EQ(guide(s), nullptr);
    tapType(4);
    slide(s->soldierSlider, 50);
    driver.frame();
    EXPECT_EQ(guide(s), nullptr);
    EXPECT_TRUE(s->foodSlider->isVisible());
}
}  // namespace
