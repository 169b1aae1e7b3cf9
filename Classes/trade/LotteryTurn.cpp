/*
 * Runs a prize wheel whose spin length depends on how long the start button is held. A play moves
 * through the states IDLE, CHARGING, WAITING and TURNING, and enterState switches the controls to
 * match; a short press, a cancel, a refusal or an unanswered request leads back to IDLE. The
 * selected payment box decides both the price and which part of the prize list is drawn. The price
 * is taken when the server accepts the play, while the rewards are credited only after the pointer
 * stops. Unanswered plays are counted so that a late reply is not mistaken for the current one.
 */
#include "trade/LotteryTurn.h"

#include "core/BaseListener.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "ui/PopupFunctions.h"
#include "ui/ViewInfo.h"
#include "ui/WaitingLayer.h"

namespace {

constexpr int kSilverId = 950;
constexpr int kGoldId = 960;
// The type codes of a prize entry; prizePicture picks the picture by them.
constexpr int kTypeProp = 10;
constexpr int kTypeEquipment = 20;
constexpr int kTypeResource = 30;
constexpr float kPrizeWidth = 50.f;
const eng::Color4B kIntroColour(250, 226, 182, 255);
const eng::Color4B kQuantityColour(255, 0, 0, 255);

int ownedBeans() {
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(LotteryTurn::kBeanPropId);
    return stack ? stack->count : 0;
}

} // namespace

// Whole-number division: 100 ticks give 33 percent and 300 give 100. Below kMinHold the bar stays
// empty.
int g_lotteryBarPercent(int count) { return count >= LotteryTurn::kMinHold ? count / 3 : 0; }

// Returns how far to turn on from the current rotation, in steps of 30 degrees. The first term
// corrects for where the pointer stands, the second adds full turns for the hold. From rotation 0,
// result 3 and 45 ticks give 30 × 13 + 360 × 5 = 2190, which ends at 30 degrees. From 2190 q is 1,
// so drawing 3 again ends at 30 degrees once more. With a result of at least 1 and a rotation not
// below 0, the first term cannot go negative, so the pointer makes at least one full turn.
int g_lotteryTurnAngle(int result, float rotation, int holdCount) {
    const int r = static_cast<int>(rotation);
    const int q = (r % 360) / 30;
    return 30 * (result - q + 10) + 360 * (holdCount / 10 + 1);
}

// Bean and gold plays both show the prize list from entry 0, silver plays from entry kSlots. A
// resource of 0 marks the bean, which is paid from the bag instead of the player's resources. The
// order matters too: selectedPayment takes the first selected box and falls back to the last row.
const std::array<LotteryTurn::Payment, 3>& LotteryTurn::payments() {
    static const std::array<Payment, 3> table = {{
        {kBeanTag, 90, "new/menu/lotteryturn/bean.png", 3, 0, 1, 0},
        {kGoldTag, 270, "new/public/goldnull.png", 2, kGoldId, 20, 0},
        {kSilverTag, 450, "new/public/silvernull.png", 1, kSilverId, 50, kSlots},
    }};
    return table;
}

// Positions inside the wheel picture. Index 0 belongs to the server's result 1.
const std::array<eng::Vec2, LotteryTurn::kSlots>& LotteryTurn::slotPositionTable() {
    static const std::array<eng::Vec2, kSlots> table = {{
        {150, 355}, {227, 379}, {302, 354}, {357, 298}, {384, 222}, {369, 145},
        {302, 89}, {228, 69}, {153, 99}, {98, 153}, {73, 227}, {99, 298},
    }};
    return table;
}

LotteryTurn::LotteryTurn() : slotPositions(slotPositionTable()) {}

LotteryTurn::~LotteryTurn() = default;

