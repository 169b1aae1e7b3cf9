/*
 * Builds the tab titles and swaps the page below them. A touch goes through switchTab, which
 * yields the new tab's number, then makePage creates that page and it is added to contentLayer.
 * Pages find their way back to the window with windowOf, so they need no pointer to it.
 */
#include "country/CountryTab.h"

#include <vector>

#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/CountryDonate.h"
#include "country/CountryInfo.h"
#include "country/CountryPosition.h"
#include "country/CountryRank.h"
#include "country/DistributeCoutryFood.h"
#include "country/GeneralList.h"

bool CountryTab::init() {
    if (!CommonTab::init()) return false;
    std::vector<std::string> titles;
    // The order is that of the kTab constants: the first title is tab 1, the sixth tab 6. The
    // allotment title is appended last and so lands on 7; without it the other numbers don't move.
    for (const char* key : {"countryinfo", "country_position", "countryrank", "country_donate", "donate_rec",
                            "food_record"})
        titles.push_back(g_getText(key));
    const std::string allotTitle = g_getText("allot_country_food");
    // Only a king (65) or an emperor (70) allots the depot's food; the rank is read once.
    if (UserInfo::getInstance()->rank > 64) titles.push_back(allotTitle);
    setTitleTexts(titles);
    addTitlePicture("new/city_in/guojia.png");
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_country_tag"));
    // Stored at every switch, so the tab shown when the window goes is the one kept.
    rememberTabUnder(kTabSettingsKey);
    return true;
}

// Creates a new page at each call and keeps no reference to it; the caller has to add it to a
// parent.
eng::Node* CountryTab::makePage(int tab) {
    switch (tab) {
    case kTabCountInfo: return CountryInfo::create();
    case kTabPosition: return CountryPosition::create();
    case kTabRank: return CountryRank::create();
    case kTabDonate: return CountryDonate::create();
    case kTabDonateRecord: return GeneralList::create(GeneralList::kKindCountryDonations);
    case kTabFoodRecord: return GeneralList::create(GeneralList::kKindCountryFood);
    case kTabAllotFood: return DistributeCoutryFood::create();
    default: return nullptr;
    }
}

void CountryTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    // A result of 0 means there is no page to make, and the container is left as it is.
    if (int tab = switchTab(sender, type))
        if (eng::Node* page = makePage(tab)) contentLayer->addChild(page);
}

// The search starts with node itself, so a window passed in returns itself; null, or a node not
// yet added under a window, gives nullptr.
CountryTab* CountryTab::windowOf(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (auto* tab = dynamic_cast<CountryTab*>(n)) return tab;
    return nullptr;
}
