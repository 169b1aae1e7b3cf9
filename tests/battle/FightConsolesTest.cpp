#include "FightTestSupport.h"
