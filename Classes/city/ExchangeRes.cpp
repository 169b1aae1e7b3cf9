/*
 * Converts food, iron and wood into one another at one to one, for a silver fee. The edit boxes
 * hold the amounts and the sliders follow or set them; total, rooms and fee are derived from the
 * boxes and must be refreshed in that order after a change. Moving a source slider clears the
 * targets, and the exchange is sent only when the targets use up the total exactly. The success
 * reply books the differences locally and then empties the form. The guide "ZYDH" drives the same
 * handlers with sliders of its own.
 */
#include "city/ExchangeRes.h"

#include <algorithm>
#include <new>

#include "city/InnerCity2.h"
#include "city/MarketRules.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

// These tables run in parallel: index 0 is food, 1 is iron and 2 is wood in each, matching
// stockOf. A change of order has to be made in all of them.
const char* const kStockTexts[ExchangeRes::kRows] = {"txtStock", "txtStock1", "txtStock2"};
const char* const kRoomTexts[ExchangeRes::kRows] = {"txtGet", "txtGet1", "txtGet2"};
const char* const kSourceKeys[ExchangeRes::kRows] = {"food_src", "iron_src", "wood_src"};
const char* const kTargetKeys[ExchangeRes::kRows] = {"food_tar", "iron_tar", "wood_tar"};
// In row order, so the numbers are not ascending: iron, the second row, has 930.
const int kResources[ExchangeRes::kRows] = {910, 930, 920};
const float kSourceY[ExchangeRes::kRows] = {600, 533, 460};
const float kTargetY[ExchangeRes::kRows] = {343, 273, 200};

const eng::Vec2 kSourceHole(400, 735);
const eng::Vec2 kTargetHole(400, 405);
const eng::Vec2 kExchangeHole(320, 240);
const eng::Vec2 kCloseHole(575, 150);

eng::Scene* running() { return eng::Director::getInstance()->getRunningScene(); }

// Limits the value before the cast, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
int clampToInt(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -2147483647LL - 1, 2147483647LL)); }

}  // namespace

// The layer is handed to the autorelease pool only after init succeeds. A failed init deletes it,
// and the caller gets nullptr.
ExchangeRes* ExchangeRes::create() {
    auto* layer = new (std::nothrow) ExchangeRes();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

int ExchangeRes::resourceOf(int row) { return kResources[row]; }

// Every row other than 0 and 1 reads wood, so callers must keep to 0 to 2.
int ExchangeRes::stockOf(int row) {
    const UserInfo* u = UserInfo::getInstance();
    return row == 0 ? u->food : row == 1 ? u->iron : u->wood;
}

bool ExchangeRes::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/exchange_res.json");
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows[static_cast<size_t>(i)];
        r.stockText = g_layoutChild<eng::ui::Text>(frame, kStockTexts[i]);
        r.sourceBox = amount_entry::makeBox(frame, eng::Vec2(380, kSourceY[i]), eng::Size(160, 35), 12, this);
        r.sourceBox->setName(std::string("box_") + kSourceKeys[i]);
        r.roomText = g_layoutChild<eng::ui::Text>(frame, kRoomTexts[i]);
        r.targetBox = amount_entry::makeBox(frame, eng::Vec2(380, kTargetY[i]), eng::Size(160, 35), 12, this);
        r.targetBox->setName(std::string("box_") + kTargetKeys[i]);
        // This tag lets editBoxEditingDidEnd recognise which target was typed into; source boxes
        // get none here.
        r.targetBox->setTag(kFirstTargetBoxTag + i);
        // Sliders 1 to 3 belong to the sources and 4 to 6 to the targets, in row order.
        r.sourceSlider = g_layoutChild<eng::ui::Slider>(frame, "slider" + std::to_string(i + 1));
        r.sourceSlider->setTag(kFirstSourceSliderTag + i);
        r.sourceSlider->addEventListenerSlider(this, sliderpercentchangedselector(ExchangeRes::sliderUpPercentChanged));
        r.targetSlider = g_layoutChild<eng::ui::Slider>(frame, "slider" + std::to_string(i + 4));
        r.targetSlider->setTag(kFirstTargetSliderTag + i);
        r.targetSlider->addEventListenerSlider(this,
                                               sliderpercentchangedselector(ExchangeRes::sliderBottomPercentChanged));
        r.stockText->setString(std::to_string(stockOf(i)));
    }
    exchangeButton = g_layoutChild<eng::ui::Button>(frame, "btnExchange");
    exchangeButton->setTag(kExchangeTag);
    exchangeButton->addTouchEventListener(this, toucheventselector(ExchangeRes::btnEndTouchEvent));
    silverText = g_layoutChild<eng::ui::Text>(frame, "txtSilver");
    total = fee = 0;
    return true;
}

