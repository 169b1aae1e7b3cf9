/*
 * Checks the steps of a game launch, first one by one and then together. The choice functions for
 * screen fit, base address, SDK start and head pictures are run over tables of inputs, while
 * BuildSettings is loaded from JSON written through ResourceDir. The LaunchApp tests then start a
 * GameApplication and read the outcome from the Director, the hooks and globals such as serverUrl,
 * gIsLocal and gIsSdkLoaded. Nearly all of this state is process-wide, so tests put it back
 * themselves, and files, stored values and hooks must be in place before the launch that reads
 * them.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/GameApplication.h"
#include "core/Helpers.h"
#include "core/StartupData.h"
#include "core/UpgradeEffect.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"

namespace {

// Fills the shared instance and returns a copy of it. The caller can pass the copy around freely,
// but the instance keeps these addresses until somebody clears it.
BuildSettings settingsOf(const char* published, const char* second, const char* local) {
    BuildSettings& s = *BuildSettings::getInstance();
    s.clear();
    s.web_base_published = published;
    s.web_base_test = second;
    s.web_base_local = local;
    return s;
}

// The exact frame size decides, not the shape: 640x960 and 1280x1920 are both 2:3, yet only the
// first gives FIXED_WIDTH. One pixel more in width, 641x960, is already enough for FIXED_HEIGHT.
TEST(Launch, FitPolicy) {
    struct Case {
        int w, h;
        FitPolicy want;
    } cases[] = {{640, 960, FitPolicy::FIXED_WIDTH},  {640, 1136, FitPolicy::FIXED_HEIGHT},
                 {720, 1280, FitPolicy::FIXED_HEIGHT}, {960, 640, FitPolicy::FIXED_HEIGHT},
                 {1280, 1920, FitPolicy::FIXED_HEIGHT}, {641, 960, FitPolicy::FIXED_HEIGHT}};
    for (const auto& c : cases) EXPECT_EQ(g_chooseFitPolicy(c.w, c.h), c.want) << c.w << "x" << c.h;
}

// The argument is the is_published text, so the sense is reversed: "false" turns the statistics
// on. Odd or empty values count as published here and keep them hidden, whereas the base address
// choice below treats the same values as unpublished.
TEST(Launch, StatisticsDisplay) {
    EXPECT_TRUE(g_wantsStatisticsDisplay("false"));
    EXPECT_FALSE(g_wantsStatisticsDisplay("true"));
    EXPECT_FALSE(g_wantsStatisticsDisplay("yes"));
    EXPECT_FALSE(g_wantsStatisticsDisplay(""));
}

// The local flag wins over everything else. Without it, a published text other than exactly "true"
// gives the local address too, "TRUE" and the empty text included. For a published build the third
// character of zfchannel decides: "003001" has a 3 there and gets the test address, "001001" has a
// 1 and gets the published one. "03" is too short to have a third character and must also end at
// the published address.
TEST(Launch, BaseAddress) {
    BuildSettings s = settingsOf("https://prod/VeskManager/", "https://prod2/VeskManager/", "http://dev:8080/VeskManager/");
    struct Case {
        bool isLocal;
        const char* published;
        const char* zfchannel;
        const char* url;
        bool local;
    } cases[] = {
        {true, "true", "ab3", "http://dev:8080/VeskManager/", true},
        {true, "false", "", "http://dev:8080/VeskManager/", true},
        {false, "true", "003001", "https://prod2/VeskManager/", false},
        {false, "true", "001001", "https://prod/VeskManager/", false},
        {false, "true", "03", "https://prod/VeskManager/", false},
        {false, "true", "", "https://prod/VeskManager/", false},
        {false, "false", "003", "http://dev:8080/VeskManager/", true},
        {false, "yes", "003", "http://dev:8080/VeskManager/", true},
        {false, "", "", "http://dev:8080/VeskManager/", true},
        {false, "TRUE", "", "http://dev:8080/VeskManager/", true},
    };
    for (const auto& c : cases) {
        BaseAddressChoice got = g_chooseBaseAddress(c.isLocal, c.published, c.zfchannel, s);
        EXPECT_EQ(got.url, c.url) << c.isLocal << " " << c.published << " " << c.zfchannel;
        EXPECT_EQ(got.isLocal, c.local) << c.isLocal << " " << c.published << " " << c.zfchannel;
    }
    // settingsOf left its addresses in the shared instance, and the copy in s does not undo that.
    BuildSettings::getInstance()->clear();
}

// Three conditions must hold together: the SDK is not loaded yet, the approval text is exactly
// "1", and the channel is not one of the five refused here with approval given. An empty channel
// is not refused, so a build that knows no channel still starts the SDK once approval is there.
TEST(Launch, SdkAtLaunch) {
    struct Case {
        bool loaded;
        const char* channel;
        const char* approve;
        bool want;
    } cases[] = {
        {false, "000001", "1", true},  {false, "600001", "1", true},  {true, "000001", "1", false},
        {false, "000054", "1", false}, {false, "000368", "1", false}, {false, "000116", "1", false},
        {false, "000255", "1", false}, {false, "000066", "1", false}, {false, "000001", "0", false},
        {false, "000001", "", false},  {false, "000001", "2", false}, {false, "", "1", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g_shouldStartSdkAtLaunch(c.loaded, c.channel, c.approve), c.want)
            << c.loaded << " " << c.channel << " " << c.approve;
}

TEST(Launch, CharacterNamesKeepEarlierEntries) {
    resetCoreState();
    // The fill keeps whatever it finds, so an entry left by another test would pass for an earlier
    // one and hide the text being checked.
    g_swordmanCharacterMap.clear();
    globalString = {{"bm_zonghe", Variant("All")}, {"bm_junzhu", Variant("Monarch")}};
    g_swordmanCharacterMap[20] = "kept";
    g_fillSwordmanCharacterMap();
    // The size has to be checked before the lookups below, because operator[] on a map inserts a
    // missing key and would make up the count. Seven entries include key 20, which was there
    // before the fill.
    ASSERT_EQ(g_swordmanCharacterMap.size(), 7u);
    EXPECT_EQ(g_swordmanCharacterMap[10], "All");
    EXPECT_EQ(g_swordmanCharacterMap[20], "kept");
    EXPECT_EQ(g_swordmanCharacterMap[70], "Monarch");
    // Key 30 has no text in globalString, yet it gets an entry with an empty name.
    EXPECT_EQ(g_swordmanCharacterMap[30], "");
    g_swordmanCharacterMap.clear();
    resetCoreState();
}

TEST(BuildSettingsFile, ReadsEveryKey) {
    resetCoreState();
    ResourceDir dir;
    dir.write("config/build.json", R"({"web_base_published":"https://a/VeskManager/","web_base_test":"https://b/VeskManager/",
      "web_base_local":"http://127.0.0.1:8080/VeskManager/","website":"http://w/","game_login_password":"pw",
      "review_role_name":"\u5ba1\u6838","texture_archive_key":"k1","unknown":1})");
    auto* s = BuildSettings::getInstance();
    ASSERT_TRUE(s->load());
    EXPECT_EQ(s->web_base_published, "https://a/VeskManager/");
    EXPECT_EQ(s->web_base_test, "https://b/VeskManager/");
    EXPECT_EQ(s->web_base_local, "http://127.0.0.1:8080/VeskManager/");
    EXPECT_EQ(s->website, "http://w/");
    EXPECT_EQ(s->game_login_password, "pw");
    EXPECT_EQ(s->review_role_name, "\xE5\xAE\xA1\xE6\xA0\xB8");
    EXPECT_EQ(s->texture_archive_key, "k1");
    resetCoreState();
}

TEST(BuildSettingsFile, MissingMalformedAndWrongKinds) {
    resetCoreState();
    ResourceDir dir;
    auto* s = BuildSettings::getInstance();
    // Opened before the first load so that it sees the messages of all four attempts; the password
    // check at the end relies on that.
    eng::LogCapture log;
    EXPECT_FALSE(s->load());
    EXPECT_TRUE(log.contains("not found"));
    // The text breaks off after a complete entry. The load must fail as a whole and not keep the
    // website it had already passed.
    dir.write("config/build.json", "{\"website\": \"http://w/\", ");
    EXPECT_FALSE(s->load());
    EXPECT_EQ(s->website, "");
    // This is valid JSON, but its top level is an array where an object is needed.
    dir.write("config/build.json", "[1,2]");
    EXPECT_FALSE(s->load());
    // One value of the wrong kind does not fail the load. That setting stays empty and is named in
    // the log, while the others are still read.
    dir.write("config/build.json", R"({"website": 5, "game_login_password": "secret-value"})");
    EXPECT_TRUE(s->load());
    EXPECT_EQ(s->website, "");
    EXPECT_EQ(s->game_login_password, "secret-value");
    EXPECT_TRUE(log.contains("\"website\" missing or not a text"));
    // Settings hold passwords and keys, so log messages may name a key but must not print its
    // value.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret-value"), std::string::npos) << line;
    resetCoreState();
}

// The key is 32 hexadecimal digits, cut into four words of eight with the leading digit most
// significant: "5a3c9e17" at the front becomes 0x5a3c9e17.
TEST(BuildSettingsFile, TextureKeyParts) {
    auto* s = BuildSettings::getInstance();
    uint32_t parts[4] = {1, 2, 3, 4};
    s->texture_archive_key = "5a3c9e17d2804b6fa1e7c3590b2d6e48";
    ASSERT_TRUE(s->textureKeyParts(parts));
    EXPECT_EQ(parts[0], 0x5a3c9e17u);
    EXPECT_EQ(parts[1], 0xd2804b6fu);
    EXPECT_EQ(parts[2], 0xa1e7c359u);
    EXPECT_EQ(parts[3], 0x0b2d6e48u);
    // These are an empty key, one of 31 digits, one of 32 characters ending in g, and one of 33
    // digits. In the third the first eight digits are fine, so keep[0] staying 1 shows that no
    // word is written before the whole key has been accepted.
    for (const char* bad : {"", "5a3c9e17d2804b6fa1e7c3590b2d6e4", "5a3c9e17d2804b6fa1e7c3590b2d6e4g",
                            "5a3c9e17d2804b6fa1e7c3590b2d6e481"}) {
        uint32_t keep[4] = {1, 2, 3, 4};
        s->texture_archive_key = bad;
        EXPECT_FALSE(s->textureKeyParts(keep)) << bad;
        EXPECT_EQ(keep[0], 1u);
    }
    s->clear();
}

// The types go in steps of ten except for 45, which sits between 40 and 50. Numbers with no type
// of their own, such as 0 and 90, give an empty text.
TEST(Helpers, CityTypeTexts) {
    resetCoreState();
    globalString = {{"one_city", Variant("1")},   {"two_city", Variant("2")},     {"three_city", Variant("3")},
                    {"four_city", Variant("4")},  {"five_city", Variant("5")},    {"city_gate", Variant("G")},
                    {"known_city", Variant("K")}, {"country_city", Variant("C")}, {"imperial_city", Variant("I")}};
    const std::pair<int, const char*> cases[] = {{10, "1"}, {20, "2"}, {30, "3"}, {40, "4"}, {45, "5"}, {50, "G"},
                                                 {60, "K"}, {70, "C"}, {80, "I"}, {90, ""},  {0, ""}};
    for (const auto& c : cases) EXPECT_EQ(g_getCityTypeStr(c.first), c.second) << c.first;
    resetCoreState();
}

// Channel "600001" switches to the hero_head_gp folder only for certain heads: "12" and "male25"
// change, "14" stays in the common folder. The function adds ".png" itself, so a name that already
// contains a dot is refused like one with a slash or a space. Refused and empty names become
// default.png, still in the small folder when small was asked for.
TEST(Helpers, HeroHeadPaths) {
    struct Case {
        const char* head;
        bool small;
        const char* channel;
        const char* want;
    } cases[] = {
        {"12", true, "000001", "new/pic/hero_head/small/12.png"},
        {"12", true, "600001", "new/pic/hero_head_gp/small/12.png"},
        {"12", false, "600001", "new/pic/hero_head_gp/12.png"},
        {"14", true, "600001", "new/pic/hero_head/small/14.png"},
        {"male25", false, "600001", "new/pic/hero_head_gp/male25.png"},
        {"14", false, "", "new/pic/hero_head/14.png"},
        {"a_b-9", true, "", "new/pic/hero_head/small/a_b-9.png"},
        // A name from the server never leaves the head folder.
        {"../../etc/passwd", true, "", "new/pic/hero_head/small/default.png"},
        {"x.png", false, "", "new/pic/hero_head/default.png"},
        {"a b", false, "", "new/pic/hero_head/default.png"},
        {"", true, "", "new/pic/hero_head/small/default.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(gGetHeroHeadPath(c.head, c.small, c.channel), c.want) << c.head << c.channel;
    // Without a channel argument the function asks the installed source. With the source removed
    // it behaves as for an empty channel, and removing it also keeps this lambda out of later
    // tests.
    g_setChannelIdSource([] { return std::string("600001"); });
    EXPECT_EQ(gGetHeroHeadPath("12", true), "new/pic/hero_head_gp/small/12.png");
    g_setChannelIdSource(nullptr);
    EXPECT_EQ(gGetHeroHeadPath("12", true), "new/pic/hero_head/small/12.png");
}

// Prepares everything a launch reads except the string table, which each test writes through
// strings() because its values steer the launch.
class LaunchApp : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreState();
        // Tests put if_approve_policy, channel_switch and is_local into this store. It is dropped
        // before and after each test so that one test's values do not steer the next launch.
        eng::UserDefault::destroyInstance();
        gIsLocal = false;
        gIsSdkLoaded = false;
        serverUrl.clear();
        g_swordmanCharacterMap.clear();
        // The three addresses have different hosts, so serverUrl alone tells which one the launch
        // picked.
        dir.write("config/build.json", R"({"web_base_published":"https://p/VeskManager/","web_base_test":"https://q/VeskManager/",
          "web_base_local":"http://127.0.0.1:8080/VeskManager/","website":"w","game_login_password":"x",
          "review_role_name":"r","texture_archive_key":"k"})");
        // One record in each table is enough to prove, by a map size of 1, that the launch loaded
        // it.
        dir.write("new/plist/bm_property.xml", "<r><i><id>3</id><name>P</name></i></r>");
        dir.write("new/plist/equipment.xml", "<r><i><id>4</id><name>E</name></i></r>");
        GameApplication::launchHooks() = {};
    }
    void TearDown() override {
        // A hook may capture locals of the test body by reference, such as sdkStarts. Those are
        // gone by now, so a hook left in place would write to dead memory at the next launch.
        GameApplication::launchHooks() = {};
        g_setChannelIdSource(nullptr);
        eng::UserDefault::destroyInstance();
        resetCoreState();
        g_swordmanCharacterMap.clear();
        gIsSdkLoaded = false;
    }
    // Must run before the launch, which takes is_published and zfchannel from this table. The
    // bm_moushi text shows up later as entry 40 of g_swordmanCharacterMap.
    void strings(const char* isPublished, const char* zfchannel) {
        dir.write("new/text/string_cn.plist",
                  plistOf({{"is_published", isPublished}, {"zfchannel", zfchannel}, {"bm_moushi", "Adviser"}}));
    }
    eng::TestDriver driver;
    ResourceDir dir;
};

// All conditions for the SDK are met: consent is "1", the channel "000001" is not refused and
// nothing is loaded yet. The hook must therefore run exactly once and gIsSdkLoaded must turn true.
// The zfchannel "003007" has a 3 in third place, hence the test address.
TEST_F(LaunchApp, PublishedBuildOnA640x960Frame) {
    strings("true", "003007");
    driver.setFrameSize(640, 960);
    int sdkStarts = 0;
    g_setChannelIdSource([] { return std::string("000001"); });
    GameApplication::launchHooks().startChannelSdk = [&] { ++sdkStarts; };
    GameApplication::launchHooks().firstScene = [] { return eng::Scene::create(); };
    eng::UserDefault::getInstance()->setStringForKey("if_approve_policy", "1");
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* d = eng::Director::getInstance();
    EXPECT_FALSE(d->isDisplayStats());
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(d->getOpenGLView()->getResolutionPolicy(), eng::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_EQ(serverUrl, "https://q/VeskManager/");
    EXPECT_FALSE(gIsLocal);
    EXPECT_TRUE(gIsSdkLoaded);
    EXPECT_EQ(sdkStarts, 1);
    EXPECT_EQ(DataCacheManager::getInstance()->propertyMap.size(), 1u);
    EXPECT_EQ(DataCacheManager::getInstance()->equipmentMap.size(), 1u);
    EXPECT_EQ(g_swordmanCharacterMap[40], "Adviser");
    // The first scene is checked only after one frame has run, since the Director takes up a new
    // scene at the start of a frame.
    driver.frame();
    EXPECT_TRUE(d->getRunningScene());
}

// No if_approve_policy is stored, which alone keeps the SDK off. An unpublished build also sets
// gIsLocal to true, although SetUp made it false. With no firstScene hook the launch still
// succeeds and only logs the lack.
TEST_F(LaunchApp, DevelopmentBuildWithoutConsent) {
    strings("false", "001");
    driver.setFrameSize(720, 1280);
    int sdkStarts = 0;
    GameApplication::launchHooks().startChannelSdk = [&] { ++sdkStarts; };
    GameApplication app;
    eng::LogCapture log;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    auto* d = eng::Director::getInstance();
    EXPECT_TRUE(d->isDisplayStats());
    EXPECT_EQ(d->getOpenGLView()->getResolutionPolicy(), eng::ResolutionPolicy::FIXED_HEIGHT);
    EXPECT_EQ(serverUrl, "http://127.0.0.1:8080/VeskManager/");
    EXPECT_TRUE(gIsLocal);
    EXPECT_FALSE(gIsSdkLoaded);
    EXPECT_EQ(sdkStarts, 0);
    EXPECT_TRUE(log.contains("no first scene"));
}

// A stored channel_switch goes before the zfchannel of the string table, and deleting it brings
// "001" back. The stored is_local in turn goes before is_published.
TEST_F(LaunchApp, LocalSettingAndChannelSwitchFromTheStore) {
    strings("true", "001");
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey("channel_switch", "113");
    EXPECT_EQ(gGetZfchannel(), "113");
    store->setBoolForKey("is_local", true);
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(serverUrl, "http://127.0.0.1:8080/VeskManager/");
    EXPECT_TRUE(gIsLocal);
    // The second launch must work the address out afresh; the gIsLocal left true by the first one
    // must not decide it.
    store->setBoolForKey("is_local", false);
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(serverUrl, "https://q/VeskManager/");  // "113": third character 3
    store->deleteValueForKey("channel_switch");
    EXPECT_EQ(gGetZfchannel(), "001");
}

// Consent is given and nothing is loaded, so the channel "000054" is the one condition that
// refuses the start.
TEST_F(LaunchApp, NeverStartingChannelKeepsTheSdkOff) {
    strings("true", "001");
    g_setChannelIdSource([] { return std::string("000054"); });
    eng::UserDefault::getInstance()->setStringForKey("if_approve_policy", "1");
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(gIsSdkLoaded);
}

// Both calls are made without a launch before them, so they may not depend on anything
// applicationDidFinishLaunching sets up.
TEST_F(LaunchApp, BackgroundStopsFramesAndMusic) {
    strings("true", "001");
    GameApplication app;
    auto* audio = eng::SimpleAudioEngine::getInstance();
    audio->playBackgroundMusic("m.mp3", true);
    app.applicationDidEnterBackground();
    EXPECT_FALSE(eng::Director::getInstance()->isAnimating());
    app.applicationWillEnterForeground();
    EXPECT_TRUE(eng::Director::getInstance()->isAnimating());
}

// Fills the frame cache with the seven numbered frames of the effect and a single hero picture.
// Types whose picture is not there must manage with the seven.
class LevelUpEffect : public ::testing::Test {
protected:
    void SetUp() override {
        resetCoreState();
        auto* cache = eng::SpriteFrameCache::getInstance();
        for (int i = 1; i <= 7; ++i)
            cache->addSpriteFrame(eng::SpriteFrame::create("fx.png", eng::Rect(0, 0, 4, 4)), "shengji_" + std::to_string(i) + ".png");
        cache->addSpriteFrame(eng::SpriteFrame::create("fx.png", eng::Rect(0, 0, 4, 4)), "shengji_wujiang.png");
    }
    void TearDown() override { resetCoreState(); }
    eng::TestDriver driver;
};

// The whole effect lasts 1.5 seconds however many frames it has, so the delay for one frame
// varies: 1.5 / 10 = 0.15 with the hero picture's three extra frames, and 1.5 / 7, about 0.214,
// without them.
TEST_F(LevelUpEffect, FramesAndTiming) {
    auto* hero = getUpgradeAniWithType(30);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->getAnimation()->getFrames().size(), 10u);
    EXPECT_NEAR(hero->getDuration(), 1.5, 1e-4);
    auto* other = getUpgradeAniWithType(60);
    EXPECT_EQ(other->getAnimation()->getFrames().size(), 7u);
    EXPECT_NEAR(other->getAnimation()->getDelayPerUnit(), 1.5 / 7, 1e-6);
    auto* missing = getUpgradeAniWithType(10);  // its picture is not in the cache
    EXPECT_EQ(missing->getAnimation()->getFrames().size(), 7u);
}

TEST_F(LevelUpEffect, OneEffectForSeveralLevelsRemovedWhenDone) {
    // A scene has to be running before experience is gained, because the effect is added to it as
    // a child.
    driver.runScene(eng::Scene::create());
    Hero h;
    h.character = 40;
    h.gainExperence(1400);
    ASSERT_TRUE(driver.scene()->getChildByTag(10010));
    EXPECT_EQ(driver.scene()->getChildByTag(10010)->getLocalZOrder(), 10010);
    h.gainExperence(3000);  // another level while the effect runs: still one layer
    // getChildByTag would find a layer whether there is one or two, so the children are counted.
    int layers = 0;
    for (auto* child : driver.scene()->getChildren())
        if (child->getTag() == 10010) ++layers;
    EXPECT_EQ(layers, 1);
    // 1.7 seconds is a little more than the 1.5 the animation takes, which leaves time for the
    // layer to be removed after the last frame.
    driver.advance(1.7);
    EXPECT_FALSE(driver.scene()->getChildByTag(10010));
}

}  // namespace
