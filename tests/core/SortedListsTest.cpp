// The cache's ordered lists and id lookups against plain references: the one-by-one insert rule
// for the owned pieces and prop stacks, and a first-match scan for every lookup by id, after
// every kind of change (the cache's own mutations, a screen's direct change, a repeated player
// state, a clear).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "CoreTestSupport.h"
#include "platform/base/Log.h"

namespace {

// Kinds of the fixture's equipment catalogue: id, type, level demand.
const int kKinds[][3] = {{1, 10, 10}, {2, 30, 60}, {3, 15, 20}, {4, 20, 5}, {5, 10, 10}};

// Builds the full 22 fields, since a shorter record would be refused. Only the first three vary;
// field 13 is the identified flag and is set to 1. piece(11, 1, 2) starts with 11$1$2$0.
std::string piece(int id, int kind, int quality) {
    std::string s = std::to_string(id) + "$" + std::to_string(kind) + "$" + std::to_string(quality);
    for (int i = 3; i < 22; ++i) s += i == 13 ? "$1" : "$0";
    return s;
}

// A hero wearing weapon, armour, book and horse (pieces given as "id/kind/quality", "-" for none).
std::string hero(int id, const std::string worn[4]) {
    // Writes 40 comma fields with the id first and the four worn pieces in fields 34 to 37. Fields
    // 22 to 26 stay empty. A piece uses dollar signs inside, so it still counts as one field.
    std::string s;
    for (int i = 0; i < 40; ++i) {
        if (i) s += ',';
        if (i == 0) s += std::to_string(id);
        else if (i == 5) s += "20";
        else if (i >= 34 && i <= 37) {
            // A slot given as "-" does not scan as three numbers, so its field stays empty and the
            // hero wears nothing there.
            int pid = 0, kind = 0, quality = 0;
            if (std::sscanf(worn[i - 34].c_str(), "%d/%d/%d", &pid, &kind, &quality) == 3) s += piece(pid, kind, quality);
        } else if (i < 22 || i > 26) s += "1";
    }
    return s;
}

// The one-by-one rules, written out plainly.
struct Reference {
    // The order value is worked out once, on insertion, and kept with the id. Later inserts
    // compare against it without going back to the catalogue.
    struct Piece {
        int id;
        long long key;
    };
    struct Stack {
        int prop;
        int record;
        int count;
    };
    std::vector<Piece> pieces;
    std::vector<Stack> stacks;

    // A kind far from the others, when a case puts one in the catalogue: id, type, level demand.
    static inline int farKind[3] = {0, 0, 0};

    // Kind 1 at quality 2 gives 90 * 10000 + 10 * 100 + 2 = 901002, and kind 2 at quality 4 gives
    // 706004. The sum is kept as long long because a quality near the top of int would push it
    // past int's range.
    static long long key(int kind, int quality) {
        for (const auto& k : kKinds)
            if (k[0] == kind) return (100LL - k[1]) * 10000 + k[2] * 100LL + quality;
        // An id of 0 in farKind means that there is no such kind. The array is static, so a fresh
        // Reference does not clear it.
        if (farKind[0] && kind == farKind[0]) return (100LL - farKind[1]) * 10000 + farKind[2] * 100LL + quality;
        // With nothing but quality to go on, an unknown kind lands behind the known ones at
        // ordinary qualities, yet can go ahead of them at huge ones.
        return quality;  // a kind the catalogue lacks
    }
    // Before the first piece of a smaller order value, else at the end.
    void addPiece(int id, int kind, int quality) {
        long long k = key(kind, quality);
        // The comparison is strict, so a piece passes over its equals and lands behind them. With
        // keys 901002, 901002 and 706004 held, a new 901002 goes third. That is what keeps arrival
        // order among equal pieces.
        auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.key < k; });
        pieces.insert(it, {id, k});
    }
    void removePiece(int id) {
        // Only the first piece of the id goes. Ids may repeat, so a second removal takes the next
        // one, and an id not held changes nothing.
        auto it = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& p) { return p.id == id; });
        if (it != pieces.end()) pieces.erase(it);
    }
    // Before the first stack of a greater prop id, else at the end.
    void addStack(int record, int prop, int count) {
        // Stacks of one prop are not merged here. Each new one goes behind those with the same
        // prop id, so the oldest stays first and is the one that buying and using reach.
        auto it = std::find_if(stacks.begin(), stacks.end(), [&](const Stack& s) { return s.prop > prop; });
        stacks.insert(it, {prop, record, count});
    }
    // The pointer leads into the vector, so it must not be used after the next insertion or
    // removal.
    Stack* stack(int prop) {
        auto it = std::find_if(stacks.begin(), stacks.end(), [&](const Stack& s) { return s.prop == prop; });
        return it == stacks.end() ? nullptr : &*it;
    }
    void removeStack(int prop) {
        auto it = std::find_if(stacks.begin(), stacks.end(), [&](const Stack& s) { return s.prop == prop; });
        if (it != stacks.end()) stacks.erase(it);
    }
};

