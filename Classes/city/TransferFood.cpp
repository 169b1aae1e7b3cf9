/*
 * Lets the player pick an amount of food, by slider or by typing, and asks the server to move it
 * into the supply balance. The amount box is the one source of the amount: both inputs write to it
 * or correct it, and the send and the reply handling read it back. Local balances change only once
 * the server has accepted, after which the layer refreshes a food supply dialog that holds it and
 * closes. During the guide step a second slider in an overlay drives the same callbacks as the
 * layer's own controls.
 */
#include "city/TransferFood.h"

#include <new>

#include "city/MarketRules.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "march/FightSupply.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// Ownership passes to the autorelease pool only after init succeeds. On failure the object is
// deleted here and the caller gets nullptr; deleting a null layer does nothing.
TransferFood* TransferFood::create() {
    auto* layer = new (std::nothrow) TransferFood();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TransferFood::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/transfer_food.json");
    foodLabel = g_layoutChild<eng::ui::Text>(frame, "txtFood");
    // The layer passes itself as the box's delegate, which is how editBoxEditingDidEnd gets
    // called.
    amountBox = amount_entry::makeBox(frame, eng::Vec2(324, 487), eng::Size(215, 35), 10, this);
    amountBox->setName("amountBox");
    amountBox->setText("1");
    slider = g_layoutChild<eng::ui::Slider>(frame, "slider1");
    slider->addEventListenerSlider(this, sliderpercentchangedselector(TransferFood::sliderPercentChanged));
    supplyLabel = g_layoutChild<eng::ui::Text>(frame, "txtSupply");
    transferButton = g_layoutChild<eng::ui::Button>(frame, "btnTransfer");
    transferButton->addTouchEventListener(this, toucheventselector(TransferFood::btnEndTouchEvent));
    // Both labels show the balances as they stood when the layer was built. Nothing here updates
    // them later, since a successful transfer closes the layer.
    foodLabel->setString(std::to_string(UserInfo::getInstance()->food));
    supplyLabel->setString(std::to_string(UserInfo::getInstance()->supply));
    return true;
}

void TransferFood::onEnter() {
    BaseLayer::onEnter();
    // onEnter can run more than once for the same layer, so the tag check keeps a second guide
    // overlay from being stacked on the first.
    if (GuideStep::isAt("BDBG") && !getChildByTag(kGuideTag)) {
        slider->setVisible(false);
        GuideStep::showSlider(this, kGuideTag, kGuideSliderStep, this,
                              sliderpercentchangedselector(TransferFood::sliderPercentChanged), eng::Vec2(300, 590));
    }
}

// Serves both the layer's own slider and the guide's slider, so the percent is read from the
// sender and not from the member.
void TransferFood::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* s = dynamic_cast<eng::ui::Slider*>(sender);
    if (!s) return;
    // The single-precision share, never more than the food a float cannot hold exactly.
    amount_entry::show(amountBox, market_rules::singleShare(s->getPercent(), UserInfo::getInstance()->food));
    // In the guide, a drag up to 10 percent only updates the amount. From 11 on, the hidden slider
    // comes back with the same percent, the overlay goes, and the guide moves on to the transfer
    // button.
    if (s->getPercent() <= 10) return;
    slider->setVisible(true);
    slider->setPercent(s->getPercent());
    GuideStep::dismiss(this, kGuideTag);
    if (GuideStep::isAt("BDBG"))
        GuideStep::show(this, kGuideTag, kGuideTransferStep, this, toucheventselector(TransferFood::clipCallBack),
                        eng::Vec2(320, 255), "guide_to_bdbg3");
}

void TransferFood::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node && node->getTag() == kGuideTransferStep) btnEndTouchEvent(transferButton, type);
}

// Brings the slider in line with a typed amount. With 200 food, typing 50 sets 25 percent; with 3
// food, typing 1 gives 33.3, cut to 33. Typing 500 with 200 food sets 100 percent and rewrites the
// box to 200.
void TransferFood::editBoxEditingDidEnd(eng::ui::EditBox*) {
    const int food = UserInfo::getInstance()->food;
    const int amount = amount_entry::read(amountBox);
    if (amount <= food) {
        // The cast to float comes before the division, as an integer division would give 0 for
        // every amount below the whole stock. The test for food avoids dividing by zero.
        slider->setPercent(food > 0 ? static_cast<int>(static_cast<float>(amount) / static_cast<float>(food) * 100.0f)
                                    : 0);
    } else {
        slider->setPercent(100);
        amount_entry::show(amountBox, food);
    }
}

void TransferFood::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const int amount = amount_entry::read(amountBox);
    // Nothing or less than nothing is no transfer.
    if (amount > UserInfo::getInstance()->food || amount <= 0) {
        g_addPopBox(g_getText("number_err"), true);
        return;
    }
    eng::VariantMap p;
    p["food"] = amount;
    sendRequest("game_user.transfer_food", p, reply_selector(TransferFood::transferServerCallBack));
}

// The return value tells the request channel whether this reply was the awaited one. False leaves
// the handler pending; a refusal shown as a message still counts as answered, and then no balance
// is changed.
bool TransferFood::transferServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "game_user.transfer_food");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const int amount = amount_entry::read(amountBox);
    UserInfo* user = UserInfo::getInstance();
    user->supply = wideSum(user->supply, amount);
    user->resGetOrConsume(910, -amount);
    // A fixed cost per transfer, independent of the amount moved.
    user->resGetOrConsume(950, -100);
    g_addPopBox(g_formatString(g_getText("transfer_food_succ"), {amount}), true);
    // The parent is a FightSupply only when that dialog opened this layer; otherwise the cast
    // gives nullptr and nothing is refreshed. It is asked before the close, while the parent link
    // is still in place.
    if (auto* supply = dynamic_cast<FightSupply*>(getParent())) supply->refreshBalance();
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}
