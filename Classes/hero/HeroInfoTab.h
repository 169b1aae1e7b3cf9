#pragma once
// The hero information window. For now only its factory and what it was opened with: the guide
// menu opens it at a page.
#include <new>
#include <string>

#include "ui/BaseLayer.h"

class HeroInfoTab : public BaseLayer {
public:
    // opponentId: an arena opponent's record id, 0 for none; firstPage 1 to 4.
    static HeroInfoTab* create(int heroId, int opponentId, int firstPage) {
        auto* tab = new (std::nothrow) HeroInfoTab();
        if (tab && tab->BaseLayer::init()) {
            tab->heroId = heroId;
            tab->opponentId = opponentId;
            tab->firstPage = firstPage;
            tab->autorelease();
            return tab;
        }
        delete tab;
        return nullptr;
    }
    int heroId = 0;
    int opponentId = 0;
    int firstPage = 1;
    std::string getTypeName() const override { return "HeroInfoTab"; }
};
