/*
 * Opens the bag on its first tab and adds a newly created page to the content layer whenever
 * switchTab reports tab 1 or 2; other results add nothing.
 */
#include "equipment/PackageTab2.h"

#include "core/TextTable.h"
#include "equipment/PackageEquip.h"
#include "equipment/PackageProp.h"

PackageTab2::PackageTab2() = default;
PackageTab2::~PackageTab2() = default;


bool PackageTab2::init() {
    if (!CommonTab::init()) return false;
    setTitleText(g_getText("package_prop").c_str(), g_getText("package_equip").c_str(), nullptr);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_package_tab"));
    addTitlePicture("new/menu/title/baoguo.png");
    openTab(1);
    return true;
}

void PackageTab2::onEnter() { CommonTab::onEnter(); }

void PackageTab2::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    switch (switchTab(sender, type)) {
    case 1:
        // The page is attached only after its own init has run, so it cannot reach this window
        // from there.
        if (PackageProp* page = PackageProp::create()) contentLayer->addChild(page);
        break;
    case 2:
        if (PackageEquip* page = PackageEquip::create()) contentLayer->addChild(page);
        break;
    default: break;
    }
}
