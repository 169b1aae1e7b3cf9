#pragma once
// The march dialog: the heroes that may march towards a target city, with their soldiers, power,
// food, fights, stamina, march and arrival times over the roads. Three modes, fixed at creation:
// one hero (the hero list's march button; the player picks the target on the world map), all idle
// heroes (the city ring's march button; the ring's city is the target, the source can be chosen)
// and the mandated heroes of the ring's city, paged by the server ("city.army_mandated_new") with
// a filter panel. It sends "user_swordman.to_battle" or "user_swordman.to_battle_mandated" and
// closes once the march is accepted. The world map finds it as the running scene's child 110 and
// hands it the target tapped while gIsToBattleSelecting is set. The rules it shows live in
// march/MarchRules.h.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Hero.h"
#include "march/MarchRules.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

constexpr int kHeroToBattleTag = 110;

// Set while the dialog waits for the player to tap a target city on the world map.
extern bool gIsToBattleSelecting;
// The target city id the march request sends.
extern int gSelectedCityId;

class HeroToBattleTab : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    // Button tags.
    enum : int {
        kDayTag = 105, kBattleTag = 106, kFromTag = 107, kSelectTag = 108, kLeftTag = 109, kRightTag = 110,
        kGoTag = 111, kFilterTag = 115, kCancelTag = 116, kOpenFilterTag = 117, kSoliderTag = 118, kSkillTag = 119,
    };
    // Check-box tags.
    enum : int {
        kAllTag = 112, kAccelerateTag = 113, kPlannedTag = 114,
        kCbxSoliderTag = 120, kCbxSkillTag = 121, kCbxAscTag = 122, kCbxDescTag = 123,
    };
    static constexpr int kRowBoxTagBase = 100000;
    static constexpr int kMarked = 250000;
    static constexpr int kUnmarked = 250001;
    static constexpr int kGuideTag = 124;
    static constexpr int kPickerZ = 10000;
    static constexpr int kAllCities = 1;
    static constexpr float kSlideSeconds = 0.2f;

    static HeroToBattleTab* create(int heroId, int cityId, bool mandated);
    ~HeroToBattleTab() override;
    virtual bool init(int heroId, int cityId, bool mandated);
    using BaseLayer::init;
    void editBoxEditingDidBegin(eng::ui::EditBox* box) override;
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) override;
    void editBoxReturn(eng::ui::EditBox* box) override;

    // Builds the rows from the hero list and schedules the march times for the next frame.
    void showHeroList();
    // Asks for the current page of mandated heroes.
    void armyMandatedNew();
    bool heroListCallBack(eng::VariantMap* reply);
    void btnHeadTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void initFilter();
    // The one check-box handler: rows, select-all, accelerate, planned time, filter boxes.
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void chooseBoxSelSoilderCallBack(eng::Node* sender);
    void chooseBoxSelSkillCallBack(eng::Node* sender);
    void chooseBoxSelCityCallBack(eng::Node* sender);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    // March times.
    void calcWays(float dt);
    void setGraphArray();
    int getCitySerialByOrder(int cityId) const { return march::nodeOf(cityList, cityId); }
    void refreshTime(float dt);
    void refreshData();

    // The world map has a new target in g_currentSelectedCity.
    void worldSelCityCallBack();
    void callBackByPopWin(eng::Node* sender);
    bool toBattleServerCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool freshCodeCallback(eng::VariantMap* reply);

    // The row of the hero at that place in the list.
    eng::ui::Widget* row(size_t index) const;
    // A row's widgets, found once a list build.
    struct RowWidgets {
        eng::ui::CheckBox* tick;
        eng::ui::Text *name, *user, *soldier, *force, *food, *round, *spirit, *in, *march, *plan, *fact;
    };
    // The skill ids the skill picker lists.
    static constexpr int kFirstSkill = 701, kLastSkill = 763;

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Text* txtFrom = nullptr;
    eng::ui::Text* txtTarget = nullptr;
    eng::ui::Button* btnFrom = nullptr;
    eng::ui::Button* btnSelect = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtLimit = nullptr;
    eng::ui::CheckBox* checkBox2 = nullptr;
    eng::ui::CheckBox* checkBox3 = nullptr;
    eng::ui::CheckBox* checkBox4 = nullptr;
    eng::ui::CheckBox* cbxSolider = nullptr;
    eng::ui::CheckBox* cbxSkill = nullptr;
    eng::ui::CheckBox* cbxAsc = nullptr;
    eng::ui::CheckBox* cbxDesc = nullptr;
    eng::ui::Text* txtSelectedHero = nullptr;
    eng::ui::Text* txtSelectedSoilder = nullptr;
    eng::ui::Text* txtSolider = nullptr;
    eng::ui::Text* txtSkill = nullptr;
    eng::ui::Text* txtSliver = nullptr;
    eng::ui::ImageView* imgSliver = nullptr;
    eng::ui::Button* btnDay = nullptr;
    eng::ui::Button* btnBattle = nullptr;
    eng::ui::Button* btnLeft = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Button* btnCancel = nullptr;
    eng::ui::Button* btnSolider = nullptr;
    eng::ui::Button* btnSkill = nullptr;
    eng::ui::Button* btnFilter = nullptr;
    eng::ui::Button* btnOpenFilter = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::Button* btnGo = nullptr;
    eng::ui::Layout* layerPage = nullptr;
    eng::ui::ImageView* imgFilter = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    eng::ui::Layout* layerFilter = nullptr;

    // One hero a row, in row order; the mandated heroes are made from the page reply.
    std::vector<HeroPtr> heroes;
    std::vector<CityPtr> cityList;
    std::unique_ptr<double[][march::kNodes]> matrix;
    // Made once with the dialog: every computation gives it the matrix afresh.
    std::unique_ptr<CGraph> graph;
    eng::ui::EditBox* hourBox = nullptr;
    eng::ui::EditBox* minuteBox = nullptr;
    eng::ui::EditBox* secondBox = nullptr;
    int longestMarch = 0;
    bool nextDay = false;
    bool accelerate = false;
    bool mandated = false;
    march::Limits limits;
    bool foreignTarget = false;
    int sourceCity = 0;
    int selectedCount = 0;
    int pageNo = 1;
    int pageCount = 0;
    int mandatedCityId = 0;

    // What it was opened with.
    int heroId = 0;
    int cityId = 0;
    // The text "txtTarget" shows.
    std::string targetName;

    std::string getTypeName() const override { return "HeroToBattleTab"; }

private:
    void fillRow(eng::ui::Widget* row, const RowWidgets& w, const Hero& hero);
    // One a hero, in row order; valid until the next list build.
    std::vector<RowWidgets> rows_;
    std::vector<HeroPtr> idleHeroesAwayFromTarget() const;
    void setTarget(const std::string& name);
    void showGuide(int step);
    // The targeted city's facts for the rules.
    march::Target target() const;
    // The ticked heroes that are not marked: those the request names.
    std::vector<int> marchingIds() const;
    // Nobody would march: the pop-up, and in the guide the step report.
    void noMarcher();
    void openPicker(const std::string& title, const std::map<int, std::string>& items, int first,
                    eng::SEL_CallFuncN callback);
    int shownPage_ = 1;
    // The request params of the page filter.
    eng::VariantMap pageParams() const;
};
