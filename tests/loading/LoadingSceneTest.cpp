// The loading scene: the progress over its 17 pictures (failed ones included), a layer that goes
// before its pictures arrive, the catalogue rules, the account binding and push alias, and the
// tables it leaves for the rest of the process.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "core/BuildSettings.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "login/LoadingScene.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Texture.h"
#include "platform/engine/UserDefault.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace {

// A 1 x 1 PNG.
const unsigned char kPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                              0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// The maps are process-wide and a fill keeps texts that are already there, so without this a test
// would see the texts of an earlier one.
void clearCodeMaps() {
    for (CodeMap* m : {&g_countryStrMap, &g_countryJobEnumMap, &g_rankMap, &g_swordmanStrategyMap,
                       &g_swordmanStatusMap, &g_buildingTypeMap})
        m->clear();
}

// The speed in the record is chosen by the caller, so a test can tell it from one taken out of the
// speed list; attack is fixed at 7 and shows that other fields are read as well.
std::string soldier(int id, int speed, const std::string& name = "s") {
    return "<soilder><id>" + std::to_string(id) + "</id><name>" + name + "</name><speed>" + std::to_string(speed) +
           "</speed><attack>7</attack></soilder>";
}

// Gives each test a fresh driver and a writable resource folder that is searched before the
// shipped one, so a file passed to write() stands in for the shipped file of the same name. Tests
// put their files and user data in place first and then call open() or create(), which read them.
// Tables, caches and flags are process-wide, so they are reset on both sides of a test.
class LoadingSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The driver comes first because the resource folder lies under its writable path.
        driver = std::make_unique<eng::TestDriver>();
        res = driver->writablePath() + "res/";
        std::filesystem::create_directories(res + "new/plist");
        std::filesystem::create_directories(res + "new/map/bg_map");
        auto* fu = eng::FileUtils::getInstance();
        // The order decides which file wins: the test's folder first, then the shipped resources
        // for whatever the test did not write.
        fu->setSearchPaths({res, (std::filesystem::current_path() / "Resources").string()});
        fu->purgeCache();
        auto* textures = eng::TextureCache::getInstance();
        // Callbacks of loads still waiting are dropped before the textures, so no picture asked
        // for by an earlier test reports into this one.
        textures->unbindAllImageAsync();
        textures->removeAllTextures();
        DataCacheManager::getInstance()->resetForTests();
        UserInfo::getInstance()->reset();
        isLoaded_global_bool = false;
        g_circleButtonPositon.clear();
        clearCodeMaps();
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        BuildSettings::getInstance()->load("config/build.json");
        // An empty scene runs from the start, so the loading scene is a replacement here, as it is
        // in the login sequence.
        driver->runScene(eng::Scene::create());
    }
    void TearDown() override {
        // The layer is released while the engine still exists; the driver goes last.
        loading.reset();
        eng::TextureCache::getInstance()->unbindAllImageAsync();
        DataCacheManager::getInstance()->resetForTests();
        clearCodeMaps();
        g_circleButtonPositon.clear();
        isLoaded_global_bool = false;
        driver.reset();
    }
    void write(const std::string& name, const std::string& data) {
        eng::FileUtils::getInstance()->writeStringToFile(data, res + name);
        // The file cache may remember an earlier lookup, such as the shipped file of this name, so
        // it is emptied after each write.
        eng::FileUtils::getInstance()->purgeCache();
    }
    // The length is passed because the data contains zero bytes, at which a string built from the
    // bare pointer would end.
    void writePng(const std::string& name) { write(name, std::string(reinterpret_cast<const char*>(kPng), sizeof kPng)); }
    // The loading scene as the dispatcher opens it.
    // Failed pictures may all call back within the first frame, so the layer is taken before it.
    LoadingScene* open() {
        eng::Scene* scene = LoadingScene::createScene();
        loading = dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag));
        driver->runScene(scene);
        // The member keeps a reference, so a test can still read the counts and the bar after the
        // world map has replaced the scene.
        return loading.get();
    }
    bool onWorldMap() const { return driver->scene() && driver->scene()->getChildByTag(kWorldMapTag); }
    static float percent(LoadingScene* layer) {
        auto* bar = dynamic_cast<eng::ui::LoadingBar*>(layer->getChildByTag(LoadingScene::kProgressBarTag));
        // A missing bar gives -1, which no expected percentage equals.
        return bar ? bar->getPercent() : -1.f;
    }

    std::unique_ptr<eng::TestDriver> driver;
    std::string res;
    eng::RefPtr<LoadingScene> loading;
};

