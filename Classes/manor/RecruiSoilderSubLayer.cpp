/*
 * Lets the player pick how many soldiers of one type to recruit, sends the order and books the
 * result locally. The limit is worked out once, while the screen is built; slider and typed input
 * both become an amount that refreshes the same box and totals. Confirming reads the box again,
 * and the reply handler updates the manor, the manor scene and the player's resources. At guide
 * step ZMXB overlays drive the same handlers, and the screen stays open after a success so that
 * further overlays can follow.
 */
#include "manor/RecruiSoilderSubLayer.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "manor/RecruiSoilderLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
std::string number(int v) { return std::to_string(v); }
// A cost of zero or less gives 0 instead of a division by zero.
int quotient(int have, int cost) { return cost > 0 ? have / cost : 0; }

}  // namespace

RecruiSoilderSubLayer* RecruiSoilderSubLayer::create(int type) {
    return eng::createAutoreleased<RecruiSoilderSubLayer>(type);
}

// The scarcest input decides: 1000 recruits at 1 each, 5000 food at 20, 900 wood at 3 and 800 iron
// at 2 give 1000, 250, 300 and 400, so the result is 250. A negative stock ends as 0.
int RecruiSoilderSubLayer::maximumFor(const Soilder& s, const Manor* manor, int food, int wood, int iron) {
    if (!manor) return 0;
    int most = quotient(manor->recruit, s.need_recuri);
    most = std::min(most, quotient(food, s.need_food));
    most = std::min(most, quotient(wood, s.need_wood));
    most = std::min(most, quotient(iron, s.need_iron));
    return std::max(most, 0);
}

// Looked up from the selected city at each call rather than kept from init, so it can be null at a
// later step and callers check it.
ManorPtr RecruiSoilderSubLayer::manor() const {
    return DataCacheManager::getInstance()->getManorByCityId(g_currentSelectedCity.id());
}

bool RecruiSoilderSubLayer::init(int type) {
    if (!BaseLayer::init()) return false;
    soldierType = type;
    soldier = DataCacheManager::getInstance()->getSoilder(type);
    if (!soldier) {
        eng::log("recruiting amount: no soldier type %d in the catalogue", type);
        return false;
    }
    imageBg = loadFramedLayout("new/recrui_soilder_sub.json");
    layer1 = g_layoutChild<eng::ui::Widget>(imageBg, "layer1");
    auto text = [this](const char* name) { return g_layoutChild<eng::ui::Text>(layer1, name); };
    const Soilder& s = *soldier;
    text("txtName")->setString(s.name);
    recruitsText = text("txtRecuit");
    const std::pair<const char*, int> values[] = {
        {"txtAttack", s.attack},        {"txtDefence", s.defence}, {"txtLife", s.life},
        {"txtAtkRange", s.attack_range}, {"txtSpeed", s.speed},     {"txtLoad", s.loadage},
        {"txtConsume", s.consume},      {"txtMovRange", s.move_range}, {"txtFood1", s.need_food},
        {"txtIron1", s.need_iron},      {"txtWood1", s.need_wood}, {"txtRecuit1", s.need_recuri},
    };
    for (const auto& v : values) text(v.first)->setString(number(v.second));
    slider = g_layoutChild<eng::ui::Slider>(layer1, "slider1");
    amountBox = amount_entry::makeBox(layer1, eng::Vec2(138, 155), eng::Size(90, 35), 10, this);
    amountBox->setName("amountBox");
    totalFood = text("txtFood2");
    totalIron = text("txtIron2");
    totalWood = text("txtWood2");
    totalRecruits = text("txtRecuit2");
    auto* confirm = g_layoutChild<eng::ui::Button>(layer1, "btnConfirm");
    confirm->setTag(kConfirmTag);
    confirm->addTouchEventListener(this, toucheventselector(RecruiSoilderSubLayer::btnCallBack));
    auto* cancel = g_layoutChild<eng::ui::Button>(layer1, "btnCancel");
    cancel->setTag(kCloseButtonTag);
    cancel->addTouchEventListener(this, toucheventselector(BaseLayer::btnCloseCallBack));

    const UserInfo* u = UserInfo::getInstance();
    ManorPtr m = manor();
    // Without a manor the slider gets no listener and maximum becomes 0, so confirming sends
    // nothing.
    if (m) {
        slider->addEventListenerSlider(this, sliderpercentchangedselector(RecruiSoilderSubLayer::sliderPercentChanged));
        recruitsText->setString(number(m->recruit));
        // Only a notice: fewer than 500 recruits do not stop the player from recruiting.
        if (m->recruit < 500) g_addPopBox(g_getText("recrui_no_less"), true);
    }
    maximum = maximumFor(s, m.get(), u->food, u->wood, u->iron);
    isNested = true;
    if (GuideStep::isAt("ZMXB")) {
        // The overlay brings its own slider, wired to the same handler, so the real one stays
        // hidden until sliderPercentChanged hands the position over.
        slider->setVisible(false);
        GuideStep::showSlider(this, kGuideTag, 0, this, sliderpercentchangedselector(RecruiSoilderSubLayer::sliderPercentChanged),
                              eng::Vec2(380, 500));
    }
    return true;
}

void RecruiSoilderSubLayer::onEnter() { BaseLayer::onEnter(); }

// An amount of 0 is let through, and btnCallBack then sends nothing. With a maximum of 250, typing
// 400 gives 250 and -3 gives 0.
int RecruiSoilderSubLayer::clamped(int typed) const {
    if (maximum < 1) return 0;
    return std::clamp(typed, 0, maximum);
}

