/*
 * Turns a list of hero ids and a number of hours into a training order, showing its experience and
 * price as the player adjusts it. The slider, the hours box and the two check boxes all end in
 * showHours, which derives the texts and the total from hours, order, the levels and the ticked
 * kind. Sending the order copies the total and the kind, and the reply pays from those copies. A
 * successful reply then refreshes the training hall, if it is on the running scene, and removes
 * this screen.
 */
#include "city/TrainStart.h"

#include <algorithm>
#include <new>

#include "city/HeroTrain.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

// Totals are 64-bit while the payment is passed as an int, so a larger value is held at the int
// limit instead of wrapping.
int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -2147483647LL - 1, 2147483647LL)); }

}  // namespace

TrainStart* TrainStart::create(const std::string& ids) {
    auto* layer = new (std::nothrow) TrainStart();
    if (layer && layer->init(ids)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// The ids are checked before any layout is loaded, so a bad list fails early and create returns
// nullptr. showTrainList comes last because it fills the list, the hours box, the slider and the
// totals set up above it.
bool TrainStart::init(const std::string& ids) {
    if (!BaseLayer::init()) return false;
    idText = ids;
    if (!takeIds()) return false;
    prices = train_rules::pricesOf(UserInfo::getInstance()->client_params);
    frame = loadFramedLayout("new/train_start.json");
    auto* title = eng::ui::ImageView::create("new/city_in/wujiangxunlian.png");
    title->setPosition(eng::Vec2(frame->getContentSize().width / 2, frame->getContentSize().height - 50));
    frame->addChild(title);
    listView = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    rows.attach(listView);
    slider = g_layoutChild<eng::ui::Slider>(frame, "slider1");
    slider->addEventListenerSlider(this, sliderpercentchangedselector(TrainStart::sliderEvent));
    confirmButton = g_layoutChild<eng::ui::Button>(frame, "btnConfirm");
    confirmButton->setTag(kConfirmTag);
    confirmButton->addTouchEventListener(this, toucheventselector(TrainStart::btnTouchEvent));
    normalBox = g_layoutChild<eng::ui::CheckBox>(frame, "cbxNormal");
    normalBox->setSelectedState(true);
    normalBox->setTag(kNormalTag);
    highBox = g_layoutChild<eng::ui::CheckBox>(frame, "cbxHigh");
    highBox->setSelectedState(false);
    highBox->setTag(kHighTag);
    for (eng::ui::CheckBox* box : {normalBox, highBox})
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(TrainStart::selectEventCallBack));
    normalTotal = g_layoutChild<eng::ui::Text>(frame, "txtNormal");
    highTotal = g_layoutChild<eng::ui::Text>(frame, "txtHigh");
    const eng::Vec2 at = slider->getPosition();
    hoursBox = amount_entry::makeBox(frame, eng::Vec2(at.x - 150, at.y), eng::Size(50, 36), 2, this);
    hoursBox->setName("hoursBox");
    showTrainList();
    return true;
}

void TrainStart::onEnter() { BaseLayer::onEnter(); }

// heroIds and levels grow together, so index k means the same hero in both. An id without a cached
// hero is logged and dropped before the limit is checked: 21 ids with one unknown pass as 20. A
// repeated id is kept and counts again.
bool TrainStart::takeIds() {
    heroIds.clear();
    levels.clear();
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (int id : train_rules::parseIds(idText)) {
        HeroPtr hero = cache->getHeroById(id);
        if (!hero) {
            eng::log("training start: no hero %d", id);
            continue;
        }
        heroIds.push_back(id);
        levels.push_back(hero->getLevel());
    }
    if (heroIds.size() > static_cast<size_t>(train_rules::kMaxHeroes)) {
        eng::log("training start: %zu heroes, at most %d", heroIds.size(), train_rules::kMaxHeroes);
        return false;
    }
    return !heroIds.empty();
}

void TrainStart::showTrainList() {
    // Reading the ids again picks up the heroes' current levels from the cache and drops heroes
    // that have left it.
    takeIds();
    const std::vector<eng::ui::Widget*> made = rows.refill(heroIds.size());
    listView->setBounceEnabled(true);
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (size_t k = 0; k < made.size(); ++k) {
        HeroPtr hero = cache->getHeroById(heroIds[k]);
        g_layoutChild<eng::ui::Text>(made[k], "txtName")->setString(hero ? hero->name : "");
        g_layoutChild<eng::ui::Text>(made[k], "txtLevel")->setString(std::to_string(levels[k]));
    }
    // One hour goes with a slider at 0, just as hoursFromSlider turns 0 percent into 1. These
    // values must be set before showHours, which computes from them.
    hours = 1;
    order = train_rules::Order::TYPED;
    amount_entry::show(hoursBox, hours);
    slider->setPercent(0);
    showHours();
}

// Each row shows the price for one hero and the total uses the number of heroes: at 5 hours, a
// unit price of 10 and 3 heroes, the rows show 50 and the total 150. Only the ticked kind's total
// is written here; selectEventCallBack sets the other to 0.
void TrainStart::showHours() {
    const bool high = isHigh();
    const std::vector<eng::ui::Widget*>& items = listView->getItems();
    for (size_t k = 0; k < items.size() && k < levels.size(); ++k) {
        g_layoutChild<eng::ui::Text>(items[k], "txtExp")->setString(
            std::to_string(train_rules::experience(levels[k], hours, high, order)));
        g_layoutChild<eng::ui::Text>(items[k], "txtCrop")->setString(
            std::to_string(train_rules::totalPrice(hours, unitPrice(), 1)));
    }
    total = train_rules::totalPrice(hours, unitPrice(), static_cast<int>(heroIds.size()));
    totalText(high)->setString(std::to_string(total));
}

void TrainStart::selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType) {
    auto* box = dynamic_cast<eng::ui::CheckBox*>(sender);
    if (!box || (box != normalBox && box != highBox)) return;
    eng::ui::CheckBox* other = box == normalBox ? highBox : normalBox;
    const bool senderHigh = box == highBox;
    // Exactly one kind stays ticked: ticking a box clears the other, and unticking it ticks the
    // other. Either way the "0" goes to the kind that has just lost its tick.
    if (box->isSelected()) {
        other->setSelectedState(false);
        totalText(!senderHigh)->setString("0");
    } else {
        other->setSelectedState(true);
        totalText(senderHigh)->setString("0");
    }
    // Rebuilding also puts the hours back to 1, so 24 hours chosen for high training cannot carry
    // over to normal training, which allows 12.
    showTrainList();
}

