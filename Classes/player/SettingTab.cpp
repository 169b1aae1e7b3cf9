/*
 * Runs the settings window, which keeps its open tab's number in the user defaults: written on
 * destruction, read on entering. init settles how many tabs there are before onEnter opens the
 * stored one, and each switch puts a newly made page into the content layer.
 */
#include "player/SettingTab.h"

#include <cstdlib>

#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/UserDefault.h"
#include "player/BaseSet.h"
#include "player/GoldCycle.h"
#include "player/HeroCycle.h"
#include "player/PushSet.h"
#include "player/StoreCycle.h"
#include "ui/StandInScreen.h"

namespace {

const char* const kTitles[] = {"sys_set", "push_set", "gold_cycle", "store_cycle", "hero_cycle"};

// Returns nullptr for any number that is no tab, so the caller adds nothing then.
eng::Node* makePage(int tab) {
    switch (tab) {
    case SettingTab::kBaseTab: return BaseSet::create();
    case SettingTab::kPushTab: return PushSet::create();
    case SettingTab::kGoldTab: return GoldCycle::create();
    case SettingTab::kStoreTab: return StoreCycle::create();
    case SettingTab::kHeroTab: return HeroCycle::create();
    default: return nullptr;
    }
}

} // namespace

SettingTab* SettingTab::create() { return g_createScreen<SettingTab>(); }

SettingTab::~SettingTab() {
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kTabKey, currentTab);
    store->flush();
}

bool SettingTab::offersHeroTab(const std::string& clientParams) {
    VariantList items;
    g_strToVector(items, clientParams, ',');
    // Item 5 is the sixth: "0,0,0,0,0,1" offers the tab, while "0,0,0,0,0" is too short and a text
    // that is no number reads as 0.
    return items.size() > 5 && std::atoi(items[5].asString().c_str()) != 0;
}

SettingTab* SettingTab::windowOf(eng::Node* page) {
    eng::Node* n = page;
    // Climbs three parents and stops early at a missing one; the cast then gives nullptr for null
    // or another class.
    for (int i = 0; i < 3 && n; ++i) n = n->getParent();
    return dynamic_cast<SettingTab*>(n);
}

bool SettingTab::init() {
    if (!CommonTab::init()) return false;
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_setting_tab"));
    addTitlePicture("new/menu/title/shezhi.png");
    std::vector<std::string> titles;
    for (const char* key : kTitles) titles.push_back(g_getText(key));
    // A short tuning list counts as one without tab 5: the four tabs are titled and tab 1 stored,
    // so that no stored tab 5 is left naming a tab that does not exist.
    if (!offersHeroTab(UserInfo::getInstance()->client_params)) {
        // Removes the hero title, which works only while it is the last in kTitles.
        titles.pop_back();
        auto* store = eng::UserDefault::getInstance();
        store->setIntegerForKey(kTabKey, kBaseTab);
        store->flush();
    }
    setTitleTexts(titles);
    return true;
}

void SettingTab::onEnter() {
    CommonTab::onEnter();
    openTab(eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, kBaseTab));
}

void SettingTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    const int tab = switchTab(sender, type);
    if (eng::Node* page = makePage(tab)) contentLayer->addChild(page);
}
