#include "country/ChoiceEmperor.h"

#include "country/CountryRows.h"

bool ChoiceEmperor::init() { return BaseLayer::init() && g_addStandInFrame(this); }
