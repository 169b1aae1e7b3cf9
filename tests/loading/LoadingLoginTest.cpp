// The loading scene in the login sequence over the loopback game server: the first
// "game_user.info" of a run passes through it to the world map, later ones go straight there and
// leave its tables as the first login made them.
#include "core/CatalogueLoader.h"
#include "login/CodeMaps.h"
#include "platform/engine/Texture.h"
#include "tests/connection/ConnectionFixture.h"
#include "tests/connection/PlayerState.h"
#include "worldmap/MainScene.h"
#include "worldmap/WorldMap2.h"

namespace conntest {
namespace {

class LoadingLoginTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        eng::TextureCache::getInstance()->unbindAllImageAsync();
        eng::TextureCache::getInstance()->removeAllTextures();
        g_circleButtonPositon.clear();
        for (CodeMap* m : {&g_countryStrMap, &g_countryJobEnumMap, &g_rankMap, &g_swordmanStrategyMap,
                           &g_swordmanStatusMap, &g_buildingTypeMap})
            m->clear();
        connectAndLogin();
    }
    void TearDown() override {
        eng::TextureCache::getInstance()->unbindAllImageAsync();
        g_circleButtonPositon.clear();
        ConnectionTest::TearDown();
    }
    // A player state whose tuning list carries a soldier speed list with `base` + type.
    static sfs::SFSObjectPtr stateWithSpeeds(int base) {
        auto p = playerState();
        std::string speeds;
        for (int type = 1; type <= 10; ++type) speeds += (type > 1 ? "|" : "") + std::to_string(base + type);
        p->putUtfString("client_params", "10,0,0,1,1,1," + speeds + ",3,0,20,2");
        return p;
    }
    bool onWorldMap() const { return scene() && dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag)); }
    int speedOf(int type) const {
        SoilderPtr s = DataCacheManager::getInstance()->getSoilder(type);
        return s ? s->speed : -1;
    }
};

TEST_F(LoadingLoginTest, FirstLoginLoadsThenLaterLoginsGoStraightToTheWorldMap) {
    ASSERT_TRUE(DataCacheManager::getInstance()->soilderMap.empty());
    push("game_user.info", stateWithSpeeds(100));
    driver->frame();
    ASSERT_TRUE(dynamic_cast<LoadingScene*>(scene()->getChildByTag(kLoadingLayerTag)));
    EXPECT_TRUE(isLoaded_global_bool);
    // The shipped pictures are not there: every load fails, and still the world map opens.
    ASSERT_TRUE(driver->runUntil([&] { return onWorldMap(); }));
    EXPECT_EQ(dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag))->getMode(), 0);
    EXPECT_TRUE(scene()->getChildByTag(kTopLayerTag));
    EXPECT_EQ(g_circleButtonPositon.size(), 6u);
    EXPECT_EQ(speedOf(3), 103);
    EXPECT_EQ(speedOf(10), 110);
    const size_t roads = DataCacheManager::getInstance()->roadList.size();
    EXPECT_GT(roads, 0u);
    EXPECT_EQ(g_rankMap.size(), 11u);

    // Logout and a later login in the same run, with another tuning list.
    DataCacheManager::getInstance()->clearAllCache();
    push("game_user.info", stateWithSpeeds(200));
    driver->frame();
    EXPECT_FALSE(scene()->getChildByTag(kLoadingLayerTag));
    EXPECT_TRUE(dynamic_cast<eng::TransitionFade*>(scene()));
    driver->advance(0.6);
    ASSERT_TRUE(onWorldMap());
    EXPECT_EQ(g_circleButtonPositon.size(), 6u);
    EXPECT_EQ(speedOf(3), 103);
    EXPECT_EQ(DataCacheManager::getInstance()->roadList.size(), roads);
    EXPECT_EQ(g_rankMap.size(), 11u);
}

}  // namespace
}  // namespace conntest
