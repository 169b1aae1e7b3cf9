/*
 * Lists the player's heroes with their training state and lets him start or stop training, or
 * collect experience, for the ticked ones. showSwordmanList fills the rows from the cache as if
 * all heroes were idle; a scheduled request then fetches the real states, and swordmanListCallBack
 * writes them over the matching rows. heroIds, statuses and rowOfHero_ go by row index, so they
 * are rebuilt together with the rows. A stop or a collection that succeeds runs this cycle again,
 * while a start is handed to TrainStart.
 */
#include "city/HeroTrain.h"

#include "city/TrainRules.h"
#include "city/TrainStart.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

constexpr float kFontSize = 22;
const eng::Color3B kWhite(255, 255, 255);

eng::ui::Text* rowText(eng::ui::Widget* row, const char* name) { return g_layoutChild<eng::ui::Text>(row, name); }

// fromTop counts down from the frame's upper edge while y grows upwards: in a frame 900 high, 25
// gives y = 875.
void addTitle(eng::ui::Widget* frame, const char* picture, float fromTop) {
    auto* title = eng::ui::ImageView::create(picture);
    const eng::Size s = frame->getContentSize();
    title->setPosition(eng::Vec2(s.width / 2, s.height - fromTop));
    frame->addChild(title);
}

std::string statusText(int status) { return g_getText(g_formatString("train_status%d", {status})); }

}  // namespace

bool HeroTrain::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/hero_train.json");
    addTitle(frame, "new/city_in/wujiangxunlian.png", 25);
    addTitle(frame, "new/city_in/wjxl.png", 120);
    listView = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    listView->setBounceEnabled(true);
    rows.attach(listView, "checkBox1");
    selectAll = g_layoutChild<eng::ui::CheckBox>(frame, "checkBox2");
    selectAll->addEventListenerCheckBox(this, checkboxselectedeventselector(HeroTrain::selectEventCallBack));
    // Ties each button member to its layout name and tag; the shared handler tells the three apart
    // by that tag.
    const std::pair<eng::ui::Button**, std::pair<const char*, int>> buttons[] = {
        {&trainButton, {"btnTrain", kTrainTag}}, {&stopButton, {"btnStop", kStopTag}}, {&getButton, {"btnGet", kGetTag}}};
    for (const auto& b : buttons) {
        eng::ui::Button* button = g_layoutChild<eng::ui::Button>(frame, b.second.first);
        button->setTag(b.second.second);
        button->setPressedActionEnabled(true);
        button->addTouchEventListener(this, toucheventselector(HeroTrain::btnTrainTouchEvent));
        *b.first = button;
    }
    // Has to come last, since it needs the attached row template and selectAll.
    showSwordmanList();
    return true;
}

void HeroTrain::onEnter() { BaseLayer::onEnter(); }

void HeroTrain::showSwordmanList() {
    const std::vector<HeroPtr> heroes = DataCacheManager::getInstance()->heroList;
    // The template shows the state before the reply; its copies take it along.
    eng::ui::Widget* model = rows.templateRow();
    g_layoutChild<eng::ui::CheckBox>(model, "checkBox1")->setSelectedState(false);
    rowText(model, "txtName")->setFontSize(kFontSize);
    eng::ui::Text* idle = rowText(model, "txtStates");
    idle->setString(statusText(train_rules::kIdle));
    idle->setColor(kWhite);
    idle->setFontSize(kFontSize);
    rowText(model, "txtTime")->setString("00:00:00");
    rowText(model, "txtTotal")->setString(g_formatString(g_getText("train_total_time"), {0}));
    rowText(model, "txtExp")->setString("0");
    const std::vector<eng::ui::Widget*> made = rows.refill(heroes.size());
    // A hero the server's list does not mention keeps this idle state, and so can be trained if
    // his level allows it.
    heroIds.assign(heroes.size(), 0);
    statuses.assign(heroes.size(), train_rules::kIdle);
    rowOfHero_.clear();
    for (size_t k = 0; k < made.size() && k < heroes.size(); ++k) {
        eng::ui::Widget* row = made[k];
        const Hero& hero = *heroes[k];
        eng::ui::Text* name = rowText(row, "txtName");
        name->setString(hero.name);
        name->setColor(kWhite);
        DataCacheManager::getInstance()->setHeroColor(hero.swordman_id, name);
        rowText(row, "txtLevel")->setString(std::to_string(hero.getLevel()));
        // The row carries the hero's id as its tag, and rebuildChosenIds reads the choice back
        // from there.
        row->setTag(hero.id);
        heroIds[k] = hero.id;
        rowOfHero_.emplace(hero.id, k);
    }
    selectAll->setSelectedState(false);
    scheduleOnce(schedule_selector(HeroTrain::initTimerOnce), 0);
}

