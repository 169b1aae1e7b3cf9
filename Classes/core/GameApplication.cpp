/*
 * Runs the client's launch and its moves to and from the background. Launch goes from display to
 * string table, build settings and cache, then to the catalogues, the server address, the channel
 * SDK and the first scene. The order matters, since later steps read what earlier ones loaded.
 * Results are left in process-wide state: the cache's maps, gIsLocal, serverUrl and gIsSdkLoaded.
 */
#include "core/GameApplication.h"

#include "core/BuildSettings.h"
#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "login/LoginLayer2.h"
#include "messaging/AndroidUpload.h"
#include "platform/base/Log.h"

GameApplication::LaunchHooks& GameApplication::launchHooks() {
    // The login screen is the first scene; it also serves the channel bridge's return to login.
    static LaunchHooks hooks = [] {
        // Built once, on the first call, and handed out by reference so that a caller can replace
        // either hook before launch. startChannelSdk starts empty.
        LaunchHooks h;
        h.firstScene = [] {
            LoginLayer2::registerWithChannel();
            return LoginLayer2::scene();
        };
        return h;
    }();
    return hooks;
}

GameApplication::~GameApplication() {
    auto* audio = eng::SimpleAudioEngine::getInstance();
    audio->stopBackgroundMusic(false);
    audio->stopAllEffects();
    // Comes last, since the calls above still use the engine instance.
    eng::SimpleAudioEngine::end();
}

std::string gGetZfchannel() {
    std::string code = eng::UserDefault::getInstance()->getStringForKey("channel_switch");
    return code.empty() ? g_getText("zfchannel") : code;
}

void GameApplication::loadPropertyXml() {
    CatalogueLoader::loadProperties("new/plist/bm_property.xml", DataCacheManager::getInstance()->propertyMap);
}

void GameApplication::loadEquipmentXml() {
    CatalogueLoader::loadEquipments("new/plist/equipment.xml", DataCacheManager::getInstance()->equipmentMap);
}

bool GameApplication::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    eng::GLView* view = director->getOpenGLView();
    // A view the director already has is kept; one is created only when there is none.
    if (!view) {
        view = eng::GLView::create("Vesk");
        director->setOpenGLView(view);
    }

    // Must come before the reads of "is_published" and "zfchannel" below, which take their values
    // from this table.
    g_loadStringTable();
    BuildSettings::getInstance()->load();
    DataCacheManager::getInstance()->init();
    // The photo picker's native entry, which the Java side may call at any time.
    AndroidUpload::getInstance();

    std::string isPublished = g_getText("is_published");
    director->setDisplayStats(g_wantsStatisticsDisplay(isPublished));
    director->setAnimationInterval(kFrameInterval);

    const eng::Size& frame = view->getFrameSize();
    // The design size is fixed; the frame's size only decides whether its width or its height is
    // held.
    FitPolicy fit = g_chooseFitPolicy(static_cast<int>(frame.width), static_cast<int>(frame.height));
    view->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                  fit == FitPolicy::FIXED_WIDTH ? eng::ResolutionPolicy::FIXED_WIDTH
                                                                : eng::ResolutionPolicy::FIXED_HEIGHT);

    loadPropertyXml();
    loadEquipmentXml();

    auto* store = eng::UserDefault::getInstance();
    // Needs the build settings loaded above. "is_local" counts as false until it has been stored.
    BaseAddressChoice address = g_chooseBaseAddress(store->getBoolForKey("is_local", false), isPublished,
                                                    gGetZfchannel(), *BuildSettings::getInstance());
    gIsLocal = address.isLocal;
    serverUrl = address.url;

    LaunchHooks& hooks = launchHooks();
    if (g_shouldStartSdkAtLaunch(gIsSdkLoaded, g_currentChannelId(), store->getStringForKey("if_approve_policy", "0"))) {
        // Set before the hook runs, and set even when the hook is empty.
        gIsSdkLoaded = true;
        if (hooks.startChannelSdk) hooks.startChannelSdk();
    }

    g_fillSwordmanCharacterMap();

    if (hooks.firstScene) {
        // A hook that returns no scene leaves the director without one, and launch still reports
        // success.
        if (eng::Scene* scene = hooks.firstScene()) director->runWithScene(scene);
    } else {
        eng::log("launch: no first scene");
    }
    return true;
}

// Stops drawing and pauses the music; applicationWillEnterForeground undoes both, so the two must
// be kept in step.
void GameApplication::applicationDidEnterBackground() {
    eng::Director::getInstance()->stopAnimation();
    eng::SimpleAudioEngine::getInstance()->pauseBackgroundMusic();
}

void GameApplication::applicationWillEnterForeground() {
    eng::Director::getInstance()->startAnimation();
    eng::SimpleAudioEngine::getInstance()->resumeBackgroundMusic();
}
