/*
 * Lets a chosen hero repair one value of the selected city and previews what the order costs and
 * yields. Touching a head sets heroId and a first count of times; the slider and the two boxes
 * then change that order, and refreshByTimes recomputes the figures through repair_rules.
 * Confirming sends it, and the reply handler books the result on city, user and hero, partly from
 * the numbers on show, before it starts a new preview. The guide runs through the same slider and
 * confirm handlers.
 */
#include "city/FixWall.h"

#include "core/Formulas.h"

#include <new>

#include "city/InnerCity2.h"
#include "city/RepairRules.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

const eng::Vec2 kStripAt(80, 590);
const eng::Vec2 kSliderHole(455, 605);
const eng::Vec2 kConfirmHole(485, 420);
const eng::Vec2 kCloseHole(575, 150);

// Copies the hero into the struct the rules take. Soldiers come from getSolidersNum here, while
// the copper figure and the troop text read soilder_num.
repair_rules::HeroFigures figuresOf(const Hero& h) {
    repair_rules::HeroFigures f;
    f.leadership = h.getLeadershipTotal();
    f.intelligence = h.getIntellTotal();
    f.politicTrend = h.getPoliticTrendTotal();
    f.soldiers = h.getSolidersNum();
    f.skill = h.skill;
    f.kind = h.kind;
    return f;
}

void showNumber(eng::ui::Text* text, int n) { text->setString(std::to_string(n)); }

}  // namespace

FixWall* FixWall::create(int repairType) {
    auto* layer = new (std::nothrow) FixWall();
    if (layer && layer->init(repairType)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

std::string FixWall::layoutFile(int kind) {
    if (kind == 1) return "new/fix_wall.json";
    if (kind == 2) return "new/fix_road.json";
    return "new/fix_safe.json";
}

bool FixWall::init(int kind) {
    if (!BaseLayer::init()) return false;
    repairType = kind;
    frame = loadFramedLayout(layoutFile(kind));
    timesText = g_layoutChild<eng::ui::Text>(frame, "txtTimes");
    staminaText = g_layoutChild<eng::ui::Text>(frame, "txtPhysical");
    troopText = g_layoutChild<eng::ui::Text>(frame, "txtRecruit");
    consumeText = g_layoutChild<eng::ui::Text>(frame, "txtConsume");
    noConsumeText = g_layoutChild<eng::ui::Text>(frame, "txtNoConsume");
    effectSilverText = g_layoutChild<eng::ui::Text>(frame, "txtEffect");
    copperText = g_layoutChild<eng::ui::Text>(frame, "txtCopper");
    effectText = g_layoutChild<eng::ui::Text>(frame, kind == 2 ? "txtTraffic" : "txtDefence");
    experienceText = g_layoutChild<eng::ui::Text>(frame, "txtExperience");
    reputationText = g_layoutChild<eng::ui::Text>(frame, "txtRepu");
    slider = g_layoutChild<eng::ui::Slider>(frame, "slider1");
    slider->addEventListenerSlider(this, sliderpercentchangedselector(FixWall::sliderPercentChanged));
    effectBox = g_layoutChild<eng::ui::CheckBox>(frame, "checkBox1");
    staminaBox = g_layoutChild<eng::ui::CheckBox>(frame, "checkBox2");
    effectBox->setTag(kEffectBoxTag);
    staminaBox->setTag(kStaminaBoxTag);
    for (eng::ui::CheckBox* box : {effectBox, staminaBox})
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(FixWall::selectedEvent));
    confirmButton = g_layoutChild<eng::ui::Button>(frame, "btnConfirm");
    confirmButton->setTag(kConfirmTag);
    confirmButton->addTouchEventListener(this, toucheventselector(FixWall::btnEndTouchEvent));
    if (GuideStep::isAt("XSDL")) slider->setPercent(0);
    heroId = 0;
    return true;
}

void FixWall::onEnter() {
    BaseLayer::onEnter();
    // onEnter can run again for the same layer, so the strip is built once, with the heroes
    // waiting at that moment.
    if (!heroStrip) {
        heroStrip = HeroListView::create();
        heroStrip->setName("heroStrip");
        heroStrip->setPosition(kStripAt);
        frame->addChild(heroStrip, 1000, kHeroStripTag);
        heroStrip->setHeroVector(DataCacheManager::getInstance()->getWaitingHerosByCity(g_currentSelectedCity.id()),
                                 this, toucheventselector(FixWall::headBtnEndTouchEvent), 0);
    }
    // The guide brings a slider of its own while the layer's is hidden. Both report to
    // sliderPercentChanged, which therefore works on its sender. The tag test keeps a second entry
    // from stacking another guide.
    if (GuideStep::isAt("XSDL") && !getChildByTag(kGuideTag)) {
        slider->setVisible(false);
        GuideStep::showSlider(this, kGuideTag, kGuideSliderStep, this,
                              sliderpercentchangedselector(FixWall::sliderPercentChanged), kSliderHole);
    }
}

HeroPtr FixWall::hero() const { return heroId ? DataCacheManager::getInstance()->getHeroById(heroId) : nullptr; }

void FixWall::showTimes(int t) {
    times = t;
    showNumber(timesText, t);
}

// Takes the first count from the rules, which get 0 stamina when no hero is chosen. Ten times fill
// the slider, so t = 7 puts it at 70.
void FixWall::timesFromStamina() {
    HeroPtr h = hero();
    const int t = repair_rules::timesOnChoice(h ? h->physical : 0);
    showTimes(t);
    slider->setPercent(t == 0 ? 0 : static_cast<int>(t / 10.0 * 100));
    refreshByTimes(t);
}

void FixWall::headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    heroId = node->getTag();
    timesFromStamina();
}

