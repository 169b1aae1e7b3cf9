#include "country/BetrayCountry.h"

#include "ui/StandInScreen.h"

bool BetrayCountry::init() {
    if (!BaseLayer::init()) return false;
    g_addStandInFrame(this);
    return true;
}