bool LotteryTurn::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/public_bg.json");
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    // Everything below is placed on imageBg, so a layout of another kind gets a substitute at the
    // same position, with the close button moved to it.
    if (!imageBg) {
        eng::log("lottery: \"imageBg\" is not an image, an empty one stands in");
        imageBg = eng::ui::ImageView::create();
        imageBg->setName("imageBg");
        imageBg->setPosition(frame->getPosition());
        frame->getParent()->addChild(imageBg);
        moveCloseItemByFrame(imageBg, 50, 50);
    }
    const eng::Size size = imageBg->getContentSize();
    const eng::Vec2 centre(size.width / 2, size.height / 2);

    auto* title = eng::Sprite::create("new/menu/other/lotteryturn.png");
    title->setPosition(size.width / 2, size.height - 25);
    imageBg->addChild(title);

    wheelFace = eng::Sprite::create("new/menu/lotteryturn/lottery_bg.png");
    wheelFace->setName("wheelFace");
    wheelFace->setPosition(centre);
    imageBg->addChild(wheelFace);

    pointer = eng::Sprite::create("new/menu/lotteryturn/lottery_turn1.png");
    pointer->setName("pointer");
    pointer->setPosition(centre);
    imageBg->addChild(pointer, kPointerZ);

    startButton = eng::ui::Button::create("new/menu/lotteryturn/lottery_start.png");
    startButton->setName("startButton");
    startButton->setPressedActionEnabled(true);
    startButton->setTag(kStartTag);
    startButton->addTouchEventListener(this, toucheventselector(LotteryTurn::btnEndTouchEvent));
    startButton->setPosition(centre);
    // One step above the pointer, so the pointer's picture does not cover the button.
    imageBg->addChild(startButton, kPointerZ + 1);

    powerBar = eng::ui::Slider::create();
    powerBar->setName("powerBar");
    powerBar->loadBarTexture("new/menu/lotteryturn/lotterySlider.png");
    powerBar->loadProgressBarTexture("new/menu/lotteryturn/lotteryProgress.png");
    // The slider only displays the charge; the player cannot drag it.
    powerBar->setTouchEnabled(false);
    powerBar->setPosition(eng::Vec2(size.width / 2, 130));
    powerBar->setPercent(0);
    imageBg->addChild(powerBar);

    auto* intro = eng::ui::Text::create(g_getText("lottery_introduce"), "", 24);
    intro->setName("introText");
    intro->setTextColor(kIntroColour);
    intro->setPosition(eng::Vec2(size.width / 2, 85));
    imageBg->addChild(intro);

    const float row = size.height - 120;
    eng::ui::Text* lastPrice = nullptr;
    for (const Payment& p : payments()) {
        auto* check = eng::ui::CheckBox::create("new/gui/selected01.png", "new/gui/selected02.png",
                                                "new/gui/selected02.png", "new/gui/selected01.png",
                                                "new/gui/selected01.png");
        check->setTag(p.boxTag);
        check->setPosition(eng::Vec2(p.x, row));
        check->addEventListenerCheckBox(this, checkboxselectedeventselector(LotteryTurn::selectEventCallBack));
        imageBg->addChild(check);
        auto* icon = eng::Sprite::create(p.icon);
        icon->setPosition(p.x + 60, row);
        imageBg->addChild(icon);
        // The bean's text starts empty and is filled by showBeanCount once the stack has been
        // looked up.
        auto* price = eng::ui::Text::create(p.resource ? std::to_string(p.amount) : "", "", 20);
        price->setPosition(eng::Vec2(p.x + 100, row));
        imageBg->addChild(price);
        lastPrice = price;
        if (p.boxTag == kBeanTag) {
            check->setName("beanBox");
            price->setName("beanCount");
            beanBox = check;
            beanCount = price;
        } else if (p.boxTag == kGoldTag) {
            check->setName("goldBox");
            goldBox = check;
        } else {
            check->setName("silverBox");
            silverBox = check;
        }
    }
    // A player with a bean stack starts on the bean box, others on the gold box, so one box is
    // selected before any prize is drawn.
    const int beans = ownedBeans();
    showBeanCount(beans);
    (DataCacheManager::getInstance()->getUserPropertyByProId(kBeanPropId) ? beanBox : goldBox)->setSelected(true);

    chancesButton = g_createCustomButton(g_getText("probability"), 2);
    chancesButton->setName("chancesButton");
    chancesButton->setTitleFontSize(25);
    chancesButton->addTouchEventListener(this, toucheventselector(LotteryTurn::btnEndTouchEvent));
    // Placed from the last price in the table, silver: x is 450 + 100 - 50 = 500, and y is 70
    // below the row.
    chancesButton->setPosition(lastPrice->getPosition() + eng::Vec2(-50, -70));
    imageBg->addChild(chancesButton, 10, kChancesTag);

    // Sent last because the reply draws the wheel, which reads the selected box.
    sendRequest("activity.lucky_awards", {}, reply_selector(LotteryTurn::luckyAwardsCallBack));
    return true;
}

