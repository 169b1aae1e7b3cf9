#include "country/BetrayCountry.h"

#include "country/CountryRows.h"

bool BetrayCountry::init() { return BaseLayer::init() && g_addStandInFrame(this); }
