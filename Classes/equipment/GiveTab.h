#pragma once
// The gift window, opened from the market's ring: tab 1 gives part or all of a prop stack, tab 2
// one identified equipment piece, to a friend the server offers. The friend chosen on either tab
// belongs to the window and survives tab switches; every opening starts on the prop tab with no
// friend chosen, and the window stores and sends nothing when it closes.
#include <string>

#include "ui/CommonTab.h"

class GiveTab : public CommonTab {
public:
    ENG_CREATE_FUNC(GiveTab)
    ~GiveTab() override;
    void onEnter() override;
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;

    int chosenFriendId = 0;
    std::string chosenFriendName;

    std::string getTypeName() const override { return "GiveTab"; }

protected:
    GiveTab();
};
