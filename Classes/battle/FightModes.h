#pragma once
// The north-fight and world-boss mode screens and their team lobbies. For now only what the
// system-info pushes call: the lobbies fetch their team again, clear the cooldown notice and
// act on their "btnLook" button; the mode screens are opened when a lobby is left.
#include <string>

#include "battle/BossFight.h"
#include "battle/Formation.h"
#include "battle/NorthFight.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

constexpr int kNorthFightTag = 114;
constexpr int kNorthFightTeamTag = 115;
constexpr int kBossFightTag = 116;
constexpr int kBossFightTeamTag = 117;

// What both lobbies share: the look button (tag 4) and the team-details request.
class FightTeamBase : public BaseLayer {
public:
    static constexpr int kLookButtonTag = 4;
    bool init() override;
    // Sends the lobby's team-details command with the waiting overlay and this lobby as target.
    void getTeamDetials();
    // Look button on touch-ended: the lobby's look command with this lobby as target.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // Claims the replies of the lobby's own commands.
    bool teamReplyCallBack(eng::VariantMap* reply);

    eng::ui::Button* btnLook = nullptr;
    eng::VariantMap lastTeamDetails;  // params of the last team-details reply

protected:
    virtual std::string detailsCommand() const = 0;
    virtual std::string lookCommand() const = 0;
};

class NorthFightTeam : public FightTeamBase {
public:
    ENG_CREATE_FUNC(NorthFightTeam)
    bool init() override;
    // Stops the cooldown timer, sets the remaining cooldown to 0 and empties its text.
    void clearTimeNotice();
    // Starts a cooldown of that many seconds, counted down every second.
    void startCooldown(int seconds);
    void cooldownTick(float dt);

    int cooldown = 0;
    eng::ui::Text* cooldownText = nullptr;
    std::string getTypeName() const override { return "NorthFightTeam"; }

protected:
    std::string detailsCommand() const override { return "northfight.get_team_detials"; }
    std::string lookCommand() const override { return "northfight.review_war"; }
};

class BossFightTeam : public FightTeamBase {
public:
    ENG_CREATE_FUNC(BossFightTeam)
    bool init() override { return FightTeamBase::init(); }
    std::string getTypeName() const override { return "BossFightTeam"; }

protected:
    std::string detailsCommand() const override { return "bossfight.get_team_detials"; }
    std::string lookCommand() const override { return "bossfight.enter_battle"; }
};
