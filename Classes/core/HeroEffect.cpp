#include "core/Hero.h"

// Drawn by the engine once the scene layer exists; until then a level-up changes only the data.
void g_showHeroLevelUpEffect() {}

void Hero::removeEffect(int) {}
