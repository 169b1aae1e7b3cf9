#include "ui/WarnBox.h"

#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/sdk/QuickSDK.h"
#include "platform/sdk/QuickSDK.h"
#include "worldmap/TopMenu.h"

namespace {
constexpr float kFontRatio = 2.0f;
} // namespace

WarnBox::~WarnBox() = default;

bool WarnBox::init() {
    if (!eng::Layer::init()) return false;
    target.reset();
    callback = nullptr;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);

    // Takes every touch the box's buttons do not take.
    auto* blocker = eng::MenuItem::create();
    blocker->setContentSize(win);
    blocker->setAnchorPoint(eng::Vec2(0, 0));
    blocker->setPosition(0, 0);
    auto* menu = eng::Menu::create(blocker);
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(0, 0);
    addChild(menu);

    panel = eng::Layer::create();
    panel->setContentSize(win);
    addChild(panel);

    auto* bg = eng::Sprite::create("new/public/popup_boxbg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    panel->addChild(bg);
    float bgW = bg->getContentSize().width;

    label = eng::ui::Text::create("", "", 25);
    label->ignoreContentAdaptWithSize(false);
    label->setTextAreaSize(eng::Size(300 * kFontRatio, 300 * kFontRatio));
    label->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(bgW / 2, 30);
    label->setName("label");
    bg->addChild(label);

    confirmButton = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png");
    confirmButton->setPressedActionEnabled(true);
    confirmButton->setTitleText(g_getText("confirm"));
    confirmButton->setTitleFontSize(20);
    confirmButton->addTouchEventListener(this, toucheventselector(WarnBox::buttonCallBack));
    confirmButton->setGlobalZOrder(6000);
    confirmButton->setPosition(bgW / 2 - 100, 0);
    confirmButton->setName("confirmButton");
    bg->addChild(confirmButton);

    cancelButton = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png");
    cancelButton->setPressedActionEnabled(true);
    cancelButton->setTitleText(g_getText("cancel"));
    cancelButton->setTitleFontSize(20);
    cancelButton->addTouchEventListener(this, toucheventselector(WarnBox::removeSelf));
    cancelButton->setGlobalZOrder(6000);
    cancelButton->setPosition(bgW / 2 + 100, 0);
    cancelButton->setName("cancelButton");
    bg->addChild(cancelButton);
    return true;
}

void WarnBox::onEnter() {
    eng::Layer::onEnter();
    panel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                           eng::ScaleTo::create(0.08f, 1.0f)));
}

void WarnBox::setWarnBoxLabel(const std::string& text) {
    if (label) label->setString(text);
}

void WarnBox::setCallBackFunc(eng::Ref* t, eng::SEL_CallFuncN cb, int tag) {
    target.reset(t);
    callback = cb;
    if (tag != 0 && confirmButton) confirmButton->setTag(tag);
}

void WarnBox::buttonCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TouchEventType::ENDED) return;
    eng::log("touch exit1");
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
