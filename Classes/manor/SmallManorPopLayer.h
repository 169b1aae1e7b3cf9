#pragma once
// The ring of round buttons over a tapped building place of the manor: the actions the place's
// state allows (develop, build one of five kinds, upgrade, upgrade all, remove, stop, finish at
// once, finish all at once) and, on place 6, the troop buttons, with a text describing the place.
// Actions that spend gold or silver or destroy work ask first. Every action sends one building
// command with the manor layer as the reply's target; the ring then removes itself. The manor layer
// that opens it hands itself over; the ring looks its place up again at every tap.
#include <string>

#include "manor/BuildingType.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class ManorLayer2;

class SmallManorPopLayer : public eng::Layer {
public:
    static constexpr int kPictureTag = 100;
    // Button tags.
    static constexpr int kDevelopTag = 1;
    static constexpr int kUpgradeAllTag = 2;
    static constexpr int kUpgradeTag = 51;
    static constexpr int kRemoveTag = 52;
    static constexpr int kStopTag = 53;
    static constexpr int kFinishTag = 54;
    static constexpr int kFinishAllTag = 55;
    // The description wraps at this width, so its plates stay short of the titles of the buttons
    // beside it.
    static constexpr float kMemoWidth = 280.f;

    static SmallManorPopLayer* create(int placeTag, const eng::Vec2& position);
    virtual bool init(int placeTag, const eng::Vec2& position);
    void onEnter() override;

    // The description of a built place.
    std::string getBuildingMemo(const ManorBuilding* place) const;
    void btnNoConfrimCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnWithConfirmCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void callBackByPopWin(eng::Node* confirmButton);

    // The ring's place as the manor layer holds it now, or nullptr.
    ManorBuilding* currentPlace() const;
    eng::ui::Button* button(int tag) const;

    int placeTag = 0;
    int manorId = 0;
    eng::WeakRef<ManorLayer2> manorLayer;
    eng::Sprite* picture = nullptr;
    eng::ui::Text* memoText = nullptr;
    eng::Node* memoPlate = nullptr;  // one plate a line

    std::string getTypeName() const override { return "SmallManorPopLayer"; }

private:
    // Shows the description and fits its plate to it.
    void showMemo(const std::string& text);
    void addButton(const std::string& key, int point, int tag, eng::Ref* target, eng::ui::SEL_TouchEvent handler);
    // Sends the command with the manor layer as target, then the ring goes.
    void send(const std::string& cmd, eng::VariantMap params, int tag);
};
