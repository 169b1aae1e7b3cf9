// The equipment-piece button, the wrapped text and the text pop-up.
#include "ScreenTestSupport.h"

#include "core/WidgetHelpers.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/ChineseText.h"
#include "ui/EquipmentProductButton.h"
#include "ui/ViewInfo.h"

using namespace screens_test;
using eng::Vec2;

namespace {

class SharedWidgetsTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // The frame file is chosen by the piece's quality, so only the qualities used below, 3 and
        // 5, need one.
        picture("new/public/smallFrame3.png", 100, 100);
        picture("new/public/smallFrame5.png", 100, 100);
        picture("new/pic/equipment/1201.png", 180, 180);
        picture("new/public/ep_bind.png", 30, 30);
        picture("new/public/send_word.png", 30, 30);
    }
    // The fields after the id pair are what decide the button's look: quality the frame, level the
    // text, bind the mark, and identified whether the frame and the level text appear at all.
    static EquipmentProduct piece(int id, int equipmentId, int quality, int level, int bind, bool identified) {
        EquipmentProduct p(id, equipmentId);
        p.quality = quality;
        p.strengthen_level = level;
        p.bind_state = bind;
        p.identified = identified;
        return p;
    }
};

TEST_F(SharedWidgetsTest, EquipmentButtonShowsFrameLevelAndBindMark) {
    struct Case {
        const char* name;
        EquipmentProduct piece;
        const char* normal;
        bool framed;           // the equipment picture sits in a quality frame
        const char* levelText; // nullptr: no level text at all
        const char* bindMark;  // nullptr: none
    };
    // Levels up to 9 are shown as digits, and 10, 11 and 12 as A, B and C. Level 0 creates no
    // text, while 13 creates one that is empty, so nullptr and "" are different expectations. Bind
    // state 1 gives one mark and -1 another; 0 and 2 give none.
    const Case cases[] = {
        {"identified, +B, bound", piece(77, 1201, 3, 11, 1, true), "new/public/smallFrame3.png", true, "+B",
         "new/public/ep_bind.png"},
        {"identified, +9, cannot bind", piece(78, 1201, 5, 9, -1, true), "new/public/smallFrame5.png", true, "+9",
         "new/public/send_word.png"},
        {"identified, +A", piece(79, 1201, 3, 10, 0, true), "new/public/smallFrame3.png", true, "+A", nullptr},
        {"identified, +C", piece(80, 1201, 3, 12, 2, true), "new/public/smallFrame3.png", true, "+C", nullptr},
        {"level 0 has no text", piece(81, 1201, 3, 0, 0, true), "new/public/smallFrame3.png", true, nullptr, nullptr},
        {"level 13 has an empty text", piece(82, 1201, 3, 13, 0, true), "new/public/smallFrame3.png", true, "",
         nullptr},
        {"unidentified shows only its picture", piece(83, 1201, 3, 7, 1, false), "new/pic/equipment/1201.png", false,
         nullptr, "new/public/ep_bind.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new scene, so the button of the case before cannot take the tap at the
        // same position.
        runMainScene();
        EquipmentProductButton* b = EquipmentProductButton::create(&c.piece);
        ASSERT_NE(b, nullptr);
        driver.scene()->addChild(b, 107);
        b->setPosition(200, 300);
        EXPECT_EQ(b->getTag(), c.piece.id);
        EXPECT_TRUE(b->isPressedActionEnabled());
        EXPECT_EQ(b->getNormalPicture().name, c.normal);
        EXPECT_TRUE(b->getPressedPicture().empty());
        EXPECT_TRUE(b->getDisabledPicture().empty());

        // The equipment picture is a child only when the button itself shows a frame. For an
        // unidentified piece the button's own picture is the equipment, and this child is missing.
        auto* image = dynamic_cast<eng::Sprite*>(b->getChildByName("equipmentPicture"));
        EXPECT_EQ(image != nullptr, c.framed);
        if (image) {
            EXPECT_EQ(image->getFileName(), "new/pic/equipment/1201.png");
            EXPECT_EQ(image->getPosition(), Vec2(50, 50));
            // The 180-point picture is scaled by a half to 90, which leaves a margin inside the
            // 100-point frame.
            EXPECT_FLOAT_EQ(image->getContentSize().width * image->getScale(), 90);
            auto* level = dynamic_cast<eng::ui::Text*>(image->getChildByName("levelText"));
            EXPECT_EQ(level != nullptr, c.levelText != nullptr);
            if (level && c.levelText) {
                EXPECT_EQ(level->getString(), c.levelText);
                EXPECT_EQ(level->getFontSize(), 22);
                EXPECT_EQ(level->getAnchorPoint(), Vec2(1, 1));
                // The text belongs to the picture, so its place is given in the picture's unscaled
                // size: 180, 180 is the top right corner, and the 1, 1 anchor keeps the text
                // inside it.
                EXPECT_EQ(level->getPosition(), Vec2(180, 180));
            }
        }
        // The level text is never a direct child of the button, framed or not.
        EXPECT_EQ(b->getChildByName("levelText"), nullptr);
        auto* mark = dynamic_cast<eng::Sprite*>(b->getChildByName("bindMark"));
        // Compares presence with presence, so an unexpected mark fails just as a missing one does.
        EXPECT_EQ(mark != nullptr, c.bindMark != nullptr);
        if (mark && c.bindMark) {
            EXPECT_EQ(mark->getFileName(), c.bindMark);
            EXPECT_EQ(mark->getPosition(), Vec2(20, 82));
        }

        // It is a real button: a tap reaches whatever the screen routes to it.
        int taps = 0;
        b->addTouchEventListener([&](eng::Ref*, eng::ui::TouchEventType t) {
            if (t == eng::ui::TOUCH_EVENT_ENDED) ++taps;
        });
        driver.tap(b);
        EXPECT_EQ(taps, 1);
    }
    EXPECT_EQ(EquipmentProductButton::create(nullptr), nullptr);
}

// The expected height is ratio x ((n / d + 1 + feeds) x (font + 1) + font), where n is half the
// bytes plus 3 and d is two thirds of the characters a line. For 60 bytes, 18 a line and font 20,
// n is 33 and d is 12: 3.75 lines x 21 + 20 = 98.75, doubled to 197.5.
TEST_F(SharedWidgetsTest, ChineseTextSizesFromBytesAndLineFeeds) {
    struct Case {
        const char* name;
        std::string text;
        int width, perLine, fontSize;
        eng::Size size;
    };
    const std::string sixty(60, 'a');
    // Also 60 bytes long, since 29 + 1 + 29 + 1 = 60, so the difference from the first case is due
    // to the line feeds alone: 2 more lines x 21 x 2 = 84 points.
    const std::string withFeeds = std::string(29, 'a') + "\n" + std::string(29, 'a') + "\n";
    // The ratio is 2 up to and including 2000 bytes and 1 above, for width and height alike. In
    // the 2001-byte case half the bytes is rounded down to 1000, giving the same 1003 as for 2000.
    // With 2, 1 or 0 characters a line the divisor is 1, which avoids a division by zero.
    const Case cases[] = {
        {"60 bytes", sixty, 350, 18, 20, {700, 197.5f}},
        {"60 bytes with two line feeds", withFeeds, 350, 18, 20, {700, 281.5f}},
        {"above 2000 bytes: no over-sampling", std::string(2001, 'x'), 350, 18, 20, {350, 1796.25f}},
        {"exactly 2000 bytes", std::string(2000, 'x'), 350, 18, 20, {700, 2 * ((1003.0f / 12 + 1) * 21 + 20)}},
        {"empty text keeps one line", "", 350, 18, 20, {700, 2 * ((3.0f / 12 + 1) * 21 + 20)}},
        {"Chinese bytes count as bytes", "\xe4\xbd\xa0\xe5\xa5\xbd", 100, 18, 22, {200, 2 * ((6.0f / 12 + 1) * 23 + 22)}},
        {"two characters a line", sixty, 30, 2, 20, {60, 2 * ((33.0f / 1 + 1) * 21 + 20)}},
        {"one character a line", sixty, 10, 1, 20, {20, 2 * ((33.0f / 1 + 1) * 21 + 20)}},
        {"no characters a line", sixty, 0, 0, 20, {0, 2 * ((33.0f / 1 + 1) * 21 + 20)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChineseText* t = ChineseText::create(c.text, c.width, c.perLine, c.fontSize);
        ASSERT_NE(t, nullptr);
        // The sizes are compared with a small tolerance because the heights come from divisions in
        // floating point.
        EXPECT_NEAR(t->getContentSize().width, c.size.width, 1e-3);
        EXPECT_NEAR(t->getContentSize().height, c.size.height, 1e-2);
        EXPECT_EQ(t->getString(), c.text);
        EXPECT_EQ(t->getFontSize(), c.fontSize);
        // The text keeps the computed size instead of shrinking to its content.
        EXPECT_FALSE(t->isIgnoreContentAdaptWithSize());
        EXPECT_EQ(t->getTextVerticalAlignment(), eng::ui::TextVAlignment::TOP);
        EXPECT_EQ(t->getAnchorPoint(), Vec2(0, 1));
        // Changing the text later does not resize it.
        t->setString(c.text + "more");
        EXPECT_NEAR(t->getContentSize().height, c.size.height, 1e-2);
    }
    // Read after the loop, so it holds although one case was laid out without doubling.
    EXPECT_FLOAT_EQ(gFontRatio, 2.0f);
}

TEST_F(SharedWidgetsTest, ViewInfoShowsPictureTitleAndLongText) {
    runMainScene();
    // Line feeds and a long run without a break, to show that the body arrives unchanged.
    const std::string body = "line one\nline two\n" + std::string(3000, 'z');
    ViewInfo* v = ViewInfo::create("new/public/probablity.png", "Odds", body);
    ASSERT_NE(v, nullptr);
    driver.scene()->addChild(v, 150);
    driver.frame();

    EXPECT_EQ(v->frameImage->getPosition(), Vec2(320, 568));
    EXPECT_NE(v->closeButton, nullptr);
    auto* header = dynamic_cast<eng::Sprite*>(v->frameImage->getChildByName("headerPicture"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->getFileName(), "new/public/probablity.png");
    // Half the frame's width across, and 50 below its top edge at 800.
    EXPECT_EQ(header->getPosition(), Vec2(290, 750));  // the 580 x 800 frame

    EXPECT_EQ(v->titleText->getString(), "Odds");
    EXPECT_EQ(v->titleText->getLocalZOrder(), 100);
    auto* back = dynamic_cast<eng::Sprite*>(v->frameImage->getChildByName("titleBack"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getFileName(), "new/public/wenzibg.png");
    // Measured from the title instead of fixed numbers, so the plate has to follow the title; its
    // order of 50 against 100 keeps it behind the letters.
    EXPECT_EQ(back->getPosition(), v->titleText->getPosition() + Vec2(-90, 0));
    EXPECT_EQ(back->getLocalZOrder(), 50);

    // The body must be the list's own item, because the list is what scrolls it.
    ASSERT_EQ(v->bodyList->getItem(0), v->bodyText);
    EXPECT_TRUE(v->bodyList->isBounceEnabled());
    EXPECT_EQ(v->bodyText->getString(), body);
    // The height of 3000 is fixed, not measured from the text or its 3000 letters: the test with
    // an empty body expects the same height.
    EXPECT_EQ(v->bodyText->getContentSize(), eng::Size(v->bodyList->getContentSize().width, 3000));
    EXPECT_EQ(v->bodyText->getAnchorPoint(), Vec2(0, 0));

    eng::WeakRef<ViewInfo> weak(v);
    driver.tap(v->closeButton);
    // Closing takes some time, so the clock is moved on before checking that the pop-up is gone.
    driver.advance(0.5);
    EXPECT_FALSE(weak);
}

TEST_F(SharedWidgetsTest, ViewInfoWithEmptyTextsAndMissingPicture) {
    runMainScene();
    // No file of this name is written by the set-up, so the pop-up has to be built without its
    // header picture.
    ViewInfo* v = ViewInfo::create("new/public/none.png", "", "");
    ASSERT_NE(v, nullptr);
    driver.scene()->addChild(v, 150);
    driver.frame();
    EXPECT_EQ(v->titleText->getString(), "");
    EXPECT_EQ(v->bodyText->getString(), "");
    EXPECT_EQ(v->bodyText->getContentSize().height, 3000);
}

} // namespace
