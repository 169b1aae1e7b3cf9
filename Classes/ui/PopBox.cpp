/*
 * Builds a full-window message box, bounces it in when it enters a scene, and ends it through one
 * exit. init makes the parts, the setters fill them, and onEnter reads isAutoClose, so that flag
 * has its effect only if set before the box is added.
 */
#include "ui/PopBox.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/PopupParts.h"

namespace {
constexpr const char* kAutoCloseKey = "popbox_auto_close";
} // namespace

PopBox::~PopBox() { unschedule(kAutoCloseKey); }

bool PopBox::init() {
    if (!eng::Layer::init()) return false;
    target.reset();
    callback = nullptr;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);

    panel = eng::Layer::create();
    panel->setContentSize(win);
    addChild(panel);

    auto* bg = addPopupBackground(panel, win);

    label = addPopupLabel(bg);

    tapItem = eng::MenuItem::create(this, menu_selector(PopBox::removeSelf));
    tapItem->setName("tapItem");
    auto* menu = popupTouchCatcher(tapItem, win);
    menu->setGlobalZOrder(5001);
    panel->addChild(menu);
    return true;
}

void PopBox::onEnter() {
    eng::Layer::onEnter();
    runPopupBounce(panel);
    if (isAutoClose) scheduleOnce([this](float) { removeSelf(nullptr); }, 2.0f, kAutoCloseKey);
}

void PopBox::setPopBoxLabel(const std::string& text) {
    if (label) label->setString(text);
}

void PopBox::setCallBackFunc(eng::Ref* t, eng::SEL_CallFuncN cb, int tag) {
    target.reset(t);
    callback = cb;
    callbackTag = tag;
}

void PopBox::removeSelf(eng::Ref*) {
    // A tap and the timer reach this alike; the callback runs once.
    if (closed_) return;
    // Set before the callback runs, so a callback that leads back here returns at the check above.
    closed_ = true;
    unschedule(kAutoCloseKey);
    // Holds the box until this method returns; the callback or removeFromParent could otherwise
    // release the last reference while members are still in use.
    eng::RefPtr<PopBox> keep(this);
    if (callback) {
        // The receiver is held weakly: if it was destroyed while the box was up, get() gives null
        // and the box closes without the call.
        if (eng::Ref* t = target.get()) (t->*callback)(nullptr);
    }
    stopAllActions();
    removeFromParent();
}
