// The help pages as a player opens them: the two-level list, the entry texts and their heights, page
// codes, and the guide's last step with its closing overlay.
#include "DialogTestSupport.h"

#include "platform/ui/Layout.h"
#include "ui/ClippingGuide.h"
#include "ui/HelpLayer.h"
#include "worldmap/WorldMap2.h"

using namespace dialogs_test;

namespace {

// Opens the help screen on a small help file and checks its list, its texts and the report of the
// guide's last step. entry() and topic() build the file's XML, which the fixture writes before any
// help layer is created. The tests then tap topics and entries and compare the order of the list's
// items through listShape(). HelpGuideTest adds the server connection and the guide step, so that
// opening the help sends a request whose answer decides whether the closing overlay appears.
std::string entry(const std::string& title, const std::string& content) {
    return "<dict><key>title</key><string>" + title + "</string><key>content</key><string>" + content +
           "</string></dict>";
}

// Names and contents go into the XML unescaped, so they must hold no markup characters. The order
// of the entries counts, because page codes and button tags refer to them by place.
std::string topic(const std::string& name, const std::vector<std::string>& entries) {
    std::string s = "<dict><key>name</key><string>" + name + "</string><key>array</key><array>";
    for (const auto& e : entries) s += e;
    return s + "</array></dict>";
}

const std::string kShortWithLines = "abcdefgh\nabcdefgh\nabcdefg\n";  // 26 bytes, 3 line feeds
// Ten times 26 bytes without a line feed, so the height comes from the bytes alone: 20 + 260 / 26
// * 20 = 220.
const std::string kLong(260, 'x');

class HelpLayerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Two, three, four and no entries: a part-filled row, a full row, a row with one left
        // over, and a topic that has nothing to open.
        writeFile("new/plist/help.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><array>" +
                      topic("T1", {entry("a1", kShortWithLines), entry("a2", "two")}) +
                      topic("T2", {entry("b1", "one"), entry("b2", "two"), entry("b3", kLong)}) +
                      topic("T3", {entry("c1", "1"), entry("c2", "2"), entry("c3", "3"), entry("c4", "4")}) +
                      topic("T4", {}) + "</array></plist>");
        menu = runMainScene();
    }
    // Code 0 shows the bare topic list; other codes stand for a page to open at once.
    HelpLayer* open(int code) {
        HelpLayer* help = HelpLayer::create(code);
        menu->addChild(help, 20);
        driver.frame();
        return help;
    }
    // Looks for the button's tag and not for a place in the list, because an open block or text
    // moves the topics below it. With topic 1 open, topic 2 is item 2 and no longer item 1.
    bool tapTopic(HelpLayer* help, int t) {
        for (auto* item : help->helpListView->getItems()) {
            auto* b = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(item, "btn1"));
            if (b && b->getTag() == t) return driver.tapWidget(b);
        }
        return false;
    }
    // Topics count from 1 and items from 0, so the number of the open topic is also the place of
    // the block below it: topic 2 is item 1 and its block is item 2. This holds while only topic
    // items stand above.
    bool tapEntry(HelpLayer* help, int e) {
        eng::ui::Widget* block = help->helpListView->getItem(help->openTopic);
        auto* b = block ? dynamic_cast<eng::ui::Widget*>(block->getChildByTag(e)) : nullptr;
        return b && driver.tapWidget(b);
    }
    // What the list holds: "T<place>" for a topic item, "B<tag>" for a block, "X" for a text.
    std::vector<std::string> listShape(HelpLayer* help) {
        std::vector<std::string> out;
        for (auto* item : help->helpListView->getItems()) {
            // Texts are sorted out first; of the rest, a tag above the base marks a block, and the
            // base plus the topic number makes it, so topic 3 reads B1000003.
            if (dynamic_cast<eng::ui::Text*>(item)) out.push_back("X");
            else if (item->getTag() > HelpLayer::kBlockTagBase) out.push_back("B" + std::to_string(item->getTag()));
            else {
                auto* b = eng::ui::seekWidgetByName(item, "btn1");
                // An item without the button shows up as T-1, which makes the comparison fail
                // readably instead of crashing on null.
                out.push_back("T" + std::to_string(b ? b->getTag() : -1));
            }
        }
        return out;
    }
    using Shape = std::vector<std::string>;
    TopMenu* menu = nullptr;
};

