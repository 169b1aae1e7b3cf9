#pragma once
// The soldier and food exchange between two of the player's heroes waiting in the selected city,
// opened from the ground menu outside a city. Each half picks a hero from its strip and shows his
// soldiers against his troop limit, the fights his food lasts and two sliders; moving one hero's
// slider moves the other's the opposite way, so the totals stay. The button sends the planned split
// ("manor.exchangeSolider"); the cache changes only with the server's answer.
#include <string>

#include "core/Hero.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/HeroListView.h"

class ExchangeSoilder : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kSoldierSlider1 = 2;
    static constexpr int kFoodSlider1 = 3;
    static constexpr int kSoldierSlider2 = 4;
    static constexpr int kFoodSlider2 = 5;
    static constexpr int kList1Tag = 1000;
    static constexpr int kList2Tag = 1001;

    static ExchangeSoilder* create();
    ~ExchangeSoilder() override;
    bool init() override;
    void onEnter() override;

    bool citySwordManListCallBack(eng::VariantMap* reply);
    void refreshListView();
    void list1HeadBtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void list2HeadBtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void refresh();
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    // Carrying capacity of soldiers of a type, without the science bonus.
    static int getLoadSpace(int soldierType, int soldiers);
    static int getHitTimes(const Hero* hero, int food);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool exchangeSoilderCallBack(eng::VariantMap* reply);

    // The dialog makes no edit box; these keep a box's text whole, as the other amount screens do.
    void editBoxEditingDidBegin(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) override;
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    struct Half {
        HeroListView* list = nullptr;
        eng::ui::Widget* soldierPlace = nullptr;
        eng::ui::Text* troopLabel = nullptr;
        eng::ui::Text* soldierLabel = nullptr;
        eng::ui::Text* foodLabel = nullptr;
        eng::ui::Slider* soldierSlider = nullptr;
        eng::ui::Slider* foodSlider = nullptr;
        eng::ui::Text* fightsLabel = nullptr;
        int heroId = 0;
    };
    eng::ui::Widget* frame = nullptr;
    Half half[2];
    eng::ui::Button* exchangeButton = nullptr;
    std::string textBeforeEditing;

    // The planned split as the labels show it.
    static int labelNumber(const eng::ui::Text* label);

    std::string getTypeName() const override { return "ExchangeSoilder"; }

private:
    ExchangeSoilder() = default;
    void showHalf(int i);
    void moveFood(int own);
    void moveSoldiers(int own);
};
