#pragma once
// The data steps of application launch, each testable without a device: the string table, the
// statistics switch, the display fit, the catalogues, the web-service base address, whether the
// channel SDK starts at launch, and the hero character names.
#include <map>
#include <string>

#include "core/BuildSettings.h"

extern std::string serverUrl;
extern bool gIsLocal;
extern bool gIsSdkLoaded;
extern std::map<int, std::string> g_swordmanCharacterMap;

// Design size of every screen.
const int kDesignWidth = 640;
const int kDesignHeight = 1136;
const double kFrameInterval = 1.0 / 60.0;

enum class FitPolicy { FIXED_WIDTH, FIXED_HEIGHT };
// Fit the width only for a frame of exactly 640 x 960; every other frame fits the height.
FitPolicy g_chooseFitPolicy(int frameWidth, int frameHeight);

// The statistics display is on when "is_published" is "false".
bool g_wantsStatisticsDisplay(const std::string& isPublished);

struct BaseAddressChoice {
    std::string url;
    bool isLocal = false;
};
// "is_local" wins; otherwise "is_published" "true" gives the production address (the second one
// when the channel-switch code's third character is "3"); anything else the development address.
BaseAddressChoice g_chooseBaseAddress(bool isLocalSetting, const std::string& isPublished,
                                      const std::string& zfchannel, const BuildSettings& settings);

// Whether launch starts the channel SDK: not yet started, a channel outside the five that never
// start it at launch, and policy consent "1".
bool g_shouldStartSdkAtLaunch(bool sdkLoaded, const std::string& channelId, const std::string& approvePolicy);

// Fills g_swordmanCharacterMap from the string table; an entry already there keeps its text.
void g_fillSwordmanCharacterMap();

// String-table key of each character code (70 is the monarch).
const char* g_characterNameKey(int code);

// Reads the prop and equipment catalogues into the data cache.
void g_loadLaunchCatalogues();
