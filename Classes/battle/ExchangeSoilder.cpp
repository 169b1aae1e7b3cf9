/*
 * Plans and sends a swap of soldiers and food between two heroes of the selected city. Entering
 * the layer asks the server for current figures, which are written into the cached heroes before
 * the two hero lists are built. Picking a hero redraws both halves from the cache; moving a slider
 * changes only sliders and labels. The soldier and food labels are therefore the plan itself, read
 * back as numbers when the button sends it. The reply updates the cache and rebuilds the lists,
 * which puts both halves back on the first waiting hero.
 */
#include "battle/ExchangeSoilder.h"

#include <new>

#include "battle/ExchangeRules.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

const eng::Vec2 kLabelAt[2][2] = {{{278, 504}, {278, 454}}, {{278, 192}, {278, 148}}};  // soldiers, food
// Indexed by half, like the first index of kLabelAt.
const eng::Vec2 kListAt[2] = {{77, 570}, {77, 263}};

eng::ui::Text* makeLabel(eng::Node* frame, const char* name, const eng::Vec2& at) {
    auto* label = eng::ui::Text::create("", "", 20);
    label->setName(name);
    label->setPosition(at);
    frame->addChild(label, 10);
    return label;
}

HeroPtr heroOf(int id) { return DataCacheManager::getInstance()->getHeroById(id); }

// An unknown soldier type counts as loadage 0, so its capacity comes out as 0 and it can carry no
// food.
int loadageOf(int soldierType) {
    SoilderPtr s = DataCacheManager::getInstance()->getSoilder(soldierType);
    return s ? s->loadage : 0;
}

}  // namespace

// The layer is handed over autoreleased, so the caller must add it to a parent to keep it. When
// init fails the half-built layer is deleted here and the caller gets null.
ExchangeSoilder* ExchangeSoilder::create() {
    auto* layer = new (std::nothrow) ExchangeSoilder();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

ExchangeSoilder::~ExchangeSoilder() = default;

bool ExchangeSoilder::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/exchange_soilder.json");
    const char* names[2][6] = {{"imgSoldier", "txtSoldierNum1", "sliderSoldier", "sliderFood", "txtRound", ""},
                               {"imgSoilder1", "txtSoldierNum2", "sliderSoldier1", "sliderFood1", "txtRound1", ""}};
    // The tag is the one thing sliderPercentChanged has to tell which half and which quantity
    // moved, so these pairs must match the cases of its switch.
    const int sliderTags[2][2] = {{kSoldierSlider1, kFoodSlider1}, {kSoldierSlider2, kFoodSlider2}};
    for (int i = 0; i < 2; ++i) {
        Half& h = half[i];
        h.soldierPlace = g_layoutChild<eng::ui::Widget>(frame, names[i][0]);
        h.troopLabel = g_layoutChild<eng::ui::Text>(frame, names[i][1]);
        h.soldierSlider = g_layoutChild<eng::ui::Slider>(frame, names[i][2]);
        h.foodSlider = g_layoutChild<eng::ui::Slider>(frame, names[i][3]);
        h.fightsLabel = g_layoutChild<eng::ui::Text>(frame, names[i][4]);
        // The two plan labels are made in code and start empty, which labelNumber has to read
        // until showHalf fills them.
        h.soldierLabel = makeLabel(frame, i == 0 ? "soldierPlan1" : "soldierPlan2", kLabelAt[i][0]);
        h.foodLabel = makeLabel(frame, i == 0 ? "foodPlan1" : "foodPlan2", kLabelAt[i][1]);
        h.soldierSlider->setTag(sliderTags[i][0]);
        h.foodSlider->setTag(sliderTags[i][1]);
        for (eng::ui::Slider* s : {h.soldierSlider, h.foodSlider})
            s->addEventListenerSlider(this, sliderpercentchangedselector(ExchangeSoilder::sliderPercentChanged));
    }
    exchangeButton = g_layoutChild<eng::ui::Button>(frame, "btnExchange");
    exchangeButton->addTouchEventListener(this, toucheventselector(ExchangeSoilder::btnEndTouchEvent));
    return true;
}

void ExchangeSoilder::onEnter() {
    BaseLayer::onEnter();
    eng::VariantMap p;
    p["city_id"] = g_currentSelectedCity.id();
    sendRequest("city.swordman_list", p, reply_selector(ExchangeSoilder::citySwordManListCallBack));
}

// Food and soldier counts are copied into the cached heroes first, because the lists and both
// halves are drawn from that cache. A reply with a message ends here without building the lists;
// an entry that is no map or names an uncached hero is skipped, and the rest still count.
bool ExchangeSoilder::citySwordManListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.swordman_list");
    if (!params) return false;
    if (!eng::vString(*params, "message").empty()) return true;
    for (const eng::Variant& v : eng::vList(*params, "swordman_array")) {
        if (v.getType() != eng::Variant::Type::MAP) continue;
        const eng::VariantMap& entry = v.asMap();
        HeroPtr hero = heroOf(eng::vInt(entry, "id"));
        if (!hero) {
            eng::log("%s", g_formatString("exchange: listed hero %d is not cached, skipped", {eng::vInt(entry, "id")})
                               .c_str());
            continue;
        }
        hero->food = eng::vInt(entry, "food");
        hero->soilder_num = eng::vInt(entry, "s_num");
    }
    refreshListView();
    return true;
}

