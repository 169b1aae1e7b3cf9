/*
 * Asks for the player's resources, copies the reply into the shared UserInfo profile and redraws
 * the rows from there. The exchange and use buttons meet in btnEndTouchEvent, which opens a number
 * picker or the shop; the picker's callback sends a request, and its reply handler books the
 * result before showInfo draws again. The callbacks take just a number from the picker, so the
 * chosen prop and the amounts wait in fields until the reply arrives. While the guide stands at
 * "JZJZ", clipCallBack leads from the greeting through the food prop to closing the window.
 */
#include "worldmap/ResourceLayer.h"

#include <climits>
#include <cstdio>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/InputNumber.h"
#include "ui/MallBuy.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

constexpr int kPickerZ = 2000;
constexpr int kExchangePickerZ = 10000;
// The use buttons' props, rows 1 to 5: food, iron, wood, copper, recruits.
constexpr int kRowProps[ResourceLayer::kRowCount] = {0, 60, 80, 50, 70, 90};
// showInfo also compares the recruits' label with this text to decide on the factor 1.3, so the
// two have to change together.
const char* const kBoostText = "30%";

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Writes an int key of the reply into field when the reply has it; other keys stay as they are.
void takeInt(const eng::VariantMap& params, const char* key, int& field) {
    if (eng::vfind(params, key)) field = eng::vInt(params, key, field);
}

} // namespace

// The widgets are looked up and wired first and the request goes out last, because its reply
// handler ends in showInfo, which writes to these rows and labels.
bool ResourceLayer::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/resource_layer.json");
    listView = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    for (int i = 0; i < kRowCount; ++i) {
        rows[i] = listView->getItem(i);
        // A missing row is replaced by an empty layout, so rows[] holds no null for the lookups
        // below. Appending keeps the index right: a list of four rows lacks item 4, and the new
        // layout becomes item 4.
        if (!rows[i]) {
            eng::log("new/resource_layer.json: listView1 has no row %d", i);
            rows[i] = eng::ui::Layout::create();
            listView->pushBackCustomItem(rows[i]);
        }
    }
    silverText = g_layoutChild<eng::ui::Text>(rows[0], "txtSilver");
    goldText = g_layoutChild<eng::ui::Text>(rows[0], "txtGold");
    changeButton = g_layoutChild<eng::ui::Button>(rows[0], "btnChange");
    changeButton->setTag(kChangeTag);
    changeButton->addTouchEventListener(this, toucheventselector(ResourceLayer::btnEndTouchEvent));
    payButton = g_layoutChild<eng::ui::Button>(rows[0], "btnPay");
    payButton->setTag(kPayTag);
    payButton->addTouchEventListener(this, toucheventselector(ResourceLayer::btnEndTouchEvent));
    payButton->setVisible(false);
    // Row 0 holds silver and gold and has no use button. The prop id becomes the button's tag: row
    // 2, iron, gets 80, and btnEndTouchEvent reads it back.
    for (int i = 1; i < kRowCount; ++i) {
        auto* use = g_layoutChild<eng::ui::Button>(rows[i], "btnUse");
        use->setTag(kRowProps[i]);
        use->addTouchEventListener(this, toucheventselector(ResourceLayer::btnEndTouchEvent));
    }
    sendRequest("game_user.resource", {}, reply_selector(ResourceLayer::resourceServerCallBack));
    return true;
}

// Recruits take their figures from this layer's fields, the other rows from the profile; default
// serves row 5. The boost is a bare pointer borrowed from the profile and may be null, so test it
// and do not keep it beyond the drawing.
ResourceLayer::BoostRow ResourceLayer::boostRow(int row) const {
    const UserInfo* u = UserInfo::getInstance();
    switch (row) {
    case 1: return {kRowProps[1], u->food, u->foodOP, u->xzfn.get()};
    case 2: return {kRowProps[2], u->iron, u->ironOP, u->tjtz.get()};
    case 3: return {kRowProps[3], u->wood, u->woodOP, u->kmzs.get()};
    case 4: return {kRowProps[4], u->copper, u->copperOP, u->cygj.get()};
    default: return {kRowProps[5], recruitStock, recruitOutput, u->zbmm.get()};
    }
}

