/*
 * Plans and sends food from the player's supply to the heroes waiting in a city. The plan lives in
 * the widgets: a row's box holds the hero's target food, balanceLabel the stock and transLabel the
 * planned total. The slider, box and fill-all handlers get an addition from supply_rules and write
 * it back to those widgets. submit sends box minus current food for each hero, and the reply
 * handler then books the widgets' numbers into the cached heroes and UserInfo. Rows keep hero ids
 * and look the hero up again, so a row whose hero has left the cache is skipped.
 */
#include "march/FightSupply.h"

#include <new>

#include "battle/ExchangeRules.h"
#include "city/InnerCity2.h"
#include "city/TransferFood.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "march/SupplyRules.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/AmountEntry.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

HeroPtr heroOf(int id) { return DataCacheManager::getInstance()->getHeroById(id); }

}  // namespace

// Returns an autoreleased layer, so the caller has to add it to a parent or retain it. A failed
// init is deleted directly, as it was not yet handed to the autorelease pool.
FightSupply* FightSupply::create() {
    auto* layer = new (std::nothrow) FightSupply();
    if (layer && layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Takes back a scheduled guide report, which must not fire on a destroyed dialog.
FightSupply::~FightSupply() { unschedule(schedule_selector(FightSupply::initTimerOnce)); }

bool FightSupply::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/fight_supply.json");
    heroList = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    balanceLabel = g_layoutChild<eng::ui::Text>(frame, "txtBalance");
    transLabel = g_layoutChild<eng::ui::Text>(frame, "txtTrans");
    // The tags are what release switches on, so each button must carry the tag of its action.
    const std::pair<const char*, int> buttons[] = {{"btnAll", kAllTag}, {"btnTrans", kTransTag}, {"btnSure", kSureTag}};
    eng::ui::Button** fields[] = {&allButton, &transButton, &sureButton};
    for (int i = 0; i < 3; ++i) {
        auto* b = g_layoutChild<eng::ui::Button>(frame, buttons[i].first);
        b->setTag(buttons[i].second);
        b->addTouchEventListener(this, toucheventselector(FightSupply::btnEndTouchEvent));
        *fields[i] = b;
    }
    templateRows_.attach(heroList);
    // The load space stands a little right of its layout place; copies of the row inherit it.
    if (eng::ui::Widget* model = templateRows_.templateRow())
        if (auto* now = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(model, "txtNow")))
            now->setPositionX(now->getPositionX() + 15);
    for (const HeroPtr& h : DataCacheManager::getInstance()->getWaitingHerosByCity(g_currentSelectedCity.id()))
        heroes.push_back(h->id);
    showHeroList();
    balanceLabel->setString(std::to_string(UserInfo::getInstance()->supply));
    transLabel->setString("0");
    return true;
}

void FightSupply::onEnter() {
    BaseLayer::onEnter();
    // Picks where the guide step resumes. A balance of 9 or less points to the transfer button;
    // otherwise, a first cached hero whose food differs from its load space points to fill all; if
    // neither holds, the step is reported from the scheduler instead of inside onEnter.
    if (!GuideStep::isAt("BDBG")) return;
    const auto& all = DataCacheManager::getInstance()->heroList;
    const HeroPtr first = all.empty() ? nullptr : all.front();
    if (balance() <= 9) {
        GuideStep::show(this, kGuideTag, 1003, this, toucheventselector(FightSupply::clipCallBack),
                        eng::Vec2(505, 300), "guide_to_bdbg3");
    } else if (first && first->food != first->getLoadSpace()) {
        GuideStep::show(this, kGuideTag, 1002, this, toucheventselector(FightSupply::clipCallBack),
                        eng::Vec2(135, 305), "guide_to_bdbg4");
    } else {
        scheduleOnce(schedule_selector(FightSupply::initTimerOnce), 0);
    }
}

// Reads the stock back from the label, not from UserInfo. The label must therefore hold a bare
// number and be rewritten whenever the supply changes, or the plans are made against an old stock.
int FightSupply::balance() const { return g_strToInt(balanceLabel->getString()); }

