/*
 * Builds a few widgets in code and hands them over ready for use. The functions stand alone: what
 * two of them would need to remember is kept on the widgets, such as the user flag that marks a
 * text as sharpened. The menu and the button are returned without a parent, so the caller must add
 * them to a node, while the caption strip is attached to its node here.
 */
#include "core/WidgetHelpers.h"

#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"

// A const at file level has internal linkage by default; the header's extern declaration is what
// lets other files link to it.
const float gFontRatio = 2.0f;

eng::Menu* g_createNullMenu(int tag, eng::Ref* target, eng::SEL_MenuHandler selector) {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::MenuItem* item = eng::MenuItem::create(target, selector);
    item->setContentSize(win);
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setPosition(win.width / 2, win.height / 2);
    item->setTag(tag);
    eng::Menu* menu = eng::Menu::create(item);
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(0, 0);
    menu->setTag(tag);
    menu->setVisible(false);
    return menu;
}

// The user flag guards against a second doubling: size 18 becomes 36 at scale 0.5 on the first
// call, and later calls return at once.
void gMakeMoreClear(eng::ui::Text* text) {
    if (!text || text->getUserFlag()) return;
    text->setFontSize(text->getFontSize() * gFontRatio);
    text->setScale(1.0f / gFontRatio);
    text->setUserFlag(true);
}

void g_createBlackBackText(eng::Node* node, int stripTag, const std::string& text, int textTag) {
    if (!node) return;
    auto* strip = eng::ui::Layout::create();
    // A node 600 wide gets a strip of 560 by 20, with the label's position at (280, 10).
    strip->setContentSize(eng::Size(node->getContentSize().width - 40, 20));
    strip->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    strip->setBackGroundColor(eng::Color3B::BLACK);
    strip->setBackGroundColorOpacity(165);
    strip->setPosition(20, 20);
    auto* label = eng::ui::Text::create(text, "", 18);
    label->setPosition(strip->getContentSize().width / 2, strip->getContentSize().height / 2);
    strip->addChild(label, textTag, textTag);
    node->addChild(strip, stripTag, stripTag);
}

eng::ui::Button* g_createCustomButton(const std::string& title, int style) {
    const char* normal = "new/public/button12.png";
    const char* pressed = "new/public/button13.png";
    const char* disabled = "new/public/button14.png";
    if (style == 1) {
        normal = "new/public/button1.png";
        pressed = disabled = "new/public/button2.png";
    } else if (style == 4) {
        normal = "new/public/button5.png";
        pressed = "new/public/button6.png";
        disabled = "new/public/button7.png";
    }
    auto* button = eng::ui::Button::create(normal, pressed, disabled);
    button->setTitleText(title);
    return button;
}
