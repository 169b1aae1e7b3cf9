/*
 * Loads the troops page from its layout, fills it from the cached hero and turns taps into pop-ups
 * or server commands. A change to the hero runs in two halves: a touch or box callback sends a
 * command through send, and the matching reply callback leaves everything as it was if the reply
 * carries a message, or else updates the cached hero and the labels. The hero can leave the cache
 * between the two halves, so the steps that need it look it up again by heroId. pendingStrategy is
 * the one choice that is held on the page from request to reply.
 */
#include "hero/HeroInfo2.h"

#include <algorithm>
#include <new>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroInfoBatchMandate.h"
#include "hero/HeroInfoBatchPill.h"
#include "hero/HeroInfoMandateTip.h"
#include "hero/HeroInfoTab.h"
#include "hero/HeroInfoTip.h"
#include "login/CodeMaps.h"
#include "manor/ManorLayer2.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {
// The order is the tag order: entry i gets tag i + 1, so "btnMandate" at index 5 gets 6, which is
// kMandateTag. Moving an entry without changing the enum in the header would make a button run
// another button's action.
const char* const kButtonNames[11] = {"btnMorale", "btnLife",   "btnDefence", "btnAttack",  "btnExp",   "btnMandate",
                                      "btnGoal",   "btnSetRecogn", "btnDismiss", "btnUse", "btnCommit"};
const eng::Color3B kRecognColor(0, 255, 0);
}  // namespace

// The bounds are tested before the table is read, so an outside kind gives 0 instead of reading
// past the array. Kind 1 reads kSlots[0] and gives slot 5; kind 5 gives slot 1.
int HeroInfo2::slotOfKind(int kind) {
    // morale, life, defence, attack, experience
    static const int kSlots[5] = {5, 2, 4, 3, 1};
    return kind >= 1 && kind <= 5 ? kSlots[kind - 1] : 0;
}

// A page whose init fails is deleted here, so the caller gets either a ready, autoreleased page or
// nullptr.
HeroInfo2* HeroInfo2::create(int heroId) {
    auto* page = new (std::nothrow) HeroInfo2();
    if (page && page->init(heroId)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

HeroInfo2::~HeroInfo2() = default;

// The widgets have to be found and the buttons filled before showHeroInfo runs at the end, because
// the show methods write to them without null checks.
bool HeroInfo2::init(int id) {
    if (!eng::Layer::init()) return false;
    heroId = id;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_2.json");
    content = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    auto text = [&](const char* name) { return g_layoutChild<eng::ui::Text>(content, name); };
    soldierNumText1 = text("txtSoldierNum1");
    soldierNumText = text("txtSoilderNum");
    foodText = text("txtFood");
    roundText = text("txtRound");
    goalText = text("txtGoal");
    moraleText = text("txtMoral");
    recognText = text("txtRecogn");
    soldierPlace = g_layoutChild<eng::ui::Widget>(content, "imgSoldier");
    // Each button is stored at its tag minus 1, the same rule by which button(tag) reads the array
    // back.
    for (int tag = 1; tag <= 11; ++tag) {
        eng::ui::Button* b = g_layoutChild<eng::ui::Button>(content, kButtonNames[tag - 1]);
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(HeroInfo2::btnEndTouchEvent));
        buttons[tag - 1] = b;
    }
    // The arrows are made in code and take their place from two labels: the height from
    // soldierNumText1, the x from soldierNumText. With that x at 200 they stand at 320 and 360.
    const float arrowY = soldierNumText1->getPositionY();
    const float arrowX = soldierNumText->getPositionX();
    // The tag does more than name the arrow: heroSerialAdjust reads it to choose the direction of
    // the move.
    auto arrow = [&](const char* picture, int tag, float dx) {
        auto* b = eng::ui::Button::create(picture, picture, "");
        b->setName(tag == kLeftArrowTag ? "leftArrow" : "rightArrow");
        b->setTag(tag);
        b->setPosition(eng::Vec2(arrowX + dx, arrowY));
        b->addTouchEventListener(this, toucheventselector(HeroInfo2::heroSerialAdjust));
        content->addChild(b);
        return b;
    };
    leftArrow = arrow("new/public/turnPageLeft.png", kLeftArrowTag, 120);
    rightArrow = arrow("new/public/turnPageRight.png", kRightArrowTag, 160);
    if (shownHero()) showHeroInfo();
    return true;
}

// Looking the hero up can have a side effect: when the cache no longer has it, the window is told
// to close. Callers therefore just return on nullptr and need no message of their own.
HeroPtr HeroInfo2::shownHero() {
    HeroInfoTab* tab = HeroInfoTab::of(this);
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    // The hero left the player (fired, captured) while the page showed it.
    if (!hero && tab) tab->closeWindow();
    return hero;
}

// Starts the guide at "BDWT" by opening a hole in the running scene, not in the window. The number
// 13 is what clipCallBack later tests to know that this first hole was tapped.
void HeroInfo2::onEnter() {
    eng::Layer::onEnter();
    if (!GuideStep::isAt("BDWT")) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, 13, this,
                    toucheventselector(HeroInfo2::clipCallBack), eng::Vec2(win.width / 2 + 20, win.height / 2),
                    "guide_to_bdwt4", true);
}

