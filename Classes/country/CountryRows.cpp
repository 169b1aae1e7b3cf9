#include "country/CountryRows.h"

#include "core/Helpers.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "player/UserTab.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

std::string g_smallHead(const std::string& head, const std::string& channelId) {
    return gGetHeroHeadPath(head, true, channelId);
}

eng::ui::Button* g_addRowHead(eng::ui::Widget* row, eng::ui::Widget* placeholder, const std::string& picture,
                              eng::Ref* target, eng::ui::SEL_TouchEvent selector) {
    eng::Node* part = row->getChildByName(TemplateRows::kMadeName);
    if (!part) part = TemplateRows::madePart(row);
    placeholder->setVisible(false);
    auto* frame = eng::ui::ImageView::create("new/public/herobg.png");
    frame->setName("headFrame");
    frame->setPosition(placeholder->getPosition());
    part->addChild(frame);
    auto* button = eng::ui::Button::create(picture);
    button->setName("headButton");
    button->setPosition(placeholder->getPosition());
    button->addTouchEventListener(target, selector);
    part->addChild(button, 1);
    return button;
}

void g_addRowNameBacking(eng::ui::Widget* row, eng::ui::Widget* placeholder) {
    eng::Node* part = row->getChildByName(TemplateRows::kMadeName);
    if (!part) part = TemplateRows::madePart(row);
    auto* backing = eng::Sprite::create("new/public/wenzibeijing3.png");
    backing->setName("nameBacking");
    backing->setAnchorPoint(eng::Vec2(0, 0));
    backing->setPosition(placeholder->getPositionX() - 50, placeholder->getPositionY() - 50);
    part->addChild(backing, 5);
}

bool g_openOverMainMenu(BaseLayer* screen) {
    if (!screen) return false;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!menu) {
        eng::log("%s: no main menu to open over", screen->getTypeName().c_str());
        return false;
    }
    screen->isNested = true;
    menu->addChild(screen, 1000);
    return true;
}

void g_openPlayerOfRow(const TemplateRows& rows, eng::Node* node) {
    eng::ui::Widget* row = rows.rowOf(node);
    if (!row) return;
    const std::string name = g_layoutChild<eng::ui::Text>(row, "txtName")->getString();
    g_openOverMainMenu(UserTab::create(name));
}
