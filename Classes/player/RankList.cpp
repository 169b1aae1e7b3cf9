/*
 * Shows one of six rankings on a shared list page, picked by the kind given to create. A table
 * supplies each kind's command, the key of its rows, its reply handler and, for the player lists,
 * an order. Five kinds go through the paging helper and end in takePagedReply; the arena list is
 * asked directly, and its handler gives the place of the paging controls to the list. Both paths
 * meet in fillRows, which hands each row its data and the tap handlers that open a player or hero
 * window.
 */
#include "player/RankList.h"

#include <new>

#include "core/MyListener.h"
#include "country/CountryRows.h"
#include "hero/HeroInfoTab.h"
#include "player/RankRows.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"

namespace {

struct KindInfo {
    const char* command;
    const char* rowsKey;
    SEL_ReplyHandler handler;
    const char* orderBy;  // the player lists' order; nullptr for the others
};

// Kinds count from 1, so kind 3 reads entry 2. Kinds 2 and 3 share command and handler and differ
// only in their order, "level" or "reputa". Any other number gives nullptr, which makes init fail;
// the later calls rely on that and use the result unchecked.
const KindInfo* infoOf(int kind) {
    static const KindInfo kKinds[] = {
        {"country.country_ranking_list", "country_ranking_array", reply_selector(RankList::countryRankListCallBack), nullptr},
        {"country.game_user", "gameuser_ranking_array", reply_selector(RankList::userRankListCallBack), "level"},
        {"country.game_user", "gameuser_ranking_array", reply_selector(RankList::userRankListCallBack), "reputa"},
        {"country.swordman_ranking_list", "swordman_ranking_array", reply_selector(RankList::heroRankListCallBack), nullptr},
        {"compete.top_list", "user_list", reply_selector(RankList::competeRankListCallBack), nullptr},
        {"country.army_group", "armygroup_ranking_array", reply_selector(RankList::armyRankListCallBack), nullptr},
    };
    return kind >= 1 && kind <= 6 ? &kKinds[kind - 1] : nullptr;
}

constexpr int kPlayerRange = 9;
constexpr int kRowsPerPage = 10;
const eng::Vec2 kPageBoxAt(379, 174);

} // namespace

// The page is handed to autorelease only after init succeeds. If init refuses, nothing else owns
// the page yet, so it is deleted here and the caller gets nullptr.
RankList* RankList::create(int kind) {
    auto* page = new (std::nothrow) RankList();
    if (page && page->init(kind)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

RankList::~RankList() = default;

void RankList::onEnter() { eng::Layer::onEnter(); }

// The order of steps matters: kind must be set before getRankList reads it, paging.build returns
// the list that rows.attach needs, and the first page is asked for last, when the controls are in
// place.
bool RankList::init(int listKind) {
    const KindInfo* info = infoOf(listKind);
    if (!info || !eng::Layer::init()) return false;
    kind = listKind;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/general_list.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    PagedListConfig config;
    config.command = info->command;
    config.listKey = info->rowsKey;
    if (info->orderBy) {
        config.fixedParams["order_by"] = eng::Variant(info->orderBy);
        config.fixedParams["range"] = eng::Variant(kPlayerRange);
    }
    listView1 = paging.build(this, info->handler, config, tempLayer, kPageBoxAt, this,
                             toucheventselector(RankList::btnEndTouchEvent));
    listView1->setBounceEnabled(true);
    btnLeft = g_layoutChild<eng::ui::Button>(tempLayer, "btnLeft");
    btnRight = g_layoutChild<eng::ui::Button>(tempLayer, "btnRight");
    btnGo = g_layoutChild<eng::ui::Button>(tempLayer, "btnGo");
    btnGo->setPressedActionEnabled(true);
    txtPage = paging.label();
    pageBox = paging.box();
    rows.attach(listView1);
    getRankList(1);
    return true;
}

// The arena request bypasses paging and carries no parameters; the page number is merely noted in
// paging.current. All other kinds leave the request to paging, with the configuration from init.
void RankList::getRankList(int page) {
    if (kind != kArena) {
        paging.ask(page);
        return;
    }
    paging.current = page;
    eng::VariantMap none;
    MyListener::getInstance()->sendExtensionMessage(infoOf(kind)->command, &none, this,
                                                    reply_selector(RankList::competeRankListCallBack), true);
}

void RankList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // The handler was given to paging.build in init, and the tag is what tells paging which of its
    // buttons was touched.
    paging.onButton(button->getTag());
}

bool RankList::countryRankListCallBack(eng::VariantMap* reply) { return takePagedReply(reply, "country.country_ranking_list"); }
// Serves both player lists: they ask with the same command, and kind alone tells them apart.
bool RankList::userRankListCallBack(eng::VariantMap* reply) { return takePagedReply(reply, "country.game_user"); }
bool RankList::heroRankListCallBack(eng::VariantMap* reply) { return takePagedReply(reply, "country.swordman_ranking_list"); }
bool RankList::armyRankListCallBack(eng::VariantMap* reply) { return takePagedReply(reply, "country.army_group"); }

bool RankList::takePagedReply(eng::VariantMap* reply, const char* command) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, command);
    // The command is compared as a std::string because comparing two const char* would compare
    // addresses. A reply that does not belong to this page's kind is reported as not handled.
    if (!params || command != std::string(infoOf(kind)->command)) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The kept row becomes an empty template: what the layout put in it does not show in a row.
    if (eng::ui::Widget* model = rows.templateRow()) model->removeAllChildrenWithCleanup(true);
    // takePage is given rows and returns the widgets together with the entries to show in them;
    // with null entries there is nothing to fill.
    PagedList::Page page = paging.takePage(reply, rows);
    if (page.entries) fillRows(page.rows, *page.entries);
    return true;
}

