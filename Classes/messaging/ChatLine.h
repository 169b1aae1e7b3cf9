#pragma once
// One chat line as the chat window shows it: the row with its speech bubble, the sender's head (or
// the country flag of a line the server says itself), the name button, and the player menu a touch
// on a head opens. The window owns the rows; these only build them and read them back.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Scale9Sprite.h"

namespace chatline {

// Children of a row and of its player menu, by tag.
constexpr int kHeadTag = 5;
constexpr int kMenuTag = 7;
constexpr int kHeadNameTag = 8;
constexpr int kMenuNameTag = 6;
constexpr int kMenuZOrder = 7;
constexpr float kMenuGlobalZOrder = 100;

// Player-menu actions: the tags of its buttons.
constexpr int kActionDuel = 1;
constexpr int kActionCard = 2;
constexpr int kActionPrivate = 3;
constexpr int kActionFriend = 4;

constexpr float kRowWidth = 460;
constexpr float kMinRowHeight = 90;
constexpr const char* kNameButtonName = "btnName";
constexpr const char* kMessageName = "txtMessage";

// A chat line record read once: a missing text is empty, a missing number 0.
struct Line {
    int type = 0;
    std::string message;
    bool hasSender = false;
    int senderId = 0;
    std::string nickName;
    std::string head;
    int countryId = 0;

    static Line from(const eng::VariantMap& record);
};

// Where a row sends the touches of its head and name buttons.
struct Handlers {
    eng::Ref* target = nullptr;
    eng::ui::SEL_TouchEvent head = nullptr;
    eng::ui::SEL_TouchEvent name = nullptr;
};

// "[" + country name + "]" + name; an unknown country gives empty brackets.
std::string bracketedName(int countryId, const std::string& nickName);

// The bubble: a nine-slice grown to the text plus its margins, never smaller than its picture.
eng::ui::Scale9Sprite* makeBubble(const std::string& picture, const eng::Size& textSize);

// The row of one line. ownName: the player's own name (their own line is right-aligned, without a
// name button, and its head opens no menu).
eng::ui::Layout* buildRow(const Line& line, const std::string& ownName, const Handlers& handlers);

// The name hidden under a head or flag button (tag 8), "" when there is none.
std::string headName(eng::Node* head);

// The menu of four actions for the player called name; the buttons send their touches to
// target's handler with their action tag.
eng::Node* buildMenu(const std::string& name, eng::Ref* target, eng::ui::SEL_TouchEvent handler);

// The name a menu holds (tag 6), "" when there is none.
std::string menuName(eng::Node* menu);

} // namespace chatline
