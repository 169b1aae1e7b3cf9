#pragma once
// The recruiting amount for one soldier type, a child of the soldier recruiting screen: the type's
// values and per-soldier costs, an amount chosen with the slider or typed (kept within 1 .. what the
// manor's recruits and the player's food, wood and iron allow), its total costs, and "manor.recuri"
// for the player's manor in the selected city. A success books the recruits the server reports, the
// new soldiers in the manor scene's stock and the manor's troops, and the resources spent.
#include <string>

#include "core/CatalogueRecords.h"
#include "core/PlayerRecords.h"
#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class RecruiSoilderSubLayer : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kConfirmTag = 0;
    static constexpr int kGuideTag = 1;

    static RecruiSoilderSubLayer* create(int soldierType);
    virtual bool init(int soldierType);
    void onEnter() override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool confirmCallback(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The largest amount the manor's recruits and the player's resources allow (0 without a manor).
    static int maximumFor(const Soilder& type, const Manor* manor, int food, int wood, int iron);

    int soldierType = 0;
    SoilderPtr soldier;
    int maximum = 0;
    int amount = 0;
    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Widget* layer1 = nullptr;
    eng::ui::Slider* slider = nullptr;
    eng::ui::EditBox* amountBox = nullptr;
    eng::ui::Text* recruitsText = nullptr;
    eng::ui::Text* totalFood = nullptr;
    eng::ui::Text* totalIron = nullptr;
    eng::ui::Text* totalWood = nullptr;
    eng::ui::Text* totalRecruits = nullptr;

    std::string getTypeName() const override { return "RecruiSoilderSubLayer"; }

private:
    ManorPtr manor() const;
    // The amount within 1 .. the maximum (0 when nothing can be recruited).
    int clamped(int typed) const;
    void showTotals(int n);
};
