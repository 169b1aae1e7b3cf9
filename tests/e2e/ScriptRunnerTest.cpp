// The script runner on a small scene: the verbs act through the real touch dispatch, waits run the
// virtual clock, and every failure names its line and what was missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app/ClientSession.h"
#include "platform/app/ScriptRunner.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "platform/ui/UiTestDriver.h"

using namespace eng;
using namespace eng::ui;

namespace {

// A screen type that does not name itself: "@Type" falls back to the C++ type.
class SmallScreen : public Layer {
public:
    ENG_CREATE_FUNC(SmallScreen)
};

// Adapts a UiTestDriver to the interface the runner plays through. frame() and now() go to the
// same driver, so a script's waits are measured on the clock that its own frames advance. The
// driver is held by reference and must outlive the host.
class DriverHost : public ScriptHost {
public:
    explicit DriverHost(UiTestDriver& d) : d_(d) {}
    UiTestDriver& driver() override { return d_; }
    void frame() override { d_.frame(); }
    double now() override { return d_.now(); }
    void say(const std::string& line) override { said.push_back(line); }
    // A negative stopAt means no stop is asked for. Once the clock has reached stopAt the answer
    // stays true, so a script started later on the same host is stopped as well.
    bool stopRequested() override { return stopAt >= 0 && d_.now() >= stopAt; }
    std::vector<std::string> said;
    double stopAt = -1;

private:
    UiTestDriver& d_;
};

// Builds the scene the tests share: a button, and a panel that is hidden until the button has been
// tapped. The node pointers are never deleted here; they only give the tests a way to reach nodes
// of the scene handed to the driver.
class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the nodes are made: the edit box below names its picture relative to
        // this folder.
        FileUtils::getInstance()->setSearchPaths({std::string(VESK_SOURCE_DIR) + "/Resources"});
        Scene* scene = Scene::create();
        screen = SmallScreen::create();
        // The 77 is the tag by which paths find this screen, as in "#77/panel/nameBox".
        scene->addChild(screen, 0, 77);

        go = Button::create();
        go->ignoreContentAdaptWithSize(false);
        go->setContentSize(Size(120, 60));
        go->setPosition(Vec2(320, 800));
        go->setName("btnGo");
        // A tap shows the panel one second later, as a reply would.
        go->addClickEventListener([this](Ref*) {
            // The count rises at the tap itself, the panel only after a second of the driver's
            // clock, so a test can tell a tap that landed from the effect it has later.
            ++goTaps;
            screen->scheduleOnce([this](float) { panel->setVisible(true); }, 1.0f, "show");
        });
        screen->addChild(go, 1);

        panel = Layout::create();
        panel->setName("panel");
        panel->setContentSize(Size(300, 200));
        panel->setPosition(Vec2(100, 100));
        // Hidden from the start, which also takes the edit box inside it off screen. Tests use
        // this for paths that exist in the tree but must not count as shown.
        panel->setVisible(false);
        screen->addChild(panel, 1);

        box = EditBox::create(Size(200, 40), Scale9Sprite::create("new/public/inputbox.png"));
        box->setName("nameBox");
        box->setPosition(Vec2(200, 200));
        panel->addChild(box, 1);

        driver.runScene(scene);
    }

    // Loads a script under the name "t.txt", which is what the expected messages begin with. A
    // caller that passes no error pointer only learns whether the load worked. Tests call it
    // repeatedly on one runner: the new script replaces the old, while the scene and the clock go
    // on from where they were.
    bool load(const std::string& text, std::string* error = nullptr) {
        std::string ignored;
        return runner.load(text, error ? error : &ignored, "t.txt");
    }

    // The order of these three matters: members are constructed in the order declared, the host
    // binds to the driver and the runner is built from the host. Moving one up would hand it an
    // object that does not exist yet.
    UiTestDriver driver;
    DriverHost host{driver};
    ScriptRunner runner{host};
    SmallScreen* screen = nullptr;
    Button* go = nullptr;
    Layout* panel = nullptr;
    EditBox* box = nullptr;
    int goTaps = 0;
};

