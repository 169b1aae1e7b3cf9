// The recruit hall and quick recruiting as a player uses them over the main scene, against a
// loopback game server that hands out the candidates the test lines up: draws and their
// bookkeeping, the famous and master questions, takes, the lives badge, the refresh hour, the
// "ZMWJ" guide, and quick runs with their stop rules, spacing, close lock and remembered times.
#include "tests/dialogs/DialogTestSupport.h"

#include <climits>
#include <deque>
#include <mutex>
#include <optional>

#include "city/QuicklyRH.h"
#include "city/RecuriHeroLayer.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "hero/HeroInfoSkill.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "tests/connection/PlayerState.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "tests/support/common/GuideHole.h"
#include "ui/ViewInfo.h"
#include "worldmap/ManorList.h"

using namespace dialogs_test;

namespace {

// Template ids, kept different from the levels they carry (11 has level 10, 12 has 15, 13 has 20),
// so that code mixing up id and level fails. SetUp puts no template under 99.
constexpr int kGrade10 = 11, kGrade15 = 12, kGrade20 = 13, kUnknownTemplate = 99;

// A candidate as the server sends it.
struct Cand {
    int id = 1;
    // Left empty, the key base_id is not sent at all, which is how an ordinary candidate arrives.
    // life works the same way: no key is a different reply from a life of 0.
    std::optional<int> base;
    int kungfu = 50, intell = 50, leadership = 50, tough = 50;
    std::optional<int> life;
    std::string name = "Wu";
    // Any text here turns the whole reply into a refusal; fill() then sends nothing else.
    std::string message;
};

// attr sets kungfu alone; the other three values stay at 50, below the 55 that makes a master.
Cand ordinary(int id, int attr = 50) {
    Cand c;
    c.id = id;
    c.kungfu = attr;
    c.name = "Wu" + std::to_string(id);
    return c;
}
Cand famous(int id, int base) {
    Cand c;
    c.id = id;
    c.base = base;
    // 99 matches no template value, so a screen that shows the reply instead of the template is
    // caught.
    c.kungfu = c.intell = c.leadership = c.tough = 99;
    return c;
}
Cand refusal(const std::string& text) {
    Cand c;
    c.message = text;
    return c;
}

void fill(sfs::SFSObjectPtr& p, const Cand& c) {
    // Returns early so that a refusal carries no id or values, and the client has only the message
    // to go by.
    if (!c.message.empty()) {
        p->putUtfString("message", c.message);
        return;
    }
    p->putInt("id", c.id);
    if (c.base) p->putInt("base_id", *c.base);
    if (c.life) p->putInt("life", *c.life);
    p->putInt("kungfu", c.kungfu);
    p->putInt("intell", c.intell);
    p->putInt("leadership", c.leadership);
    p->putInt("tough", c.tough);
    // The four trends differ, so a label filled from the wrong key shows a wrong digit.
    p->putInt("infantry_trend", 1);
    p->putInt("horse_trend", 2);
    p->putInt("engineer_trend", 3);
    p->putInt("politic_trend", 4);
    p->putInt("characters", 1);
    p->putUtfString("name", c.name);
    p->putUtfString("image", "plain");
}

class HeroRecruitingTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* p : {"new/public/life.png", "new/pic/skill/7.png", "new/pic/skill/8.png",
                              "new/pic/hero_head/default.png", "new/public/probablity.png", "new/city_in/yjzj.png"})
            picture(p, 80, 80);
        // The chosen times are kept in the user defaults, and one test stores 50. Setting 10 here
        // makes the run lengths below independent of the order of the tests.
        eng::UserDefault::getInstance()->setIntegerForKey(QuicklyRH::kTimesKey, 10);
        eng::SpriteFrameCache::getInstance()->addSpriteFrame(
            eng::SpriteFrame::create("new/pic/skill/7.png", eng::Rect(0, 0, 64, 64)), "shengji_mingjiang.png");
        g_swordmanCharacterMap[1] = "Bold";
        // Kungfu is 60 + level, that is 70, 75 and 80, so each template can be told by that
        // figure. All three are above the master mark of 55, which matters where famous and master
        // rules meet.
        for (auto [id, level] : {std::pair{kGrade10, 10}, std::pair{kGrade15, 15}, std::pair{kGrade20, 20}}) {
            auto s = std::make_shared<Swordman>();
            s->id = id;
            s->level = level;
            s->name = "Famous" + std::to_string(id);
            s->image = "famous";
            s->skill = 7;
            s->kungfu = 60 + level;
            s->intell = 40;
            s->leadership = 41;
            s->tough = 42;
            s->infantry_trend = 5;
            s->characters = 1;
            s->comment = "story " + std::to_string(id);
            cache()->swordmanMap[id] = s;
        }
        UserInfo* u = UserInfo::getInstance();
        u->copper = 1000;
        u->recru_times = 15;
        u->soul = 3;
        u->leasshipS = 4;
        propStack(2);
        connect();
        // Without a candidate lined up by shownAtEntry() the reply has no id, and the hall opens
        // empty. The lock is needed because answers and test body share these members.
        answer("user_swordman.last_cry_out", [this](sfs::SFSObjectPtr& p) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (last_) fill(p, *last_);
            if (captured_) p->putInt("captured_num", *captured_);
        });
        answer("user_swordman.cry_out", [this](sfs::SFSObjectPtr& p) {
            std::lock_guard<std::mutex> lock(mutex_);
            // The counter moves on for each draw, also when a lined-up candidate replaces the
            // ordinary one. The name thus tells how many draws were answered before: the first is
            // Wu500, the eleventh Wu510.
            Cand c = ordinary(500 + static_cast<int>(drawn_++));
            if (!draws_.empty()) {
                c = draws_.front();
                draws_.pop_front();
            }
            fill(p, c);
        });
        answer("user_swordman.confirm_recru", [this](sfs::SFSObjectPtr& p) {
            // The request is already recorded when its answer is built, so the first take yields
            // hero 7001.
            p->putUtfString("hero", conntest::heroRecord(7000 + static_cast<int>(requests("user_swordman.confirm_recru").size()), 20, 20001, 100));
        });
        menu = runMainScene();
    }
    void TearDown() override {
        // The character names are a global map; the entry is taken out so that it does not reach
        // other tests.
        g_swordmanCharacterMap.erase(1);
        DialogTest::TearDown();
    }
    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }
    static void propStack(int count) {
        // Removes the old stack first, so the call sets the count instead of adding a second stack
        // of the same prop.
        cache()->removeFromUserPropertys(RecuriHeroLayer::kDrawProp);
        auto stack = std::make_shared<UserPro>();
        stack->record_id = 1;
        stack->prop_id = RecuriHeroLayer::kDrawProp;
        stack->count = count;
        cache()->addToUserPropertys(stack);
    }
    void lineUp(std::initializer_list<Cand> draws) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Appends, so several calls queue up behind each other. Once the queue is empty, draws
        // fall back to ordinary candidates.
        draws_.insert(draws_.end(), draws);
    }
    void shownAtEntry(const Cand& c, std::optional<int> captured = std::nullopt) {
        std::lock_guard<std::mutex> lock(mutex_);
        last_ = c;
        // Written even when the caller leaves it out, so a count from an earlier call does not
        // linger.
        captured_ = captured;
    }

    // The hall as the recruit hall's ring adds it, with its first candidate shown.
    RecuriHeroLayer* openHall() {
        hall = RecuriHeroLayer::create();
        scene()->addChild(hall, 107);
        driver.frame();
        // entries_ counts the halls opened in this test. Each opening waits for its own answer,
        // since an earlier one would satisfy a fixed count.
        EXPECT_TRUE(roundTrip("user_swordman.last_cry_out", ++entries_));
        driver.frame();
        return hall;
    }
    size_t sent(const std::string& cmd) const { return requests(cmd).size(); }
    // A player waits for a self-closing pop-up to go before the next tap.
    void waitOutPopup() {
        // Waits only when a pop-up is there, so taps during a run do not use up the time until the
        // next draw.
        if (popup()) driver.advance(2.1);
    }
    void tap(eng::ui::Widget* w) {
        waitOutPopup();
        ASSERT_TRUE(driver.tapWidget(w));
    }
    // A draw button, then the answered request.
    void draw(eng::ui::Widget* button) {
        // Counted before the tap, so that the wait is for this draw's reply and not for one
        // already answered.
        const size_t before = sent("user_swordman.cry_out");
        tap(button);
        ASSERT_TRUE(roundTrip("user_swordman.cry_out", before + 1));
        driver.frame();
    }
    void confirmWarning() {
        // The question is looked for a frame after the tap that raised it. A missing box ends only
        // this helper, not the calling test.
        driver.frame();
        ASSERT_NE(warnBox(), nullptr);
        tap(warnBox()->confirmButton);
        driver.frame();
    }
    eng::Node* badge() const { return hall->image1->getChildByTag(RecuriHeroLayer::kLifeTag); }
    QuicklyRH* quick() const {
        for (eng::Node* n : hall->getChildren())
            if (auto* q = dynamic_cast<QuicklyRH*>(n)) return q;
        return nullptr;
    }
    ClippingGuide* guideOn(eng::Node* parent) const {
        // Accepts a null parent and then finds no guide, so callers need not check first.
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(RecuriHeroLayer::kGuideTag)) : nullptr;
    }
    void tapGuide(eng::Node* parent) {
        // Looked up anew on each call, because the guide moves between the scene, the hall and the
        // menu from step to step.
        ClippingGuide* g = guideOn(parent);
        ASSERT_NE(g, nullptr);
        waitOutPopup();
        driver.tapAt(g->guidePoint);
        driver.frame();
    }

    // Both pointers are plain and own nothing. Once a hall has left the stage, hall must not be
    // used unless a reference was kept, as the guide test does.
    TopMenu* menu = nullptr;
    RecuriHeroLayer* hall = nullptr;
    size_t entries_ = 0;
    std::mutex mutex_;
    std::deque<Cand> draws_;
    size_t drawn_ = 0;
    std::optional<Cand> last_;
    std::optional<int> captured_;
};

