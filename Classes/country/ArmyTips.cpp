/*
 * Builds a small box with a text and two buttons, and swaps itself for the window the player
 * picks. A button tap and a tap on the guide's step both end in open, which puts the new window on
 * the running scene and then closes the box. The box's visible parts sit in contentLayer, which
 * init must create before onEnter animates it.
 */
#include "country/ArmyTips.h"

#include "core/TextTable.h"
#include "country/ArmyAdd.h"
#include "country/ArmyCreate.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupParts.h"

namespace {
// The join button in design coordinates, where the guide's hole goes.
const eng::Vec2 kJoinButtonDesignPoint(400, 471);
} // namespace

bool ArmyTips::init() {
    if (!BaseLayer::init()) return false;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    // Taps beside the box reach nothing beneath it.
    addChild(popupTouchCatcher(eng::MenuItem::create(), win));

    // Kept apart from the touch catcher, so the bounce in onEnter moves the box while the catcher
    // goes on covering the whole screen.
    contentLayer = eng::Layer::create();
    contentLayer->setName("tipsContent");
    contentLayer->setContentSize(win);
    addChild(contentLayer);
    eng::Sprite* bg = addPopupBackground(contentLayer, win);
    moveCloseItemByFrame(bg, 50, 50);

    auto* text = eng::ui::Text::create(g_getText("army_content"), "", 23);
    text->setName("tipsText");
    // Wrapped within the box.
    text->ignoreContentAdaptWithSize(false);
    text->setTextAreaSize(eng::Size(bg->getContentSize().width - 60, 140));
    text->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    text->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    contentLayer->addChild(text);

    const struct {
        int tag;
        float dx;
        const char* key;
    } buttons[] = {{kFound, -80, "create_army"}, {kJoin, 80, "add_army"}};
    for (const auto& b : buttons) {
        auto* button = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png");
        button->setTag(b.tag);
        button->setName(b.tag == kFound ? "btnFound" : "btnJoin");
        // On a 640 by 1136 screen the join button lands at 320 + 80 = 400 and 568 - 97 = 471,
        // which is kJoinButtonDesignPoint. Moving the button means moving that point too, or the
        // guide's hole misses it.
        button->setPosition(eng::Vec2(win.width / 2 + b.dx, win.height / 2 - 97));
        button->setTitleText(g_getText(b.key));
        button->setTitleFontSize(20);
        button->addTouchEventListener(this, toucheventselector(ArmyTips::btnEndTouchEvent));
        contentLayer->addChild(button);
        (b.tag == kFound ? btnFound : btnJoin) = button;
    }

    if (GuideStep::isAt("JRJT"))
        GuideStep::show(this, kGuideTag, kGuideStep, this, toucheventselector(ArmyTips::clipCallBack),
                        kJoinButtonDesignPoint, "guide_to_jrjt2");
    return true;
}

void ArmyTips::onEnter() {
    BaseLayer::onEnter();
    runPopupBounce(contentLayer);
}

void ArmyTips::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (auto* button = dynamic_cast<eng::ui::Widget*>(sender)) open(button->getTag());
}

// An unknown tag returns early and leaves the box open. For a known one the box closes even if the
// window could not be opened, which is logged. The window is a child of the scene, not of the box,
// so it outlives the closing.
void ArmyTips::open(int tag) {
    BaseLayer* window = nullptr;
    if (tag == kFound) window = ArmyCreate::create();
    else if (tag == kJoin) window = ArmyAdd::create();
    else return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (window && scene) scene->addChild(window, kWindowZOrder);
    else eng::log("army tips: window %d not opened", tag);
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}

void ArmyTips::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    GuideStep::dismiss(this, kGuideTag);
    auto* step = dynamic_cast<eng::Node*>(sender);
    if (step && step->getTag() == kGuideStep) open(kJoin);
}
