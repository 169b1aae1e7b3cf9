#pragma once
// The frame the mode consoles' stand-ins share: a centred box with the close button on it.
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

inline eng::ui::ImageView* g_addConsoleFrame(BaseLayer* console) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::ui::ImageView* frame = eng::ui::ImageView::create("new/public/frame_big.png");
    frame->setName("imageBg");
    frame->setPosition(eng::Vec2(win.width / 2, win.height / 2));
    console->addChild(frame, 0);
    console->moveCloseItemByFrame(frame, 50, 50);
    return frame;
}
