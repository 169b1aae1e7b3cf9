/*
 * Turns a picked equipment piece into a priced strengthen or advance request and applies the
 * server's reply to the cached record. Picking a source fills the grid, picking a cell sets the
 * chosen piece, and its level then decides the mode, the prices and the pictures. Up to level 8 a
 * tap sends one step, or a confirmed quick run sends steps one after another; above that the
 * server is asked for a price first. Strengthen and advance replies end in one callback, which
 * charges the costs before it touches the level, because prices and stone kind belong to the old
 * level.
 */
#include "equipment/EQSthregthenLayer.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "ui/HeroListAndPackage.h"
#include "ui/MallBuy.h"
#include "ui/PopupFunctions.h"

namespace strengthen {

namespace {
// The last two decimal digits of the id, which feed the stone needs and the copper price: an id
// ending in 07 gives 7.
int tail(int equipmentId) { return equipmentId % 100; }

// trunc(amount * 5 * 100.0 / divisor); 0 past the last level, where the divisor runs out.
int pricePer(int amount, long long divisor) {
    // Guards the division. The divisors below fall by 5 per level, so the professional one reaches
    // 0 at level 14 and the advance one at level 16.
    if (divisor <= 0) return 0;
    return g_truncatedInt(amount * 5.0 * 100.0 / static_cast<double>(divisor));
}
}  // namespace

// Both divisions are integer divisions. Quality 40 with an id ending in 07 needs 40 / 10 + 6 / 3 =
// 6 stones, whatever the level.
int stoneNeed(int quality, int equipmentId) { return quality / 10 + (tail(equipmentId) - 1) / 3; }

// Works in double and truncates once at the end, so the fraction of tail / 1.5 counts until then.
// Quality 40, an id ending in 06 and level 9 give 4 + 4 + 4 + 0 = 12, and each further level adds
// 2. Far below level 9 the level term turns the result negative (-6 at level 0), so it has meaning
// only for pieces that can be advanced.
int advanceStoneNeed(int quality, int equipmentId, int level) {
    const double need = static_cast<double>(quality / 10) + tail(equipmentId) / 1.5 + 4 + 2 * (level - 9.0);
    return g_truncatedInt(need);
}

// The divisor shrinks as the level grows, so steps get dearer: 6 stones cost 3000 / 70 = 42 at
// level 0 and 3000 / 30 = 100 at level 8.
int professionalPrice(int need, int level) { return pricePer(need, 70 - 5LL * level); }

// Independent of the level. Quality 40 has its own base, 100 above what the general formula would
// give: with an id ending in 07 it costs 670, while quality 30 costs 70 + 100 + 300 = 470.
int normalPrice(int quality, int equipmentId) {
    if (quality == 40) return tail(equipmentId) * 10 + 600;
    return g_clampedInt(tail(equipmentId) * 10 + 100 + (quality / 10) * 100LL);
}

// Same scheme as the professional price with a larger base: 12 stones at level 9 cost 6000 / 35,
// truncated to 171.
int advancePrice(int need, int level) { return pricePer(need, 80 - 5LL * level); }

// Adds up the truncated price of each single step, so the total matches what the steps charge one
// by one. With 6 stones per step, level 7 gives 85 + 100 = 185 silver and 12 stones. From level 9
// on the loop does not run and both totals stay 0, which startQuickRun takes as "nothing to run".
QuickTotals quickTotals(int quality, int equipmentId, int level) {
    QuickTotals totals;
    const int need = stoneNeed(quality, equipmentId);
    long long silver = 0;
    for (int l = std::max(level, 0); l <= kLastStrengthenLevel; ++l) silver += professionalPrice(need, l);
    totals.silver = g_clampedInt(silver);
    if (level <= kLastStrengthenLevel) totals.stones = g_clampedInt(need * (kLastStrengthenLevel + 1LL - level));
    return totals;
}

bool applyLevelValues(const std::string& text, EquipmentProduct* piece) {
    const std::vector<std::string> parts = g_splitString(text, ',');
    if (parts.size() != 8) return false;
    // All eight numbers are parsed into this local array first. The piece is written only after
    // the last one has passed, so a bad text cannot leave it half updated.
    int values[8];
    for (size_t i = 0; i < 8; ++i) {
        const std::string& part = parts[i];
        size_t used = 0;
        // std::stoi throws both on text without a number and on a number outside the int range;
        // either one rejects the whole text.
        try {
            values[i] = std::stoi(part, &used);
        } catch (const std::exception&) {
            return false;
        }
        // std::stoi stops quietly at the first character that is not a digit, so "12x" would pass
        // as 12 without this check.
        if (used != part.size()) return false;
    }
    // The order of these pointers is the order of the numbers in the text; moving one would put
    // values into the wrong fields.
    int* fields[8] = {&piece->leadership2,      &piece->kungfu2,     &piece->tough2,          &piece->intell2,
                      &piece->infantry_trend2, &piece->horse_trend2, &piece->engineer_trend2, &piece->politic_trend2};
    for (size_t i = 0; i < 8; ++i) *fields[i] = values[i];
    return true;
}

// The sum is formed in long long and then clamped, so a large value cannot overflow the int field.
void applyAdd(const std::string& name, int value, EquipmentProduct* piece) {
    auto add = [value](int& field) { field = g_clampedInt(static_cast<long long>(field) + value); };
    if (name == "kungfu") add(piece->kungfu2);
    else if (name == "tough") add(piece->tough2);
    else if (name == "intell") add(piece->intell2);
    else if (name == "leadership") add(piece->leadership2);
}

void applyTrend(const std::string& name, EquipmentProduct* piece) {
    auto step = [](int& field) { field = g_clampedInt(field + 1LL); };
    if (name == "infantry") step(piece->infantry_trend2);
    else if (name == "horse") step(piece->horse_trend2);
    else if (name == "engineer") step(piece->engineer_trend2);
    else if (name == "politic") step(piece->politic_trend2);
}

}  // namespace strengthen

