#pragma once
// The hero strip of the equipment-strengthening screen: the owner's bag button takes the first
// place (leaveFirstPlaceFree), so a scrolling row is one place wider.
#include "ui/HeroListView.h"

class HeroListAndPackage : public HeroListView {
public:
    ENG_CREATE_FUNC(HeroListAndPackage)
    ~HeroListAndPackage() override;

    std::string getTypeName() const override { return "HeroListAndPackage"; }

protected:
    int extraPlaces() const override { return 1; }
};