class SortedLists : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreState();
        // Captures the log for the whole test. A test that calls SetUp again resets this pointer
        // first, because assigning to it would create the new capture while the old one was still
        // alive.
        quiet_ = std::make_unique<eng::LogCapture>();
        // The catalogue has to be filled before any piece is written: a piece's order value
        // depends on the type and level of its kind. These are the same numbers that
        // Reference::key reads.
        for (const auto& k : kKinds) {
            auto e = std::make_shared<Equipment>();
            e->id = k[0];
            e->type = k[1];
            e->level_demand = k[2];
            cache()->equipmentMap[e->id] = e;
        }
    }
    void TearDown() override { resetCoreState(); }
    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }

    // Applies one step to the cache and to the reference. A step is a letter and its arguments:
    //   w id/kind/q ...   writeEquipmentProduct2Cache      a id/kind/q   addToEquipmentProducts
    //   b kind ids        buyEquipment                     r id          removeFromEquipmentProducts
    //   h id w a b h      a hero wearing four pieces       x id          heroCaptured
    //   W rec/prop/n ...  writeUserPropertys2Cache         A rec/prop/n  addToUserPropertys
    //   B prop n          buyProperty                      R prop        removeFromUserPropertys
    //   U prop days       useUserProperty, consuming
    void apply(const std::string& step) {
        std::istringstream in(step);
        char op = 0;
        in >> op;
        std::vector<std::string> args;
        for (std::string a; in >> a;) args.push_back(a);
        // ASSERT_EQ can only be used in a function returning void, so the three numbers come back
        // through pointers.
        auto triple = [](const std::string& t, int* a, int* b, int* c) {
            ASSERT_EQ(std::sscanf(t.c_str(), "%d/%d/%d", a, b, c), 3) << t;
        };
        int a = 0, b = 0, c = 0;
        switch (op) {
        case 'w': {
            // The cache gets all the pieces in one string, while the reference takes them one at a
            // time in the same order. A bulk write must therefore end up exactly where single
            // inserts would.
            std::string list;
            for (const auto& t : args) {
                triple(t, &a, &b, &c);
                list += (list.empty() ? "" : "!") + piece(a, b, c);
                ref.addPiece(a, b, c);
            }
            cache()->writeEquipmentProduct2Cache(list);
            break;
        }
        case 'a': {
            triple(args.at(0), &a, &b, &c);
            auto p = std::make_shared<EquipmentProduct>(a, b);
            p->quality = c;
            cache()->addToEquipmentProducts(p);
            ref.addPiece(a, b, c);
            break;
        }
        case 'b': {
            int kind = std::stoi(args.at(0));
            cache()->buyEquipment(kind, args.at(1));
            // Bought pieces start at quality 0, and empty ids in the list make no piece:
            // 201,202,,203 gives three. Repeated ids are kept as separate pieces.
            for (const auto& id : g_splitString(args.at(1), ','))
                if (!id.empty()) ref.addPiece(std::stoi(id), kind, 0);
            break;
        }
        case 'r':
            cache()->removeFromEquipmentProducts(std::stoi(args.at(0)));
            ref.removePiece(std::stoi(args.at(0)));
            break;
        case 'h': {
            std::string worn[4] = {args.at(1), args.at(2), args.at(3), args.at(4)};
            cache()->writeHeros2Cache(hero(std::stoi(args.at(0)), worn));
            // What a hero wears is not in the owned list, so the reference list stays as it is.
            // The pieces are remembered here for a later capture.
            heroWorn[std::stoi(args.at(0))] = {args.at(1), args.at(2), args.at(3), args.at(4)};
            break;
        }
        case 'x': {
            int id = std::stoi(args.at(0));
            cache()->heroCaptured(id);
            auto worn = heroWorn.find(id);
            // A hero never written, or captured already, has nothing to give back. The cache call
            // above must then leave the lists unchanged.
            if (worn == heroWorn.end()) break;
            // Back to the owned list in the order book, horse, armour, weapon.
            for (int slot : {2, 3, 1, 0})
                if (std::sscanf(worn->second[slot].c_str(), "%d/%d/%d", &a, &b, &c) == 3) ref.addPiece(a, b, c);
            heroWorn.erase(worn);
            break;
        }
        case 'W': {
            // A step names record, prop and count, while the record string has a kind in second
            // place, fixed at 10 here. So 1/40/2 becomes 1,10,40,2.
            std::string list;
            for (const auto& t : args) {
                triple(t, &a, &b, &c);
                list += (list.empty() ? "" : "!") + std::to_string(a) + ",10," + std::to_string(b) + "," + std::to_string(c);
                ref.addStack(a, b, c);
            }
            cache()->writeUserPropertys2Cache(list);
            break;
        }
        case 'A': {
            triple(args.at(0), &a, &b, &c);
            auto s = std::make_shared<UserPro>();
            s->record_id = a;
            s->prop_id = b;
            s->count = c;
            cache()->addToUserPropertys(s);
            ref.addStack(a, b, c);
            break;
        }
        case 'B': {
            int prop = std::stoi(args.at(0)), n = std::stoi(args.at(1));
            cache()->buyProperty(prop, n);
            // Buying adds to the first stack of the prop. Only when there is none does a new stack
            // appear, with record id 0.
            if (auto* s = ref.stack(prop)) s->count += n;
            else ref.addStack(0, prop, n);
            break;
        }
        case 'R':
            cache()->removeFromUserPropertys(std::stoi(args.at(0)));
            ref.removeStack(std::stoi(args.at(0)));
            break;
        case 'U': {
            int prop = std::stoi(args.at(0)), days = std::stoi(args.at(1));
            cache()->useUserProperty(prop, days, true);
            // Days come from the first stack alone, and a shortfall is not carried to the next.
            // With stacks of 2 and 5 for prop 60, using 3 takes the first to -1 and removes it,
            // and the second still holds 5.
            if (auto* s = ref.stack(prop)) {
                s->count -= days;
                if (s->count <= 0) ref.removeStack(prop);
            }
            break;
        }
        default: FAIL() << "unknown step " << step;
        }
    }

    // Ids alone are compared, in list order. They also tell pieces with equal order values apart,
    // which a comparison of the values could not do.
    std::vector<int> pieceIds() const {
        std::vector<int> out;
        for (const auto& p : cache()->equipmentProductList) out.push_back(p->id);
        return out;
    }
    std::vector<int> refPieceIds() const {
        std::vector<int> out;
        for (const auto& p : ref.pieces) out.push_back(p.id);
        return out;
    }
    // Stacks as (prop, record id, count).
    std::vector<std::tuple<int, int, int>> stacks() const {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& s : cache()->userPropertyList) out.emplace_back(s->prop_id, s->record_id, s->count);
        return out;
    }
    std::vector<std::tuple<int, int, int>> refStacks() const {
        std::vector<std::tuple<int, int, int>> out;
        for (const auto& s : ref.stacks) out.emplace_back(s.prop, s.record, s.count);
        return out;
    }

    Reference ref;
    std::map<int, std::vector<std::string>> heroWorn;
    std::unique_ptr<eng::LogCapture> quiet_;
};

