#pragma once
// The mall's skill shop (its third tab): skill books for soul points, eight to a page. The player
// selects an offer, reads its description and buys it with "user_swordman.buy_skill"; a bought skill
// is one more piece of that prop. A page turn drops the selection.
#include <string>
#include <vector>

#include "equipment/ItemGrid.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

class MallSkill : public eng::Layer {
public:
    static constexpr int kBuyTag = 1;
    static constexpr int kPriceTag = 2;

    // One row of "skill_array"; a missing key reads 0.
    struct Offer {
        int propId = 0;
        int price = 0;
    };

    ENG_CREATE_FUNC(MallSkill)
    MallSkill();
    bool init() override;

    bool skillListCallBack(eng::VariantMap* reply);
    bool mallBuyCallBack(eng::VariantMap* reply);
    // The skill picture of an offer at (x, y), 80 wide; nullptr for a prop the catalogue lacks.
    static eng::ui::Widget* getPicWithTwoLine(const Offer& row, int x, int y);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    // The offer cells select; the buy button (tag 1) buys the selection.
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    ItemGrid grid;
    std::vector<Offer> offers;
    eng::ui::Text* txtSoul = nullptr;
    eng::ui::Text* txtExplan = nullptr;
    eng::ui::Button* btnBuy = nullptr;

    std::string getTypeName() const override { return "MallSkill"; }

private:
    void buy();
    // The offer of the selected cell, nullptr when none.
    const Offer* selectedOffer() const;
    // The offer being bought (its price is taken on success).
    Offer pending_;
};
