#pragma once
// The effect tip of one pill kind of the troops page: what the active pill does and how long it
// still lasts; its button opens the batch pill pop-up of the troops page.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroInfoTip : public BaseLayer {
public:
    static HeroInfoTip* create(int heroId, int kind);
    ~HeroInfoTip() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int heroId, int kind);
    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::Text *addText = nullptr, *effectText = nullptr, *remainText = nullptr, *timeText = nullptr;
    eng::ui::Button* useButton = nullptr;

    std::string getTypeName() const override { return "HeroInfoTip"; }
};