namespace {
constexpr int kSilverPictureZ = 5;
constexpr int kChoiceZ = 5;
constexpr int kStripZ = 100;
constexpr float kEnhanceShift = 50;
constexpr float kStonePictureRise = 40;
constexpr float kStonePictureWidth = 100;
constexpr float kTitleFontSize = 20;

// A prop without a stack in the cache counts as 0. The bought amount is added to the result only;
// the stack itself is not changed.
int ownedCount(int propId, int bought = 0) {
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(propId);
    return g_clampedInt(static_cast<long long>(stack ? stack->count : 0) + bought);
}

// Takes up to amount off a resource: the server charged it, the cache follows without going below 0.
void spend(int resType, int held, int amount) {
    // With 300 held and 500 to pay, 300 is taken. A negative balance or a negative amount takes
    // nothing.
    const int taken = std::min(std::max(held, 0), amount);
    if (taken > 0) UserInfo::getInstance()->resGetOrConsume(resType, -taken);
}

std::string counter(int need, int owned) { return g_formatString("%d/%d", {need, owned}); }
}  // namespace

EQSthregthenLayer::EQSthregthenLayer() = default;
EQSthregthenLayer::~EQSthregthenLayer() = default;

eng::Scene* EQSthregthenLayer::scene() {
    eng::Scene* s = eng::Scene::create();
    if (EQSthregthenLayer* layer = EQSthregthenLayer::create()) s->addChild(layer);
    return s;
}

