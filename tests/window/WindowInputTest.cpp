// The desktop window's input as the engine's touches, keys and typing: SDL events in, what the
// dispatcher and the widgets get out. No window is opened; the events are made here as SDL makes them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/ui/UI.h"
#include "platform/ui/PageView.h"
#include "platform/ui/UiTestDriver.h"
#include "platform/window/WindowDevice.h"
#include "platform/window/WindowInput.h"

using eng::Vec2;
using eng::window::WindowInput;

namespace {

// Coordinates are window points with y counted from the top, while the engine's design points
// count y from the bottom. The type must be one of the two mouse button events, as only the button
// part is filled in.
SDL_Event button(Uint32 type, int x, int y, Uint8 which = SDL_BUTTON_LEFT) {
    SDL_Event e{};
    e.type = type;
    e.button.button = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL marks the key-down events of a key held down with the repeat flag; the first press has it at
// 0.
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds its text in a small fixed array. A longer string is cut to fit, with the
    // closing zero kept.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

// In SDL a positive y is a turn away from the user and a positive x is a turn to the right. A
// flipped wheel reports the opposite signs, which the receiver has to turn back.
SDL_Event wheel(int x, int y, int notchesY, int notchesX = 0, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notchesY;
    e.wheel.x = notchesX;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

// Every touch the dispatcher hands out, before any widget sees it.
struct TouchRecord {
    // Holds values and not the touch itself, so an entry can be read after the touch is over.
    struct Entry {
        std::string kind;
        int id;
        Vec2 at;
    };
    TouchRecord() {
        listener = eng::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            add("began", t);
            // Claims the touch; a one-by-one listener that returns false here gets no moved, ended
            // or cancelled for it.
            return true;
        };
        listener->onTouchMoved = [this](eng::Touch* t, eng::Event*) { add("moved", t); };
        listener->onTouchEnded = [this](eng::Touch* t, eng::Event*) { add("ended", t); };
        listener->onTouchCancelled = [this](eng::Touch* t, eng::Event*) { add("cancelled", t); };
        eng::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, -100);
    }
    // The callbacks point at this record, which lives for one round of a loop in some tests, so
    // the listener must not stay behind in the dispatcher.
    ~TouchRecord() { eng::EventDispatcher::getInstance()->removeEventListener(listener); }
    void add(const char* kind, eng::Touch* t) { entries.push_back({kind, t->getID(), t->getLocation()}); }
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.kind);
        return out;
    }
    eng::EventListenerTouchOneByOne* listener;
    std::vector<Entry> entries;
};

// Runs a scene before any input is made, so that widgets added to it can be reached by touches.
class WindowInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = eng::Scene::create();
        driver.runScene(scene);
    }
    eng::ui::UiTestDriver driver;
    eng::Scene* scene = nullptr;
};

TEST_F(WindowInputTest, WindowPointsLandOnTheDesignPointsTheyShow) {
    // Design 640 x 1136 at a fixed height, as the game sets it; a 720 x 1280 frame scales it by 1280/1136.
    struct Case {
        // The frame is the size the engine believes it has. The scale is window points per frame
        // point, so at 0.5 the window is half as large as the frame.
        int frameW, frameH;
        float scale;
        int wx, wy;
        Vec2 design;
    };
    // Design points per frame point when the frame is 1280 high, 0.8875. In that frame (360, 640)
    // shows design (319.5, 568).
    const float k = 1136.f / 1280.f;
    const std::vector<Case> cases = {
        {640, 1136, 1.f, 0, 0, Vec2(0, 1136)},
        {640, 1136, 1.f, 320, 568, Vec2(320, 568)},
        {640, 1136, 1.f, 620, 122, Vec2(620, 1014)},
        {640, 1136, 0.5f, 310, 61, Vec2(620, 1014)},
        {640, 1136, 0.5f, 320, 568, Vec2(640, 0)},
        {720, 1280, 1.f, 360, 640, Vec2(360 * k, 640 * k)},
        {720, 1280, 1.f, 720, 0, Vec2(720 * k, 1136)},
        {720, 1280, 0.5f, 180, 320, Vec2(360 * k, 640 * k)},
        {720, 1280, 0.5f, 0, 640, Vec2(0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.frameW) + "x" + std::to_string(c.frameH) + " scale " + std::to_string(c.scale) +
                     " at " + std::to_string(c.wx) + "," + std::to_string(c.wy));
        driver.setFrameSize(static_cast<float>(c.frameW), static_cast<float>(c.frameH));
        TouchRecord record;
        WindowInput input(c.scale);
        // The point is divided by the window scale, then brought to design size, and y is turned
        // over. At scale 0.5, (310, 61) becomes (620, 122) and, with 1136 - 122, design (620,
        // 1014).
        input.handle(button(SDL_MOUSEBUTTONDOWN, c.wx, c.wy));
        input.handle(button(SDL_MOUSEBUTTONUP, c.wx, c.wy));
        ASSERT_EQ(record.kinds(), (std::vector<std::string>{"began", "ended"}));
        for (const auto& e : record.entries) {
            EXPECT_EQ(e.id, WindowInput::kMouseTouch);
            // The scale to a 720 x 1280 frame is no exact binary fraction, hence the tolerance.
            EXPECT_NEAR(e.at.x, c.design.x, 1e-3);
            EXPECT_NEAR(e.at.y, c.design.y, 1e-3);
        }
    }
}

