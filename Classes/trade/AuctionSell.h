#pragma once
// The auction window's third tab, the player's own listings ("user_trade.my_list", asked for on the
// page's first frame): each with its item, end, quantity and price, how many of the five places are
// taken and free, and the fee rate the window keeps for the selling dialog. A listing can be taken
// back after a question ("user_trade.get_back", then the list again) or offered again through the
// selling dialog; the put-up button opens the item chooser.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

class AuctionTab;

class AuctionSell : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPlaces = 5;
    static constexpr int kPutInTag = 0;
    static constexpr int kGetBackTag = 1;
    static constexpr int kResaleTag = 2;

    ENG_CREATE_FUNC(AuctionSell)
    ~AuctionSell() override;
    bool init() override;
    void onEnter() override { eng::Layer::onEnter(); }
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void initTimerOnce(float dt);
    bool myListCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureGet(eng::Node* sender);
    bool getBackCallBack(eng::VariantMap* reply);
    std::string getTypeName() const override { return "AuctionSell"; }

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtNow = nullptr;
    eng::ui::Text* txtRest = nullptr;
    eng::ui::Button* btnPutin = nullptr;

private:
    void fillRow(eng::ui::Widget* row, const eng::VariantMap& entry);
    // The layout's first row, taken once, so no copy carries another listing's picture.
    eng::RefPtr<eng::ui::Widget> rowModel_;
};