void FightSupply::refreshBalance() {
    balanceLabel->setString(std::to_string(UserInfo::getInstance()->supply));
    if (GuideStep::isAt("BDBG"))
        GuideStep::show(this, kGuideTag, 1002, this, toucheventselector(FightSupply::clipCallBack),
                        eng::Vec2(135, 305), "guide_to_bdbg4");
}

// A missing hero counts as 0 fights.
int FightSupply::getHitTimes(const Hero* hero, int food) {
    return hero ? exchange_rules::fights(food, hero->getConsmue()) : 0;
}

void FightSupply::showHeroList() {
    // The old entries point to widgets of the previous fill, so they go before the list is
    // refilled.
    rows.clear();
    const std::vector<eng::ui::Widget*> made = templateRows_.refill(heroes.size());
    for (size_t i = 0; i < made.size(); ++i) {
        HeroPtr hero = heroOf(heroes[i]);
        eng::ui::Widget* row = made[i];
        Row r;
        r.heroId = heroes[i];
        r.row = row;
        // The hidden row is still pushed, with null widgets, so that rows and heroes keep the same
        // indexes. The null box is what the other methods test to pass over it.
        if (!hero) {
            eng::log("%s", g_formatString("supply: hero %d left the cache", {heroes[i]}).c_str());
            row->setVisible(false);
            rows.push_back(r);
            continue;
        }
        eng::Node* part = TemplateRows::madePart(row);
        auto* place = g_layoutChild<eng::ui::Widget>(row, "imgSoldier");
        place->setVisible(false);
        if (auto* head = eng::ui::ImageView::create(gGetHeroHeadPath(hero->image, true))) {
            head->setName("heroHead");
            head->setPosition(place->getPosition());
            part->addChild(head, 1);
        }
        auto* name = g_layoutChild<eng::ui::Text>(row, "txtName");
        name->setString(hero->name);
        DataCacheManager::getInstance()->setHeroColor(hero->swordman_id, name);
        g_setRowString(row, "txtNum", std::to_string(hero->soilder_num));
        auto* now = g_layoutChild<eng::ui::Text>(row, "txtNow");
        now->setString("/" + std::to_string(hero->getLoadSpace()));
        r.fights = g_layoutChild<eng::ui::Text>(row, "txtRound");
        r.fights->setTag(kFightsTag);
        r.fights->setString(std::to_string(hero->getHitTimes()));
        r.box = eng::ui::EditBox::create(eng::Size(104, 35), "new/public/inputbox.png");
        r.box->setName("foodBox");
        r.box->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
        r.box->setPosition(eng::Vec2(285, 135));
        r.box->setMaxLength(10);
        r.box->setFontSize(18);
        r.box->setFontColor(eng::Color3B::BLACK);
        r.box->setDelegate(this);
        r.box->setText(std::to_string(hero->food));
        part->addChild(r.box, 10, kBoxTag);
        r.slider = g_layoutChild<eng::ui::Slider>(row, "sliderSoldier");
        // The tag is the row index plus 1: row 0 has tag 1. sliderPercentChanged subtracts the 1
        // again and rejects tags below 1.
        r.slider->setTag(static_cast<int>(i) + 1);
        r.slider->setPercent(0);
        r.slider->addEventListenerSlider(this, sliderpercentchangedselector(FightSupply::sliderPercentChanged));
        rows.push_back(r);
    }
}

// A row's share is its box minus the food the hero already has: a box of 150 over 100 food counts
// 50. The sum runs in long long and is clamped to int at the end, so many large entries cannot
// overflow it.
int FightSupply::othersOf(size_t except) const {
    long long sum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i == except || !rows[i].box) continue;
        HeroPtr h = heroOf(rows[i].heroId);
        if (h) sum += static_cast<long long>(amount_entry::read(rows[i].box)) - h->food;
    }
    return g_clampedInt(sum);
}