// Each script of SDL events must leave the finger up, whatever happens in between. Expected places
// are design points: a release at window (-30, 1200) ends at (-30, 1136 - 1200) = (-30, -64),
// outside the window and not held at its edge. When the focus is lost the touch ends where the
// mouse last was, (110, 100), and the release that follows makes no second end.
TEST_F(WindowInputTest, TheLeftButtonIsOneFingerThatEndsWhereverItIsLetGo) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::vector<std::string> touches;
        Vec2 last; // where the last touch event was
    };
    const std::vector<Case> cases = {
        {"press, drag, release",
         {button(SDL_MOUSEBUTTONDOWN, 100, 100), motion(120, 100), motion(140, 90), button(SDL_MOUSEBUTTONUP, 140, 90)},
         {"began", "moved", "moved", "ended"},
         Vec2(140, 1046)},
        {"released outside the window",
         {button(SDL_MOUSEBUTTONDOWN, 100, 100), motion(-20, 100), button(SDL_MOUSEBUTTONUP, -30, 1200)},
         {"began", "moved", "ended"},
         Vec2(-30, -64)},
        {"the focus lost with the button down",
         {button(SDL_MOUSEBUTTONDOWN, 100, 100), motion(110, 100), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
          button(SDL_MOUSEBUTTONUP, 500, 500)},
         {"began", "moved", "ended"},
         Vec2(110, 1036)},
        {"the right and middle buttons",
         {button(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT), motion(120, 100),
          button(SDL_MOUSEBUTTONUP, 120, 100, SDL_BUTTON_RIGHT), button(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_BUTTON_MIDDLE)},
         {},
         Vec2()},
        {"a second button while the left one is down",
         {button(SDL_MOUSEBUTTONDOWN, 100, 100), button(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_RIGHT),
          button(SDL_MOUSEBUTTONUP, 100, 100, SDL_BUTTON_RIGHT), button(SDL_MOUSEBUTTONUP, 100, 100)},
         {"began", "ended"},
         Vec2(100, 1036)},
        {"moving without a button", {motion(10, 10), motion(20, 20)}, {}, Vec2()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TouchRecord record;
        // A new input for each case, so that a button held in one script cannot carry over into
        // the next.
        WindowInput input(1.f);
        for (const auto& e : c.events) input.handle(e);
        EXPECT_EQ(record.kinds(), c.touches);
        EXPECT_FALSE(input.fingerDown());
        // Scripts that make no touch have no last entry to look at.
        if (!record.entries.empty()) {
            EXPECT_NEAR(record.entries.back().at.x, c.last.x, 1e-3);
            EXPECT_NEAR(record.entries.back().at.y, c.last.y, 1e-3);
        }
    }
}

