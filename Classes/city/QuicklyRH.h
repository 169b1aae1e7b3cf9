#pragma once
// Quick recruiting, opened over the recruit hall by its quick button: a run of prop draws
// ("user_swordman.cry_out" with "consume" 3), each sent 0.5 s after the previous reply, listed row by
// row and shown on the hall behind. A run stops at the first wanted hero (famous ones of the chosen
// grades, and masters when that box is ticked), when the chosen number of draws (remembered as
// "QuicklyRH_Times") is used up, at an error reply, or when the player presses stop. The screen
// cannot be closed while a draw is due or under way.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class QuicklyRH : public BaseLayer {
public:
    static constexpr int kTimesTag = 0;
    static constexpr int kStartTag = 1;
    static constexpr int kStopTag = 2;
    static constexpr int kGrade15Tag = 3;  // "Checkbox1": grades 15 and 20
    static constexpr int kGrade20Tag = 4;  // "Checkbox2": grade 20 only
    static constexpr int kGradeAllTag = 5; // "Checkbox4": grades 10, 15 and 20
    static constexpr float kStepSeconds = 0.5f;
    static constexpr const char* kTimesKey = "QuicklyRH_Times";

    ENG_CREATE_FUNC(QuicklyRH)
    bool init() override;
    void onEnter() override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnGoCallBack(eng::Node* sender);
    void initTimerOnce(float elapsed);
    bool cryOutCallback(eng::VariantMap* reply);
    void chooseTimesCallBack(eng::Node* sender);

    // Whether a famous hero of that grade stops the run with the grade group as ticked.
    bool wantsGrade(int grade) const;

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Button* btnTimes = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Button* btnGo = nullptr;
    eng::ui::CheckBox* checkbox1 = nullptr;
    eng::ui::CheckBox* checkbox2 = nullptr;
    eng::ui::CheckBox* checkbox3 = nullptr;
    eng::ui::CheckBox* checkbox4 = nullptr;
    eng::ui::ListView* listView1 = nullptr;

    int remaining = 0;
    bool wanted = false;
    bool stopped = false;

    std::string getTypeName() const override { return "QuicklyRH"; }

private:
    int times() const;
    void startRun();
    void showIdle();
    void setGoButton(const char* titleKey, int tag);
};
