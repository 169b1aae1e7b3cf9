#pragma once
// The settings window, opened by the main menu's settings button at z-order 20: base settings,
// push settings and gift codes, gold recycling, equipment storage and, when the server's tuning list
// offers it (item 5 of client_params non-zero), heroes across servers. It only switches pages: each
// tab's page is made anew and the old one destroyed. The tab shown last is stored under
// "set_tab_idx" when the window goes and opened again when it enters; without tab 5 the window
// always opens on tab 1.
#include <string>

#include "ui/CommonTab.h"

class SettingTab : public CommonTab {
public:
    static constexpr const char* kTabKey = "set_tab_idx";
    enum Tab { kBaseTab = 1, kPushTab = 2, kGoldTab = 3, kStoreTab = 4, kHeroTab = 5 };

    static SettingTab* create();
    ~SettingTab() override;
    void onEnter() override;
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    // Whether the tuning list offers tab 5: more than five items and item 5 a non-zero integer.
    static bool offersHeroTab(const std::string& clientParams);
    // The settings window a page sits in (page, content layer, layout root, window); nullptr when
    // the page is not in one.
    static SettingTab* windowOf(eng::Node* page);

    std::string getTypeName() const override { return "SettingTab"; }
};
