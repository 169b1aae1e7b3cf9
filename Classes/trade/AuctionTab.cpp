/*
 * Hosts the three auction pages: a tab touch builds the matching page under the content layer, and
 * pages find their way back to the window by walking up their parents.
 */
#include "trade/AuctionTab.h"

#include "core/TextTable.h"
#include "platform/engine/Director.h"
#include "trade/AuctionBuy.h"
#include "trade/AuctionSell.h"
#include "trade/AuctionShow.h"

AuctionTab::~AuctionTab() = default;

bool AuctionTab::init() {
    if (!CommonTab::init()) return false;
    setTitleTexts({g_getText("auction_show"), g_getText("auction_loss"), g_getText("auction_mine")});
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_auction"));
    addTitlePicture("new/city_in/auction_house.png");
    // Opens the first page through the same path as a real touch, before the window itself is on a
    // scene.
    tabEndTouchEvent(tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void AuctionTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* tapped = dynamic_cast<eng::ui::Button*>(sender);
    // The shown tab touched again starts its page afresh.
    if (type == eng::ui::TOUCH_EVENT_ENDED && tapped && tapped->getTag() == currentTab) currentTab = 0;
    const int tab = switchTab(sender, type);
    // Stays null unless switchTab returns 1 to 3, and then nothing is added.
    eng::Node* page = nullptr;
    if (tab == 1) page = AuctionShow::create();
    else if (tab == 2) page = AuctionBuy::create();
    else if (tab == 3) page = AuctionSell::create();
    if (page) contentLayer->addChild(page);
}

AuctionTab* AuctionTab::ofPage(const eng::Node* page) {
    // Starts at the content layer and climbs two more steps, to its root and then the window. A
    // page not yet added has no parent and yields nullptr, as during its own init.
    eng::Node* n = page ? page->getParent() : nullptr;
    for (int up = 0; n && up < 2; ++up) n = n->getParent();
    return dynamic_cast<AuctionTab*>(n);
}

AuctionTab* g_openAuctionHouse() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    AuctionTab* window = scene ? AuctionTab::create() : nullptr;
    if (!window) return nullptr;
    window->setGlobalZOrder(AuctionTab::kGlobalZOrder);
    scene->addChild(window, AuctionTab::kSceneZOrder);
    return window;
}
