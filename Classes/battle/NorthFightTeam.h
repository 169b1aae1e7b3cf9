#pragma once
// The north fight's team room (tag 115): the shared team room plus the team's level, its attempts
// with their purchase, and the cool-down before the next fight with its clearing. A challenge or a
// watch that brings a fight replaces the running scene by the north fight's replay.
#include "battle/FightTeamBase.h"

class NorthFightTeam : public FightTeamBase {
public:
    static constexpr int kPickerZOrder = 10000;
    static constexpr int kRefuseClearAtOrBelow = 5;

    ENG_CREATE_FUNC(NorthFightTeam)
    NorthFightTeam() : FightTeamBase(kRoom) {}
    ~NorthFightTeam() override;

    bool challengeServerCallBack(eng::VariantMap* reply);
    bool reviewWarCallBack(eng::VariantMap* reply);
    // The number picker's confirm button carries the chosen number.
    void getNumCallBack(eng::Node* confirm);
    bool buyTimesServerCallBack(eng::VariantMap* reply);
    // Every second from the opening: shows the cool-down left, then one second less.
    void showColdTimeTimer(float dt);
    void clearTime(eng::Node* confirm);
    bool clearTimeCallBack(eng::VariantMap* reply);
    // The server ended the cool-down: the countdown stops for as long as the room is open.
    void clearTimeNotice();

    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Button* btnDel = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Text* cooldownText = nullptr;  // "txtTime"
    eng::ui::Text* txtDegree = nullptr;

    int canBuyTimes = 0;
    int price = 0;
    int times = 0;
    int cooldown = 0;  // seconds
    int boughtTimes = 0;
    int clearCost = 0;

    std::string getTypeName() const override { return "NorthFightTeam"; }

protected:
    void setUpExtras() override;
    void takeDetails(const eng::VariantMap& params) override;
    void extraButton(int tag) override;

private:
    static const TeamRoomKind kRoom;
    // A reply that carries a fight ("list") hands it to the north replay, which replaces the scene.
    bool replayFight(eng::VariantMap* reply, const std::string& cmd);
};
