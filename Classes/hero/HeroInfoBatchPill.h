#pragma once
// The batch pill pop-up of the troops page: how many of each of the fifteen pills (five kinds in
// three grades) the player owns, a buy button on each (the shared buy dialog), at most one tick per
// kind, and the button that uses every ticked pill on the hero in one request
// ("user_pro.use_sw_batch"). On success the pills go into the hero's timed-prop slots and leave the
// owned props, the window's troops page is rebuilt and the pop-up closes.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroInfoBatchPill : public BaseLayer {
public:
    static constexpr int kUseTag = 10001;
    static constexpr int kTickTag = 10000;

    // One pill kind: the widget name stem, the grade-1 prop id.
    struct PillKind {
        const char* stem;
        int firstId;
    };
    // In the order of "pro_ids": morale, experience, life, defence, attack.
    static const PillKind kKinds[5];
    // The kind index (into kKinds) of a pill id, -1 for any other id.
    static int kindOf(int propId);

    static HeroInfoBatchPill* create(int heroId);
    ~HeroInfoBatchPill() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int heroId);

    void showPillsInfo();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnBuyEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void mallBuyPopCallBack(eng::Node* sender);
    bool useServerCallBack(eng::VariantMap* reply);

    // The ticked pills joined by ",", in kKinds order.
    std::string proIds() const;
    eng::ui::Button* pillButton(int propId) const;
    eng::ui::Text* countText(int propId) const;

    int heroId = 0;
    int lastPill = 0;
    int selections[5] = {};  // by kKinds index: the ticked pill's id, 0 for none
    eng::ui::Widget* frame = nullptr;
    eng::ui::Widget* pillPanel = nullptr;
    eng::ui::Button* useButton = nullptr;

    std::string getTypeName() const override { return "HeroInfoBatchPill"; }

private:
    void openBuy(int propId);
};