// Returns false when replyParams finds nothing for this request, and true once the reply is dealt
// with, a refusal included. Figures missing from the reply keep their old value, so the exchange
// rate stays 10 until a reply names another.
bool ResourceLayer::resourceServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "game_user.resource");
    if (!params) return false;
    // A refusal carries no figures: the profile keeps what it holds.
    if (showReplyMessage(*params)) return true;
    UserInfo* u = UserInfo::getInstance();
    takeInt(*params, "food", u->food);
    takeInt(*params, "iron", u->iron);
    takeInt(*params, "wood", u->wood);
    takeInt(*params, "copper", u->copper);
    takeInt(*params, "silver", u->silver);
    takeInt(*params, "gold", u->gold);
    takeInt(*params, "foodOP", u->foodOP);
    takeInt(*params, "ironOP", u->ironOP);
    takeInt(*params, "woodOP", u->woodOP);
    takeInt(*params, "copperOP", u->copperOP);
    takeInt(*params, "soul", u->soul);
    takeInt(*params, "recruit_times", u->recru_times);
    takeInt(*params, "rate", exchangeRate);
    if (TopMenu* menu = g_runningMainMenu()) menu->refreshResource();
    takeInt(*params, "recuri", recruitStock);
    takeInt(*params, "recuriOP", recruitOutput);
    showInfo();
    if (GuideStep::isAt("JZJZ")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // The overlay hangs on the main menu when there is one, otherwise on this layer;
        // clipCallBack has to look in both places to take it down.
        eng::Node* parent = g_runningMainMenu();
        GuideStep::show(parent ? parent : static_cast<eng::Node*>(this), kGuideTag, kGuideWelcomeStep, this,
                        toucheventselector(ResourceLayer::clipCallBack),
                        eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_jzjz10", true);
    }
    return true;
}

// Draws from the profile and the recruit fields without asking the server, so a handler must
// update those before calling it.
void ResourceLayer::showInfo() {
    const UserInfo* u = UserInfo::getInstance();
    silverText->setString(std::to_string(u->silver));
    goldText->setString(std::to_string(u->gold));
    for (int i = 1; i < kRowCount; ++i) {
        const BoostRow r = boostRow(i);
        auto* add = g_layoutChild<eng::ui::Text>(rows[i], "txtAdd");
        g_layoutChild<eng::ui::Text>(rows[i], "txtTotal")->setString(std::to_string(r.total));
        if (r.boost) {
            add->setString(kBoostText);
            g_layoutChild<eng::ui::Text>(rows[i], "txtTime")
                ->setString(g_getTimeDiffString(g_secondsUntil(r.boost->end_time)));
        }
        std::string output = std::to_string(r.output);
        // The recruits' output comes unboosted; the other outputs already hold their boost.
        if (i == kRowCount - 1 && add->getString() == kBoostText) {
            char buf[32];
            // Rounded to a whole number: an output of 250 is written as 325, and 251 gives 326.3,
            // written as 326.
            std::snprintf(buf, sizeof buf, "%.0lf", r.output * 1.3);
            output = buf;
        }
        g_layoutChild<eng::ui::Text>(rows[i], "txtOutput")->setString(output);
    }
}

// Sorts taps by the sender's tag. clipCallBack also calls it with a button of its own that is on
// no screen, so nothing but the tag may be relied on here.
void ResourceLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    eng::Scene* scene = runningScene();
    if (!scene) return;
    if (tag == kChangeTag) {
        const int gold = UserInfo::getInstance()->gold;
        if (gold <= 0) {
            g_addPopBox(g_getText("please_pay_first"), true);
            return;
        }
        InputNumber* picker = InputNumber::create();
        if (!picker) return;
        scene->addChild(picker, kExchangePickerZ);
        picker->setParams(this, callfuncN_selector(ResourceLayer::exchangeNumCallBack),
                          g_getText("please_input_gold_num"), gold, 1);
        return;
    }
    if (tag < 50 || tag > 90) return;  // the use buttons carry props 50 to 90
    selectedPropId = tag;
    // An owned prop opens the picker with the owned count. Null means the player holds none, and
    // the shop opens for the same prop id instead.
    if (UserProPtr owned = DataCacheManager::getInstance()->getUserPropertyByProId(tag)) {
        InputNumber* picker = InputNumber::create();
        if (!picker) return;
        scene->addChild(picker, kPickerZ);
        picker->setParams(this, callfuncN_selector(ResourceLayer::getNumCallBack15), g_getText("use_prop_num"),
                          owned->count, owned->count);
        return;
    }
    MallBuy* buy = MallBuy::create();
    if (!buy) return;
    scene->addChild(buy, kPickerZ);
    buy->setParams(this, callfuncN_selector(ResourceLayer::mallBuyPopCallBack), MallBuy::kKindProp, tag, 0, 0, 0);
}

