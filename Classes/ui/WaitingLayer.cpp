/*
 * Shows a wheel that makes one full turn a second without end, lays a window-wide touch catcher
 * over it and records the server time of its making.
 */
#include "ui/WaitingLayer.h"

#include "core/Formulas.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "ui/PopupParts.h"

WaitingLayer::~WaitingLayer() = default;

bool WaitingLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Size win = eng::Director::getInstance()->getWinSize();

    auto* wheel = eng::Sprite::create("new/public/waiting.png");
    wheel->setPosition(win.width / 2, win.height / 2);
    wheel->setName("wheel");
    wheel->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, -360.f)));
    addChild(wheel);

    auto* menu = popupTouchCatcher(eng::MenuItem::create(), win);
    // Higher than the 5001 given to PopBox's menu, so the waiting overlay ranks in front of an
    // open message box.
    menu->setGlobalZOrder(6000);
    addChild(menu);

    createdAt = g_serverTime_sec;
    return true;
}
