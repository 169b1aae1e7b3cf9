/*
 * Sets up the window's title, help button and picture, opens tab 1 and fills the content layer
 * with a ResoveEquip page.
 */
#include "equipment/ResoveTab.h"

#include "core/TextTable.h"
#include "equipment/ResoveEquip.h"

ResoveTab::ResoveTab() = default;
ResoveTab::~ResoveTab() = default;

eng::Scene* ResoveTab::scene() {
    eng::Scene* s = eng::Scene::create();
    if (ResoveTab* window = ResoveTab::create()) s->addChild(window);
    return s;
}

bool ResoveTab::init() {
    if (!CommonTab::init()) return false;
    setTitleText(g_getText("resove_batch_equip").c_str(), nullptr);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_package_tab"));
    addTitlePicture("new/city_in/resove_equip.png");
    openTab(1);
    return true;
}

void ResoveTab::onEnter() { CommonTab::onEnter(); }

void ResoveTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    // A result other than 1 adds nothing, so a further tab would need its own branch here.
    if (switchTab(sender, type) == 1)
        if (ResoveEquip* page = ResoveEquip::create()) contentLayer->addChild(page);
}
