#pragma once
// The resource overview: silver and gold, and for food, iron, wood, copper and recruits the stock,
// the output and the running 30 % boost with its remaining time. It exchanges gold for silver and
// uses (or buys) the five boost props. Opened from the main menu's head bar (tag 55555) or the guide
// menu, as a child of the main menu; it asks "game_user.resource" each time it opens and writes the
// answer into the profile and the head bar. A station of the guide step "JZJZ" between two steps
// of the manor's guide. Every number here is written in full digits.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

struct PropertyUsed;

class ResourceLayer : public BaseLayer {
public:
    static constexpr int kChangeTag = 1000;
    static constexpr int kPayTag = 1001;
    static constexpr int kRowCount = 6;
    // Every overlay of this screen, on the main menu or on the screen.
    static constexpr int kGuideTag = 1002;
    static constexpr int kGuideWelcomeStep = 1004;
    static constexpr int kGuideFoodStep = 60;
    static constexpr int kGuideCloseStep = 1003;
    static constexpr int kFoodProp = 60;

    ENG_CREATE_FUNC(ResourceLayer)
    bool init() override;

    // Rows 1 to 5: the resource's prop id (the use button's tag), its stock and output and its boost.
    struct BoostRow {
        int propId;
        int total;
        int output;
        const PropertyUsed* boost;
    };
    BoostRow boostRow(int row) const;

    void showInfo();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void exchangeNumCallBack(eng::Node* node);
    void getNumCallBack15(eng::Node* node);
    void mallBuyPopCallBack(eng::Node* node);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool resourceServerCallBack(eng::VariantMap* reply);
    bool exchangeServerCallBack(eng::VariantMap* reply);
    bool usePropCallBack(eng::VariantMap* reply);

    eng::ui::ListView* listView = nullptr;
    eng::ui::Widget* rows[kRowCount] = {};
    eng::ui::Text* silverText = nullptr;
    eng::ui::Text* goldText = nullptr;
    eng::ui::Button* changeButton = nullptr;
    eng::ui::Button* payButton = nullptr;
    int recruitStock = 0;
    int recruitOutput = 0;
    int selectedPropId = 0;
    int useNumber = 0;
    // The prop of the use request under way: another use button may be tapped before its reply.
    int usedPropId = 0;
    int exchangeRate = 10;
    int goldToExchange = 0;

    std::string getTypeName() const override { return "ResourceLayer"; }

private:
    void showFoodStep();
};
