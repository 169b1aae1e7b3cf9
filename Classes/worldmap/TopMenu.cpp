#include "worldmap/TopMenu.h"

#include "core/UserInfo.h"
#include "equipment/PackageTab2.h"
#include "platform/ui/Button.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Sprite.h"

bool TopMenu::init() {
    if (!eng::Layer::init()) return false;
    for (int tag : {2001, 2002, 2003, 2007}) {
        auto* button = eng::Node::create();
        button->setTag(tag);
        button->setName("headButton" + std::to_string(tag));
        // The invitation button shows only once there is an invitation.
        button->setVisible(tag != 2007);
        addChild(button);
    }
    // The bottom bar's bag button.
    auto* bagButton = eng::ui::Button::create("new/menu/btn_bag.png", "new/menu/btn_bag.png");
    bagButton->setName("btnPackage");
    bagButton->setTag(6);
    bagButton->ignoreContentAdaptWithSize(false);
    bagButton->setContentSize(eng::Size(90, 90));
    bagButton->setPosition(eng::Vec2(580, 60));
    bagButton->addTouchEventListener(this, toucheventselector(TopMenu::bottomButtonTouched));
    addChild(bagButton);
    return true;
}

void TopMenu::bottomButtonTouched(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type == eng::ui::TOUCH_EVENT_ENDED) callTopMenuDate(sender);
}

void TopMenu::addAnimate2Button(int buttonTag) {
    UserInfo* u = UserInfo::getInstance();
    eng::Node* button = getChildByTag(buttonTag);
    switch (buttonTag) {
    case 2001: u->hasNewMail = true; break;
    case 2002: u->hasNewActivity = true; break;
    case 2003:
        u->hasTaskDone = true;
        u->taskAwardKnown = true;
        break;
    case 2007:
        u->hasTeamInvite = true;
        if (button) button->setVisible(true);
        break;
    default: break;
    }
    if (!button || button->getChildByTag(kGlowTag)) return;
    auto* glow = eng::Sprite::create("new/menu/roundlight.png");
    glow->setName("roundlight");
    glow->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360.f)));
    button->addChild(glow, 0, kGlowTag);
}

bool TopMenu::hasGlow(int buttonTag) const {
    eng::Node* button = getChildByTag(buttonTag);
    return button && button->getChildByTag(kGlowTag);
}

void TopMenu::callTopMenuDate(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    lastAction_ = node->getTag();
    if (lastAction_ == 6) {
        if (PackageTab2* bag = PackageTab2::create()) addChild(bag, PackageTab2::kMainMenuZOrder);
    }
}
