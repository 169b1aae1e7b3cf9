/*
 * Fills a four-tab window: init sets the titles and opens the first tab, and tabEndTouchEvent
 * creates a new page for whichever tab switchTab reports, adding nothing for any other result.
 */
#include "country/ArmyTab.h"

#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ApplyList.h"
#include "country/ArmyInfo.h"
#include "country/ArmyMember.h"
#include "country/GeneralList.h"

bool ArmyTab::init() {
    if (!CommonTab::init()) return false;
    setTitleTexts({g_getText("armyinfo"), g_getText("armymember"), g_getText("food_record"), g_getText("applylist")});
    addTitlePicture("new/city_in/juntuan.png");
    openTab(kTabInfo);
    return true;
}

void ArmyTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    const int job = UserInfo::getInstance()->army_job;
    tabButton4->setVisible(job == 0 || job == 1);
    switch (switchTab(sender, type)) {
    case kTabInfo: contentLayer->addChild(ArmyInfo::create()); break;
    case kTabMembers: contentLayer->addChild(ArmyMember::create(), 0, kMemberPageTag); break;
    case kTabFoodLog: contentLayer->addChild(GeneralList::create(GeneralList::kKindArmyFood)); break;
    case kTabApplicants: contentLayer->addChild(ApplyList::create()); break;
    default: break;
    }
}

// The walk starts at node itself, so a window passed in is returned at once. Null means that no
// such window encloses the node, and callers must allow for it.
ArmyTab* ArmyTab::windowOf(eng::Node* node) {
    for (eng::Node* n = node; n; n = n->getParent())
        if (auto* tab = dynamic_cast<ArmyTab*>(n)) return tab;
    return nullptr;
}
