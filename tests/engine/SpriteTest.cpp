/*
 * Checks how pictures, sprite sheets and labels are loaded and what happens when a file is missing
 * or broken. The fixture writes small files below the driver's writable path and points the
 * FileUtils search path there, so the engine finds them by the same relative names a program would
 * use. From there the tests go through the texture and frame caches, either directly or by way of
 * Sprite. Asynchronous loads answer during later frames, so those tests step the driver until the
 * answer is in.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/testing/TestDriver.h"
#include "tests/support/common/TestFiles.h"

using namespace eng;

namespace {

using testsupport::pngHeader;

class SpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = driver.writablePath() + "res/";
        // FileUtils is shared by the whole process, so TearDown has to take this path out again.
        FileUtils::getInstance()->setSearchPaths({root});
        // A header is enough for these tests, since the picture size is read from it and no pixels
        // are checked.
        write("new/map/tile.png", pngHeader(120, 80));
        write("new/battle/skill/bebeated.png", pngHeader(256, 256));
        // The first frame is a trimmed picture: 60x70 pixels in the sheet stand for an original of
        // 64x72, with an offset. The second is stored rotated. The texture is named without a
        // folder, so it has to be looked up beside the plist.
        write("new/battle/skill/bebeated.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
 <key>frames</key><dict>
  <key>bebeated1.png</key><dict>
   <key>frame</key><string>{{2,4},{60,70}}</string><key>offset</key><string>{1,-1}</string>
   <key>rotated</key><false/><key>sourceSize</key><string>{64,72}</string></dict>
  <key>bebeated2.png</key><dict>
   <key>frame</key><string>{{64,4},{60,70}}</string><key>offset</key><string>{0,0}</string>
   <key>rotated</key><true/><key>sourceSize</key><string>{60,70}</string></dict>
 </dict>
 <key>metadata</key><dict><key>format</key><integer>2</integer>
  <key>textureFileName</key><string>bebeated.png</string></dict>
</dict></plist>)");
    }
    void TearDown() override { FileUtils::getInstance()->setSearchPaths({}); }
    void write(const std::string& rel, const std::string& data) {
        FileUtils::getInstance()->writeStringToFile(data, root + rel);
    }
    TestDriver driver;
    std::string root;
};

TEST_F(SpriteTest, SpriteFromFileTakesThePictureSizeAndMissingFilesStillMakeASprite) {
    Sprite* s = Sprite::create("new/map/tile.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(120, 80));
    EXPECT_EQ(s->getAnchorPoint(), Vec2::ANCHOR_MIDDLE);
    // The same pointer means that the sprite's picture came from the cache and was not loaded a
    // second time.
    EXPECT_EQ(TextureCache::getInstance()->addImage("new/map/tile.png"), s->getTexture());

    LogCapture log;
    Sprite* missing = Sprite::create("new/map/none.png");
    ASSERT_NE(missing, nullptr);
    // A missing picture costs only the texture. The sprite still exists and remembers the name, so
    // callers can go on using the pointer, and the log names the file.
    EXPECT_EQ(missing->getTexture(), nullptr);
    EXPECT_EQ(missing->getFileName(), "new/map/none.png");
    EXPECT_TRUE(log.contains("new/map/none.png"));
    EXPECT_EQ(Sprite::create()->getContentSize(), Size::ZERO);
}

TEST_F(SpriteTest, SheetPlistGivesNamedFramesThroughFileUtils) {
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("new/battle/skill/bebeated.plist"));
    SpriteFrame* f1 = cache->getSpriteFrameByName("bebeated1.png");
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1->getRect(), Rect(2, 4, 60, 70));
    EXPECT_EQ(f1->getOffset(), Vec2(1, -1));
    EXPECT_EQ(f1->getOriginalSize(), Size(64, 72));
    // The bare name in the plist got the folder of the plist put in front.
    EXPECT_EQ(f1->getTextureFileName(), "new/battle/skill/bebeated.png");
    EXPECT_TRUE(cache->getSpriteFrameByName("bebeated2.png")->isRotated());
    EXPECT_EQ(cache->getSpriteFrameByName("bebeated3.png"), nullptr);

    Sprite* s = Sprite::createWithSpriteFrameName("bebeated1.png");
    ASSERT_NE(s, nullptr);
    // The sprite takes the untrimmed 64x72, not the 60x70 cut out of the sheet, so trimming does
    // not change the layout.
    EXPECT_EQ(s->getContentSize(), Size(64, 72));
    // Unlike a missing picture file, an unknown frame name gives no sprite at all, so callers must
    // check for null.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("bebeated3.png"), nullptr);

    cache->removeSpriteFramesFromFile("new/battle/skill/bebeated.plist");
    EXPECT_EQ(cache->getSpriteFrameByName("bebeated1.png"), nullptr);
}

TEST_F(SpriteTest, BrokenOrMissingSheetsAreRefusedWithALogLine) {
    // This one is well-formed XML, but its frames entry is a string where a dictionary belongs.
    // The next one is no XML, and the third file does not exist.
    write("new/bad.plist", "<plist><dict><key>frames</key><string>no</string></dict></plist>");
    write("new/garbage.plist", "\x01\x02 not xml at all");
    LogCapture log;
    auto* cache = SpriteFrameCache::getInstance();
    EXPECT_FALSE(cache->addSpriteFramesWithFile("new/bad.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("new/garbage.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("new/none.plist"));
    // A refused sheet must not leave some of its frames behind.
    EXPECT_EQ(cache->getFrameCount(), 0u);
    EXPECT_FALSE(log.lines().empty());
}

TEST_F(SpriteTest, AsyncLoadCallsBackOnTheMainThreadAlsoOnFailure) {
    auto* cache = TextureCache::getInstance();
    int calls = 0;
    Texture2D* good = nullptr;
    bool missingCalled = false;
    // Starts as a non-null marker that is only compared, so finding nullptr later proves that the
    // callback passed it.
    Texture2D* missing = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync("new/map/tile.png", [&](Texture2D* t) {
        calls++;
        good = t;
    });
    cache->addImageAsync("new/map/none.png", [&](Texture2D* t) {
        calls++;
        missingCalled = true;
        missing = t;
    });
    EXPECT_EQ(calls, 0); // never from inside the call
    // The number of frames a load takes is not fixed, hence the wait on a condition. The callbacks
    // write to locals by reference, so both must have run before the test returns.
    ASSERT_TRUE(driver.runUntil([&] { return calls == 2; }));
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->getPixelsWide(), 120);
    EXPECT_TRUE(missingCalled);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(cache->pendingAsyncLoads(), 0u);

    // A picture already in the cache still answers later, not from inside the call.
    bool again = false;
    cache->addImageAsync("new/map/tile.png", [&](Texture2D* t) { again = t == good; });
    EXPECT_FALSE(again);
    driver.frame();
    EXPECT_TRUE(again);
}

// A load target in the form callfuncO_selector takes: a member function that receives the texture
// as a Ref.
class Loader : public Node {
public:
    ENG_CREATE_FUNC(Loader)
    void loaded(Ref* texture) {
        count++;
        last = texture;
    }
    int count = 0;
    Ref* last = nullptr;
};

TEST_F(SpriteTest, BoundLoadsCallTheirTargetAndEndWithIt) {
    auto* cache = TextureCache::getInstance();
    // Held over the whole test, because a bound load is dropped when its target dies.
    RefPtr<Loader> keep(Loader::create());
    cache->addImageAsync("new/map/tile.png", keep.get(), callfuncO_selector(Loader::loaded));
    ASSERT_TRUE(driver.runUntil([&] { return keep->count == 1; }));
    EXPECT_EQ(keep->last, cache->getTextureForKey("new/map/tile.png"));

    int late = 0;
    {
        AutoreleasePool pool; // drops its objects at the end of the block, before any answer can come
        // When the block ends, both this reference and the pool's are gone, so the target dies
        // while its load is still pending.
        RefPtr<Loader> gone(Loader::create());
        cache->addImageAsync("new/map/none.png", gone.get(), [&](Texture2D*) { late++; });
    }
    bool other = false;
    // That a call does not come cannot be waited for. This unbound load of the same file, asked
    // for later, gives the test an answer to wait on before it checks that late is still 0.
    cache->addImageAsync("new/map/none.png", [&](Texture2D*) { other = true; });
    ASSERT_TRUE(driver.runUntil([&] { return other; }));
    EXPECT_EQ(late, 0);
}

TEST_F(SpriteTest, ImageSizesFromHeadersAndGarbage) {
    struct Case {
        std::string bytes;
        bool ok;
        int w, h;
    };
    // The length is passed because the data contains zero bytes, at which a string built from a
    // plain literal would end.
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x00\x32\x00\x64\x01\x01\x11\x00",
                           21);
    // Two good headers, then input that must be refused: a width of zero and data that stops too
    // early. Refusal means returning false, not reading past the end.
    for (const Case& c : {Case{pngHeader(3, 5), true, 3, 5}, Case{jpeg, true, 100, 50},
                          Case{pngHeader(0, 5), false, 0, 0}, Case{"\x89PNG", false, 0, 0}, Case{"", false, 0, 0},
                          Case{std::string("\xFF\xD8\xFF\xC0\x00", 5), false, 0, 0}}) {
        int w = 0, h = 0;
        EXPECT_EQ(Texture2D::readImageSize(c.bytes, &w, &h), c.ok);
        // The sizes are compared only on success; what a failed read leaves in w and h is not
        // fixed here.
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST_F(SpriteTest, ArchiveKeyIsKeptInFourParts) {
    TextureArchiveKey::setKey(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
    EXPECT_TRUE(TextureArchiveKey::isKeySet());
    EXPECT_EQ(TextureArchiveKey::getKeyPart(2), 0x33333333u);
    // Valid indexes are 0 to 3. One beyond them reads as 0.
    EXPECT_EQ(TextureArchiveKey::getKeyPart(7), 0u);
}

TEST_F(SpriteTest, LabelsKeepTheirPropertiesAndMeasureText) {
    Label* l = Label::createWithTTF("Hello", "new/fonts/hanti.ttf", 28);
    EXPECT_EQ(l->getKind(), Label::Kind::TTF);
    EXPECT_EQ(l->getString(), "Hello");
    EXPECT_GT(l->getContentSize().width, 0.f);
    float w = l->getContentSize().width;
    l->setString("Hello, world");
    EXPECT_GT(l->getContentSize().width, w);
    l->setDimensions(200, 85);
    // Once dimensions are set they decide the content size, and the measured text no longer does.
    EXPECT_EQ(l->getContentSize(), Size(200, 85));
    l->setHorizontalAlignment(TextHAlignment::CENTER);
    l->setColor(Color3B(245, 222, 179));
    // Cloned after the changes, so the copy has to carry the current text, alignment and colour
    // and not those from creation.
    Node* copy = l->clone();
    auto* lc = dynamic_cast<Label*>(copy);
    ASSERT_NE(lc, nullptr);
    EXPECT_EQ(lc->getString(), "Hello, world");
    EXPECT_EQ(lc->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(lc->getColor(), Color3B(245, 222, 179));
    // The argument order differs from createWithTTF: here the font file comes first and the text
    // second.
    Label* bm = Label::createWithBMFont("new/fonts/word/xue.fnt", "123");
    EXPECT_EQ(bm->getKind(), Label::Kind::BMFONT);
    EXPECT_EQ(bm->getFontName(), "new/fonts/word/xue.fnt");
}

} // namespace
