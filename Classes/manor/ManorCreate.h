#pragma once
// Founding a manor in the selected city, opened from the fief's ring for a city of the player's
// country; also the door to moving a manor there and to rebuilding a destroyed one. It shows the
// manors owned, those that may still be founded and the copper the founding costs, sends
// "manor.create" and enters the new manor a quarter second after the server's consent. It carries
// the guide step "JZJZ".
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ManorCreate : public BaseLayer {
public:
    static constexpr int kCreateTag = 4;
    static constexpr int kMigrateTag = 5;
    static constexpr int kRebuildTag = 6;
    static constexpr int kGuideTag = 102;
    static constexpr int kDoorZOrder = 1000;
    static constexpr float kEnterDelay = 0.25f;

    static ManorCreate* create();
    static eng::Scene* scene();
    bool init() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool manorCreateCallback(eng::VariantMap* reply);
    void enterIntoManor(float elapsed);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // Manors owned, manors that may still be founded, and the founding's copper.
    struct Counts {
        int owned, left, copper;
    };
    static Counts countsFor(int owned, int creativeLevel);

    eng::ui::Widget* frame = nullptr;
    eng::ui::Widget* panel = nullptr;
    eng::ui::Text* manorNumText = nullptr;
    eng::ui::Text* createNumText = nullptr;
    eng::ui::Text* copperText = nullptr;
    eng::ui::Text* rebuildNumText = nullptr;
    eng::ui::Button* createButton = nullptr;
    eng::ui::Button* migrateButton = nullptr;
    eng::ui::Button* rebuildButton = nullptr;
    int copper = 0;  // what "txtCopper" shows
    int createdManorId = 0;

    std::string getTypeName() const override { return "ManorCreate"; }

private:
    ManorCreate() = default;
};