// Runs after the city's list has arrived and again after each exchange reply. With no waiting hero
// it shows a message and closes the layer through the same handler as a finished touch on the
// close button.
void ExchangeSoilder::refreshListView() {
    const std::vector<HeroPtr> heroes = DataCacheManager::getInstance()->getWaitingHerosByCity(g_currentSelectedCity.id());
    if (heroes.empty()) {
        g_addPopBox(g_getText("soilder_exchange_err"), true);
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    // Both halves start on the same hero. The exchange button refuses equal ids, so the player has
    // to pick another hero in one list before anything can be sent.
    half[0].heroId = half[1].heroId = heroes.front()->id;
    // One callback for each list, since the touched head carries only the hero id as its tag and
    // not the half it belongs to.
    const eng::ui::SEL_TouchEvent callbacks[2] = {toucheventselector(ExchangeSoilder::list1HeadBtnTouchEvent),
                                                  toucheventselector(ExchangeSoilder::list2HeadBtnTouchEvent)};
    for (int i = 0; i < 2; ++i) {
        // kList1Tag + i gives 1000 and 1001, the second being kList2Tag. The pointer is cleared
        // along with the removal, so no half keeps a list that has left the frame.
        frame->removeChildByTag(kList1Tag + i);
        half[i].list = nullptr;
    }
    for (int i = 0; i < 2; ++i) {
        HeroListView* list = HeroListView::create();
        list->setName(i == 0 ? "heroList1" : "heroList2");
        list->setPosition(kListAt[i]);
        frame->addChild(list, 1000, kList1Tag + i);
        half[i].list = list;
        list->setHeroVector(heroes, this, callbacks[i], 0);
    }
}

void ExchangeSoilder::list1HeadBtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    half[0].heroId = node->getTag();
    // Both halves are redrawn from the cache, so choosing a hero on either side drops a split that
    // was planned but not sent.
    refresh();
}

void ExchangeSoilder::list2HeadBtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    half[1].heroId = node->getTag();
    refresh();
}

void ExchangeSoilder::refresh() {
    for (int i = 0; i < 2; ++i) showHalf(i);
}

// Resets one half to the cached state of its hero, overwriting the planned numbers in its labels.
// A hero no longer cached leaves the half as it was.
void ExchangeSoilder::showHalf(int i) {
    Half& h = half[i];
    HeroPtr hero = heroOf(h.heroId);
    if (!hero) return;
    // The picture's tag is the half's index, 0 or 1, which stays clear of the slider tags 2 to 5
    // and the list tags from 1000. Removing it first keeps pictures from piling up at each
    // refresh.
    frame->removeChildByTag(i);
    if (auto* picture = eng::ui::ImageView::create(g_formatString("new/city_in/soilder%d.png", {hero->soilder_type}))) {
        picture->setName(i == 0 ? "soldierPicture1" : "soldierPicture2");
        picture->setPosition(h.soldierPlace->getPosition());
        frame->addChild(picture, i, i);
    }
    h.foodLabel->setString(std::to_string(hero->food));
    h.soldierLabel->setString(std::to_string(hero->soilder_num));
    const int limit = hero->getMaxSolidersNum();
    h.soldierSlider->setPercent(amount_entry::percentOf(hero->soilder_num, limit));
    h.foodSlider->setPercent(amount_entry::percentOf(hero->food, hero->getLoadSpace()));
    h.troopLabel->setString(g_formatString("%d/%d", {hero->soilder_num, limit}));
    h.fightsLabel->setString(std::to_string(getHitTimes(hero.get(), hero->food)));
}

int ExchangeSoilder::getLoadSpace(int soldierType, int soldiers) {
    return exchange_rules::capacity(loadageOf(soldierType), soldiers);
}

// No hero gives 0. Otherwise the hero's use per fight divides the food: 250 food at 100 a fight
// lasts 2 fights.
int ExchangeSoilder::getHitTimes(const Hero* hero, int food) {
    return hero ? exchange_rules::fights(food, hero->getConsmue()) : 0;
}

// Turns a plan label back into a number; a missing label counts as 0.
int ExchangeSoilder::labelNumber(const eng::ui::Text* label) { return label ? g_strToInt(label->getString()) : 0; }

void ExchangeSoilder::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* slider = dynamic_cast<eng::ui::Slider*>(sender);
    if (!slider) return;
    switch (slider->getTag()) {
    case kFoodSlider1: moveFood(0); break;
    case kFoodSlider2: moveFood(1); break;
    case kSoldierSlider1: moveSoldiers(0); break;
    case kSoldierSlider2: moveSoldiers(1); break;
    default: break;
    }
}