// An amount no larger than maximum keeps each product within the stock it was divided from, so
// plain int products fit.
void RecruiSoilderSubLayer::showTotals(int n) {
    if (!soldier) return;
    totalFood->setString(number(n * soldier->need_food));
    totalIron->setString(number(n * soldier->need_iron));
    totalWood->setString(number(n * soldier->need_wood));
    totalRecruits->setString(number(n * soldier->need_recuri));
}

void RecruiSoilderSubLayer::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* moved = dynamic_cast<eng::ui::Slider*>(sender);
    if (!moved) return;
    const int n = amount_entry::shareOf(moved->getPercent(), maximum);
    amount_entry::show(amountBox, n);
    showTotals(n);
    // The handler serves two sliders, but only the guide's moves the guide on, and only past the
    // halfway mark. Its position is copied to the real slider before the overlay goes.
    if (GuideStep::isAt("ZMXB") && moved->getPercent() > 50 && moved != slider) {
        slider->setVisible(true);
        slider->setPercent(moved->getPercent());
        eng::RefPtr<RecruiSoilderSubLayer> keep(this);
        GuideStep::dismiss(this, kGuideTag);
        GuideStep::show(this, kGuideTag, 0, this, toucheventselector(RecruiSoilderSubLayer::clipCallBack),
                        eng::Vec2(225, 395), "guide_to_sure");
    }
}

// The corrected number goes back into the box, the slider and the totals, so that they agree after
// an out-of-range entry.
void RecruiSoilderSubLayer::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    if (box != amountBox) return;
    const int n = clamped(amount_entry::read(box));
    amount_entry::show(amountBox, n);
    amount_entry::moveSlider(slider, n, maximum);
    showTotals(n);
}

void RecruiSoilderSubLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node || node->getTag() != kConfirmTag) return;
    // A typed amount not yet confirmed by ending the edit is kept within the bounds too.
    amount = clamped(amount_entry::read(amountBox));
    ManorPtr m = manor();
    if (amount == 0 || !m) return;
    eng::VariantMap params;
    params["manor_id"] = eng::Variant(m->id);
    params["quantity"] = eng::Variant(amount);
    params["solider_id"] = eng::Variant(soldierType);
    sendRequest("manor.recuri", params, reply_selector(RecruiSoilderSubLayer::confirmCallback));
}

// Nothing is booked for a reply to another command or when showReplyMessage returns true.
// Otherwise the recruit count comes from the server, while troops and resources are changed here
// by the amount.
bool RecruiSoilderSubLayer::confirmCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.recuri");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    ManorPtr m = manor();
    if (m) {
        m->recruit = eng::vInt(*params, "recruiNo", m->recruit);
        recruitsText->setString(number(m->recruit));
    }
    amount = clamped(amount_entry::read(amountBox));
    eng::Scene* scene = runningScene();
    // When the manor scene is not part of the running scene the cast yields null and its stock is
    // left alone.
    if (auto* layer = scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr)
        layer->maintainMs(soldierType, amount);
    UserInfo* u = UserInfo::getInstance();
    // Widened before multiplying, so a large product is clamped to the int range instead of
    // overflowing.
    u->pay(RES_FOOD, g_clampedInt(static_cast<long long>(amount) * soldier->need_food));
    u->pay(RES_WOOD, g_clampedInt(static_cast<long long>(amount) * soldier->need_wood));
    u->pay(RES_IRON, g_clampedInt(static_cast<long long>(amount) * soldier->need_iron));
    if (m) m->troops = wideSum(m->troops, amount);
    g_addPopBox(g_formatString(g_getText("succ_recrui"), {soldier->name, amount}), true);
    u->gainExperience(eng::vInt(*params, "experi", 0));
    // In the guide the screen stays open as the target of the report's reply; closing is left to
    // step 3 of clipCallBack.
    if (GuideStep::isAt("ZMXB")) {
        GuideStep::report("ZMXB", this, reply_selector(RecruiSoilderSubLayer::freshCodeCallback));
        return false;
    }
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

bool RecruiSoilderSubLayer::freshCodeCallback(eng::VariantMap* reply) {
    const GuideStep::Reply r = GuideStep::takeReport(reply);
    if (r == GuideStep::Reply::NotMine) return false;
    if (r == GuideStep::Reply::Refused) return true;
    if (GuideStep::isAt("BDBZ")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // This overlay hangs on the running scene, not on this layer; g_dismissRecruitGuide finds
        // it there when the layer has none.
        GuideStep::show(runningScene(), kGuideTag, 2, this, toucheventselector(RecruiSoilderSubLayer::clipCallBack),
                        eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_bdbz", true);
    }
    return false;
}

// The sender's tag is the guide step: 0 confirms the amount, 2 points at the close button, 3
// closes the screen.
void RecruiSoilderSubLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    eng::RefPtr<RecruiSoilderSubLayer> keep(this);
    const int step = node->getTag();
    g_dismissRecruitGuide(this, kGuideTag);
    switch (step) {
    // Step 0 equals kConfirmTag, so the overlay's sender passes btnCallBack's tag check like the
    // confirm button.
    case 0: btnCallBack(sender, eng::ui::TOUCH_EVENT_ENDED); break;
    case 2:
        GuideStep::show(this, kGuideTag, 3, this, toucheventselector(RecruiSoilderSubLayer::clipCallBack),
                        eng::Vec2(540, 295), "guide_to_close");
        break;
    case 3:
        // The parent is asked first, while this screen is still its child.
        if (auto* recruiting = dynamic_cast<RecruiSoilderLayer*>(getParent())) recruiting->guideToClose();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    default: break;
    }
}