void HeroTrain::initTimerOnce(float) {
    sendRequest("train_swordman.list", {}, reply_selector(HeroTrain::swordmanListCallBack));
}

// Returns false only when replyParams finds nothing for this command. A message, a missing list or
// one of the wrong type counts as handled and leaves the rows as filled from the cache.
bool HeroTrain::swordmanListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "train_swordman.list");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const eng::Variant* records = eng::vfind(*params, "ts_array");
    if (!records) return true;
    if (records->getType() != eng::Variant::Type::VECTOR) {
        eng::log("train_swordman.list: ts_array is not a list");
        return true;
    }
    const std::string total = g_getText("train_total_time");
    // Keeps each status text for the length of this reply, so 50 heroes in 3 states need 3 lookups
    // and not 50.
    std::unordered_map<int, std::string> statusTexts;
    const std::vector<eng::ui::Widget*>& items = listView->getItems();
    for (const eng::Variant& v : records->asList()) {
        const eng::VariantMap& record = v.asMap();
        // Records are matched by id, so their order does not matter. One for a hero without a row
        // is skipped, and the index is checked against the items now in the list.
        const auto found = rowOfHero_.find(eng::vInt(record, "id"));
        if (found == rowOfHero_.end() || found->second >= items.size()) continue;
        eng::ui::Widget* row = items[found->second];
        const int status = eng::vInt(record, "status");
        statuses[found->second] = status;
        eng::ui::Text* state = rowText(row, "txtStates");
        auto text = statusTexts.find(status);
        if (text == statusTexts.end()) text = statusTexts.emplace(status, statusText(status)).first;
        state->setString(text->second);
        train_rules::Colour c;
        if (train_rules::statusColour(status, c)) state->setColor(eng::Color3B(c.r, c.g, c.b));
        state->setFontSize(kFontSize);
        const bool done = status == train_rules::kDone;
        rowText(row, "txtTime")->setString(train_rules::elapsedText(
            train_rules::elapsedSeconds(g_serverTime_sec, eng::vInt(record, "begin_time"), status)));
        // A finished training shows a total time of 0 and got_exp alone; other states show got and
        // total experience as a pair, such as 120/500.
        rowText(row, "txtTotal")->setString(g_formatString(total, {done ? 0 : eng::vInt(record, "times")}));
        rowText(row, "txtExp")->setString(done ? eng::vString(record, "got_exp")
                                               : g_formatString("%d/%d", {eng::vInt(record, "got_exp"),
                                                                          eng::vInt(record, "total_exp")}));
    }
    return true;
}

void HeroTrain::selectEventCallBack(eng::Ref*, eng::ui::CheckBoxEventType) {
    const bool ticked = selectAll->isSelected();
    for (eng::ui::Widget* row : listView->getItems())
        g_layoutChild<eng::ui::CheckBox>(row, "checkBox1")->setSelectedState(ticked);
}

// Joins the ids of the ticked rows with commas, as in 12,15,31. An empty string tells the button
// handler that nothing is ticked.
void HeroTrain::rebuildChosenIds() {
    chosenIds.clear();
    for (eng::ui::Widget* row : g_tickedRows(listView, "checkBox1")) {
        if (!chosenIds.empty()) chosenIds += ',';
        chosenIds += std::to_string(row->getTag());
    }
}

