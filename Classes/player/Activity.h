#pragma once
// The activities window: the events the server runs ("activity.list") as picture buttons, the
// chosen one's name, description and reward ("activity.detail", the first one asked by itself),
// and the take button ("activity.join_activity") for an event whose reward waits. Finished events
// carry a stamp. The main menu's head-bar button 2002 adds it at z-order 20; opening it clears that
// button's glow. Nothing is kept when it closes.
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class Activity : public BaseLayer {
public:
    static constexpr int kTakeTag = 1;
    static constexpr int kStampTag = 2;
    static constexpr int kFinished = 1;
    static constexpr int kTakeable = 2;
    static constexpr int kNoTakeType = 10;

    static Activity* create();
    ~Activity() override;
    bool init() override;

    // A row's touch: asks the detail of its event.
    void rowTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void takeTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool ActivityListCallback(eng::VariantMap* reply);
    bool activityDetail(eng::VariantMap* reply);
    bool activityJoin(eng::VariantMap* reply);
    // Asks the first event's detail; run one frame after the list arrived.
    void initTimerOnce(float delay);

    eng::ui::Layout* layer1 = nullptr;
    eng::ui::ListView* activityList = nullptr;
    eng::ui::ListView* detailList = nullptr;
    eng::ui::Button* btnTake = nullptr;
    int selectedId = 0;
    int selectedStatus = 0;
    int selectedRow = 0;

    std::string getTypeName() const override { return "Activity"; }

protected:
    Activity() = default;

private:
    static void addStamp(eng::Node* row);
};