// Five key events go in and two come out: the repeat is dropped, and the letter key is not passed
// on as a key.
TEST_F(WindowInputTest, EscapeIsTheBackKey) {
    std::vector<std::pair<eng::EventKeyboard::KeyCode, bool>> keys;
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](eng::EventKeyboard::KeyCode k, eng::Event*) { keys.emplace_back(k, true); };
    listener->onKeyReleased = [&](eng::EventKeyboard::KeyCode k, eng::Event*) { keys.emplace_back(k, false); };
    eng::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
    WindowInput input(1.f);
    // Held down, the key repeats; the back key is pressed once.
    for (const auto& e : {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true), key(SDL_KEYUP, SDLK_ESCAPE),
                          key(SDL_KEYDOWN, SDLK_a), key(SDL_KEYUP, SDLK_a)})
        input.handle(e);
    using K = eng::EventKeyboard::KeyCode;
    EXPECT_EQ(keys, (std::vector<std::pair<K, bool>>{{K::KEY_BACK, true}, {K::KEY_BACK, false}}));
}

// Counts the end of an edit and the Return key apart, so a test can tell how the edit was closed.
// The text is taken at the moment of the end and stays until the next one.
class Delegate : public eng::ui::EditBoxDelegate {
public:
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override {
        ++ends;
        endedWith = box->getText();
    }
    void editBoxReturn(eng::ui::EditBox*) override { ++returns; }
    int ends = 0, returns = 0;
    std::string endedWith;
};

TEST_F(WindowInputTest, TypingGoesToTheBoxWithTheKeyboardOpen) {
    auto* box = eng::ui::EditBox::create(eng::Size(300, 50), "");
    box->setPosition(Vec2(320, 568));
    // The limit counts characters, not bytes; the Chinese ones below take three bytes each.
    box->setMaxLength(6);
    Delegate delegate;
    box->setDelegate(&delegate);
    scene->addChild(box);
    auto* other = eng::ui::TextField::create("name", "", 20);
    other->ignoreContentAdaptWithSize(false);
    other->setContentSize(eng::Size(200, 40));
    other->setPosition(Vec2(320, 200));
    scene->addChild(other);
    WindowInput input(1.f);

    input.handle(text("lost")); // no keyboard open: nobody takes it
    // A click on the box opens its keyboard; then text as an input method composes it, Backspace, Return.
    input.handle(button(SDL_MOUSEBUTTONDOWN, 320, 568));
    input.handle(button(SDL_MOUSEBUTTONUP, 320, 568));
    ASSERT_TRUE(box->isEditing());
    for (const auto& e : {text("先锋"), text("ab"), key(SDL_KEYDOWN, SDLK_BACKSPACE), text("一号xyz")}) input.handle(e);
    // 先锋 and ab make four characters, Backspace leaves three, and of 一号xyz the first three still
    // fit.
    EXPECT_EQ(box->getText(), "先锋a一号x"); // cut at six characters
    input.handle(key(SDL_KEYDOWN, SDLK_RETURN));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(delegate.returns, 1);
    // The edit is over, so this must reach neither the box nor the field that was never clicked.
    input.handle(text("late"));
    EXPECT_EQ(box->getText(), "先锋a一号x");
    EXPECT_EQ(other->getString(), "");

    // A text field attached takes the typing; Return detaches it.
    input.handle(button(SDL_MOUSEBUTTONDOWN, 320, 936));
    input.handle(button(SDL_MOUSEBUTTONUP, 320, 936));
    ASSERT_TRUE(other->isAttachedWithIME());
    for (const auto& e : {text("名"), text("字"), key(SDL_KEYDOWN, SDLK_BACKSPACE), key(SDL_KEYDOWN, SDLK_KP_ENTER)})
        input.handle(e);
    // Backspace takes away a whole character and not one byte of it. The Enter key of the number
    // pad closes the field as Return does.
    EXPECT_EQ(other->getString(), "名");
    EXPECT_FALSE(other->isAttachedWithIME());

    // A box taken off the stage with its keyboard open takes nothing more, and one destroyed is forgotten.
    box->openKeyboard();
    // This hold keeps the box alive once the scene has dropped it, so its text can still be read
    // after the typing below.
    box->retain();
    box->removeFromParent();
    input.handle(text("gone"));
    EXPECT_EQ(box->getText(), "先锋a一号x");
    box->release();
    // The test has given up its hold, so the input must not go back to the box for text or for
    // Return.
    input.handle(text("after"));
    input.handle(key(SDL_KEYDOWN, SDLK_RETURN));
}

