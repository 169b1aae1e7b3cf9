#pragma once
// The record-log page of a kind: 610 the country's donations, 70 its food, 620 an army group's
// food. For now the page and its kind: the country window creates it on tabs 5 and 6.
#include <string>

#include "platform/engine/Scene.h"
#include "ui/StandInScreen.h"

class GeneralList : public eng::Layer {
public:
    static constexpr int kKindCountryDonations = 610;
    static constexpr int kKindCountryFood = 70;
    static constexpr int kKindArmyFood = 620;

    static GeneralList* create(int kind) { return g_createScreen<GeneralList>(kind); }
    using eng::Layer::init;
    bool init(int listKind) {
        kind = listKind;
        return eng::Layer::init();
    }
    int kind = 0;
    std::string getTypeName() const override { return "GeneralList"; }
};