TEST_F(HelpLayerTest, TopicsListedWithTheirTitlesAndOneBlockAtATime) {
    HelpLayer* help = open(0);
    EXPECT_EQ(listShape(help), (Shape{"T1", "T2", "T3", "T4"}));
    auto* first = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(help->helpListView->getItem(0), "btn1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getTitleText(), "T1");
    EXPECT_EQ(first->getTitleColor(), eng::Color3B(64, 224, 208));
    EXPECT_FLOAT_EQ(first->getTitleFontSize(), 22);
    // Zero means that no topic is open, as topics count from 1.
    EXPECT_EQ(help->openTopic, 0);

    ASSERT_TRUE(tapTopic(help, 1));
    EXPECT_EQ(listShape(help), (Shape{"T1", "B1000001", "T2", "T3", "T4"}));
    ASSERT_TRUE(tapTopic(help, 3));
    EXPECT_EQ(listShape(help), (Shape{"T1", "T2", "T3", "B1000003", "T4"}));
    EXPECT_EQ(help->openTopic, 3);
    ASSERT_TRUE(tapTopic(help, 3));  // touching the open topic rebuilds the same block
    EXPECT_EQ(listShape(help), (Shape{"T1", "T2", "T3", "B1000003", "T4"}));
}

// Columns are 150 apart and each row is 50 high, with y counted from the bottom. Four entries need
// two rows, height 100: the first three sit at y 75 and the fourth starts the lower row at y 25.
TEST_F(HelpLayerTest, EntryButtonsMakeRowsOfThreeFromTheTop) {
    struct Case {
        int topic;
        float height;
        std::vector<Vec2> buttons;
    };
    const Case cases[] = {
        {3, 100, {{105, 75}, {255, 75}, {405, 75}, {105, 25}}},
        {2, 50, {{105, 25}, {255, 25}, {405, 25}}},
        {1, 50, {{105, 25}, {255, 25}}},
    };
    for (const Case& c : cases) {
        HelpLayer* help = open(0);
        ASSERT_TRUE(tapTopic(help, c.topic));
        eng::ui::Widget* block = help->helpListView->getItem(c.topic);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->getContentSize(), eng::Size(help->helpListView->getContentSize().width, c.height));
        ASSERT_EQ(block->getChildrenCount(), static_cast<ssize_t>(c.buttons.size()));
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            // Child tags are the entry numbers from 1, while the expected places are indexed from
            // 0.
            auto* b = dynamic_cast<eng::ui::Button*>(block->getChildByTag(static_cast<int>(i) + 1));
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getPosition(), c.buttons[i]) << "topic " << c.topic << " entry " << i + 1;
            EXPECT_EQ(b->getTitleColor(), eng::Color3B(139, 224, 64));
        }
        // The menu is shared by the cases, so each help layer has to go before the next one is
        // opened and tapped.
        help->removeFromParent();
    }
}

TEST_F(HelpLayerTest, AnEntryShowsItsTextBelowTheBlockSizedByBytesOrLines) {
    HelpLayer* help = open(0);
    ASSERT_TRUE(tapTopic(help, 1));
    ASSERT_TRUE(tapEntry(help, 1));
    EXPECT_EQ(listShape(help), (Shape{"T1", "B1000001", "X", "T2", "T3", "T4"}));
    auto* text = dynamic_cast<eng::ui::Text*>(help->helpListView->getItem(2));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), kShortWithLines);
    // By its 26 bytes alone the text would get 20 + 26 / 26 * 20 = 40; the three line feeds ask
    // for more, and the larger height counts.
    EXPECT_FLOAT_EQ(text->getContentSize().height, 95);
    ASSERT_TRUE(tapEntry(help, 2));  // replaces the text
    EXPECT_EQ(listShape(help), (Shape{"T1", "B1000001", "X", "T2", "T3", "T4"}));
    EXPECT_FLOAT_EQ(dynamic_cast<eng::ui::Text*>(help->helpListView->getItem(2))->getContentSize().height, 20 + 3.0 / 26 * 20);

    // A topic without entries opens no block and leaves the text.
    ASSERT_TRUE(tapTopic(help, 4));
    // The topic counts as open although the list gained no block for it.
    EXPECT_EQ(help->openTopic, 4);
    EXPECT_EQ(listShape(help), (Shape{"T1", "X", "T2", "T3", "T4"}));

    EXPECT_FLOAT_EQ(HelpLayer::textHeightFor(kLong), 220);
    EXPECT_FLOAT_EQ(HelpLayer::textHeightFor(""), 20);
}

// A code is topic * 100 + entry: 203 is the third entry of topic 2. A part that does not exist is
// passed over, and what does exist still opens.
TEST_F(HelpLayerTest, APageCodeOpensItsTopicAndEntry) {
    struct Case {
        int code;
        Shape shape;
    };
    const Case cases[] = {
        {203, {"T1", "T2", "B1000002", "X", "T3", "T4"}},
        {101, {"T1", "B1000001", "X", "T2", "T3", "T4"}},
        {209, {"T1", "T2", "B1000002", "T3", "T4"}},   // no such entry: only the topic
        {400, {"T1", "T2", "T3", "T4"}},               // a topic without entries
        {901, {"T1", "T2", "T3", "T4"}},               // no such topic
    };
    for (const Case& c : cases) {
        HelpLayer* help = open(c.code);
        EXPECT_EQ(listShape(help), c.shape) << c.code;
        help->removeFromParent();
    }
    HelpLayer* help = open(203);
    // The text is item 3, after T1, T2 and the block of topic 2.
    auto* text = dynamic_cast<eng::ui::Text*>(help->helpListView->getItem(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), kLong);
    EXPECT_FLOAT_EQ(text->getContentSize().height, 220);
}

