/*
 * Feeds layouts to the LayoutReader, from files and from JSON written in the tests, and checks the
 * widget trees that come back. A good load gives a root whose widgets are then sought by name and
 * compared with the layout's values; a bad one gives null, a text in getLastError and a log line
 * naming the layout. Where the tests look at log lines, a LogCapture is made before the load.
 * Tests that tap or type first add the tree to the scene, since the driver works on what is there.
 */
#include <functional>

#include "UiTestUtil.h"

#include "platform/base/Log.h"
#include "platform/engine/Director.h"

using namespace eng;
using namespace eng::ui;

namespace {

class LayoutReaderTest : public uitest::UiTest {
protected:
    // One reader is shared by all tests. What it says about its last load is replaced by later
    // loads, so it is read straight after the load it belongs to.
    LayoutReader* reader = LayoutReader::getInstance();
};

// Loaded without the second argument, so the tree keeps the layout's own sizes and places and can
// be compared with fixed numbers. An ASSERT guards a widget before its properties are read.
TEST_F(LayoutReaderTest, BuildsEveryKindWithItsProperties) {
    Widget* root = reader->widgetFromJsonFile("all_kinds.json");
    ASSERT_NE(root, nullptr) << reader->getLastError();
    EXPECT_EQ(reader->getLastDesignSize(), Size(640, 1136));
    auto* panel = dynamic_cast<Layout*>(root);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(panel->getBackGroundColorOpacity(), 130);

    auto* frame = seekWidgetByName<ImageView>(root, "imageBg");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getContentSize(), Size(300, 200)) << "no size: the picture's own";
    // The middle of the 640 by 1136 design size checked above.
    EXPECT_EQ(frame->getPosition(), Vec2(320, 568));

    // A lookup may also be a path: txtTitle is sought under imageBg.
    auto* title = seekWidgetByName<Text>(root, "imageBg/txtTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "标题 Title");
    EXPECT_EQ(title->getFontSize(), 26.f);
    EXPECT_EQ(title->getColor(), Color3B(0xF5, 0xDE, 0xB3));
    EXPECT_EQ(title->getTextHorizontalAlignment(), TextHAlignment::CENTER);

    auto* ok = seekWidgetByName<Button>(root, "btnOk");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->getTag(), 1);
    EXPECT_EQ(ok->getLocalZOrder(), 5);
    EXPECT_EQ(ok->getContentSize(), Size(120, 40));
    EXPECT_EQ(ok->getPressedPicture().name, "pics/frame.png");
    EXPECT_TRUE(ok->isPressedActionEnabled());
    EXPECT_EQ(ok->getTitleText(), "确定");
    EXPECT_EQ(ok->getTitleFontSize(), 24.f);
    EXPECT_EQ(ok->getTitleColor(), Color3B(10, 20, 30));

