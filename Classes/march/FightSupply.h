#pragma once
// The food supply dialog of the map outside a city: one row per hero of the player waiting in the
// selected city, each taking food from the supply balance up to what its soldiers carry, by its
// slider or its box; "fill all" fills the rows in order while the balance lasts, the transfer
// button opens the food transfer over it, and confirming sends "city.supply". The dialog is also
// the screen of the guide step "BDBG", which ends by leading to the inner city.
#include <string>
#include <vector>

#include "core/Hero.h"
#include "country/PagedList.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class FightSupply : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kAllTag = 1002;
    static constexpr int kTransTag = 1003;
    static constexpr int kSureTag = 1004;
    static constexpr int kBoxTag = 1000;
    static constexpr int kFightsTag = 1001;
    static constexpr int kGuideTag = 1005;
    static constexpr int kGuideCity = 20020;

    static FightSupply* create();
    ~FightSupply() override;
    bool init() override;
    void onEnter() override;

    void refreshBalance();
    static int getHitTimes(const Hero* hero, int food);
    void showHeroList();
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool transferServerCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void initTimerOnce(float dt);
    bool freshCodeCallback(eng::VariantMap* reply);

    void editBoxEditingDidBegin(eng::ui::EditBox* box) override;
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    struct Row {
        int heroId = 0;
        eng::ui::Widget* row = nullptr;
        eng::ui::EditBox* box = nullptr;
        eng::ui::Slider* slider = nullptr;
        eng::ui::Text* fights = nullptr;
    };
    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* heroList = nullptr;
    eng::ui::Text* balanceLabel = nullptr;
    eng::ui::Text* transLabel = nullptr;
    eng::ui::Button* allButton = nullptr;
    eng::ui::Button* transButton = nullptr;
    eng::ui::Button* sureButton = nullptr;
    std::vector<int> heroes;  // ids of the waiting heroes; row n shows hero n
    std::vector<Row> rows;
    std::string textBeforeEditing;

    std::string getTypeName() const override { return "FightSupply"; }

private:
    FightSupply() = default;
    int balance() const;
    // Food the other rows than `except` plan to give.
    int othersOf(size_t except) const;
    // Shows a row at current food + addition, its slider at pct, and the transfer total.
    void showRow(size_t i, const Hero& hero, int addition, int pct);
    void fillAll();
    void submit();
    void release(int tag);
    Row* rowOfBox(const eng::ui::EditBox* box);
    TemplateRows templateRows_;
};