bool EQSthregthenLayer::init() {
    if (!BaseLayer::init()) return false;
    frame.load(this, "new/eq_strengthen.json", "txtEquipName", this,
               pagevieweventselector(EQSthregthenLayer::pageViewEvent));
    stoneCounter = frame.find<eng::ui::Text>("txtGold");
    priceLabel = frame.find<eng::ui::Text>("txtMoney");

    choiceBox = frame.find<eng::ui::CheckBox>("cbxChoice");
    choiceBox->setLocalZOrder(kChoiceZ);
    choiceBox->addEventListenerCheckBox(this, checkboxselectedeventselector(EQSthregthenLayer::checkBoxEvent));
    choiceBox->setSelected(true);
    choiceLabel = frame.find<eng::ui::Text>("txtChoice");
    choiceLabel->setLocalZOrder(kChoiceZ);

    buyButton = frame.find<eng::ui::Button>("btnBuy");
    buyButton->setTag(kBuyTag);
    buyButton->addTouchEventListener(this, toucheventselector(EQSthregthenLayer::btnEndTouchEvent));

    // This widget serves only as a position marker: it is hidden, and the silver, gold and copper
    // pictures are stacked on its place. Code that shows one of them has to hide the other two.
    auto* moneyPlace = frame.find<eng::ui::Widget>("imgMoney");
    moneyPlace->setVisible(false);
    const std::pair<eng::Sprite**, const char*> pictures[] = {
        {&silverPicture, "new/public/silvernull.png"},
        {&goldPicture, "new/public/goldnull.png"},
        {&copperPicture, "new/public/coin.png"},
    };
    for (const auto& [slot, file] : pictures) {
        *slot = eng::Sprite::create(file);
        (*slot)->setPosition(moneyPlace->getPosition());
        frame.imageBg->addChild(*slot, kSilverPictureZ);
    }
    goldPicture->setVisible(false);
    copperPicture->setVisible(false);

    enhanceButton = frame.find<eng::ui::Button>("btnEnhance");
    enhanceButton->setTag(kEnhanceTag);
    enhanceButton->setPositionX(enhanceButton->getPositionX() - kEnhanceShift);
    enhanceButton->addTouchEventListener(this, toucheventselector(EQSthregthenLayer::btnEndTouchEvent));
    quickButton = frame.find<eng::ui::Button>("btnEnhance1");
    quickButton->setTag(kQuickTag);
    quickButton->addTouchEventListener(this, toucheventselector(EQSthregthenLayer::btnEndTouchEvent));
    frame.addProbabilityButton(enhanceButton, kProbaTag, this, toucheventselector(EQSthregthenLayer::btnEndTouchEvent));

    priceLabel->setString("");
    chosen.reset();
    chosenHeroId = 0;
    price = advancePrice = stoneNeed = advanceStoneNeed = 0;
    quickRun = false;
    return true;
}

void EQSthregthenLayer::onEnter() {
    BaseLayer::onEnter();
    // Entering again (a nested screen closing) keeps the strip that is there.
    if (heroStrip) return;
    heroStrip = HeroListAndPackage::create();
    heroStrip->leaveFirstPlaceFree = true;
    bagButton = eng::ui::Button::create("new/menu/baoguo.png", "new/menu/baoguo2.png", "");
    bagButton->setName("bagButton");
    // Tag 0 stands for the bag in headBtnEndTouchEvent; any other tag is looked up as a hero id.
    bagButton->setTag(0);
    bagButton->setPosition(eng::Vec2(75, 63));
    bagButton->addTouchEventListener(this, toucheventselector(EQSthregthenLayer::headBtnEndTouchEvent));
    heroStrip->addChild(bagButton, 1);
    heroStrip->setContentSize(eng::Size(500, 125));
    heroStrip->setHeroVector(DataCacheManager::getInstance()->heroList, this,
                             toucheventselector(EQSthregthenLayer::headBtnEndTouchEvent), 0);
    heroStrip->setPosition(eng::Vec2(75, 40));
    heroStrip->setScale(0.9f);
    frame.imageBg->addChild(heroStrip, kStripZ);
    // Calls the tap handler directly so that the screen opens with the bag's pieces in the grid.
    // It comes last because the handler moves the strip's highlight to the bag button, and both
    // must exist by then.
    headBtnEndTouchEvent(bagButton, eng::ui::TOUCH_EVENT_ENDED);
}

// A chosen hero who is no longer in the cache yields an empty list, not the bag. Empty equipment
// slots are left out.
std::vector<EquipmentProductPtr> EQSthregthenLayer::gridSource() const {
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (!chosenHeroId) return cache->getCanStrengthEquipmentProducts();
    std::vector<EquipmentProductPtr> worn;
    if (HeroPtr hero = cache->getHeroById(chosenHeroId))
        for (const EquipmentProductPtr& piece : {hero->weapon, hero->armour, hero->book, hero->horse})
            if (piece) worn.push_back(piece);
    return worn;
}

void EQSthregthenLayer::headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* head = dynamic_cast<eng::Node*>(sender);
    if (!head) return;
    const int tag = head->getTag();
    eng::log("strengthen: source %d", tag);
    if (tag == 0) {
        chosenHeroId = 0;
        if (heroStrip && heroStrip->highlight) {
            heroStrip->highlight->setVisible(true);
            heroStrip->highlight->setPosition(bagButton->getPosition());
        }
        if (bagButton) bagButton->setHighlighted(true);
    } else {
        HeroPtr hero = DataCacheManager::getInstance()->getHeroById(tag);
        // An unknown hero sets the id back to 0, so the grid below falls back to the bag's pieces.
        // The chosen piece is not touched by a change of source.
        chosenHeroId = hero ? hero->id : 0;
        if (!hero) eng::log("strengthen: hero %d is not in the cache", tag);
        if (bagButton) bagButton->setHighlighted(false);
    }
    refreshPageView(gridSource());
}

