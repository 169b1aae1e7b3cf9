// The newbie-guide overlay driven by touches: where it points for each window and target, which
// touches count as the guided control, its three modes and own buttons, quitting the guide, and the
// step report every guided screen sends.
#include "DialogTestSupport.h"

#include <cstdio>

#include "platform/testing/LayoutCheck.h"
#include "platform/ui/Slider.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"

using namespace dialogs_test;

namespace {

// A guided screen: records what its guide callbacks receive.
class GuidedScreen : public BaseLayer {
public:
    ENG_CREATE_FUNC(GuidedScreen)
    void guideTouched(eng::Ref* sender, eng::ui::TouchEventType type) {
        auto* node = dynamic_cast<eng::Node*>(sender);
        // -100 stands for anything but an ended touch sent by a node, so a forwarded begin or move
        // shows up as a wrong entry in tags instead of passing unnoticed.
        tags.push_back(node && type == eng::ui::TOUCH_EVENT_ENDED ? node->getTag() : -100);
    }
    void sliderMoved(eng::Ref* sender, eng::ui::SliderEventType) {
        // A sender that is no slider is stored as null, which the later comparison with the real
        // slider then catches.
        sliderSenders.push_back(dynamic_cast<eng::ui::Slider*>(sender));
    }
    bool reported(eng::VariantMap* reply) {
        // The reply's kind is recorded before the bool is derived, so NotMine replies land in
        // replies as well.
        GuideStep::Reply r = GuideStep::takeReport(reply);
        replies.push_back(r);
        return r != GuideStep::Reply::NotMine;
    }
    std::vector<int> tags;
    std::vector<eng::ui::Slider*> sliderSenders;
    std::vector<GuideStep::Reply> replies;
};

// A target that is a Layer but not a BaseLayer, which lets the design point cases vary the kind of
// target on its own.
class PlainTarget : public eng::Layer {
public:
    ENG_CREATE_FUNC(PlainTarget)
    void guideTouched(eng::Ref*, eng::ui::TouchEventType) {}
};

// Fixture with the main menu at z-order 106 and the guided screen just above it at 107. The scene
// owns the screen through addChild, so the raw pointer is good as long as that scene runs.
class ClippingGuideTest : public DialogTest {
protected:
    void SetUp() override {
        // The base setup comes first: it provides the search paths, pictures and string table that
        // the nodes created below draw on.
        DialogTest::SetUp();
        runMainScene();
        screen = GuidedScreen::create();
        scene()->addChild(screen, 107);
        driver.frame();
    }
    ClippingGuide* show(const Vec2& point, const std::string& key = "guide_to_sure", bool girl = false) {
        // 77 is the overlay's tag, the one dismiss() takes to find it again, and 9 is the guided
        // control's tag, which the callback should see on its sender.
        ClippingGuide* g = GuideStep::show(scene(), 77, 9, screen, toucheventselector(GuidedScreen::guideTouched),
                                           point, key, girl);
        // The frame puts the new overlay on stage before a test taps. The returned pointer owns
        // nothing, so a test that looks at the guide after its removal must hold a RefPtr.
        driver.frame();
        return g;
    }
    GuidedScreen* screen = nullptr;
};

// The expected points follow from 640 x 1136, where nothing moves. A width of 720 has 80 to spare,
// and half of it shifts x from 100 to 140, but just for a BaseLayer target. A height of 960 lacks
// 176, and half of that lowers y from 200 to 112 for both kinds of target. The girl rows keep the
// point as given.
TEST_F(ClippingGuideTest, DesignPointsAreMovedByTheWindowAndTheTargetKind) {
    struct Case {
        float frameW, frameH;
        eng::ResolutionPolicy policy;
        bool baseScreen, girl;
        Vec2 expected;
    };
    const Case cases[] = {
        {640, 1136, eng::ResolutionPolicy::FIXED_HEIGHT, true, false, {100, 200}},
        {720, 1136, eng::ResolutionPolicy::FIXED_HEIGHT, true, false, {140, 200}},
        {720, 1136, eng::ResolutionPolicy::FIXED_HEIGHT, false, false, {100, 200}},
        {720, 1136, eng::ResolutionPolicy::FIXED_HEIGHT, true, true, {100, 200}},
        {640, 960, eng::ResolutionPolicy::FIXED_WIDTH, true, false, {100, 112}},
        {640, 960, eng::ResolutionPolicy::FIXED_WIDTH, false, false, {100, 112}},
        {640, 960, eng::ResolutionPolicy::FIXED_WIDTH, false, true, {100, 200}},
    };
    for (const Case& c : cases) {
        // The window is sized before the guide is created, and guidePoint is read without a frame
        // in between, so the shift has to be worked out during creation.
        driver.setFrameSize(c.frameW, c.frameH, c.policy);
        // The target is not added to a scene, so this RefPtr is what keeps it alive while the
        // guide refers to it.
        eng::RefPtr<eng::Ref> target(c.baseScreen ? static_cast<eng::Ref*>(GuidedScreen::create())
                                                  : static_cast<eng::Ref*>(PlainTarget::create()));
        ClippingGuide* g = ClippingGuide::create(1, target.get(), toucheventselector(GuidedScreen::guideTouched),
                                                 Vec2(100, 200), "text", c.girl, false);
        ASSERT_NE(g, nullptr);
        EXPECT_FLOAT_EQ(g->guidePoint.x, c.expected.x) << c.frameW << "x" << c.frameH << " base " << c.baseScreen;
        EXPECT_FLOAT_EQ(g->guidePoint.y, c.expected.y) << c.frameW << "x" << c.frameH << " base " << c.baseScreen;
    }
}

// For the point (300, 500) the area runs from x 200 to 500 and from y 400 to 900: 100 to the left
// and below, 200 to the right and 400 above. The edges count, as (200, 400) and (500, 900) show,
// and one unit beyond each side does not.
TEST_F(ClippingGuideTest, OnlyATouchInTheAreaAboveAndRightOfThePointContinues) {
    show(Vec2(300, 500));
    struct Case {
        Vec2 at;
        bool counts;
    };
    const Case cases[] = {
        {{499, 899}, true}, {{200, 400}, true},  {{500, 900}, true},  {{300, 500}, true},
        {{501, 500}, false}, {{199, 500}, false}, {{300, 399}, false}, {{300, 901}, false},
    };
    for (const Case& c : cases) {
        // Emptied for each tap so that the size below counts this tap alone.
        screen->tags.clear();
        driver.tapAt(c.at);
        // One entry per counted tap also shows that the begin of the touch is not forwarded
        // besides its end.
        EXPECT_EQ(screen->tags.size(), c.counts ? 1u : 0u) << c.at.x << "," << c.at.y;
        // The size check above does not stop the test, so the emptiness test guards the access to
        // tags[0].
        if (c.counts && !screen->tags.empty()) {
            EXPECT_EQ(screen->tags[0], 9);
        }
    }
}

TEST_F(ClippingGuideTest, NothingBeneathTheOverlayTakesATouch) {
    auto* under = eng::ui::Button::create("new/public/button5.png");
    under->setPosition(Vec2(320, 300));
    screen->addChild(under, 10);
    driver.frame();
    // A first tap without the overlay proves that the button can be reached, so the unchanged
    // count later can be put down to the guide.
    ASSERT_TRUE(driver.tapWidget(under));
    const unsigned before = under->getTapCount();
    // Held in a RefPtr because onStage() reads the guide after dismiss() has removed it.
    eng::RefPtr<ClippingGuide> g(show(Vec2(300, 500)));
    // With the point at (300, 500) the area starts at y 400, so this tap at y 300 falls outside it
    // and must be swallowed rather than passed on.
    driver.tapAt(Vec2(320, 300));
    EXPECT_EQ(under->getTapCount(), before);
    // The screen's callback removes the overlay; then the control below works again.
    GuideStep::dismiss(scene(), 77);
    driver.frame();
    EXPECT_FALSE(onStage(g.get()));
    EXPECT_TRUE(driver.tapWidget(under));
}

// Bubble and hand go to the side with more room: right of the point up to x 300 and left beyond
// it, above a low point and below a high one. The hand is 50 away on both axes and the bubble 150
// in height, while its sideways distance differs by quadrant: 90, 95, 100 or 70. The height 280
// itself counts as low at x 300 but as high at x 301, which is why the rows sit so close to the
// border.
TEST_F(ClippingGuideTest, ArrowPicturesFollowTheQuadrantOfThePoint) {
    struct Case {
        Vec2 point, bubble, hand;
        float turn;
    };
    const Case cases[] = {
        {{300, 280}, {390, 430}, {350, 330}, 270},
        {{100, 100}, {190, 250}, {150, 150}, 270},
        {{301, 279}, {206, 429}, {251, 329}, 180},
        {{301, 280}, {201, 130}, {251, 230}, 90},
        {{500, 900}, {400, 750}, {450, 850}, 90},
        {{300, 281}, {370, 131}, {350, 231}, 0},
    };
    for (const Case& c : cases) {
        // The guide is searched from its own root and not put on the scene, so its pictures must
        // already stand in place once create() returns.
        ClippingGuide* g = ClippingGuide::create(1, screen, toucheventselector(GuidedScreen::guideTouched), c.point,
                                                 "text", false, false);
        ASSERT_NE(g, nullptr);
        eng::Node* bubble = driver.find("guideBubble", g);
        eng::Node* hand = driver.find("guideHand", g);
        eng::Node* marker = driver.find("guideMarker", g);
        ASSERT_TRUE(bubble && hand && marker);
        EXPECT_EQ(bubble->getPosition(), c.bubble) << c.point.x << "," << c.point.y;
        EXPECT_EQ(hand->getPosition(), c.hand) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(hand->getRotation(), c.turn) << c.point.x << "," << c.point.y;
        EXPECT_EQ(marker->getPosition(), c.point);
        // The text sits in its bubble: 220 x 120 gives (120, 39).
        eng::Node* text = driver.find("guideBubble/guideText", g);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getPosition(), Vec2(120, 39));
        // These guides are made without the girl, and the next button belongs to girl mode.
        EXPECT_EQ(driver.find("guideNext", g), nullptr);
    }
}