TEST_F(HeroRecruitingTest, EntryShowsThePlayersStateAndTheLastCandidate) {
    // One hero in the list and two captured make the 3 shown below. The 5 for science is the
    // player's 4 plus one.
    auto h = std::make_shared<Hero>();
    h->id = 1;
    cache()->heroList.push_back(h);
    shownAtEntry(ordinary(42, 30), 2);
    openHall();
    EXPECT_EQ(hall->candidateId, 42);
    EXPECT_EQ(hall->baseId, -1);
    EXPECT_EQ(hall->lblName->getString(), "Wu42");
    EXPECT_EQ(hall->lblKungfu->getString(), "30");
    EXPECT_EQ(hall->lblCharacter->getString(), "Bold");
    EXPECT_EQ(hall->lblPolitic->getString(), "4");
    EXPECT_EQ(hall->lblDescription->getString(), g_getText("hero_resume"));
    EXPECT_EQ(hall->lblHeroes->getString(), "3");
    EXPECT_EQ(hall->lblScience->getString(), "5");
    EXPECT_EQ(hall->lblSoul->getString(), "3");
    EXPECT_EQ(hall->lblCounter->getString(), "15/15");
    EXPECT_EQ(hall->lblPrice->getString(), "58");
    EXPECT_EQ(hall->lblDaily->getString(), "30");
    ASSERT_NE(hall->btnOdds, nullptr);
    EXPECT_EQ(hall->btnOdds->getParent(), hall->image2);
    EXPECT_NE(hall->image1->getChildByTag(RecuriHeroLayer::kPortraitTag), nullptr);
}