TEST_F(HelpLayerTest, TheShippedHelpFileHoldsTheTopicsTheScreensAskFor) {
    // Read by its full path, since the fixture has written a file of its own under the same
    // relative name. The test has to run in the directory that holds Resources.
    auto shipped = eng::FileUtils::getInstance()->getValueVectorFromFile(
        (std::filesystem::current_path() / "Resources/new/plist/help.plist").string());
    for (const char* key : {"help_package_tab", "help_rank_tag"}) {
        // Each of these texts is a list of page codes separated by '!'.
        for (const auto& entry : g_splitString(g_getText(key), '!')) {
            const int code = g_strToInt(entry);
            const size_t t = static_cast<size_t>(code / 100), e = static_cast<size_t>(code % 100);
            // The lower bounds must be asserted before indexing: these are unsigned, and 0 - 1
            // would wrap to a huge index.
            ASSERT_GE(t, 1u) << key;
            ASSERT_LE(t, shipped.size()) << code;
            const auto& entries = eng::vList(shipped[t - 1].asMap(), "array");
            ASSERT_GE(e, 1u) << code;
            ASSERT_LE(e, entries.size()) << code;
            EXPECT_FALSE(eng::vString(entries[e - 1].asMap(), "content").empty()) << code;
        }
    }
}

class HelpGuideTest : public HelpLayerTest {
protected:
    void SetUp() override {
        HelpLayerTest::SetUp();
        connect();
        UserInfo::getInstance()->fresh_code = "CKBZ";
        // Set to true beforehand, so that the false read after the report is a change made by it.
        eng::UserDefault::getInstance()->setBoolForKey("isChatClose", true);
    }
    // The overlay hangs on the scene, not on the help layer; null means there is none.
    ClippingGuide* closingOverlay() const {
        return dynamic_cast<ClippingGuide*>(scene()->getChildByTag(HelpLayer::kGuideTag));
    }
};

TEST_F(HelpGuideTest, TheLastStepIsReportedAndItsOverlayLeadsToTheWorldMap) {
    // Registered before open(), because opening the help is what sends the report. The empty
    // next_code then becomes the user's step.
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", ""); });
    open(0);
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    ASSERT_EQ(requests("game_user.submit_fresh_code").size(), 1u);
    EXPECT_EQ(requests("game_user.submit_fresh_code")[0]->getUtfString("fresh_code"), "CKBZ");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "");
    // The default passed is true, so a key that was merely missing would not pass for a cleared
    // one.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("isChatClose", true));

    ClippingGuide* overlay = closingOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->girlMode);
    EXPECT_EQ(overlay->getLocalZOrder(), 500);
    EXPECT_EQ(overlay->step, HelpLayer::kGuideStep);
    EXPECT_EQ(overlay->guidePoint, Vec2(340, 568));
    auto* text = dynamic_cast<eng::ui::Text*>(driver.find("guideText", overlay));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), g_getText("guide_to_end"));
    EXPECT_EQ(driver.find("guideNext", overlay), nullptr);

    // Far from the guide point (340, 568): with no next button on this overlay, a tap out here
    // leads on as well.
    driver.tapAt(Vec2(40, 100));
    driver.frame();
    auto* map = dynamic_cast<WorldMap2*>(scene()->getChildByTag(kWorldMapTag));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getMode(), 0);
    EXPECT_EQ(closingOverlay(), nullptr);
}

// The reply carries a message and no next_code, so the step stays CKBZ and can be reported again.
TEST_F(HelpGuideTest, ARefusedReportKeepsTheStepAndShowsNoOverlay) {
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "请稍后"); });
    HelpLayer* help = open(0);
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    driver.frame();
    EXPECT_EQ(popupText(), "请稍后");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "CKBZ");
    EXPECT_EQ(closingOverlay(), nullptr);
    EXPECT_TRUE(onStage(help));
}

TEST_F(HelpGuideTest, OutsideTheLastStepNothingIsReported) {
    UserInfo::getInstance()->fresh_code = "CKYJ";
    open(0);
    driver.frame();
    // Raises the event by hand, to show that it does not start a report in another step either.
    MyListener::getInstance()->updateEvent(0);
    EXPECT_TRUE(requests("game_user.submit_fresh_code").empty());
}

} // namespace
