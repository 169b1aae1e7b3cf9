#pragma once
// The rankings window, opened from the main menu's bottom bar: six ranking lists on six tabs
// (tags 1 to 6, which are the list kinds), one RankList page at a time. It reopens on the tab
// that was open when it was last closed ("rank_tab_idx").
#include <string>

#include "ui/CommonTab.h"

class RankTab : public CommonTab {
public:
    static constexpr const char* kTabKey = "rank_tab_idx";

    ENG_CREATE_FUNC(RankTab)
    ~RankTab() override;
    bool init() override;
    void onEnter() override;
    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    std::string getTypeName() const override { return "RankTab"; }
};
