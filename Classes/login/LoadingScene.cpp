/*
 * Builds the loading screen, fills the tables the client reads later and waits for the world-map
 * pictures before moving on. init() does its work in one pass: it puts up the progress bar, loads
 * the catalogues into DataCacheManager, prepares sprite sheets and animations, and queues the
 * pictures. Control then comes back through loadingCallback(), which counts finished loads in
 * loadedNum_ and calls openWorldMap() once the count equals totalNum_. openWorldMap() checks the
 * director first, so a scene change requested in the meantime is left alone.
 */
#include "login/LoadingScene.h"

#include <cstdint>
#include <cstdio>

#include "core/BuildSettings.h"
#include "core/CatalogueLoader.h"
#include "core/DataCacheManager.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "platform/base/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"
#include "worldmap/WorldMap2.h"

bool isLoaded_global_bool = false;
std::vector<eng::Vec2> g_circleButtonPositon;

eng::Scene* LoadingScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer, 0, kLoadingLayerTag);
    else eng::log("loading scene: the layer could not be set up");
    return scene;
}

bool LoadingScene::init() {
    if (!eng::Layer::init()) return false;
    // Both counters must be set before the first picture is queued, because loadingCallback
    // divides by totalNum_ and compares loadedNum_ with it.
    totalNum_ = kPictureCount;
    loadedNum_ = 0;

    auto* director = eng::Director::getInstance();
    const eng::Size visible = director->getVisibleSize();
    const eng::Size win = director->getWinSize();

    auto* bg = eng::Sprite::create("new/public/loading.png");
    bg->setPosition(eng::Vec2(visible.width / 2, visible.height / 2));
    addChild(bg, 2);

    auto* caption = eng::ui::Text::create(g_getText("load_local_res"), "", 25);
    caption->setPosition(eng::Vec2(visible.width / 2, 100));
    addChild(caption, 100);

    auto* barBg = eng::Sprite::create("new/public/sliderProgressBg.png");
    barBg->setPosition(eng::Vec2(win.width / 2, 60));
    addChild(barBg, 10);

    auto* bar = eng::ui::LoadingBar::create("new/public/sliderProgress.png");
    bar->setTag(kProgressBarTag);
    bar->setPosition(eng::Vec2(win.width / 2, 60));
    bar->setPercent(1);
    addChild(bar, 100);

    initCodeMap();
    loadRoadXml();
    // Appended once per process: the set-up runs once.
    for (const eng::Vec2& p : {eng::Vec2(105, 5), eng::Vec2(15, 60), eng::Vec2(190, 60), eng::Vec2(190, 170),
                               eng::Vec2(15, 170), eng::Vec2(105, 220)})
        g_circleButtonPositon.push_back(p);
    loadSoilderXml();
    loadSwordmanXml();
    loadResources();

    // A failed picture still calls back (with no texture), so the count always reaches 17.
    auto* textures = eng::TextureCache::getInstance();
    for (const std::string& file : pictureFiles())
        textures->addImageAsync(file, this, callfuncO_selector(LoadingScene::loadingCallback));

    bindWebAccount();
    // Set while the pictures are still queued: the flag says that the tables above are filled, not
    // that the pictures have arrived.
    isLoaded_global_bool = true;

    auto* store = eng::UserDefault::getInstance();
    // The web account takes precedence over the guest account. With neither stored the alias is
    // empty and the channel is not called.
    const std::string alias =
        pushAliasFor(store->getStringForKey("email_account"), store->getStringForKey("tmp_account"));
    if (!alias.empty()) PluginChannel::getInstance()->setAlias(alias);
    return true;
}

// The 16 map tiles plus the small map make 17 names, which must equal kPictureCount: with fewer
// names the count would stop short and the world map would not open.
std::vector<std::string> LoadingScene::pictureFiles() {
    std::vector<std::string> files;
    for (int i = 1; i <= 16; ++i) files.push_back("new/map/bg_map/worldmap_" + std::to_string(i) + ".png");
    files.push_back("new/map/bg_map/smallmap.png");
    return files;
}

void LoadingScene::initCodeMap() { g_fillCodeMaps(); }

void LoadingScene::loadRoadXml() {
    auto* cache = DataCacheManager::getInstance();
    CatalogueLoader::loadRoads(CatalogueLoader::roadCatalogueFile(UserInfo::getInstance()->name), cache->roadList);
}

void LoadingScene::loadSoilderXml() {
    auto* cache = DataCacheManager::getInstance();
    CatalogueLoader::loadSoilders("new/plist/soilder.xml", cache->soilderMap);
    // The speed list changes entries of soilderMap, so it has to follow the load that fills the
    // map.
    CatalogueLoader::applySoldierSpeedList(UserInfo::getInstance()->client_params, cache->soilderMap);
}

void LoadingScene::loadSwordmanXml() {
    CatalogueLoader::loadSwordmen("new/plist/swordman.xml", DataCacheManager::getInstance()->swordmanMap);
}

