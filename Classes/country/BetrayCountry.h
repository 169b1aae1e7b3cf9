#pragma once
// The change-of-country screen, opened from the country information page: what the player holds in
// the present country (rank, army-group post, heroes on the way or fighting) and the changes left
// ("country.betray_state"); its button opens the country chooser on the running scene and closes
// this screen. Every rule of the change is the server's.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// The post text of an army-group job: 0 commander, 1 deputy, anything else a member.
std::string g_armyPostText(int job);

class BetrayCountry : public BaseLayer {
public:
    static constexpr int kBetrayTag = 1;
    static constexpr int kChooserZOrder = 1000;

    ENG_CREATE_FUNC(BetrayCountry)
    bool init() override;

    bool betrayState(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Text* txtPosition = nullptr;
    eng::ui::Text* txtPost = nullptr;
    eng::ui::Text* txtBattle = nullptr;
    eng::ui::Text* txtTimes = nullptr;

    std::string getTypeName() const override { return "BetrayCountry"; }

private:
    BetrayCountry() = default;
};
