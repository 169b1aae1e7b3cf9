#pragma once
// The campaign console (war type 10) over the replay scene: 45 gates in three levels of fifteen,
// the challenges left, today's purchases (80 then 120 gold, two a day on the UTC+8 clock) and the
// cool-down ("yellow.status"). It buys a challenge, clears the cool-down, cycles the level while no
// campaign runs, opens the hero selection, starts or continues the campaign with the stored
// formation and quits it; a challenge reply with a battle goes to the replay scene while the console
// slides out. It runs the guide steps "HJLZ" and "XSDL" and leaves for the inner city.
#include <string>

#include "battle/FightConsole.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"

class YellowLayer : public FightConsole {
public:
    static constexpr int kWarType = 10;
    static constexpr int kGatesPerLevel = 15;
    static constexpr int kFirstPrice = 80, kSecondPrice = 120;  // gold
    static constexpr int kPurchasesPerDay = 2;
    enum ButtonTag { kLevel = 100, kContinue = 101, kBuy = 102, kClear = 103, kQuit = 104, kClose = 105, kSelect = 106 };
    static constexpr int kGuideTag = 107;
    static constexpr const char* kLevelSetting = "server%d_yellow_gate";

    ENG_CREATE_FUNC(YellowLayer)
    ~YellowLayer() override;
    bool init() override;
    void onEnter() override;
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void callBackByPopWin(eng::Node* node);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    bool getStatusServerCallBack(eng::VariantMap* reply);
    bool buyTimesServerCallBack(eng::VariantMap* reply);
    bool clearServerCallBack(eng::VariantMap* reply);
    bool quitServerCallBack(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);

    void initTimerOnce(float dt);
    void showGateSataus(int gate);
    // Whether two server times fall on one day of the UTC+8 clock; the first is taken 10 s later.
    static bool dateIsSameDay(int first, int second);
    // The level (10, 20, 30) of a running gate.
    static int levelOfGate(int gate) { return gate <= 15 ? 10 : gate <= 30 ? 20 : 30; }
    // The chosen level, as the level button's local z-order holds it.
    int level() const;
    // The gate marker i (1 to 15), or nullptr.
    eng::ui::Widget* marker(int i) const;

    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Layout* layer1 = nullptr;
    eng::ui::Button* btnLevel = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Text* txtTime = nullptr;
    eng::ui::Button* btnTime = nullptr;
    eng::ui::Button* btnSelect = nullptr;
    eng::ui::Button* btnContinue = nullptr;
    eng::ui::Button* btnQuit = nullptr;
    eng::ui::Button* btnClose = nullptr;
    int buyPrice = 0;
    int buyTime = 0;
    int buyTimes = 0;
    int times = 0;
    int gate = 0;

    std::string getTypeName() const override { return "YellowLayer"; }

private:
    void setLevel(int level);
    void challenge(int gate);
    eng::ui::Widget* gatePanel_ = nullptr;
};