namespace {

// An animation of the named cached sprite frames that exist, the whole round lasting `seconds`.
void addCachedFrameAnimation(const char* format, int count, float seconds, const std::string& name) {
    auto* frames = eng::SpriteFrameCache::getInstance();
    auto* animation = eng::Animation::create();
    int found = 0;
    for (int i = 1; i <= count; ++i) {
        char frameName[64];
        std::snprintf(frameName, sizeof frameName, format, i);
        if (eng::SpriteFrame* f = frames->getSpriteFrameByName(frameName)) {
            animation->addSpriteFrame(f);
            ++found;
        }
    }
    if (found == 0) {
        // Without frames there is nothing to play; readers find no animation rather than one
        // whose frame time is a division by zero.
        eng::log("loading: no sprite frames for animation %s", name.c_str());
        return;
    }
    // The round keeps its length when frames are missing: 0.5 s over 6 frames gives about 0.083 s
    // each, over 5 found frames 0.1 s each.
    animation->setDelayPerUnit(seconds / static_cast<float>(found));
    animation->setLoops(1);
    eng::AnimationCache::getInstance()->addAnimation(animation, name);
}

// Both ends of the range are included, and delay is the time of one frame, unlike the whole-round
// time of addCachedFrameAnimation. Frames 1 to 6 at 0.1 s play for 0.6 s.
void addFileAnimation(const std::string& prefix, int first, int last, float delay, const std::string& name) {
    auto* animation = eng::Animation::create();
    for (int i = first; i <= last; ++i) animation->addSpriteFrameWithFile(prefix + std::to_string(i) + ".png");
    animation->setDelayPerUnit(delay);
    animation->setLoops(1);
    eng::AnimationCache::getInstance()->addAnimation(animation, name);
}

}  // namespace

// The order matters: the archive key and the premultiplied-alpha setting are in place before the
// first texture is read here, and the sheets are in the frame cache before addCachedFrameAnimation
// looks up frames by name.
void LoadingScene::loadResources() {
    // The key of the shipped texture archives is a build setting, not something in the code.
    uint32_t key[4] = {0, 0, 0, 0};
    if (BuildSettings::getInstance()->textureKeyParts(key))
        eng::TextureArchiveKey::setKey(key[0], key[1], key[2], key[3]);
    else
        eng::log("loading: no valid texture_archive_key in the build settings; archives stay locked");

    eng::Texture2D::setPVRImagesHavePremultipliedAlpha(true);

    auto* frames = eng::SpriteFrameCache::getInstance();
    for (const char* sheet : {"new/battle/skill/bebeated.plist", "new/battle/skill/skill_last.plist",
                              "new/battle/skill/skillattack.plist", "new/menu/effect/shengji.plist",
                              "new/menu/effect/roundlight.plist"})
        frames->addSpriteFramesWithFile(sheet);

    addFileAnimation("new/city_out/selected", 1, 6, 0.1f, "selected");
    addFileAnimation("new/city_out/selected", 11, 16, 0.1f, "beselected");
    addFileAnimation("new/map/fire", 1, 6, 1.0f / 6.0f, "cityfire");
    addCachedFrameAnimation("bebeated%d.png", 6, 0.5f, "bebeated");
    addCachedFrameAnimation("roundlight%d.png", 7, 1.0f, "roundlight");
}

void LoadingScene::bindWebAccount() {
    auto* store = eng::UserDefault::getInstance();
    const std::string email = store->getStringForKey("email_account");
    // Without a web account, or with one that starts with an at sign, no mark is written.
    if (email.empty() || email[0] == '@') return;
    // The mark is kept per server, for instance "server3_account_bind" for serial 3, so the same
    // account is marked again after a change of server. A mark already set saves the write and the
    // flush.
    const std::string key = "server" + std::to_string(g_serverSerial) + "_account_bind";
    if (store->getBoolForKey(key, false)) return;
    store->setBoolForKey(key, true);
    store->flush();
}

std::string LoadingScene::pushAliasFor(const std::string& webAccount, const std::string& guestAccount) {
    if (webAccount.empty()) return guestAccount;
    std::string alias = webAccount;
    for (char c : {'@', '.'}) {
        size_t at = alias.rfind(c);
        if (at != std::string::npos && at != 0) alias.erase(at, 1);
    }
    return alias;
}

void LoadingScene::loadingCallback(eng::Ref* /*texture*/) {
    ++loadedNum_;
    if (auto* bar = dynamic_cast<eng::ui::LoadingBar*>(getChildByTag(kProgressBarTag)))
        bar->setPercent(static_cast<float>(loadedNum_ * 100 / totalNum_));
    if (loadedNum_ == totalNum_) openWorldMap(0);
    eng::log("loadingCallback %d", loadedNum_);
}

// The float parameter lets the scheduler call this as well as loadingCallback. The parent is the
// scene made by createScene(), so comparing it with the running and the next scene tells whether
// this screen is on stage, about to be, or already replaced.
void LoadingScene::openWorldMap(float) {
    auto* director = eng::Director::getInstance();
    eng::Node* own = getParent();
    if (own && director->getRunningScene() == own && !director->getNextScene()) {
        eng::log("go to world");
        director->replaceScene(WorldMap2::createScene(0));
    } else if (own && director->getNextScene() == own) {
        // All pictures were done before this scene took over: it opens the world map once shown
        // (its timers start when it is on stage).
        scheduleOnce(schedule_selector(LoadingScene::openWorldMap), 0);
    } else {
        // Another scene change was asked for meanwhile (a logout, a new login screen): it stands.
        eng::log("loading: pictures done after the scene was left");
    }
}
