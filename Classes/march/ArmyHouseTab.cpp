/*
 * Runs the window around the camp pages. init asks for the totals, the reply stores them and opens
 * tab 1, and each finished touch on a tab replaces the page in contentLayer. The totals must be
 * stored before a page is added, because the page copies them from this window in its onEnter and
 * does not look again.
 */
#include "march/ArmyHouseTab.h"

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "march/AHHeros.h"
#include "march/AHMandatedHeros.h"
#include "march/AHMember.h"
#include "platform/ui/ImageView.h"
#include "ui/StandInScreen.h"

ArmyHouseTab* ArmyHouseTab::create() { return g_createScreen<ArmyHouseTab>(); }

ArmyHouseTab::~ArmyHouseTab() = default;

bool ArmyHouseTab::init() {
    if (!CommonTab::init()) return false;
    setTitleTexts({g_getText("ah_mandate_heros"), g_getText("ah_members"), g_getText("ah_heros")});
    if (auto* title = eng::ui::ImageView::create("new/city_out/juntuanyingdi.png")) {
        title->setName("titlePicture");
        const eng::Size s = imageBg->getContentSize();
        title->setPosition(eng::Vec2(s.width / 2, s.height - 25));
        imageBg->addChild(title);
    }
    eng::VariantMap p;
    p["city_id"] = g_currentSelectedCity.id();
    sendRequest("city.to_army_camp", p, reply_selector(ArmyHouseTab::toArmyCampCallBack));
    return true;
}

void ArmyHouseTab::onEnter() { BaseLayer::onEnter(); }

bool ArmyHouseTab::toArmyCampCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.to_army_camp");
    if (!params) return false;
    if (showReplyMessage(*params)) {
        // Without totals no tab is opened, so the window closes itself by way of the close
        // button's handler.
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return true;
    }
    totalSwordmanNum = eng::vInt(*params, "total_swordman_num");
    totalSwordmanMandatedNum = eng::vInt(*params, "total_swordman_mandted_num");
    totalTroopsNum = eng::vInt(*params, "total_troops_num");
    totalTroopsMandatedNum = eng::vInt(*params, "total_troops_mandated_num");
    openTab(1);
    // Tab 1's page has just sent its own request; its handler must stay pending.
    return false;
}

void ArmyHouseTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Touching the shown tab loads its page 1 again.
    currentTab = 0;
    contentLayer->removeAllChildrenWithCleanup(true);
    eng::Node* page = nullptr;
    // The numbers follow the order of the titles set in init: 1 mandated heroes, 2 members, 3 all
    // heroes. With another result the content stays empty, as the old page is already gone.
    switch (switchTab(sender, type)) {
    case 1: page = AHMandatedHeros::create(); break;
    case 2: page = AHMember::create(); break;
    case 3: page = AHHeros::create(); break;
    default: break;
    }
    if (page) contentLayer->addChild(page);
}
