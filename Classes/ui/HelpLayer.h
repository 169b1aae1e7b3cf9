#pragma once
// The help pages screen, opened at a page code (100 x topic + entry; 0 opens the topic list).
// For now it only carries its page code and the base screen's frame.
#include "ui/BaseLayer.h"

class HelpLayer : public BaseLayer {
public:
    static HelpLayer* create(int pageCode);
    bool initWithPageCode(int code);

    int pageCode = 0;

    std::string getTypeName() const override { return "HelpLayer"; }
};
