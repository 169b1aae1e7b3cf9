#pragma once
// The base of every window with tabs: the shared frame "new/common_tab.json", up to four fixed tab
// buttons (a scrolling row for more), and a content layer that shows the page of the chosen tab.
//
// A derived window, in its init: CommonTab::init(), setTitleText(...), addTitlePicture(...),
// optionally rememberTabUnder("xxx_tab_idx") or openTab(n). Its tabEndTouchEvent:
//     int tab = switchTab(sender, type);
//     if (tab) contentLayer->addChild(makePage(tab));
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class CommonTab : public BaseLayer {
public:
    static constexpr int kMaxFixedTabs = 4;

    ~CommonTab() override;
    void onEnter() override;
    bool init() override;

    // Titles closed by nullptr: setTitleText(a, b, c, nullptr).
    void setTitleText(const char* first, ...);
    void setTitleTexts(const std::vector<std::string>& titles);

    // Every tab button sends its touches here.
    virtual void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) = 0;

    // The page switch every tab window does: on touch ended, marks the sender's tab selected; when
    // it is another tab than the shown one, empties contentLayer, makes it current and returns its
    // number (the caller adds the page). Otherwise 0.
    int switchTab(eng::Ref* sender, eng::ui::TouchEventType type);
    // Acts as a touch ended on that tab's button; a number outside 1..tabCount opens tab 1.
    void openTab(int tab);
    // The window remembers its tab under that settings key (default 1): each switch stores the tab,
    // and entering the scene opens the stored one.
    void rememberTabUnder(const std::string& settingsKey);
    // The window's title picture (under "new/menu/title/") at the top of imageBg.
    eng::Node* addTitlePicture(const std::string& file);
    // The button of tab 1..tabCount (fixed or in the scrolling row); nullptr outside.
    eng::ui::Button* getTabButton(int tab) const;

    eng::ui::Layout* layerBtn = nullptr;
    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Button* tabButton1 = nullptr;
    eng::ui::Button* tabButton2 = nullptr;
    eng::ui::Button* tabButton3 = nullptr;
    eng::ui::Button* tabButton4 = nullptr;
    eng::ui::ListView* tabList = nullptr;
    eng::ui::Layout* contentLayer = nullptr;
    int tabCount = 1;
    int currentTab = 0;

    std::string getTypeName() const override { return "CommonTab"; }

protected:
    CommonTab();
    eng::ui::Button* makeTabButton(const std::string& title, int tag);

    std::string tabSettingsKey_;
};
