#pragma once
// The donation page, tab 4 of the country window. For now the page alone: the country window
// creates it.
#include <new>
#include <string>

#include "platform/engine/Scene.h"

class CountryDonate : public eng::Layer {
public:
    ENG_CREATE_FUNC(CountryDonate)
    std::string getTypeName() const override { return "CountryDonate"; }
};
