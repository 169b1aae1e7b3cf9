#pragma once
// Troop organisation: puts the manor's free soldiers under the heroes of its city, one hero at a
// time. The player picks a hero from the strip, one soldier type from the manor's stock, sets the
// soldiers and the food with a slider or a box each, picks a strategy and saves
// ("manor.organize"), or sends all of a hero's soldiers back ("manor.dismiss"). Opened from the
// organise button of place 6's ring over the manor scene, whose soldier stock it reads and, once
// the server agrees, changes through ManorLayer2::maintainMs. It stays open after a reply.
#include <string>

#include "manor/TroopOrganisation.h"
#include "platform/base/Variant.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroListView;
class ManorLayer2;

class OrganSoilderLayer : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kSaveTag = 1;
    static constexpr int kDismissTag = 2;
    static constexpr int kGoalTag = 3;
    static constexpr int kTypeButtonBase = 1000;
    static constexpr int kChosenTag = 1100;
    static constexpr int kSoldierSliderTag = 1101;
    static constexpr int kFoodSliderTag = 1102;
    static constexpr int kSkillTag = 1103;
    static constexpr int kStripTag = 1000;
    static constexpr int kLabelStripTag = 500;
    static constexpr int kLabelTextTag = 501;
    // Guide overlays of the troop step: the forced type, the two sliders, save, the hand-over and close.
    static constexpr int kGuideTag = 1104;
    static constexpr int kGuideTypeStep = 1004;
    static constexpr int kGuideHandOverStep = 1105;
    static constexpr int kGuideCloseStep = 1106;
    static constexpr int kGuideForcedType = 4;

    static OrganSoilderLayer* create(int manorId);
    virtual bool init(int manorId);
    void onEnter() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnHeadCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void chooseBoxCallBack(eng::Node* chosen);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void initTimerOnce1(float);
    void initTimerOnce(float);
    bool freshCodeCallback(eng::VariantMap* reply);
    bool manorSoilderServerCallback(eng::VariantMap* reply);
    int getHitTimes(const Hero& hero, int type, int count, int food) const {
        return TroopOrganisation::hitTimes(hero, type, count, food);
    }
    void createSoilderButton(int type, int count);
    void createSoilderImage(int type, eng::Node* touched);
    void createSoilderBlackBackText(eng::Node* node, int stripTag, const std::string& text, int textTag);

    // The manor scene's layer when it is the running scene's child 103.
    ManorLayer2* manorLayer() const;
    eng::ui::Button* typeButton(int type) const;
    // The text of a soldier button's or the chosen picture's label.
    static std::string labelOf(const eng::Node* node);

    TroopOrganisation troop;
    int manorId = 0;
    eng::ui::ImageView* frame = nullptr;
    eng::ui::Text* manorName = nullptr;
    eng::ui::Text* soldierText = nullptr;
    eng::ui::Text* roundText = nullptr;
    eng::ui::Text* goalText = nullptr;
    eng::ui::Slider* soldierSlider = nullptr;
    eng::ui::Slider* foodSlider = nullptr;
    eng::ui::Button* saveButton = nullptr;
    eng::ui::Button* dismissButton = nullptr;
    eng::ui::Button* goalButton = nullptr;
    eng::ui::EditBox* foodBox = nullptr;
    eng::ui::EditBox* soldierBox = nullptr;
    HeroListView* heroStrip = nullptr;

    std::string getTypeName() const override { return "OrganSoilderLayer"; }

private:
    void showHeroTroop();
    // After the count changed: food, fights, the count texts and the chosen type's button.
    void showCount(bool foodCut);
    void setLabel(eng::Node* node, int value);
    // The chosen type's button shows its free count, made when missing, gone at 0.
    void refreshChosenTypeButton();
    void removeGuide();
    // The guide's own soldier or food slider moved past 10 percent: its overlay goes and the next follows.
    void guideSliderPassed(eng::Ref* sender, int sliderTag, int percent);
    eng::Vec2 placeholder(const std::string& name) const;
    // The chosen type's picture on its place, as large as its place's box holds it.
    eng::ui::ImageView* chosenPicture(int type) const;
};