// Without the girl, the point (320, 568) would accept touches from x 220 to 520 and y 468 to 968.
// Both free taps lie outside that, so their two entries show that girl mode drops the area check.
TEST_F(ClippingGuideTest, GirlModeContinuesOnAnyTouchAndOnceOnTheNextButton) {
    ClippingGuide* g = show(Vec2(320, 568), "guide_to_sure", true);
    ASSERT_NE(driver.find("guideGirl", g), nullptr);
    EXPECT_EQ(driver.find("guideGirl", g)->getPosition(), Vec2(110, 418));
    driver.tapAt(Vec2(20, 20));
    driver.tapAt(Vec2(620, 1000));
    EXPECT_EQ(screen->tags, (std::vector<int>{9, 9}));
    screen->tags.clear();
    auto* next = dynamic_cast<eng::ui::Button*>(driver.find("guideNext", g));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->getPosition(), Vec2(475, 508));
    ASSERT_TRUE(driver.tapWidget(next));
    // The next button lies on an overlay that itself reacts to any touch, so a tap on it could be
    // reported twice. A single 9 shows that it is not.
    EXPECT_EQ(screen->tags, (std::vector<int>{9}));
}

// With the shipped girl and next pictures, the girl's bubble text of one line and of two (the
// longest guide text) lies clear of the girl beside it and of the next button below it.
TEST_F(ClippingGuideTest, TheGirlsBubbleTextIsClearOfTheGirlAndTheNextButton) {
    // The scratch folder precedes the repository's resources in the search paths. Deleting the two
    // made-up pictures there lets the shipped ones with their real sizes be found.
    for (const char* shipped : {"new/public/guide_girl.png", "new/public/clip_next.png"})
        std::remove((driver.writablePath() + "res/" + shipped).c_str());
    // Both caches go as well, or the paths and sizes of the deleted pictures could still be
    // served.
    eng::FileUtils::getInstance()->purgeCache();
    eng::ui::purgePictureCache();
    for (const char* key : {"guide_to_ckbz", "guide_to_jzjz10"}) {
        SCOPED_TRACE(key);
        ClippingGuide* g = show(Vec2(340, 568), key, true);
        ASSERT_NE(g, nullptr);
        std::string near;
        // checkLayout() covers more than this guide, so just the findings whose first path names
        // guideText are kept. Collecting their lines makes a failure print them all.
        for (const eng::LayoutFinding& f : eng::checkLayout())
            if (f.paths[0].find("guideText") != std::string::npos) near += f.line() + "\n";
        EXPECT_EQ(near, "");
        // Removed before the next key, so that the text of the earlier guide cannot add findings
        // to the later one.
        g->removeFromParent();
        driver.frame();
    }
}

