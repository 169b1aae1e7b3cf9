/*
 * Supplies pictures and names from the prop catalogue and runs the "JZJZ" guide as a chain of
 * overlays that share one handler. The overlay's button tag names the step, and the steps run 3,
 * 1, 2: tag 3 leads to the cell overlay, tag 1 opens the buy dialog, and a purchase brings up tag
 * 2, which hands over to the manor and closes the mall. The first overlay hangs on the running
 * scene, the later two on the mall window.
 */
#include "trade/MallProp.h"

#include "core/DataCacheManager.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "trade/MallTab.h"
#include "ui/ClippingGuide.h"
#include "manor/ManorLayer2.h"
#include "worldmap/MainScene.h"

namespace {
eng::Size windowSize() { return eng::Director::getInstance()->getWinSize(); }
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
}  // namespace

eng::ui::Widget* MallProp::getPicWithTwoLine(const Goods& row, int x, int y) const {
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(row.goodsId);
    if (!prop) return nullptr;
    // Props of type 25 have their picture in the skill folder, under the same id.
    const bool skill = prop->type == 25;
    return g_mallPicture((skill ? "new/pic/skill/" : "new/pic/prop/") + std::to_string(row.goodsId) + ".png", 80, x, y);
}

std::string MallProp::nameOf(int goodsId) const {
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(goodsId);
    if (!prop) eng::log("mall: prop %d is not in the catalogue", goodsId);
    return prop ? prop->name : "";
}

void MallProp::guideAfterBuild() {
    if (!GuideStep::isAt("JZJZ")) return;
    const eng::Size win = windowSize();
    GuideStep::show(runningScene(), kGuideTag, 3, this, toucheventselector(MallProp::clipCallBack),
                    eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_jzjz5", true);
}

void MallProp::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    MallTab* mall = window();
    // The overlay may hang on either parent under the same tag, so the mall is tried first and the
    // scene is the fallback.
    if (mall && mall->getChildByTag(kGuideTag)) GuideStep::dismiss(mall, kGuideTag);
    else GuideStep::dismiss(runningScene(), kGuideTag);
    auto* button = dynamic_cast<eng::Node*>(sender);
    const int step = button ? button->getTag() : -1;
    const eng::Size win = windowSize();
    if (step == 3) {
        // The x position follows a 640 wide layout centred in the window: at a width of 960 it is
        // 160 + 265 = 425, at 640 just 265.
        GuideStep::show(mall, kGuideTag, 1, this, toucheventselector(MallProp::clipCallBack),
                        eng::Vec2((win.width - 640) / 2 + 265, 690), "guide_to_jzjz1");
    } else if (step == 1) {
        if (eng::ui::Button* cell = guideCell.get()) buttonCallBackEvent(cell, eng::ui::TOUCH_EVENT_ENDED);
        else eng::log("mall guide: the props page has no second goods cell");
    } else if (step == 2) {
        DataCacheManager* cache = DataCacheManager::getInstance();
        eng::Scene* scene = runningScene();
        auto* manor = scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr;
        // Everything the hand-over needs is checked before anything changes, so a failure leaves
        // the selected city and the open mall as they were.
        if (cache->manorList.empty() || !cache->manorList.front() || !manor || !mall) {
            eng::log("mall guide: no manor or no manor screen to go on in");
            return;
        }
        g_currentSelectedCity.setId(cache->manorList.front()->city_id);
        manor->freshClipGuide();
        // Called directly, as if the close button had been tapped. It comes last because this page
        // lies inside the window being closed.
        mall->btnCloseCallBack(mall->closeButton, eng::ui::TOUCH_EVENT_ENDED);
    }
}

void MallProp::guideAfterPurchase() {
    if (GuideStep::isAt("JZJZ")) scheduleOnce(schedule_selector(MallProp::initTimerOnce), 0);
}

void MallProp::initTimerOnce(float) {
    const eng::Size win = windowSize();
    GuideStep::show(window(), kGuideTag, 2, this, toucheventselector(MallProp::clipCallBack),
                    eng::Vec2((win.width - 640) / 2 + 570, 150), "guide_to_close");
}
