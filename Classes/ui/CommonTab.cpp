/*
 * Builds the tabbed window and turns a tap, a stored number or a direct call into one page change.
 * Buttons carry their one-based tab number as tag, and openTab sends its button through the same
 * tabEndTouchEvent as a real tap, so a derived window needs one handler. That handler calls
 * switchTab, which compares the tag with currentTab, clears contentLayer and returns the number
 * whose page is to be added. init must run before titles are set, and titles before openTab,
 * because tabCount limits which numbers are accepted.
 */
#include "ui/CommonTab.h"

#include <cstdarg>

#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr float kTabFontSize = 22;
// The tab pictures' size: a tab keeps it (and takes taps) even when its picture is missing.
const eng::Size kTabSize(108, 52);
// Neighbouring places differ by 108, the tab width, so the fixed tabs stand edge to edge: 66 + 108
// = 174.
const float kTabX[CommonTab::kMaxFixedTabs] = {66, 174, 282, 390};
constexpr float kTabY = 26;
// The scrolling row's gap between tabs. The 456 row then holds four 108 tabs and the first 8 of
// the next, which is its bare border: at either end of the scroll no title stands cut at the edge.
constexpr float kListTabGap = 4;
} // namespace

CommonTab::CommonTab() = default;
CommonTab::~CommonTab() = default;

// switchTab later reads this tag back as the tab number, so it must be the number under which
// getTabButton finds the button. The caller places the button and adds it to a parent.
eng::ui::Button* CommonTab::makeTabButton(const std::string& title, int tag) {
    auto* button = eng::ui::Button::create("new/public/button19.png", "new/public/button20.png", "");
    button->setName("tab" + std::to_string(tag));
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(kTabSize);
    button->setTitleText(title);
    button->setTitleFontSize(kTabFontSize);
    button->setTag(tag);
    button->addTouchEventListener(this, toucheventselector(CommonTab::tabEndTouchEvent));
    return button;
}

bool CommonTab::init() {
    BaseLayer::init();
    eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Size& own = getContentSize();
    setPosition((win.width - own.width) / 2, (win.height - own.height) / 2);

    eng::ui::Widget* root = g_loadScreenLayout(this, "new/common_tab.json");
    const eng::Size& rootSize = root->getContentSize();

    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(rootSize.width / 2, rootSize.height / 2);
    moveCloseItemByFrame(imageBg, 50, 50);

    layerBtn = g_layoutChild<eng::ui::Layout>(root, "layerBtn");
    const eng::Size& bar = layerBtn->getContentSize();
    layerBtn->setPosition((rootSize.width - bar.width) / 2, (rootSize.height - bar.height) / 2 + 312);

    eng::ui::Button** fixed[kMaxFixedTabs] = {&tabButton1, &tabButton2, &tabButton3, &tabButton4};
    // Tags start at 1 because switchTab returns 0 to say that there is no page to build.
    for (int i = 0; i < kMaxFixedTabs; ++i) {
        eng::ui::Button* button = makeTabButton("", i + 1);
        button->setPosition(kTabX[i], kTabY);
        layerBtn->addChild(button);
        *fixed[i] = button;
    }

    contentLayer = g_layoutChild<eng::ui::Layout>(root, "layer");
    contentLayer->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    contentLayer->setPosition(rootSize.width / 2, rootSize.height / 2 + 85);

    tabCount = 1;
    // 0 is no tab's number, so the first switch counts as a change even for tab 1 and its page
    // gets built.
    currentTab = 0;
    tabList = nullptr;
    return true;
}

void CommonTab::onEnter() {
    BaseLayer::onEnter();
    // When the window enters again with the stored tab still shown, switchTab finds it equal to
    // currentTab and leaves the page alone.
    if (!tabSettingsKey_.empty()) openTab(eng::UserDefault::getInstance()->getIntegerForKey(tabSettingsKey_, 1));
}