// Used for the first display and again after a dismissal, so it has to cope with a picture that is
// already there and with a hero who has no troops.
void HeroInfo2::showTroops(const Hero& hero) {
    soldierNumText1->setString(std::to_string(hero.soilder_num) + "/" + std::to_string(hero.getMaxSolidersNum()));
    soldierNumText->setString(std::to_string(hero.soilder_num));
    foodText->setString(std::to_string(hero.food));
    roundText->setString(std::to_string(hero.getHitTimes()));
    // The old picture goes first, whatever the count. Otherwise a second call would stack
    // pictures, and a hero with 0 troops would keep the picture of the dismissed ones.
    content->removeChildByTag(kSoldierPictureTag);
    if (hero.soilder_num > 0) {
        auto* picture = eng::Sprite::create("new/city_in/soilder" + std::to_string(hero.soilder_type) + ".png");
        picture->setName("soldierPicture");
        picture->setPosition(soldierPlace->getPosition());
        content->addChild(picture, 5, kSoldierPictureTag);
    }
}

// An amount of 500 is shown in green with the "get_recogn" caption; 0 is shown in white with
// "set_recogn". Both reply callbacks pass the new amount here so that number, colour and caption
// change together.
void HeroInfo2::showRecognition(int amount) {
    recognText->setString(std::to_string(amount));
    recognText->setColor(amount != 0 ? kRecognColor : eng::Color3B::WHITE);
    button(kRecognTag)->setTitleText(g_getText(amount > 0 ? "get_recogn" : "set_recogn"));
}

// The selected look stands for an effect that is not running: a pill kind with an empty slot, or a
// missing mandate. Kind 1, for instance, is judged by slot 5. The cast lets propSlot be called on
// a const hero, and the result is only tested for emptiness.
void HeroInfo2::showPillLooks(const Hero& hero) {
    for (int kind = 1; kind <= 5; ++kind) {
        const bool empty = !const_cast<Hero&>(hero).propSlot(slotOfKind(kind));
        if (empty) button(kind)->setSelected(true);
    }
    if (!hero.mandated) button(kMandateTag)->setSelected(true);
}

// Reads the cache directly instead of calling shownHero, so a refresh for a hero who has gone does
// nothing and does not close the window.
void HeroInfo2::showHeroInfo() {
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    if (!hero) return;
    showTroops(*hero);
    // The key is tested with count first because operator[] on a map adds a missing key. The same
    // map is handed to the strategy chooser, where an added empty entry would count as a choice.
    goalText->setString(g_swordmanStrategyMap.count(hero->strategy) ? g_swordmanStrategyMap[hero->strategy] : "");
    moraleText->setString(std::to_string(hero->morale));
    showRecognition(hero->recogn);
    showPillLooks(*hero);
}

// params is a copy owned by this call, and its address is what goes to the listener. The reply
// comes back to the handler given here, on this page.
void HeroInfo2::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

