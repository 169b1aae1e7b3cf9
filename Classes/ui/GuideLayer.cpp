/*
 * Maps the number on a menu button to a destination: a scene replacing the running one, an action
 * of the main menu, or a layer added on top of that menu. init finds the buttons by name and gives
 * them their number as tag; btnGuideTouchEvent passes that tag to jump and closes the menu if jump
 * returns true. The helpers above jump look up the running scene and set the selected city that
 * goes with a city or manor scene.
 */
#include "ui/GuideLayer.h"

#include <new>

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "hero/HeroInfoTab.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/ResourceLayer.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

namespace {

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Gives nullptr when there is no running scene or it has no such menu, so callers have to test the
// result.
TopMenu* mainMenu() {
    eng::Scene* scene = runningScene();
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}

void menuAction(int tag) {
    TopMenu* menu = mainMenu();
    if (!menu) {
        eng::log("guide menu: no main menu for action %d", tag);
        return;
    }
    // callTopMenuDate takes its action from a menu item, so a fresh item is made just to carry the
    // tag.
    auto* item = eng::MenuItem::create();
    item->setTag(tag);
    menu->callTopMenuDate(item);
}

void openInnerCity(int building) {
    // The selected city is set before InnerCity2::scene is called, so that it is already in place
    // while the scene is built.
    g_currentSelectedCity.setId(GuideLayer::kCityTag);
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(building));
}

// The manor is dereferenced at once and must not be null; jump tests it first.
void openManor(const ManorPtr& manor) {
    g_currentSelectedCity.setId(manor->city_id);
    eng::Director::getInstance()->replaceScene(ManorLayer2::scene(manor->id, true));
}

// The first manor whose count is strictly greater than every earlier one's.
ManorPtr manorWithMost(int Manor::*count) {
    ManorPtr best;
    // Null entries are skipped, and counts of 3, 7 and 7 give the second manor. The result is null
    // when the list holds no manor.
    for (const ManorPtr& manor : DataCacheManager::getInstance()->manorList)
        if (manor && (!best || (*manor).*count > (*best).*count)) best = manor;
    return best;
}

} // namespace

GuideLayer* GuideLayer::create(int unused) {
    auto* layer = new (std::nothrow) GuideLayer();
    if (layer && layer->init(unused)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

GuideLayer::~GuideLayer() = default;

bool GuideLayer::init(int) {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/guide_layer.json");
    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    topicList = g_layoutChild<eng::ui::ListView>(frameImage, "listView1");
    topicList->setBounceEnabled(true);
    moveCloseItemByFrame(frameImage, 100, -50);

    quitButton = g_layoutChild<eng::ui::Button>(frameImage, "btnQuit");
    closeTopicButton = g_layoutChild<eng::ui::Button>(frameImage, "btnClose");
    // kCloseTopicTag has the same value as the tag of the first topic's first button. The two do
    // not mix here, because these hidden buttons are not connected to btnGuideTouchEvent.
    const std::pair<eng::ui::Button*, int> hidden[] = {{quitButton, kQuitTag}, {closeTopicButton, kCloseTopicTag}};
    for (const auto& h : hidden) {
        h.first->setVisible(false);
        h.first->setPressedActionEnabled(true);
        h.first->setTag(h.second);
    }

    for (int i = 1; i <= 5; ++i) {
        eng::ui::Widget* item = topicList->getItem(i - 1);
        if (!item) continue;
        for (int j = 1; j <= 5; ++j) {
            // The fourth button of the third topic gets 100 * 3 + 4 = 304 and is looked up as
            // "btn304". Places the layout leaves out are skipped.
            const int tag = 100 * i + j;
            auto* button = dynamic_cast<eng::ui::Button*>(item->findDescendantByName("btn" + std::to_string(tag)));
            if (!button) continue;
            button->setPressedActionEnabled(true);
            button->setTag(tag);
            button->addTouchEventListener(this, toucheventselector(GuideLayer::btnGuideTouchEvent));
        }
    }
    return true;
}

void GuideLayer::onEnter() { BaseLayer::onEnter(); }

// True means that the menu may close, not that something opened: a tag without a case, or an
// action that finds no main menu, also returns true.
bool GuideLayer::jump(int tag) {
    auto* cache = DataCacheManager::getInstance();
    switch (tag) {
    case 101: openInnerCity(1); break;
    case 102:
    case 103:
    case 104: openInnerCity(4); break;
    case 201:
    case 402:
    case 403: {
        // 201 takes the first manor, 402 the one with the highest recruit count and 403 the one
        // with the highest troops count. An empty list and a null first entry both end in the
        // message below.
        ManorPtr manor = tag == 201   ? (cache->manorList.empty() ? nullptr : cache->manorList.front())
                         : tag == 402 ? manorWithMost(&Manor::recruit)
                                      : manorWithMost(&Manor::troops);
        if (!manor) {
            g_addPopBox(g_getText("guid_enter_manor_err"), true);
            return false;
        }
        openManor(manor);
        break;
    }
    case 202: openInnerCity(6); break;
    case 203: menuAction(6); break;
    case 204:
        if (TopMenu* menu = mainMenu()) {
            if (auto* resources = ResourceLayer::create()) menu->addChild(resources, 20);
        }
        break;
    case 301: menuAction(7); break;
    case 302:
    case 303:
    case 305: openInnerCity(5); break;
    case 304: {
        // Without a hero there is nothing to show; the menu just closes.
        TopMenu* menu = mainMenu();
        if (menu && !cache->heroList.empty() && cache->heroList.front()) {
            if (auto* info = HeroInfoTab::create(cache->heroList.front()->id, 0, 3)) menu->addChild(info, 5000);
        }
        break;
    }
    case 401: menuAction(10); break;
    case 404:
    case 405:
    // The tag itself is passed on, so the map scene is told which of the three buttons was used.
    case 501: eng::Director::getInstance()->replaceScene(WorldMap2::createScene(tag)); break;
    default: break;
    }
    return true;
}

void GuideLayer::btnGuideTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // The jump runs first because its result decides whether the menu closes. Closing goes through
    // the close button's own callback, as if it had been tapped.
    if (jump(button->getTag())) btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}
