#include "country/ChoiceEmperor.h"

#include "ui/StandInScreen.h"

bool ChoiceEmperor::init() {
    if (!BaseLayer::init()) return false;
    g_addStandInFrame(this);
    return true;
}