    auto* list = seekWidgetByName<ListView>(root, "listView1");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getItemsCount(), 2);
    EXPECT_TRUE(list->isBounceEnabled());
    EXPECT_EQ(list->getItemsMargin(), 4.f);
    EXPECT_EQ(list->getGravity(), ListView::Gravity::LEFT);
    // Items are widgets of the kind the layout names, so this row can be cast to a button and
    // searched for its own children.
    auto* row = dynamic_cast<Button*>(list->getItem(0));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isScale9Enabled());
    EXPECT_EQ(row->getContentSize(), Size(280, 50));
    EXPECT_NE(seekWidgetByName(row, "txtItem"), nullptr);

    auto* pv = seekWidgetByName<PageView>(root, "pagetView2");
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->getPageCount(), 2);
    // The layout opens the second of its two pages, as the index counts from 0.
    EXPECT_EQ(pv->getCurPageIndex(), 1);
    EXPECT_EQ(pv->getPage(0)->getTag(), 0);
    EXPECT_EQ(pv->getPage(0)->getContentSize(), Size(200, 100));

    auto* sv = seekWidgetByName<ScrollView>(root, "scrollView1");
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(sv->getInnerContainerSize(), Size(600, 100));
    // Asked of the scroll view itself, though the text lies in its scrolled content.
    EXPECT_NE(sv->getChildByName("txtInScroll"), nullptr);

    auto* cb = seekWidgetByName<CheckBox>(root, "checkBox1");
    ASSERT_NE(cb, nullptr);
    EXPECT_TRUE(cb->isSelected());
    EXPECT_EQ(seekWidgetByName<Slider>(root, "slider1")->getPercent(), 40);
    auto* bar = seekWidgetByName<LoadingBar>(root, "progressBar1");
    EXPECT_EQ(bar->getPercent(), 25.f);
    EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);
    auto* field = seekWidgetByName<TextField>(root, "fldNotice");
    EXPECT_EQ(field->getPlaceHolder(), "写点什么");
    EXPECT_EQ(field->getMaxLength(), 10);
    EXPECT_TRUE(field->isPasswordEnabled());
    EXPECT_EQ(seekWidgetByName<TextBMFont>(root, "bmText")->getString(), "123");
    auto* atlas = seekWidgetByName<TextAtlas>(root, "atlas");
    EXPECT_EQ(atlas->getContentSize(), Size(48, 40));
    auto* rich = seekWidgetByName<RichText>(root, "rich");
    ASSERT_NE(rich, nullptr);
    // Elements and runs are counted apart: the three elements of this text come out as two runs.
    EXPECT_EQ(rich->getElements().size(), 3u);
    EXPECT_EQ(rich->getRuns().size(), 2u);
    auto* edit = seekWidgetByName<EditBox>(root, "edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->getInputMode(), EditBox::InputMode::NUMERIC);
    EXPECT_EQ(edit->getMaxLength(), 6);
    EXPECT_EQ(edit->getContentSize(), Size(200, 40));
    EXPECT_EQ(edit->getPlaceHolder(), "数字");
    auto* hidden = seekWidgetByName(root, "hiddenArea");
    EXPECT_FALSE(hidden->isVisible());
    // Touch stays on although the widget is hidden. The tap test below relies on this pair: there
    // it is the hiding that refuses the tap.
    EXPECT_TRUE(hidden->isTouchEnabled());
    EXPECT_EQ(hidden->getLocalZOrder(), -3);
    EXPECT_EQ(hidden->getScaleY(), 3.f);
}

TEST_F(LayoutReaderTest, RootSizedToTheWindowKeepsPercentPlacedFramesCentred) {
    // This frame is taller for its width than the 640 by 1136 design, so a picture left at its
    // design place would not be in the middle. In a window 640 wide and 1280 high the middle is
    // (320, 640), not (320, 568).
    driver.setFrameSize(640, 1280, ResolutionPolicy::FIXED_WIDTH);
    // Read after the frame size is set, because that call changes it.
    Size win = Director::getInstance()->getVisibleSize();
    // With true the root takes the size of the window in place of the layout's own, and children
    // placed by percent follow it.
    Widget* root = reader->widgetFromJsonFile("all_kinds.json", true);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getContentSize(), win);
    EXPECT_EQ(seekWidgetByName(root, "imageBg")->getPosition(), Vec2(win.width / 2, win.height / 2));
}

TEST_F(LayoutReaderTest, LoadedButtonsAnswerTaps) {
    Widget* root = reader->widgetFromJsonFile("all_kinds.json", true);
    ASSERT_NE(root, nullptr);
    // The driver finds and touches widgets on the scene, so the loaded tree has to be there before
    // the taps.
    scene->addChild(root);
    bool tapped = false;
    // A touch sends several events; only ENDED, the release on the button, counts as a tap.
    seekWidgetByName(root, "btnOk")->addTouchEventListener([&](Ref*, TouchEventType t) {
        if (t == TouchEventType::ENDED) tapped = true;
    });
    EXPECT_TRUE(driver.tapWidget("root/imageBg/btnOk"));
    EXPECT_TRUE(tapped);
    // The widget is there and has touch enabled, but it is hidden, so the tap is refused.
    EXPECT_FALSE(driver.tapWidget("hiddenArea"));
}

// A picture that cannot be found does not fail the load. The widget is built, keeps the size the
// layout gives and remembers the picture's name, and the log names the file.
TEST_F(LayoutReaderTest, MissingPicturesGiveWidgetsWithTheirSizesAndLogLines) {
    LogCapture logs;
    Widget* root = reader->widgetFromJsonFile("missing_pictures.json");
    ASSERT_NE(root, nullptr) << reader->getLastError();
    auto* img = seekWidgetByName<ImageView>(root, "imgGone");
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->getContentSize(), Size(80, 60));
    EXPECT_EQ(img->getPicture().name, "pics/absent.png");
    EXPECT_FALSE(img->getPicture().found());
    auto* btn = seekWidgetByName<Button>(root, "btnGone");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->getContentSize(), Size(120, 40));
    // With neither a size in the layout nor a picture to take one from, nothing is left but zero.
    EXPECT_EQ(seekWidgetByName(root, "imgNoSize")->getContentSize(), Size(0, 0));
    EXPECT_TRUE(logs.contains("pics/absent.png"));
    EXPECT_TRUE(logs.contains("absent_frame.png"));
    EXPECT_TRUE(logs.contains("pics/absent_bg.png"));
}

