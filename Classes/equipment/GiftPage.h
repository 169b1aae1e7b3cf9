#pragma once
// What the two pages of the gift window share: the item grid, the friend chooser fed by
// "buddy.listLessThan" (every friend seen while the page lives, first names kept), the chosen
// friend held by the window, the price question ("buddy.get_isPrice", answered as
// "buddy.isPrice"), and the gift reply ("buddy.send") that charges silver for "unit" 2 and gold
// otherwise. Each page supplies its items, its checks, its question and what a gift removes.
#include <map>
#include <string>

#include "core/ReplyHandler.h"
#include "equipment/ItemGrid.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

class GiveTab;

class GiftPage : public eng::Layer {
public:
    static constexpr int kChooserZOrder = 10000;
    static constexpr int kSilverUnit = 2;

    ~GiftPage() override;
    void onEnter() override;

    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    bool buddyListCallback(eng::VariantMap* reply);
    bool getPriceCallback(eng::VariantMap* reply);
    bool buddySendCallBack(eng::VariantMap* reply);
    void chooseBoxCallBack(eng::Node* node);

    // The gift window three levels up (content layout, layout root, window), or nullptr.
    GiveTab* findGiveTab() const;
    int chosenFriendId() const;
    std::string chosenFriendName() const;

    ItemGrid grid;
    eng::ui::ScrollView* scrollView1 = nullptr;
    eng::ui::Text* txtFriend = nullptr;
    eng::ui::Button* btnChoose = nullptr;
    eng::ui::Button* btnSend = nullptr;
    GiveTab* giveTab = nullptr;
    std::map<int, std::string> friendNames;

protected:
    explicit GiftPage(ItemGridMember style);
    // Loads "new/give_prop_equip.json" and finds what both pages use; buttons go to handler.
    eng::ui::Widget* setUpPage(int chooseTag, int sendTag, eng::ui::SEL_TouchEvent handler);
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
    void requestFriends();
    // Asks the price of giving num of goodsId (type 10 a prop, 20 a piece).
    void askPrice(int type, int goodsId, int num);
    void sendGift(int type, int goodsId, int num);
    // The price is known: the page asks its question.
    virtual void confirmGift(int price) = 0;
    // The server took the gift and its price is charged: the page takes the item out and rebuilds.
    virtual void giftDone() = 0;
    // Forgets what the selection showed after a page turn cleared it.
    virtual void selectionCleared() {}
};
