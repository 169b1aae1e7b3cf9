/*
 * Runs the hero window as a chain: init lays out the frame and tab buttons, onEnter decides where
 * the heroes come from, and buildPicker shows them. The picker's first selection then reaches
 * headBtnEndTouchEvent, which sets heroId and has tabEndTouchEvent build the page. Where heroes
 * must be requested, the chain waits until the reply handler has stored them and calls buildPicker
 * itself. heroId and currTab are the shared state that decides which page is built for whom, and
 * findHero hides the source of a hero from its callers.
 */
#include "hero/HeroInfoTab.h"

#include <functional>
#include <new>

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "hero/HeroInfo1.h"
#include "hero/HeroInfo2.h"
#include "hero/HeroInfo3.h"
#include "hero/HeroInfo4.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {
const eng::Vec2 kPickerAt(28, 59);
}  // namespace

HeroInfoTab* HeroInfoTab::create(int heroId, int opponentId, int firstPage) {
    auto* tab = new (std::nothrow) HeroInfoTab();
    if (tab && tab->init(heroId, opponentId, firstPage)) {
        tab->autorelease();
        return tab;
    }
    delete tab;
    return nullptr;
}

// The fetched heroes and their pieces are shared records: dropping the list and the viewed hero
// frees each of them exactly once.
HeroInfoTab::~HeroInfoTab() = default;

bool HeroInfoTab::init(int id, int opponent, int first) {
    if (!BaseLayer::init()) return false;
    heroId = id;
    opponentId = opponent;
    firstPage = first;
    // A first page outside 1 to 4 falls back to 1, so 0 or 7 both open the attributes. This keeps
    // currTab - 1 a valid index into tabButtons.
    currTab = (first >= 1 && first <= 4) ? first : 1;

    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_tab.json");
    const eng::Size rootSize = root->getContentSize();
    frame = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frame->setPosition(rootSize.width / 2, rootSize.height / 2);
    moveCloseItemByFrame(frame, 50, 50);
    setHelpBtnByFrame(frame, 0, 0, g_getText("help_hero_info_tab"));

    tabBar = g_layoutChild<eng::ui::Layout>(root, "layerBtn");
    const eng::Size barSize = tabBar->getContentSize();
    tabBar->setPosition((rootSize.width - barSize.width) / 2, (rootSize.height - barSize.height) / 2 + 235);
    for (int i = 0; i < 4; ++i) {
        tabButtons[i] = g_layoutChild<eng::ui::Button>(tabBar, "btn" + std::to_string(i + 1));
        // Tags run from 1 to 4 and array indexes from 0 to 3; tabEndTouchEvent takes the page
        // number from the tag.
        tabButtons[i]->setTag(i + 1);
        tabButtons[i]->addTouchEventListener(this, toucheventselector(HeroInfoTab::tabEndTouchEvent));
    }
    pagePanel = g_layoutChild<eng::ui::Layout>(root, "layer");
    pagePanel->setTag(kPagePanelTag);
    const eng::Size panelSize = pagePanel->getContentSize();
    pagePanel->setPosition((rootSize.width - panelSize.width) / 2, (rootSize.height - panelSize.height) / 2);
    viewedHero.reset();
    return true;
}

void HeroInfoTab::onEnter() {
    BaseLayer::onEnter();
    // Starting at index 1 leaves the first tab's button visible. currTab is forced to 1 before the
    // request goes out, so the reply's first selection builds page 1 whatever firstPage asked for.
    auto tabOneOnly = [this] {
        currTab = 1;
        for (int i = 1; i < 4; ++i) tabButtons[i]->setVisible(false);
    };
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The opponent id is tested first, so with one set the window asks the server even if heroId
    // is also in the cache.
    if (opponentId >= 1) {
        tabOneOnly();
        eng::VariantMap params;
        params["id"] = opponentId;
        sendRequest("compete.opp_details", params, reply_selector(HeroInfoTab::oppHerosInfoCallBack));
    } else if (cache->getHeroById(heroId)) {
        // An own hero needs no request: the picker gets the whole cached list with heroId as the
        // starting hero, and currTab keeps the page chosen in init.
        buildPicker(cache->heroList, false);
    } else {
        tabOneOnly();
        eng::VariantMap params;
        params["id"] = heroId;
        sendRequest("user_swordman.base_info", params, reply_selector(HeroInfoTab::otherHeroInfoCallBack));
    }
    showGuide();
}

void HeroInfoTab::buildPicker(const std::vector<HeroPtr>& heroes, bool hideStatus) {
    // The old picker goes first, so the tag lookup in picker() can find no stale one when the
    // window is entered or filled again.
    if (tabBar->getChildByTag(kPickerTag)) tabBar->removeChildByTag(kPickerTag);
    HeroListView* list = HeroListView::create();
    list->setPosition(kPickerAt);
    // The picker is attached before it gets its heroes, so picker() already finds it while the
    // first selection runs.
    tabBar->addChild(list, kPickerTag, kPickerTag);
    // The first selection runs headBtnEndTouchEvent, which builds the first page.
    list->setHeroVector(heroes, this, toucheventselector(HeroInfoTab::headBtnEndTouchEvent), heroId);
    if (!hideStatus) return;
    for (eng::ui::Button* button : list->heroButtons)
        if (eng::Node* icon = button->getChildByTag(HeroListView::kStatusIconTag)) icon->setVisible(false);
}

