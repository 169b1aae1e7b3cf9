#pragma once
// The training hall, opened from the palace's ring and the main menu's side bar (tag 127): one row
// per hero of the player with its training state as "train_swordman.list" last reported it. The
// player ticks heroes and starts a training for the idle ones of level 59 or lower (the training
// start screen), stops their training ("train_swordman.stop_train") or collects what they earned
// ("train_swordman.get_exp"); both replies rebuild the list and ask for it again.
//
// The rows' heroes and statuses are kept here by row, so the choices never read them back from the
// texts.
#include <string>
#include <unordered_map>
#include <vector>

#include "country/PagedList.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class HeroTrain : public BaseLayer {
public:
    static constexpr int kTrainTag = 0;
    static constexpr int kStopTag = 1;
    static constexpr int kGetTag = 2;
    static constexpr int kStartZOrder = 2000;
    static constexpr int kTag = 127;  // under which both openers add the hall to the running scene

    ENG_CREATE_FUNC(HeroTrain)
    bool init() override;
    void onEnter() override;

    // Rebuilds the rows from the cached heroes, all idle, and asks for the list on the next frame.
    void showSwordmanList();
    void initTimerOnce(float elapsed);
    bool swordmanListCallBack(eng::VariantMap* reply);
    void selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnTrainTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void stopTrain(eng::Node* sender);
    bool getExpCallBack(eng::VariantMap* reply);
    bool stopTrainCallBack(eng::VariantMap* reply);

    // The ticked rows' heroes that may start a training: idle and of level 59 or lower.
    std::vector<int> trainableIds() const;

    eng::ui::Widget* frame = nullptr;
    eng::ui::ListView* listView = nullptr;
    eng::ui::CheckBox* selectAll = nullptr;
    eng::ui::Button* trainButton = nullptr;
    eng::ui::Button* stopButton = nullptr;
    eng::ui::Button* getButton = nullptr;
    TemplateRows rows;
    std::string chosenIds;  // the ticked rows' ids joined by ",", rebuilt on every button press

    // One entry per row, in list order.
    std::vector<int> heroIds;
    std::vector<int> statuses;

    std::string getTypeName() const override { return "HeroTrain"; }

private:
    void rebuildChosenIds();
    bool refreshAfter(const eng::VariantMap* reply, const std::string& cmd);
    std::unordered_map<int, size_t> rowOfHero_;
};
