#include "march/HeroToBattleTab.h"

#include "core/DataCacheManager.h"
#include "ui/StandInScreen.h"
#include "worldmap/TopMenu.h"

bool gIsToBattleSelecting = false;
int gSelectedCityId = 0;

HeroToBattleTab* HeroToBattleTab::create(int heroId, int cityId, bool mandated) {
    return g_createScreen<HeroToBattleTab>(heroId, cityId, mandated);
}

bool HeroToBattleTab::init(int hero, int city, bool byMandate) {
    if (!BaseLayer::init()) return false;
    heroId = hero;
    cityId = city;
    mandated = byMandate;
    if (CityPtr target = DataCacheManager::getInstance()->getCityByPoint(city)) targetName = target->name;
    g_addStandInFrame(this);
    return true;
}

void HeroToBattleTab::worldSelCityCallBack() {
    if (CityPtr city = g_currentSelectedCity.get()) {
        cityId = city->id;
        targetName = city->name;
    }
    gIsToBattleSelecting = false;
    if (TopMenu* menu = g_runningMainMenu()) menu->setTopVisible(true);
}