TEST_F(LayoutReaderTest, MalformedFilesFailWithALogLine) {
    // Wraps one child in an otherwise good layout, so that the fault under test is the only one.
    auto widget = [](const std::string& body) {
        return std::string(R"({"version": 1, "root": {"kind": "Panel", "name": "root", "children": [)") + body +
               "]}}";
    };
    std::string deep = R"({"kind": "Panel"})";
    // Each turn puts one more panel around the last: 80 turns around the first make 81, and the
    // root added by the wrapper makes 82 levels.
    for (int i = 0; i < 80; ++i) deep = R"({"kind": "Panel", "children": [)" + deep + "]}";
    struct Case {
        const char* what;
        std::string json;
        std::string expect; // part of the log line
    };
    // Three groups: text that is not JSON, a wrong frame around the root, and a wrong value inside
    // one widget. The garbage string is given its length of 10 because it holds zero bytes, where
    // a plain literal would end early. The btnOk row also checks that the message gives the path
    // to the widget at fault.
    const std::vector<Case> cases = {
        {"not JSON", "{\"version\": 1, \"root\": {", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "not valid JSON"},
        {"array at top", "[1, 2]", "JSON object"},
        {"no version", R"({"root": {"kind": "Panel"}})", "version"},
        {"wrong version", R"({"version": 2, "root": {"kind": "Panel"}})", "version"},
        {"no root", R"({"version": 1})", "no \"root\""},
        {"root not an object", R"({"version": 1, "root": 5})", "must be an object"},
        {"no kind", widget(R"({"name": "x"})"), "\"kind\""},
        {"unknown kind", widget(R"({"kind": "Gizmo", "name": "x"})"), "unknown kind \"Gizmo\""},
        {"size not a pair", widget(R"({"kind": "Button", "name": "btnOk", "size": "big"})"), "root/btnOk: \"size\" must be [w, h]"},
        {"negative size", widget(R"({"kind": "Panel", "size": [-1, 5]})"), "negative"},
        {"children not array", widget(R"({"kind": "Panel", "name": "p", "children": {}})"), "\"children\" must be an array"},
        {"fractional tag", widget(R"({"kind": "Text", "tag": 1.5})"), "\"tag\" must be a whole number"},
        {"huge tag", widget(R"({"kind": "Text", "tag": 1e30})"), "\"tag\" must be a whole number"},
        {"bad colour", widget(R"({"kind": "Text", "color": "#12"})"), "\"color\" must be"},
        {"opacity too big", widget(R"({"kind": "Text", "opacity": 300})"), "\"opacity\""},
        {"bad alignment", widget(R"({"kind": "Text", "hAlign": "middle"})"), "\"hAlign\" must be one of"},
        {"text not text", widget(R"({"kind": "Text", "text": 12})"), "\"text\" must be a text"},
        {"bad picture", widget(R"({"kind": "ImageView", "image": 3})"), "\"image\" must be a file name"},
        {"child not an object", widget("7"), "a widget must be an object"},
        {"edit box without size", widget(R"({"kind": "EditBox"})"), "needs \"size\""},
        {"slider percent", widget(R"({"kind": "Slider", "percent": 101})"), "\"percent\""},
        {"deep nesting", widget(deep), "nested too deeply"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture logs;
        // The second argument is only a name for the messages; the layout itself comes from the
        // string.
        Widget* w = reader->widgetFromJsonString(c.json, "new/bad.json");
        // One bad widget fails the whole layout: no half-built tree is returned.
        EXPECT_EQ(w, nullptr);
        // Two checks on the log: that it names the layout, and that it gives the reason this case
        // expects.
        EXPECT_TRUE(logs.contains("layout new/bad.json: ")) << (logs.lines().empty() ? "" : logs.lines()[0]);
        EXPECT_TRUE(logs.contains(c.expect)) << (logs.lines().empty() ? "" : logs.lines()[0]);
        EXPECT_FALSE(reader->getLastError().empty());
    }
}

// A colour a layout gives is kept; one it leaves out stays the box's own choice (picked where it is drawn).
TEST_F(LayoutReaderTest, InputColoursAreSetOnlyWhereTheLayoutGivesThem) {
    // text and placeholder say whether the layout gives that colour, and so whether the box must
    // report having one.
    struct Case {
        const char* what;
        const char* widget;
        bool text, placeholder;
    };
    const Case cases[] = {
        {"edit box without colours", R"({"kind": "EditBox", "name": "in", "size": [100, 30]})", false, false},
        {"edit box with both", R"({"kind": "EditBox", "name": "in", "size": [100, 30], "fontColor": "#102030",
           "placeholderFontColor": [40, 50, 60]})", true, true},
        {"edit box with a placeholder colour", R"({"kind": "EditBox", "name": "in", "size": [100, 30],
           "placeholderFontColor": [40, 50, 60]})", false, true},
        {"text field without colours", R"({"kind": "TextField", "name": "in"})", false, false},
        {"text field with a placeholder colour", R"({"kind": "TextField", "name": "in", "placeholderColor": [40, 50, 60]})",
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string json =
            std::string(R"({"version": 1, "root": {"kind": "Panel", "name": "root", "children": [)") + c.widget + "]}}";
        Widget* root = reader->widgetFromJsonString(json, "new/colours.json");
        ASSERT_NE(root, nullptr) << reader->getLastError();
        // A copy (a list's row made from its model) chooses as the original does.
        Widget* copy = root->clone();
        for (Widget* r : {root, copy}) {
            // Every case names its widget "in", so the typed lookup tells the two kinds apart:
            // null here means the case holds a text field.
            if (auto* e = seekWidgetByName<EditBox>(r, "in")) {
                EXPECT_EQ(e->hasFontColor(), c.text);
                EXPECT_EQ(e->hasPlaceholderFontColor(), c.placeholder);
                // Colours come in two forms, "#102030" in hex and [40, 50, 60] in decimal. Neither
                // gives an alpha, and 255 is filled in.
                if (c.text) EXPECT_EQ(e->getFontColor(), Color4B(0x10, 0x20, 0x30, 255));
                if (c.placeholder) EXPECT_EQ(e->getPlaceholderFontColor(), Color4B(40, 50, 60, 255));
            } else {
                auto* f = seekWidgetByName<TextField>(r, "in");
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->hasTextColor(), c.text);
                EXPECT_EQ(f->hasPlaceHolderColor(), c.placeholder);
                if (c.placeholder) EXPECT_EQ(f->getPlaceHolderColor(), Color4B(40, 50, 60, 255));
            }
        }
    }
}

TEST_F(LayoutReaderTest, MissingFileFailsWithALogLine) {
    LogCapture logs;
    // A missing file is an ordinary failure: null and a log line, as for a malformed one.
    EXPECT_EQ(reader->widgetFromJsonFile("new/no_such_layout.json"), nullptr);
    EXPECT_TRUE(logs.contains("new/no_such_layout.json: file not found"));
}

TEST_F(LayoutReaderTest, UnknownKeysAreLoggedAndIgnored) {
    LogCapture logs;
    // A key the reader does not know is passed over, unlike a known key with a wrong value, which
    // fails the load. So the widget is built and stays at (0, 0), not at the (1, 2) given under
    // the misspelt key.
    Widget* w = reader->widgetFromJsonString(
        R"({"version": 1, "root": {"kind": "Panel", "name": "root", "postion": [1, 2]}})", "new/typo.json");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(logs.contains("unknown key \"postion\""));
    EXPECT_EQ(w->getPosition(), Vec2(0, 0));
}

TEST_F(LayoutReaderTest, CopiesOfLoadedRowsKeepTheirNames) {
    Widget* root = reader->widgetFromJsonFile("all_kinds.json");
    ASSERT_NE(root, nullptr);
    auto* list = seekWidgetByName<ListView>(root, "listView1");
    // The model is taken from a row before the rows are removed. Afterwards there would be no item
    // 0 to take, and the list must still be able to build from the model once that row is gone.
    list->setItemModel(list->getItem(0));
    list->removeAllItems();
    for (int i = 0; i < 3; ++i) list->pushBackDefaultItem();
    ASSERT_EQ(list->getItemsCount(), 3);
    // Names have to survive the copying, since a screen finds the texts inside a row by name.
    for (Widget* item : list->getItems()) {
        EXPECT_EQ(item->getName(), "row");
        auto* t = seekWidgetByName<Text>(item, "txtItem");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getString(), "row");
    }
}

} // namespace

