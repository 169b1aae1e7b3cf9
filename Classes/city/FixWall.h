#pragma once
// The city's repair screen, opened from the gate's ring: one of the player's heroes waiting in the
// city repairs the wall (kind 1), the road (kind 2) or the public order (kind 3) a number of times,
// optionally paying silver to double the effect or to spare its stamina. It shows the effect, costs,
// experience and reputation beforehand, sends "city.fix_wall" and stays open for the next order.
// It carries the guide step "XSDL" (repair the road).
//
// The figures are kept as numbers here and only shown in the texts; the hero is held by id and
// looked up in the cache at every use.
#include <string>

#include "core/Hero.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroListView;

class FixWall : public BaseLayer {
public:
    static constexpr int kEffectBoxTag = 100;
    static constexpr int kStaminaBoxTag = 101;
    static constexpr int kConfirmTag = 102;
    static constexpr int kGuideTag = 103;
    static constexpr int kHeroStripTag = 1000;
    static constexpr int kGuideSliderStep = 0;
    static constexpr int kGuideConfirmStep = 102;
    static constexpr int kGuideCloseStep = 106;

    static FixWall* create(int repairType);
    virtual bool init(int kind);
    void onEnter() override;

    void headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void refreshByTimes(int times);
    static int getExper(int effect);
    bool fixWallServerCallBack(eng::VariantMap* reply);

    void initTimerOnce(float elapsed);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    int repairType = 0;
    int heroId = 0;
    // What the texts show.
    int times = 0;
    int consumed = 0;      // stamina used
    int sparedSilver = 0;  // silver for sparing the stamina
    int effectSilver = 0;  // silver for the doubled effect
    int copperShown = 0;
    int effectShown = 0;
    int experienceShown = 0;

    eng::ui::Widget* frame = nullptr;
    HeroListView* heroStrip = nullptr;
    eng::ui::Text* timesText = nullptr;
    eng::ui::Text* staminaText = nullptr;
    eng::ui::Text* troopText = nullptr;
    eng::ui::Text* consumeText = nullptr;
    eng::ui::Text* noConsumeText = nullptr;
    eng::ui::Text* effectSilverText = nullptr;
    eng::ui::Text* copperText = nullptr;
    eng::ui::Text* effectText = nullptr;
    eng::ui::Text* experienceText = nullptr;
    eng::ui::Text* reputationText = nullptr;
    eng::ui::Slider* slider = nullptr;
    eng::ui::CheckBox* effectBox = nullptr;
    eng::ui::CheckBox* staminaBox = nullptr;
    eng::ui::Button* confirmButton = nullptr;

    static std::string layoutFile(int kind);
    std::string getTypeName() const override { return "FixWall"; }

private:
    FixWall() = default;
    HeroPtr hero() const;
    // Times from the hero's stamina, as on choosing the hero.
    void timesFromStamina();
    void showTimes(int t);
};