TEST_F(SortedLists, EverySequenceKeepsTheOneByOneOrder) {
    // One write long enough that a sort which does not keep arrival order would show it.
    std::string manyPieces = "w", manyStacks = "W";
    // Every third piece has key 706004 and the others 901002, so the write holds runs of 20 and 40
    // equal keys. Short lists can keep their order even under an unstable sort, so the length
    // matters.
    for (int i = 0; i < 60; ++i) {
        manyPieces += " " + std::to_string(100 + i) + (i % 3 ? "/1/2" : "/2/4");
        manyStacks += " " + std::to_string(100 + i) + (i % 3 ? "/7/1" : "/3/1");
    }
    // In the second case, pieces 21 to 26 all have the value 901002, because kinds 1 and 5 share
    // type and level. Removing 22 and adding it again moves it to the end: 21, 23, 24, 25, 26, 22.
    // The long steps are pointers into the two strings above, which must stay unchanged while the
    // cases run.
    struct Case {
        const char* name;
        std::vector<const char*> steps;
    } cases[] = {
        {"pieces of every slot and level", {"w 11/1/2 12/2/4 13/1/3 14/3/1 15/4/9", "a 16/2/5", "a 17/1/2"}},
        {"equal order values keep arrival order",
         {"w 21/1/2 22/5/2 23/1/2", "a 24/5/2", "w 25/1/2 26/1/2", "r 22", "a 22/1/2"}},
        {"kinds the catalogue lacks sort by quality after the known kinds",
         {"w 31/777/3 32/1/0 33/888/3 34/777/9", "a 35/999/3", "b 404 36,37", "r 31", "a 31/777/3"}},
        {"bought pieces, a repeated id and an empty id",
         {"b 3 201,202,,203", "b 3 202", "r 202", "r 202", "r 202", "b 1 ,,"}},
        {"a captured hero's pieces come back book, horse, armour, weapon",
         {"w 41/3/1 42/4/1", "h 7 43/1/1 44/3/1 45/4/1 46/2/1", "h 8 47/1/1 - 48/4/1 -", "x 7", "x 8", "x 7"}},
        {"removals of pieces not held change nothing", {"r 1", "w 51/1/1", "r 52", "r 51", "r 51"}},
        {"stacks ascend by prop, equal props in arrival order",
         {"W 1/40/1 2/5/2 3/40/3 4/5/4", "A 77/5/1", "A 78/41/1", "W 5/5/1 6/1/1", "R 5", "R 5", "A 79/5/2"}},
        {"buying raises the first stack of a prop or inserts a new one",
         {"W 1/5/2 2/40/1", "B 20 3", "B 40 4", "A 9/20/1", "B 20 1", "B 1 1", "B 99 2", "R 20", "B 20 5"}},
        {"using a boost takes days from the first stack and removes it when spent",
         {"W 1/60/2 2/60/5 3/50/1", "U 60 3", "U 60 1", "U 60 9", "U 50 1", "U 70 1", "B 60 1"}},
        {"removing stacks not held changes nothing", {"R 5", "W 1/5/1", "R 6", "R 5", "R 5", "B 5 1"}},
        {"long writes of equal keys", {"w 1/1/2 2/2/4", manyPieces.c_str(), "a 3/1/2", "W 1/7/1", manyStacks.c_str(), "B 3 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All the cases run inside one test, so the fixture is set up by hand for each. The old
        // capture goes first, then the cache, the reference and the worn pieces start afresh
        // together; leaving any of them would make the two sides disagree.
        quiet_.reset();
        SetUp();
        ref = Reference();
        heroWorn.clear();
        for (const char* step : c.steps) {
            // Both lists are compared after every step, even when the step touches one of them.
            // This catches a change that spills into the other list and names the first step that
            // went wrong.
            apply(step);
            ASSERT_EQ(pieceIds(), refPieceIds()) << "after " << step;
            ASSERT_EQ(stacks(), refStacks()) << "after " << step;
        }
    }
}

TEST_F(SortedLists, LongRandomSequencesMatchTheReference) {
    // Few distinct kinds, qualities and props, so equal keys and repeated ids are common.
    std::mt19937 rng(7);
    // Gives 0 to n - 1. With the seed fixed, a failing step number comes up again when the same
    // build is run again.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int kinds[] = {1, 2, 3, 4, 5, 777};
    for (int i = 0; i < 600; ++i) {
        char step[64];
        switch (pick(9)) {
        case 0: std::snprintf(step, sizeof step, "w %d/%d/%d %d/%d/%d", pick(60), kinds[pick(6)], pick(3), pick(60), kinds[pick(6)], pick(3)); break;
        // Two of the nine draws add a single piece, so additions outpace the removals by id and
        // the list grows long enough to hold many equal keys.
        case 1:
        case 2: std::snprintf(step, sizeof step, "a %d/%d/%d", pick(60), kinds[pick(6)], pick(3)); break;
        case 3: std::snprintf(step, sizeof step, "b %d %d,%d", kinds[pick(6)], pick(60), pick(60)); break;
        case 4: std::snprintf(step, sizeof step, "r %d", pick(60)); break;
        case 5: std::snprintf(step, sizeof step, "W %d/%d/%d %d/%d/%d", pick(9), pick(12), 1 + pick(3), pick(9), pick(12), 1 + pick(3)); break;
        case 6: std::snprintf(step, sizeof step, "B %d %d", pick(12), 1 + pick(3)); break;
        case 7: std::snprintf(step, sizeof step, "R %d", pick(12)); break;
        // The props used here are 50, 60 and 70, while the other steps stock only 0 to 11. Using a
        // prop that is not held must leave the stacks alone.
        default: std::snprintf(step, sizeof step, "U %d %d", 50 + 10 * pick(3), 1 + pick(3)); break;
        }
        apply(step);
        ASSERT_EQ(pieceIds(), refPieceIds()) << "step " << i << ": " << step;
        ASSERT_EQ(stacks(), refStacks()) << "step " << i << ": " << step;
    }
}

TEST_F(SortedLists, WholeListsOfManyRecordsKeepTheOneByOneOrder) {
    // Lists as long as a long-played account's, with keys from a few values to spreads over
    // most of int (unknown kinds sort by a quality the server may send as anything), written
    // into an empty list and over records already held.
    struct NoFarKindAfter {
        // A failed ASSERT returns from the test at once, so the clean-up sits in a destructor.
        // Otherwise the static far kind would remain for later tests whose catalogue lacks it.
        ~NoFarKindAfter() { Reference::farKind[0] = 0; }
    } noFarKindAfter;
    std::mt19937 rng(11);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int kinds[] = {1, 2, 3, 4, 5, 777, 2000000000};
    // The smallest int is written as a subtraction because 2147483648 does not fit an int literal
    // before the minus sign applies.
    const int wideQualities[] = {0, -1, 2147483647, -2147483647 - 1, 65536, -70000, 1 << 22};
    struct Case {
        const char* name;
        int records;
        bool wide;
        bool farKind;  // catalogue ids spread too wide to lay out by id
    } cases[] = {{"few distinct keys", 300, false, false},
                 {"keys spread over int", 300, true, false},
                 {"just long enough", 64, true, false},
                 {"catalogue ids spread wide", 300, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quiet_.reset();
        SetUp();
        ref = Reference();
        Reference::farKind[0] = 0;
        if (c.farKind) {
            // The far kind's values start at 88 * 10000 + 33 * 100 = 883300, which places it
            // between kind 1 at 901000 and kind 3 at 852000. The catalogue entry below must carry
            // the same type and level as the reference, or the two orders would differ. In the
            // other cases this id counts as unknown.
            Reference::farKind[0] = 2000000000;
            Reference::farKind[1] = 12;
            Reference::farKind[2] = 33;
            auto e = std::make_shared<Equipment>();
            e->id = 2000000000;
            e->type = 12;
            e->level_demand = 33;
            cache()->equipmentMap[e->id] = e;
        }
        // The first round writes into empty lists and the second merges into what the first left.
        // Ids run from 0 and then from 1000, so none repeats and each position can be told apart.
        for (int round = 0; round < 2; ++round) {
            std::string pieceWrite = "w", stackWrite = "W";
            for (int i = 0; i < c.records; ++i) {
                // Adding up to 2 to the largest int would overflow, so the sum is made in long
                // long and then capped. The small addition gives close but unequal keys beside the
                // equal ones.
                long long q = c.wide ? static_cast<long long>(wideQualities[pick(7)]) + pick(3) : pick(3);
                int quality = static_cast<int>(std::min<long long>(q, 2147483647));
                pieceWrite += " " + std::to_string(1000 * round + i) + "/" + std::to_string(kinds[pick(7)]) + "/" +
                          std::to_string(quality);
                // Halving leaves room for the addition: the largest prop id is 1073741823 + 4,
                // still well inside int.
                int prop = c.wide ? wideQualities[pick(7)] / 2 + pick(5) : pick(12);
                stackWrite += " " + std::to_string(1000 * round + i) + "/" + std::to_string(prop) + "/1";
            }
            apply(pieceWrite);
            apply(stackWrite);
            ASSERT_EQ(pieceIds(), refPieceIds()) << "round " << round;
            ASSERT_EQ(stacks(), refStacks()) << "round " << round;
        }
    }
}

TEST_F(SortedLists, APieceListPutOutOfOrderFromOutsideStillFollowsTheRule) {
    // A screen appends a piece directly, ahead of its place: later inserts still go before the
    // first piece of a smaller value, as they always did.
    apply("w 1/1/5 2/1/3");
    auto low = std::make_shared<EquipmentProduct>(3, 1);
    low->quality = 1;
    // Piece 3 has value 901001 but stands before 901005 and 901003, so the list is no longer in
    // descending order. Piece 4, at 901004, must go to the very front, before the first smaller
    // value. A search that relies on sorted order could put it elsewhere.
    cache()->equipmentProductList.insert(cache()->equipmentProductList.begin(), low);
    ref.pieces.insert(ref.pieces.begin(), {3, Reference::key(1, 1)});
    for (const char* step : {"a 4/1/4", "w 5/1/6 6/1/0", "r 3", "a 7/1/2"}) {
        apply(step);
        ASSERT_EQ(pieceIds(), refPieceIds()) << "after " << step;
    }
}

// Every lookup by id against a first-match scan of its list, for ids held and not held.
class Lookups : public SortedLists {
protected:
    template <typename L, typename Get>
    static void expectFirstMatch(const L& list, Get get, const char* what, const std::string& when) {
        // The range covers the ids used in these tests and many that are not held, including -1,
        // so wrong hits show as well as misses.
        for (int id = -1; id < 80; ++id) {
            auto it = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r && r->id == id; });
            auto want = it == list.end() ? nullptr : *it;
            // Shared pointers compare by address. An equal copy, or a later record with the same
            // id, therefore fails.
            ASSERT_EQ(get(id), want) << what << " " << id << " after " << when;
        }
    }
    void expectAll(const std::string& when) {
        auto* c = cache();
        expectFirstMatch(c->heroList, [&](int id) { return c->getHeroById(id); }, "hero", when);
        expectFirstMatch(c->manorList, [&](int id) { return c->getManorById(id); }, "manor", when);
        expectFirstMatch(c->equipmentProductList, [&](int id) { return c->getEquipmentPById(id); }, "piece", when);
        // Stacks are looked up by prop id and not by their own record id, so they need a scan of
        // their own.
        for (int prop = -1; prop < 80; ++prop) {
            const auto& l = c->userPropertyList;
            auto it = std::find_if(l.begin(), l.end(), [&](const UserProPtr& s) { return s && s->prop_id == prop; });
            ASSERT_EQ(c->getUserPropertyByProId(prop), it == l.end() ? nullptr : *it) << "stack " << prop << " after " << when;
        }
    }
    static std::string heroes(std::initializer_list<int> ids) {
        std::string list;
        const std::string none[4] = {"-", "-", "-", "-"};
        for (int id : ids) list += (list.empty() ? "" : "!") + hero(id, none);
        return list;
    }
    static HeroPtr newHero(int id) {
        auto h = std::make_shared<Hero>();
        h->id = id;
        return h;
    }
};

TEST_F(Lookups, AnswerAfterEveryKindOfChange) {
    auto* c = cache();
    // These are the two cities that the manor records below refer to.
    const std::string kCities = "<c><city><id>4029</id><name>Ye</name></city><city><id>36029</id><name>Jian</name></city></c>";
    ResourceDir dir;
    dir.write("new/plist/city.xml", kCities);
    c->writeCityStatu2Cache("");
    // The changes run in order on one cache, each building on the state the last one left. Their
    // calls to apply also feed the reference, but this test does not compare with it: the direct
    // changes bypass it.
    struct Case {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the writers", [&] {
             // Hero 2, manor 5, piece 10 and prop 20 are each written twice, so the lookups have
             // to choose the first of two from the start.
             c->writeHeros2Cache(heroes({1, 2, 3, 2}));
             c->writeManors2Cache("5,4029,A,0,0,1,,10,0!6,4029,B,0,0,1,,10,0!5,36029,C,0,0,1,,10,0");
             apply("w 10/1/1 11/2/1 12/1/1 10/3/3");
             apply("W 1/20/1 2/5/1 3/20/2");
         }},
        {"fireHero of the first of two", [&] { c->fireHero(2); }},
        {"heroCaptured", [&] {
             // Capture changes two lists at once: the hero leaves, and pieces 30 and 31 join the
             // owned ones. Both kinds of lookup must notice.
             std::string worn[4] = {"30/1/1", "-", "31/4/1", "-"};
             c->writeHeros2Cache(hero(9, worn));
             c->heroCaptured(9);
         }},
        {"a hero pushed directly", [&] { c->heroList.push_back(newHero(40)); }},
        {"a hero replaced in its place by one of another id", [&] { c->heroList[1] = newHero(41); }},
        {"a hero erased directly", [&] { c->heroList.erase(c->heroList.begin()); }},
        {"createManor and destoryManor", [&] {
             c->createManor(7, 4029);
             c->destoryManor(5);
         }},
        {"warEndMaintain takes a manor", [&] { c->warEndMaintain(4029, 9); }},
        {"betrayCountry", [&] { c->betrayCountry(5, 8); }},
        {"pieces bought, added and removed", [&] {
             // Another piece 10 is bought although the writers already brought in two, and then
             // one is removed. The lookup must move on to the next piece 10 rather than report
             // none.
             c->buyEquipment(2, "50,51,10");
             c->removeFromEquipmentProducts(10);
             apply("a 52/777/1");
         }},
        {"stacks bought, added, used and removed", [&] {
             // Stack 21 is bought with a count of one and used for one day, so it is spent and
             // leaves the list. For prop 20, one stack is added and the first removed, so the
             // answer becomes a later stack.
             c->buyProperty(21, 1);
             c->buyProperty(5, 1);
             apply("A 4/20/1");
             c->removeFromUserPropertys(20);
             c->useUserProperty(21, 1, true);
         }},
        {"a piece and a stack pushed directly", [&] {
             // Both records go straight into the public lists, without the cache's own methods.
             // The lookups must still find them, so they cannot depend on being told of each
             // change.
             c->equipmentProductList.push_back(std::make_shared<EquipmentProduct>(60, 1));
             auto s = std::make_shared<UserPro>();
             s->prop_id = 61;
             c->userPropertyList.push_back(s);
         }},
        {"clearAllCache", [&] { c->clearAllCache(); }},
        {"the writers after a clear", [&] {
             c->writeHeros2Cache(heroes({3, 4}));
             c->writeManors2Cache("6,4029,B,0,0,1,,10,0");
             apply("w 12/1/1 13/2/2");
             apply("W 7/20/1");
         }},
    };
    // Checking after each change also means that the next one meets lookups that have already been
    // used, which is when a stale answer could appear.
    for (const auto& ch : changes) {
        ch.change();
        expectAll(ch.name);
    }
}

