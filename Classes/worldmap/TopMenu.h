#pragma once
// The main menu layer (tag 106 of the main scenes). For now only what the core services touch:
// the head-bar buttons and their glow.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Widget.h"
#include "worldmap/MainScene.h"

class TopMenu : public eng::Layer {
public:
    ENG_CREATE_FUNC(TopMenu)
    bool init() override;

    // Head-bar buttons: 2001 mail, 2002 activity, 2003 task, 2007 team invitation.
    static constexpr int kGlowTag = 2005;
    // Sets the profile flag of the button and puts a looping glow on it (once).
    void addAnimate2Button(int buttonTag);
    // Whether the button carries the glow.
    bool hasGlow(int buttonTag) const;

    // Shows or hides the bottom bars and the side bar.
    void setBottomVisible(bool visible) { bottomVisible_ = visible; }
    bool isBottomVisible() const { return bottomVisible_; }
    // The main menu's button action for the sender's tag (6 bag, 7 mall, 10 army group).
    void callTopMenuDate(eng::Ref* sender);
    int lastMenuAction() const { return lastAction_; }
    void bottomButtonTouched(eng::Ref* sender, eng::ui::TouchEventType type);

    // The six resource labels (910 food, 920 wood, 930 iron, 940 copper, 950 silver, 960 gold);
    // another type has none. Written by UserInfo::resGetOrConsume.
    void setResourceLabel(int resType, const std::string& text);
    // The label's text; "" before it was set or for another type.
    std::string getResourceLabel(int resType) const;

    std::string getTypeName() const override { return "TopMenu"; }

private:
    bool bottomVisible_ = true;
    int lastAction_ = 0;
};
