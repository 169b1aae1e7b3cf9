#pragma once
// Moving one of the player's manors into the selected city for silver, opened from the manor
// creation pop-up (above it). The server lists the manors and the price ("manor.normal"); after its
// consent to "manor.move" the cached manor changes city, the silver is consumed and the world map
// comes back.
#include <string>

#include "core/PlayerRecords.h"
#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ManorMigrate : public BaseLayer {
public:
    static constexpr int kConfirmTag = 1;
    static constexpr int kDefaultPrice = 100;

    ENG_CREATE_FUNC(ManorMigrate)
    // A scene node holding a new screen, for the caller to add where it opens.
    static eng::Scene* scene();
    bool init() override;

    // The confirm button and the rows.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The confirmation box's callback: sends "manor.move".
    void manorMove(eng::Node* sender);
    bool manorNormalCallback(eng::VariantMap* reply);
    bool manorMoveCallback(eng::VariantMap* reply);

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnConfirm = nullptr;
    eng::ui::Text* priceText = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "ManorMigrate"; }

private:
    void askManors();
    int movingId_ = 0;  // the manor of the move on its way
};

// The player's manor of that id placed in the city: the cached record moved as it is (name,
// recruits, troops, prop and automatic building kept), or a new record when none is cached.
ManorPtr g_placeManor(int manorId, int cityId);
