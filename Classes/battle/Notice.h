#pragma once
// The list of invitations to battle teams (north fight, war type 50; world boss, war type 100),
// opened by the main menu's head-bar button 2007 as its child 2008. The invitations are the
// dispatcher's ("ORGAN_INVITING" pushes, the last ten); the list edits them in place. Agreeing
// opens the hero selection of the invitation's war type, whose organise reply calls joinTeam; the
// join ("northfight.add_team" / "bossfight.add_team") then leads into the fight's own scene.
// Refusing and emptying send nothing. With no invitation left the list slides out.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class Notice : public BaseLayer {
public:
    enum ButtonTag { kEmpty = 0, kRefuse = 1, kAgree = 2 };
    static constexpr int kNorthFightCity = 20020;

    ENG_CREATE_FUNC(Notice)
    ~Notice() override;
    bool init() override;
    void onEnter() override;

    void showNotice();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The hero selection organised the formation of the accepted invitation: join on the next frame.
    void joinTeam();
    void initTimerOnce(float dt);
    bool addTeamCallBack(eng::VariantMap* reply);
    void removeItemByTeamID();

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnEmpty = nullptr;
    int teamId = 0;
    int warType = 0;

    std::string getTypeName() const override { return "Notice"; }

private:
    // Slides out once, however often the list runs empty.
    void closeOnce();
    static void stopInviteGlow();
    bool closing_ = false;
};
