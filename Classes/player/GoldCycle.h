#pragma once
// Gold recycling, tab 3 of the settings window. The page shows the pool of recycled gold that the
// server keeps ("equipment_product.recycle_gold"); the player takes an amount of it into the purse
// ("game_user.get_recycle_gold"), chosen with the slider or typed, and lists and claims rebates
// ("user_pro.rebate_gold", "user_pro.get_rebate_gold"), which add to the pool. In the development
// build the rebate button offers the channel-code switch to the developer account and on the
// four test channels instead.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace goldcycle {

// The amount a slider position stands for: percent / 100 * pool in single precision, truncated.
int amountForPercent(int percent, int pool);
// The slider position of a typed amount: amount * 100 / pool in whole numbers, 0 for an empty pool.
int percentForAmount(int amount, int pool);
// The leading decimal number of a text (white space and a sign allowed before it); 0 without one.
int leadingInt(const std::string& text);

// The code a channel-switch code turns into, and whether the stored web account goes with it;
// nullptr for a code that switches nothing.
struct CodeSwitch {
    const char* from;
    const char* to;
    bool clearsAccount;
};
const CodeSwitch* codeSwitchFor(const std::string& code);

} // namespace goldcycle

class GoldCycle : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum Tag { kTakeTag = 0, kRebateTag = 1 };
    static constexpr int kMaxAmountChars = 5;
    static constexpr int kGoldResource = 960;

    static GoldCycle* create();
    ~GoldCycle() override;
    void onEnter() override;
    bool init() override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    bool cycleGoldCallBack(eng::VariantMap* reply);
    void sliderUpPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool getCycleGoldCallBack(eng::VariantMap* reply);
    bool getRebateListCallBack(eng::VariantMap* reply);
    void buttonGetCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool getRebateCallBack(eng::VariantMap* reply);
    void switchServerCallBack(eng::Node* node);

    // Whether the rebate button opens the code switch: the developer account, or a test channel.
    // Always false outside the development build.
    static bool offersCodeSwitch();

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::Text* poolLabel = nullptr;
    eng::ui::Slider* slider = nullptr;
    eng::ui::Button* takeButton = nullptr;
    eng::ui::Button* rebateButton = nullptr;
    eng::ui::ListView* rebateList = nullptr;
    eng::ui::EditBox* amountField = nullptr;
    int pool = 0;
    // The amount of the take on its way: the reply moves this much, whatever the field says by then.
    int takeSent = 0;

    std::string getTypeName() const override { return "GoldCycle"; }

private:
    void showPool();
    void sendRebateList();
};