TEST_F(LoadingSceneTest, BarFollowsEachOfTheSeventeenPictures) {
    // The real loads are dropped before they call back, so the test counts the completions itself.
    eng::Scene* scene = LoadingScene::createScene();
    eng::TextureCache::getInstance()->unbindAllImageAsync();
    auto* layer = dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag));
    ASSERT_TRUE(layer);
    driver->runScene(scene);
    EXPECT_EQ(layer->getPictureCount(), 17);
    // The bar stands at 1 before any picture has arrived, so it is not empty at the start.
    EXPECT_EQ(percent(layer), 1.f);
    // Each value is 100 * k / 17 rounded down: 1 picture gives 5.88 and so 5, 9 give 52.94 and so
    // 52, and 17 give exactly 100.
    const int expected[17] = {5, 11, 17, 23, 29, 35, 41, 47, 52, 58, 64, 70, 76, 82, 88, 94, 100};
    eng::LogCapture log;
    for (int k = 1; k <= 17; ++k) {
        // A null texture is what a failed load hands over, and it moves the bar as far as a good
        // one.
        layer->loadingCallback(nullptr);
        EXPECT_EQ(percent(layer), static_cast<float>(expected[k - 1])) << "k = " << k;
        if (k < 17) {
            EXPECT_FALSE(onWorldMap());
        }
    }
    // The last callback only asks for the scene change; the world map is there after the next
    // frame.
    driver->frame();
    ASSERT_TRUE(onWorldMap());
    auto* map = dynamic_cast<WorldMap2*>(driver->scene()->getChildByTag(kWorldMapTag));
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getMode(), 0);
    bool saidGo = false;
    for (const auto& line : log.lines()) saidGo = saidGo || line == "go to world";
    EXPECT_TRUE(saidGo);
}

TEST_F(LoadingSceneTest, FailedPicturesStillCountAndTheWorldMapOpens) {
    // Some pictures exist, the rest are missing: every one of the 17 calls back.
    for (int i = 1; i <= 8; ++i) writePng("new/map/bg_map/worldmap_" + std::to_string(i) + ".png");
    // This file exists but cannot be decoded, so the test covers good, missing and broken pictures
    // together.
    write("new/map/bg_map/worldmap_9.png", "not a picture");
    LoadingScene* layer = open();
    ASSERT_TRUE(layer);
    EXPECT_EQ(LoadingScene::pictureFiles().size(), 17u);
    EXPECT_EQ(LoadingScene::pictureFiles().back(), "new/map/bg_map/smallmap.png");
    ASSERT_TRUE(driver->runUntil([&] { return onWorldMap(); }));
    // The layer has left the stage by now and is readable only because the fixture still holds it.
    EXPECT_EQ(layer->getLoadedCount(), 17);
    EXPECT_EQ(percent(layer), 100.f);
    EXPECT_EQ(eng::TextureCache::getInstance()->pendingAsyncLoads(), 0u);
    EXPECT_TRUE(eng::TextureCache::getInstance()->getTextureForKey("new/map/bg_map/worldmap_1.png"));
}

TEST_F(LoadingSceneTest, LastPictureDoesNotOverrideASceneChangeAskedForMeanwhile) {
    eng::Scene* scene = LoadingScene::createScene();
    eng::TextureCache::getInstance()->unbindAllImageAsync();
    auto* layer = dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag));
    driver->runScene(scene);
    auto* login = eng::Scene::create();
    // The login scene is asked for but not yet shown, so the loading layer is still on stage when
    // its last picture arrives. That callback has to notice the waiting change and leave it alone.
    eng::Director::getInstance()->replaceScene(login);
    for (int k = 0; k < 17; ++k) layer->loadingCallback(nullptr);
    // Two frames give a wrongly requested world map time to appear as well.
    driver->advanceFrames(2);
    EXPECT_EQ(driver->scene(), login);
}