void LotteryTurn::onEnter() { BaseLayer::onEnter(); }

eng::ui::CheckBox* LotteryTurn::box(int tag) const {
    return tag == kBeanTag ? beanBox : tag == kGoldTag ? goldBox : silverBox;
}

// Relies on exactly one box being selected, which selectEventCallBack maintains.
const LotteryTurn::Payment& LotteryTurn::selectedPayment() const {
    for (const Payment& p : payments())
        if (box(p.boxTag)->isSelected()) return p;
    return payments()[2];
}

// Shows the price of one bean against the number owned, such as "1/12".
void LotteryTurn::showBeanCount(int count) { beanCount->setString("1/" + std::to_string(count)); }

// State changes go through here so that the controls and the waiting check cannot drift from
// state_. The boxes are locked from release until the turn ends, so the payment sent with the play
// is the one takePrice charges. Hiding the close button keeps the player from using it before
// onTurnEnd has credited the rewards.
void LotteryTurn::enterState(State s) {
    state_ = s;
    // Charging keeps the idle controls; waiting and turning hide or lock them.
    const bool usable = s == State::IDLE || s == State::CHARGING;
    startButton->setVisible(usable);
    if (closeButton) closeButton->setVisible(usable);
    for (const Payment& p : payments()) box(p.boxTag)->setTouchEnabled(usable);
    // Its request would take the one reply slot from the play.
    chancesButton->setTouchEnabled(s != State::WAITING);
    if (s == State::WAITING)
        schedule(schedule_selector(LotteryTurn::watchWaiting), 0);
    else
        unschedule(schedule_selector(LotteryTurn::watchWaiting));
}

// Ends a wait whose reply never came. Two things must hold: more than kSweepSeconds have passed
// since sending, and no waiting overlay is left on the scene. playsUnanswered_ normally keeps its
// count here, so the missing reply is still recognised if it turns up during a later play.
void LotteryTurn::watchWaiting(float) {
    if (state_ != State::WAITING) return;
    // Any reply reaching the pending slot removes the overlay; only the sweep's 20 s end the wait.
    if (static_cast<long long>(g_serverTime_sec) - playSentAt_ <= WaitingLayer::kSweepSeconds) return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && scene->getChildByTag(kWaitingLayerTag)) return;
    eng::log("lottery: the play request went unanswered, back to idle");
    // A wait swept after letting a reply go: that reply may have been its own, the earlier one lost.
    // Owing nothing then keeps a lost reply from eating every later play's.
    if (tookLateReply_) playsUnanswered_ = 0;
    powerBar->setPercent(1);
    enterState(State::IDLE);
}

// Leaves holdCounter alone, as the number of full turns is worked out from it when the reply
// arrives.
void LotteryTurn::stopCharging() { unschedule(schedule_selector(LotteryTurn::timeStart)); }

bool LotteryTurn::luckyAwardsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "activity.lucky_awards");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const eng::Variant* list = eng::vfind(*params, "giftArray");
    // A reply without the list is still used up, and the wheel stays as it was.
    if (!list || list->getType() != eng::Variant::Type::VECTOR) {
        eng::log("lottery: the prize list reply has no \"giftArray\" list");
        return true;
    }
    prizeList = list->asList();
    showGifts();
    return true;
}

// An empty result means there is no picture for the entry; showGifts then logs it and shows only
// the quantity.
std::string LotteryTurn::prizePicture(const eng::VariantMap& entry) {
    const int id = eng::vInt(entry, "id");
    switch (eng::vInt(entry, "type")) {
    case kTypeProp: return "new/pic/prop/" + std::to_string(id) + ".png";
    case kTypeEquipment: return "new/pic/equipment/" + std::to_string(id) + ".png";
    case kTypeResource:
        if (id == kSilverId) return "new/public/silvernull.png";
        if (id == kGoldId) return "new/public/goldnull.png";
        return "";
    default: return "";
    }
}

