#pragma once
// Push settings and gift codes, tab 2 of the settings window. The page asks "push.get_push" when it
// opens and shows the server's push settings (master switch, army-group and private mail notices,
// the attack warning with its threshold, a daily window of whole hours); when the page goes it sends
// "push.set_push" once, and only when the player changed something after the settings arrived.
// A typed gift code goes with "activity.channel_gift"; its rewards are credited and summed up.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"

namespace pushset {

// An hour of the chooser as the time buttons show it: "07:00", "15:00".
std::string hourText(int hour);
// The threshold of chooser key 1 to 4; 0 for any other key.
int thresholdOf(int key);

// What the server holds, as last received or sent.
struct Settings {
    bool flags[4] = {false, false, false, false};  // receive, army-group mail, private mail, warning
    int threshold = 1;
    std::string begin;
    std::string end;
};

} // namespace pushset

class PushSet : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum Tag { kThresholdTag = 1, kBeginTag = 2, kEndTag = 3, kMasterTag = 10, kArmyTag = 11, kPersonTag = 12,
               kGiftTag = 13 };
    static constexpr int kChooserZOrder = 10000;
    static constexpr int kMaxCode = 50;

    static PushSet* create();
    ~PushSet() override;
    void onEnter() override;
    bool init() override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    bool pushInfoCallBack(eng::VariantMap* reply);
    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseBeginTimeCallBack(eng::Node* chosen);
    void chooseEndTimeCallBack(eng::Node* chosen);
    void chooseAttackCallBack(eng::Node* chosen);
    bool channelGiftCallBack(eng::VariantMap* reply);

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::CheckBox* boxes[4] = {nullptr, nullptr, nullptr, nullptr};  // master, army, person, attack
    eng::ui::Button* beginButton = nullptr;
    eng::ui::Button* endButton = nullptr;
    eng::ui::Button* thresholdButton = nullptr;
    eng::ui::Button* giftButton = nullptr;
    eng::ui::EditBox* codeField = nullptr;

    pushset::Settings remembered;
    int chosenThreshold = 1;
    // The settings have arrived: only then can the page tell what the player changed.
    bool settingsArrived = false;

    std::string getTypeName() const override { return "PushSet"; }

private:
    void openChooser(const std::string& titleKey, const std::map<int, std::string>& items, int initialKey,
                     eng::SEL_CallFuncN callback);
};
