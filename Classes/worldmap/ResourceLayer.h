#pragma once
// The resource overview screen. For now only its factory: the guide menu opens it.
#include <string>

#include "ui/BaseLayer.h"

class ResourceLayer : public BaseLayer {
public:
    ENG_CREATE_FUNC(ResourceLayer)
    bool init() override { return BaseLayer::init(); }
    std::string getTypeName() const override { return "ResourceLayer"; }
};