// Counts at the end of the int range: the sums shown stop at the end instead of overflowing.
TEST_F(HeroRecruitingTest, CountsAtTheEdgeOfTheRangeShowTheLargest) {
    auto h = std::make_shared<Hero>();
    h->id = 1;
    cache()->heroList.push_back(h);
    // Each row puts one sum at the edge and leaves the other ordinary: 1 + INT_MAX heroes, then
    // INT_MAX + 1 for science. Both must show 2147483647 rather than a negative number.
    const struct {
        int captured, science;
        const char *heroes, *scienceShown;
    } cases[] = {{INT_MAX, 4, "2147483647", "5"}, {2, INT_MAX, "3", "2147483647"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captured);
        UserInfo::getInstance()->leasshipS = c.science;
        shownAtEntry(ordinary(42), c.captured);
        openHall();
        EXPECT_EQ(hall->lblHeroes->getString(), c.heroes);
        EXPECT_EQ(hall->lblScience->getString(), c.scienceShown);
        hall->removeFromParent();
    }
}

// Copper draws pay 58 and one of the counter; prop draws use one prop 300 and drop the empty stack.
TEST_F(HeroRecruitingTest, DrawsBookTheirCosts) {
    // The hall opens empty here, so none of these draws is held up by a question.
    openHall();
    draw(hall->btnCopper);
    EXPECT_EQ(requests("user_swordman.cry_out").back()->getInt("consume"), 1);
    EXPECT_EQ(UserInfo::getInstance()->copper, 942);
    EXPECT_EQ(UserInfo::getInstance()->recru_times, 14);
    EXPECT_EQ(hall->lblCounter->getString(), "14/15");
    EXPECT_EQ(hall->lblSoul->getString(), "4");
    EXPECT_EQ(cache()->getUserPropertyByProId(300)->count, 2);

    draw(hall->btnProp);
    EXPECT_EQ(requests("user_swordman.cry_out").back()->getInt("consume"), 3);
    EXPECT_EQ(UserInfo::getInstance()->copper, 942);
    EXPECT_EQ(cache()->getUserPropertyByProId(300)->count, 1);
    // The second prop draw takes the last of the two props. The stack must then be gone, because
    // other code finds a prop by looking for its stack, not for a count above 0.
    draw(hall->btnProp);
    EXPECT_EQ(cache()->getUserPropertyByProId(300), nullptr);
    // Copper and prop draws alike add one soul: 3 at the start and three draws make 6. The draw
    // without a prop brings the 7 expected after the refusal, which itself adds nothing.
    EXPECT_EQ(UserInfo::getInstance()->soul, 6);
    // Without the prop the draw is still sent; the server decides.
    draw(hall->btnProp);
    EXPECT_EQ(sent("user_swordman.cry_out"), 4u);

    lineUp({refusal("no copper")});
    draw(hall->btnCopper);
    EXPECT_EQ(popupText(), "no copper");
    EXPECT_EQ(UserInfo::getInstance()->copper, 942);
    EXPECT_EQ(UserInfo::getInstance()->recru_times, 14);
    EXPECT_EQ(UserInfo::getInstance()->soul, 7);
}

// The counter and the soul at the ends of the int range stay there after a draw.
TEST_F(HeroRecruitingTest, ADrawLeavesCountsAtTheEdgeOfTheRangeThere) {
    // One less than INT_MIN and one more than INT_MAX do not exist as int, so a plain decrement or
    // increment would overflow here.
    UserInfo::getInstance()->recru_times = INT_MIN;
    UserInfo::getInstance()->soul = INT_MAX;
    openHall();
    draw(hall->btnCopper);
    EXPECT_EQ(UserInfo::getInstance()->recru_times, INT_MIN);
    EXPECT_EQ(hall->lblCounter->getString(), "-2147483648/15");
    EXPECT_EQ(UserInfo::getInstance()->soul, INT_MAX);
    EXPECT_EQ(hall->lblSoul->getString(), "2147483647");
}