void EQSthregthenLayer::refreshPageView(const std::vector<EquipmentProductPtr>& pieces) {
    // The page is read before the grid is filled anew and restored afterwards, so a refresh after
    // a step does not throw the player back to another page.
    const int page = static_cast<int>(frame.pageView->getCurPageIndex());
    frame.fill(pieces, this, toucheventselector(EQSthregthenLayer::btnEQSelectedEvent));
    frame.returnTo(page);
}

// Turning a page needs no work here; the handler exists because frame.load is given a selector for
// it.
void EQSthregthenLayer::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType) {}

// Levels up to 8 show the choice box with the silver or copper picture that matches it; higher
// levels show gold and no choice.
void EQSthregthenLayer::showMode(int level) {
    const bool strengthening = level <= strengthen::kLastStrengthenLevel;
    if (strengthening) {
        choiceBox->setVisible(true);
        choiceLabel->setVisible(true);
        silverPicture->setVisible(choiceBox->isSelected());
        copperPicture->setVisible(!choiceBox->isSelected());
        goldPicture->setVisible(false);
    } else {
        // The hidden box has to stay ticked: chargeCosts takes copper whenever it is unticked,
        // whatever the level, and an advance would then cost copper as well as gold.
        choiceBox->setSelected(true);
        choiceBox->setVisible(false);
        choiceLabel->setVisible(false);
        goldPicture->setVisible(true);
        silverPicture->setVisible(false);
        copperPicture->setVisible(false);
    }
    enhanceButton->setTitleText(g_getText(strengthening ? "btn_sthrengthen" : "btn_jinjie"));
    enhanceButton->setTitleFontSize(kTitleFontSize);
}

// The picture depends on the level, as prop 410 gives way to prop 411 once level 9 is reached. The
// weak reference lets the former picture be removed if it still exists and is simply empty the
// first time.
void EQSthregthenLayer::showStonePicture(int level) {
    if (eng::Sprite* before = stonePicture.get()) before->removeFromParentAndCleanup(true);
    const int prop = level <= strengthen::kLastStrengthenLevel ? strengthen::kStoneProp : strengthen::kAdvanceStoneProp;
    eng::Sprite* picture = eng::Sprite::create("new/pic/prop/" + std::to_string(prop) + ".png");
    picture->setName("stonePicture");
    picture->setPosition(stoneCounter->getPosition() + eng::Vec2(0, kStonePictureRise));
    const float width = picture->getContentSize().width;
    // Brings pictures of different sizes to a width of 100: one 80 wide is scaled by 1.25. The
    // check avoids dividing by 0 for a picture without a width.
    if (width > 0) picture->setScale(kStonePictureWidth / width);
    frame.imageBg->addChild(picture);
    stonePicture.reset(picture);
}

// Fills the fields for both modes from the piece's present level and the choice box, so it has to
// run again when either changes. The advance values can be negative at low levels; showPrices and
// chargeCosts read them only above level 8.
void EQSthregthenLayer::computePrices() {
    if (!chosen) return;
    const int q = chosen->quality;
    const int e = chosen->equipment_id;
    const int level = chosen->strengthen_level;
    stoneNeed = strengthen::stoneNeed(q, e);
    advanceStoneNeed = strengthen::advanceStoneNeed(q, e, level);
    price = choiceBox->isSelected() ? strengthen::professionalPrice(stoneNeed, level) : strengthen::normalPrice(q, e);
    advancePrice = strengthen::advancePrice(advanceStoneNeed, level);
}

// The bought stones are added to the cached count for display alone, so the next call without them
// shows the cache's count again.
void EQSthregthenLayer::showPrices(int boughtStones) {
    if (!chosen) return;
    if (chosen->strengthen_level <= strengthen::kLastStrengthenLevel) {
        priceLabel->setString(std::to_string(price));
        stoneCounter->setString(counter(stoneNeed, ownedCount(strengthen::kStoneProp, boughtStones)));
    } else {
        priceLabel->setString(std::to_string(advancePrice));
        stoneCounter->setString(counter(advanceStoneNeed, ownedCount(strengthen::kAdvanceStoneProp, boughtStones)));
    }
}