TEST_F(ClippingGuideTest, SliderModeForwardsTheSliderAndIgnoresTouches) {
    ClippingGuide* g = GuideStep::showSlider(scene(), 78, 4, screen, sliderpercentchangedselector(GuidedScreen::sliderMoved),
                                             Vec2(320, 500));
    driver.frame();
    auto* slider = dynamic_cast<eng::ui::Slider*>(driver.find("guideSlider", g));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getTag(), 4);
    // The slider stands 5 to the right of the point it was given, at the same height.
    EXPECT_EQ(slider->getPosition(), Vec2(325, 500));
    EXPECT_EQ(driver.find("guideText", g), nullptr);
    // For the point (320, 500) this tap lies inside the area that an ordinary guide accepts, so
    // silence here is due to slider mode.
    driver.tapAt(Vec2(320, 700));
    EXPECT_TRUE(screen->tags.empty());
    const Vec2 c = slider->getWorldCenter();
    driver.drag(c, c + Vec2(100, 0));
    // Without at least one recorded sender the loop below would check nothing and still pass.
    ASSERT_FALSE(screen->sliderSenders.empty());
    for (auto* s : screen->sliderSenders) EXPECT_EQ(s, slider);
    EXPECT_TRUE(screen->tags.empty());
}

// In these rows the skip button depends on the text alone: guide_to_sure has it with and without
// the girl. The next button needs the girl and is still left out for guide_to_end.
TEST_F(ClippingGuideTest, SkipAndNextButtonsDependOnTheText) {
    struct Case {
        const char* key;
        bool girl, skip, next;
    };
    const Case cases[] = {
        {"guide_to_sure", false, true, false}, {"guide_to_sure", true, true, true},
        {"guide_to_end", true, true, false},   {"guide_to_ckbz1", false, false, false},
        {"guide_to_jzjz11", true, false, true}, {"guide_to_world", false, false, false},
    };
    for (const Case& c : cases) {
        // The guide receives the looked-up text and not the key, so its choice of buttons rests on
        // the string the table holds.
        ClippingGuide* g = ClippingGuide::create(1, screen, toucheventselector(GuidedScreen::guideTouched),
                                                 Vec2(320, 568), g_getText(c.key), c.girl, false);
        ASSERT_NE(g, nullptr);
        eng::Node* skip = driver.find("guideSkip", g);
        EXPECT_EQ(skip != nullptr, c.skip) << c.key;
        if (skip) {
            EXPECT_EQ(skip->getPosition(), Vec2(550, 1046));
        }
        EXPECT_EQ(driver.find("guideNext", g) != nullptr, c.next) << c.key;
    }
    // On a list that its window has raised by 85, the skip button still stands at (550, 1046) of the screen.
    auto* list = eng::Layer::create();
    // Raising the parent by 85 would carry a button placed at fixed local coordinates up to y
    // 1131. The check therefore converts to world space, where 1046 must come out.
    list->setPosition(0, 85);
    scene()->addChild(list);
    ClippingGuide* g = GuideStep::show(list, 5, 6, screen, toucheventselector(GuidedScreen::guideTouched),
                                       Vec2(180, 705), "guide_to_sure");
    ASSERT_NE(g, nullptr);
    driver.frame();
    eng::Node* skip = driver.find("guideSkip", g);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getParent()->convertToWorldSpace(skip->getPosition()), Vec2(550, 1046));
    list->removeFromParent();
}

