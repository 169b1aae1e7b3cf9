#pragma once
// The record-log page of a kind: 610 the country's donations, 70 its food, 620 an army group's
// food. For now the page and its kind: the country window creates it on tabs 5 and 6.
#include <new>
#include <string>

#include "platform/engine/Scene.h"

class GeneralList : public eng::Layer {
public:
    static constexpr int kKindCountryDonations = 610;
    static constexpr int kKindCountryFood = 70;
    static constexpr int kKindArmyFood = 620;

    static GeneralList* create(int kind) {
        auto* page = new (std::nothrow) GeneralList();
        if (page && page->init()) {
            page->kind = kind;
            page->autorelease();
            return page;
        }
        delete page;
        return nullptr;
    }
    int kind = 0;
    std::string getTypeName() const override { return "GeneralList"; }
};
