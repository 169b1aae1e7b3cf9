/*
 * Lists office holders page by page inside a country window tab. init ties the layout, the pager
 * and the row template together and asks for page 1; the pager's buttons come back through
 * btnEndTouchEvent, and each reply goes through takePage into rows, which countryPositionCallBack
 * then fills.
 */
#include "country/CountryPosition.h"

#include "core/Helpers.h"
#include "country/CountryRows.h"
#include "login/CodeMaps.h"
#include "ui/ScreenLayout.h"

bool CountryPosition::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/countryposition.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    PagedListConfig config;
    config.command = "country.position";
    config.listKey = "country_position_array";
    // Comes first among the pager steps: the label, the box and the row template below are all
    // taken from what build made.
    listView1 = paging.build(this, reply_selector(CountryPosition::countryPositionCallBack), config, tempLayer,
                             eng::Vec2(373, 174), this, toucheventselector(CountryPosition::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    rows.attach(listView1, "", TemplateRows::MadeParts::KEPT);
    // Asked last, when rows is attached, because the reply handler hands rows to takePage.
    getCountryPosition(1);
    return true;
}

void CountryPosition::getCountryPosition(int page) { paging.ask(page); }

void CountryPosition::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The tag alone tells the pager which of its buttons was touched.
    if (auto* button = dynamic_cast<eng::ui::Widget*>(sender)) paging.onButton(button->getTag());
}

bool CountryPosition::countryPositionCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    // Read once for the page and passed to every head picture below.
    const std::string channel = g_currentChannelId();
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& holder = page.entry(i);
        g_setRowText(row, "txtName", holder, "name");
        g_setRowText(row, "txtFame", holder, "reputation");
        g_setRowText(row, "txtSalary", holder, "salary");
        // The reply carries the office as a number; g_countryJobEnumMap gives its text.
        g_setRowString(row, "txtPosition", g_codeText(g_countryJobEnumMap, eng::vInt(holder, "position")));
        g_setRowText(row, "txtArmy", holder, "army_group_name");
        g_addRowHead(row, g_layoutChild<eng::ui::Widget>(row, "imgKnighthood"), g_smallHead(eng::vString(holder, "head"), channel), this,
                     toucheventselector(CountryPosition::positionTouchEvent));
    }
    return true;
}

void CountryPosition::positionTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The touched head button only leads to its row; the player is then found by the name shown
    // there.
    g_openPlayerOfRow(rows, dynamic_cast<eng::Node*>(sender));
}