// The picker passes the chosen number as the node's tag. It is kept because the reply handler
// works out the new balances from it.
void ResourceLayer::exchangeNumCallBack(eng::Node* node) {
    if (!node) return;
    goldToExchange = node->getTag();
    sendRequest("game_user.exchange_silver", {{"gold_to_exchange", eng::Variant(goldToExchange)}},
                reply_selector(ResourceLayer::exchangeServerCallBack));
}

bool ResourceLayer::exchangeServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "game_user.exchange_silver");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Multiplied in 64 bits and capped, since the product can exceed an int: 300 gold at rate 10
    // gives 3000 silver, while 300000000 gold would give 3000000000 and is booked as INT_MAX.
    const long long silver = static_cast<long long>(goldToExchange) * exchangeRate;
    UserInfo* u = UserInfo::getInstance();
    u->resGetOrConsume(RES_SILVER, static_cast<int>(silver > INT_MAX ? INT_MAX : silver));
    u->resGetOrConsume(RES_GOLD, -goldToExchange);
    showInfo();
    g_addPopBox(g_getText("exchange_succ"), true);
    return true;
}

void ResourceLayer::getNumCallBack15(eng::Node* node) {
    if (!node) return;
    useNumber = node->getTag();
    usedPropId = selectedPropId;
    sendRequest("user_pro.use_user", {{"pro_id", eng::Variant(usedPropId)}, {"num", eng::Variant(useNumber)}},
                reply_selector(ResourceLayer::usePropCallBack));
}

// Books the use with the prop and number that were sent, then redraws. A prop unknown to the cache
// leaves the name in the message empty.
bool ResourceLayer::usePropCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_pro.use_user");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    auto* cache = DataCacheManager::getInstance();
    cache->useUserProperty(usedPropId, useNumber, true);
    showInfo();
    PropertyPtr prop = cache->getProperty(usedPropId);
    g_addPopBox(g_formatString(g_getText("use_prop_success"), {prop ? prop->name : std::string()}), true);
    if (GuideStep::isAt("JZJZ"))
        GuideStep::show(this, kGuideTag, kGuideCloseStep, this, toucheventselector(ResourceLayer::clipCallBack),
                        eng::Vec2(570, 150), "guide_to_close");
    return true;
}

// The shop does not use the prop, so during the guide the food step is shown again and its tap
// comes back to btnEndTouchEvent.
void ResourceLayer::mallBuyPopCallBack(eng::Node*) {
    if (GuideStep::isAt("JZJZ")) showFoodStep();
}

void ResourceLayer::showFoodStep() {
    GuideStep::show(this, kGuideTag, kGuideFoodStep, this, toucheventselector(ResourceLayer::clipCallBack),
                    eng::Vec2(490, 600), "guide_to_jzjz3");
}

// Takes the overlay down before acting, because the next step is shown under the same tag. The
// sender's tag tells which step was tapped; without a node the value is 0 and nothing follows.
void ResourceLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    TopMenu* menu = g_runningMainMenu();
    if (menu && dynamic_cast<ClippingGuide*>(menu->getChildByTag(kGuideTag))) GuideStep::dismiss(menu, kGuideTag);
    else GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    switch (node ? node->getTag() : 0) {
    case kGuideWelcomeStep: showFoodStep(); break;
    case kGuideFoodStep: {
        // A button made just to carry the food prop's tag through the normal tap path. The RefPtr
        // holds it for the length of the call.
        eng::RefPtr<eng::ui::Button> use(eng::ui::Button::create());
        use->setTag(kFoodProp);
        btnEndTouchEvent(use.get(), eng::ui::TOUCH_EVENT_ENDED);
        break;
    }
    case kGuideCloseStep: {
        // The first manor's city becomes the selected one before the manor's guide is refreshed,
        // and this window closes last. With no manor the selection stays as it is.
        const auto& manors = DataCacheManager::getInstance()->manorList;
        if (!manors.empty() && manors.front()) g_currentSelectedCity.setId(manors.front()->city_id);
        if (eng::Scene* scene = runningScene())
            if (auto* manor = dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag))) manor->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    }
    default: break;
    }
}