bool RankList::competeRankListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "compete.top_list");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The arena list is shown whole, so the paging controls go. Each pointer is checked, and
    // hiding them again at a later reply does no harm.
    for (eng::Node* control : {static_cast<eng::Node*>(btnLeft), static_cast<eng::Node*>(btnRight),
                               static_cast<eng::Node*>(txtPage), static_cast<eng::Node*>(btnGo),
                               static_cast<eng::Node*>(pageBox)})
        if (control) control->setVisible(false);
    // Only the first reply takes the paging controls' place.
    if (!grown_) {
        grown_ = true;
        const eng::Size size = listView1->getContentSize();
        // Moving down by as much as the height grows keeps the upper edge where it was, for a list
        // anchored at its lower edge. Done at each reply, it would push the list further down
        // every time.
        listView1->setPosition(listView1->getPositionX(), listView1->getPositionY() - kArenaGrowth);
        listView1->setContentSize(eng::Size(size.width, size.height + kArenaGrowth));
    }
    const eng::VariantList& entries = eng::vList(*params, "user_list");
    fillRows(rows.refill(entries.size()), entries);
    return true;
}

void RankList::fillRows(const std::vector<eng::ui::Widget*>& made, const eng::VariantList& entries) {
    rankrows::Taps taps;
    taps.target = this;
    taps.name = toucheventselector(RankList::nameTouchEvent);
    taps.head = toucheventselector(RankList::headTouchEvent);
    taps.hero = toucheventselector(RankList::heroTouchEvent);
    taps.power = toucheventselector(RankList::powerTouchEvent);
    // The country list and the top list number every page from 1.
    const bool fromOne = kind == kCountries || kind == kArena;
    // Rows and entries are paired by index, and the loop stops at the shorter of the two, so
    // neither is read past its end. On the country and arena lists index 0 gets place 1; the other
    // lists take the place from paging, with 10 rows to a page.
    for (size_t i = 0; i < made.size() && i < entries.size(); ++i) {
        // A row that is no map reads as one without fields.
        const int place = fromOne ? static_cast<int>(i) + 1 : paging.placeOf(i, kRowsPerPage);
        rankrows::fill(made[i], kind, entries[i].asMap(), place, taps);
    }
}

// The button's title is itself the key that opens the player window, so a row has to put the bare
// name there, with nothing added.
void RankList::nameTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    g_openOverMainMenu(UserTab::create(button->getTitleText()));
}

// The head carries no name of its own, so the text is looked up by tag. If no text node is found
// in either place, the tap does nothing.
void RankList::headTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* head = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !head) return;
    // The name under a head: on the frame that is the head, or beside the head on its frame.
    eng::Node* name = head->getChildByTag(rankrows::kNameTextTag);
    if (!name && head->getParent()) name = head->getParent()->getChildByTag(rankrows::kNameTextTag);
    if (auto* text = dynamic_cast<eng::ui::Text*>(name)) g_openOverMainMenu(UserTab::create(text->getString()));
}

// The head's tag goes in as the first argument, with 0 as the second; powerTouchEvent does it the
// other way round. The position is what separates the two lookups, so the arguments must not be
// swapped.
void RankList::heroTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* head = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !head) return;
    g_openOverMainMenu(HeroInfoTab::create(head->getTag(), 0, 1));
}

void RankList::powerTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    g_openOverMainMenu(HeroInfoTab::create(0, button->getTag(), 1));
}
