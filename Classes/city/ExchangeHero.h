#pragma once
// The recruit hall's hero exchange: soul points for a famous hero from the list the server offers
// ("user_swordman.exchange_base" at opening: the price, the hero templates and two texts). The
// player picks a hero by name, confirms, and "user_swordman.confirm_exchange" trades; the cached
// soul points drop by the price and the screen stays open for the next exchange.
//
// Nothing is sent until a hero of the offer is chosen, and templates the catalogue lacks are not
// offered.
#include <map>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class ExchangeHero : public BaseLayer {
public:
    static constexpr int kChooseTag = 0;
    static constexpr int kChangeTag = 1;
    static constexpr int kChooserZOrder = 1000;

    ENG_CREATE_FUNC(ExchangeHero)
    bool init() override;
    void onEnter() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseBoxCallBack(eng::Node* node);
    void sureExchange(eng::Node* node);
    bool exchangeBaseCallBack(eng::VariantMap* reply);
    bool confirmExchangeCallBack(eng::VariantMap* reply);

    std::map<int, std::string> offered;  // template id -> name, ascending ids
    int chosenId = 0;                    // 0 until a hero of the offer is chosen
    int price = 0;                       // soul points per exchange

    eng::ui::Widget* frame = nullptr;
    eng::ui::Text* soulText = nullptr;
    eng::ui::Text* dayText = nullptr;
    eng::ui::Text* heroText = nullptr;
    eng::ui::Text* text1 = nullptr;
    eng::ui::Text* text2 = nullptr;
    eng::ui::Button* chooseButton = nullptr;
    eng::ui::Button* changeButton = nullptr;

    std::string getTypeName() const override { return "ExchangeHero"; }
};