TEST_F(LoadingSceneTest, PicturesDoneBeforeTheSceneIsShownStillOpenTheWorldMap) {
    eng::Scene* scene = LoadingScene::createScene();
    eng::TextureCache::getInstance()->unbindAllImageAsync();
    auto* layer = dynamic_cast<LoadingScene*>(scene->getChildByTag(kLoadingLayerTag));
    eng::Director::getInstance()->replaceScene(scene);  // as the dispatcher does; shown next frame
    // All pictures finish while the loading scene itself is still waiting to be shown. Unlike in
    // the test above, the waiting scene is the layer's own, so the world map must be put off and
    // not given up.
    for (int k = 0; k < 17; ++k) layer->loadingCallback(nullptr);
    driver->frame();
    EXPECT_EQ(driver->scene(), scene);  // the loading scene is shown first
    driver->advanceFrames(3);
    EXPECT_TRUE(onWorldMap());
}

TEST_F(LoadingSceneTest, PicturesArrivingAfterTheLayerHasGoneChangeNothing) {
    // The layer is gone before any of its pictures is handed over.
    {
        // Nothing but the pool holds the new scene, so leaving the block destroys the layer while
        // its loads are still under way.
        eng::AutoreleasePool pool;
        ASSERT_TRUE(LoadingScene::createScene()->getChildByTag(kLoadingLayerTag));
    }
    auto* other = eng::Scene::create();
    driver->runScene(other);
    // The loads are left to finish here, not unbound, so results really do arrive for a layer that
    // no longer exists.
    ASSERT_TRUE(driver->pumpUntil([] { return eng::TextureCache::getInstance()->pendingAsyncLoads() == 0; }));
    driver->advanceFrames(3);
    EXPECT_EQ(driver->scene(), other);
    EXPECT_FALSE(onWorldMap());
}

