#pragma once
// The blacksmith's recast screen: the player's strengthened pieces in the workshop grid; for 500
// copper the chosen piece is recast ("equipment_product.re_create"), which takes its strengthen
// level and its second values back to 0. Opened by the blacksmith ring's button 1014; after a recast
// the screen refreshes in place and comes back to the page that was shown.
#include <string>

#include "equipment/WorkshopFrame.h"
#include "ui/BaseLayer.h"

class EQRebuildLayer : public BaseLayer {
public:
    static constexpr int kRecastTag = 200;
    static constexpr int kPrice = 500;

    ENG_CREATE_FUNC(EQRebuildLayer)
    ~EQRebuildLayer() override;
    bool init() override;
    void onEnter() override;

    // Fills the grid from the strengthened pieces of the cache.
    void showPageview();
    void btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool EQRebuildLayerCallback(eng::VariantMap* reply);
    // Turns the page view back to the remembered page.
    void initTimerOnce(float dt);

    workshop::WorkshopFrame frame;
    eng::ui::Text* priceLabel = nullptr;
    eng::ui::Text* copperLabel = nullptr;
    eng::ui::Button* recastButton = nullptr;
    int pageIndex = 0;
    int selectedId = 0;
    int price = kPrice;

    std::string getTypeName() const override { return "EQRebuildLayer"; }

protected:
    EQRebuildLayer();

private:
    // The copper labels, no selection and the grid of the cache as it is now.
    void refresh();
};
