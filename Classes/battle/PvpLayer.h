#pragma once
// The arena console (war type 30) over the replay scene: attempts left, cool-down, ranking,
// victories and reward, a strip of opponents and the system and personal logs ("compete.status").
// It sells one attempt at a time, clears the cool-down for gold, opens the hero selection, the
// ranking and an opponent's heroes, and challenges an opponent: a reply with a battle goes to the
// replay scene while the console slides out; one without asks for the status again. Closing the
// console leaves the arena for the world map.
#include <string>

#include "battle/FightConsole.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScrollView.h"

class PvpLayer : public FightConsole {
public:
    enum ButtonTag { kChoose = 100, kRanking = 101, kBuy = 102, kClear = 103 };
    static constexpr int kChallengeTagBase = 100000;
    static constexpr int kStripZOrder = 100;
    static constexpr float kStripWidth = 440, kStripHeight = 165, kHeadPitch = 120;

    ENG_CREATE_FUNC(PvpLayer)
    ~PvpLayer() override;
    void onEnter() override;
    bool init() override;
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;

    void showOppScrollView(const eng::VariantList& opponents);
    void showlogInListView(const eng::VariantMap& logs);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void headChallengeTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void callBackByPopWin(eng::Node* node);
    void messageCallBack(eng::Node* node);

    bool getStatusServerCallBack(eng::VariantMap* reply);
    bool buyTimesServerCallBack(eng::VariantMap* reply);
    bool clearServerCallBack(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);

    // Clearing costs one gold per begun minute, and one more on a whole minute.
    static int clearPrice(int seconds) { return seconds / 60 + 1; }
    // The nth attempt bought costs 2n gold; a count from the server stops the price at the end of the range.
    int nextAttemptPrice() const;

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Button* btnAdd = nullptr;
    eng::ui::Text* txtCold = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Text* txtRanking = nullptr;
    eng::ui::Text* txtVictory = nullptr;
    eng::ui::Text* txtSlive = nullptr;
    eng::ui::Button* btnChoose = nullptr;
    eng::ui::Button* btnRanking = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::ListView* listView2 = nullptr;
    eng::ui::ScrollView* oppStrip = nullptr;
    int boughtTimes = 0;
    int times = 0;

    std::string getTypeName() const override { return "PvpLayer"; }

private:
    void askStatus();
};
