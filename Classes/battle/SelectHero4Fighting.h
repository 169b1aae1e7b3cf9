#pragma once
// The hero selection of a fight mode: every hero of the player in a row, ticked to fight, each with
// a soldier type and a strategy. Confirming stores the formation for (game server, war type); the
// arena and the two team modes also send it at once with their organise command and leave when the
// server accepts it. Opened stacked by the arena console, the fight-world, yellow and treasure
// consoles, the team lobbies and the invitation list.
#include <string>
#include <vector>

#include "battle/Formation.h"
#include "country/PagedList.h"
#include "core/Hero.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class DataCacheManager;

class SelectHero4Fighting : public BaseLayer {
public:
    enum ButtonTag { kConfirm = 1000, kProject = 1001 };
    static constexpr int kGuideTag = 1002;
    static constexpr int kChooserZOrder = 10000;
    static constexpr int kNoticeTag = 2008;     // the invitation list on the main menu
    static constexpr int kMainMenuTag = 106;

    static SelectHero4Fighting* create(int warType);
    ~SelectHero4Fighting() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int warType);

    // Rebuilds every row from the player's heroes and that formation.
    void showHeroListInfo(const std::string& formation);
    // Fills row index with the hero; entries null (or empty) keeps the tick and takes soldierId when
    // it is not 0.
    void showListItemInfo(const Hero& hero, int index, const std::vector<FormationEntry>* entries, int soldierId);
    int getBestSoilderId(int kind, int scienceLevel) const { return g_bestSoldierType(kind, scienceLevel); }

    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnSoilderSelectEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnStrategySelectEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseBoxSelSoilderCallBack(eng::Node* node);
    void chooseBoxSelStrategyCallBack(eng::Node* node);
    void chooseBoxProjectCallBack(eng::Node* node);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    bool pvpOrganServerCallBack(eng::VariantMap* reply);
    bool northFightOrganizeCallBack(eng::VariantMap* reply);
    bool bossFightOrganizeCallBack(eng::VariantMap* reply);

    // The rows that show a hero, in list order.
    std::vector<eng::ui::Widget*> heroRows() const;
    // The soldier chooser's entries at the player's science levels.
    static std::map<int, std::string> soldierChoices();
    // The preset chooser's entries: the stored formations of war types 10 to 90.
    static std::map<int, std::string> presetChoices();

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::CheckBox* checkBox2 = nullptr;
    eng::ui::Button* btnConfirm = nullptr;
    eng::ui::Button* btnProject = nullptr;
    DataCacheManager* cache = nullptr;
    int editRow = 0;
    int warType = 0;
    std::string formation;
    TemplateRows rows;

    std::string getTypeName() const override { return "SelectHero4Fighting"; }

private:
    eng::ui::Widget* rowAt(int index) const;
    // The organise reply of a team mode: the lobby (tag) goes to its team, else the invitation list
    // joins; then the screen goes at once.
    bool teamOrganized(eng::VariantMap* reply, const std::string& cmd, int lobbyTag);
};
