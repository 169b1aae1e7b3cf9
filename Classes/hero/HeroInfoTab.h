#pragma once
// The hero information window: one hero at a time on four tab pages (1 attributes, 2 troops,
// 3 equipment, 4 props) under a hero picker. It shows one of the player's own heroes from the cache
// (all tabs), a foreign hero fetched with "user_swordman.base_info", or an arena opponent's heroes
// fetched with "compete.opp_details" (both view mode, tab 1 only). It owns what it fetched, which
// never enters the cache. The hero list, the guide menu and many other screens open it.
//
// Pages are the page panel's child 99 and find the window with HeroInfoTab::of; they keep a hero id
// and ask findHero at each use, so a hero that left the cache is noticed instead of dangling.
#include <string>
#include <vector>

#include "core/Hero.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "ui/BaseLayer.h"

class HeroListView;

class HeroInfoTab : public BaseLayer {
public:
    static constexpr int kPagePanelTag = 100;
    static constexpr int kPageTag = 99;
    static constexpr int kPickerTag = 1000;
    static constexpr int kPopupZOrder = 1000;
    static constexpr int kGuideTag = 501;

    // opponentId: an arena opponent's record id, 0 for none; firstPage 1 to 4.
    static HeroInfoTab* create(int heroId, int opponentId, int firstPage);
    ~HeroInfoTab() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int heroId, int opponentId, int firstPage);

    // Touch end: shows the page of the sender's tag (1 to 4) for the current hero.
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The picker's callback: the sender's tag is the hero id.
    void headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    int getCurrTab() const { return currTab; }
    void guideToClose();
    // The reply to the guide report a pop-up of the window sent: at "BDCZ" the close-button overlay.
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool oppHerosInfoCallBack(eng::VariantMap* reply);
    bool otherHeroInfoCallBack(eng::VariantMap* reply);

    // ---- what pages and pop-ups use ----
    // The nearest window above node, or nullptr.
    static HeroInfoTab* of(eng::Node* node);
    // Closes every open window whose shown hero is heroId (the hero left the player).
    static void closeWindowsShowing(int heroId);
    eng::ui::Button* tabButton(int tab) const;
    // Builds that tab's page anew.
    void rebuildTab(int tab);
    eng::Node* currentPage() const;
    // The hero a page shows: an opponent's (made the viewed hero), the viewed hero, or the cached own
    // hero; viewMode tells which. nullptr when there is none (a fired or captured hero).
    HeroPtr findHero(int id, bool* viewMode);
    // Adds a pop-up over the pages, marked stacked.
    void addPopup(BaseLayer* popup);
    void closeWindow();
    HeroListView* picker() const;

    eng::ui::Widget* frame = nullptr;
    eng::ui::Widget* tabBar = nullptr;
    eng::ui::Widget* pagePanel = nullptr;
    eng::ui::Button* tabButtons[4] = {};
    int heroId = 0;
    int opponentId = 0;
    int firstPage = 1;
    int currTab = 1;
    std::vector<HeroPtr> opponentHeroes;
    HeroPtr viewedHero;

    std::string getTypeName() const override { return "HeroInfoTab"; }

private:
    void buildPicker(const std::vector<HeroPtr>& heroes, bool hideStatus);
    void showGuide();
};