void ExchangeRes::onEnter() {
    BaseLayer::onEnter();
    // The second test keeps a repeated entry from stacking another guide on the first.
    if (GuideStep::isAt("ZYDH") && !getChildByTag(kGuideTag)) {
        // The guide shows a slider of its own, which reports to the same handler, so the real one
        // is hidden until the step is done.
        rows[0].sourceSlider->setVisible(false);
        GuideStep::showSlider(this, kGuideTag, kStepSource, this,
                              sliderpercentchangedselector(ExchangeRes::sliderUpPercentChanged), kSourceHole);
    }
}

int ExchangeRes::source(int row) const { return amount_entry::read(rows[static_cast<size_t>(row)].sourceBox); }
int ExchangeRes::target(int row) const { return amount_entry::read(rows[static_cast<size_t>(row)].targetBox); }

// The most that this row may receive: the total less what the other two rows already take. With a
// total of 1000 and targets 300, 200 and 0, row 0 has room for 800 and row 2 for 500. It turns
// negative when the other targets exceed the total, so callers that fill a box from it raise it to
// 0 first.
std::int64_t ExchangeRes::roomOf(int row) const {
    std::int64_t room = total;
    for (int i = 0; i < kRows; ++i)
        if (i != row) room -= target(i);
    return room;
}

// Sums the boxes afresh instead of adjusting by the change, so sliders and typing share one path.
void ExchangeRes::recomputeTotal() {
    total = 0;
    for (int i = 0; i < kRows; ++i) total += source(i);
}

void ExchangeRes::showRooms() {
    for (int i = 0; i < kRows; ++i) rows[static_cast<size_t>(i)].roomText->setString(std::to_string(roomOf(i)));
}

// Depends on total, so it must follow recomputeTotal. A fee of 0 also makes the exchange button do
// nothing.
void ExchangeRes::showFee() {
    fee = market_rules::exchangeFee(total);
    silverText->setString(std::to_string(fee));
}

// Turns the percent into a share of the stock, then restarts the distribution.
void ExchangeRes::sliderUpPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* s = dynamic_cast<eng::ui::Slider*>(sender);
    if (!s) return;
    const int row = s->getTag() - kFirstSourceSliderTag;
    if (row < 0 || row >= kRows) return;
    amount_entry::show(rows[static_cast<size_t>(row)].sourceBox, market_rules::singleShare(s->getPercent(), stockOf(row)));
    // The guide counts the step as done above 10 percent. The real slider takes over the position
    // before the guide and its slider are removed.
    if (row == 0 && s->getPercent() > 10 && GuideStep::isAt("ZYDH") && getChildByTag(kGuideTag)) {
        rows[0].sourceSlider->setVisible(true);
        rows[0].sourceSlider->setPercent(s->getPercent());
        removeChildByTag(kGuideTag);
        // The next guide is put up from the scheduler and not inside the event of the slider that
        // was just removed.
        scheduleOnce(schedule_selector(ExchangeRes::initTimerOnce), 0);
    }
    recomputeTotal();
    showFee();
    // Targets set against the old total no longer fit the new one, so all are cleared, and each
    // row's room is then the whole total.
    for (Row& r : rows) {
        r.targetSlider->setPercent(0);
        amount_entry::show(r.targetBox, 0);
        r.roomText->setString(std::to_string(total));
    }
}