namespace {

TEST_F(LayoutReaderTest, ListModelPercentSizeAndByteOrderMark) {
    // The text starts with the three bytes of a UTF-8 byte order mark, which an editor may put
    // there; the reader has to step over them to reach the brace.
    std::string json = "\xEF\xBB\xBF" R"({"version": 1, "root": {"kind": "Panel", "name": "root", "size": [400, 200],
        "children": [
          {"kind": "ListView", "name": "list", "size": [200, 100],
           "model": {"kind": "Panel", "name": "rowModel", "size": [200, 30],
                     "children": [{"kind": "Text", "name": "txtCell", "text": "cell"}]}},
          {"kind": "Panel", "name": "half", "percentSize": [0.5, 0.25]}
        ]}})";
    Widget* root = reader->widgetFromJsonString(json, "inline");
    ASSERT_NE(root, nullptr) << reader->getLastError();
    auto* list = seekWidgetByName<ListView>(root, "list");
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->getItemModel(), nullptr);
    // The model is a pattern and not an item: the list is empty until a row is made from it.
    EXPECT_EQ(list->getItemsCount(), 0);
    list->pushBackDefaultItem();
    ASSERT_EQ(list->getItemsCount(), 1);
    EXPECT_NE(seekWidgetByName(list->getItem(0), "txtCell"), nullptr);
    Widget* half = seekWidgetByName(root, "half");
    // Half of 400 and a quarter of 200.
    EXPECT_EQ(half->getContentSize(), Size(200, 50));
    // The share is kept, not just the size worked out at loading: when the root grows, the child
    // becomes half of 640 and a quarter of 1136, 320 by 284.
    root->setContentSize(Size(640, 1136));
    EXPECT_EQ(half->getContentSize(), Size(320, 284));
}

