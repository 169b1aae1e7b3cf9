#pragma once
// The batch mandate pop-up of the troops page: one row per hero that can be mandated (status 20 or
// 30) with its troops, food, fights and mandate state, a tick per row (heroes not mandated with food
// for two fights or more come ticked) and a tick for all; its buttons switch the mandate on or off
// for the ticked heroes in one request ("user_swordman.mandated_batch"). Switching on costs one prop
// 305 per ticked hero. On success it rebuilds the window's troops page and closes.
//
// Rows carry their hero's id (the tick's tag); the reply looks each hero up by it.
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class HeroInfoBatchMandate : public BaseLayer {
public:
    static constexpr int kAllTag = 100000;
    static constexpr int kCommitTag = 100001;
    static constexpr int kCloseTag = 100002;
    static constexpr int kHeadZOrder = 5;
    // Time left from which the row's time shows white instead of yellow.
    static constexpr int kWhiteFromSeconds = 7200;

    static HeroInfoBatchMandate* create();
    ~HeroInfoBatchMandate() override;
    void onEnter() override;
    bool init() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    bool mandateServerCallBack(eng::VariantMap* reply);

    // The row ticks in row order.
    std::vector<eng::ui::CheckBox*> rowTicks() const;

    std::vector<int> heroIds;  // the listed heroes, in row order
    int lastButtonTag = 0;
    eng::ui::ListView* listView = nullptr;
    eng::ui::CheckBox* allTick = nullptr;
    eng::ui::Button* commitButton = nullptr;
    eng::ui::Button* offButton = nullptr;

    std::string getTypeName() const override { return "HeroInfoBatchMandate"; }
};
