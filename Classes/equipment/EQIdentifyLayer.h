#pragma once
// The blacksmith's identify screen: the player's unidentified pieces in the workshop grid; for 50
// copper the chosen piece is identified ("equipment_product.recognize") and its revealed quality
// and values are shown at once. Opened by the blacksmith ring's button 1015 on the running scene;
// at guide step "ZBJD" it leads through one identification and closes itself back to the inner city.
#include <string>

#include "equipment/WorkshopFrame.h"
#include "ui/BaseLayer.h"

class EQIdentifyLayer : public BaseLayer {
public:
    static constexpr int kIdentifyTag = 200;
    static constexpr int kProbaTag = 209;
    static constexpr int kHelpId = 2;
    static constexpr int kGuideTag = 204;
    static constexpr int kEffectTag = 203;
    static constexpr int kPrice = 50;

    ENG_CREATE_FUNC(EQIdentifyLayer)
    ~EQIdentifyLayer() override;
    bool init() override;
    void onEnter() override;

    void btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool probaCallBack(eng::VariantMap* reply);
    bool EQIdentifyLayerCallback(eng::VariantMap* reply);
    // Stops and removes the frame's child with that tag (the level-up effect).
    void removeEffect(int tag);
    // The guide overlays' callback; the sender's tag is the step tapped.
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::Button* selected() const { return selectedButton_.get(); }

    workshop::WorkshopFrame frame;
    eng::ui::Text* priceLabel = nullptr;
    eng::ui::Text* copperLabel = nullptr;
    eng::ui::Button* identifyButton = nullptr;
    int price = kPrice;

    std::string getTypeName() const override { return "EQIdentifyLayer"; }

protected:
    EQIdentifyLayer();

private:
    void identify();
    void showCopper();
    // Overlay of a guide step on parent.
    void guide(eng::Node* parent, int step, const eng::Vec2& hole, const char* textKey, bool girl, int zOrder);
    void guideOnScene(int step, const char* textKey);

    eng::WeakRef<eng::ui::Button> selectedButton_;
    eng::WeakRef<eng::ui::Button> guidedButton_;
};