// Turns the percentage into a count, dropping fractions, and holds it to what the stamina covers.
// Without a hero the slider goes back to 0 and the count stays as it was.
void FixWall::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* moved = dynamic_cast<eng::ui::Slider*>(sender);
    if (!moved) return;
    HeroPtr h = hero();
    if (!h) {
        moved->setPercent(0);
        return;
    }
    const int stamina = h->physical / repair_rules::kStaminaPerTime;
    int t = static_cast<int>(moved->getPercent() / 100.0 * repair_rules::kMaxTimes);
    // A drag beyond the stamina is pulled back: with enough for 4 times, asking for 8 gives t = 4
    // and the slider at 40.
    if (t > stamina) {
        t = stamina;
        moved->setPercent(static_cast<int>(stamina / 10.0 * 100));
    }
    showTimes(t);
    refreshByTimes(t);
    // The percentage tested here is the one left after the clamp. The layer's slider takes it over
    // before the removal, because moved may be the guide's slider and go with it. The old guide
    // must leave first, as the confirm step reuses its tag.
    if (GuideStep::isAt("XSDL") && moved->getPercent() > 20) {
        slider->setVisible(true);
        slider->setPercent(moved->getPercent());
        removeChildByTag(kGuideTag);
        GuideStep::show(this, kGuideTag, kGuideConfirmStep, this, toucheventselector(FixWall::clipCallBack),
                        kConfirmHole, "guide_to_sure");
    }
}

void FixWall::selectedEvent(eng::Ref*, eng::ui::CheckBoxEventType) {
    if (hero() && times >= 1) refreshByTimes(times);
}

// Recomputes the figures from t and the two boxes, then writes the texts. It does not store t;
// showTimes does that. Without a hero the previous numbers stay on show.
void FixWall::refreshByTimes(int t) {
    HeroPtr h = hero();
    if (!h) return;
    if (t < 1) {
        consumed = sparedSilver = effectSilver = copperShown = effectShown = experienceShown = 0;
    } else {
        // Each box costs 10 silver per time: for t = 3 with both ticked, effectSilver and
        // sparedSilver are 30 each and consumed is 0. effectShown must be set first, since the
        // experience is worked out from it.
        effectShown = repair_rules::effect(figuresOf(*h), t, effectBox->isSelected());
        effectSilver = effectBox->isSelected() ? t * 10 : 0;
        consumed = staminaBox->isSelected() ? 0 : t * repair_rules::kStaminaPerTime;
        sparedSilver = staminaBox->isSelected() ? t * 10 : 0;
        copperShown = repair_rules::copper(h->soilder_num, t);
        experienceShown = repair_rules::experience(effectShown, h->getExperenceAddition());
    }
    showNumber(consumeText, consumed);
    showNumber(noConsumeText, sparedSilver);
    showNumber(effectSilverText, effectSilver);
    showNumber(copperText, copperShown);
    showNumber(staminaText, h->physical);
    showNumber(troopText, h->soilder_num);
    showNumber(experienceText, experienceShown);
    showNumber(effectText, effectShown);
    showNumber(reputationText, effectShown);
}

