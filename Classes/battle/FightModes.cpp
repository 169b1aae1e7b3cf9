#include "battle/FightModes.h"

#include "battle/FightConsole.h"
