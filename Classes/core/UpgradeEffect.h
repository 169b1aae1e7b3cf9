#pragma once
// The level-up animation shared by buildings, the player, heroes, identified equipment and
// recruited heroes.
#include "platform/engine/Animation.h"

// Kinds: 10 building, 20 player, 30 hero, 40 equipment identified, 50 famous hero recruited.
// The seven common frames "shengji_1.png".."shengji_7.png" (those the sprite-frame cache has),
// then the kind's picture three times; 1.5 s in all, played once.
eng::Animate* getUpgradeAniWithType(int kind);
const char* g_upgradePictureOfKind(int kind);  // nullptr for a kind outside the table
