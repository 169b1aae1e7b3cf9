/*
 * Shows a player's details in a tabbed window whose pages are built one at a time. An empty player
 * name stands for the own player, who gets a sciences page beside the profile. Entering the window
 * and tapping a tab both run through the same handler, which clears the content layer and fills it
 * again. The chosen tab is written to the user defaults on destruction and read back on the next
 * entry.
 */
#include "player/UserTab.h"

#include <new>

#include "core/TextTable.h"
#include "platform/engine/UserDefault.h"
#include "player/PersonInfo.h"
#include "player/PersonScience.h"
#include "ui/ClippingGuide.h"

namespace {

constexpr const char* kTabKey = "gameuser_tab_idx";
constexpr int kProfileTab = 1;
constexpr int kSciencesTab = 2;
const eng::Vec2 kGuidePoint(240, 875);

} // namespace

UserTab* UserTab::create(const std::string& name) {
    auto* tab = new (std::nothrow) UserTab();
    if (tab && tab->init(name)) {
        tab->autorelease();
        return tab;
    }
    delete tab;
    return nullptr;
}

UserTab::~UserTab() {
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kTabKey, currentTab);
    store->flush();
}

// A stored number other than 2 falls back to the profile: 0 or 3 both give 1.
int UserTab::storedTab() {
    const int tab = eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, kProfileTab);
    return tab == kSciencesTab ? kSciencesTab : kProfileTab;
}

// The search starts at the node itself and climbs its parents; a null node gives nullptr.
UserTab* UserTab::windowOf(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (auto* tab = dynamic_cast<UserTab*>(n)) return tab;
    return nullptr;
}

bool UserTab::init(const std::string& name) {
    if (!CommonTab::init()) return false;
    playerName = name;
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_user_tab"));
    addTitlePicture("new/menu/title/geren.png");
    // Only the own window shows the sciences tab, so only it may point there.
    if (playerName.empty() && (GuideStep::isAt("ZMWJ") || GuideStep::isAt("JZJZ")) && storedTab() == kProfileTab) {
        GuideStep::show(this, kGuideTag, kGuideStep, this, toucheventselector(UserTab::clipCallBack), kGuidePoint,
                        "guide_to_scien", false, kGuideZOrder);
    }
    setTitleTexts({g_getText("user_info"), g_getText("user_science")});
    currentTab = kProfileTab;
    return true;
}

void UserTab::onEnter() {
    CommonTab::onEnter();
    int tab = kProfileTab;
    if (!playerName.empty()) {
        tabCount = 1;
        if (tabButton2) tabButton2->setVisible(false);
        if (tabButton3) tabButton3->setVisible(false);
    } else {
        tab = storedTab();
    }
    // A synthetic finished touch selects the button and builds the page in one step; the handler
    // ignores a null button.
    tabEndTouchEvent(getTabButton(tab), eng::ui::TOUCH_EVENT_ENDED);
}

void UserTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    for (eng::ui::Button* b : {tabButton1, tabButton2, tabButton3, tabButton4})
        if (b) b->setSelected(false);
    // The old page goes before the tag is checked, so a tag matching neither branch leaves the
    // layer empty and currentTab unchanged.
    contentLayer->removeAllChildrenWithCleanup(true);
    if (tag == kProfileTab) {
        tabButton1->setSelected(true);
        currentTab = kProfileTab;
        if (PersonInfo* page = PersonInfo::create(playerName)) contentLayer->addChild(page);
    } else if (tag == kSciencesTab && playerName.empty()) {
        tabButton2->setSelected(true);
        currentTab = kSciencesTab;
        if (PersonScience* page = PersonScience::create()) contentLayer->addChild(page);
    }
}

// Forwards the guide's touch as a tab touch, so the sender's tag picks the page and only a
// finished touch switches.
void UserTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node && node->getTag() == kGuideStep) tabEndTouchEvent(sender, type);
}
