#pragma once
// The food allotment page, tab 7 of the country window (king and emperor). For now the page alone:
// the country window creates it.
#include <string>

#include "platform/engine/Scene.h"

class DistributeCoutryFood : public eng::Layer {
public:
    ENG_CREATE_FUNC(DistributeCoutryFood)
    std::string getTypeName() const override { return "DistributeCoutryFood"; }
};