// The total is the other rows' share plus this addition, so this row's box is not read back. With
// 200 food, an addition of 50 and 30 planned elsewhere, the box shows 250 and the total 80.
void FightSupply::showRow(size_t i, const Hero& hero, int addition, int pct) {
    Row& r = rows[i];
    amount_entry::show(r.box, hero.food + addition);
    r.slider->setPercent(pct);
    r.fights->setString(std::to_string(getHitTimes(&hero, wideSum(hero.food, addition))));
    transLabel->setString(std::to_string(wideSum(othersOf(i), addition)));
}

void FightSupply::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* slider = dynamic_cast<eng::ui::Slider*>(sender);
    if (!slider) return;
    const size_t i = static_cast<size_t>(slider->getTag() - 1);
    if (slider->getTag() < 1 || i >= rows.size() || !rows[i].box) return;
    HeroPtr hero = heroOf(rows[i].heroId);
    if (!hero) return;
    const int rm = supply_rules::room(hero->getLoadSpace(), hero->food);
    // The plan is given what the other rows already take along with the balance, since all rows
    // draw on one stock. Its percent is not used here, unlike in the typed path.
    const supply_rules::Row plan = supply_rules::fromSlider(slider->getPercent(), rm, othersOf(i), balance());
    // The thumb stays where the player put it unless the row has no room.
    showRow(i, *hero, plan.addition, rm < 0 ? 0 : slider->getPercent());
}

// The pointer leads into the rows vector and is good only until rows is refilled.
FightSupply::Row* FightSupply::rowOfBox(const eng::ui::EditBox* box) {
    for (Row& r : rows)
        if (r.box == box) return &r;
    return nullptr;
}

// Keeps the text so that editBoxEditingDidEnd can put it back if the entry is not all digits.
void FightSupply::editBoxEditingDidBegin(eng::ui::EditBox* box) {
    if (box) textBeforeEditing = box->getText();
}

void FightSupply::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    Row* r = rowOfBox(box);
    if (!r) return;
    // This has to come before the box is read below, which then sees a number in either case.
    if (!isStrDigit(box->getText())) box->setText(textBeforeEditing);
    HeroPtr hero = heroOf(r->heroId);
    if (!hero) return;
    // rows is contiguous, so the distance from its start is the row's index.
    const size_t i = static_cast<size_t>(r - rows.data());
    // A hero that is already full takes nothing, and its box returns to its own food: with 500
    // food and a load space of 500, a typed 800 goes back to 500.
    if (hero->food >= hero->getLoadSpace()) {
        showRow(i, *hero, 0, 0);
        return;
    }
    const supply_rules::Row plan =
        supply_rules::fromTyped(amount_entry::read(box), hero->food, hero->getLoadSpace(), othersOf(i), balance());
    showRow(i, *hero, plan.addition, plan.percent);
}

void FightSupply::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    release(node->getTag());
}

// Shared by the real buttons and the guide's clipCallBack, so a guided touch does exactly what the
// button does.
void FightSupply::release(int tag) {
    if (tag == kTransTag) {
        if (TransferFood* transfer = TransferFood::create()) addNestedScreen(transfer, 10000);
    } else if (tag == kAllTag) {
        fillAll();
    } else if (tag == kSureTag) {
        submit();
    }
}

void FightSupply::fillAll() {
    if (rows.empty()) return;
    std::vector<int> rooms;
    // Every row adds an entry, 0 when its hero is missing, so that plan[i] belongs to rows[i]
    // below.
    for (const Row& r : rows) {
        HeroPtr h = r.box ? heroOf(r.heroId) : nullptr;
        rooms.push_back(h ? supply_rules::room(h->getLoadSpace(), h->food) : 0);
    }
    const std::vector<supply_rules::Row> plan = supply_rules::fillAll(balance(), rooms);
    long long total = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        HeroPtr h = rows[i].box ? heroOf(rows[i].heroId) : nullptr;
        if (!h) continue;
        amount_entry::show(rows[i].box, wideSum(h->food, plan[i].addition));
        rows[i].slider->setPercent(plan[i].percent);
        rows[i].fights->setString(std::to_string(getHitTimes(h.get(), wideSum(h->food, plan[i].addition))));
        total += plan[i].addition;
    }
    // Replaces the total outright, as the plan covers all rows and earlier entries are
    // overwritten.
    transLabel->setString(std::to_string(total));
}

