/*
 * Answers a finished press on a tab by creating that tab's page and adding it to contentLayer.
 */
#include "trade/SelectTab.h"

#include "core/TextTable.h"
#include "trade/SelectEquip.h"
#include "trade/SelectProp.h"

SelectTab::~SelectTab() = default;

bool SelectTab::init() {
    if (!CommonTab::init()) return false;
    setTitleTexts({g_getText("hero_property"), g_getText("hero_equipemnt")});
    addTitlePicture("new/city_in/auction_select.png");
    // Runs the ordinary tab handler, so the first page is built the same way as later ones. It
    // needs the tabButton1 that CommonTab::init provides.
    tabEndTouchEvent(tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void SelectTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* tapped = dynamic_cast<eng::ui::Button*>(sender);
    // Every switch builds the page from the cache, the shown tab's too.
    if (type == eng::ui::TOUCH_EVENT_ENDED && tapped && tapped->getTag() == currentTab) currentTab = 0;
    const int tab = switchTab(sender, type);
    eng::Node* page = nullptr;
    if (tab == 1) page = SelectProp::create();
    else if (tab == 2) page = SelectEquip::create();
    if (page) contentLayer->addChild(page);
}
