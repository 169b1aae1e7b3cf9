#pragma once
// What the screens built so far only by their factory share: a two-phase factory that passes the
// opening arguments to init, and the close button for a base screen without a layout of its own,
// so that no player is left under its mask.
#include <new>
#include <utility>

#include "platform/engine/Director.h"
#include "platform/engine/Scene.h"
#include "ui/BaseLayer.h"

// Constructs T, runs T::init(args...) and hands it back autoreleased; nullptr when init fails.
template <class T, class... Args>
T* g_createScreen(Args&&... args) {
    auto* screen = new (std::nothrow) T();
    if (screen && screen->init(std::forward<Args>(args)...)) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// A scene node holding the screen, for screens that callers add where they open (nullptr stays out).
inline eng::Scene* g_sceneHolding(eng::Node* screen) {
    eng::Scene* node = eng::Scene::create();
    if (node && screen) node->addChild(screen);
    return node;
}

// An empty frame centred in the window with the close button at its top-right corner.
inline void g_addStandInFrame(BaseLayer* screen) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    auto* frame = eng::Node::create();
    frame->setName("imageBg");
    frame->setContentSize(eng::Size(560, 800));
    frame->setPosition(win.width / 2, win.height / 2);
    screen->addChild(frame);
    screen->moveCloseItemByFrame(frame, 50, 50);
}