// Acts on a finished touch only. shownHero is asked before the switch, so no case runs for a hero
// who has left, and the cases can use the hero and the window without testing them again.
void HeroInfo2::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    HeroInfoTab* window = HeroInfoTab::of(this);
    HeroPtr hero = shownHero();
    if (!node || !window || !hero) return;
    const int tag = node->getTag();
    switch (tag) {
    // These five tags are also the pill kinds, so the tag goes to the tip unchanged. The looks are
    // then applied again, so that the empty kinds still show as selected after the tap.
    case kMoraleTag: case kLifeTag: case kDefenceTag: case kAttackTag: case kExpTag:
        if (HeroInfoTip* tip = HeroInfoTip::create(heroId, tag)) window->addChild(tip);
        showPillLooks(*hero);
        break;
    case kMandateTag:
        if (HeroInfoMandateTip* tip = HeroInfoMandateTip::create(heroId)) window->addChild(tip);
        if (!hero->mandated) button(kMandateTag)->setSelected(true);
        break;
    case kGoalTag: {
        ChooseBox* box = ChooseBox::create();
        box->setParams(this, callfuncN_selector(HeroInfo2::chooseBoxCallBack), g_getText("soilder_organ_strategy"),
                       g_swordmanStrategyMap, hero->strategy);
        window->addChild(box, kChooserZOrder);
        break;
    }
    case kRecognTag:
        // Taking a recognition back needs just a local question. Setting one asks the server
        // first, and its hint becomes the question. Both ways end in recognBtnCallBack.
        if (hero->recogn != 0) {
            g_addWarnBox(g_getText("get_recogn_ask"), this, callfuncN_selector(HeroInfo2::recognBtnCallBack), kRecognTag);
        } else {
            eng::VariantMap params;
            params["id"] = heroId;
            send("user_swordman.set_recogn_inquiry", params, reply_selector(HeroInfo2::setRecognAskServerCallBack));
        }
        break;
    case kDismissTag: {
        // A waiting hero posted to a city where the player has no manor gets a different question.
        // dismissServerCallBack likewise hands the troops over only if it finds a manor there.
        // With city_id 0 the ordinary question is used.
        const bool noManor = hero->city_id > 0 && hero->status == HERO_WAITING &&
                             !DataCacheManager::getInstance()->getManorByCityId(hero->city_id);
        const std::string question =
            g_formatString(g_getText(noManor ? "hero_dismiss_ask2" : "hero_dismiss_ask"), {hero->name});
        g_addWarnBox(question, this, callfuncN_selector(HeroInfo2::dissmissBtnCallBack), kDismissTag);
        break;
    }
    case kPillsTag:
        if (HeroInfoBatchPill* pills = HeroInfoBatchPill::create(heroId)) window->addPopup(pills);
        break;
    case kBatchMandateTag:
        if (HeroInfoBatchMandate* batch = HeroInfoBatchMandate::create()) {
            // This pop-up is centred by hand: a window 1000 wide and a box 600 wide give x = 200.
            const eng::Size win = eng::Director::getInstance()->getWinSize();
            const eng::Size own = batch->getContentSize();
            batch->isNested = true;
            batch->setPosition((win.width - own.width) / 2, (win.height - own.height) / 2);
            window->addChild(batch, HeroInfoTab::kPopupZOrder);
        }
        break;
    default: break;
    }
}

// Sends -1 for the left arrow and 1 for the right. The local order stays as it is until the server
// has answered.
void HeroInfo2::heroSerialAdjust(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || !shownHero()) return;
    eng::VariantMap params;
    params["id"] = heroId;
    params["face"] = node->getTag() == kLeftArrowTag ? -1 : 1;
    send("user_swordman.move_serial", params, reply_selector(HeroInfo2::moveSerialServerCallBack));
}

// Moves the hero in the picker and in the cached list, so that both keep the same order. The
// direction is taken from the reply, not from the arrow tapped. A reply with a message changes
// nothing and shows nothing here.
bool HeroInfo2::moveSerialServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.move_serial");
    if (!params) return false;
    if (!eng::vString(*params, "message").empty()) return true;
    const int face = eng::vInt(*params, "face");
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (HeroListView* picker = window ? window->picker() : nullptr) picker->moveFace(face);
    std::vector<HeroPtr>& heroes = DataCacheManager::getInstance()->heroList;
    auto it = std::find_if(heroes.begin(), heroes.end(), [&](const HeroPtr& h) { return h && h->id == heroId; });
    if (it == heroes.end() || face == 0) return true;
    // The indexes are signed so that a move off the front can be seen: index 0 with face -1 gives
    // -1, which the range test stops. An unsigned index would wrap round to a huge number.
    const long i = static_cast<long>(it - heroes.begin());
    const long to = i + (face < 0 ? -1 : 1);
    if (to < 0 || to >= static_cast<long>(heroes.size())) return true;
    std::swap(heroes[static_cast<size_t>(i)], heroes[static_cast<size_t>(to)]);
    return true;
}

// The chosen strategy arrives as the sender's tag. It is kept in pendingStrategy because the reply
// handler takes the value from there and not from the reply.
void HeroInfo2::chooseBoxCallBack(eng::Node* sender) {
    if (!sender || !shownHero()) return;
    pendingStrategy = sender->getTag();
    eng::VariantMap params;
    params["sw_id"] = heroId;
    params["strategy"] = pendingStrategy;
    send("user_swordman.strategy", params, reply_selector(HeroInfo2::strategyServerCallBack));
}

// The cached hero and the label change only here, after the server has accepted, so a refused
// choice leaves the old strategy in both.
bool HeroInfo2::strategyServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.strategy");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    g_addPopBox(g_getText("hero_strategy_succ"), true);
    goalText->setString(g_swordmanStrategyMap.count(pendingStrategy) ? g_swordmanStrategyMap[pendingStrategy] : "");
    hero->strategy = pendingStrategy;
    return true;
}

