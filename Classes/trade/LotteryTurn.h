#pragma once
// The lottery wheel, opened from the main menu's side bar (button 23, on the main menu at z-order
// 2000). Twelve prizes sit around a wheel face; the player pays a turn with one prop 415, 20 gold or
// 50 silver (three check boxes, one always selected) and holds the start button to charge the power
// bar. Releasing after more than 20 charging runs sends "activity.lucky_play"; the server draws the
// slot, the pointer turns to it in 15 s and the rewards are applied when it stops. "activity.lucky_awards"
// fills the wheel when the window opens; the chances button sends "help.help_detail" (id 5).
//
// The controls follow the window's state: idle (all usable), charging (start button held), waiting
// (request sent: start and close buttons hidden, boxes and chances button locked) and turning. Only
// idle lets the player close the window; every path out of waiting and turning brings the controls
// back: the play reply, or the request channel's 20 s sweep when the play goes unanswered. Another
// reply taking the waiting overlay away ends no wait.
#include <array>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// The power bar's percent after `count` charging runs: nothing shown below 21, then count / 3.
int g_lotteryBarPercent(int count);
// The clockwise angle of a turn that stops on slot result - 1 from the pointer's rotation now,
// with at least holdCount / 10 + 1 full turns.
int g_lotteryTurnAngle(int result, float rotation, int holdCount);

class LotteryTurn : public BaseLayer {
public:
    enum class State { IDLE, CHARGING, WAITING, TURNING };

    static constexpr int kStartTag = 0;
    static constexpr int kBeanTag = 1;
    static constexpr int kGoldTag = 2;
    static constexpr int kSilverTag = 3;
    static constexpr int kChancesTag = 4;
    static constexpr int kSlots = 12;
    static constexpr int kMaxHold = 300;
    static constexpr int kMinHold = 21;
    static constexpr int kBeanPropId = 415;
    static constexpr int kPointerZ = 2000;
    static constexpr int kChancesZ = 150;
    static constexpr float kTurnSeconds = 15.f;

    // One way of paying a turn.
    struct Payment {
        int boxTag;
        float x;  // box; icon at x + 60, price text at x + 100, all at H - 120
        const char* icon;
        int consume;   // sent with "activity.lucky_play"
        int resource;  // taken locally; 0: one prop 415
        int amount;
        int firstEntry;  // of the prize list
    };
    static const std::array<Payment, 3>& payments();
    static const std::array<eng::Vec2, kSlots>& slotPositionTable();

    ENG_CREATE_FUNC(LotteryTurn)
    LotteryTurn();
    ~LotteryTurn() override;
    bool init() override;
    void onEnter() override;

    bool luckyAwardsCallBack(eng::VariantMap* reply);
    // Draws the prize set of the chosen payment on the wheel face.
    void showGifts();
    void selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    // The start button (tag 0) and the chances button (tag 4).
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // One charging run while the start button is held.
    void timeStart(float dt);
    bool luckyPlayCallBack(eng::VariantMap* reply);
    void onTurnEnd();
    bool probaCallBack(eng::VariantMap* reply);

    State state() const { return state_; }
    const Payment& selectedPayment() const;
    // The picture of a prize entry; "" for a kind without one.
    static std::string prizePicture(const eng::VariantMap& entry);

    eng::ui::Button* startButton = nullptr;
    eng::ui::ImageView* imageBg = nullptr;
    eng::Sprite* pointer = nullptr;
    eng::ui::Slider* powerBar = nullptr;
    std::array<eng::Sprite*, kSlots> prizePictures{};
    eng::ui::CheckBox* beanBox = nullptr;
    eng::ui::Text* beanCount = nullptr;
    eng::ui::CheckBox* goldBox = nullptr;
    eng::ui::CheckBox* silverBox = nullptr;
    eng::Sprite* wheelFace = nullptr;
    eng::ui::Button* chancesButton = nullptr;
    int holdCounter = 0;
    std::array<eng::Vec2, kSlots> slotPositions{};
    eng::VariantList prizeList;
    eng::VariantMap lastPlay;

    std::string getTypeName() const override { return "LotteryTurn"; }

private:
    void enterState(State s);
    void stopCharging();
    // While waiting: the play request swept unanswered ends the wait.
    void watchWaiting(float dt);
    void takePrice();
    void showBeanCount(int count);
    eng::ui::CheckBox* box(int tag) const;

    State state_ = State::IDLE;
    // Server clock when the play was sent.
    long long playSentAt_ = 0;
    // Play requests sent whose replies have not come: a swept play's reply may still be on its way,
    // ahead of the next play's.
    int playsUnanswered_ = 0;
    // This wait let a reply go as an earlier play's.
    bool tookLateReply_ = false;
};
