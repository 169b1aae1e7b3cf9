#include "ui/HelpLayer.h"

#include <new>

HelpLayer* HelpLayer::create(int pageCode) {
    auto* layer = new (std::nothrow) HelpLayer();
    if (layer && layer->initWithPageCode(pageCode)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool HelpLayer::initWithPageCode(int code) {
    if (!BaseLayer::init()) return false;
    pageCode = code;
    return true;
}
