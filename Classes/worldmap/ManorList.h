#pragma once
// The player's manors, one row each: the manor and its city as two buttons, the building queue
// against its limit, the recruits, the troops and the remaining time of a running automatic build
// (refreshed every second). The manor button enters the manor (not while its city is at war); the
// city button centres the world map on the city and closes the list, or outside the world map
// enters the city (its battle while at war). Opened from the main menu (button 15) as its child;
// at the guide steps "ZMXB", "BDBZ" and "JZJZ" it points at the first manor.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class ManorList : public BaseLayer {
public:
    static constexpr int kGuideTag = 0;
    static constexpr int kGuideStep = 1;

    ENG_CREATE_FUNC(ManorList)
    bool init() override;
    void onEnter() override;

    // One row per cached manor whose city the cache holds, in cache order.
    void showManorList();
    void showTimeTimer(float);
    void btnManorEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnCityEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView = nullptr;
    TemplateRows rows;
    // The rows of the last fill, row i showing shownManors[i].
    std::vector<int> shownManors;

    std::string getTypeName() const override { return "ManorList"; }
};
