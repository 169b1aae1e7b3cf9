/*
 * Supplies the parts that pop-ups are put together from: a window-wide touch area, a background
 * with its text, an entrance bounce and plates behind text lines. The helpers keep no state
 * between calls; they work on the nodes passed in. The background has to exist before the label,
 * which takes its horizontal centre from the picture's width.
 */
#include "ui/PopupParts.h"

#include "platform/engine/Actions.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/TextMetrics.h"

namespace {
constexpr float kFontRatio = 2.0f;
constexpr float kPlateMargin = 4.f; // beside each line
constexpr float kPlateEnd = 2.f;    // above the first line and below the last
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
    // Stops the widget from shrinking to its text, so the 600 by 600 area set next holds and
    // centring has a width to work in.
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
    // The scales are absolute, so the panel settles at 1.0 after 0.22 s whether it started at 0 or
    // at full size.
    panel->runAction(eng::Sequence::create(eng::ScaleTo::create(0.06f, 1.05f), eng::ScaleTo::create(0.08f, 0.95f),
                                           eng::ScaleTo::create(0.08f, 1.0f)));
}

void layTextPlates(eng::Node* plates, const std::vector<std::string>& lines, const eng::ui::TextStyle& style,
                   float centreX, float top, bool leftAligned) {
    if (!plates) return;
    plates->removeAllChildren();
    const float lineHeight = eng::ui::lineHeight(style);
    // top drops in the loop header, so an empty line skipped by continue still uses up its row and
    // later plates stay under their own lines.
    for (size_t i = 0; i < lines.size(); ++i, top -= lineHeight) {
        const float width = eng::ui::measureLineWidth(lines[i], style);
        if (width <= 0) continue;
        // The first and last plates reach past their lines; the others meet their neighbours.
        const float above = i == 0 ? kPlateEnd : 0.f;
        const float below = i + 1 == lines.size() ? kPlateEnd : 0.f;
        auto* plate = eng::ui::Scale9Sprite::create("new/map/promt_text.png");
        plate->setContentSize(eng::Size(width + 2 * kPlateMargin, lineHeight + above + below));
        // The centre shifts by half the difference of the two extensions. With line height 30 and
        // top 100, the first of several plates is 32 high and centred at 100 - 15 + 1 = 86, so it
        // spans 102 down to 70.
        plate->setPosition(eng::Vec2(leftAligned ? centreX + width / 2 : centreX,
                                     top - lineHeight / 2 + (above - below) / 2));
        plates->addChild(plate);
    }
}
