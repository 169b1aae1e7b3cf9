#pragma once
// Rebuilding one of the player's destroyed manors in the selected city, opened from the manor
// creation pop-up (above it). The server lists the destroyed manors and the rebuilds so far
// ("manor.destoried"); after its consent to "manor.rebuild" the manor is cached and its scene opens.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ReBuildManor : public BaseLayer {
public:
    static constexpr int kRebuildTag = 1;
    static constexpr int kNameTag = 2;
    static constexpr int kFreeRebuilds = 10;

    ENG_CREATE_FUNC(ReBuildManor)
    // A scene node holding a new screen, for the caller to add where it opens.
    static eng::Scene* scene();
    bool init() override;

    // The rebuild button and the rows.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The confirmation box's callback: sends "manor.rebuild".
    void manorRebuild(eng::Node* sender);
    bool manorDestoryCallBack(eng::VariantMap* reply);
    bool manorRebuildCallBack(eng::VariantMap* reply);

    // The manor name a row shows.
    static std::string rowName(eng::ui::Widget* row);

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtRebulidNum = nullptr;
    eng::ui::Text* txtBefreeNum = nullptr;
    eng::ui::Button* btnRebuild = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "ReBuildManor"; }

private:
    int rebuildingId_ = 0;  // the manor of the rebuild on its way, and its name
    std::string rebuildingName_;
};