TEST_F(WindowInputTest, TheWheelOverAListScrollsItAsADragWouldAndNothingElse) {
    auto* list = eng::ui::ListView::create();
    list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    list->setContentSize(eng::Size(300, 400));
    list->setPosition(Vec2(100, 300)); // covers design y 300..700, window rows 436..836
    // Without a glide or a spring back the list rests exactly where the drag left it, and its
    // place can be compared with whole wheel steps.
    list->setInertiaScrollEnabled(false);
    list->setBounceEnabled(false);
    // Twenty rows of 80 make 1600 in a view of 400, so there is ample room to scroll and the steps
    // below do not run into an end.
    for (int i = 0; i < 20; ++i) {
        auto* row = eng::ui::Button::create();
        row->ignoreContentAdaptWithSize(false);
        row->setContentSize(eng::Size(300, 80));
        list->pushBackCustomItem(row);
    }
    scene->addChild(list);
    // A frame is run before the starting place is read, so that the rows are laid out.
    driver.frame();
    const Vec2 top = list->getInnerContainerPosition();

    TouchRecord record;
    WindowInput input(1.f);
    auto spin = [&](int x, int y, int notches) {
        input.handle(wheel(x, y, notches));
        // A turn of the wheel is spread over several frames as a drag. The loop runs one step more
        // than kWheelFrames so that the touch has also ended when the place is checked.
        for (int i = 0; i <= WindowInput::kWheelFrames; ++i) {
            input.step();
            driver.frame();
        }
    };
    // Wheel down (towards the player) shows what lies below: the rows move up, as under a finger going up.
    spin(250, 600, -2);
    // Two notches towards the player move the rows up by two steps; the single notch back further
    // down leaves one.
    EXPECT_NEAR(list->getInnerContainerPosition().y - top.y, 2 * WindowInput::kWheelStep, 1e-3);
    ASSERT_FALSE(record.entries.empty());
    EXPECT_EQ(record.entries.front().id, WindowInput::kWheelTouch);
    EXPECT_EQ(record.entries.back().kind, "ended");
    spin(250, 600, 1);
    EXPECT_NEAR(list->getInnerContainerPosition().y - top.y, WindowInput::kWheelStep, 1e-3);

    // Outside the list, or while the finger is down, the wheel does nothing.
    record.entries.clear();
    // x 600 is to the right of the list, which ends at 400.
    spin(600, 600, -3);
    EXPECT_TRUE(record.entries.empty());
    input.handle(button(SDL_MOUSEBUTTONDOWN, 250, 600));
    spin(250, 600, -3);
    input.handle(button(SDL_MOUSEBUTTONUP, 250, 600));
    // The two entries are the mouse button's own press and release. A touch from the wheel would
    // have added more, and the list stays where it was.
    EXPECT_EQ(record.kinds(), (std::vector<std::string>{"began", "ended"}));
    EXPECT_NEAR(list->getInnerContainerPosition().y - top.y, WindowInput::kWheelStep, 1e-3);
}

// A page view of three pages, each a button as large as the page (a cell that would be chosen), in front
// of a list covering the same place (the world map behind the bag, say).
struct PagesOverAList {
    // Sets up both widgets so that a wheel turn sent to the wrong place shows: the list behind
    // would be dragged, or a cell would count a tap. The callbacks of the cells point at this
    // object, so it has to live while they can be touched.
    explicit PagesOverAList(eng::Scene* scene) {
        list = eng::ui::ListView::create();
        list->setContentSize(eng::Size(400, 400));
        list->setPosition(Vec2(100, 300)); // design y 300..700, window rows 436..836
        for (int i = 0; i < 10; ++i) {
            auto* row = eng::ui::Layout::create();
            row->setContentSize(eng::Size(400, 100));
            list->pushBackCustomItem(row);
        }
        scene->addChild(list);
        pages = eng::ui::PageView::create();
        pages->setContentSize(eng::Size(300, 300));
        pages->setPosition(Vec2(150, 350)); // window x 150..450, rows 486..786
        for (int i = 0; i < 3; ++i) {
            auto* page = eng::ui::Layout::create();
            auto* cell = eng::ui::Button::create();
            cell->ignoreContentAdaptWithSize(false);
            cell->setContentSize(eng::Size(300, 300));
            cell->setPosition(Vec2(150, 150));
            cell->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType t) {
                if (t == eng::ui::TOUCH_EVENT_ENDED) ++cellTaps;
            });
            page->addChild(cell);
            pages->addPage(page);
        }
        // The higher z-order puts the pages in front, so the list gets only what falls beside
        // them, such as x 100..150.
        scene->addChild(pages, 10);
    }
    // The scene holds both widgets; these pointers are good until its children are removed.
    eng::ui::ListView* list;
    eng::ui::PageView* pages;
    int cellTaps = 0;
};