int FixWall::getExper(int effect) { return repair_rules::experienceOf(effect); }

void FixWall::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (!hero() || times == 0) {
        g_addPopBox(g_getText("fix_err"), true);
        return;
    }
    eng::VariantMap p;
    p["city_id"] = g_currentSelectedCity.id();
    p["sum"] = times;
    p["type"] = repairType;
    p["c_swordman"] = heroId;
    p["double_effect"] = effectBox->isSelected();
    // The flag is the reverse of the box: a tick means silver is paid instead of stamina.
    p["need_physical"] = !staminaBox->isSelected();
    sendRequest("city.fix_wall", p, reply_selector(FixWall::fixWallServerCallBack));
}

// Returns false when replyParams finds nothing for this command. If the server sent a message, it
// counts as handled and nothing is booked.
bool FixWall::fixWallServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.fix_wall");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const int gained = eng::vInt(*params, "value");
    if (CityPtr city = g_currentSelectedCity.get()) {
        int& value = repairType == 1 ? city->defence : repairType == 2 ? city->traffic : city->safe;
        value = repair_rules::raisedCityValue(value, gained);
    }
    UserInfo* user = UserInfo::getInstance();
    user->reputation = g_clampedInt(static_cast<long long>(user->reputation) + eng::vInt(*params, "reputation"));
    // consumed still holds the previewed cost here, so this must run before timesFromStamina
    // recomputes it. Widening to long long keeps the subtraction from overflowing before the
    // clamp.
    if (HeroPtr h = hero()) h->physical = g_clampedInt(static_cast<long long>(h->physical) - consumed);
    g_addPopBox(g_getText("fix_success"), true);
    // A silver entry in the reply means that copper and silver are both booked from the server's
    // amounts; without it they come from the preview. Spending is passed as a negative number, and
    // widening before the minus keeps the lowest int from overflowing.
    if (params->count("silver")) {
        user->resGetOrConsume(940, g_clampedInt(-static_cast<long long>(eng::vInt(*params, "copper"))));
        user->resGetOrConsume(950, g_clampedInt(-static_cast<long long>(eng::vInt(*params, "silver"))));
    } else {
        user->resGetOrConsume(940, -(copperShown / 4));
        if (sparedSilver + effectSilver > 0) user->resGetOrConsume(950, -(sparedSilver + effectSilver));
    }
    // Offers a new count from the lowered stamina, overwriting the preview numbers the bookings
    // above have used.
    timesFromStamina();
    if (GuideStep::isAt("XSDL")) scheduleOnce(schedule_selector(FixWall::initTimerOnce), 0);
    return true;
}

void FixWall::initTimerOnce(float) {
    GuideStep::report("XSDL", this, reply_selector(FixWall::freshCodeCallback));
}

bool FixWall::freshCodeCallback(eng::VariantMap* reply) {
    const GuideStep::Reply r = GuideStep::takeReport(reply);
    if (r == GuideStep::Reply::NotMine) return false;
    // The close step appears only if this report moved the guide on and it now stands at LQRW.
    if (r == GuideStep::Reply::Advanced && GuideStep::isAt("LQRW"))
        GuideStep::show(this, kGuideTag, kGuideCloseStep, this, toucheventselector(FixWall::clipCallBack), kCloseHole,
                        "guide_to_close");
    return true;
}

// Takes the guide down from this layer or, failing that, from the scene's top menu, then acts by
// the step in the sender's tag. Confirm goes through the normal button handler, so its checks
// apply here too.
void FixWall::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (getChildByTag(kGuideTag))
        removeChildByTag(kGuideTag);
    else if (eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr)
        menu->removeChildByTag(kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kGuideConfirmStep) {
        btnEndTouchEvent(confirmButton, type);
    } else if (node->getTag() == kGuideCloseStep) {
        if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr)
            city->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    }
}
