// Tracks played on the virtual clock: the moments of hits, figures, clean-ups, deaths and ends.
#include "BattleTestSupport.h"

#include <algorithm>
#include <climits>
#include <map>
#include <sstream>

#include "battle/BattleRecords.h"
#include "platform/engine/Label.h"

using namespace battle_test;

namespace {

// A track of `count` fields: actor 1 of country 1 walking one cell right, with these fields set.
std::string track(const std::map<int, std::string>& set, int count = 22) {
    std::vector<std::string> f(static_cast<size_t>(count));
    // Fields 3 and 4 pick the actor by id and country, 5 is the skill, 15 the path, 16 the
    // big-figure flag, 17 the kind, 18 the self-loss and 21 the gain. The flag is spelled out as 0
    // because an empty one reads as true. Targets (19) and helps (20) start empty.
    const std::map<int, std::string> defaults = {{0, "step"}, {1, "10"}, {2, "3"}, {3, "1"}, {4, "1"}, {5, "0"},
                                                 {15, "17"}, {16, "0"}, {17, "0"}, {18, "0"}, {21, "0"}};
    // Defaults and overrides at or past `count` are dropped without notice, so a test can cut a
    // track short: with 17 fields the last one is field 16 and the kind is gone.
    for (const auto& [k, v] : defaults)
        if (k < count) f[static_cast<size_t>(k)] = v;
    // Must follow the defaults, since a field given by the test replaces its default. An empty
    // string clears it, as {15, ""} does to take the walk away.
    for (const auto& [k, v] : set)
        if (k < count) f[static_cast<size_t>(k)] = v;
    std::string out;
    // The comma goes before each field but the first, so empty fields at the end keep their places
    // and the parser counts exactly `count` fields.
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

// Builds one record of field 19, ten parts joined by "!": id, country, cell, loss, 0, passive,
// passive skill, big counter figure, counter loss, strikes back. The parameters stand in another
// order than the parts. For example target(2, 3, 19, 10, true, 5, true) gives
// 2!3!19!10!0!1!0!0!5!1. Several records are joined by "$".
std::string target(int id, int country, int cell, int loss, bool passive = false, int counterLoss = 0,
                   bool strikesBack = false, bool counterBig = false) {
    std::ostringstream o;
    o << id << "!" << country << "!" << cell << "!" << loss << "!0!" << (passive ? 1 : 0) << "!0!" << (counterBig ? 1 : 0)
      << "!" << counterLoss << "!" << (strikesBack ? 1 : 0);
    return o.str();
}

// A noted change and its time in ms from the start of the playback. The name carries the unit id
// and, for a label, the new count, as in "label:2=70".
struct Event {
    std::string name;
    int ms;
};

// Watches the units' pictures every frame and notes each change with its time.
class Recorder {
public:
    // A tag is the unit id times ten plus the country, so 23 is unit 2 of country 3. The poll at 0
    // stores the starting state; build the recorder before the tracks start, or a gain made at the
    // start would pass for the starting count.
    Recorder(QueueBattle* battle, std::vector<int> tags) : battle_(battle) {
        for (int t : tags) watches_.push_back(Watch{t});
        poll(0);
    }
    void poll(int ms) {
        for (Watch& w : watches_) {
            const std::string id = std::to_string(w.tag / 10);
            eng::Node* picture = battle_->mapNode->getChildByTag(w.tag);
            // A unit whose picture is gone yields one death event and is then skipped, so figures
            // and rings that vanish with it are not reported. A fatal hit therefore shows as
            // "hit:2" and "dead:2", without "clean:2" or "ring-end:2".
            if (!picture) {
                if (w.alive) events.push_back({"dead:" + id, ms});
                w.alive = false;
                continue;
            }
            figure(picture, BattleBaseLayer::kFigureTag, "hit:", "clean:", id, ms, w.figure, w.figureHit);
            figure(picture, BattleBaseLayer::kCounterFigureTag, "counter:", "counter-clean:", id, ms, w.counter,
                   w.counterHit);
            ending(picture, BattleBaseLayer::kBannerTag, "banner-end:", id, ms, w.banner);
            ending(picture, BattleBaseLayer::kPassiveTag, "passive-end:", id, ms, w.passive);
            ending(picture, BattleBaseLayer::kRingTag, "ring-end:", id, ms, w.ring);
            auto* label = dynamic_cast<eng::Label*>(picture->getChildByTag(Unit::kLabelTag));
            const std::string text = label ? label->getString() : "";
            // An empty previous label means there is nothing to compare with, which keeps the
            // first poll silent. The event holds the text after the first space; with no space,
            // npos + 1 wraps to 0 and the whole text is kept.
            if (!w.label.empty() && text != w.label) events.push_back({"label:" + id + "=" + text.substr(text.find(' ') + 1), ms});
            w.label = text;
        }
        while (ends_ < battle_->ends.size()) events.push_back({"end", battle_->ends[ends_++]});
    }
    // An "end" here carries the time the battle recorded itself, while the other events carry the
    // time of the poll that saw them.
    std::vector<Event> events;

private:
    // The unit as the last poll left it. Events come from comparing this with the present frame,
    // so something that comes and goes between two polls is not seen.
    struct Watch {
        int tag;
        bool alive = true, figure = false, figureHit = false, counter = false, counterHit = false;
        bool banner = false, passive = false, ring = false;
        std::string label;
    };
    // Follows one figure from its hit to its clean-up. `was` and `hit` live in the unit's Watch,
    // since both must last from one poll to the next.
    void figure(eng::Node* p, int tag, const char* on, const char* off, const std::string& id, int ms, bool& was,
                bool& hit) {
        eng::Node* f = p->getChildByTag(tag);
        // A figure may already be attached while it is still small, so the hit counts from the
        // first frame with a scale above 0.5, and once per figure.
        if (f && !hit && f->getScale() > 0.5f) {
            events.push_back({on + id, ms});
            hit = true;
        }
        // Clearing `hit` with the figure lets the next figure on the same unit report a hit of its
        // own.
        if (!f && was) {
            events.push_back({off + id, ms});
            hit = false;
        }
        was = f != nullptr;
    }
    // Reports only the disappearance; when the banner, passive sign or ring came up is not
    // checked.
    void ending(eng::Node* p, int tag, const char* name, const std::string& id, int ms, bool& was) {
        const bool is = p->getChildByTag(tag) != nullptr;
        if (was && !is) events.push_back({name + id, ms});
        was = is;
    }
    QueueBattle* battle_;
    std::vector<Watch> watches_;
    // How many of the battle's ends have been copied to `events`, so that two ends within one
    // frame are both taken and none is taken twice.
    size_t ends_ = 0;
};

// Each test starts with five units of 100 soldiers: 1 and 3 for country 1, and 2, 4 and 5 for
// country 3. The expected counts and sums below, such as 300 for country 3, rest on this.
class PlaybackTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // What the loading scene caches: the hit of 0.5 s.
        std::vector<eng::SpriteFrame*> frames;
        for (int i = 0; i < 6; ++i) frames.push_back(eng::SpriteFrame::create("f.png", eng::Rect(0, 0, 10, 10)));
        // Six frames of 0.5 / 6 s each add up to the 0.5 s.
        eng::AnimationCache::getInstance()->addAnimation(eng::Animation::createWithSpriteFrames(frames, 0.5f / 6), "bebeated");
        sheet("new/battle/skill/701.plist", {"701_1.png", "701_2.png", "701_3.png", "701_4.png"});
        battle = runBattle();
        battle->unit(1, 1, 16, 100);  // the actor
        // The targets' cells 19, 34 and 49 are 15 apart, which puts them in one column of a grid
        // 15 cells wide.
        battle->unit(2, 3, 19, 100);
        battle->unit(3, 1, 1, 100);   // an ally to help
        battle->unit(4, 3, 34, 100);
        battle->unit(5, 3, 49, 100);
    }
    // Runs the clock frame by frame for `seconds` and returns what the five units showed. The
    // recorder has to exist before the tracks are handed over, and time counts from that moment,
    // so a change on the first frame is noted at 17 ms.
    std::vector<Event> play(const std::vector<std::string>& tracks, double seconds) {
        Recorder rec(battle, {11, 23, 31, 43, 53});
        battle->play(tracks);
        const double start = driver.now();
        while (driver.now() - start < seconds) {
            driver.frame();
            rec.poll(static_cast<int>((driver.now() - start) * 1000 + 0.5));
        }
        return rec.events;
    }
    static std::string describe(const std::vector<Event>& events) {
        std::ostringstream o;
        for (const Event& e : events) o << e.name << "@" << e.ms << " ";
        return o.str();
    }
    // Every wanted event once, within 40 ms, and nothing else.
    static void expectEvents(const std::vector<Event>& got, const std::vector<Event>& want) {
        // A matched event is marked as used, so two equal wanted events need two real ones. The
        // order of the events is not compared, only name and time.
        std::vector<bool> used(got.size(), false);
        for (const Event& w : want) {
            bool found = false;
            for (size_t i = 0; i < got.size() && !found; ++i)
                if (!used[i] && got[i].name == w.name && std::abs(got[i].ms - w.ms) <= 40) used[i] = found = true;
            EXPECT_TRUE(found) << w.name << "@" << w.ms << " not in " << describe(got);
        }
        // What is left over fails the test too; this is how a second "end" or a stray clean-up is
        // caught.
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(used[i]) << "unexpected " << got[i].name << "@" << got[i].ms << " in " << describe(got);
    }
    QueueBattle* battle = nullptr;
};