TEST_F(WindowInputTest, TheWheelOverAPageViewTurnsItsPagesAndTouchesNothing) {
    struct Case {
        const char* name;
        // The page shown before the wheel is turned; the last field is the page expected after it.
        int from;
        std::vector<SDL_Event> wheels;
        int page;
    };
    const std::vector<Case> cases = {
        {"down a notch: the next page", 0, {wheel(300, 600, -1)}, 1},
        {"up a notch: the previous page", 2, {wheel(300, 600, 1)}, 1},
        {"right a notch: the next page", 1, {wheel(300, 600, 0, 1)}, 2},
        {"left a notch: the previous page", 1, {wheel(300, 600, 0, -1)}, 0},
        {"a flipped wheel up: the next page", 0, {wheel(300, 600, 1, 0, true)}, 1},
        {"two notches at once: two pages", 0, {wheel(300, 600, -2)}, 2},
        {"up on the first page: stays", 0, {wheel(300, 600, 3)}, 0},
        {"down past the last page: the last", 1, {wheel(300, 600, -5)}, 2},
        {"beside the page view, over the list: no page turned", 0, {wheel(120, 600, -1)}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the widgets of the case before, which would otherwise lie under the new ones
        // and could take touches.
        scene->removeAllChildren();
        PagesOverAList screen(scene);
        // Set before the listener is added, so that going to the first page of the case is not
        // counted as a turn.
        screen.pages->setCurPageIndex(c.from);
        driver.frame();
        int turned = 0;
        screen.pages->addEventListener([&](eng::Ref*, eng::ui::PageViewEventType) { ++turned; });
        TouchRecord record;
        WindowInput input(1.f);
        for (const auto& e : c.wheels) input.handle(e);
        // Gives the move between pages time to finish before the index is read.
        for (int i = 0; i < 40; ++i) {
            input.step();
            driver.frame();
        }
        EXPECT_EQ(screen.pages->getCurPageIndex(), c.page);
        // One event for the whole move, even over two pages, and none when the page stays the
        // same.
        EXPECT_EQ(turned, c.page != c.from ? 1 : 0);
        EXPECT_EQ(screen.cellTaps, 0);
        // Over the page view the wheel makes no touch at all; the list beside it is dragged as before.
        const bool overPages = c.wheels.front().wheel.mouseX >= 150;
        // A turn over the pages changes the index directly and leaves the record empty. At x 120
        // the wheel is over the list alone, so it drags, and the record is filled.
        EXPECT_EQ(record.entries.empty(), overPages);
    }
}

TEST_F(WindowInputTest, AClickBesideTheOpenBoxOrEscapeEndsTheEditAsTheKeyboardClosing) {
    auto* box = eng::ui::EditBox::create(eng::Size(300, 50), "");
    box->setPosition(Vec2(320, 568)); // window x 170..470, rows 543..593
    Delegate delegate;
    box->setDelegate(&delegate);
    scene->addChild(box);
    // A button below the box books what the box holds when it is pressed.
    auto* book = eng::ui::Button::create();
    book->ignoreContentAdaptWithSize(false);
    book->setContentSize(eng::Size(200, 60));
    book->setPosition(Vec2(320, 200)); // rows 906..966
    std::vector<std::string> booked;
    book->addTouchEventListener([&](eng::Ref*, eng::ui::TouchEventType t) {
        // Notes what the delegate had been told at the first moment of the press. If the edit
        // ended after the button was touched, this would be an empty string and not "250".
        if (t == eng::ui::TOUCH_EVENT_BEGAN) booked.push_back(delegate.endedWith);
    });
    scene->addChild(book);
    std::vector<std::pair<eng::EventKeyboard::KeyCode, bool>> keys;
    auto* listener = eng::EventListenerKeyboard::create();
    listener->onKeyPressed = [&](eng::EventKeyboard::KeyCode k, eng::Event*) { keys.emplace_back(k, true); };
    listener->onKeyReleased = [&](eng::EventKeyboard::KeyCode k, eng::Event*) { keys.emplace_back(k, false); };
    eng::EventDispatcher::getInstance()->addEventListenerWithFixedPriority(listener, 1);
    WindowInput input(1.f);
    auto click = [&](int x, int y) {
        input.handle(button(SDL_MOUSEBUTTONDOWN, x, y));
        input.handle(button(SDL_MOUSEBUTTONUP, x, y));
    };

    click(320, 568);
    ASSERT_TRUE(box->isEditing());
    input.handle(text("250"));
    // The box covers rows 543..593, so this click falls inside it and must not close the keyboard.
    click(200, 580); // inside the box: still typing
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(delegate.ends, 0);
    click(320, 936); // the button: the edit ends first, and the button then sees it ended
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(delegate.ends, 1);
    // Closing by a click elsewhere counts as an end without a Return.
    EXPECT_EQ(delegate.returns, 0);
    EXPECT_EQ(booked, (std::vector<std::string>{"250"}));

    // Escape while typing ends the edit and is no back key; the next Escape is.
    using K = eng::EventKeyboard::KeyCode;
    click(320, 568);
    input.handle(text("7"));
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    // The release belongs to the press that closed the keyboard, so it has to be held back as
    // well, or a back key would be let go that was never pressed.
    input.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(delegate.ends, 2);
    // The second edit goes on from the text already in the box, so 7 is added to 250.
    EXPECT_EQ(delegate.endedWith, "2507");
    EXPECT_TRUE(keys.empty());
    input.handle(key(SDL_KEYDOWN, SDLK_ESCAPE));
    input.handle(key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_EQ(keys, (std::vector<std::pair<K, bool>>{{K::KEY_BACK, true}, {K::KEY_BACK, false}}));
    EXPECT_EQ(delegate.returns, 0);
    // Its callbacks refer to the local list of keys, which is gone after this test.
    eng::EventDispatcher::getInstance()->removeEventListener(listener);
}

// Two different SDL events lead to each callback: the close button and the quit event, minimised
// and hidden, restored and shown. None of them is merged, so each count is 2.
TEST_F(WindowInputTest, TheWindowsButtonsReachTheApplication) {
    int closed = 0, hidden = 0, shown = 0;
    WindowInput input(1.f);
    input.onClose = [&] { ++closed; };
    input.onHidden = [&] { ++hidden; };
    input.onShown = [&] { ++shown; };
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    for (const auto& e : {windowEvent(SDL_WINDOWEVENT_CLOSE), quit, windowEvent(SDL_WINDOWEVENT_MINIMIZED),
                          windowEvent(SDL_WINDOWEVENT_RESTORED), windowEvent(SDL_WINDOWEVENT_HIDDEN),
                          windowEvent(SDL_WINDOWEVENT_SHOWN)})
        input.handle(e);
    EXPECT_EQ(closed, 2);
    EXPECT_EQ(hidden, 2);
    EXPECT_EQ(shown, 2);
}

// The scheme must be http or https in either letter case, at the very start and with something
// after the slashes. A line break inside the address is enough to refuse it.
TEST(WindowBrowser, OnlyWebAddressesGoToTheDesktop) {
    struct Case {
        const char* url;
        bool handed;
    };
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/notice", true}, {"https://example.org/a?b=c&d", true}, {"HTTPS://EXAMPLE.ORG/", true},
        {"file:///etc/passwd", false},          {"javascript:alert(1)", false},        {"http://", false},
        {"ftp://example.org/", false},          {"-http://x", false},                  {"http://a\nb", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::window::isBrowserAddress(c.url), c.handed) << c.url;
}

} // namespace