TEST_F(LayoutReaderTest, TextFieldFromALayoutTakesTyping) {
    Widget* root = reader->widgetFromJsonFile("all_kinds.json");
    ASSERT_NE(root, nullptr);
    scene->addChild(root);
    EXPECT_TRUE(driver.typeIntoField("fldNotice", "0123456789abc"));
    auto* f = seekWidgetByName<TextField>(root, "fldNotice");
    // The layout allows ten characters, so "abc" is cut off the thirteen typed. It also makes this
    // a password field, so ten stars are shown.
    EXPECT_EQ(f->getString(), "0123456789");
    EXPECT_EQ(f->getDisplayedText(), "**********");
}

} // namespace

namespace {

// Damaged copies of a real layout (cut short, or with one byte changed) load or fail, never crash.
TEST_F(LayoutReaderTest, DamagedFilesNeverCrash) {
    std::string good = FileUtils::getInstance()->getStringFromFile("all_kinds.json");
    // An empty text would let both loops below run zero times and prove nothing.
    ASSERT_FALSE(good.empty());
    LogCapture quiet;
    int failed = 0;
    // Cuts after 0, 5, 10 bytes and so on, always short of the whole. The first cut is the empty
    // text, which is not valid JSON, so at least one failure is certain.
    for (size_t cut = 0; cut < good.size(); cut += 5) {
        if (!reader->widgetFromJsonString(good.substr(0, cut), "cut")) ++failed;
    }
    EXPECT_GT(failed, 0);
    // An array of characters and not a string, so the zero byte is one of the entries and no
    // terminator is added. With one byte to an entry, sizeof is their number, 8.
    const char replacements[] = {'"', '{', ']', '9', '-', ' ', '\0', '\xff'};
    // Changes one byte in a fresh copy at 0, 11, 22 and so on while k goes through the
    // replacements in turn: offset 0 gets the quote, 11 the brace, and offset 88, the ninth, the
    // quote again.
    for (size_t at = 0, k = 0; at < good.size(); at += 11, ++k) {
        std::string bad = good;
        bad[at] = replacements[k % sizeof replacements];
        // The result is not checked, because either is right: a byte changed inside a name may
        // still load, one in the structure may not.
        reader->widgetFromJsonString(bad, "flip");
    }
    driver.frame(); // the pool lets go of what was built
}

} // namespace