HeroListView* HeroInfoTab::picker() const {
    return dynamic_cast<HeroListView*>(tabBar ? tabBar->getChildByTag(kPickerTag) : nullptr);
}

void HeroInfoTab::showGuide() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    const HeroPtr first = cache->heroList.empty() ? nullptr : cache->heroList.front();
    const auto onClip = toucheventselector(HeroInfoTab::clipCallBack);
    // One overlay at most is shown. The numbers 3, 5001 and 2 passed here match the cases of
    // clipCallBack. The "ZBJD" hint is left out once the first hero of the list wears a weapon,
    // armour, book or horse.
    if (GuideStep::isAt("ZBJD")) {
        if (first && !first->weapon && !first->armour && !first->book && !first->horse)
            GuideStep::show(this, kGuideTag, 3, this, onClip, eng::Vec2(375, 735), "guide_to_zbjd6");
    } else if (GuideStep::isAt("CKBZ")) {
        GuideStep::show(this, kGuideTag, 5001, this, onClip, eng::Vec2(570, 940), "guide_to_ckbz1");
    } else if (GuideStep::isAt("BDWT")) {
        GuideStep::show(this, kGuideTag, 2, this, onClip, eng::Vec2(265, 735), "guide_to_bdwt1");
    }
}

void HeroInfoTab::guideToClose() {
    GuideStep::show(this, kGuideTag, 502, this, toucheventselector(HeroInfoTab::clipCallBack),
                    eng::Vec2(580, 145), "guide_to_close");
}

bool HeroInfoTab::freshCodeCallback(eng::VariantMap* reply) {
    // False tells the caller that the reply was not for this handler. A refused report counts as
    // handled but leaves the window as it is; only an advanced step goes on to the check below.
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("BDCZ")) guideToClose();
    return true;
}

void HeroInfoTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    // A sender that is no node gives -1 and ends in the default case. Cases 2 and 3 pass a fixed
    // touch end because tabEndTouchEvent ignores other touch types, while 5001 hands on the type
    // it received.
    switch (node ? node->getTag() : -1) {
    case 5001: btHelpCallBack(helpButton, type); break;
    case 2: tabEndTouchEvent(tabButtons[1], eng::ui::TOUCH_EVENT_ENDED); break;
    case 3: tabEndTouchEvent(tabButtons[2], eng::ui::TOUCH_EVENT_ENDED); break;
    case 502:
        g_freshMainSceneGuide();
        closeWindow();
        break;
    default: break;
    }
}

// Builds the page from scratch on each touch end, even if that tab is already selected; rebuildTab
// and the hero picker rely on this to refresh a page. The new page gets the window's current
// heroId, so a caller changing the hero must set that first.
void HeroInfoTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    const int tab = button ? button->getTag() : 0;
    // A sender without a valid page tag stops here, before the tag is used as an index into
    // tabButtons.
    if (tab < 1 || tab > 4) return;
    currTab = tab;
    for (eng::ui::Button* b : tabButtons) b->setSelected(false);
    // The old page leaves the window here. A page that calls rebuildTab for its own tab must not
    // count on still being currentPage() afterwards.
    pagePanel->removeAllChildrenWithCleanup(true);
    tabButtons[tab - 1]->setSelected(true);
    eng::Node* page = nullptr;
    switch (tab) {
    case 1: page = HeroInfo1::create(heroId); break;
    case 2: page = HeroInfo2::create(heroId); break;
    case 3: page = HeroInfo3::create(heroId); break;
    default: page = HeroInfo4::create(heroId); break;
    }
    // If the page could not be created the panel stays empty, and currentPage() returns nullptr
    // until a tab is built again.
    if (page) pagePanel->addChild(page, 1, kPageTag);
}

