#pragma once
// The equipment page of the gift window: the owned, unworn, identified pieces in the item grid
// (bound ones too; the server decides), the selected piece's detail lines, and the gift of one
// piece to the window's chosen friend. The selection survives page turns.
#include <string>

#include "equipment/GiftPage.h"

struct EquipmentProduct;

class EquipGive : public GiftPage {
public:
    enum Tag { kChoose = 1, kSend = 2 };
    static constexpr int kPieceType = 20;

    ENG_CREATE_FUNC(EquipGive)
    ~EquipGive() override;
    void onEnter() override;
    bool init() override;

    void showEquipmentInfo();
    static eng::ui::Widget* getPicWithTwoLine(const EquipmentProduct* piece, int x, int y);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void giveEquip(eng::Node* node);

    eng::ui::Widget* txtExplan = nullptr;  // holds the detail lines

    std::string getTypeName() const override { return "EquipGive"; }

protected:
    EquipGive();
    void confirmGift(int price) override;
    void giftDone() override;

private:
    int selectedPieceId() const;
    std::string selectedName() const;
};
