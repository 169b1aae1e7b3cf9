#include "ui/PopupParts.h"

#include "platform/engine/Actions.h"

namespace {
constexpr float kFontRatio = 2.0f;
} // namespace

eng::Menu* popupTouchCatcher(eng::MenuItem* item, const eng::Size& win) {
    item->setContentSize(win);
    item->setAnchorPoint(eng::Vec2(0, 0));
    item->setPosition(0, 0);
    auto* menu = eng::Menu::create(item);
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(0, 0);
    return menu;
}

eng::Sprite* addPopupBackground(eng::Node* panel, const eng::Size& win) {
    auto* bg = eng::Sprite::create("new/public/popup_boxbg.png");
    bg->setPosition(win.width / 2, win.height / 2);
    panel->addChild(bg);
    return bg;
}

eng::ui::Text* addPopupLabel(eng::Node* bg) {
    auto* label = eng::ui::Text::create("", "", 25);
    label->ignoreContentAdaptWithSize(false);
    label->setTextAreaSize(eng::Size(300 * kFontRatio, 300 * kFontRatio));
    label->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    label->setPosition(bg->getContentSize().width / 2, 30);
    label->setName("label");
    bg->addChild(label);
    return label;
}

void runPopupBounce(eng::Node* panel) {
    panel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                           eng::ScaleTo::create(0.08f, 1.0f)));
}
