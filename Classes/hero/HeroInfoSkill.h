#pragma once
// The skill pop-up: one hero skill's picture, name and description with a button that closes it.
// Opened by the attributes page, the battle layer's hero panel, the troop and recruiting screens
// and the map outside a city; the caller adds it. It never brings the main menu's bottom bar back.
// A skill without a catalogue entry still gives a pop-up, with an empty name and description.
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroInfoSkill : public BaseLayer {
public:
    static constexpr float kPictureWidth = 100;
    static constexpr int kPictureZOrder = 100;

    // The set-up pop-up, or nullptr when it fails.
    static HeroInfoSkill* create(int skillId);
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int skillId);
    // On touch ended: closes like the close button.
    void buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::Widget* picturePlace = nullptr;
    eng::ui::Text* nameText = nullptr;
    eng::ui::ListView* infoList = nullptr;
    eng::ui::Text* infoText = nullptr;
    eng::ui::Button* confirmButton = nullptr;
    eng::Sprite* skillPicture = nullptr;
    int skillId = 0;

    std::string getTypeName() const override { return "HeroInfoSkill"; }
};
