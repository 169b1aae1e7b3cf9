#pragma once
// The emperor election dialog. For now its frame and close button: the country information page
// opens it.
#include <string>

#include "ui/BaseLayer.h"

class ChoiceEmperor : public BaseLayer {
public:
    ENG_CREATE_FUNC(ChoiceEmperor)
    bool init() override;
    std::string getTypeName() const override { return "ChoiceEmperor"; }
};