void ExchangeRes::sliderBottomPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* s = dynamic_cast<eng::ui::Slider*>(sender);
    if (!s) return;
    const int row = s->getTag() - kFirstTargetSliderTag;
    if (row < 0 || row >= kRows) return;
    // The percent counts against the room left by the other rows, so dragging one target cannot
    // take what another already holds.
    const int room = clampToInt(std::max<std::int64_t>(0, roomOf(row)));
    amount_entry::show(rows[static_cast<size_t>(row)].targetBox, market_rules::singleShare(s->getPercent(), room));
    showRooms();
    // Only the full 100 percent moves the guide on, because the exchange accepts nothing but a
    // fully assigned total.
    if (row == 1 && s->getPercent() == 100 && GuideStep::isAt("ZYDH") && getChildByTag(kGuideTag)) {
        rows[1].targetSlider->setVisible(true);
        rows[1].targetSlider->setPercent(100);
        removeChildByTag(kGuideTag);
        showGuide(kStepExchange);
    }
}

void ExchangeRes::initTimerOnce(float) {
    // Tested again because the scheduler calls this later than the event that asked for it.
    if (!GuideStep::isAt("ZYDH")) return;
    rows[1].targetSlider->setVisible(false);
    GuideStep::showSlider(this, kGuideTag, kStepTarget, this,
                          sliderpercentchangedselector(ExchangeRes::sliderBottomPercentChanged), kTargetHole);
}

// Brings all rows back in line after any box was edited, sources first, since the targets are
// limited by their total.
void ExchangeRes::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    for (int i = 0; i < kRows; ++i) {
        Row& r = rows[static_cast<size_t>(i)];
        const int stock = stockOf(i);
        // Handled apart so that a stock of zero never reaches the percent calculation.
        if (stock == 0) {
            r.sourceSlider->setPercent(0);
        } else if (source(i) > stock) {
            // Typing 900 with a stock of 600 leaves 600 and a full slider.
            amount_entry::show(r.sourceBox, stock);
            r.sourceSlider->setPercent(100);
        } else {
            r.sourceSlider->setPercent(market_rules::singlePercent(source(i), stock));
        }
    }
    recomputeTotal();
    // Nothing can be received from a total of zero, and the percentages below need a total other
    // than zero.
    if (total == 0) {
        for (Row& r : rows) {
            r.targetSlider->setPercent(0);
            amount_entry::show(r.targetBox, 0);
        }
    } else {
        // A missing box gives -1, which means that no target was edited.
        const int edited = box ? box->getTag() - kFirstTargetBoxTag : -1;
        // Only the target just typed gives way; the others keep their amounts. With a total of
        // 1000 and 300 and 200 in the other rows, typing 700 leaves 500.
        if (edited >= 0 && edited < kRows && target(edited) > roomOf(edited))
            amount_entry::show(rows[static_cast<size_t>(edited)].targetBox,
                               clampToInt(std::max<std::int64_t>(0, roomOf(edited))));
        for (int i = 0; i < kRows; ++i) {
            Row& r = rows[static_cast<size_t>(i)];
            r.targetSlider->setPercent(amount_entry::percentOf(target(i), static_cast<double>(total)));
            // Writes back the number read from the text, so the player sees the amount that
            // counts.
            amount_entry::show(r.targetBox, target(i));
        }
    }
    showRooms();
    showFee();
}

void ExchangeRes::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (fee == 0) return;  // nothing set since the screen opened or the last exchange
    // What is still unassigned: a total of 1000 with targets 600 and 300 leaves 100, and assigning
    // too much makes it negative.
    std::int64_t remainder = total;
    bool withinBounds = true;
    for (int i = 0; i < kRows; ++i) {
        remainder -= target(i);
        // The amounts are read from the boxes once more, and one row out of range is enough to
        // refuse the exchange.
        withinBounds = withinBounds && source(i) >= 0 && source(i) <= stockOf(i) && target(i) >= 0 &&
                      target(i) <= roomOf(i);
    }
    // Only a fully assigned total of sources the player owns, each target within its room, is an exchange.
    if (remainder != 0 || !withinBounds) {
        g_addPopBox(g_formatString(g_getText("exchange_res_err"), {clampToInt(remainder)}), true);
        return;
    }
    eng::VariantMap p;
    for (int i = 0; i < kRows; ++i) p[kSourceKeys[i]] = source(i);
    for (int i = 0; i < kRows; ++i) p[kTargetKeys[i]] = target(i);
    sendRequest("game_user.change_res", p, reply_selector(ExchangeRes::exchangeServerCallBack));
}

