#pragma once
// A read-only summary of one manor, opened from the manor scene's information button: its name,
// the building queue in use, the city's additions, the output of each producing kind with the
// bonus of the player's timed props, the soldiers in stock, the countdown of automatic building and
// the manor prop in use. It reads the manor scene's live tables and sends nothing.
//
// The manor is held by id and looked up at every tick: when a push has removed it (the city lost
// in a war), the screen closes.
#include <string>

#include "core/DataCacheManager.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ManorLayer2;

class ManorInfoLayer : public BaseLayer {
public:
    static constexpr int kSoldierZOrder = 100;
    static constexpr int kStripTag = 500;
    static constexpr int kCountTag = 501;

    static ManorInfoLayer* create(int manorId);
    virtual bool init(int manor);
    void onEnter() override;

    // The manor's output of one building kind with the city's order and addition.
    int getOutput(int kind) const;
    void createSoilderImage(int type, int count);
    void showTimeTimer(float elapsed);
    void btnCallBack(eng::Ref*, eng::ui::TouchEventType) {}

    // trunc(sum * ((safe div 1000 + 100) / 100) * ((addition + 100) / 100)), in double precision.
    static int outputWith(int sum, int safe, int addition);
    // The timed prop's bonus: output * 0.3 truncated, or "" without the prop.
    static std::string bonusText(int output, bool propHeld);

    int manorId = 0;
    eng::ui::Widget* frame = nullptr;
    std::string getTypeName() const override { return "ManorInfoLayer"; }

private:
    ManorInfoLayer() = default;
    ManorLayer2* manorLayer() const;
    eng::ui::Text* text(const char* name) const;
};
