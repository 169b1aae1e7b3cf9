#include "ui/PopBox.h"

#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"

namespace {
constexpr float kFontRatio = 2.0f;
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

    auto* bg = eng::Sprite::create("new/public/popup_boxbg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    panel->addChild(bg);

    label = eng::ui::Text::create("", "", 25);
    label->ignoreContentAdaptWithSize(false);
    label->setTextAreaSize(eng::Size(300 * kFontRatio, 300 * kFontRatio));
    label->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(bg->getContentSize().width / 2, 30);
    label->setName("label");
    bg->addChild(label);

    tapItem = eng::MenuItem::create(this, menu_selector(PopBox::removeSelf));
    tapItem->setContentSize(win);
    tapItem->setAnchorPoint(eng::Vec2(0, 0));
    tapItem->setPosition(0, 0);
    tapItem->setName("tapItem");
    auto* menu = eng::Menu::create(tapItem);
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(0, 0);
    menu->setGlobalZOrder(5001);
    panel->addChild(menu);
    return true;
}

void PopBox::onEnter() {
    eng::Layer::onEnter();
    panel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                           eng::ScaleTo::create(0.08f, 1.0f)));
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
    closed_ = true;
    unschedule(kAutoCloseKey);
    eng::RefPtr<PopBox> keep(this);
    if (callback) {
        if (eng::Ref* t = target.get()) (t->*callback)(nullptr);
    }
    stopAllActions();
    removeFromParent();
}
