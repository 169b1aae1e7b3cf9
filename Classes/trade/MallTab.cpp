/*
 * Builds the tab window and swaps the page under contentLayer when a tab is chosen. Opening the
 * window and the guide both go through tabEndTouchEvent with a made-up tap, so a page is created
 * in one place only. Pages find their way back to the window through ofPage.
 */
#include "trade/MallTab.h"

#include "core/TextTable.h"
#include "trade/MallEquip.h"
#include "trade/MallProp.h"
#include "trade/MallSkill.h"
#include "ui/ClippingGuide.h"

bool MallTab::init() {
    if (!CommonTab::init()) return false;
    setTitleTexts({g_getText("mall_prop"), g_getText("mall_equip"), g_getText("mall_skill")});
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_package_tab"));
    addTitlePicture("new/menu/title/shangcheng.png");
    tabEndTouchEvent(tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    if (GuideStep::isAt("ZBJD"))
        GuideStep::show(this, kGuideTag, 2, this, toucheventselector(MallTab::clipCallBack), eng::Vec2(240, 800),
                        "guide_recuri_hero");
    return true;
}

void MallTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    // A result other than 1 to 3 creates no page, so an event that switches nothing adds nothing
    // to contentLayer.
    const int tab = switchTab(sender, type);
    eng::Node* page = nullptr;
    if (tab == 1) page = MallProp::create();
    else if (tab == 2) page = MallEquip::create();
    else if (tab == 3) page = MallSkill::create();
    if (page) contentLayer->addChild(page);
}

void MallTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    GuideStep::dismiss(this, kGuideTag);
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (button && button->getTag() == 2) tabEndTouchEvent(tabButton2, eng::ui::TOUCH_EVENT_ENDED);
}

MallTab* MallTab::ofPage(const eng::Node* page) {
    // The search starts at the parent, so a page not yet added to the window, as during its own
    // init, gets nullptr.
    for (eng::Node* n = page ? page->getParent() : nullptr; n; n = n->getParent())
        if (auto* window = dynamic_cast<MallTab*>(n)) return window;
    return nullptr;
}
