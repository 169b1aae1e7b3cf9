#pragma once
// The members page, tab 2 of the army-group window (tag 499 in its page container): the group's
// members a page at a time ("army_group.memberlist"). A commander or a deputy ticks members and hands
// out depot food (DistributeGrain), removes them ("army_group.kick_away"), transfers command
// ("army_group.change"), appoints or fires a deputy ("army_group.set_vice", "army_group.fire_vice");
// an ordinary member sees the list alone. A head opens that player's window.
#include <string>
#include <vector>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

// What a management button asks of the ticked members, and what it does then. The page walks
// these rules in order; the first that fits answers.
struct MemberButtonRule {
    enum class Count { None, One, Some, Any };               // ticked rows: 0, 1, at least 1, whatever
    enum class Job { Any, Commander, NotCommander, Ordinary, Deputy, NotDeputy };  // of the one ticked
    enum class Then { Popup, Confirm, Dispatch };
    int tag;
    Count count;
    Job job;
    Then then;
    const char* textKey;  // pop-up or confirmation text; a confirmation's takes the member's name
    eng::SEL_CallFuncN confirmed;

    bool fits(int ticked, int job) const;
};

// The page a reload asks for: the current one while it shows more than one row, else the one
// before, never below 1.
int g_memberReloadPage(int current, int shownRows);

class ArmyMember : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kDispatch = 1, kOut, kTransfer, kAssign, kCancel, kLeft, kRight, kGo };
    static constexpr int kDialogZOrder = 1000;
    static constexpr int kPlayerZOrder = 1000;
    static constexpr float kOrdinaryListHeight = 580;
    static constexpr float kOrdinaryListTop = 765;
    static constexpr float kOrdinaryBottomDrop = 130;

    static const std::vector<MemberButtonRule>& buttonRules();
    // The rule a button follows for that many ticked rows (job: the single ticked member's).
    static const MemberButtonRule* ruleFor(int tag, int ticked, int job);

    ENG_CREATE_FUNC(ArmyMember)
    bool init() override;

    void getMemberInfo(int page);
    bool memberListCallBack(eng::VariantMap* reply);
    bool isCommander();
    void getSelectedMenber();
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void armyTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void outArmy(eng::Node* sender);
    void transferArmyColonel(eng::Node* sender);
    void mandateDeputyLeader(eng::Node* sender);
    void cacelDeputyLeader(eng::Node* sender);
    bool kickAwayCallBack(eng::VariantMap* reply);
    bool armyGroupChangeCallBack(eng::VariantMap* reply);
    bool setViceCallBack(eng::VariantMap* reply);
    bool fireViceCallBack(eng::VariantMap* reply);
    void initTimerOnce(float dt);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Layout* temLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Widget* imgBottom = nullptr;
    eng::ui::CheckBox* checkBox2 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    std::vector<eng::ui::Button*> actionButtons;  // tags 1 to 5
    eng::VariantList members;    // of the last reply, in row order
    eng::VariantList selection;  // the ticked members, rebuilt before every action
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "ArmyMember"; }

private:
    ArmyMember() = default;
    void sendTarget(const std::string& cmd, SEL_ReplyHandler handler);
    // The deputy replies: every ticked row shows the new job, then all are unticked.
    bool changeViceRows(eng::VariantMap* reply, const std::string& cmd, int job, const char* jobKey,
                        const char* successKey);
    bool bottomLowered_ = false;
};
