#pragma once
// The main menu: the layer that stays over the world map, the inner city, the manor and the city
// outside (z-order and tag 106 of their scenes). It shows the head bar (player picture, flag, six
// resources, hide and recharge buttons, five feature buttons that glow when something waits),
// two sets of screen buttons at the bottom right swapped by a switch, a side bar the shortcut
// button slides in and out, and the guide-girl button. Most buttons open a screen as a child of
// the menu (z-order 20, 2000 or 2026); chat, army group and training go to the running scene, and
// the campaign and competition buttons replace it. It sends nothing itself.
//
// Three independent states: expanded or collapsed, side bar open or closed, head bar shown or
// slid away. Only the switches, the tap-catcher, setBottomVisible(false) and the side-bar rules
// change the first two; only the hide button changes the third.
#include <string>
#include <vector>

#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "worldmap/MainScene.h"

class TopMenu : public eng::Layer {
public:
    // Head-bar tags.
    static constexpr int kHeadBarTag = 0;
    static constexpr int kHideButtonTag = 1000;
    static constexpr int kFlagTag = 1002;
    static constexpr int kPlayerPictureTag = 1003;
    static constexpr int kMailButtonTag = 2001;
    static constexpr int kActivityButtonTag = 2002;
    static constexpr int kTaskButtonTag = 2003;
    static constexpr int kCompetitionButtonTag = 2004;
    static constexpr int kGlowTag = 2005;
    static constexpr int kGuideGirlTag = 2006;
    static constexpr int kInviteButtonTag = 2007;
    // Guards of the screens opened only once, and the other fixed tags.
    static constexpr int kResourceScreenTag = 55555;
    static constexpr int kPayScreenTag = 44444;
    static constexpr int kTapCatcherTag = 26;
    static constexpr int kTapCatcherMenuTag = 91;
    static constexpr int kShortcutTag = 22;
    static constexpr int kCampaignCityId = 20020;
    static constexpr float kSlideSeconds = 0.5f;

    // Bars, in the order they are built.
    enum Bar { LONG_BOTTOM, SHORT_BOTTOM, LONG_RIGHT, SHORT_RIGHT, SIDE_BAR, kBarCount };
    struct BarButton {
        Bar bar;
        int tag;
        const char* normal;
        const char* pressed;
        float x, y;  // bottom-left corner in the bar
    };
    // Every button of the five bars, in building order.
    static const std::vector<BarButton>& barButtons();
    struct HeadButton {
        int tag;
        const char* normal;
        const char* pressed;
        float x, y;  // centre in the head bar
    };
    // The hide button and the five feature buttons of the head bar.
    static const std::vector<HeadButton>& headButtons();

    // Two-phase factory; the int is not used (every scene passes 1).
    static TopMenu* createMenu(int unused);
    ENG_CREATE_FUNC(TopMenu)
    bool init() override { return initDate(1); }
    bool initDate(int unused);
    void addHeadBar();
    void addTopDownMenu();

    // The guide-girl button (tag 2006): added when absent, removed when present.
    void addGirlGuide();
    void removeGirlGuide();
    // The six resource texts from the profile.
    void refreshResource();
    // One resource text (910 food ... 960 gold); another type has none. Written by
    // UserInfo::resGetOrConsume.
    void setResourceLabel(int resType, const std::string& text);
    std::string getResourceLabel(int resType) const;

    // Head bar, its buttons and the guide girl: on touch ended, by the sender's tag.
    void uiBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The recharge button, on touch ended.
    void btnCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // Every bar button, by the sender's tag; any node with a matching tag may be passed.
    void callTopMenuDate(eng::Ref* sender);
    // Both switches and the tap-catcher; the sender is not used.
    void callMenuSwitch(eng::Ref* sender);

    // All bars, the corner and the switches (BaseLayer screens hide them while open).
    void setBottomVisible(bool visible);
    bool isBottomVisible() const;
    // The head bar and the guide-girl button.
    void setTopVisible(bool visible);

    // Marks a head-bar button as waiting (2001 mail, 2002 activity, 2003 task, 2007 invitation):
    // the profile's flag and a looping glow, once.
    void addAnimate2Button(int buttonTag);
    void removeAnimateFromButton(int buttonTag);
    bool hasGlow(int buttonTag) const;

    bool isExpanded() const { return expanded_; }
    bool isSideBarOpen() const { return sideBarOpen_; }
    bool isHeadBarShown() const { return headBarShown_; }

    eng::ui::Button* headBar = nullptr;
    eng::Sprite* bars[kBarCount] = {};
    eng::Sprite* corner = nullptr;
    eng::Menu* switchMenu = nullptr;
    eng::MenuItem* expandSwitch = nullptr;
    eng::MenuItem* collapseSwitch = nullptr;
    eng::Menu* tapCatcher = nullptr;

    std::string getTypeName() const override { return "TopMenu"; }

private:
    eng::ui::Text* resourceText(int resType) const;
    void slideSideBar(bool open);
    // Adds the screen as the menu's child (z, tag) or, onScene, to the running scene.
    void place(eng::Node* screen, bool onScene, int z, int tag = eng::Node::INVALID_TAG);

    eng::ui::Text* texts_[6] = {};
    bool expanded_ = false;
    bool sideBarOpen_ = false;
    bool headBarShown_ = false;
};

// The running scene's main menu, or nullptr when it has none.
TopMenu* g_runningMainMenu();
