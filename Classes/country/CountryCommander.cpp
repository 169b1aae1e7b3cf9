/*
 * Fills a paged list of heroes, one layout row for each entry of the reply. The base dialog is set
 * up with the command and list key, page requests go through its paging object, and the reply
 * handler takes the rows back from that object and writes each hero into them. Each row also gets
 * a head built in code, whose button carries the hero's id to the touch handler.
 */
#include "country/CountryCommander.h"

#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "country/CountryRows.h"
#include "hero/HeroInfoTab.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "ui/ScreenLayout.h"

bool CountryCommander::init() {
    PagedListConfig config;
    // The command and the list key must both match the server: one requests a page, the other
    // names the array its entries are read from.
    config.command = "country.swordman";
    config.listKey = "country_swordman_array";
    return initPaged("new/countrycommander.json", config, reply_selector(CountryCommander::swordManCallBack),
                     eng::Vec2(360, 89));
}

void CountryCommander::getCountryCommander(int page) { paging.ask(page); }

// An unanswered page returns false before any row is touched. Rows and entries share the index i,
// so page.entry(i) is the hero shown in page.rows[i].
bool CountryCommander::swordManCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    const std::string channel = g_currentChannelId();
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& hero = page.entry(i);
        g_setRowString(row, "txtNum", placeOf(i));
        auto* name = g_layoutChild<eng::ui::Text>(row, "txtHeadName");
        DataCacheManager::getInstance()->setHeroColor(eng::vInt(hero, "swordman_id"), name);
        name->setString(eng::vString(hero, "name"));
        // Label names and reply keys differ, so pair them with care: txtName shows the owner,
        // while the hero's own name went into txtHeadName above.
        const std::pair<const char*, const char*> fields[] = {
            {"txtBrains", "intell"}, {"txtForce", "kungfu"}, {"txtCaptain", "leadership"},
            {"txtName", "owner"},    {"txtTough", "tough"}};
        for (const auto& f : fields) {
            g_setRowText(row, f.first, hero, f.second);
            g_layoutChild<eng::ui::Text>(row, f.first)->setTextHorizontalAlignment(eng::ui::TextHAlignment::LEFT);
        }
        addHead(row, hero, channel);
    }
    return true;
}

// Builds the head around the layout's placeholder, which lends its position and size and is then
// hidden.
void CountryCommander::addHead(eng::ui::Widget* row, const eng::VariantMap& hero, const std::string& channel) {
    auto* placeholder = g_layoutChild<eng::ui::Widget>(row, "imgHead");
    eng::Node* part = TemplateRows::madePart(row);
    auto* frame = eng::Sprite::create("new/public/herobg.png");
    frame->setName("headFrame");
    frame->setPosition(placeholder->getPosition());
    part->addChild(frame);
    const eng::Size fs = frame->getContentSize();
    auto* badge = eng::Sprite::create("new/public/lvl.png");
    badge->setName("levelBadge");
    // Scales the badge to 30 units wide, so a picture 60 wide gets 0.5; the check avoids dividing
    // by a width of 0.
    if (badge->getContentSize().width > 0) badge->setScale(30.f / badge->getContentSize().width);
    badge->setPosition(fs.width - 10, fs.height - 10);
    frame->addChild(badge, 10);
    auto* level = eng::Label::createWithSystemFont(eng::vString(hero, "level"), "", 20);
    level->setName("levelText");
    level->setPosition(badge->getPosition());
    frame->addChild(level, 30);
    // Z-order 5 keeps the picture under the badge (10) and the level number (30), although it is
    // added last.
    auto* button = eng::ui::Button::create(g_smallHead(eng::vString(hero, "image"), channel));
    button->setName("headButton");
    // The window is opened by "id", whereas the name colour is looked up by "swordman_id"; the two
    // keys are not interchangeable.
    button->setTag(eng::vInt(hero, "id"));
    button->setPosition(eng::Vec2(placeholder->getContentSize().width / 2, placeholder->getContentSize().height / 2));
    button->addTouchEventListener(this, toucheventselector(CountryCommander::commanderTouchEvent));
    frame->addChild(button, 5);
    placeholder->setVisible(false);
    g_addRowNameBacking(row, placeholder);
}

void CountryCommander::commanderTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    g_openOverMainMenu(HeroInfoTab::create(button->getTag(), 0, 1));
}
