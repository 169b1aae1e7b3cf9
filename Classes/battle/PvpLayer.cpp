/*
 * Runs the arena console: shows attempts, ranking, opponents and logs, and sends the purchase,
 * cool-down and challenge requests. init builds the widgets and asks for the status, and
 * getStatusServerCallBack fills them from the reply. Taps go out as requests, some of them after a
 * confirming pop-up, and the replies update the counters here or ask for the status again. Widget
 * tags carry the meaning of a tap: an action, an opponent's id, or that id raised by
 * kChallengeTagBase for a challenge.
 */
#include "battle/PvpLayer.h"

#include <climits>

#include "platform/base/Log.h"

#include "battle/PvpRank.h"
#include "battle/SelectHero4Fighting.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroInfoTab.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/WorldMap2.h"

using eng::ui::Button;

namespace {

const eng::Color3B kCountdownColour(255, 165, 0);

// A list entry that is a map, or nullptr.
const eng::VariantMap* recordOf(const eng::Variant& v) {
    // The pointer leads into the given value, so it may be used only while the reply that holds it
    // is alive.
    return v.getType() == eng::Variant::Type::MAP ? &v.asMap() : nullptr;
}

}  // namespace

PvpLayer::~PvpLayer() = default;

void PvpLayer::onEnter() { BaseLayer::onEnter(); }

bool PvpLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/pvp_layer.json");
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    setHelpBtnByFrame(frame, 0, 0, g_getText("help_pvp_reward"));
    txtTimes = g_layoutChild<eng::ui::Text>(frame, "txtTimes");
    btnAdd = g_layoutChild<Button>(frame, "btnAdd");
    txtCold = g_layoutChild<eng::ui::Text>(frame, "txtCold");
    btnRight = g_layoutChild<Button>(frame, "btnRight");
    txtRanking = g_layoutChild<eng::ui::Text>(frame, "txtRanking");
    txtVictory = g_layoutChild<eng::ui::Text>(frame, "txtVictory");
    txtSlive = g_layoutChild<eng::ui::Text>(frame, "txtSlive");
    btnChoose = g_layoutChild<Button>(frame, "btnChoose");
    btnRanking = g_layoutChild<Button>(frame, "btnRanking");
    listView1 = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    listView2 = g_layoutChild<eng::ui::ListView>(frame, "listView2");
    // btnEndTouchEvent tells the buttons apart by these tags alone, so they must stay distinct.
    const std::pair<Button*, int> buttons[] = {{btnChoose, kChoose}, {btnRanking, kRanking}, {btnAdd, kBuy}, {btnRight, kClear}};
    for (const auto& b : buttons) {
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(PvpLayer::btnEndTouchEvent));
    }
    btnAdd->setPressedActionEnabled(true);
    txtCold->setColor(kCountdownColour);
    for (eng::ui::ListView* list : {listView1, listView2}) {
        list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        list->setBounceEnabled(true);
    }

    const eng::Size win = eng::Director::getInstance()->getWinSize();
    oppStrip = eng::ui::ScrollView::create();
    oppStrip->setName("oppStrip");
    oppStrip->setDirection(eng::ui::ScrollView::Direction::HORIZONTAL);
    oppStrip->setBounceEnabled(true);
    oppStrip->setContentSize(eng::Size(kStripWidth, kStripHeight));
    oppStrip->setInnerContainerSize(eng::Size(kStripWidth, kStripHeight));
    oppStrip->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    oppStrip->setBackGroundColor(eng::Color3B(9, 33, 33));
    oppStrip->setBackGroundColorOpacity(100);
    // Keeps the strip at a fixed place relative to a centred area 1136 high: a window of 1136 puts
    // it at 700, one of 1336 at 800.
    oppStrip->setPosition(eng::Vec2(100, (win.height - 1136) / 2 + 700));
    addChild(oppStrip, kStripZOrder);

    askStatus();
    // Until a status reply brings the real count, the next attempt is priced as the first one.
    boughtTimes = 0;
    coldTime = 0;
    startCountdown(txtCold);
    return true;
}

void PvpLayer::askStatus() {
    sendRequest("compete.status", {}, reply_selector(PvpLayer::getStatusServerCallBack));
}

// Fills the whole screen from one reply, and runs again after a challenge that was not handed over
// as a battle. A message means the arena can't be shown: the rest of the reply is ignored, and
// closing the pop-up closes this screen through messageCallBack.
bool PvpLayer::getStatusServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.status");
    if (!params) return false;
    const std::string message = eng::vString(*params, "message");
    if (!message.empty()) {
        g_addPopBox(message, this, callfuncN_selector(PvpLayer::messageCallBack), 0, false);
        return true;
    }
    times = eng::vInt(*params, "times");
    txtTimes->setString(std::to_string(times));
    txtVictory->setString(eng::vString(*params, "win_times"));
    txtRanking->setString(eng::vString(*params, "ranking"));
    txtSlive->setString(std::to_string(eng::vInt(*params, "gift")));
    // Overwritten only if the server sent it; otherwise the value already counting down is kept.
    if (eng::vfind(*params, "cold_time")) coldTime = eng::vInt(*params, "cold_time");
    showCoolDown();
    showOppScrollView(eng::vList(*params, "user_list"));
    showlogInListView(eng::vMap(*params, "logsfso"));
    // The price of the next attempt is derived from this count, so it has to follow the server's.
    boughtTimes = eng::vInt(*params, "buy_times");
    return true;
}

