/*
 * Builds the share pop-up in init: a full-screen mask, over it the picture, and inside the picture
 * the text box and two buttons. The text is chosen once, from the channel code and the number
 * given to create. Touches are divided between mask and picture by z-order and swallowing, and the
 * buttons share one handler that tells them apart by tag.
 */
#include "player/ShareLayer.h"

#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/engine/Director.h"
#include "platform/ui/Scale9Sprite.h"
#include "ui/StandInScreen.h"

ShareLayer* ShareLayer::create(int number) { return g_createScreen<ShareLayer>(number); }

ShareLayer::~ShareLayer() = default;

void ShareLayer::onEnter() { eng::Layer::onEnter(); }

std::string ShareLayer::shareText(const std::string& code, int n) {
    // The third character decides: a code like "ab3" gives the fixed text without a number, while
    // shorter codes and others get the number filled in. The length test comes first so that a
    // short code is not read past its end.
    if (code.size() >= 3 && code[2] == '3') return g_getText("share_friend_pro");
    return g_formatString(g_getText("share_friend"), {n});
}

bool ShareLayer::init(int n) {
    if (!eng::Layer::init()) return false;
    number = n;
    const eng::Size win = eng::Director::getInstance()->getWinSize();

    mask = eng::ui::Layout::create();
    mask->setName("shareMask");
    mask->setContentSize(win);
    mask->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    mask->setBackGroundColor(eng::Color3B(0, 0, 0));
    mask->setBackGroundColorOpacity(200);
    mask->setTouchEnabled(true);
    // Keeps touches from reaching the screen below while the pop-up is open.
    mask->setSwallowTouches(true);
    mask->addTouchEventListener([this](eng::Ref*, eng::ui::TouchEventType type) {
        // Removal may destroy this layer, so nothing that uses it may follow.
        if (type == eng::ui::TOUCH_EVENT_ENDED) removeFromParent();
    });
    addChild(mask, 10);

    picture = eng::ui::ImageView::create("new/public/share.png");
    picture->setName("sharePicture");
    picture->setTouchEnabled(true);
    // The picture swallows its touches too; otherwise a tap on it would fall through to the mask
    // and close the pop-up.
    picture->setSwallowTouches(true);
    picture->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    addChild(picture, 100);
    const eng::Size size = picture->getContentSize();

    textBox = eng::ui::EditBox::create(eng::Size(400, 150), eng::ui::Scale9Sprite::create("new/public/smallFrame0.png"));
    textBox->setName("shareText");
    textBox->setPosition(eng::Vec2(size.width / 2, size.height / 2 - 40));
    textBox->setFontSize(22);
    textBox->setFontColor(eng::Color3B(0, 0, 0));
    textBox->setDelegate(this);
    textBox->setText(shareText(gGetZfchannel(), number));
    picture->addChild(textBox, 10, kTextBoxTag);

    // Both buttons are children of the picture, so x and the fixed y of 88 count from the
    // picture's corner, not the screen's.
    const auto button = [this](const char* file, const char* name, float x, int tag) {
        auto* b = eng::ui::Button::create(file);
        b->setName(name);
        b->setPosition(eng::Vec2(x, 88));
        b->setPressedActionEnabled(true);
        b->addTouchEventListener(this, toucheventselector(ShareLayer::btnEndTouchEvent));
        picture->addChild(b, 100, tag);
        return b;
    };
    shareButton = button("new/public/share_friend.png", "btnShare", 420, kShareTag);
    shareRoundButton = button("new/public/share_friend_round.png", "btnShareRound", 490, kShareRoundTag);
    return true;
}

void ShareLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    // Neither share way is offered by the channels yet: a touch is taken and nothing starts.
    switch (button->getTag()) {
    case kShareTag:
    case kShareRoundTag:
    default: break;
    }
}
