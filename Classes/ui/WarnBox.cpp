/*
 * Puts a question over the whole window and acts on the answer. init builds the touch catcher, the
 * panel, the text and the two buttons, and it clears target and callback, so the setters have to
 * run after it. Confirm arrives in buttonCallBack, which calls the stored member function on the
 * target or, without a target, ends the application. Cancel arrives in removeSelf, which only
 * closes the box.
 */
#include "ui/WarnBox.h"

#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/sdk/QuickSDK.h"
#include "ui/PopupParts.h"
#include "worldmap/TopMenu.h"

WarnBox::~WarnBox() = default;

bool WarnBox::init() {
    if (!eng::Layer::init()) return false;
    target.reset();
    callback = nullptr;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);

    // Takes every touch the box's buttons do not take.
    addChild(popupTouchCatcher(eng::MenuItem::create(), win));

    panel = eng::Layer::create();
    panel->setContentSize(win);
    addChild(panel);

    auto* bg = addPopupBackground(panel, win);
    float bgW = bg->getContentSize().width;

    label = addPopupLabel(bg);

    // The two buttons differ only in title key, handler, x and name. x counts in bg's coordinates,
    // so bgW / 2 - 100 and + 100 place them evenly on both sides of its middle.
    auto button = [&](const char* title, eng::ui::SEL_TouchEvent onTouch, float x, const char* name) {
        auto* b = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png");
        b->setPressedActionEnabled(true);
        b->setTitleText(g_getText(title));
        b->setTitleFontSize(20);
        b->addTouchEventListener(this, onTouch);
        b->setGlobalZOrder(6000);
        b->setPosition(x, 0);
        b->setName(name);
        bg->addChild(b);
        return b;
    };
    confirmButton = button("confirm", toucheventselector(WarnBox::buttonCallBack), bgW / 2 - 100, "confirmButton");
    cancelButton = button("cancel", toucheventselector(WarnBox::removeSelf), bgW / 2 + 100, "cancelButton");
    return true;
}

void WarnBox::onEnter() {
    eng::Layer::onEnter();
    runPopupBounce(panel);
}

void WarnBox::setWarnBoxLabel(const std::string& text) {
    if (label) label->setString(text);
}

void WarnBox::setCallBackFunc(eng::Ref* t, eng::SEL_CallFuncN cb, int tag) {
    target.reset(t);
    callback = cb;
    // 0 too: it can be the id the callback acts on (a friend's).
    if (confirmButton) confirmButton->setTag(tag);
}

void WarnBox::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    // A touch is reported in several phases; acting on ENDED alone makes one press act once.
    if (type != eng::ui::TouchEventType::ENDED) return;
    eng::log("touch exit1");
    // The callback or removeFromParent may drop the last other reference to the box. This one
    // keeps it alive until the method returns, since members are still used after the callback.
    eng::RefPtr<WarnBox> keep(this);
    if (target.wasSet()) {
        auto* button = dynamic_cast<eng::Node*>(sender);
        eng::log("touch tag: %d", button ? button->getTag() : 0);
        // A target that has gone gets nothing; the box still closes.
        if (eng::Ref* t = target.get(); t && callback) (t->*callback)(button);
        stopAllActions();
        removeFromParent();
    } else {
        eng::log("touch exit2");
        if (auto* scene = eng::Director::getInstance()->getRunningScene()) {
            if (auto* menu = dynamic_cast<TopMenu*>(scene->getChildByTag(kTopMenuTag))) menu->removeFromParent();
        }
        eng::log("touch exit3");
        sdk::QuickSDK::exit();
        eng::Director::getInstance()->end();
        eng::log("touch exit4");
    }
    eng::log("touch exit5");
}

void WarnBox::removeSelf(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    stopAllActions();
    removeFromParent();
}