// The wanted times add up from fixed parts. A step takes 500 ms, and a normal hit lands 200 ms
// after the walk (700), is cleaned up 500 ms later (1200), and the track ends at 1500. A skill
// hits when its banner goes at 1700, is cleaned up at 2700 and ends at 3000. A passive target adds
// 2000 ms to the end: 3500 or 5000. Labels change at the clean-up, not at the hit.
TEST_F(PlaybackTest, TracksPlayTheirStepsOnTime) {
    const std::string b10 = target(2, 3, 19, 10);
    // `seconds` should reach well past the last wanted event, because an extra event is noticed
    // only while the clock runs: the track ended by a fatal self-loss at 500 ms is watched for 3.5
    // s.
    struct Case {
        const char* name;
        std::string track;
        double seconds;
        std::vector<Event> want;
    } cases[] = {
        {"move only, 17 fields: ends 0 s after two steps", track({{15, "17!32"}}, 17), 1.5, {{"end", 1000}}},
        {"18 fields, normal: the walk and an attack without target", track({}, 18), 2, {{"end", 1500}}},
        {"normal attack: the hit lands walk + 200 ms", track({{19, target(2, 3, 19, 30)}}, 20), 2,
         {{"hit:2", 700}, {"clean:2", 1200}, {"ring-end:2", 1200}, {"label:2=70", 1200}, {"end", 1500}}},
        {"normal attack without a walk still waits 500 ms", track({{15, ""}, {19, target(2, 3, 19, 30)}}, 20), 2,
         {{"hit:2", 700}, {"end", 1000}, {"clean:2", 1200}, {"ring-end:2", 1200}, {"label:2=70", 1200}}},
        {"a normal attack ignores a self-loss", track({{18, "30"}, {19, target(2, 3, 19, 30)}}), 2,
         {{"hit:2", 700}, {"clean:2", 1200}, {"ring-end:2", 1200}, {"label:2=70", 1200}, {"end", 1500}}},
        {"skill on three targets: all hit together after the banner",
         track({{5, "701"}, {17, "1"}, {19, b10 + "$" + target(4, 3, 34, 10) + "$" + target(5, 3, 49, 10)}}), 3.5,
         {{"banner-end:1", 1700}, {"hit:2", 1700}, {"hit:4", 1700}, {"hit:5", 1700}, {"clean:2", 2700},
          {"clean:4", 2700}, {"clean:5", 2700}, {"ring-end:2", 2700}, {"ring-end:4", 2700}, {"ring-end:5", 2700},
          {"label:2=90", 2700}, {"label:4=90", 2700}, {"label:5=90", 2700}, {"end", 3000}}},
        {"skill with a gain: the actor's count grows at the start",
         track({{5, "701"}, {17, "1"}, {19, b10}, {21, "25"}}), 3.5,
         {{"label:1=125", 17}, {"banner-end:1", 1700}, {"hit:2", 1700}, {"clean:2", 2700}, {"ring-end:2", 2700},
          {"label:2=90", 2700}, {"end", 3000}}},
        {"skill without field 21 gains nothing", track({{5, "701"}, {17, "1"}, {19, b10}}, 21), 3.5,
         {{"banner-end:1", 1700}, {"hit:2", 1700}, {"clean:2", 2700}, {"ring-end:2", 2700}, {"label:2=90", 2700},
          {"end", 3000}}},
        {"help: banner first, soldiers when the actor reaches the call",
         track({{17, "2"}, {19, target(2, 3, 19, 20)}, {20, "3!1!50"}}), 3,
         {{"banner-end:1", 1000}, {"ring-end:3", 1500}, {"label:3=150", 1500}, {"hit:2", 1700}, {"clean:2", 2200},
          {"ring-end:2", 2200}, {"label:2=80", 2200}, {"end", 2500}}},
        {"help without helped units", track({{17, "2"}, {19, target(2, 3, 19, 20)}, {20, ""}}), 3,
         {{"banner-end:1", 1000}, {"hit:2", 1700}, {"clean:2", 2200}, {"ring-end:2", 2200}, {"label:2=80", 2200},
          {"end", 2500}}},
        {"passive skill with a counter-strike", track({{19, target(2, 3, 19, 10, true, 10, true)}}), 4,
         {{"hit:2", 700}, {"clean:2", 1200}, {"ring-end:2", 1200}, {"label:2=90", 1200}, {"passive-end:2", 2200},
          {"counter:1", 2200}, {"counter-clean:1", 2700}, {"label:1=90", 2700}, {"end", 3500}}},
        {"two passives, only the first strikes back: the second's loss counts",
         track({{5, "701"}, {17, "1"}, {19, target(2, 3, 19, 10, true, 5, true) + "$" + target(4, 3, 34, 10, true, 7, false, true)}}),
         5.5,
         {{"banner-end:1", 1700}, {"hit:2", 1700}, {"hit:4", 1700}, {"clean:2", 2700}, {"clean:4", 2700},
          {"ring-end:2", 2700}, {"ring-end:4", 2700}, {"label:2=90", 2700}, {"label:4=90", 2700},
          {"passive-end:2", 3700}, {"passive-end:4", 3700}, {"counter:1", 3700}, {"counter-clean:1", 4200},
          {"label:1=93", 4200}, {"end", 5000}}},
        {"a hit as large as the count kills the target at the clean-up", track({{19, target(2, 3, 19, 100)}}), 2,
         {{"hit:2", 700}, {"dead:2", 1200}, {"end", 1500}}},
        {"a self-loss under the count", track({{5, "701"}, {17, "1"}, {18, "30"}, {19, b10}}), 3.5,
         {{"label:1=70", 500}, {"banner-end:1", 1700}, {"hit:2", 1700}, {"clean:2", 2700}, {"ring-end:2", 2700},
          {"label:2=90", 2700}, {"end", 3000}}},
        {"a fatal self-loss ends the track once, right after the walk",
         track({{5, "701"}, {17, "1"}, {18, "100"}, {19, b10}}), 3.5,
         {{"dead:1", 500}, {"end", 500}, {"hit:2", 1700}, {"clean:2", 2700}, {"ring-end:2", 2700}, {"label:2=90", 2700}}},
        {"a fatal counter-strike ends the track once, at once", track({{19, target(2, 3, 19, 10, true, 100, true)}}), 4,
         {{"hit:2", 700}, {"clean:2", 1200}, {"ring-end:2", 1200}, {"label:2=90", 1200}, {"passive-end:2", 2200},
          {"counter:1", 2200}, {"dead:1", 2700}, {"end", 2700}}},
        {"an empty track ends on the next frame", "", 0.5, {{"end", 17}}},
        {"an actor not on the grid ends on the next frame", track({{3, "9"}, {4, "9"}}), 0.5, {{"end", 17}}},
        {"garbage ends on the next frame", "garbage$!!,", 0.5, {{"end", 17}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a new battle, since losses, deaths and moved units would otherwise carry
        // over into the next one.
        SetUp();
        expectEvents(play({c.track}, c.seconds), c.want);
        TearDown();
    }
}

TEST_F(PlaybackTest, StartReportsAMissingActorAndTheWalkMovesStacksAtTheEnd) {
    // No unit 9 exists, so the start returns false, yet the end is still announced within the next
    // frames; a queue waiting for that end would stall without it.
    EXPECT_FALSE(battle->startPlay(track({{3, "9"}})));
    driver.advanceFrames(2);
    ASSERT_EQ(battle->ends.size(), 1u);

    // Drops the end of the failed start, so that the count of 1 further down belongs to the walk
    // alone.
    battle->ends.clear();
    EXPECT_TRUE(battle->startPlay(track({{15, "17!32"}}, 17)));
    Unit* actor = battle->getUnitByIdNCountry(1, 1);
    ASSERT_NE(actor, nullptr);
    // The unit's own cell is the path's last one from the start, while the grid still lists it
    // under 16. Code that looks a unit up during a walk has to allow for the two to differ.
    EXPECT_EQ(actor->cell, 32);
    EXPECT_FLOAT_EQ(actor->node->getScale(), 1.1f);
    // 2 * 15 + 2 is cell 32, so the drawing order is already that of the destination.
    EXPECT_EQ(actor->node->getLocalZOrder(), (2 * 15 + 2) * 1000 + 1);
    EXPECT_NE(battle->stackAt(16), nullptr);  // joins its new cell only at the end
    EXPECT_EQ(battle->stackAt(32), nullptr);
    EXPECT_EQ(battle->actorText->getString(), "step");
    // Field 2 over field 1 of the track.
    EXPECT_EQ(battle->progressText->getString(), "3/10");
    // Two steps of 0.5 s make 1.0 s; the rest is margin.
    driver.advance(1.1);
    EXPECT_EQ(battle->ends.size(), 1u);
    EXPECT_FLOAT_EQ(actor->node->getScale(), 1.0f);
    // A stack left empty is no longer found, rather than found with no units.
    EXPECT_EQ(battle->stackAt(16), nullptr);
    ASSERT_NE(battle->stackAt(32), nullptr);
    EXPECT_EQ(battle->stackAt(32)->back().get(), actor);
}

TEST_F(PlaybackTest, ALateHitOnTheNextActorEndsItsTrackOnce) {
    // Track 1's actor dies by its self-loss after its walk; its skill still hits unit 2 at 1.7 s,
    // while unit 2 walks in track 2. The hit kills it mid-walk.
    const std::string first = track({{5, "701"}, {17, "1"}, {18, "100"}, {19, target(2, 3, 19, 100)}});
    // Four steps keep unit 2 busy as the actor of track 2 while the skill of track 1 is still
    // running.
    const std::string second = track({{3, "2"}, {4, "3"}, {15, "20!21!22!23"}, {19, target(4, 3, 34, 5)}});
    const auto events = play({first, second}, 4.5);
    ASSERT_EQ(battle->ends.size(), 2u) << describe(events);
    EXPECT_NEAR(battle->ends[0], 500, 40);
    // The hit lands at 1700 and its clean-up 1000 ms later removes unit 2, which ends track 2 at
    // 2700. Watching until 4.5 s shows that the track does not end again by itself.
    EXPECT_NEAR(battle->ends[1], 2700, 40);
    EXPECT_EQ(battle->getUnitByIdNCountry(2, 3), nullptr);
    EXPECT_EQ(battle->stackAt(19), nullptr);  // gone from the cell its walk began on
    EXPECT_EQ(battle->stackAt(23), nullptr);
    // The battle must not go on naming a fallen unit as its actor.
    EXPECT_EQ(battle->currentUnit, nullptr);
    // Each unit still listed on the grid must have its picture attached to the scene, so a removal
    // has to take away both.
    for (auto& [cell, stack] : battle->unitArrays)
        for (auto& unit : stack) EXPECT_NE(unit->node->getParent(), nullptr) << "unit " << unit->id;
}

// In countryStats, entry 0 is the number of units and entry 1 the sum of their soldiers.
TEST_F(PlaybackTest, StatisticsCountLossesAtBuildTimeAndDropAFallenCountry) {
    ASSERT_EQ(battle->countryStats.at(3)[0], 3);
    ASSERT_EQ(battle->countryStats.at(3)[1], 300);
    battle->play({track({{19, target(2, 3, 19, 100)}})});
    // No frame has run since play(), so the figures change before the hit is shown; the label
    // follows only at the clean-up.
    EXPECT_EQ(battle->countryStats.at(3)[0], 2);  // counted when the hit was built
    EXPECT_EQ(battle->countryStats.at(3)[1], 200);

    battle->soilderDiedForStatic(3, 0, true);  // a loss of 0 changes nothing
    EXPECT_EQ(battle->countryStats.at(3)[0], 2);
    battle->soilderDiedForStatic(3, 50, true);
    // The country goes when its units reach 0, whatever its soldiers: 200 - 50 - 50 leaves 100,
    // and the entry is removed all the same.
    battle->soilderDiedForStatic(3, 50, true);  // the last unit: the country goes
    EXPECT_EQ(battle->countryStats.count(3), 0u);
    // A late loss for a removed country must not create its entry again.
    battle->soilderDiedForStatic(3, 10, false);  // gone for good
    EXPECT_EQ(battle->countryStats.count(3), 0u);
    // A negative loss adds soldiers: 200 + 40 = 240.
    battle->soilderDiedForStatic(1, -40, false);  // a gain
    EXPECT_EQ(battle->countryStats.at(1)[1], 240);
}

// A soldier type at the ends of the int range has no animation: its walk keeps the step's length.
TEST_F(PlaybackTest, ASoldierTypeAtTheEdgeOfTheRangeWalksOnTime) {
    for (int type : {INT_MIN, INT_MAX}) {
        SCOPED_TRACE(type);
        SetUp();
        battle->unit(6, 1, 20, 100, "them", 100, type);
        // Unit 6 would have tag 61, which play() does not watch, so the end is the one event to
        // expect. With 17 fields the track is a walk of one step.
        expectEvents(play({track({{3, "6"}, {15, "21"}}, 17)}, 1.0), {{"end", 500}});
        TearDown();
    }
}

// Counts at the ends of the int range: the units' counts and the countries' sums stop at the ends.
TEST_F(PlaybackTest, CountsAtTheEdgeOfTheRangeStayInRange) {
    battle->unit(6, 3, 20, INT_MAX);
    EXPECT_EQ(battle->countryStats.at(3)[0], 4);
    // 300 + INT_MAX does not fit an int, so the sum stops at INT_MAX.
    EXPECT_EQ(battle->countryStats.at(3)[1], INT_MAX);

    const std::string b10 = target(2, 3, 19, 10);
    // `ownSum` is the soldier sum of country 1, which starts at 200. In the last case the gain
    // INT_MIN has no positive counterpart, so the loss becomes INT_MAX: 200 - 2147483647 =
    // -2147483447. The sum may thus fall below 0, and the entry stays because unit 1 is still
    // there.
    struct Case {
        const char* name;
        std::string track;
        int unitId;
        int count;  // -1: the unit is gone
        int ownSum;
    } cases[] = {
        {"a skill's gain", track({{5, "701"}, {17, "1"}, {19, b10}, {21, "2147483647"}}), 1, INT_MAX, INT_MAX},
        {"a help's gain", track({{17, "2"}, {19, target(2, 3, 19, 20)}, {20, "3!1!2147483647"}}), 3, INT_MAX, INT_MAX},
        {"a help's gain at the lowest is a loss as large as any", track({{17, "2"}, {19, target(2, 3, 19, 20)}, {20, "3!1!-2147483648"}}),
         3, -1, -2147483447},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // 3.5 s is enough for the longest track here, the skill, which ends at 3000 ms.
        play({c.track}, 3.5);
        Unit* u = battle->getUnitByIdNCountry(c.unitId, 1);
        if (c.count < 0) {
            EXPECT_EQ(u, nullptr);
        } else {
            ASSERT_NE(u, nullptr);
            EXPECT_EQ(u->soldierCount, c.count);
        }
        EXPECT_EQ(battle->countryStats.at(1)[1], c.ownSum);
        TearDown();
    }
}

// Parsing alone, without a battle or a clock.
TEST(BattleRecordsTest, FieldsReadWithBoundsAndShortRecordsDrop) {
    using namespace battle_records;
    // Eight fields are one too few: the priority, read from the ninth, is missing.
    EXPECT_FALSE(UnitRecord::parse("1,a,1,x,o,5,1,10").has_value());
    auto unit = UnitRecord::parse("7,Guan,3,x,me,16,2,250,99");
    ASSERT_TRUE(unit.has_value());
    EXPECT_EQ(unit->id, 7);
    EXPECT_EQ(unit->heroName, "Guan");
    EXPECT_EQ(unit->priority, 99);

    // The first and third targets have ten parts, and "short" between them has one. Of the helps,
    // "1!1" lacks the gain and is dropped.
    TrackRecord t = TrackRecord::parse("c,1,2,7,3,abc,h,,,,,,,,,17!x!18,,5,9,1!2!3!4!0!0!0!0!0!0$short$5!6!7!8!0!1!11!0!4!1,1!1$2!1!9");
    EXPECT_EQ(t.fieldCount, 21u);
    EXPECT_EQ(t.actorId, 7);
    EXPECT_EQ(t.skillId, 0);      // not a number
    EXPECT_TRUE(t.bigFigures);    // an empty flag counts as true
    EXPECT_EQ(t.kind, 5);
    EXPECT_EQ(t.selfLoss, 9);
    ASSERT_EQ(t.targets.size(), 2u);  // the short record is dropped
    EXPECT_FALSE(t.targets[0].passive);
    EXPECT_TRUE(t.targets[1].passive);
    EXPECT_EQ(t.targets[1].passiveSkill, 11);
    EXPECT_EQ(t.targets[1].counterLoss, 4);
    EXPECT_TRUE(t.targets[1].strikesBack);
    ASSERT_EQ(t.helps.size(), 1u);
    EXPECT_EQ(t.helps[0].gain, 9);
    // The track stops at field 20, so the gain in field 21 reads as 0.
    EXPECT_EQ(t.gain, 0);
    // An index past the last field gives an empty text.
    EXPECT_EQ(t.text(40), "");

    TrackRecord shortTrack = TrackRecord::parse("c,1,2,7,3");
    EXPECT_FALSE(shortTrack.hasAction());
    EXPECT_EQ(shortTrack.path, "");
    // Empty text is one empty field, not none.
    EXPECT_EQ(splitFields("", ',').size(), 1u);
    // Empty fields inside and at the end count: "a", "", "b", "". Records are read by position, so
    // skipping one would shift all that follow.
    EXPECT_EQ(splitFields("a,,b,", ',').size(), 4u);
}

}  // namespace