// All of these are settled while loading; no script is run. Paths are not looked up at that stage,
// so cases may name "pad" or "vol" although this scene has neither.
TEST_F(ScriptRunnerTest, MalformedScriptsAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"tap btnGo\njump btnGo\n", "t.txt:2: unknown command \"jump\""},
        {"wait soon\n", "t.txt:1: wait needs a number of seconds"},
        {"wait -1\n", "t.txt:1: wait needs a number of seconds"},
        {"waitfor panel later\n", "t.txt:1: waitfor: the timeout must be a number of seconds"},
        {"# only a path is missing\n\nwaitfor\n", "t.txt:3: waitfor needs a path"},
        {"tap\n", "t.txt:1: tap needs a path"},
        {"type nameBox\n", ""}, // an empty text is a text
        {"do scroll\n", "t.txt:1: do needs a verb and a path"},
        {"else\n", "t.txt:1: else without if"},
        {"end\n", "t.txt:1: end without if"},
        {"if panel\nprint a\n", "t.txt:1: if without end"},
        {"if panel\nelse\nelse\nend\n", "t.txt:3: else without if"},
        {"screenshot ../outside\n", "t.txt:1: screenshot needs a plain file name (letters, digits, _ - .)"},
        {"screenshot .hidden\n", "t.txt:1: screenshot needs a plain file name (letters, digits, _ - .)"},
        {"tapat pad 10\n", "t.txt:1: tapat needs a path and a point X Y"},
        {"tapat pad 10 y\n", "t.txt:1: tapat needs a path and a point X Y"},
        {"tapat pad 1 2 3\n", "t.txt:1: tapat needs a path and a point X Y"},
        {"drag pad 1 2 3\n", "t.txt:1: drag needs a path, a point X Y, an offset DX DY and optionally a number of steps"},
        {"drag pad 1 2 3 4 0\n", "t.txt:1: drag needs a path, a point X Y, an offset DX DY and optionally a number of steps"},
        {"drag pad 1 2 -3 -4.5 8\n", ""},
        {"slider vol 101\n", "t.txt:1: slider needs a path and a percent from 0 to 100"},
        {"slider vol\n", "t.txt:1: slider needs a path and a percent from 0 to 100"},
        {"hold pad\n", "t.txt:1: hold needs a path and a number of seconds"},
        {"hold pad soon\n", "t.txt:1: hold needs a path and a number of seconds"},
        {"hold pad 1 2\n", "t.txt:1: hold needs a path and a number of seconds"},
        {"page pages 2\n", "t.txt:1: page needs a path and \"next\" or \"previous\""},
        {"expect\n", "t.txt:1: expect needs a path and a text"},
        {"expect title\n", ""}, // an empty text is a text
        {"push\n", "t.txt:1: push needs one push name"},
        {"push a b\n", "t.txt:1: push needs one push name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        bool ok = load(c.text, &error);
        // An empty expected error marks a script that must load, so one table holds both kinds.
        // The next check then also demands that a successful load leaves the error text empty.
        EXPECT_EQ(ok, std::string(c.error).empty());
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(ScriptRunnerTest, PlaysTapsWaitsTypingAndScreenshots) {
    // The script starts with a UTF-8 byte order mark, which must not spoil its first line. The hex
    // escape ends at "#" because that is no hex digit; a letter from a to f there would be read as
    // part of it. The two spaces before "Ada" are deliberate too: the box must receive the text
    // without them.
    ASSERT_TRUE(load("\xEF\xBB\xBF# the whole small flow\n"
                     "waitfor @SmallScreen 1\n"
                     "tap btnGo\n"
                     "waitfor panel 3\n"
                     "type panel/nameBox  Ada Lovelace\n"
                     "if #77/panel/nameBox\n"
                     "  print box shown\n"
                     "else\n"
                     "  fail the box should show\n"
                     "end\n"
                     "screenshot small\n"));
    double before = driver.now();
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    EXPECT_EQ(goTaps, 1);
    EXPECT_EQ(box->getText(), "Ada Lovelace");
    // The panel shows one second after the tap and the waitfor allows three. A difference between
    // 1 and 2 seconds therefore shows that the wait ended on the panel and not on its timeout.
    EXPECT_GE(driver.now() - before, 1.0) << "waitfor ran the clock until the panel showed";
    EXPECT_LT(driver.now() - before, 2.0) << "and no longer";

    std::string shot = driver.writablePath() + "small.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    std::ifstream in(shot, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // Bytes 1 to 3 of a PNG signature spell the name. The buffer starts zeroed, so a file too
    // short to fill it fails the comparison instead of matching leftovers.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // The layout check's findings of that picture lie beside it, and their count is said.
    std::ifstream report(driver.writablePath() + "small.layout.txt");
    ASSERT_TRUE(report.good());
    std::string line;
    int findings = 0;
    while (std::getline(report, line)) ++findings;
    // The number of findings is taken from the report, one per line, so this checks that the
    // spoken count agrees with the file and does not fix how many there are. The if itself says
    // nothing; only the print inside it appears.
    EXPECT_EQ(host.said, (std::vector<std::string>{"reached: @SmallScreen", "tap: btnGo", "reached: panel",
                                                   "type: panel/nameBox", "box shown", "screenshot: " + shot,
                                                   "layout: " + std::to_string(findings) +
                                                       " findings in small.png (small.layout.txt)"}));
}

TEST_F(ScriptRunnerTest, ElseBranchRunsWhenNothingMatches) {
    // "missing|panel" offers two alternatives: the first is not in the scene, the second is there
    // but hidden. A "fail" in the branch that must not be taken turns a wrong choice into a failed
    // run.
    ASSERT_TRUE(load("if missing|panel\n  fail hidden panel counts as absent\nelse\n  print else part\nend\n"
                     "if btnGo\n  print then part\nend\nprint after\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(host.said, (std::vector<std::string>{"else part", "then part", "after"}));
}

TEST_F(ScriptRunnerTest, ScreenshotsInPartsThatDidNotRunAreCounted) {
    struct Case {
        const char* text;
        int skipped;
    } cases[] = {
        {"if missing\n  screenshot a\n  if btnGo\n    screenshot b\n  end\nend\n", 2},  // nested ones too
        {"if btnGo\nelse\n  screenshot a\n  screenshot b\nend\n", 2},                  // the else part passed over
        {"if missing\n  print x\nelse\n  print y\nend\n", 0},
    };
    // The cases share one runner, so the count has to start afresh with each run: 2, 2 and 0. In
    // the first case both pictures count although the inner condition would hold, because the
    // outer one does not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(load(c.text));
        ScriptResult r = runner.run();
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.skippedScreenshots, c.skipped);
    }
}

TEST_F(ScriptRunnerTest, WaitRunsTheGameForItsSeconds) {
    // The tap starts the one-second timer and the wait of 1.5 seconds runs past it. The tolerance
    // of 0.1 below leaves room for the frames the tap itself takes.
    ASSERT_TRUE(load("tap btnGo\nwait 1.5\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(panel->isVisible()) << "the one-second timer fired during the wait";
    EXPECT_NEAR(driver.now(), 1.5, 0.1);
}

TEST_F(ScriptRunnerTest, FailuresNameTheLineAndWhatWasMissing) {
    struct Case {
        const char* text;
        int line;
        const char* contains;
    };
    const std::vector<Case> cases = {
        {"print one\nwaitfor @WorldMap2 0.5\n", 2, "timed out after 0.5 s waiting for @WorldMap2 to appear"},
        {"waitgone btnGo 0.2\n", 1, "timed out after 0.2 s waiting for btnGo to go"},
        {"tap panel/nameBox\n", 1, "tap: panel/nameBox is not on screen"},
        {"type btnGo text\n", 1, "type: btnGo is neither an edit box nor a text field"},
        {"do turnPage btnGo next\n", 1, "do turnPage on btnGo failed"},
        {"fail stop here\n", 1, "stop here"},
    };
    // Shortens the time a verb waits for its target. The tap on the hidden box then gives up after
    // 0.3 seconds of the driver's clock.
    runner.setActionWait(0.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(load(c.text));
        ScriptResult r = runner.run();
        EXPECT_FALSE(r.ok);
        // A failing line and a requested stop both leave ok false; the stopped flag is what tells
        // them apart.
        EXPECT_FALSE(r.stopped);
        EXPECT_EQ(r.line, c.line);
        // Only a part is compared, since a timeout message goes on to describe the scene, as the
        // last check of this test shows.
        EXPECT_NE(r.message.find(c.contains), std::string::npos) << r.message;
    }
    // The timeout message names what the scene held instead.
    ASSERT_TRUE(load("waitfor nowhere 0.1\n"));
    EXPECT_NE(runner.run().message.find("scene: Scene: SmallScreen#77"), std::string::npos);
}

// A pad that records where touches went, a slider, a two-page view and a title, beside the small screen.
class ScriptVerbsTest : public ScriptRunnerTest {
protected:
    void SetUp() override {
        // The base must run first: it creates the screen that the nodes below are added to.
        ScriptRunnerTest::SetUp();
        pad = Layout::create();
        pad->setName("pad");
        pad->setContentSize(Size(200, 100));
        // With its size of 200 by 100 the pad covers x from 50 to 250 and y from 900 to 1000. The
        // expected touch points in the tests are worked out from these numbers, so moving or
        // resizing it changes them all.
        pad->setPosition(Vec2(50, 900));
        pad->setTouchEnabled(true);
        pad->addTouchEventListener([this](Ref*, TouchEventType t) {
            // The position is copied out at each event, so two touches leave two entries and a
            // test can compare them in order.
            if (t == TouchEventType::BEGAN) began.push_back(pad->getTouchBeganPosition());
            if (t == TouchEventType::MOVED) ++moves;
            if (t == TouchEventType::ENDED) ended.push_back(pad->getTouchEndPosition());
        });
        screen->addChild(pad, 2);

        slider = Slider::create();
        slider->setName("vol");
        slider->ignoreContentAdaptWithSize(false);
        slider->setContentSize(Size(300, 20));
        slider->setPosition(Vec2(320, 600));
        slider->setTouchEnabled(true);
        slider->addEventListener([this](Ref*, SliderEventType t) {
            if (t == SliderEventType::ON_PERCENTAGE_CHANGED) ++sliderEvents;
        });
        screen->addChild(slider, 2);

        pages = PageView::create();
        pages->setName("pages");
        pages->setContentSize(Size(400, 200));
        pages->setPosition(Vec2(100, 300));
        // Two pages are the least that let "page pages next" go from index 0 to 1 and "previous"
        // come back.
        for (int i = 0; i < 2; ++i) {
            Layout* page = Layout::create();
            page->setContentSize(Size(400, 200));
            pages->addPage(page);
        }
        screen->addChild(pages, 2);

        title = Text::create("第一页", "", 20);
        title->setName("title");
        title->setPosition(Vec2(320, 1000));
        screen->addChild(title, 2);
        // The nodes above join a scene that is already running, so one frame passes before a
        // script acts on them.
        driver.frame();
    }

    Layout* pad = nullptr;
    Slider* slider = nullptr;
    PageView* pages = nullptr;
    Text* title = nullptr;
    std::vector<Vec2> began, ended;
    int moves = 0;
    int sliderEvents = 0;
};

TEST_F(ScriptVerbsTest, PointTapsDragsSlidersPagesAndExpectsActAsAFingerWould) {
    ASSERT_TRUE(load("tapat pad 10 20\n"
                     "drag pad 150 50 -100 30 4\n"
                     "slider vol 40\n"
                     "page pages next\n"
                     "expect title 第一页\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    // Points of the pad are counted from its lower left corner at (50, 900).
    ASSERT_EQ(began.size(), 2u);
    ASSERT_EQ(ended.size(), 2u);
    // The tap at 10 20 lands at (50 + 10, 900 + 20) = (60, 920). The drag starts at (50 + 150, 900
    // + 50) = (200, 950), and its offset of -100 30 ends it at (100, 980).
    EXPECT_EQ(began[0], Vec2(60, 920));
    EXPECT_EQ(ended[0], Vec2(60, 920));
    EXPECT_EQ(began[1], Vec2(200, 950));
    EXPECT_EQ(ended[1], Vec2(100, 980));
    // The drag asked for 4 steps and each gave one move. The total also shows that the tap before
    // it added none.
    EXPECT_EQ(moves, 4);
    EXPECT_EQ(slider->getPercent(), 40);
    EXPECT_GE(sliderEvents, 1) << "the slider heard the touch";
    EXPECT_EQ(pages->getCurrentPageIndex(), 1);

    // Both ends of the slider and the way back.
    ASSERT_TRUE(load("slider vol 100\nslider vol 0\npage pages previous\n"));
    r = runner.run();
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    // Only the last value can be read here. The stop at 100 is covered by r.ok, because the slider
    // verb fails its line when the slider does not end at the percent asked for.
    EXPECT_EQ(slider->getPercent(), 0);
    EXPECT_EQ(pages->getCurrentPageIndex(), 0);
}

TEST_F(ScriptVerbsTest, AHoldStaysDownOnTheWidgetWhileTheClockRunsAndEndsThere) {
    std::vector<double> times;
    // This listener takes the place of the one from SetUp, so it has to fill began and ended
    // itself; were both called, one hold would leave two entries in each. A cancelled touch is
    // timed as well but adds nothing to ended, so the size check below catches a hold that was
    // broken off.
    pad->addTouchEventListener([&](Ref*, TouchEventType t) {
        if (t == TouchEventType::BEGAN || t == TouchEventType::ENDED || t == TouchEventType::CANCELED)
            times.push_back(driver.now());
        if (t == TouchEventType::BEGAN) began.push_back(pad->getTouchBeganPosition());
        if (t == TouchEventType::ENDED) ended.push_back(pad->getTouchEndPosition());
    });
    ASSERT_TRUE(load("hold pad 1.5\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;
    ASSERT_EQ(began.size(), 1u);
    ASSERT_EQ(ended.size(), 1u);
    // A hold presses the middle of the widget: (50 + 200 / 2, 900 + 100 / 2) = (150, 950).
    EXPECT_EQ(began[0], Vec2(150, 950));
    EXPECT_EQ(ended[0], Vec2(150, 950));
    ASSERT_EQ(times.size(), 2u);
    // The small allowance absorbs rounding in the times that are subtracted. The upper bound keeps
    // the hold from running on much beyond its 1.5 seconds.
    EXPECT_GE(times[1] - times[0], 1.5 - 1e-6);
    EXPECT_LT(times[1] - times[0], 1.6);

    // A covered or disabled widget takes no hold, and the line says so.
    pad->setEnabled(false);
    ASSERT_TRUE(load("hold pad 0.5\n"));
    r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("hold: pad does not take touches"), std::string::npos) << r.message;
}

TEST_F(ScriptVerbsTest, ExpectWaitsForTheTextAndOtherwiseFailsNamingBoth) {
    // Set a moment later, as a reply would.
    screen->scheduleOnce([this](float) { title->setString("第二页"); }, 0.5f, "retitle");
    // The title changes only half a second into the run, so this passes only if expect keeps
    // looking for the text instead of comparing once.
    ASSERT_TRUE(load("print start\nexpect title 第二页\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.line << ": " << r.message;

    go->setTitleText("出发");
    struct Case {
        const char* text;
        int line;
        const char* contains;
    };
    // The cases lean on what came before: the title still shows the text set by the timer, and the
    // button has just been given its own. The panel is still hidden because nothing here taps the
    // button. The push fails because DriverHost does not override requestPush.
    const std::vector<Case> cases = {
        {"print a\nexpect title 第三页\n", 2, "expect: title shows \"第二页\", not \"第三页\""},
        {"expect btnGo 回来\n", 1, "expect: btnGo shows \"出发\", not \"回来\""},
        {"expect pad x\n", 1, "expect: pad (Layout) shows no text"},
        {"expect panel/nameBox x\n", 1, "expect: panel/nameBox is not on screen"},
        {"slider pad 5\n", 1, "slider: pad is not a slider"},
        {"page pad next\n", 1, "page: pad is not a page view"},
        {"tapat missing 1 1\n", 1, "tapat: missing is not on screen"},
        {"push city_arrive\n", 1, "push city_arrive: no control port"},
    };
    // Set only after the first script, which needs an action wait longer than the half second its
    // title takes. From here on the failing cases need not sit out the full default.
    runner.setActionWait(0.3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(load(c.text));
        r = runner.run();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.line, c.line);
        EXPECT_NE(r.message.find(c.contains), std::string::npos) << r.message;
    }
    // A slider that is disabled does not move, and says so.
    slider->setEnabled(false);
    ASSERT_TRUE(load("slider vol 70\n"));
    r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("slider: vol is at 0, not 70"), std::string::npos) << r.message;
}

TEST_F(ScriptVerbsTest, PushAsksTheHostAndItsRefusalFailsTheLine) {
    // A host that answers pushes itself. It notes the name before deciding, so refused pushes are
    // listed too. When it returns false it must fill in the error, which the runner puts after
    // "push NAME: " in the line's message.
    struct PushHost : DriverHost {
        using DriverHost::DriverHost;
        bool requestPush(const std::string& name, std::string* error) override {
            asked.push_back(name);
            if (name == "known") return true;
            *error = "error: no push named " + name;
            return false;
        }
        std::vector<std::string> asked;
    } pushHost{driver};
    // The runner of the base class is tied to the plain host, so this host needs a runner of its
    // own.
    ScriptRunner pushRunner(pushHost);
    std::string error;
    ASSERT_TRUE(pushRunner.load("push known\npush unknown\nprint never\n", &error, "p.txt")) << error;
    ScriptResult r = pushRunner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.message, "push unknown: error: no push named unknown");
    EXPECT_EQ(pushHost.asked, (std::vector<std::string>{"known", "unknown"}));
}

TEST_F(ScriptRunnerTest, IncludedScriptsPlayInPlaceAndTheirFailuresNameTheirFile) {
    const std::string dir = driver.writablePath();
    // Returns the full path of the file it wrote. The stream is a temporary that closes at the end
    // of its statement, so the text is on disk before a load reads it. The folder name must end in
    // a separator, as the file name is simply appended.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir + name, std::ios::binary) << text;
        return dir + name;
    };
    write("part.txt", "if btnGo\n  print in part\nelse\n  fail wrong branch\nend\n");
    const std::string failing = write("failing.txt", "print before\nfail in the included one\n");
    // The same part is included twice, once at the top level and once inside an if, and must play
    // in both places. Its name is looked up in the folder of the including script.
    const std::string main = write("main.txt", "print a\ninclude part.txt\nif btnGo\n  include part.txt\nend\nprint c\n");
    std::string error;
    ASSERT_TRUE(runner.loadFile(main, &error)) << error;
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.file << ":" << r.line << ": " << r.message;
    EXPECT_EQ(host.said, (std::vector<std::string>{"a", "in part", "in part", "c"}));

    ASSERT_TRUE(runner.loadFile(write("outer.txt", "print x\ninclude failing.txt\nprint never\n"), &error)) << error;
    r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.file, failing);
    EXPECT_EQ(r.line, 2);
    EXPECT_EQ(r.message, "in the included one");

    // Includes itself, so only the limit on nesting ends the load; without it the loading would
    // never finish.
    write("loop.txt", "include loop.txt\n");
    write("open.txt", "if btnGo\nprint a\n");
    // Each expected error starts with a path, whose folder is added when it is compared, since
    // that is known only at run time. The last two cases show that an if and its end must stand in
    // the same file: an included script can neither leave one open nor close one for its includer.
    const struct {
        const char* text;
        std::string error;
    } cases[] = {
        {"include ../part.txt\n", "main.txt:1: include needs a plain file name (letters, digits, _ - .)"},
        {"print a\ninclude none.txt\n", "main.txt:2: cannot read the script " + dir + "none.txt"},
        {"include loop.txt\n", "loop.txt:1: include nested deeper than 4"},
        {"include open.txt\n", "open.txt:1: if without end"},
        {"if btnGo\ninclude part.txt\n", "main.txt:1: if without end"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        // The script text comes from the table and not from main.txt on disk. The path given with
        // it names the script in messages and sets the folder where its includes are looked up.
        EXPECT_FALSE(runner.load(k.text, &error, dir + "main.txt"));
        EXPECT_EQ(error, dir + k.error);
    }
}

TEST_F(ScriptRunnerTest, ATapTheWidgetDoesNotTakeFails) {
    // The button stays visible, so its path is still found. The line has to fail because the touch
    // had no effect, not because the target was missing.
    go->setEnabled(false);
    ASSERT_TRUE(load("tap btnGo\n"));
    ScriptResult r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("btnGo did not take the tap"), std::string::npos) << r.message;
    EXPECT_EQ(goTaps, 0);
}

TEST_F(ScriptRunnerTest, TapsWaitForTheBusyOverlayToGo) {
    // A swallowing full-screen layer in front, as the waiting overlay is, for two seconds.
    auto* overlay = Layout::create();
    overlay->setContentSize(Size(640, 1136));
    overlay->setTouchEnabled(true);
    overlay->setSwallowTouches(true);
    // Order 126 puts the overlay in front of the screen, which was added at 0, and tag 126 is what
    // the busy path "#126" finds. Its full size covers the button, so a tap that did not wait
    // would be swallowed.
    driver.scene()->addChild(overlay, 126, 126);
    // The timer runs on the screen and removes the overlay after two seconds, so the tap can only
    // land from then on.
    screen->scheduleOnce([overlay](float) { overlay->removeFromParent(); }, 2.0f, "unbusy");
    runner.setBusyPath("#126");
    ASSERT_TRUE(load("tap btnGo\n"));
    ScriptResult r = runner.run();
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(goTaps, 1);
    EXPECT_GE(driver.now(), 2.0);

    // Busy for longer than the action wait: the tap fails and says why.
    auto* again = Layout::create();
    again->setContentSize(Size(640, 1136));
    driver.scene()->addChild(again, 126, 126);
    // Shortened only now, as the first half needs an action wait longer than the overlay's two
    // seconds. Nothing removes the second overlay, so the tap runs out of time and goTaps stays at
    // 1.
    runner.setActionWait(0.5);
    ASSERT_TRUE(load("tap btnGo\n"));
    r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("#126 stayed in front of it"), std::string::npos) << r.message;
    EXPECT_EQ(goTaps, 1);
}

TEST_F(ScriptRunnerTest, AStopEndsTheScriptAsStoppedEvenInItsLastWait) {
    host.stopAt = 1.0;
    ASSERT_TRUE(load("print start\nwait 5\n"));
    ScriptResult r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.line, 2);
    EXPECT_LT(driver.now(), 1.5);

    // The clock is already past stopAt, so the next script is stopped at its first line before it
    // prints anything.
    ASSERT_TRUE(load("print never\n"));
    r = runner.run();
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(host.said, (std::vector<std::string>{"start"}));
}

TEST_F(ScriptRunnerTest, HostCommandsAreKnownWordsAndCanFail) {
    std::vector<std::string> got;
    // Must come before the load, which refuses words it does not know. The command receives the
    // rest of its line as one string, such as "start now". Returning false fails the line, with
    // the error text put after "server: ".
    runner.addCommand("server", [&](const std::string& args, std::string* error) {
        got.push_back(args);
        if (args == "explode") {
            *error = "no such action";
            return false;
        }
        return true;
    });
    ASSERT_TRUE(load("server stop\nserver start now\nserver explode\nprint never\n"));
    ScriptResult r = runner.run();
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.line, 3);
    EXPECT_EQ(r.message, "server: no such action");
    EXPECT_EQ(got, (std::vector<std::string>{"stop", "start now", "explode"}));
    EXPECT_TRUE(host.said.empty());
}