void PvpLayer::showOppScrollView(const eng::VariantList& opponents) {
    // The status can arrive more than once, so the heads of the previous reply are removed first.
    oppStrip->removeAllChildren();
    // Up to three opponents fit the strip's own width; from the fourth on the inner container
    // grows by one pitch per opponent and the strip scrolls.
    const float width = opponents.size() > 3 ? kHeadPitch * opponents.size() : kStripWidth;
    oppStrip->setInnerContainerSize(eng::Size(width, kStripHeight));
    const float y = kStripHeight / 2;
    for (size_t i = 0; i < opponents.size(); ++i) {
        const eng::VariantMap* opp = recordOf(opponents[i]);
        if (!opp) {
            eng::log("compete.status: opponent %zu is not a record", i);
            continue;
        }
        const int id = eng::vInt(*opp, "id");
        // The upper bound keeps id + kChallengeTagBase within an int: an id of INT_MAX -
        // kChallengeTagBase still gives INT_MAX, and one more would overflow.
        if (id < 0 || id > INT_MAX - kChallengeTagBase) {
            // Its challenge button could carry no tag of its own.
            eng::log("compete.status: opponent id %d out of range, left out", id);
            continue;
        }
        // The position follows the index in the reply, so an entry that was left out leaves a gap
        // in the strip.
        const float x = kHeadPitch * i + 70;
        auto* head = Button::create(gGetHeroHeadPath(eng::vString(*opp, "head"), true));
        head->setName("oppHead");
        head->setPressedActionEnabled(true);
        // Must be switched off before the size is set; otherwise the button keeps the size of its
        // picture instead of 100 x 100.
        head->ignoreContentAdaptWithSize(false);
        head->setContentSize(eng::Size(100, 100));
        head->setPosition(eng::Vec2(x, y));
        head->setTag(id);
        head->addTouchEventListener(this, toucheventselector(PvpLayer::headChallengeTouchEvent));
        oppStrip->addChild(head, 1);

        auto* ring = eng::Sprite::create("new/public/touxiangdi.png");
        // Scales the ring to the width of the head, for example by 0.8 for a picture 125 wide. A
        // picture without width is left as it is, which avoids a division by zero.
        if (ring->getContentSize().width > 0) ring->setScale(100 / ring->getContentSize().width);
        ring->setPosition(eng::Vec2(x, y));
        // Lowest layer of an entry: the head lies at 1, the name plate, rank badge and challenge
        // button at 10, and the flag at 1000 on top.
        oppStrip->addChild(ring, 0);

        auto* plate = eng::ui::Layout::create();
        plate->setContentSize(eng::Size(100, 20));
        plate->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
        plate->setBackGroundColor(eng::Color3B(0, 0, 0));
        plate->setBackGroundColorOpacity(165);
        // A layout is anchored at its lower left corner by default; the centre anchor lets the
        // plate share the head's x.
        plate->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        auto* name = eng::ui::Text::create(eng::vString(*opp, "name"), "", 18);
        name->setPosition(eng::Vec2(50, 10));
        plate->addChild(name, 10, 10);
        plate->setPosition(eng::Vec2(x, y - 40));
        oppStrip->addChild(plate, 10);

        auto* badge = eng::ui::ImageView::create("new/battle/pvp/ranking.png");
        auto* rank = eng::ui::Text::create(std::to_string(eng::vInt(*opp, "ranking")), "", 18);
        rank->setPosition(eng::Vec2(badge->getContentSize().width / 2, badge->getContentSize().height / 2));
        badge->addChild(rank, 10);
        badge->setPosition(eng::Vec2(x, y + 60));
        oppStrip->addChild(badge, 10);

        auto* challenge = Button::create("new/battle/pvp/tiaozhan.png", "new/battle/pvp/tiaozhan.png");
        challenge->setName("oppChallenge");
        challenge->setPressedActionEnabled(true);
        challenge->setPosition(eng::Vec2(x, y - 65));
        // The raised tag is what makes the shared handler send a challenge for this button; the
        // handler subtracts the base again to get the id.
        challenge->setTag(id + kChallengeTagBase);
        challenge->addTouchEventListener(this, toucheventselector(PvpLayer::headChallengeTouchEvent));
        oppStrip->addChild(challenge, 10);

        auto* flag = eng::ui::ImageView::create("new/battle/country" + std::to_string(eng::vInt(*opp, "country_id")) + ".png");
        flag->setPosition(eng::Vec2(x - 36, y + 32));
        oppStrip->addChild(flag, 1000);
    }
}