void EQSthregthenLayer::btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* cell = dynamic_cast<eng::Node*>(sender);
    if (!cell) return;
    const int id = cell->getTag();
    EquipmentProductPtr piece;
    // A worn piece is looked up in the hero's four slots and a bag piece by its id in the cache,
    // matching the source from which gridSource filled the grid.
    if (chosenHeroId) {
        if (HeroPtr hero = DataCacheManager::getInstance()->getHeroById(chosenHeroId))
            for (const EquipmentProductPtr& worn : {hero->weapon, hero->armour, hero->book, hero->horse})
                if (worn && worn->id == id) {
                    piece = worn;
                    break;
                }
    } else {
        piece = DataCacheManager::getInstance()->getEquipmentPById(id);
    }
    if (!piece) {
        eng::log("strengthen: piece %d is gone", id);
        return;
    }
    chosen = piece;
    const int level = piece->strengthen_level;
    // The mode is set before the prices because showMode may tick the choice box, and
    // computePrices reads that box.
    showMode(level);
    showStonePicture(level);
    frame.replaceLargeIcon(*piece, kLargeIconTag);
    frame.showPiece(*piece);
    computePrices();
    showPrices();
}

void EQSthregthenLayer::showProfessional() {
    silverPicture->setVisible(true);
    copperPicture->setVisible(false);
    goldPicture->setVisible(false);
}

void EQSthregthenLayer::checkBoxEvent(eng::Ref*, eng::ui::CheckBoxEventType) {
    const bool advancing = chosen && chosen->strengthen_level > strengthen::kLastStrengthenLevel;
    // An advance has no copper variant, so the tick is put back if the box was changed while such
    // a piece is chosen.
    if (advancing) choiceBox->setSelected(true);
    choiceBox->setVisible(!advancing);
    choiceLabel->setVisible(!advancing);
    if (choiceBox->isSelected()) {
        showProfessional();
        if (!chosen) return;
        computePrices();
        // showProfessional has just shown the silver picture; an advance is paid in gold, so the
        // pictures are swapped again.
        if (advancing) {
            goldPicture->setVisible(true);
            silverPicture->setVisible(false);
            copperPicture->setVisible(false);
        }
        showPrices();
    } else {
        silverPicture->setVisible(false);
        goldPicture->setVisible(false);
        copperPicture->setVisible(true);
        if (!chosen) return;
        computePrices();
        showPrices();
    }
}

void EQSthregthenLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case kEnhanceTag:
        if (!chosen) {
            g_addPopBox(g_getText("public_pls_select_eq"), true);
            return;
        }
        // endQuickRun does not clear this flag. If it stayed set from an earlier run, the reply to
        // this single step would schedule further steps that the player did not ask for.
        quickRun = false;
        // An advance takes two requests: the inquiry brings the price, and only the player's
        // consent in sureEnhance sends the real one. A strengthen step is sent at once.
        if (chosen->strengthen_level > strengthen::kLastStrengthenLevel) {
            eng::VariantMap params;
            params["ep_id"] = chosen->id;
            sendRequest("equipment_product.enhance_inquiry", params,
                        reply_selector(EQSthregthenLayer::enhanceInquiryCallback));
        } else {
            sendStep(choiceBox->isSelected());
        }
        break;
    case kQuickTag: startQuickRun(); break;
    case kBuyTag: {
        MallBuy* dialog = MallBuy::create();
        if (!dialog) return;
        // Without a chosen piece the dialog offers prop 411; mallBuyPopCallBack uses the same rule
        // for its counter.
        const bool stone = chosen && chosen->strengthen_level <= strengthen::kLastStrengthenLevel;
        dialog->setParams(this, callfuncN_selector(EQSthregthenLayer::mallBuyPopCallBack), MallBuy::kKindProp,
                          stone ? strengthen::kStoneProp : strengthen::kAdvanceStoneProp, 0, 0, 0);
        addNestedScreen(dialog);
        break;
    }
    case kProbaTag:
        workshop::askProbability(this, kHelpId, reply_selector(EQSthregthenLayer::probaCallBack));
        break;
    default: break;
    }
}

// Needs a chosen piece, which its callers check first. The level is not sent, only the piece and
// the way of paying.
void EQSthregthenLayer::sendStep(bool professional) {
    eng::VariantMap params;
    params["ep_id"] = chosen->id;
    params["if_professional"] = professional;
    sendRequest("equipment_product.strengthen_n", params, reply_selector(EQSthregthenLayer::EQSthregthenLayerCallback));
}

