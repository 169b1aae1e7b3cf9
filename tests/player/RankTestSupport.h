/*
 * Serves made-up ranking pages and gives tests the helpers to open a list and look into its rows.
 * SetUp registers one answer per command; openOn stores the tab number, opens the window through
 * openRanks, settles the first request and waits for a built row. shownRows, made and piece then
 * lead from the list to a single widget. The request counts in asked are shared state: a test that
 * causes a further request and then calls openOn for the same command must count it there.
 */
#pragma once
// The rankings window against the loopback game server: every list command answered by its
// "page_no" with rows that carry the page in their names, and "total_page" as the test sets it.
#include "PlayerTestSupport.h"

#include <algorithm>
#include <climits>

#include "player/RankList.h"
#include "player/RankTab.h"

namespace player_test {

class RankTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        for (const char* p : {"new/public/flag_big1.png", "new/public/flag_big3.png"}) picture(p, 200, 130);
        picture("new/pic/hero_head/male3_s.png", 60, 60);
        for (const char* p : {"new/public/lowerLine3.png", "new/public/lowerLine4.png"}) picture(p, 120, 30);
        eng::UserDefault::getInstance()->deleteValueForKey(RankTab::kTabKey);
        // The page is built when the request is answered, so a test that changes totalPages or
        // rowsPerPage affects the next reply and not rows already shown.
        for (const char* cmd : {"country.country_ranking_list", "country.game_user", "country.swordman_ranking_list",
                                "country.army_group"})
            answerBy(cmd, [this, cmd](const sfs::SFSObjectPtr& p) { return pageReply(cmd, p->getInt("page_no")); });
        // This request carries no page_no, so the rows are those of page 1 and the reply has no
        // total_page.
        answerBy("compete.top_list", [this](const sfs::SFSObjectPtr&) {
            return VariantMap{{"user_list", rowsOf(rows(1, rowsPerPage))}};
        });
    }

    // A command not compared here falls through to "user_list", which is how compete.top_list gets
    // its key.
    static const char* rowsKeyOf(const std::string& cmd) {
        if (cmd == "country.country_ranking_list") return "country_ranking_array";
        if (cmd == "country.game_user") return "gameuser_ranking_array";
        if (cmd == "country.swordman_ranking_list") return "swordman_ranking_array";
        if (cmd == "country.army_group") return "armygroup_ranking_array";
        return "user_list";
    }
    // n rows of a list's fields, named after the page.
    // Pages far along the int range give their rows the last id.
    static int rowId(int page, int i) { return static_cast<int>(std::min<long long>(100LL * page + i, INT_MAX)); }
    // One row holds the fields of all six lists, so the same rows can answer each command. Row 4
    // of page 3 is named P3_4 and has id 304.
    static std::vector<VariantMap> rows(int page, int n) {
        std::vector<VariantMap> out;
        for (int i = 0; i < n; ++i) {
            const std::string name = "P" + std::to_string(page) + "_" + std::to_string(i);
            out.push_back({{"countryId", Variant(1)},         {"city_no", Variant(12)},      {"status", Variant(0)},
                           {"country_size", Variant(2)},      {"popu_size", Variant(1)},     {"king_name", Variant(name)},
                           {"country_id", Variant(3)},        {"army_group_name", Variant("虎军")},
                           {"commander_name", Variant(name)}, {"ppNum", Variant(30)},        {"reputation", Variant(50000)},
                           {"sNum", Variant(9999)},           {"head", Variant("male3")},    {"name", Variant(name)},
                           {"country_name", Variant("魏")},   {"agName", Variant("虎军")},    {"offical", Variant(1)},
                           {"rank", Variant(30)},             {"experience", Variant(0)},    {"id", Variant(rowId(page, i))},
                           {"image", Variant("male3")},       {"level", Variant(12)},        {"owner", Variant(name)},
                           {"kungfu", Variant(81)},           {"tough", Variant(82)},        {"intell", Variant(83)},
                           {"leadership", Variant(84)},       {"power", Variant(4321)}});
        }
        return out;
    }
    VariantMap pageReply(const std::string& cmd, int page) {
        return {{"total_page", Variant(totalPages)}, {rowsKeyOf(cmd), rowsOf(rows(page, rowsPerPage))}};
    }

    RankTab* openRanks() {
        RankTab* w = RankTab::create();
        menu->addChild(w, 20);
        driver.frame();
        return w;
    }
    // Gives nullptr both for a window without a page and for a page that is not a RankList.
    static RankList* listOf(RankTab* w) {
        const auto& pages = w->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<RankList*>(pages.front());
    }
    // Indexed by the tab number, which starts at 1, hence the empty first entry. There is no range
    // check: kind must be 0 to 6.
    static const char* commandOf(int kind) {
        static const char* const kCommands[] = {"",
                                                "country.country_ranking_list",
                                                "country.game_user",
                                                "country.game_user",
                                                "country.swordman_ranking_list",
                                                "compete.top_list",
                                                "country.army_group"};
        return kCommands[kind];
    }
    // Opens the window on that tab and waits for the list's first page.
    RankList* openOn(int kind) {
        // Has to be stored before the window is created, as the window picks its first tab from
        // it.
        eng::UserDefault::getInstance()->setIntegerForKey(RankTab::kTabKey, kind);
        ranks = openRanks();
        settle(commandOf(kind), ++asked[commandOf(kind)]);
        // A page asked without the waiting overlay may still be on its way: wait for its rows a while
        // (an empty page shows none, so this only waits).
        pumpUntil(
            [&] {
                RankList* l = listOf(ranks);
                if (!l) return false;
                auto rows = shownRows(l);
                // A row can be visible before its made part exists, and piece() would find nothing
                // in it.
                return !rows.empty() && made(rows[0]);
            },
            1.0);
        return listOf(ranks);
    }
    // The made part of every visible row.
    static std::vector<eng::ui::Widget*> shownRows(RankList* list) {
        std::vector<eng::ui::Widget*> out;
        for (eng::ui::Widget* row : list->listView1->getItems())
            if (row->isVisible()) out.push_back(row);
        return out;
    }
    static eng::Node* made(eng::ui::Widget* row) { return row->getChildByName(TemplateRows::kMadeName); }
    template <class T = eng::Node>
    static T* piece(eng::ui::Widget* row, const std::string& name) {
        // nullptr means that the row is not built yet, that it has no child of this name, or that
        // the child is not a T.
        eng::Node* part = made(row);
        return part ? dynamic_cast<T*>(part->getChildByName(name)) : nullptr;
    }

    int totalPages = 3;
    int rowsPerPage = 10;
    RankTab* ranks = nullptr;
    // Requests sent so far per command. operator[] starts a new command at 0, so ++ gives 1 for
    // the first.
    std::map<std::string, size_t> asked;
};

} // namespace player_test