void TrainStart::sliderEvent(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* moved = dynamic_cast<eng::ui::Slider*>(sender);
    if (!moved) return;
    hours = train_rules::hoursFromSlider(moved->getPercent(), isHigh());
    // The order has to be set before showHours, as high training's experience can depend on it.
    order = train_rules::Order::SLIDER;
    amount_entry::show(hoursBox, hours);
    showHours();
}

// The capped number is written back to the box and the slider follows it: a typed 30 in normal
// training becomes 12 and moves the slider to 100. The hours come from the box and not from the
// slider's rounded percentage.
void TrainStart::hoursTyped() {
    const bool high = isHigh();
    hours = train_rules::cappedHours(amount_entry::read(hoursBox), high);
    order = train_rules::Order::TYPED;
    amount_entry::show(hoursBox, hours);
    slider->setPercent(train_rules::sliderFromHours(hours, high));
    showHours();
}

// Ending an edit without the return key recomputes too, so that what is shown is what is sent.
void TrainStart::editBoxEditingDidEnd(eng::ui::EditBox*) { hoursTyped(); }

void TrainStart::editBoxReturn(eng::ui::EditBox*) { hoursTyped(); }

void TrainStart::btnTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Only a typed 0 gets here, since the slider gives at least 1 hour.
    if (hours < 1) {
        g_addPopBox(g_getText("train_hours_err"), true);
        return;
    }
    eng::VariantMap p;
    p["sw_ids"] = train_rules::joinIds(heroIds);
    p["times"] = hours;
    p["if_high"] = isHigh();
    // Price and kind are copied at sending because the controls may change before the reply
    // arrives, and the payment must match the order sent.
    sentTotal = total;
    sentHigh = isHigh();
    sendRequest("train_swordman.begin_train", p, reply_selector(TrainStart::trainStartCallback));
}

bool TrainStart::trainStartCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "train_swordman.begin_train");
    if (!params) return false;
    // When a message was shown the order counts as handled, but nothing is paid and the screen
    // stays for another try.
    if (showReplyMessage(*params)) return true;
    UserInfo::getInstance()->pay(sentHigh ? 950 : 940, clampToInt(sentTotal));
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (auto* hall = scene ? dynamic_cast<HeroTrain*>(scene->getChildByTag(HeroTrain::kTag)) : nullptr)
        hall->showSwordmanList();
    // Removal can free this object, so it comes last and no member is used after it.
    removeFromParent();
    return true;
}
