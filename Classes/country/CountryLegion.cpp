/*
 * Fills a paged list with one row per army group. init names the command and the array to read,
 * initPaged sets up the window around them, and each reply comes back to countryArmyCallBack,
 * where takePage turns it into rows and matching entries.
 */
#include "country/CountryLegion.h"

#include "core/SafeFormat.h"
#include "core/UserInfo.h"
#include "platform/engine/Sprite.h"
#include "ui/ScreenLayout.h"

bool CountryLegion::init() {
    PagedListConfig config;
    config.command = "country.army";
    config.listKey = "country_army_group_array";
    return initPaged("new/countrylegion.json", config, reply_selector(CountryLegion::countryArmyCallBack),
                     eng::Vec2(351, 90));
}

void CountryLegion::getCountryLegion(int page) { paging.ask(page); }

bool CountryLegion::countryArmyCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    // Built once per page, since the path depends only on the player's country and not on the
    // group.
    const std::string flag = g_formatString("new/public/flag_big%d.png", {UserInfo::getInstance()->country_id});
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& group = page.entry(i);
        // The place comes from the row's index through placeOf, not from the reply.
        g_setRowString(row, "txtNum", placeOf(i));
        g_setRowText(row, "txtCorps", group, "army_group_name");
        g_setRowText(row, "txtPeople", group, "people_no");
        g_setRowText(row, "txtChief", group, "commander_name");
        g_setRowText(row, "txtCredit", group, "reputation");
        g_setRowText(row, "txtTroops", group, "sNum");
        auto* placeholder = g_layoutChild<eng::ui::Widget>(row, "imgCorps");
        // Hidden but still needed: its position is where the half-size flag goes.
        placeholder->setVisible(false);
        auto* sprite = eng::Sprite::create(flag);
        sprite->setName("legionFlag");
        sprite->setPosition(placeholder->getPosition());
        sprite->setScale(0.5f);
        TemplateRows::madePart(row)->addChild(sprite);
    }
    return true;
}