// Heroes 1, 2, 3, looked up once; then the middle one is replaced in its place, by hero 41 (an id
// new to the list) or by a hero 3 (an id that also stands later), and the ids are asked in
// different orders: each answer is the list's first record of that id.
TEST_F(Lookups, ARecordReplacedInPlaceIsFoundWhicheverIdIsAskedFirst) {
    auto* c = cache();
    struct Case {
        int newId;
        std::vector<std::vector<int>> orders;
        std::map<int, int> at;  // where each id stands after the replacement: -1 for none
    };
    const Case cases[] = {
        {41, {{41, 2, 1, 3}, {2, 41}, {3, 41, 99}, {99, 41}, {1, 3, 2, 41}}, {{1, 0}, {2, -1}, {3, 2}, {41, 1}, {99, -1}}},
        {3, {{3, 2, 1}, {2, 3}, {1, 3}, {99, 3, 2}}, {{1, 0}, {2, -1}, {3, 1}, {99, -1}}},
    };
    for (const auto& k : cases)
        for (const auto& order : k.orders) {
            SCOPED_TRACE(::testing::PrintToString(order) + " after the middle became " + std::to_string(k.newId));
            // The list is rebuilt for every order, because an earlier lookup could already have
            // brought the index up to date and hidden a failure.
            c->clearAllCache();
            c->writeHeros2Cache(heroes({1, 2, 3}));
            ASSERT_NE(c->getHeroById(2), nullptr);  // the index is built
            c->heroList[1] = newHero(k.newId);
            for (int id : order) {
                // With a second hero 3 in the middle, id 3 must give position 1 and no longer 2,
                // the place where it stood when the index was built. Id 2 must give nothing.
                const int pos = k.at.at(id);
                EXPECT_EQ(c->getHeroById(id), pos < 0 ? nullptr : c->heroList[static_cast<size_t>(pos)]) << id;
            }
        }
}