// Redraws the wheel for the selected payment. Until the prize list has arrived the loop stops at
// once and the wheel stays bare.
void LotteryTurn::showGifts() {
    const int first = selectedPayment().firstEntry;
    wheelFace->removeAllChildren();
    // The old sprites go with the wheel's children, so their pointers are dropped as well.
    prizePictures.fill(nullptr);
    for (int s = 0; s < kSlots; ++s) {
        // For silver, slot 0 shows entry kSlots, slot 1 the one after it, and so on.
        const size_t index = static_cast<size_t>(first + s);
        if (index >= prizeList.size()) break;  // a short list leaves the remaining slots empty
        if (prizeList[index].getType() != eng::Variant::Type::MAP) {
            eng::log("lottery: prize entry %zu is not a map", index);
            // Only this slot stays empty; the later prizes keep their places, which must match the
            // drawn results.
            continue;
        }
        const eng::VariantMap& entry = prizeList[index].asMap();
        const std::string picture = prizePicture(entry);
        if (!picture.empty()) {
            auto* sprite = eng::Sprite::create(picture);
            sprite->setName("prize" + std::to_string(s));
            sprite->setPosition(slotPositions[s]);
            const float width = sprite->getContentSize().width;
            // Brings pictures to the same width: one 100 wide is scaled by 0.5. A width of 0 is
            // left unscaled to avoid dividing by it.
            if (width > 0) sprite->setScale(kPrizeWidth / width);
            wheelFace->addChild(sprite);
            prizePictures[s] = sprite;
        } else {
            eng::log("lottery: no picture for prize type %d id %d", eng::vInt(entry, "type"), eng::vInt(entry, "id"));
        }
        auto* label = eng::ui::Text::create(eng::vString(entry, "quantity"), "", 20);
        label->setName("quantity" + std::to_string(s));
        label->setTextColor(kQuantityColour);
        label->setTag(eng::vInt(entry, "id"));
        label->setPosition(slotPositions[s] + eng::Vec2(0, -30));
        wheelFace->addChild(label);
    }
}

// Makes the three check boxes act as a single choice and redraws the prizes that belong to it.
void LotteryTurn::selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* touched = dynamic_cast<eng::ui::CheckBox*>(sender);
    if (!touched) return;
    if (type == eng::ui::CheckBoxEventType::UNSELECTED) {
        touched->setSelected(true);  // one box is always selected
        return;
    }
    for (const Payment& p : payments()) box(p.boxTag)->setSelected(p.boxTag == touched->getTag());
    showGifts();
}

// Serves both the start and the chances button, told apart by tag. Pressing start begins the
// charge and releasing it sends the play.
void LotteryTurn::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    if (type == eng::ui::TouchEventType::CANCELED) {
        stopCharging();
        powerBar->setPercent(1);
        // A cancel during a wait or a turn must not end that play, so only a charge goes back to
        // idle.
        if (state_ == State::CHARGING) enterState(State::IDLE);
        return;
    }
    if (button->getTag() == kChancesTag) {
        if (type == eng::ui::TouchEventType::ENDED)
            sendRequest("help.help_detail", {{"id", eng::Variant(5)}}, reply_selector(LotteryTurn::probaCallBack));
        return;
    }
    if (button->getTag() != kStartTag) return;
    if (type == eng::ui::TouchEventType::BEGAN) {
        // A press counts only from idle, so a second touch cannot restart a charge or a running
        // play.
        if (state_ != State::IDLE) return;
        holdCounter = 0;
        enterState(State::CHARGING);
        schedule(schedule_selector(LotteryTurn::timeStart), 0.01f);
    } else if (type == eng::ui::TouchEventType::ENDED) {
        if (state_ != State::CHARGING) return;
        enterState(State::WAITING);
        stopCharging();
        // 20 ticks or fewer count as a tap: the instructions appear, nothing is sent and no price
        // is taken. From 21 ticks on the play is sent.
        if (holdCounter <= 20) {
            g_addPopBox(g_getText("lottery_introduce"), true);
            enterState(State::IDLE);
            return;
        }
        playSentAt_ = g_serverTime_sec;
        // Counted only once the press is long enough, because luckyPlayCallBack takes one off for
        // each play reply.
        ++playsUnanswered_;
        tookLateReply_ = false;
        sendRequest("activity.lucky_play", {{"consume", eng::Variant(selectedPayment().consume)}},
                    reply_selector(LotteryTurn::luckyPlayCallBack));
    }
}

