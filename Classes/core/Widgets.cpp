/*
 * Creates shared widgets and colours hero names. The sharpening function remembers its work in one
 * list of weak references, which it also tidies while searching it, so the widget itself needs no
 * mark. The builders hold no state: the menu and the button come back without a parent for the
 * caller to add, whereas the strip is added to the given node at once.
 */
#include "core/Widgets.h"

#include <vector>

#include "core/DataCacheManager.h"
#include "platform/engine/Director.h"

float gFontRatio = 2.0f;

eng::Menu* g_createNullMenu(int tag, const eng::MenuItem::Callback& callback) {
    eng::Size win = eng::Director::getInstance()->getWinSize();
    auto* item = eng::MenuItem::create(callback);
    item->setContentSize(win);
    item->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    item->setPosition(win.width / 2, win.height / 2);
    item->setTag(tag);
    auto* menu = eng::Menu::create(item);
    menu->setAnchorPoint(eng::Vec2(0, 0));
    menu->setPosition(eng::Vec2(0, 0));
    menu->setTag(tag);
    menu->setVisible(false);
    return menu;
}

namespace {
// Widgets already made sharper, held weakly so a freed widget's address never counts as treated.
std::vector<eng::WeakRef<eng::ui::Text>>& treatedTexts() {
    // Built on first use and kept until the program ends, so all calls of gMakeMoreClear work on
    // the same list.
    static std::vector<eng::WeakRef<eng::ui::Text>> list;
    return list;
}
}  // namespace

// Font size and scale change together: 18 becomes 36 at scale 0.5, so the text keeps its apparent
// size. A second pass would give 72 at the same 0.5, twice as large, which is why treated widgets
// are remembered.
void gMakeMoreClear(eng::ui::Text* text) {
    if (!text) return;
    auto& list = treatedTexts();
    bool treated = false;
    for (auto it = list.begin(); it != list.end();) {
        if (it->expired()) {
            // erase returns the element after the removed one, so the iterator must not be
            // advanced as well.
            it = list.erase(it);
            continue;
        }
        // The loop goes on after a match so that expired entries further along are dropped too.
        if (it->get() == text) treated = true;
        ++it;
    }
    if (treated) return;
    text->setFontSize(text->getFontSize() * gFontRatio);
    text->setScale(1.0f / gFontRatio);
    list.emplace_back(text);
}

void g_createBlackBackText(eng::Node* node, int stripTag, const std::string& text, int textTag) {
    if (!node) return;
    auto* strip = eng::ui::Layout::create();
    strip->setContentSize(eng::Size(node->getContentSize().width - 40, 20));
    strip->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    strip->setBackGroundColor(eng::Color3B(0, 0, 0));
    strip->setBackGroundColorOpacity(165);
    strip->setPosition(eng::Vec2(20, 20));
    auto* label = eng::ui::Text::create(text, "", 18);
    eng::Size s = strip->getContentSize();
    label->setPosition(eng::Vec2(s.width / 2, s.height / 2));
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

// When getHeroColor yields nothing for the id, the text keeps the colour it had.
void DataCacheManager::setHeroColor(int swordmanId, eng::ui::Text* text) const {
    if (!text) return;
    auto c = getHeroColor(swordmanId);
    if (c) text->setColor(eng::Color3B(c->r, c->g, c->b));
}
