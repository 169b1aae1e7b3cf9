#pragma once
// The fight-world console (war type 60) over the replay scene: fifteen gates to choose from (the
// choice kept in "zztx_currgate"), the attempts left, the cool-down and the server's description
// ("fightworld.status"). It sells attempts through a number picker, clears the cool-down for silver,
// opens the hero selection and challenges the chosen gate with the stored formation; a reply with a
// battle goes to the replay scene while the console slides out. Closing returns to the inner city
// with the military office's ring open.
#include <string>

#include "battle/FightConsole.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Layout.h"

class FightWorldLayer : public FightConsole {
public:
    static constexpr int kWarType = 60;
    static constexpr int kGateCount = 15;
    static constexpr int kAttemptPrice = 10;  // gold
    enum ButtonTag { kChallenge = 101, kBuy = 102, kClear = 103, kQuit = 104, kSelect = 105 };
    static constexpr int kSelectionZOrder = 115;
    static constexpr const char* kGateSetting = "zztx_currgate";

    ENG_CREATE_FUNC(FightWorldLayer)
    ~FightWorldLayer() override;
    void onEnter() override;
    bool init() override;
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    void btnGateTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void getNumCallBack(eng::Node* node);
    void callBackByPopWin(eng::Node* node);

    bool getStatusServerCallBack(eng::VariantMap* reply);
    bool buyTimesServerCallBack(eng::VariantMap* reply);
    bool clearServerCallBack(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);

    // One silver per begun ten seconds, and one more on a whole multiple of ten.
    static int clearPrice(int seconds) { return seconds / 10 + 1; }
    // The gate button of that number (1 to 15), or nullptr.
    eng::ui::Button* gateButton(int gate) const;

    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Widget* gatePanel = nullptr;
    eng::ui::Layout* layer1 = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Text* txtTime = nullptr;
    eng::ui::Button* btnTime = nullptr;
    eng::ui::Button* btnSelect = nullptr;
    eng::ui::Button* btnCallenge = nullptr;
    eng::ui::Button* btnQuit = nullptr;
    eng::ui::Text* txtDesc = nullptr;
    int buyTimes = 0;
    int canBuyTimes = 0;
    int times = 0;
    int currentGate = 0;

    std::string getTypeName() const override { return "FightWorldLayer"; }
};
