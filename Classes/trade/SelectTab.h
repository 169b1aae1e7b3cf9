#pragma once
// The item chooser for selling, opened on the auction window by the own-listings page's put-up
// button: a props page and an equipment page (identified pieces no hero wears), each built anew from
// the cache on every tab switch. Choosing an item opens the selling dialog on the auction window and
// closes the chooser. It sends nothing itself and always opens on the props page.
#include <string>

#include "ui/CommonTab.h"

class SelectTab : public CommonTab {
public:
    ENG_CREATE_FUNC(SelectTab)
    ~SelectTab() override;
    void onEnter() override { CommonTab::onEnter(); }
    bool init() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    std::string getTypeName() const override { return "SelectTab"; }
};
