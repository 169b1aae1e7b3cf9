#pragma once
// The change-of-country dialog. For now its frame and close button: the country information page
// opens it.
#include <string>

#include "ui/BaseLayer.h"

class BetrayCountry : public BaseLayer {
public:
    ENG_CREATE_FUNC(BetrayCountry)
    bool init() override;
    std::string getTypeName() const override { return "BetrayCountry"; }
};