void HeroInfoTab::headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int id = button->getTag();
    // A hero gone from every list (fired during the slide-out) gets no page.
    bool viewMode = false;
    // For an opponent's heroes this call also makes the chosen one the viewed hero.
    if (!findHero(id, &viewMode)) {
        eng::log("hero window: hero %d is gone", id);
        return;
    }
    heroId = id;
    // Tabs 1 and 2 are rebuilt for the new hero. Tabs 3 and 4 keep their page object and just
    // receive the new id below.
    if (currTab == 1 || currTab == 2) {
        tabEndTouchEvent(tabButtons[currTab - 1], eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    // On the first selection no page exists yet, so one has to be built: with currTab 3 this
    // presses tabButtons[2]. Later selections find the page and skip this.
    if (!dynamic_cast<HeroInfo3*>(currentPage()) && !dynamic_cast<HeroInfo4*>(currentPage()))
        tabEndTouchEvent(tabButtons[currTab - 1], eng::ui::TOUCH_EVENT_ENDED);
    // The page is asked for again, since the call above may just have put a new one in place.
    if (auto* equipment = dynamic_cast<HeroInfo3*>(currentPage())) equipment->heroId = heroId;
    if (auto* props = dynamic_cast<HeroInfo4*>(currentPage())) props->heroId = heroId;
}

// Returns false when the reply holds nothing for this command, and true once it has been dealt
// with, including the case where a server message was shown and the window closed.
bool HeroInfoTab::oppHerosInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.opp_details");
    if (!params) return false;
    if (showReplyMessage(*params)) {
        closeWindow();
        return true;
    }
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (const eng::Variant& item : eng::vList(*params, "cs_array")) {
        const eng::VariantMap& entry = item.asMap();
        // One bad entry does not stop the rest: an entry without a record is logged, and one that
        // cannot be turned into a hero is left out of the list.
        if (!eng::vfind(entry, "heroStr")) {
            eng::log("hero window: an opponent entry without \"heroStr\"");
            continue;
        }
        if (HeroPtr hero = cache->herosStr2Entity(eng::vString(entry, "heroStr"))) opponentHeroes.push_back(hero);
    }
    buildPicker(opponentHeroes, true);
    return true;
}

bool HeroInfoTab::otherHeroInfoCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.base_info");
    if (!params) return false;
    if (showReplyMessage(*params)) {
        closeWindow();
        return true;
    }
    HeroPtr hero = eng::vfind(*params, "heroStr")
                       ? DataCacheManager::getInstance()->herosStr2Entity(eng::vString(*params, "heroStr"))
                       : nullptr;
    // Unlike the opponent's list there is nothing else to show, so a missing or unreadable record
    // closes the window.
    if (!hero) {
        eng::log("hero window: \"user_swordman.base_info\" without a hero record");
        closeWindow();
        return true;
    }
    // Must be set before buildPicker: the first selection runs findHero, which without a viewed
    // hero would search the player's own cache and find no such hero.
    viewedHero = hero;
    buildPicker({hero}, true);
    return true;
}

// The search starts at the parent, so a window passed in is not its own result.
HeroInfoTab* HeroInfoTab::of(eng::Node* node) {
    for (eng::Node* n = node ? node->getParent() : nullptr; n; n = n->getParent())
        if (auto* window = dynamic_cast<HeroInfoTab*>(n)) return window;
    return nullptr;
}

// Gathers the matching windows first and removes them afterwards, because removing one during the
// walk would change the child list being iterated. Windows showing fetched heroes are passed over,
// even with the same id, since those are not the player's. The walk does not go down into a hero
// window.
void HeroInfoTab::closeWindowsShowing(int id) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // The references keep each window alive until its turn, even if removing an earlier one would
    // otherwise release it.
    std::vector<eng::RefPtr<HeroInfoTab>> found;
    std::function<void(eng::Node*)> walk = [&](eng::Node* node) {
        for (eng::Node* child : node->getChildren()) {
            if (auto* window = dynamic_cast<HeroInfoTab*>(child)) {
                if (window->opponentId < 1 && !window->viewedHero && window->heroId == id) found.emplace_back(window);
                continue;
            }
            walk(child);
        }
    };
    walk(scene);
    for (auto& window : found) window->removeFromParent();
}

eng::ui::Button* HeroInfoTab::tabButton(int tab) const { return tab >= 1 && tab <= 4 ? tabButtons[tab - 1] : nullptr; }

// A tab outside 1 to 4, such as 5, has no button and is ignored.
void HeroInfoTab::rebuildTab(int tab) {
    if (eng::ui::Button* button = tabButton(tab)) tabEndTouchEvent(button, eng::ui::TOUCH_EVENT_ENDED);
}

eng::Node* HeroInfoTab::currentPage() const { return pagePanel ? pagePanel->getChildByTag(kPageTag) : nullptr; }

// Looks in the fetched opponents first, then the single viewed hero, then the cache, and does not
// fall through: with opponents loaded, an id missing from them gives nullptr even if the player
// owns a hero with that id. viewMode is filled in even when nothing is found.
HeroPtr HeroInfoTab::findHero(int id, bool* viewMode) {
    if (viewMode) *viewMode = true;
    if (!opponentHeroes.empty()) {
        for (const HeroPtr& hero : opponentHeroes)
            if (hero && hero->id == id) {
                viewedHero = hero;
                return hero;
            }
        return nullptr;
    }
    if (viewedHero) return viewedHero->id == id ? viewedHero : nullptr;
    if (viewMode) *viewMode = false;
    return DataCacheManager::getInstance()->getHeroById(id);
}

void HeroInfoTab::addPopup(BaseLayer* popup) {
    if (!popup) return;
    // Marked before it is added, so the flag already holds when the pop-up enters the window.
    popup->isNested = true;
    addChild(popup, kPopupZOrder);
}

void HeroInfoTab::closeWindow() { btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED); }