TEST_F(ClippingGuideTest, AMissingTargetMakesTouchesDoNothing) {
    eng::WeakRef<GuidedScreen> gone;
    {
        // This screen is not added to the scene, so nothing keeps it beyond the next frame. Girl
        // mode is chosen because there any touch would be forwarded to the target.
        auto* s = GuidedScreen::create();
        gone.reset(s);
        ClippingGuide* g = GuideStep::show(scene(), 77, 9, s, toucheventselector(GuidedScreen::guideTouched),
                                           Vec2(320, 568), "guide_to_sure", true);
        ASSERT_NE(g, nullptr);
    }
    driver.frame();
    // Makes sure the target is really gone, otherwise the taps below would not test the case.
    ASSERT_TRUE(gone.expired());
    driver.tapAt(Vec2(320, 568));
    ASSERT_NE(driver.find("guideNext"), nullptr);
    // The button still takes the tap although there is no longer a screen to tell.
    EXPECT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(driver.find("guideNext"))));
}

// Adds the server connection and the state of a running guide: a step code and the isChatClose
// flag, both set to values that a completed quit changes.
class GuideQuitTest : public ClippingGuideTest {
protected:
    void SetUp() override {
        ClippingGuideTest::SetUp();
        connect();
        UserInfo::getInstance()->fresh_code = "ZMXB";
        eng::UserDefault::getInstance()->setBoolForKey("isChatClose", true);
    }
    // Skip, then confirm the question.
    void quit(ClippingGuide* g) {
        // A failed ASSERT here leaves this helper only; the calling test runs on with the failure
        // recorded.
        ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(driver.find("guideSkip", g))));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_getText("pass_guide_warm"));
        driver.advance(0.3);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip("game_user.quit_guide"));
    }
};

