#pragma once
// A team room of a team fight mode: the player's team (number, power, members with up to three
// heroes each, the leader first) with leaving, inviting friends, removing members, the fight itself
// and its records. The mode's lobby, its replay scene or its live battle scene opens it on the
// running scene; it asks for the team's details on opening and again whenever the dispatcher passes
// on "ORGAN_TEAM_CHANGED". Leaving or being removed brings the mode's lobby back, the fight replaces
// the room, and closing goes to the military office of the north city.
//
// NorthFightTeam and BossFightTeam are this one room; what sets them apart is their TeamRoomKind.
#include <map>
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "country/PagedList.h"
#include "ui/BaseLayer.h"

// What one mode's room does its own way.
struct TeamRoomKind {
    int warType;
    int sceneTag;
    const char* layout;
    const char* titlePicture;
    const char* family;        // the commands' prefix, "northfight" or "bossfight"
    const char* lookCommand;   // button 4 and the war-begin push
    SEL_ReplyHandler challengeHandler;
    SEL_ReplyHandler lookHandler;
    const char* recordsTitleKey;
    bool numberedRecords;       // one line per fight, or the server's text as it stands
    bool movePlayerWindow;      // a member's player window opens at (0, 10)
    int lobbyTag;
    BaseLayer* (*makeLobby)();
};

class FightTeamBase : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kQuit = 0, kInvite = 1, kAdd = 2, kBegin = 3, kLook = 4, kRecord = 5, kDel = 6 };
    static constexpr int kLookButtonTag = kLook;
    static constexpr int kLobbyZOrder = 107;
    static constexpr int kPlayerWindowZOrder = 1000;
    static constexpr int kChooserZOrder = 10000;
    static constexpr int kRecordsZOrder = 150;
    static constexpr int kNorthCity = 20020;
    static constexpr int kSlots = 3;
    // Every team-mode battle in the room removes members with the north fight's command.
    static constexpr const char* kRemoveCommand = "northfight.remove_from_team";

    explicit FightTeamBase(const TeamRoomKind& kind) : kind_(kind) {}
    bool init() override;
    void onEnter() override;
    // Closing goes to the inner city of city 20020 with the military office's ring open.
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    // The room has no edit box: these do nothing.
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Asks for the team's details.
    void getTeamDetials();
    bool getTeamDetialsCallBack(eng::VariantMap* reply);
    // The room's buttons by tag, on touch-ended; the war-begin push taps "btnLook" through it.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // A tap on a member row opens that player's window.
    void listItemCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // A row's remove button (its tag is the member id): the leader removes at once, others are asked.
    void btnRemoveTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureRemoveFromTeam(eng::Node* confirm);
    bool removeFromTeamCallBack(eng::VariantMap* reply);
    void quitTeam(eng::Node* confirm);
    // Leaving opens the lobby, whose own first request then holds the reply slot: false.
    bool quitTeamCallBack(eng::VariantMap* reply);
    bool buddyListCallback(eng::VariantMap* reply);
    void chooseBoxCallBack(eng::Node* confirm);
    bool inviteCallBack(eng::VariantMap* reply);
    bool reviewRecordsCallBack(eng::VariantMap* reply);

    // The records pop-up's body: "records" unchanged, or one numbered line per fight.
    static std::string recordsBody(const std::string& records, bool numbered);

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Button* btnQuit = nullptr;
    eng::ui::Button* btnInvite = nullptr;
    eng::ui::Button* btnBegin = nullptr;
    eng::ui::Button* btnLook = nullptr;
    eng::ui::Button* btnRecord = nullptr;
    eng::ui::Text* txtBattle = nullptr;
    eng::ui::Text* txtNum = nullptr;
    eng::ui::ListView* listView1 = nullptr;

    std::map<int, std::string> friends;  // every friend received while the room is open
    bool isLeader = false;
    int removeCost = 0;

    const TeamRoomKind& kind() const { return kind_; }

protected:
    // Finds the mode's own widgets (the layout's frame is imageBg); called before the first request.
    virtual void setUpExtras() {}
    // The mode's own part of a successful details reply.
    virtual void takeDetails(const eng::VariantMap&) {}
    // A button tag the shared room does not know.
    virtual void extraButton(int) {}
    std::string command(const char* name) const { return std::string(kind_.family) + "." + name; }
    eng::ui::Button* roomButton(const char* name, int tag);

private:
    void showMembers(const eng::VariantMap& params);
    void showMember(eng::ui::Widget* row, size_t index, const eng::VariantMap& member);

    const TeamRoomKind& kind_;
    TemplateRows rows_;
};