// The candidate shown decides whether a draw or quick recruiting asks first.
TEST_F(HeroRecruitingTest, FamousAndMasterCandidatesAskBeforeANewDraw) {
    struct Case {
        const char* what;
        Cand shown;
        const char* question;  // nullptr: acts at once
    } cases[] = {
        {"all 54", [] { Cand c = ordinary(1, 54); c.intell = c.leadership = c.tough = 54; return c; }(), nullptr},
        {"kungfu 55", ordinary(2, 55), "master_hero_ask"},
        {"tough 55", [] { Cand c = ordinary(3); c.tough = 55; return c; }(), "master_hero_ask"},
        {"famous, low values", [] { Cand c = famous(4, kGrade10); return c; }(), "famous_hero_ask"},
    };
    // One of the four values at 55 is enough for the question. The famous row's template has
    // kungfu 70, which would do for a master too; it must still get the famous question, so that
    // check comes first.
    for (const Case& c : cases) {
        for (int which = 0; which < 3; ++which) {
            SCOPED_TRACE(std::string(c.what) + " button " + std::to_string(which));
            shownAtEntry(c.shown);
            openHall();
            // The four rows make four prop draws from a stack of two. The later ones still go out
            // with consume 3, since a missing prop does not hold a draw back.
            eng::ui::Button* button = which == 0 ? hall->btnCopper : which == 1 ? hall->btnProp : hall->btnQuick;
            const size_t before = sent("user_swordman.cry_out");
            tap(button);
            driver.frame();
            if (!c.question) {
                EXPECT_EQ(warnBox(), nullptr);
            } else {
                ASSERT_NE(warnBox(), nullptr);
                EXPECT_EQ(warnBox()->label->getString(), g_getText(c.question));
                // Cancel must leave no trace: no request and no quick window. The same button then
                // asks again, and only the confirmation acts.
                tap(warnBox()->cancelButton);
                driver.frame();
                EXPECT_EQ(sent("user_swordman.cry_out"), before);
                EXPECT_EQ(quick(), nullptr);
                tap(button);
                confirmWarning();
            }
            if (button == hall->btnQuick) {
                ASSERT_NE(quick(), nullptr);
                EXPECT_TRUE(quick()->isNested);
                EXPECT_EQ(quick()->getLocalZOrder(), 1000);
                // Opening the quick window costs nothing by itself; its draws begin with its own
                // start button.
                EXPECT_EQ(sent("user_swordman.cry_out"), before);
            } else {
                ASSERT_TRUE(roundTrip("user_swordman.cry_out", before + 1));
                EXPECT_EQ(requests("user_swordman.cry_out").back()->getInt("consume"), which == 0 ? 1 : 3);
            }
            hall->removeFromParent();
            driver.frame();
        }
    }
}

TEST_F(HeroRecruitingTest, AMasterCandidateIsAnnounced) {
    openHall();
    // Exactly 55 in one value, the lowest that counts, so a comparison with "greater than" would
    // fail here.
    lineUp({ordinary(8, 55)});
    draw(hall->btnCopper);
    EXPECT_EQ(popupText(), g_getText("is_master_hero"));
    EXPECT_TRUE(hall->shown.isMaster());
}

// A famous draw shows the template's values whatever the reply carries, its skill and the effect.
TEST_F(HeroRecruitingTest, AFamousDrawShowsTheTemplate) {
    openHall();
    // The reply says 99 for kungfu, the template 60 + 15 = 75. The labels below must show the
    // template's figure.
    lineUp({famous(9, kGrade15)});
    draw(hall->btnCopper);
    EXPECT_EQ(hall->baseId, kGrade15);
    EXPECT_EQ(hall->lblName->getString(), "Famous12");
    EXPECT_EQ(hall->lblKungfu->getString(), "75");
    EXPECT_EQ(hall->lblIntell->getString(), "40");
    EXPECT_EQ(hall->lblInfantry->getString(), "5");
    EXPECT_EQ(hall->lblDescription->getString(), "story 12");
    EXPECT_NE(hall->image1->getChildByTag(RecuriHeroLayer::kEffectTag), nullptr);
    auto* skill = dynamic_cast<eng::ui::Button*>(hall->image1->getChildByTag(RecuriHeroLayer::kSkillTag));
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->getLocalZOrder(), 7);
    tap(skill);
    driver.frame();
    HeroInfoSkill* info = nullptr;
    for (eng::Node* n : hall->getChildren())
        if (auto* s = dynamic_cast<HeroInfoSkill*>(n)) info = s;
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->skillId, 7);
    info->removeFromParent();
    // The effect removes itself after a time, while the skill button stays with the candidate.
    driver.advance(2.0);
    EXPECT_EQ(hall->image1->getChildByTag(RecuriHeroLayer::kEffectTag), nullptr);

    // A template the catalogue lacks: an ordinary candidate from the reply's own values.
    Cand unknown = famous(10, kUnknownTemplate);
    unknown.name = "Stranger";
    lineUp({unknown});
    // draw() would not do here: the famous candidate still on show raises the question first, so
    // the tap has to be confirmed before anything is sent.
    tap(hall->btnCopper);
    confirmWarning();
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 2));
    EXPECT_EQ(hall->baseId, -1);
    EXPECT_EQ(hall->lblName->getString(), "Stranger");
    EXPECT_EQ(hall->lblKungfu->getString(), "99");
    EXPECT_EQ(hall->image1->getChildByTag(RecuriHeroLayer::kSkillTag), nullptr);
}

TEST_F(HeroRecruitingTest, TheLivesBadgeFollowsTheCandidate) {
    Cand lives = ordinary(3);
    lives.life = 2;
    shownAtEntry(lives);
    openHall();
    ASSERT_NE(badge(), nullptr);
    EXPECT_EQ(hall->lives, 2);
    Cand none = ordinary(4);
    // The key is sent with the value 0, so the badge has to go by the number and not by the key's
    // presence. The badge of the candidate before must also be taken away.
    none.life = 0;
    lineUp({none});
    draw(hall->btnCopper);
    EXPECT_EQ(badge(), nullptr);
}

