#pragma once
// The player's hero window, opened from the main menu's hero button: tab 1 the hero list, tabs 2
// to 4 the captive lists (own heroes held captive, captives held, the capture log). It reopens on the
// tab it last closed with ("hero_tab_idx"). A guide code given to create opens the hero list with
// tabs 2 and 3 hidden; at the steps "ZMWJ" and "JZJZ" an overlay leads to the captive tab.
#include <string>

#include "ui/CommonTab.h"

class HeroTab : public CommonTab {
public:
    static constexpr int kGuideTag = 0;

    static HeroTab* create(const std::string& guideCode);
    ~HeroTab() override;
    void onEnter() override;
    // Touch end: builds the page of the sender's tag anew, even for the tab on view.
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    using CommonTab::init;
    virtual bool init(const std::string& guideCode);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The nearest hero tab window above node, or nullptr.
    static HeroTab* of(eng::Node* node);
    void closeWindow();

    std::string guideCode;

    std::string getTypeName() const override { return "HeroTab"; }
};