TEST_F(ScriptRunnerTest, PathsFindShownNodesByNameTagTypeAndLevel) {
    // Two nodes of one name: the hidden one is passed over for the shown one.
    auto* hiddenTwin = Node::create();
    hiddenTwin->setName("twin");
    hiddenTwin->setVisible(false);
    // Added before the branch with the shown twin, so a search meets the hidden node first. That
    // is why findAny returns this one while findOnScreen has to go on past it.
    screen->addChild(hiddenTwin);
    auto* holder = Node::create();
    screen->addChild(holder);
    auto* shownTwin = Node::create();
    shownTwin->setName("twin");
    holder->addChild(shownTwin);

    EXPECT_EQ(ScriptRunner::findOnScreen("twin"), shownTwin);
    EXPECT_EQ(ScriptRunner::findAny("twin"), hiddenTwin);
    EXPECT_EQ(ScriptRunner::findOnScreen("@SmallScreen/btnGo"), go);
    EXPECT_EQ(ScriptRunner::findOnScreen("#77/*/twin"), shownTwin);
    EXPECT_EQ(ScriptRunner::findOnScreen("*/btnGo"), go) << "any one level, then anywhere below";
    EXPECT_EQ(ScriptRunner::findOnScreen("@Button"), go);
    EXPECT_EQ(ScriptRunner::findOnScreen("panel/nameBox"), nullptr) << "inside a hidden panel";
    EXPECT_EQ(ScriptRunner::findAny("panel/nameBox"), box);
    EXPECT_EQ(ScriptRunner::findOnScreen(""), nullptr);
    EXPECT_EQ(ScriptRunner::typeName(screen), "SmallScreen");

    // Shares the name of a node that is on screen but was never added to the scene, so the answer
    // must depend on where the node is and not on what it is called.
    auto* off = Node::create(); // not in the running scene
    off->setName("twin");
    EXPECT_FALSE(ScriptRunner::isOnScreen(off));
}