// Nothing is paid or stored yet: the server's hint is shown as a question, and the command itself
// is sent from recognBtnCallBack.
bool HeroInfo2::setRecognAskServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.set_recogn_inquiry");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addWarnBox(eng::vString(*params, "hint"), this, callfuncN_selector(HeroInfo2::recognBtnCallBack), kRecognTag);
    return true;
}

// Serves both questions. It reads recogn when the box calls back, so the direction follows the
// hero's state at that moment: not 0 takes the recognition back, 0 sets one.
void HeroInfo2::recognBtnCallBack(eng::Node*) {
    HeroPtr hero = shownHero();
    if (!hero) return;
    eng::VariantMap params;
    params["id"] = heroId;
    if (hero->recogn != 0)
        send("user_swordman.get_recogn", params, reply_selector(HeroInfo2::getRecognServerCallBack));
    else
        send("user_swordman.set_recogn", params, reply_selector(HeroInfo2::setRecognServerCallBack));
}

bool HeroInfo2::setRecognServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.set_recogn");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    // The reply's need_num is both the price and the new recognition: with 500, 500 gold is paid
    // and recogn becomes 500.
    const int amount = eng::vInt(*params, "need_num");
    UserInfo::getInstance()->pay(RES_GOLD, amount);
    hero->recogn = amount;
    showRecognition(amount);
    return true;
}

bool HeroInfo2::getRecognServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.get_recogn");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    // The gold credited is the server's get_num, not the stored recogn, so the two need not be
    // equal.
    UserInfo::getInstance()->resGetOrConsume(RES_GOLD, eng::vInt(*params, "get_num"));
    hero->recogn = 0;
    showRecognition(0);
    return true;
}

// This command expects the hero's id under "csId", unlike the "id" and "sw_id" of the other
// commands on this page.
void HeroInfo2::dissmissBtnCallBack(eng::Node*) {
    if (!shownHero()) return;
    eng::VariantMap params;
    params["csId"] = heroId;
    send("manor.dismiss", params, reply_selector(HeroInfo2::dismissServerCallBack));
}

// The order matters: the manor is found by the hero's city_id and receives the troop type and
// number, so all of that must be done before these fields are cleared.
bool HeroInfo2::dismissServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "manor.dismiss");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    if (ManorPtr manor = DataCacheManager::getInstance()->getManorByCityId(hero->city_id)) {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        // The manor screen may be open beneath the window. It is updated only if it shows this
        // same manor, while the cached manor gets the troops in either case.
        auto* screen = scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr;
        if (screen && screen->manorId == manor->id) screen->maintainMs(hero->soilder_type, hero->soilder_num);
        manor->troops = wideSum(manor->troops, hero->soilder_num);
    }
    hero->soilder_type = 0;
    hero->soilder_num = 0;
    hero->map_point = 0;
    hero->city_id = 0;
    hero->status = HERO_NOT_ORGANISED;
    // The food is credited to the player before the field is cleared; the other way round would
    // credit 0.
    UserInfo::getInstance()->resGetOrConsume(RES_FOOD, hero->food);
    hero->food = 0;
    hero->mandated = false;
    // With soilder_num now 0 this also removes the soldier picture. The picker then refreshes the
    // hero's status in its own list.
    showTroops(*hero);
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (HeroListView* picker = window ? window->picker() : nullptr) picker->refreshHeroStatus(heroId);
    return true;
}

// Runs the guide in two steps. The hole can hang on the window or, for the first step, on the
// running scene, so both places are considered when it is removed.
void HeroInfo2::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (window && window->getChildByTag(kGuideTag))
        GuideStep::dismiss(window, kGuideTag);
    else
        GuideStep::dismiss(eng::Director::getInstance()->getRunningScene(), kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || !window) return;
    // The second hole carries the number 6, equal to kMandateTag. In a window 1136 wide its x is
    // 248 + 530 = 778.
    if (node->getTag() == 13) {
        const float width = eng::Director::getInstance()->getWinSize().width;
        GuideStep::show(window, kGuideTag, 6, this, toucheventselector(HeroInfo2::clipCallBack),
                        eng::Vec2((width - 640) / 2 + 530, 335), "guide_to_bdwt2");
    } else if (node->getTag() == kMandateTag) {
        // The tap on the second hole is passed on as if the mandate button had been tapped: the
        // sender's tag is 6, so the switch opens the mandate tip.
        btnEndTouchEvent(sender, type);
    }
}
