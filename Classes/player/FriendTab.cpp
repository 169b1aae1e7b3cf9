/*
 * Builds the friends window on top of the common tab window and puts a fresh friends page into it
 * whenever its tab is chosen.
 */
#include "player/FriendTab.h"

#include "core/TextTable.h"
#include "player/Friend.h"
#include "ui/StandInScreen.h"

FriendTab* FriendTab::create(const std::string& text) { return g_createScreen<FriendTab>(text); }

bool FriendTab::init(const std::string& text) {
    if (!CommonTab::init()) return false;
    openedWith = text;
    addTitlePicture("new/city_in/haoyou.png");
    setTitleTexts({g_getText("user_friend")});
    return true;
}

void FriendTab::onEnter() {
    CommonTab::onEnter();
    // Entering acts like a tap on the first tab, so each entry builds a new page, which requests
    // the friend list again.
    tabEndTouchEvent(tabButton1, eng::ui::TOUCH_EVENT_ENDED);
}

void FriendTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    for (eng::ui::Button* b : {tabButton1, tabButton2, tabButton3, tabButton4})
        if (b) b->setSelected(false);
    // The old page goes before the new one is added, so two never overlap.
    contentLayer->removeAllChildrenWithCleanup(true);
    if (node->getTag() != 1) return;
    tabButton1->setSelected(true);
    currentTab = 1;
    if (Friend* page = Friend::create()) contentLayer->addChild(page);
}
