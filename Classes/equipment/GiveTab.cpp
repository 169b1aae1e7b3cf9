/*
 * Builds the gift window and swaps its page when a tab is touched. The window itself keeps the
 * chosen friend's id and name, so they outlast the pages, which are removed and created anew on
 * each switch.
 */
#include "equipment/GiveTab.h"

#include "core/TextTable.h"
#include "equipment/EquipGive.h"
#include "equipment/PropGive.h"
#include "platform/ui/ImageView.h"

GiveTab::GiveTab() = default;
GiveTab::~GiveTab() = default;

bool GiveTab::init() {
    if (!CommonTab::init()) return false;
    chosenFriendId = 0;
    setTitleText(g_getText("package_prop").c_str(), g_getText("package_equip").c_str(), nullptr);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_give_tab"));
    auto* title = eng::ui::ImageView::create("new/city_in/friend_give.png");
    const eng::Size frame = imageBg->getContentSize();
    title->setPosition(eng::Vec2(frame.width / 2, frame.height - 25));
    imageBg->addChild(title);
    // Opens the first tab through the touch handler, so opening and switching share one path.
    tabEndTouchEvent(getTabButton(1), eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void GiveTab::onEnter() { CommonTab::onEnter(); }

void GiveTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    // The open tab again rebuilds its page.
    contentLayer->removeAllChildrenWithCleanup(true);
    // All tabs are unmarked first so that just the touched one ends up selected.
    for (int tab = 1; tab <= kMaxFixedTabs; ++tab)
        if (eng::ui::Button* b = getTabButton(tab)) b->setSelected(false);
    button->setSelected(true);
    // The button's tag is the tab number that picks the page; another number leaves the content
    // empty.
    currentTab = button->getTag();
    switch (currentTab) {
    case 1:
        if (PropGive* page = PropGive::create()) contentLayer->addChild(page);
        break;
    case 2:
        if (EquipGive* page = EquipGive::create()) contentLayer->addChild(page);
        break;
    default: break;
    }
}