// Empties the form. The boxes and the fee are what the success reply books from, so this may run
// only after the booking.
void ExchangeRes::reset() {
    for (Row& r : rows) {
        r.sourceSlider->setPercent(0);
        r.targetSlider->setPercent(0);
        amount_entry::show(r.sourceBox, 0);
        amount_entry::show(r.targetBox, 0);
        r.roomText->setString("0");
    }
    total = fee = 0;
}

bool ExchangeRes::exchangeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "game_user.change_res");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    UserInfo* user = UserInfo::getInstance();
    // Each resource changes by what it receives less what it gives: 300 given and 100 received
    // books -200.
    for (int i = 0; i < kRows; ++i)
        user->resGetOrConsume(kResources[i], clampToInt(static_cast<std::int64_t>(target(i)) - source(i)));
    user->resGetOrConsume(950, -clampToInt(fee));
    g_addPopBox(g_getText("exchange_res_succ"), true);
    reset();
    if (GuideStep::isAt("ZYDH")) {
        GuideStep::report("ZYDH", this, reply_selector(ExchangeRes::freshCodeCallback));
        return false;
    }
    return true;
}

bool ExchangeRes::freshCodeCallback(eng::VariantMap* reply) {
    const GuideStep::Reply r = GuideStep::takeReport(reply);
    if (r == GuideStep::Reply::NotMine) return false;
    // A refused report is still consumed but opens no further guide.
    if (r == GuideStep::Reply::Advanced && GuideStep::isAt("CKYJ")) showGuide(kStepGirl1);
    return true;
}

// Shows the steps that point at a button or only talk; the two slider steps are set up in onEnter
// and initTimerOnce. The order is source, target, exchange, then after the server's reply the
// three girl steps, then close. The girl steps hang on the running scene and the others on this
// layer.
void ExchangeRes::showGuide(int step) {
    const eng::ui::SEL_TouchEvent cb = toucheventselector(ExchangeRes::clipCallBack);
    eng::Scene* scene = running();
    const eng::Vec2 centre(getContentSize().width / 2 + 20, getContentSize().height / 2);
    switch (step) {
    case kStepExchange: GuideStep::show(this, kGuideTag, step, this, cb, kExchangeHole, "guide_to_zydh2"); break;
    case kStepGirl1: GuideStep::show(scene, kGuideTag, step, this, cb, centre, "guide_to_zydh3", true); break;
    case kStepGirl2: GuideStep::show(scene, kGuideTag, step, this, cb, centre, "guide_to_zydh4", true); break;
    case kStepGirl3: GuideStep::show(scene, kGuideTag, step, this, cb, centre, "guide_to_ckyj", true); break;
    case kStepClose: GuideStep::show(this, kGuideTag, step, this, cb, kCloseHole, "guide_to_close"); break;
    default: break;
    }
}

void ExchangeRes::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    eng::Scene* scene = running();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    // The guide may hang on the scene, on the top menu or on this layer, so the first one found in
    // that order is removed.
    if (scene && scene->getChildByTag(kGuideTag))
        scene->removeChildByTag(kGuideTag);
    else if (menu && menu->getChildByTag(kGuideTag))
        menu->removeChildByTag(kGuideTag);
    else
        removeChildByTag(kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case kStepExchange: btnEndTouchEvent(exchangeButton, type); break;
    case kStepGirl1: showGuide(kStepGirl2); break;
    case kStepGirl2: showGuide(kStepGirl3); break;
    case kStepGirl3: showGuide(kStepClose); break;
    case kStepClose:
        // The city is told to refresh its guide before this screen closes. If no such city is on
        // the scene, only the closing takes place.
        if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr)
            city->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    default: break;
    }
}
