/*
 * Shows help as an accordion in one list view: topic rows, below the open topic a block of entry
 * buttons, and below that the text of the chosen entry. The topics come from a plist and keep
 * their order, so topic t is item t - 1, its block goes in at index t and its text at t + 1. These
 * indices hold because removeOpened takes the old block and text out before a new block is
 * inserted. openTopic links the two tap handlers: the first sets it, the second reads its entries
 * through it. A page code replays the same taps on entering.
 */
#include "ui/HelpLayer.h"

#include <algorithm>
#include <new>

#include "core/UserInfo.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"
#include "ui/ClippingGuide.h"
#include "ui/ScreenLayout.h"
#include "worldmap/WorldMap2.h"

namespace {
const eng::Color3B kTopicColor(64, 224, 208);
const eng::Color3B kEntryColor(139, 224, 64);
} // namespace

HelpLayer* HelpLayer::create(int code) {
    auto* layer = new (std::nothrow) HelpLayer();
    if (layer && layer->initWithPageCode(code)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

HelpLayer::~HelpLayer() = default;

bool HelpLayer::initWithPageCode(int code) {
    if (!BaseLayer::init()) return false;
    pageCode = code;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/help_layer.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frameImage->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    helpListView = g_layoutChild<eng::ui::ListView>(frameImage, "listView1");
    helpListView->setBounceEnabled(true);
    moveCloseItemByFrame(frameImage, 50, 50);

    topics = eng::FileUtils::getInstance()->getValueVectorFromFile("new/plist/help.plist");
    openTopic = 0;
    fillTopicList();
    return true;
}

void HelpLayer::fillTopicList() {
    // The RefPtr keeps the first row alive through removeAllItems, since it serves as the model
    // for the new rows.
    eng::RefPtr<eng::ui::Widget> model(helpListView->getItem(0));
    if (!model) {
        eng::log("layout new/help_layer.json: listView1 has no item");
        // Even an empty model gives one item per topic, so the list indices still match the topic
        // numbers.
        model = eng::ui::Layout::create();
    }
    if (auto* button = dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(model.get(), "btn1")))
        button->setTag(0);
    // The rows from the layout go first, so that item 0 becomes topic 1.
    helpListView->removeAllItems();
    helpListView->setItemModel(model.get());
    for (size_t i = 0; i < topics.size(); ++i) helpListView->pushBackDefaultItem();
    for (size_t i = 0; i < topics.size(); ++i) {
        eng::ui::Widget* item = helpListView->getItem(static_cast<ssize_t>(i));
        auto* button = item ? dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(item, "btn1")) : nullptr;
        if (!button) continue;
        button->setTag(static_cast<int>(i) + 1);
        button->setPressedActionEnabled(true);
        button->setTitleText(eng::vString(topics[i].asMap(), "name"));
        button->setTitleFontSize(22);
        button->setTitleColor(kTopicColor);
        button->addTouchEventListener(this, toucheventselector(HelpLayer::btnFirstItemEndTouchEvent));
    }
}

const eng::VariantList& HelpLayer::entriesOf(int t) const {
    // The function returns a reference, so a topic number out of range needs an empty list that
    // outlives the call.
    static const eng::VariantList none;
    if (t < 1 || t > static_cast<int>(topics.size())) return none;
    return eng::vList(topics[static_cast<size_t>(t) - 1].asMap(), "array");
}

void HelpLayer::removeOpened(bool blocks, bool texts) {
    // Runs from the end, because removing an item shifts the ones after it and a forward walk
    // would skip the next one.
    for (ssize_t i = helpListView->getItemsCount() - 1; i >= 0; --i) {
        eng::ui::Widget* item = helpListView->getItem(i);
        if ((texts && dynamic_cast<eng::ui::Text*>(item)) || (blocks && item->getTag() > kBlockTagBase))
            helpListView->removeItem(i);
    }
}