void EQSthregthenLayer::startQuickRun() {
    if (!chosen) {
        g_addPopBox(g_getText("public_pls_select_eq"), true);
        return;
    }
    choiceBox->setSelected(true);
    showProfessional();
    // The run's steps are professional: the step price follows the box.
    computePrices();
    showPrices();
    const strengthen::QuickTotals totals =
        strengthen::quickTotals(chosen->quality, chosen->equipment_id, chosen->strengthen_level);
    // This is the case for pieces at level 9 and above, where quickTotals has no step to add up.
    if (totals.silver < 1) {
        g_addPopBox(g_getText("cannot_quickly_strengthen"), true);
        return;
    }
    g_addWarnBox(g_formatString(g_getText("sure_quickly_strengthen"), {totals.silver, totals.stones, chosen->getName()}),
                 this, callfuncN_selector(EQSthregthenLayer::surQuicklyStrengthen), 0);
}

// The first step goes through the same timer method as the later ones, so each step of a run
// starts in one place.
void EQSthregthenLayer::surQuicklyStrengthen(eng::Node*) {
    scheduleOnce(schedule_selector(EQSthregthenLayer::initTimerOnce), 0);
}

// Runs once per step. The two strengthen buttons are hidden and closing is locked until
// endQuickRun, so that no single step is started from them between a request and its reply.
void EQSthregthenLayer::initTimerOnce(float) {
    if (!chosen) return;
    quickRun = true;
    enhanceButton->setVisible(false);
    quickButton->setVisible(false);
    isCloseLocked = true;
    sendStep(true);
}

// Undoes what initTimerOnce did to the buttons and the close lock. It changes nothing when no run
// is going on, so the reply handler may also call it after a single step.
void EQSthregthenLayer::endQuickRun() {
    enhanceButton->setVisible(true);
    quickButton->setVisible(true);
    isCloseLocked = false;
}

bool EQSthregthenLayer::probaCallBack(eng::VariantMap* reply) { return workshop::showProbability(this, reply); }

bool EQSthregthenLayer::enhanceInquiryCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "equipment_product.enhance_inquiry");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (!eng::vfind(*params, "need_gold") || !eng::vfind(*params, "need_metal")) {
        // No price named is no advance for 0.
        std::string keys;
        for (const auto& kv : *params) keys += (keys.empty() ? "" : ",") + kv.first;
        eng::log("strengthen: an advance inquiry reply without \"need_gold\" or \"need_metal\" (keys: %s)",
                 keys.c_str());
        return true;
    }
    // The server's figures replace the locally computed ones, so chargeCosts later takes the price
    // the player agreed to.
    advancePrice = eng::vInt(*params, "need_gold");
    advanceStoneNeed = eng::vInt(*params, "need_metal");
    const std::string name = chosen ? chosen->getName() : std::string();
    g_addWarnBox(g_formatString(g_getText("sure_enhance"), {advancePrice, advanceStoneNeed, name}), this,
                 callfuncN_selector(EQSthregthenLayer::sureEnhance), 0);
    return true;
}

void EQSthregthenLayer::sureEnhance(eng::Node*) {
    if (!chosen) return;
    eng::VariantMap params;
    params["ep_id"] = chosen->id;
    // Shares its reply handler with the strengthen steps, which tells the two apart by the request
    // name.
    sendRequest("equipment_product.enhance", params, reply_selector(EQSthregthenLayer::EQSthregthenLayerCallback));
}

void EQSthregthenLayer::mallBuyPopCallBack(eng::Node* sender) {
    if (!sender) return;
    // The number of stones bought is read from the sender's z-order, which here serves as a plain
    // number and not as a drawing order.
    const int bought = sender->getLocalZOrder();
    if (chosen) {
        showPrices(bought);
    } else {
        stoneCounter->setString(counter(advanceStoneNeed, ownedCount(strengthen::kAdvanceStoneProp, bought)));
    }
}