// Counts ticks up to kMaxHold and then stands still, which limits both the bar and the number of
// full turns.
void LotteryTurn::timeStart(float) {
    if (holdCounter > kMaxHold - 1) return;
    ++holdCounter;
    if (holdCounter >= kMinHold) powerBar->setPercent(g_lotteryBarPercent(holdCounter));
}

// Takes the price off the local data to match an accepted play. The last bean removes the stack
// from the cache, so the next opening starts on the gold box.
void LotteryTurn::takePrice() {
    const Payment& p = selectedPayment();
    if (p.resource != 0) {
        UserInfo::getInstance()->resGetOrConsume(p.resource, -p.amount);
        return;
    }
    auto* cache = DataCacheManager::getInstance();
    UserProPtr stack = cache->getUserPropertyByProId(kBeanPropId);
    if (!stack) return;
    stack->count -= 1;
    if (stack->count > 0) {
        showBeanCount(stack->count);
    } else {
        cache->removeFromUserPropertys(kBeanPropId);
        showBeanCount(0);
    }
}

// Matches a reply to its play by counting. If play A was swept and B is waiting, the count is 2:
// A's reply is ignored and lowers it to 1, and B's is then accepted. If A's reply is lost for
// good, B's is the one ignored; watchWaiting then sets the count to 0 and the next play works
// normally.
bool LotteryTurn::luckyPlayCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "activity.lucky_play");
    if (!params) return false;
    const int unanswered = playsUnanswered_;
    // Taken off before the state is checked, so a reply arriving while idle is settled too.
    if (playsUnanswered_ > 0) --playsUnanswered_;
    if (state_ != State::WAITING) {
        eng::log("lottery: a play reply came while no play was asked, ignored");
        return true;
    }
    if (unanswered > 1) {
        // A swept play's late reply: the slot stays for the play now waiting.
        eng::log("lottery: the reply of an earlier, swept play, ignored");
        tookLateReply_ = true;
        return false;
    }
    if (showReplyMessage(*params)) {
        powerBar->setPercent(1);
        enterState(State::IDLE);
        return true;
    }
    // An empty "message" is no refusal: the turn plays.
    int result = eng::vInt(*params, "result");
    if (result < 1 || result > kSlots) {
        eng::log("lottery: drawn slot %d is off the wheel, shown on slot %d", result, ((result % kSlots) + kSlots) % kSlots);
        // Wraps the number onto the wheel: with 12 slots, 13 becomes 1, -1 becomes 11, and 0 or 24
        // becomes 12. The turn angle relies on a result of at least 1.
        result = ((result % kSlots) + kSlots) % kSlots;
        if (result == 0) result = kSlots;
    }
    takePrice();
    // A copy, because onTurnEnd needs the rewards after this callback has returned.
    lastPlay = *params;
    enterState(State::TURNING);
    const int angle = g_lotteryTurnAngle(result, pointer->getRotation(), holdCounter);
    auto* turn = eng::EaseExponentialOut::create(eng::RotateBy::create(kTurnSeconds, eng::Vec3(0, 0, static_cast<float>(angle))));
    pointer->runAction(eng::Sequence::create(turn, eng::CallFunc::create(this, callfunc_selector(LotteryTurn::onTurnEnd))));
    return true;
}

// Runs when the pointer has stopped, so neither the rewards nor their text give the result away
// during the turn.
void LotteryTurn::onTurnEnd() {
    const eng::Variant* gifts = eng::vfind(lastPlay, "giftArray");
    if (gifts && gifts->getType() == eng::Variant::Type::VECTOR) {
        // getGiftByArray takes a pointer to a list it may change, so it gets a copy and lastPlay
        // stays as received.
        eng::VariantList rewards = gifts->asList();
        UserInfo::getInstance()->getGiftByArray(&rewards);
    }
    enterState(State::IDLE);
    const std::string text = eng::vString(lastPlay, "gifts");
    if (!text.empty()) g_addPopBox(text, false);
    powerBar->setPercent(1);
}

bool LotteryTurn::probaCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "help.help_detail");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    ViewInfo* view = ViewInfo::create("new/public/probablity.png", eng::vString(*params, "title"),
                                      eng::vString(*params, "content"));
    // Put on the scene rather than on this layer, with its own z-order there.
    if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) scene->addChild(view, kChancesZ);
    return true;
}
