#pragma once
// The country window, opened by the main menu's country button (on the main menu, z-order 20): six
// tabs, seven for a king or an emperor (the food allotment), each showing one page in the page
// container. It opens on the tab shown when a window was last closed ("country_tab_idx").
#include <string>

#include "ui/CommonTab.h"

class CountryTab : public CommonTab {
public:
    static constexpr int kTabCountInfo = 1, kTabPosition = 2, kTabRank = 3, kTabDonate = 4, kTabDonateRecord = 5,
                         kTabFoodRecord = 6, kTabAllotFood = 7;
    static constexpr const char* kTabSettingsKey = "country_tab_idx";

    ENG_CREATE_FUNC(CountryTab)
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    // The tab's page, nullptr for a number outside 1..7.
    static eng::Node* makePage(int tab);
    // The window that holds node (a page or anything in it), found up the parent chain.
    static CountryTab* windowOf(eng::Node* node);

    std::string getTypeName() const override { return "CountryTab"; }

private:
    CountryTab() = default;
};