TEST_F(LoadingSceneTest, SetUpFillsTheProcessTables) {
    // The roads cover a repeated id, a number with a space before and a letter after it, a text
    // that is no number, and an element the loader does not know.
    write("new/plist/road.xml",
          "<roads><road><id>1</id><city1>10</city1><city2>20</city2></road>"
          "<road><id>1</id><city1>20</city1><city2>30</city2></road>"
          "<road><id>2</id><city1> 40x</city1><city2>abc</city2><extra>9</extra></road></roads>");
    // Id 1 comes twice with different names, to show which record stays, and id 2 is absent, so
    // three records give two entries.
    write("new/plist/soilder.xml", "<list>" + soldier(1, 10, "first") + soldier(1, 11, "second") + soldier(3, 12) +
                                       "</list>");
    // The first record has an empty trend, which must read as 0; the second leaves out name and
    // kungfu altogether.
    write("new/plist/swordman.xml",
          "<list><s><id>5</id><name>Guan</name><trend></trend><kungfu>88</kungfu></s>"
          "<s><id>6</id><trend>3</trend></s></list>");
    // Items are counted from 0, so the list between the bars is item 6. Its nth value belongs to
    // soldier type n: type 1 gets 101 and type 3 gets 103. It must be set before open(), since the
    // records are given their speeds during set-up.
    UserInfo::getInstance()->client_params = "0,1,2,3,4,5,101|102|103|104|105|106|107|108|109|110";
    // A hit sheet without frames in place of the shipped one.
    write("new/battle/skill/bebeated.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict/>"
          "</dict></plist>");
    LoadingScene* layer = open();
    ASSERT_TRUE(layer);
    // Caption over the bar at the bottom of the window.
    auto* bar = layer->getChildByTag(LoadingScene::kProgressBarTag);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->getLocalZOrder(), 100);
    EXPECT_EQ(bar->getPosition(), eng::Vec2(320, 60));
    // The caption has no tag to look it up by, so it is found by type; the flag makes the test
    // fail if the loop meets no text at all.
    bool captionFound = false;
    for (eng::Node* child : layer->getChildren()) {
        if (auto* text = dynamic_cast<eng::ui::Text*>(child)) {
            captionFound = true;
            EXPECT_EQ(text->getString(), g_getText("load_local_res"));
            EXPECT_EQ(text->getFontSize(), 25.f);
            EXPECT_EQ(text->getPosition(), eng::Vec2(320, 100));
        }
    }
    EXPECT_TRUE(captionFound);
    auto* cache = DataCacheManager::getInstance();

    ASSERT_EQ(cache->roadList.size(), 3u);  // duplicates kept, in file order
    EXPECT_EQ(cache->roadList[0]->city2, 20);
    EXPECT_EQ(cache->roadList[1]->city2, 30);
    // Numbers are read from the leading digits: " 40x" gives 40, and "abc" on the next line gives
    // 0.
    EXPECT_EQ(cache->roadList[2]->city1, 40);
    EXPECT_EQ(cache->roadList[2]->city2, 0);

    ASSERT_EQ(cache->soilderMap.size(), 2u);
    EXPECT_EQ(cache->getSoilder(1)->name, "first");  // the first record of an id stays
    EXPECT_EQ(cache->getSoilder(1)->speed, 101);
    EXPECT_EQ(cache->getSoilder(3)->speed, 103);     // the speed list, not the "speed" element
    EXPECT_EQ(cache->getSoilder(3)->attack, 7);

    ASSERT_TRUE(cache->getSwordman(5));
    EXPECT_EQ(cache->getSwordman(5)->trend, 0);
    EXPECT_EQ(cache->getSwordman(5)->kungfu, 88);
    EXPECT_EQ(cache->getSwordman(6)->trend, 3);

    ASSERT_EQ(g_circleButtonPositon.size(), 6u);
    EXPECT_EQ(g_circleButtonPositon.front(), eng::Vec2(105, 5));
    EXPECT_EQ(g_circleButtonPositon[3], eng::Vec2(190, 170));
    EXPECT_EQ(g_circleButtonPositon.back(), eng::Vec2(105, 220));
    EXPECT_EQ(g_rankMap.size(), 11u);
    EXPECT_TRUE(isLoaded_global_bool);

    // Texture-archive key from the build settings, part 0 first.
    uint32_t parts[4];
    ASSERT_TRUE(BuildSettings::getInstance()->textureKeyParts(parts));
    EXPECT_TRUE(eng::TextureArchiveKey::isKeySet());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(eng::TextureArchiveKey::getKeyPart(i), parts[i]);
    EXPECT_TRUE(eng::Texture2D::getPVRImagesHavePremultipliedAlpha());

    // Animations played once: file frames, and cached frames only when some exist.
    auto* animations = eng::AnimationCache::getInstance();
    for (const char* name : {"selected", "beselected", "cityfire"}) {
        eng::Animation* a = animations->getAnimation(name);
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->getFrames().size(), 6u) << name;
        EXPECT_EQ(a->getLoops(), 1u);
    }
    // The 6 frames of cityfire share one second, so each lasts 1/6; selected uses a fixed 0.1 per
    // frame, so its round takes 0.6 seconds.
    EXPECT_FLOAT_EQ(animations->getAnimation("cityfire")->getDelayPerUnit(), 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(animations->getAnimation("selected")->getDelayPerUnit(), 0.1f);
    EXPECT_FALSE(animations->getAnimation("bebeated"));  // a sheet without frames gives none
}

TEST_F(LoadingSceneTest, CachedFrameAnimationsShareTheirRoundAmongTheFramesFound) {
    writePng("new/menu/effect/roundlight.png");
    std::string frames;
    // Frame 3 is left out on purpose: the search must go on past the gap and still find frame 4.
    for (int i : {1, 2, 4}) {
        frames += "<key>roundlight" + std::to_string(i) +
                  ".png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                  "<key>width</key><integer>1</integer><key>height</key><integer>1</integer></dict>";
    }
    write("new/menu/effect/roundlight.plist",
          "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>" + frames +
              "</dict><key>metadata</key><dict><key>format</key><integer>0</integer></dict></dict></plist>");
    ASSERT_TRUE(open());
    eng::Animation* a = eng::AnimationCache::getInstance()->getAnimation("roundlight");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getFrames().size(), 3u);
    // One second is divided by the 3 frames found, not by the highest number, 4.
    EXPECT_FLOAT_EQ(a->getDelayPerUnit(), 1.0f / 3.0f);
}