// Expects the level before the step. Copper is paid for an unticked box, silver for a ticked one
// up to level 8, and gold above that. It relies on the price fields still holding the values of
// that same step.
void EQSthregthenLayer::chargeCosts(int level) {
    UserInfo* user = UserInfo::getInstance();
    if (!choiceBox->isSelected()) spend(RES_COPPER, user->copper, price);
    int prop = strengthen::kStoneProp;
    int need = stoneNeed;
    if (level > strengthen::kLastStrengthenLevel) {
        spend(RES_GOLD, user->gold, advancePrice);
        prop = strengthen::kAdvanceStoneProp;
        need = advanceStoneNeed;
    } else if (choiceBox->isSelected()) {
        spend(RES_SILVER, user->silver, price);
    }
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (UserProPtr stack = cache->getUserPropertyByProId(prop)) {
        stack->count = g_clampedInt(std::max(static_cast<long long>(stack->count) - need, 0LL));
        stoneCounter->setString(counter(need, stack->count));
        // An emptied stack is dropped from the cache. With 3 stones held and 6 needed, the count
        // is clamped to 0 and the stack goes too.
        if (stack->count < 1) cache->removeFromUserPropertys(prop);
    }
}

bool EQSthregthenLayer::EQSthregthenLayerCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "equipment_product.strengthen_n");
    // Has to be noted before the second lookup, which sets params for an advance as well.
    const bool advance = !params;
    if (!params) params = replyParams(reply, "equipment_product.enhance");
    if (!params) return false;
    // A message means the request was turned down: nothing is charged, the piece stays as it is
    // and a run ends.
    if (eng::vString(*params, "message") != "") {
        endQuickRun();
        showReplyMessage(*params);
        return true;
    }
    if (!chosen) {
        eng::log("strengthen: a reply without a chosen piece");
        endQuickRun();
        return true;
    }
    EquipmentProduct& piece = *chosen;
    // Comes before the check for failure, so a failed step still costs its stones and money, and
    // before the level changes below.
    chargeCosts(piece.strengthen_level);

    // A strengthen reply without "add" is a failed step. An advance may lack it, since its outcome
    // is read from the other fields.
    if (!advance && !eng::vfind(*params, "add")) {
        g_addPopBox(g_getText("sthrengthen_ep_fail"), true);
        if (quickRun) endQuickRun();
        return false;
    }
    const std::string add = eng::vString(*params, "add");
    const int addValue = eng::vInt(*params, "addValue");
    const std::string trend = eng::vString(*params, "trend");
    const std::string levelValues = eng::vString(*params, "lvl_str");

    std::string popup;
    bool nextStep = false;
    if (!levelValues.empty()) {
        if (!strengthen::applyLevelValues(levelValues, &piece))
            eng::log("strengthen: lvl_str \"%s\" does not hold eight integers", levelValues.c_str());
        // The level stays: a run going on would spend past the steps the player confirmed.
        nextStep = false;
    } else {
        // The reply need not name the new level, so a success is counted here. In a run, 7 becomes
        // 8 and another step follows; 8 becomes 9 and the run ends.
        piece.strengthen_level = g_clampedInt(piece.strengthen_level + 1LL);
        if (quickRun) nextStep = piece.strengthen_level <= strengthen::kLastStrengthenLevel;
        else popup = piece.strengthen_level > 9 ? "enhance_ep_succ" : "sthrengthen_ep_succ";
    }
    std::string popupText = popup.empty() ? std::string() : g_getText(popup);
    // A level named by the server overrides the one counted above and replaces the popup text. It
    // can stop a run but cannot restart one that was already due to end.
    if (eng::vfind(*params, "strengh_lvl")) {
        piece.strengthen_level = eng::vInt(*params, "strengh_lvl");
        popupText = g_formatString(g_getText("enhance_fail"), {piece.strengthen_level});
        if (quickRun) nextStep = nextStep && piece.strengthen_level <= strengthen::kLastStrengthenLevel;
    }
    if (quickRun) {
        // The next step is scheduled only after this reply has been handled, so the steps of a run
        // never overlap.
        if (nextStep) scheduleOnce(schedule_selector(EQSthregthenLayer::initTimerOnce), kStepDelay);
        else endQuickRun();
    }
    if (!popupText.empty()) g_addPopBox(popupText, true);

    // The growth is applied after any "lvl_str" values, because those overwrite the second values
    // and would wipe it out.
    strengthen::applyAdd(add, addValue, &piece);
    strengthen::applyTrend(trend, &piece);
    frame.showRaisedSecondValues(piece);

    // The new level needs new prices before the next request, since chargeCosts takes whatever
    // these fields hold when the reply arrives.
    computePrices();
    showPrices();
    showMode(piece.strengthen_level);
    showStonePicture(piece.strengthen_level);
    frame.replaceLargeIcon(piece, kLargeIconTag);
    refreshPageView(gridSource());
    return true;
}
