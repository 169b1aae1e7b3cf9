/*
 * Builds the widgets of a chat list: one row a message, and the small action menu for a player.
 * Line::from reads a server record, and buildRow turns it into a bubble, a head or flag and,
 * except on the player's own lines, a name button. Rows and menus carry their data in themselves:
 * the sender id as a tag, the nickname in an invisible label. A touch handler gets the name back
 * through headName or menuName, so the tags used for building and reading must stay the same.
 */
#include "messaging/ChatLine.h"

#include <algorithm>

#include "core/Helpers.h"
#include "core/TextTable.h"
#include "core/WidgetHelpers.h"
#include "login/CodeMaps.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "ui/ChineseText.h"

namespace chatline {

namespace {

constexpr int kTextWidth = 250;
constexpr int kCharsPerLine = 11;
constexpr int kTextFontSize = 24;
// Added once to the text's width, so it covers both sides together; the same holds for the height
// below.
constexpr float kBubbleMarginX = 35;
constexpr float kBubbleMarginY = 20;
// Of these 40 units, kBubbleY lies under the bubble and the other 30 above it, where the name
// button sits.
constexpr float kRowMarginY = 40;
constexpr float kHeadWidth = 80;
constexpr float kFlagWidth = 100;
constexpr float kHeadX = 50;
constexpr float kBubbleX = 110;
constexpr float kBubbleY = 10;
constexpr float kOtherTextShift = 6;
constexpr float kNameX = 250;
constexpr float kNameBelowTop = 10;
constexpr float kNameFontSize = 23;
constexpr float kHiddenNameFontSize = 10;
constexpr int kHiddenNameZOrder = 10;
constexpr int kHeadZOrder = 1;
constexpr float kMenuButtonY = 20;
constexpr float kMenuButtonFontSize = 18;

// A label that only stores a string on its parent; it is never shown, so its font size has no
// visible effect.
eng::ui::Text* hiddenText(const std::string& text, float fontSize) {
    auto* label = eng::ui::Text::create(text, "", fontSize);
    label->setVisible(false);
    return label;
}

// Scales the button so that it is width wide (a button without a picture keeps its scale).
void scaleToWidth(eng::Node* node, float width) {
    // A picture 160 wide gets scale 0.5 for a width of 80. The test avoids a division by zero.
    const float w = node->getContentSize().width;
    if (w > 0) node->setScale(width / w);
}

eng::ui::Button* makeNameButton(const Line& line) {
    auto* button = eng::ui::Button::create("new/public/lowerLine1.png", "new/public/lowerLine2.png");
    button->setTitleText(bracketedName(line.countryId, line.nickName));
    button->setTitleFontSize(kNameFontSize);
    button->setName(kNameButtonName);
    return button;
}

} // namespace

Line Line::from(const eng::VariantMap& record) {
    Line line;
    line.type = eng::vInt(record, "type");
    line.message = eng::vString(record, "message");
    // Decided by the key's presence, not its value: a record with senderId 0 still has a sender.
    line.hasSender = eng::vfind(record, "senderId") != nullptr;
    line.senderId = eng::vInt(record, "senderId");
    line.nickName = eng::vString(record, "nick_name");
    line.head = eng::vString(record, "head");
    line.countryId = eng::vInt(record, "country_id");
    return line;
}

std::string bracketedName(int countryId, const std::string& nickName) {
    // An id without an entry gives empty brackets before the nickname; find is used because
    // operator[] would add the id to the map.
    auto it = g_countryStrMap.find(countryId);
    return "[" + (it == g_countryStrMap.end() ? std::string() : it->second) + "]" + nickName;
}

eng::ui::Scale9Sprite* makeBubble(const std::string& picture, const eng::Size& textSize) {
    auto* bubble = eng::ui::Scale9Sprite::create(picture);
    const eng::Size own = bubble->getOriginalSize();
    // The text is measured at its enlarged size, so it is divided back first. At a ratio of 2, a
    // text of 500 x 60 asks for 285 x 50.
    const eng::Size wanted(textSize.width / gFontRatio + kBubbleMarginX, textSize.height / gFontRatio + kBubbleMarginY);
    // Never smaller than the picture itself, so a one-word message still gets a whole bubble.
    bubble->setPreferredSize(eng::Size(std::max(own.width, wanted.width), std::max(own.height, wanted.height)));
    return bubble;
}

// Lays out a row with the player's own lines on the right and all others on the left. The row
// comes back without a parent, so the caller has to add it to the list.
eng::ui::Layout* buildRow(const Line& line, const std::string& ownName, const Handlers& handlers) {
    // Compared by nickname, not by id, so ownName must be the name exactly as the server sends it.
    const bool own = line.nickName == ownName;

    ChineseText* text = ChineseText::create(line.message, kTextWidth, kCharsPerLine, kTextFontSize);
    text->setName(kMessageName);
    text->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    text->setTextColor(eng::Color4B::BLACK);
    // Drawn at twice its size and scaled back, as the bubble's measure of it assumes.
    gMakeMoreClear(text);
    eng::ui::Scale9Sprite* bubble =
        makeBubble(own ? "new/menu/other/talkBoxMe.png" : "new/menu/other/talkBoxOther.png", text->getContentSize());
    const eng::Size bubbleSize = bubble->getContentSize();
    text->setPosition(bubbleSize.width / 2 + (own ? 0 : kOtherTextShift), bubbleSize.height / 2);
    bubble->addChild(text);

    // A bubble 100 high gives 140, unless kMinRowHeight is more.
    const float height = std::max(kMinRowHeight, bubbleSize.height + kRowMarginY);
    auto* row = eng::ui::Layout::create();
    row->setContentSize(eng::Size(kRowWidth, height));
    row->addChild(bubble);

    eng::ui::Button* head = nullptr;
    if (line.hasSender) {
        // The row, and below it the name button, carry the sender's id, so a handler can tell
        // whose line was touched.
        row->setTag(line.senderId);
        const std::string picture = gGetHeroHeadPath(line.head, true);
        head = eng::ui::Button::create(picture, picture);
        head->setPressedActionEnabled(true);
        scaleToWidth(head, kHeadWidth);
        head->addTouchEventListener(handlers.target, handlers.head);
        // headName reads this label back; it has to hang on the head under kHeadNameTag.
        head->addChild(hiddenText(line.nickName, kHiddenNameFontSize), kHiddenNameZOrder, kHeadNameTag);
    } else {
        // Without a sender there is no player to open, so the country's flag stands in for the
        // head and takes no touches.
        const std::string picture = "new/public/flag_big" + std::to_string(line.countryId) + ".png";
        head = eng::ui::Button::create(picture, picture);
        head->setPressedActionEnabled(true);
        scaleToWidth(head, kFlagWidth);
        head->setTouchEnabled(false);
        head->addChild(hiddenText(line.nickName, kHiddenNameFontSize), kHiddenNameZOrder, kHeadNameTag);
    }
    row->addChild(head, kHeadZOrder, kHeadTag);

    if (line.hasSender && own) {
        // Anchored at its right edge, the head ends flush with the row whatever its scaled width.
        head->setAnchorPoint(eng::Vec2(1, 0.5f));
        head->setPosition(kRowWidth, height / 2);
        // The right edge stays fixed and the bubble grows to the left with longer text.
        bubble->setAnchorPoint(eng::Vec2(1, 0));
        bubble->setPosition(kRowWidth - kBubbleX, kBubbleY);
        // Returns before the name button is made: the player's own lines show no name.
        return row;
    }

    eng::ui::Button* name = makeNameButton(line);
    // Hung from the top edge, so it stays above the bubble however tall the row gets.
    name->setPosition(kNameX, height - kNameBelowTop);
    if (line.hasSender) {
        name->setTag(line.senderId);
        name->addTouchEventListener(handlers.target, handlers.name);
    } else {
        name->setTouchEnabled(false);
    }
    row->addChild(name);
    head->setPosition(kHeadX, height / 2);
    bubble->setAnchorPoint(eng::Vec2(0, 0));
    bubble->setPosition(kBubbleX, kBubbleY);
    return row;
}

// Gives an empty string for a null head or one without the label, so callers need no check before
// it.
std::string headName(eng::Node* head) {
    auto* label = head ? head->getChildByTag<eng::ui::Text>(kHeadNameTag) : nullptr;
    return label ? label->getString() : std::string();
}

// Makes a row of four buttons 80 apart that share one handler; the button's tag tells it which
// action was chosen. The player's name travels in the hidden label, since the buttons themselves
// do not hold it.
eng::Node* buildMenu(const std::string& name, eng::Ref* target, eng::ui::SEL_TouchEvent handler) {
    struct Entry {
        float x;
        const char* title;
        int tag;
    };
    static const Entry entries[] = {{0, "chat_private", kActionPrivate},
                                    {80, "add_friend_txt", kActionFriend},
                                    {160, "chat_qiecuo", kActionDuel},
                                    {240, "chat_person_info", kActionCard}};
    // A sprite without a picture, used only as the common parent of the label and the buttons.
    eng::Sprite* menu = eng::Sprite::create();
    menu->addChild(hiddenText(name, kHiddenNameFontSize), 0, kMenuNameTag);
    for (const Entry& e : entries) {
        auto* button = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png");
        button->setTitleText(g_getText(e.title));
        button->setTitleFontSize(kMenuButtonFontSize);
        button->setTag(e.tag);
        // The text key doubles as the node name, so a button can be found whatever language its
        // title is in.
        button->setName(e.title);
        button->setPosition(e.x, kMenuButtonY);
        button->addTouchEventListener(target, handler);
        menu->addChild(button);
    }
    return menu;
}

std::string menuName(eng::Node* menu) {
    // Expects the node buildMenu returned, which is the parent of the touched button, not the
    // button itself.
    auto* label = menu ? menu->getChildByTag<eng::ui::Text>(kMenuNameTag) : nullptr;
    return label ? label->getString() : std::string();
}

} // namespace chatline