// Narrows the ticks to heroes who can start: row visible, state idle, still in the cache and level
// not above kMaxTrainLevel. Of three ticked heroes with one already training, at most two ids come
// back.
std::vector<int> HeroTrain::trainableIds() const {
    std::vector<int> ids;
    const std::vector<eng::ui::Widget*>& items = listView->getItems();
    for (size_t k = 0; k < items.size() && k < heroIds.size(); ++k) {
        if (!items[k]->isVisible() || statuses[k] != train_rules::kIdle) continue;
        if (!g_layoutChild<eng::ui::CheckBox>(items[k], "checkBox1")->isSelected()) continue;
        HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroIds[k]);
        if (hero && hero->getLevel() <= train_rules::kMaxTrainLevel) ids.push_back(heroIds[k]);
    }
    return ids;
}

void HeroTrain::btnTrainTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || type != eng::ui::TOUCH_EVENT_ENDED) return;
    rebuildChosenIds();
    static const char* const kNoneKeys[] = {"select_train_hero", "select_stop_hero", "select_get_hero"};
    const int tag = node->getTag();
    // The tag is used as the index into kNoneKeys, so this check guards the array, and the three
    // tags must stay 0, 1 and 2 in the order of its keys.
    if (tag < kTrainTag || tag > kGetTag) return;
    if (chosenIds.empty()) {
        g_addPopBox(g_getText(kNoneKeys[tag]), true);
        return;
    }
    if (tag == kTrainTag) {
        const std::vector<int> ids = trainableIds();
        // Ticks alone pass the check above, but they may all belong to heroes who are busy or
        // above the level limit.
        if (ids.empty()) {
            g_addPopBox(g_getText("select_train_hero"), true);
            return;
        }
        // The start screen's rows, price and order must name the same heroes: it takes at most 20.
        if (ids.size() > static_cast<size_t>(train_rules::kMaxHeroes)) {
            g_addPopBox(g_formatString(g_getText("train_hero_max"), {train_rules::kMaxHeroes}), true);
            return;
        }
        TrainStart* start = TrainStart::create(train_rules::joinIds(ids));
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        if (!start || !scene) return;
        // Set before addChild, so that it already holds when the layer enters the scene.
        start->isNested = true;
        scene->addChild(start, kStartZOrder);
    } else if (tag == kStopTag) {
        // The order waits for the player's consent. stopTrain then sends chosenIds as gathered at
        // this touch, which is why they are kept in a member.
        g_addWarnBox(g_getText("sure_stop_train"), this, callfuncN_selector(HeroTrain::stopTrain), kStopTag);
    } else {
        eng::VariantMap p;
        p["sw_ids"] = chosenIds;
        sendRequest("train_swordman.get_exp", p, reply_selector(HeroTrain::getExpCallBack));
    }
}

void HeroTrain::stopTrain(eng::Node*) {
    eng::VariantMap p;
    p["sw_ids"] = chosenIds;
    sendRequest("train_swordman.stop_train", p, reply_selector(HeroTrain::stopTrainCallBack));
}

// Common end of the stop and collect orders. After a message the list stays as it is, ticks
// included; otherwise it is rebuilt without ticks and the states are requested again.
bool HeroTrain::refreshAfter(const eng::VariantMap* reply, const std::string& cmd) {
    const eng::VariantMap* params = replyParams(reply, cmd);
    if (!params) return false;
    if (!showReplyMessage(*params)) showSwordmanList();
    return true;
}

bool HeroTrain::getExpCallBack(eng::VariantMap* reply) { return refreshAfter(reply, "train_swordman.get_exp"); }

bool HeroTrain::stopTrainCallBack(eng::VariantMap* reply) { return refreshAfter(reply, "train_swordman.stop_train"); }