void FightSupply::submit() {
    if (rows.empty()) return;
    eng::VariantList moves;
    for (const Row& r : rows) {
        HeroPtr h = r.box ? heroOf(r.heroId) : nullptr;
        if (!h) continue;
        const int target = amount_entry::read(r.box);
        // Rows that add nothing are left out. The server gets the difference, not the target: a
        // box of 250 over 200 food sends 50.
        if (target <= h->food) continue;
        eng::VariantMap m;
        m["cSwordman_id"] = h->id;
        m["food"] = target - h->food;
        moves.push_back(eng::Variant(m));
    }
    // With nothing to move the player gets a message and no request goes out.
    if (moves.empty()) {
        g_addPopBox(g_getText("supply_err"), true);
        return;
    }
    eng::VariantMap p;
    p["supply_array"] = eng::Variant(moves);
    sendRequest("city.supply", p, reply_selector(FightSupply::transferServerCallBack));
}

bool FightSupply::transferServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.supply");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The amounts come from the widgets, not from the reply. The total must be read before the
    // guide branch below resets it to 0.
    UserInfo::getInstance()->supply -= g_strToInt(transLabel->getString());
    for (const Row& r : rows) {
        HeroPtr h = r.box ? heroOf(r.heroId) : nullptr;
        if (h) h->food = amount_entry::read(r.box);
    }
    g_addPopBox(g_getText("supply_succ"), true);
    if (GuideStep::isAt("BDBG")) {
        // The dialog stays: its handlers read the balance back from the label.
        balanceLabel->setString(std::to_string(UserInfo::getInstance()->supply));
        transLabel->setString("0");
        // The boxes need no reset: they now equal the heroes' food, so othersOf counts them as 0.
        for (const Row& r : rows)
            if (r.slider) r.slider->setPercent(0);
        scheduleOnce(schedule_selector(FightSupply::initTimerOnce), 0);
    } else
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

void FightSupply::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // The pointer to the inner city hangs on the running scene, the earlier ones on this dialog,
    // so the scene is searched first.
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (scene && scene->getChildByTag(kGuideTag))
        GuideStep::dismiss(scene, kGuideTag);
    else
        GuideStep::dismiss(this, kGuideTag);
    switch (node->getTag()) {
    case 1003: release(kTransTag); break;
    case 1002:
        // Fills the rows first, then points to the confirm button, whose touch comes back here as
        // 1004.
        release(kAllTag);
        GuideStep::show(this, kGuideTag, 1004, this, toucheventselector(FightSupply::clipCallBack),
                        eng::Vec2(320, 255), "guide_to_bdbg5");
        break;
    case 1004: release(kSureTag); break;
    case 1006: {
        auto& cities = DataCacheManager::getInstance()->cityMap;
        // If the city is not cached, both the selection and the scene stay as they are.
        auto it = cities.find(kGuideCity);
        if (it == cities.end() || !it->second) {
            eng::log("supply guide: city 20020 is not cached, staying here");
            break;
        }
        g_currentSelectedCity.set(it->second);
        eng::Director::getInstance()->replaceScene(InnerCity2::scene(6));
        break;
    }
    default: break;
    }
    (void)type;
}

// The server's answer to the report arrives in freshCodeCallback.
void FightSupply::initTimerOnce(float) { GuideStep::report("BDBG", this, reply_selector(FightSupply::freshCodeCallback)); }

bool FightSupply::freshCodeCallback(eng::VariantMap* reply) {
    const GuideStep::Reply r = GuideStep::takeReport(reply);
    if (r == GuideStep::Reply::NotMine) return false;
    // The pointer appears only when the report moved the guide on to "ZYDH". Another outcome of
    // this report is taken as handled and shows nothing.
    if (r == GuideStep::Reply::Advanced && GuideStep::isAt("ZYDH")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, 1006, this,
                        toucheventselector(FightSupply::clipCallBack), eng::Vec2(win.width / 2 + 20, win.height / 2),
                        "guide_to_zydh", true);
    }
    return true;
}
