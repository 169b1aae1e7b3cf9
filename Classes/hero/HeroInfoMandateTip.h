#pragma once
// The mandate pop-up of the troops page: whether the hero is mandated and for how long still, and
// the button that switches it ("user_swordman.mandated"). Switching on costs one prop 305 and lasts
// 12 hours. On success it rebuilds the window's troops page and closes. It ends the guide step
// "BDWT": the step's report goes out with the window as target, which outlives this pop-up.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroInfoMandateTip : public BaseLayer {
public:
    static constexpr int kMandatePropId = 305;
    static constexpr int kMandateSeconds = 43200;
    static constexpr int kGuideTag = 2;

    // Takes n units of prop 305 from the owned props (the entry goes below 1); nothing when none is owned.
    static void takeMandateProps(int n);
    // "%02d:%02d:%02d" of the seconds left, hours not wrapped; below 0 shows 00:00:00.
    static std::string getTimeDiffString(int seconds);

    static HeroInfoMandateTip* create(int heroId);
    ~HeroInfoMandateTip() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int heroId);

    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool mandatedServerCallBack(eng::VariantMap* reply);
    void initTimerOnce(float dt);

    int heroId = 0;
    eng::ui::Text* stateText = nullptr;
    eng::ui::Text* timeText = nullptr;
    eng::ui::Button* openButton = nullptr;

    std::string getTypeName() const override { return "HeroInfoMandateTip"; }
};