// Tapping the topic that is already open does not fold it: its block is built anew and the entry
// text goes away.
void HelpLayer::btnFirstItemEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    const int t = button->getTag();
    if (t < 1 || t > static_cast<int>(topics.size())) return;
    openTopic = t;
    const eng::VariantList& entries = entriesOf(t);
    const int k = static_cast<int>(entries.size());
    // A topic without entries only closes the open block; a text already shown stays.
    removeOpened(true, k > 0);
    if (k == 0) return;

    // This is the index of the last row, not the row count: 7 entries give 2, so the block is (2 +
    // 1) * 50 = 150 high.
    const int rows = (k - 1) / 3;
    auto* block = eng::ui::Layout::create();
    block->setName("entryBlock");
    block->setContentSize(eng::Size(helpListView->getContentSize().width, static_cast<float>((rows + 1) * 50)));
    // t is at least 1, so the tag lies above kBlockTagBase, which is how removeOpened recognises a
    // block.
    block->setTag(kBlockTagBase + t);
    for (int i = 0; i < k; ++i) {
        auto* entry = eng::ui::Button::create("new/public/lable_btn.png");
        entry->setName("entryButton");
        // Three columns, filled from the top; y grows upwards, so the first row gets the largest
        // y. Of 7 entries, i = 0 lands at (105, 125), i = 4 at (255, 75) and i = 6 at (105, 25).
        entry->setPosition(eng::Vec2(static_cast<float>((i % 3) * 150 + 105), static_cast<float>((rows - i / 3) * 50 + 25)));
        entry->setTitleText(eng::vString(entries[static_cast<size_t>(i)].asMap(), "title"));
        entry->setTitleFontSize(22);
        entry->setTitleColor(kEntryColor);
        entry->setTag(i + 1);
        entry->setPressedActionEnabled(true);
        entry->addTouchEventListener(this, toucheventselector(HelpLayer::btnSecondItemEndTouchEvent));
        block->addChild(entry);
    }
    // Topic t's own row is item t - 1, so index t is the place directly below it.
    helpListView->insertCustomItem(block, t);
}

// Takes the larger of two estimates and adds 20. 260 bytes with 3 line feeds give 200 against 75,
// so 220; 52 bytes with 10 line feeds give 40 against 250, so 270. Length is counted in bytes, so
// a multi-byte character weighs more than a letter. Empty content gives 20.
float HelpLayer::textHeightFor(const std::string& content) {
    const double byLength = static_cast<double>(content.size()) / 26 * 20;
    const long lineFeeds = static_cast<long>(std::count(content.begin(), content.end(), '\n'));
    return static_cast<float>(byLength > 25.0 * lineFeeds ? byLength + 20 : 25.0 * lineFeeds + 20);
}

void HelpLayer::btnSecondItemEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    const eng::VariantList& entries = entriesOf(openTopic);
    const int e = button->getTag();
    if (e < 1 || e > static_cast<int>(entries.size())) return;
    const std::string content = eng::vString(entries[static_cast<size_t>(e) - 1].asMap(), "content");
    // The block stays and just the former text goes, so at most one entry text is shown.
    removeOpened(false, true);
    auto* text = eng::ui::Text::create(content, "", 22);
    text->setName("entryText");
    text->setAnchorPoint(eng::Vec2(0, 0));
    text->ignoreContentAdaptWithSize(false);
    text->setContentSize(eng::Size(helpListView->getContentSize().width, textHeightFor(content)));
    text->setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
    // The open block is at index openTopic, so the text goes right under it.
    helpListView->insertCustomItem(text, openTopic + 1);
}

void HelpLayer::onEnter() {
    BaseLayer::onEnter();
    if (pageCode != 0) {
        // Code 203 means topic 2, entry 3, and 200 opens topic 2 without a text. Numbers out of
        // range are ignored.
        const int t = pageCode / 100, e = pageCode % 100;
        if (t >= 1 && t <= static_cast<int>(topics.size())) {
            // This button is not added to the window; it just carries the topic number into the
            // tap handler.
            auto* topicButton = eng::ui::Button::create();
            topicButton->setTag(t);
            btnFirstItemEndTouchEvent(topicButton, eng::ui::TOUCH_EVENT_ENDED);
            // The block was inserted at index t by the call above. For a topic without entries
            // this test fails, so the next topic's row is not mistaken for a block.
            if (e >= 1 && e <= static_cast<int>(entriesOf(t).size())) {
                eng::Node* block = helpListView->getItem(t);
                eng::Node* entry = block ? block->getChildByTag(e) : nullptr;
                if (entry) btnSecondItemEndTouchEvent(entry, eng::ui::TOUCH_EVENT_ENDED);
            }
        }
    }
    if (GuideStep::isAt("CKBZ")) GuideStep::report("CKBZ", this, reply_selector(HelpLayer::freshCodeCallback));
}

// False says that the reply belongs to someone else. A refused reply is claimed too, but the guide
// goes no further.
bool HelpLayer::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, kGuideStep, this,
                    toucheventselector(HelpLayer::clipCallBack), eng::Vec2(win.width / 2 + 20, win.height / 2),
                    "guide_to_end", true);
    GuideStep::reopenChat();
    return true;
}

void HelpLayer::clipCallBack(eng::Ref*, eng::ui::TouchEventType) {
    auto* director = eng::Director::getInstance();
    // The guide is taken off the running scene before that scene is replaced, under the same tag
    // that freshCodeCallback gave it.
    GuideStep::dismiss(director->getRunningScene(), kGuideTag);
    director->replaceScene(WorldMap2::createScene(0));
}