void CommonTab::setTitleText(const char* first, ...) {
    std::vector<std::string> titles{first ? first : ""};
    va_list args;
    va_start(args, first);
    while (const char* title = va_arg(args, const char*)) titles.emplace_back(title);
    // setTitleText("A", "B", nullptr) has collected two titles here; without the closing null the
    // loop would read past the arguments.
    va_end(args);
    setTitleTexts(titles);
}

// An empty list changes nothing, so the earlier titles and tabCount stay.
void CommonTab::setTitleTexts(const std::vector<std::string>& titles) {
    if (titles.empty()) return;
    tabButton1->setTitleText(titles[0]);
    tabButton1->setTitleFontSize(kTabFontSize);
    const int n = static_cast<int>(titles.size());
    tabCount = n;
    if (n > kMaxFixedTabs) {
        for (eng::ui::Button* b : {tabButton1, tabButton2, tabButton3, tabButton4}) b->setVisible(false);
        if (tabList) tabList->removeFromParent();
        tabList = eng::ui::ListView::create();
        tabList->setName("tabList");
        tabList->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
        tabList->setBounceEnabled(true);
        tabList->setItemsMargin(kListTabGap);
        tabList->setContentSize(layerBtn->getContentSize());
        tabList->setPosition(0, 0);
        layerBtn->addChild(tabList);
        // Tag i sits at item i - 1, the offset getTabButton relies on.
        for (int i = 1; i <= n; ++i) tabList->insertCustomItem(makeTabButton(titles[i - 1], i), i - 1);
        return;
    }
    // Tab 1 got its title above, so this starts at 2: with three titles, tags 2 and 3 are shown
    // and 4 is hidden.
    for (int tag = 2; tag <= kMaxFixedTabs; ++tag) {
        auto* button = layerBtn->getChildByTag<eng::ui::Button>(tag);
        if (!button) continue;
        if (tag <= n) {
            button->setTitleText(titles[tag - 1]);
            button->setTitleFontSize(kTabFontSize);
            button->setVisible(true);
        } else {
            button->setVisible(false);
        }
    }
}

eng::ui::Button* CommonTab::getTabButton(int tab) const {
    if (tab < 1 || tab > tabCount) return nullptr;
    if (tabList) return dynamic_cast<eng::ui::Button*>(tabList->getItem(tab - 1));
    return layerBtn->getChildByTag<eng::ui::Button>(tab);
}

int CommonTab::switchTab(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return 0;
    auto* tapped = dynamic_cast<eng::ui::Button*>(sender);
    if (!tapped) return 0;
    for (int i = 1; i <= tabCount; ++i)
        if (eng::ui::Button* b = getTabButton(i)) b->setSelected(false);
    tapped->setSelected(true);
    const int tab = tapped->getTag();
    // The selection is redone before this test, so tapping the shown tab again leaves its button
    // selected and its page in place.
    if (tab == currentTab) return 0;
    contentLayer->removeAllChildrenWithCleanup(true);
    currentTab = tab;
    if (!tabSettingsKey_.empty()) {
        eng::UserDefault::getInstance()->setIntegerForKey(tabSettingsKey_, tab);
        eng::UserDefault::getInstance()->flush();
    }
    return tab;
}

void CommonTab::openTab(int tab) {
    // A stored number from another build or a shrunk window must still open a page.
    if (tab < 1 || tab > tabCount) tab = 1;
    if (eng::ui::Button* button = getTabButton(tab)) tabEndTouchEvent(button, eng::ui::TOUCH_EVENT_ENDED);
}

// This just stores the key. The stored tab is opened in onEnter, so the key has to be set before
// the window enters the scene.
void CommonTab::rememberTabUnder(const std::string& settingsKey) {
    tabSettingsKey_ = settingsKey;
}

eng::Node* CommonTab::addTitlePicture(const std::string& file) {
    eng::Sprite* title = eng::Sprite::create(file);
    title->setName("titlePicture");
    title->setPosition(imageBg->getContentSize().width / 2, imageBg->getContentSize().height - 25);
    imageBg->addChild(title);
    return title;
}