TEST_F(HeroRecruitingTest, ATakeAddsTheHeroAndEmptiesTheHall) {
    Cand c = ordinary(77);
    c.life = 3;
    // One captured and an empty hero list; the take adds the hero to the list, and the count shown
    // becomes 2.
    shownAtEntry(c, 1);
    openHall();
    ASSERT_NE(badge(), nullptr);
    tap(hall->btnTake);
    ASSERT_TRUE(roundTrip("user_swordman.confirm_recru"));
    driver.frame();
    EXPECT_EQ(requests("user_swordman.confirm_recru")[0]->getInt("id"), 77);
    ASSERT_EQ(cache()->heroList.size(), 1u);
    // The lives come from the candidate that was on show, so they have to be handed to the new
    // hero before the hall forgets the candidate.
    EXPECT_EQ(cache()->heroList[0]->lives, 3);
    EXPECT_EQ(cache()->heroList[0]->bound, 0);
    EXPECT_EQ(popupText(), g_formatString(g_getText("get_hero_tip"), {std::string("hero7001")}));
    EXPECT_EQ(hall->lblHeroes->getString(), "2");
    EXPECT_EQ(badge(), nullptr);
    EXPECT_EQ(hall->image1->getChildByTag(RecuriHeroLayer::kPortraitTag), nullptr);
    for (eng::ui::Text* t : {hall->lblName, hall->lblKungfu, hall->lblLeadership, hall->lblTough, hall->lblIntell,
                             hall->lblCharacter, hall->lblInfantry, hall->lblHorse, hall->lblEngineer, hall->lblPolitic})
        EXPECT_EQ(t->getString(), "");
    EXPECT_EQ(hall->lblDescription->getString(), g_getText("no_hero_error"));

    tap(hall->btnTake);
    driver.frame();
    EXPECT_EQ(popupText(), g_getText("no_hero_error"));
    // The second tap on take is stopped in the hall itself: with no candidate left there is no id
    // to send.
    EXPECT_EQ(sent("user_swordman.confirm_recru"), 1u);
    // An emptied hall draws without a question.
    tap(hall->btnCopper);
    driver.frame();
    EXPECT_EQ(warnBox(), nullptr);
}

TEST_F(HeroRecruitingTest, TheOddsOpenOverTheHall) {
    answer("help.help_detail", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("title", "Odds");
        p->putUtfString("content", "famous 1%");
    });
    openHall();
    tap(hall->btnOdds);
    ASSERT_TRUE(roundTrip("help.help_detail"));
    EXPECT_EQ(requests("help.help_detail")[0]->getInt("id"), 4);
    ViewInfo* odds = nullptr;
    // Searched among the scene's children, not the hall's. The window's order of 150 puts it above
    // the hall, which was added at 107.
    for (eng::Node* n : scene()->getChildren())
        if (auto* v = dynamic_cast<ViewInfo*>(n)) odds = v;
    ASSERT_NE(odds, nullptr);
    EXPECT_EQ(odds->titleText->getString(), "Odds");
    EXPECT_EQ(odds->getLocalZOrder(), 150);
}

// The refresh hour is the server time's hour in UTC+8.
TEST_F(HeroRecruitingTest, TheRefreshHourIsTakenInUtcPlus8) {
    const long long midnightUtc = 1700006400;  // a whole day
    // The cases count seconds from here, so the base must fall on midnight UTC or the hours would
    // be shifted.
    ASSERT_EQ(midnightUtc % 86400, 0);
    const struct {
        long long utcSecond;
        const char* shown;
    } cases[] = {
        {4 * 3600 + 59 * 60 + 59, "12"},  // 12:59:59 in UTC+8
        {5 * 3600, "0"},                  // 13:00
        {15 * 3600 + 59 * 60, "0"},       // 23:59
        {16 * 3600, "12"},                // 00:00 of the next day
        {0, "12"},                        // 08:00
    };
    // Eight hours are added before the hour is taken. Hours 0 to 12 show "12" and 13 to 23 show
    // "0", so 05:00 UTC, 13:00 in UTC+8, is the first second of the change.
    for (const auto& c : cases) {
        EXPECT_EQ(RecuriHeroLayer::refreshHour(midnightUtc + c.utcSecond), c.shown) << c.utcSecond;
        // The same times a day before 1970. The C++ remainder keeps the sign, so 5 x 3600 - 86400
        // + 28800 = -39600 would give hour -11 instead of 13 and the wrong text.
        EXPECT_EQ(RecuriHeroLayer::refreshHour(c.utcSecond - 86400), c.shown) << "before the epoch " << c.utcSecond;
    }
    g_serverTime_sec = static_cast<int>(midnightUtc + 5 * 3600);
    openHall();
    EXPECT_EQ(hall->lblRefresh->getString(), "0");
}

