#pragma once
// The prop page of the gift window: every owned prop stack in the item grid, the selected prop's
// description, and a count box (at most 5 digits, "1" at first). A gift of count props needs a
// selected cell, a chosen friend, a count of at least 1 and no more than the stack holds; the
// server's price is asked and confirmed, and the gift takes the props out of the stack.
#include <string>

#include "equipment/GiftPage.h"
#include "platform/ui/EditBox.h"

struct UserPro;

class PropGive : public GiftPage, public eng::ui::EditBoxDelegate {
public:
    enum Tag { kCountBox = 103, kChoose = 104, kSend = 105 };

    ENG_CREATE_FUNC(PropGive)
    ~PropGive() override;
    void onEnter() override;
    bool init() override;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void showProp();
    static eng::ui::Widget* getPicWithTwoLine(const UserPro* stack, int x, int y);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void giveProp(eng::Node* node);

    eng::ui::Text* txtExplan = nullptr;
    eng::ui::EditBox* countBox = nullptr;
    int selectedPropId = 0;
    int giveCount = 0;

    std::string getTypeName() const override { return "PropGive"; }

protected:
    PropGive();
    void confirmGift(int price) override;
    void giftDone() override;
};
