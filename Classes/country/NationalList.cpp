/*
 * Fills a paged dialog with people, one row each. init hands the command and its parameters to the
 * shared set-up, which also sends the first request. countryPeopleCallBack then writes each
 * reply's entries into the rows, and a touch on a head picture goes to nationalTouchEvent, which
 * opens the player of that row.
 */
#include "country/NationalList.h"

#include "core/Helpers.h"
#include "core/Formulas.h"
#include "country/CountryRows.h"
#include "login/CodeMaps.h"
#include "ui/ScreenLayout.h"

bool NationalList::init() {
    PagedListConfig config;
    config.command = "country.people";
    config.listKey = "country_people_array";
    config.fixedParams["by_rank"] = eng::Variant(false);
    return initPaged("new/nationallist.json", config, reply_selector(NationalList::countryPeopleCallBack),
                     eng::Vec2(353, 88));
}

void NationalList::getNationalList(int page) { paging.ask(page); }

bool NationalList::countryPeopleCallBack(eng::VariantMap* reply) {
    // A reply that carries a message counts as answered but has no rows, so the loop does nothing
    // and the shown page stays.
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    const std::string channel = g_currentChannelId();
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& person = page.entry(i);
        // On page 3 the first row shows (3 - 1) * 10 + 0 + 1 = 21.
        g_setRowString(row, "txtNum", placeOf(i));
        g_setRowText(row, "txtName", person, "name");
        g_setRowText(row, "txtCredit", person, "reputation");
        g_setRowString(row, "txtKnighthood", g_codeText(g_rankMap, eng::vInt(person, "rank")));
        g_setRowString(row, "txtGrade", std::to_string(g_getUserLevel(eng::vInt(person, "experience"))));
        // Without the key the text is emptied and no position name is looked up.
        g_setRowString(row, "txtPosition", eng::vfind(person, "official_position")
                                               ? g_codeText(g_countryJobEnumMap, eng::vInt(person, "official_position"))
                                               : "");
        g_setRowText(row, "txtCorps", person, "army_group_name");
        auto* head = g_layoutChild<eng::ui::Widget>(row, "imgHead");
        g_addRowNameBacking(row, head);
        g_addRowHead(row, head, g_smallHead(eng::vString(person, "head"), channel), this, toucheventselector(NationalList::nationalTouchEvent));
    }
    return true;
}

void NationalList::nationalTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    g_openPlayerOfRow(rows, dynamic_cast<eng::Node*>(sender));
}