// The guide step "ZMWJ": the girl, the copper draw, the girl, the take, the step's report, then
// "ZMXB" over the close button to the main menu's manor list.
TEST_F(HeroRecruitingTest, TheRecruitGuideHandsOverToTheManorList) {
    UserInfo::getInstance()->fresh_code = "ZMWJ";
    eng::UserDefault::getInstance()->setBoolForKey("isChatClose", true);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "ZMXB"); });
    answer("city.manor_list", nullptr);
    openHall();
    // The hall closes itself in the last steps. The reference keeps it valid for onStage() and is
    // given up together with the plain pointer.
    eng::RefPtr<RecuriHeroLayer> keep(hall);
    ASSERT_NE(guideOn(scene()), nullptr);
    // The girl's steps lie on the scene and the steps with a hole on the hall, so the two parents
    // take turns. A guide left on the old parent would still cover the screen.
    tapGuide(scene());
    ASSERT_NE(guideOn(hall), nullptr);
    EXPECT_EQ(guideOn(scene()), nullptr);
    // Each hole on what it names: the copper draw, the take button, the close button.
    EXPECT_TRUE(testsupport::holeOn(guideOn(hall), hall->btnCopper));
    tapGuide(hall);
    ASSERT_TRUE(roundTrip("user_swordman.cry_out"));
    EXPECT_EQ(requests("user_swordman.cry_out")[0]->getInt("consume"), 1);
    ASSERT_NE(guideOn(scene()), nullptr);
    tapGuide(scene());
    ASSERT_NE(guideOn(hall), nullptr);
    EXPECT_TRUE(testsupport::holeOn(guideOn(hall), hall->btnTake));
    tapGuide(hall);
    ASSERT_TRUE(roundTrip("user_swordman.confirm_recru"));
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    // The report shows no waiting overlay: wait for its answer itself.
    EXPECT_TRUE(pumpUntil([] { return UserInfo::getInstance()->fresh_code == "ZMXB"; }));
    driver.frame();
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "ZMWJ");
    ASSERT_NE(guideOn(scene()), nullptr);
    tapGuide(scene());
    ASSERT_NE(guideOn(hall), nullptr);
    EXPECT_TRUE(testsupport::holeOn(guideOn(hall), hall->closeButton));
    tapGuide(hall);
    driver.advance(1.0);
    EXPECT_FALSE(onStage(hall));
    keep = nullptr;
    hall = nullptr;
    // The next step belongs to the main menu and appears only after the hall has gone.
    ASSERT_NE(guideOn(menu), nullptr);
    tapGuide(menu);
    EXPECT_EQ(guideOn(menu), nullptr);
    bool listed = false;
    for (eng::Node* n : menu->getChildren()) listed = listed || dynamic_cast<ManorList*>(n);
    EXPECT_TRUE(listed);
}

// ---- quick recruiting ----

class QuickRecruitingTest : public HeroRecruitingTest {
protected:
    // Returns null when the hall's candidate raises a question instead of opening the window. The
    // tests here open an empty hall, so the window comes at once.
    QuicklyRH* openQuick() {
        openHall();
        tap(hall->btnQuick);
        driver.frame();
        return quick();
    }
    // Presses start and answers draws until the run is idle again, checking the 0.5 s spacing.
    void run(QuicklyRH* q) {
        tap(q->btnGo);
        driver.frame();
        // The go button's tag tells whether a run is on. The guard ends the loop if the run never
        // stops; ten draws need about two passes each, one for the pause and one for the reply.
        for (int guard = 0; guard < 200 && q->btnGo->getTag() == QuicklyRH::kStopTag; ++guard) {
            const size_t n = sent("user_swordman.cry_out");
            if (!pumpUntil([&] { return sent("user_swordman.cry_out") > n; }, 0.3)) {
                // The next draw leaves only once 0.5 s have passed since the reply (to a frame).
                driver.advance(0.45);
                pumpUntil([&] { return false; }, 0.02);
                ASSERT_EQ(sent("user_swordman.cry_out"), n) << "sent early";
                driver.advance(0.06);
                continue;
            }
            EXPECT_TRUE(q->isCloseLocked);
            ASSERT_TRUE(roundTrip("user_swordman.cry_out", n + 1));
        }
    }
    std::vector<std::string> names(QuicklyRH* q) const {
        std::vector<std::string> out;
        // A row reads "number:name", as in "1:Wu500". A label that is missing gives "?", so the
        // comparison fails with a readable text instead of a crash.
        for (eng::ui::Widget* row : q->listView1->getItems()) {
            auto* number = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtNumber"));
            auto* name = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(row, "txtName"));
            out.push_back((number ? number->getString() : "?") + ":" + (name ? name->getString() : "?"));
        }
        return out;
    }
    void tick(eng::ui::CheckBox* box) { tap(box); }
};

TEST_F(QuickRecruitingTest, ARunWithoutAWantedHeroUsesEveryDraw) {
    // More props than draws, so the count can be followed to the end: 50 - 10 = 40. The soul gains
    // one for each draw, 3 + 10 = 13.
    propStack(50);
    QuicklyRH* q = openQuick();
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->txtTimes->getString(), "10");
    EXPECT_FALSE(q->listView1->isVisible());
    EXPECT_EQ(q->btnGo->getTitleText(), g_getText("yjzj_start"));
    run(q);
    EXPECT_EQ(sent("user_swordman.cry_out"), 10u);
    for (const auto& r : requests("user_swordman.cry_out")) EXPECT_EQ(r->getInt("consume"), 3);
    const auto rows = names(q);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front(), "1:Wu500");
    EXPECT_EQ(rows.back(), "10:Wu509");
    // The list is hidden before the first run and stays visible after it, so the player can read
    // the result.
    EXPECT_TRUE(q->listView1->isVisible());
    EXPECT_FALSE(q->wanted);
    EXPECT_FALSE(q->isCloseLocked);
    EXPECT_TRUE(q->btnTimes->isVisible());
    EXPECT_EQ(q->btnGo->getTag(), QuicklyRH::kStartTag);
    EXPECT_EQ(cache()->getUserPropertyByProId(300)->count, 40);
    EXPECT_EQ(UserInfo::getInstance()->soul, 13);
    // The hall behind shows the last hero drawn.
    EXPECT_EQ(hall->lblName->getString(), "Wu509");

    // A new run starts from one row again.
    run(q);
    EXPECT_EQ(sent("user_swordman.cry_out"), 20u);
    // Ten rows and not twenty: the second run clears the list and numbers from 1 again, while the
    // server's names go on with Wu510.
    ASSERT_EQ(names(q).size(), 10u);
    EXPECT_EQ(names(q).front(), "1:Wu510");
}