TEST_F(LoadingSceneTest, SpeedListNeedsTenValuesInItemSix) {
    write("new/plist/soilder.xml", "<list>" + soldier(1, 10) + soldier(3, 12) + "</list>");
    // The cases are no parameters, a string that ends before item 6, nine speeds and eleven
    // speeds. A list of the wrong length is dropped whole and not used in part.
    const char* lists[] = {"", "0,1,2,3,4,5", "0,1,2,3,4,5,1|2|3|4|5|6|7|8|9",
                           "0,1,2,3,4,5,1|2|3|4|5|6|7|8|9|10|11"};
    for (const char* params : lists) {
        SCOPED_TRACE(params);
        // The first record of an id stays, so without this the soldiers of the previous pass would
        // remain and hide what this one reads.
        DataCacheManager::getInstance()->soilderMap.clear();
        UserInfo::getInstance()->client_params = params;
        ASSERT_TRUE(LoadingScene::create());
        // Had the nine or eleven values been taken, types 1 and 3 would have speeds 1 and 3
        // instead of the 10 and 12 from the file.
        EXPECT_EQ(DataCacheManager::getInstance()->getSoilder(1)->speed, 10);
        EXPECT_EQ(DataCacheManager::getInstance()->getSoilder(3)->speed, 12);
    }
}

TEST_F(LoadingSceneTest, ReviewRoleReadsTheReviewRoads) {
    write("new/plist/road.xml", "<r><road><id>1</id></road></r>");
    // The two files differ in both ids and number of roads, so the checks below show which one was
    // read and that they were not merged.
    write("new/plist/road4apple.xml", "<r><road><id>7</id></road><road><id>8</id></road></r>");
    UserInfo::getInstance()->name = BuildSettings::getInstance()->review_role_name;
    // With an empty role name the match would prove nothing, since a player without a name would
    // fit it too.
    ASSERT_FALSE(UserInfo::getInstance()->name.empty());
    ASSERT_TRUE(open());
    ASSERT_EQ(DataCacheManager::getInstance()->roadList.size(), 2u);
    EXPECT_EQ(DataCacheManager::getInstance()->roadList[0]->id, 7);
}

TEST_F(LoadingSceneTest, WebAccountBindsThisServer) {
    // A plain name without an @ binds just as a full address does; only the empty account and
    // "@guest.trd" leave the server unbound.
    struct Case {
        const char* email;
        bool binds;
    } cases[] = {{"", false}, {"@guest.trd", false}, {"player", true}, {"a@b.com", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.email);
        auto* store = eng::UserDefault::getInstance();
        // The serial is part of the key, so 7 leads to server7_account_bind and each server has a
        // binding of its own.
        g_serverSerial = 7;
        // The store outlives a pass, so without this the last case would pass on the value left by
        // the one before it.
        store->setBoolForKey("server7_account_bind", false);
        store->setStringForKey("email_account", c.email);
        isLoaded_global_bool = false;
        g_circleButtonPositon.clear();
        ASSERT_TRUE(open());
        EXPECT_EQ(store->getBoolForKey("server7_account_bind", false), c.binds);
    }
    // Written to the store file, not only held in memory.
    eng::UserDefault::destroyInstance();
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("server7_account_bind", false));
}

TEST_F(LoadingSceneTest, PushAliasOfTheStoredAccounts) {
    struct Case {
        const char* web;
        const char* guest;
        const char* alias;
    } cases[] = {
        {"bob@mail.com", "g1", "bobmailcom"}, {"@id.trd", "", "@idtrd"},  {"plain", "", "plain"},
        {"a.b@c", "", "abc"},               {"", "guest.1@x", "guest.1@x"}, {"", "", ""},
        {".x", "", ".x"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadingScene::pushAliasFor(c.web, c.guest), c.alias) << c.web;
}

}  // namespace
