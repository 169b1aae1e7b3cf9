#pragma once
// The task window: three tabs, one per task kind ("task.list" with type 10, 20, 30), the chosen
// task's targets, awards, hints and details ("task.details"), and the button that takes a
// finished task's award ("task.get_award", after which the tab is asked again). A list selects its
// first finished task, else its first task. Opened from the main menu's task button, whose glow it
// clears; the tab shown at closing is kept under "task_tab_idx". Carries the guide step "LQRW":
// the three tabs, the taking of an award, then on to the inner city.
#include <string>

#include "country/PagedList.h"
#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "ui/CommonTab.h"


class TaskLayer : public CommonTab {
public:
    static constexpr int kTabCount = 3;
    static constexpr int kFinishMarkTag = 100;
    static constexpr int kGuideTag = 200;
    // Guide steps, by the overlay's number.
    static constexpr int kStepTakeAward = 201;
    static constexpr int kStepHandOver = 202;
    static constexpr int kStepTab2 = 203;
    static constexpr int kStepTab3 = 204;
    static constexpr int kStepWelcome = 205;
    static constexpr int kStepClose = 206;
    // The city whose inner city the guide goes on in, when the window lies elsewhere.
    static constexpr int kGuideCity = 20020;
    static constexpr int kGuideBuilding = 5;
    static constexpr const char* kTabKey = "task_tab_idx";

    ENG_CREATE_FUNC(TaskLayer)
    static eng::Scene* scene();
    bool init() override;
    void onEnter() override;
    // Keeps the tab shown (0 when none was chosen) for the next opening.
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    void getTaskList(int type);
    void taskItemTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void initTimerOnce(float);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool getListCallBack(eng::VariantMap* reply);
    bool getTaskDetailCallBack(eng::VariantMap* reply);
    bool getAwardCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);

    eng::ui::Widget* tempLayer = nullptr;
    eng::ui::ListView* detailList = nullptr;  // "listView1"
    eng::ui::ListView* taskList = nullptr;    // "listView2"
    eng::ui::Button* takeButton = nullptr;    // "btnTake"
    TemplateRows rows;
    int selectedTaskId = 0;

    std::string getTypeName() const override { return "TaskLayer"; }

private:
    void showGuide(eng::Node* parent, int step, const eng::Vec2& point, const char* textKey, bool girl);
};