// A soul at the end of the int range stays there through a run.
TEST_F(QuickRecruitingTest, ASoulAtTheEndOfTheRangeStaysThere) {
    propStack(50);
    UserInfo::getInstance()->soul = INT_MAX;
    QuicklyRH* q = openQuick();
    ASSERT_NE(q, nullptr);
    run(q);
    EXPECT_EQ(sent("user_swordman.cry_out"), 10u);
    EXPECT_EQ(UserInfo::getInstance()->soul, INT_MAX);
}

// Which hero ends a run, for each box of the grade group and the master box.
TEST_F(QuickRecruitingTest, TheWantedHeroEndsTheRun) {
    struct Case {
        const char* what;
        eng::ui::CheckBox* QuicklyRH::*grade;
        bool masters;
        std::vector<Cand> draws;
        size_t requests;
        bool wanted;
    } cases[] = {
        {"every famous: grade 10", &QuicklyRH::checkbox4, true, {ordinary(1), famous(2, kGrade10)}, 2, true},
        {"15 and up: grade 10 passes, 15 stops", &QuicklyRH::checkbox1, false,
         {famous(1, kGrade10), famous(2, kGrade15)}, 2, true},
        {"20 only: 15 and 10 pass", &QuicklyRH::checkbox2, false,
         {famous(1, kGrade15), famous(2, kGrade10), famous(3, kGrade20)}, 3, true},
        {"masters: 55 stops", &QuicklyRH::checkbox2, true, {ordinary(1, 54), ordinary(2, 55)}, 2, true},
        {"masters unticked: 55 passes", &QuicklyRH::checkbox2, false,
         {ordinary(1, 55), ordinary(2, 60), ordinary(3, 55)}, 10, false},
        {"the example: five draws", &QuicklyRH::checkbox1, false,
         {ordinary(1), ordinary(2, 60), ordinary(3), famous(4, kGrade10), famous(5, kGrade15)}, 5, true},
    };
    size_t before = 0;
    // Lined-up draws are the start of a run; ordinary ones with 50 follow. The unticked master row
    // therefore goes on to 10 requests. Where a lower grade is to pass, the master box is off, so
    // the template's kungfu of 70 or more cannot be what ends the run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuicklyRH* q = openQuick();
        ASSERT_NE(q, nullptr);
        // Tapped only when not yet ticked: a tap on the ticked grade box would move the tick to
        // the next box of the group.
        if (!(q->*c.grade)->getSelectedState()) tick(q->*c.grade);
        if (q->checkbox3->getSelectedState() != c.masters) tick(q->checkbox3);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Replaces the queue rather than adding to it, so nothing from an earlier row can end
            // this run.
            draws_.assign(c.draws.begin(), c.draws.end());
        }
        run(q);
        EXPECT_EQ(sent("user_swordman.cry_out") - before, c.requests);
        EXPECT_EQ(names(q).size(), c.requests);
        EXPECT_EQ(q->wanted, c.wanted);
        // The refused or missing draws are not in play here: each request was answered with a hero
        // and took one from the ten.
        EXPECT_EQ(q->remaining, 10 - static_cast<int>(c.requests));
        before = sent("user_swordman.cry_out");
        hall->removeFromParent();
    }
}

TEST_F(QuickRecruitingTest, AfterAWantedHeroStartAsksFirst) {
    QuicklyRH* q = openQuick();
    // The boxes are left as they open, with every famous grade wanted, so the first draw already
    // ends the run.
    lineUp({famous(1, kGrade20)});
    run(q);
    ASSERT_TRUE(q->wanted);
    tap(q->btnGo);
    driver.frame();
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_getText("yjzj_ask"));
    tap(warnBox()->cancelButton);
    driver.frame();
    EXPECT_EQ(q->btnGo->getTag(), QuicklyRH::kStartTag);
    EXPECT_EQ(sent("user_swordman.cry_out"), 1u);
    lineUp({famous(2, kGrade20)});
    tap(q->btnGo);
    confirmWarning();
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 2));
    driver.frame();
    // A single row numbered 1 shows that the confirmed start cleared the list, the wanted hero of
    // the first run included.
    EXPECT_EQ(names(q), std::vector<std::string>{"1:Famous13"});
    EXPECT_TRUE(q->wanted);
}

// Unticking the only ticked box of the grade group ticks the next in the cycle.
TEST_F(QuickRecruitingTest, TheGradeGroupIsNeverEmpty) {
    QuicklyRH* q = openQuick();
    using Box = eng::ui::CheckBox* QuicklyRH::*;
    const Box b1 = &QuicklyRH::checkbox1, b2 = &QuicklyRH::checkbox2, b4 = &QuicklyRH::checkbox4;
    const struct {
        Box touched;
        Box expected;
    } cases[] = {
        {b4, b1}, {b1, b2}, {b2, b4},  // unticking the ticked one
        {b2, b2}, {b1, b1}, {b4, b4},  // ticking another one
    };
    for (const auto& c : cases) {
        tick(q->*c.touched);
        // All three boxes are read each time, so two ticks at once fail just as no tick does.
        for (Box b : {b1, b2, b4}) EXPECT_EQ((q->*b)->getSelectedState(), b == c.expected);
    }
    // The master box is free.
    tick(q->checkbox3);
    EXPECT_FALSE(q->checkbox3->getSelectedState());
    EXPECT_TRUE(q->checkbox4->getSelectedState());
}