TEST_F(GuideQuitTest, ConfirmedQuitEmptiesTheCodeAndRemovesTheOverlay) {
    // A null fill sends a reply without parameters, and with no message in it the quit counts as
    // accepted. The handler must be registered before the request goes out.
    answer("game_user.quit_guide", nullptr);
    eng::RefPtr<ClippingGuide> keep(show(Vec2(300, 500)));
    ClippingGuide* g = keep.get();
    quit(g);
    driver.frame();
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "");
    // The fallback is true, so a false result must come from a stored value. The refused case
    // below mirrors this with a false fallback.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("isChatClose", true));
    EXPECT_FALSE(onStage(g));
    EXPECT_TRUE(screen->tags.empty());
}

TEST_F(GuideQuitTest, ARefusedQuitShowsTheMessageAndKeepsTheGuide) {
    // A message in the reply is what makes it a refusal. The code, the flag and the overlay must
    // then all stay as they were.
    answer("game_user.quit_guide", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "稍后再试"); });
    ClippingGuide* g = show(Vec2(300, 500));
    quit(g);
    driver.frame();
    EXPECT_EQ(popupText(), "稍后再试");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "ZMXB");
    EXPECT_TRUE(onStage(g));
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("isChatClose", false));
}

TEST_F(GuideQuitTest, CancellingTheQuestionLeavesTheOverlay) {
    ClippingGuide* g = show(Vec2(300, 500));
    ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Widget*>(driver.find("guideSkip", g))));
    driver.advance(0.3);
    ASSERT_TRUE(driver.tapWidget(warnBox()->cancelButton));
    driver.frame();
    // The request belongs to the confirm button; the skip button by itself sends nothing.
    EXPECT_TRUE(requests("game_user.quit_guide").empty());
    EXPECT_TRUE(onStage(g));
}

// A message decides the outcome: the second row also offers BDBZ, yet the code stays ZMXB. An
// empty next code without a message still counts as Advanced and leaves the code empty.
TEST_F(GuideQuitTest, AStepReportTakesTheNextCodeOrKeepsTheCodeOnARefusal) {
    struct Case {
        const char* message;
        const char* next;
        GuideStep::Reply reply;
        const char* codeAfter;
    };
    const Case cases[] = {
        {"", "BDBZ", GuideStep::Reply::Advanced, "BDBZ"},
        {"步骤未完成", "BDBZ", GuideStep::Reply::Refused, "ZMXB"},
        {"", "", GuideStep::Reply::Advanced, ""},
    };
    // Requests pile up on the server over the whole test, so each pass waits for one more. Waiting
    // for the first again would succeed at once on an old request.
    size_t n = 0;
    for (const Case& c : cases) {
        // Set back each time because an accepted report in the pass before has replaced it.
        UserInfo::getInstance()->fresh_code = "ZMXB";
        // The case is captured by value since the handler runs later, when the request reaches the
        // server.
        answer("game_user.submit_fresh_code", [c](sfs::SFSObjectPtr& p) {
            p->putUtfString("message", c.message);
            p->putUtfString("next_code", c.next);
        });
        screen->replies.clear();
        GuideStep::report("ZMXB", screen, reply_selector(GuidedScreen::reported));
        ASSERT_TRUE(roundTrip("game_user.submit_fresh_code", ++n));
        ASSERT_EQ(requests("game_user.submit_fresh_code").back()->getUtfString("fresh_code"), "ZMXB");
        // Exactly one entry shows that the screen's callback ran once for this reply.
        ASSERT_EQ(screen->replies.size(), 1u);
        EXPECT_EQ(screen->replies[0], c.reply) << c.message;
        EXPECT_EQ(UserInfo::getInstance()->fresh_code, c.codeAfter) << c.message;
        if (*c.message) {
            EXPECT_EQ(popupText(), c.message);
        }
    }
}

} // namespace
