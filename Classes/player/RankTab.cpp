/*
 * Runs the rankings window: the tab number is read from the user defaults on entering and written
 * back when the window is destroyed. A tab touch goes through switchTab, and the number it returns
 * becomes the kind of a new RankList in the content layer.
 */
#include "player/RankTab.h"

#include "core/TextTable.h"
#include "platform/engine/UserDefault.h"
#include "player/RankList.h"

RankTab::~RankTab() {
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kTabKey, currentTab);
    store->flush();
}

bool RankTab::init() {
    if (!CommonTab::init()) return false;
    // The order of the titles must follow the list kinds, since a tab's number is passed on as the
    // kind.
    setTitleTexts({g_getText("country_rank"), g_getText("gameuser_rank"), g_getText("repu_rank"),
                   g_getText("hero_rank"), g_getText("pvp_rank"), g_getText("army_rank")});
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_rank_tag"));
    addTitlePicture("new/menu/title/paihang.png");
    currentTab = 0;
    return true;
}

void RankTab::onEnter() {
    CommonTab::onEnter();
    // A stored 0 or a number of no tab opens the first one (openTab's rule).
    openTab(eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, 1));
}

void RankTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (const int tab = switchTab(sender, type))
        if (RankList* page = RankList::create(tab)) contentLayer->addChild(page);
}