TEST_F(QuickRecruitingTest, StopErrorAndTheCloseLock) {
    QuicklyRH* q = openQuick();
    tap(q->btnGo);
    driver.frame();
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 1));
    // Locked while the next draw is due: the close button does nothing.
    EXPECT_TRUE(q->isCloseLocked);
    tap(q->closeButton);
    // Short of the 0.5 s on purpose: the lock is tested in the pause between two draws, with the
    // next one due but not sent.
    driver.advance(0.45);
    EXPECT_TRUE(onStage(q));
    EXPECT_EQ(sent("user_swordman.cry_out"), 1u);
    // Stop before the due draw: it is never sent.
    tap(q->btnGo);
    EXPECT_FALSE(q->isCloseLocked);
    EXPECT_TRUE(q->btnTimes->isVisible());
    EXPECT_EQ(q->btnGo->getTag(), QuicklyRH::kStartTag);
    // Well past the due time, followed by a short pump for the network, so that a step left behind
    // by the stopped run would show up as a second request.
    driver.advance(2.0);
    pumpUntil([&] { return false; }, 0.05);
    EXPECT_EQ(sent("user_swordman.cry_out"), 1u);
    EXPECT_EQ(names(q).size(), 1u);

    // An error ends the run in the idle look with nothing counted.
    const int soul = UserInfo::getInstance()->soul;
    // The stack is gone when its last prop is used, so a missing stack has to count as 0. Here one
    // prop is left; the accepted draw uses it and the refused one takes nothing.
    const int props = cache()->getUserPropertyByProId(300) ? cache()->getUserPropertyByProId(300)->count : 0;
    lineUp({ordinary(9), refusal("no prop")});
    tap(q->btnGo);
    driver.frame();
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 2));
    driver.advance(0.5);
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 3));
    driver.frame();
    EXPECT_EQ(popupText(), "no prop");
    EXPECT_EQ(UserInfo::getInstance()->soul, soul + 1);
    const int propsNow = cache()->getUserPropertyByProId(300) ? cache()->getUserPropertyByProId(300)->count : 0;
    EXPECT_EQ(propsNow, std::max(props - 1, 0));
    // The new run dropped the old row and added one for the accepted draw; the refusal adds none.
    EXPECT_EQ(names(q).size(), 1u);
    EXPECT_EQ(q->btnGo->getTag(), QuicklyRH::kStartTag);
    EXPECT_EQ(q->btnGo->getTitleText(), g_getText("yjzj_start"));
    EXPECT_TRUE(q->btnTimes->isVisible());
    EXPECT_FALSE(q->isCloseLocked);
    driver.advance(2.0);
    pumpUntil([&] { return false; }, 0.05);
    EXPECT_EQ(sent("user_swordman.cry_out"), 3u);
    // One tap starts a new run straight away.
    tap(q->btnGo);
    // Read before the next frame: the look changes with the tap itself, and no question comes up,
    // because no wanted hero was found.
    EXPECT_EQ(q->btnGo->getTag(), QuicklyRH::kStopTag);
    EXPECT_FALSE(q->btnTimes->isVisible());
    driver.frame();
    EXPECT_TRUE(roundTrip("user_swordman.cry_out", 4));
}

// Stop and start again at once: the new run draws its own ten, never beside the old run's due step.
TEST_F(QuickRecruitingTest, ARestartAfterAStopDrawsOnce) {
    QuicklyRH* q = openQuick();
    tap(q->btnGo);
    driver.frame();
    ASSERT_TRUE(roundTrip("user_swordman.cry_out", 1));
    tap(q->btnGo);  // stop, with the next step due
    run(q);         // start again
    // One draw of the stopped run and ten of the new one. A step surviving from the old run would
    // draw as well and push the total or the last row's name off.
    EXPECT_EQ(sent("user_swordman.cry_out"), 11u);
    EXPECT_EQ(names(q).size(), 10u);
    EXPECT_EQ(names(q).back(), "10:Wu510");
}

// Soul points from the state at the top of the range stay there through a run's draws.
TEST_F(QuickRecruitingTest, SoulPointsAtTheTopStayInRange) {
    propStack(50);
    UserInfo::getInstance()->soul = INT_MAX;
    QuicklyRH* q = openQuick();
    run(q);
    EXPECT_EQ(sent("user_swordman.cry_out"), 10u);
    EXPECT_EQ(UserInfo::getInstance()->soul, INT_MAX);
}

TEST_F(QuickRecruitingTest, TheChosenTimesAreKept) {
    QuicklyRH* q = openQuick();
    tap(q->btnTimes);
    driver.frame();
    ChooseBox* chooser = nullptr;
    for (eng::Node* n : q->getChildren())
        if (auto* c = dynamic_cast<ChooseBox*>(n)) chooser = c;
    ASSERT_NE(chooser, nullptr);
    // The chooser opens on the value in use, and each row's tag is its number of times, which is
    // how the row for 50 is found below.
    EXPECT_EQ(chooser->selectedKey, 10);
    EXPECT_EQ(chooser->items.size(), 5u);
    eng::ui::Widget* fifty = nullptr;
    for (eng::ui::Widget* row : chooser->itemList->getItems())
        if (row->getTag() == 50) fifty = row;
    ASSERT_NE(fifty, nullptr);
    tap(fifty);
    tap(chooser->confirmButton);
    driver.frame();
    EXPECT_EQ(q->txtTimes->getString(), "50");
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(QuicklyRH::kTimesKey), 50);
    // The window is taken away and opened anew, so the 50 shown at the end must come from the
    // stored value and not from the old window.
    q->removeFromParent();
    tap(hall->btnQuick);
    driver.frame();
    ASSERT_NE(quick(), nullptr);
    EXPECT_EQ(quick()->txtTimes->getString(), "50");
}

}  // namespace