TEST(ClientSessionUrls, PrintedAddressesMaskWhatMayBeSecret) {
    struct Case {
        const char* url;
        const char* printed;
    };
    // Masking goes by the parameter's name: the values of sid, uid and password become "***",
    // while plat, channel_code, start and limit stay readable. The rest must come through
    // unchanged, including the empty part in "&&" and a "flag" that has no value.
    const std::vector<Case> cases = {
        {"http://h:8080/VeskManager/interface/serverList!showServerList?plat=internal",
         "http://h:8080/VeskManager/interface/serverList!showServerList?plat=internal"},
        {"http://h/VeskManager/QKValidtoken.servlet?sid=abc123&uid=42&channel_code=7",
         "http://h/VeskManager/QKValidtoken.servlet?sid=***&uid=***&channel_code=7"},
        {"http://h/VeskManager/NoticeAction_pageNoticeTitle.action?start=1&&limit=10",
         "http://h/VeskManager/NoticeAction_pageNoticeTitle.action?start=1&&limit=10"},
        {"http://h/reg/contract.json", "http://h/reg/contract.json"},
        {"http://h/x?password=p&flag", "http://h/x?password=***&flag"},
    };
    for (const auto& c : cases) EXPECT_EQ(client::ClientSession::maskedUrl(c.url), c.printed);
}

} // namespace