// The total comes from the cached food, so repeated slider moves do not add up, while the
// capacities come from the planned soldiers in the labels. With 300 and 200 food, capacities of
// 400 each and the own slider at 50, the own hero gets 200 and the other 300, which puts his
// slider at 75.
void ExchangeSoilder::moveFood(int own) {
    const int other = 1 - own;
    HeroPtr a = heroOf(half[own].heroId), b = heroOf(half[other].heroId);
    if (!a || !b) return;
    const int total = wideSum(a->food, b->food);
    const int ownCap = getLoadSpace(a->soilder_type, labelNumber(half[own].soldierLabel));
    const int otherCap = getLoadSpace(b->soilder_type, labelNumber(half[other].soldierLabel));
    const exchange_rules::FoodSplit s =
        exchange_rules::moveFood(half[own].foodSlider->getPercent(), total, ownCap, otherCap);
    half[other].foodSlider->setPercent(s.otherPercent);
    half[own].foodLabel->setString(std::to_string(s.own));
    half[other].foodLabel->setString(std::to_string(s.other));
}

void ExchangeSoilder::moveSoldiers(int own) {
    const int other = 1 - own;
    HeroPtr a = heroOf(half[own].heroId), b = heroOf(half[other].heroId);
    if (!a || !b) return;
    // Cached counts go in, not planned ones, so each move is worked out from the state before the
    // exchange. With 300 and 100 soldiers, limits of 400 and 500 and the slider at 50, the own
    // hero gets 200, the other 200, and his slider goes to 40.
    const exchange_rules::SoldierSplit s = exchange_rules::moveSoldiers(
        half[own].soldierSlider->getPercent(), a->soilder_type == b->soilder_type, a->soilder_num, b->soilder_num,
        a->getMaxSolidersNum(), b->getMaxSolidersNum());
    if (!s.moves) return;
    half[other].soldierSlider->setPercent(s.otherPercent);
    half[own].soldierLabel->setString(std::to_string(s.own));
    half[other].soldierLabel->setString(std::to_string(s.other));
    // fitFood tells its heroes apart by order, so they are put back into half order whichever
    // slider moved. The soldier labels must already hold the new split, as the capacities are read
    // from them: planned food of 500 and 100 with capacities of 400 and 300 becomes 400 and 200.
    HeroPtr first = own == 0 ? a : b, second = own == 0 ? b : a;
    const exchange_rules::FoodPair food = exchange_rules::fitFood(
        labelNumber(half[0].foodLabel), labelNumber(half[1].foodLabel),
        getLoadSpace(first->soilder_type, labelNumber(half[0].soldierLabel)),
        getLoadSpace(second->soilder_type, labelNumber(half[1].soldierLabel)));
    half[0].foodLabel->setString(std::to_string(food.first));
    half[1].foodLabel->setString(std::to_string(food.second));
}

void ExchangeSoilder::btnEndTouchEvent(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (half[0].heroId == half[1].heroId) {
        g_addPopBox(g_getText("soilder_exchange_err2"), true);
        return;
    }
    // The request carries the absolute amounts each hero should end with, not the differences.
    eng::VariantMap p;
    p["csId1"] = half[0].heroId;
    p["csId2"] = half[1].heroId;
    p["food1"] = labelNumber(half[0].foodLabel);
    p["food2"] = labelNumber(half[1].foodLabel);
    p["solider1_num"] = labelNumber(half[0].soldierLabel);
    p["solider2_num"] = labelNumber(half[1].soldierLabel);
    sendRequest("manor.exchangeSolider", p, reply_selector(ExchangeSoilder::exchangeSoilderCallBack));
}

// Counts in the reply take precedence and are stored even when a message comes with them. Without
// counts, a reply with no message means the plan was carried out, so the labels are stored; a
// message without counts leaves the cache alone.
bool ExchangeSoilder::exchangeSoilderCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.exchangeSolider");
    if (!params) return false;
    HeroPtr first = heroOf(half[0].heroId), second = heroOf(half[1].heroId);
    const bool counted = eng::vfind(*params, "cs1_num") != nullptr;
    if (counted) {
        if (first) {
            first->soilder_num = eng::vInt(*params, "cs1_num");
            first->food = eng::vInt(*params, "cs1_food");
        }
        if (second) {
            second->soilder_num = eng::vInt(*params, "cs2_num");
            second->food = eng::vInt(*params, "cs2_food");
        }
    }
    const bool refused = showReplyMessage(*params);
    if (!refused && !counted) {
        // Both halves of the plan, zeros included: soldiers given away must not stay counted.
        if (first) {
            first->soilder_num = labelNumber(half[0].soldierLabel);
            first->food = labelNumber(half[0].foodLabel);
        }
        if (second) {
            second->soilder_num = labelNumber(half[1].soldierLabel);
            second->food = labelNumber(half[1].foodLabel);
        }
    }
    // Must come last: it resets both hero ids, which the lookups above depend on.
    refreshListView();
    return true;
}

void ExchangeSoilder::editBoxEditingDidBegin(eng::ui::EditBox* box) {
    if (box) textBeforeEditing = box->getText();
}

// Puts back the text saved when editing began as soon as the new text is not all digits.
void ExchangeSoilder::editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) {
    if (box && !isStrDigit(text)) box->setText(textBeforeEditing);
}
