#pragma once
// Tab 1 of the hero tab window: one row per hero of the player, in the cache's order, with its
// status picture, name, level, the city it is in or marching to, its arrival or relive time and the
// one order its status allows: march out (opens the march dialog on the world map), withdraw
// ("user_swordman.cancel_battle") or revive ("user_swordman.relive_hero_inquiry", then
// ".revive"). A row opens the hero information window; the city button goes to the city. It runs
// the hero list's share of the guide steps "CKBZ", "ZBJD", "BDWT" and "BDCZ".
//
// Rows carry the hero id as their tag; a reply redraws the row of the hero it was sent for.
#include <string>

#include "core/Hero.h"
#include "core/ReplyHandler.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"

class HeroTab;

class HeroList : public eng::Layer {
public:
    static constexpr int kGuideTag = 5;
    static constexpr int kStatusPictureTag = 100;
    // Operate button tags.
    static constexpr int kWithdrawTag = 2;
    static constexpr int kReviveTag = 3;
    static constexpr int kMarchTag = 4;

    // How the list shows one status code.
    struct StatusLook {
        int status;
        const char* operateKey;  // nullptr: the button is hidden
        int operateTag;
        enum City { NoCity, OwnCity, TargetCity } city;
        const char* timeCaption;  // the row's caption naming the time shown; nullptr: no time
    };
    static const StatusLook kStatusLooks[5];
    static const StatusLook* lookOf(int status);

    static HeroList* create();
    ~HeroList() override;
    bool init() override;
    void onEnter() override;

    void showHeroList();
    void drawItem(int row);
    void btnHeroEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnCityTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnAskCallBack(eng::Node* sender);
    bool cancelBattleCallBack(eng::VariantMap* reply);
    bool reviveAskCallBack(eng::VariantMap* reply);
    bool reviveCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);

    // The world map's scroll offset that centres a city at map point (x, y) in a window of that size.
    static eng::Vec2 mapOffsetFor(int x, int y, const eng::Size& window);

    eng::ui::ListView* listView = nullptr;
    int selectedHeroId = 0;
    int selectedRow = 0;

    std::string getTypeName() const override { return "HeroList"; }

private:
    void drawRow(eng::ui::Widget* row, int index, const Hero& hero);
    void redrawHero(int heroId);
    void send(const std::string& cmd, const char* idKey, SEL_ReplyHandler handler);
    HeroTab* window();
};
