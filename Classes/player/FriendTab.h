#pragma once
// The friends window: one tab with the friends page. The main menu adds it at z-order 20; the text
// it is made with has no use.
#include <string>

#include "ui/CommonTab.h"

class FriendTab : public CommonTab {
public:
    FriendTab() = default;
    static FriendTab* create(const std::string& text);
    void onEnter() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    virtual bool init(const std::string& text);
    using CommonTab::init;

    std::string openedWith;

    std::string getTypeName() const override { return "FriendTab"; }

};
