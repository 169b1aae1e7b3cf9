/*
 * Colours a text by swordman id; without a known colour it stays unchanged.
 */
#include "core/DataCacheManager.h"
#include "platform/ui/Text.h"

void DataCacheManager::setHeroColor(int swordmanId, eng::ui::Text* text) const {
    if (!text) return;
    auto c = getHeroColor(swordmanId);
    if (c) text->setColor(eng::Color3B(c->r, c->g, c->b));
}
