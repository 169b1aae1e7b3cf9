/*
 * Keeps the launch globals and the decisions taken at startup. The choosing functions work from
 * their arguments alone and return a result; g_chooseBaseAddress leaves serverUrl and gIsLocal for
 * its caller to set. The last two functions change shared state: one fills the character map
 * through g_getText, so the string table should be loaded first, the other fills the data cache.
 */
#include "core/StartupData.h"

#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"

std::string serverUrl;
bool gIsLocal = false;
bool gIsSdkLoaded = false;
std::map<int, std::string> g_swordmanCharacterMap;

FitPolicy g_chooseFitPolicy(int frameWidth, int frameHeight) {
    return frameWidth == 640 && frameHeight == 960 ? FitPolicy::FIXED_WIDTH : FitPolicy::FIXED_HEIGHT;
}

bool g_wantsStatisticsDisplay(const std::string& isPublished) { return isPublished == "false"; }

BaseAddressChoice g_chooseBaseAddress(bool isLocalSetting, const std::string& isPublished,
                                      const std::string& zfchannel, const BuildSettings& settings) {
    BaseAddressChoice c;
    if (isLocalSetting) {
        c.isLocal = true;
        c.url = settings.web_base_local;
    } else if (isPublished == "true") {
        c.isLocal = false;
        // The size test guards the index: "013" selects web_base_test, while "03" is too short and
        // selects web_base_published.
        c.url = zfchannel.size() >= 3 && zfchannel[2] == '3' ? settings.web_base_test : settings.web_base_published;
    } else {
        c.isLocal = true;
        c.url = settings.web_base_local;
    }
    return c;
}

bool g_shouldStartSdkAtLaunch(bool sdkLoaded, const std::string& channelId, const std::string& approvePolicy) {
    if (sdkLoaded) return false;
    for (const char* never : {"000054", "000368", "000116", "000255", "000066"})
        if (channelId == never) return false;
    return approvePolicy == "1";
}

const char* g_characterNameKey(int code) {
    switch (code) {
    case 10: return "bm_zonghe";
    case 20: return "bm_mengjiang";
    case 30: return "bm_zhijiang";
    case 40: return "bm_moushi";
    case 50: return "bm_nengchen";
    case 60: return "bm_chongfeng";
    case 70: return "bm_junzhu";
    default: return "";
    }
}

void g_fillSwordmanCharacterMap() {
    // The codes 10 to 70 match the cases of g_characterNameKey. A key without a text is stored as
    // empty text, and a later call does not replace it.
    for (int code = 10; code <= 70; code += 10) g_swordmanCharacterMap.emplace(code, g_getText(g_characterNameKey(code)));
}

void g_loadLaunchCatalogues() {
    auto* cache = DataCacheManager::getInstance();
    CatalogueLoader::loadProperties("new/plist/bm_property.xml", cache->propertyMap);
    CatalogueLoader::loadEquipments("new/plist/equipment.xml", cache->equipmentMap);
}