// Each list is emptied before it is filled, so a repeated status doesn't double the rows. Entries
// that are not maps are skipped.
void PvpLayer::showlogInListView(const eng::VariantMap& logs) {
    const std::pair<eng::ui::ListView*, const char*> lists[] = {{listView1, "log_system"}, {listView2, "log_person"}};
    for (const auto& l : lists) {
        l.first->removeAllItems();
        for (const eng::Variant& record : eng::vList(logs, l.second)) {
            const eng::VariantMap* row = recordOf(record);
            if (!row) continue;
            // Server text shown as it came, never as a format.
            auto* line = eng::ui::Text::create(eng::vString(*row, "row"), "", 18);
            line->setAnchorPoint(eng::Vec2(0, 1));
            l.first->pushBackCustomItem(line);
        }
    }
}

void PvpLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kChoose:
        if (SelectHero4Fighting* select = SelectHero4Fighting::create(WAR_TYPE_ARENA)) addNestedScreen(select, kNestedZOrder);
        break;
    case kRanking:
        if (PvpRank* rank = PvpRank::create()) addNestedScreen(rank, kNestedZOrder);
        break;
    case kBuy:
        // The price in the question comes from the same function that buyTimesServerCallBack
        // charges with. The kBuy tag comes back on the node given to callBackByPopWin and marks
        // the purchase.
        g_addWarnBox(g_formatString(g_getText("buy_pvp_times_ask"), {nextAttemptPrice()}), this,
                     callfuncN_selector(PvpLayer::callBackByPopWin), kBuy);
        break;
    case kClear:
        // The price is worked out from the cool-down left at the moment of the tap.
        askClearCoolDown("clear_pvp_time_ask", clearPrice(coldTime), callfuncN_selector(PvpLayer::callBackByPopWin));
        break;
    default:
        break;
    }
}

// Sends the request that was confirmed, chosen by the node's tag. A null node or another tag sends
// nothing.
void PvpLayer::callBackByPopWin(eng::Node* node) {
    if (!node) return;
    if (node->getTag() == kBuy)
        sendRequest("compete.buy", {{"times", eng::Variant(1)}}, reply_selector(PvpLayer::buyTimesServerCallBack));
    else if (node->getTag() == kClearConfirmTag)
        sendRequest("compete.clear_cd", {}, reply_selector(PvpLayer::clearServerCallBack));
}

// The price rises by 2 with each attempt bought: 2 with none bought, 10 with four. The sum is done
// in 64 bits, so a very large count is clamped instead of overflowing.
int PvpLayer::nextAttemptPrice() const { return g_clampedInt((boughtTimes + 1LL) * 2); }

bool PvpLayer::buyTimesServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.buy");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("buy_pvp_times_succ"), true);
    // Must come before boughtTimes is raised, because the price depends on it: with one attempt
    // bought this one costs 4, and after the increase the function would return 6.
    UserInfo::getInstance()->pay(RES_GOLD, nextAttemptPrice());
    boughtTimes = g_clampedInt(boughtTimes + 1LL);
    // The new count is kept up locally; no status is asked for after a purchase.
    times = g_clampedInt(times + 1LL);
    txtTimes->setString(std::to_string(times));
    return true;
}

bool PvpLayer::clearServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.clear_cd");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("clear_pvp_time_succ"), true);
    // Charged before coolDownCleared is called, because the price is derived from coldTime. The
    // negative amount makes it a payment.
    UserInfo::getInstance()->resGetOrConsume(RES_GOLD, -clearPrice(coldTime));
    coolDownCleared();
    return true;
}

// Shared by the heads and the challenge buttons. A tag up to kChallengeTagBase is passed on as it
// is to the hero information, centred on the running scene; a higher one sends a challenge to the
// id left after subtracting the base.
void PvpLayer::headChallengeTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (tag <= kChallengeTagBase) {
        HeroInfoTab* info = HeroInfoTab::create(0, tag, 1);
        if (!info) return;
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        const eng::Size size = info->getContentSize();
        info->setPosition(eng::Vec2((win.width - size.width) / 2, (win.height - size.height) / 2));
        eng::Director::getInstance()->getRunningScene()->addChild(info, kNestedZOrder);
        return;
    }
    sendRequest("compete.challenge", {{"opp_id", eng::Variant(tag - kChallengeTagBase)}},
                reply_selector(PvpLayer::challengeServerCallBack));
}

// If handOverBattle takes the reply, nothing more is done here. Otherwise a pop-up tells the
// outcome from "ifWin", and the status is asked for again so that attempts, ranking and opponents
// are brought up to date.
bool PvpLayer::challengeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.challenge");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (handOverBattle(reply, *params)) return true;
    g_addPopBox(g_getText(eng::vBool(*params, "ifWin") ? "challenge_succ" : "challenge_fail"), true);
    askStatus();
    // The status request holds the pending slot now.
    return false;
}

// Passes the closing on as a finished tap on the close button, because btnCloseCallBack ignores
// other touch phases.
void PvpLayer::messageCallBack(eng::Node*) { btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED); }

void PvpLayer::btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    // Checked before the world map scene is created, so that the earlier phases of a touch don't
    // build one.
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    leaveFor(sender, WorldMap2::createScene(0));
}
