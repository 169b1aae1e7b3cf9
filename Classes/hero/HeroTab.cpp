/*
 * Shows a four-tab window whose content layer holds one page at a time: a HeroList for tab 1, a
 * CaptureList built with the tab number for the others. onEnter picks the starting tab, and
 * tabEndTouchEvent makes the switch for a tap or for the guide overlay. currentTab links the
 * visits: the switch writes it, the destructor stores it, and the next window reads it back.
 */
#include "hero/HeroTab.h"

#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/CaptureList.h"
#include "hero/HeroList.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/ClippingGuide.h"
#include "ui/StandInScreen.h"

namespace {
const char* const kTabSetting = "hero_tab_idx";
}  // namespace

HeroTab* HeroTab::create(const std::string& guideCode) { return g_createScreen<HeroTab>(guideCode); }

HeroTab::~HeroTab() {
    eng::UserDefault::getInstance()->setIntegerForKey(kTabSetting, currentTab);
    eng::UserDefault::getInstance()->flush();
}

bool HeroTab::init(const std::string& code) {
    if (!CommonTab::init()) return false;
    // Kept before the window enters a scene, because onEnter decides by it which tab to open.
    guideCode = code;
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_user_tab"));
    setTitleTexts({g_getText("hero"), g_getText("hero_captured"), g_getText("hero_capture"), g_getText("capture_rec")});
    auto* title = eng::Sprite::create("new/menu/wujiangtitle.png");
    title->setName("titlePicture");
    title->setPosition(imageBg->getContentSize().width / 2, imageBg->getContentSize().height - 25);
    imageBg->addChild(title);
    // The overlay depends on the stored tab, with 1 as the default: a window about to reopen on
    // tab 3 gets none.
    if ((GuideStep::isAt("ZMWJ") || GuideStep::isAt("JZJZ")) &&
        eng::UserDefault::getInstance()->getIntegerForKey(kTabSetting, 1) == 1)
        GuideStep::show(this, kGuideTag, 2, this, toucheventselector(HeroTab::clipCallBack), eng::Vec2(240, 875),
                        "guide_to_scien");
    return true;
}

void HeroTab::onEnter() {
    CommonTab::onEnter();
    int tab = 1;
    if (!guideCode.empty()) {
        tabButton2->setVisible(false);
        tabButton3->setVisible(false);
    } else {
        tab = eng::UserDefault::getInstance()->getIntegerForKey(kTabSetting, 1);
    }
    openTab(tab);
}

void HeroTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* tapped = dynamic_cast<eng::ui::Button*>(sender);
    if (!tapped || tapped->getTag() < 1 || tapped->getTag() > 4) return;
    for (int i = 1; i <= 4; ++i)
        if (eng::ui::Button* b = getTabButton(i)) b->setSelected(false);
    // The old page goes before the new one is built, so two pages never share the layer.
    contentLayer->removeAllChildrenWithCleanup(true);
    currentTab = tapped->getTag();
    tapped->setSelected(true);
    eng::Node* page = currentTab == 1 ? static_cast<eng::Node*>(HeroList::create())
                                      : static_cast<eng::Node*>(CaptureList::create(currentTab));
    if (page) contentLayer->addChild(page);
}

void HeroTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    // The overlay's step stands for the tab it leads to.
    if (node && node->getTag() == 2) tabEndTouchEvent(tabButton2, type);
}

// The search starts at the parent, so a HeroTab passed in does not find itself; a null node gives
// nullptr.
HeroTab* HeroTab::of(eng::Node* node) {
    for (eng::Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (auto* window = dynamic_cast<HeroTab*>(n)) return window;
    return nullptr;
}

void HeroTab::closeWindow() { btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED); }