TEST_F(Lookups, ARepeatedPlayerStateReplacesWhatTheIndexFinds) {
    ResourceDir dir;
    dir.write("new/plist/city.xml", "<c><city><id>4029</id><name>Ye</name></city></c>");
    auto state = [](const std::string& heros, const std::string& manors, const std::string& props,
                    const std::string& pieces) {
        VariantMap p;
        p["city_status"] = "";
        p["heros"] = heros;
        p["manors"] = manors;
        p["user_pro"] = props;
        p["equipment_product"] = pieces;
        return p;
    };
    // The second state shares hero 2 and piece 11 with this one but changes the piece's kind from
    // 2 to 3, so a leftover record can be told from its replacement.
    auto first = state(heroes({1, 2}), "5,4029,A,0,0,1,,10,0", "1,10,20,1!2,10,5,1", piece(10, 1, 1) + "!" + piece(11, 2, 1));
    UserInfo::getInstance()->updateUserInfo(&first);
    expectAll("the first player state");
    auto heldHero = cache()->getHeroById(2);
    auto second = state(heroes({2, 3}), "6,4029,B,0,0,1,,10,0", "3,10,30,1", piece(11, 3, 1) + "!" + piece(12, 1, 1));
    UserInfo::getInstance()->updateUserInfo(&second);
    expectAll("a second player state");
    EXPECT_FALSE(cache()->getHeroById(1));
    EXPECT_NE(cache()->getHeroById(2), heldHero);  // the new record, not the one an open screen holds
    EXPECT_EQ(cache()->getEquipmentPById(11)->equipment_id, 3);
    // Two heroes and not four: a repeated state replaces the list and does not add to it.
    EXPECT_EQ(cache()->heroList.size(), 2u);
    cache()->clearAllCache();
    expectAll("a clear");
    UserInfo::getInstance()->updateUserInfo(&second);
    expectAll("the player state after the clear");
    // The pointer held here keeps the first state's hero alive and readable through a replacement,
    // a clear and another load.
    EXPECT_EQ(heldHero->id, 2);
}

}  // namespace
