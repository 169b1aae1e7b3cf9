#pragma once
// The treasure console (war type 70) over the replay scene: three gates (junior, middle, senior),
// the challenges left, those still to buy and the cool-down ("treasure.status"). It sells
// challenges through a number picker at 10 gold each, clears the cool-down for silver, opens the
// hero selection and challenges a gate with the stored formation; a won challenge brings metal
// (prop 410) and perhaps a prize prop, and a reply with a battle goes to the replay scene while the
// console slides out. Closing returns to the inner city with the military office's ring open.
#include <string>

#include "battle/FightConsole.h"
#include "platform/ui/ImageView.h"

class TreasureLayer : public FightConsole {
public:
    static constexpr int kWarType = 70;
    static constexpr int kChallengePrice = 10;  // gold
    static constexpr int kMetalProp = 410;
    enum ButtonTag { kJunior = 1, kMiddle = 2, kSenior = 3, kBuy = 4, kClear = 5, kChoose = 7 };

    ENG_CREATE_FUNC(TreasureLayer)
    ~TreasureLayer() override;
    bool init() override;
    void onEnter() override;
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    void btnGateTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void getNumCallBack(eng::Node* node);
    void callBackByPopWin(eng::Node* node);

    bool getStatusServerCallBack(eng::VariantMap* reply);
    bool buyTimesServerCallBack(eng::VariantMap* reply);
    bool clearServerCallBack(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Button* btnJunior = nullptr;
    eng::ui::Button* btnMiddle = nullptr;
    eng::ui::Button* btnSenior = nullptr;
    eng::ui::Text* txtTime = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Button* btnChoose = nullptr;
    int buyCount = 0;
    int canBuyTimes = 0;
    int times = 0;

    std::string getTypeName() const override { return "TreasureLayer"; }
};
