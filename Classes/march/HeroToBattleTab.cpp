/*
 * Drives a screen that lists heroes, works out how long each would march to the chosen city and
 * sends the ticked ones there. It has three ways in: one given hero, a paged list asked from the
 * server for a mandated city, or the player's own waiting heroes. Each way fills heroes and calls
 * showHeroList, which builds one row per hero and schedules calcWays to store march seconds and
 * strength marks in the tags of row labels. Later steps read those tags back, so heroes and rows_
 * must keep the same order and be rebuilt together. Sending runs from btnEndTouchEvent through a
 * confirmation to callBackByPopWin, and the server's reply closes the screen or moves the guide
 * on.
 */
#include "march/HeroToBattleTab.h"

#include <algorithm>
#include <map>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"
#include "worldmap/WorldMap2.h"

// Set when the dialog slides away so a target can be picked on the map, and cleared by
// worldSelCityCallBack when it slides back.
bool gIsToBattleSelecting = false;
// callBackByPopWin sends this id as the destination, not the id held by g_currentSelectedCity,
// which init may point at the hero's home city.
int gSelectedCityId = 0;

namespace {

// These keys name settings saved on the device. Renaming one drops the player's stored filter, and
// both pageParams and initFilter read them back.
const char* const kOrderKey = "herotobattle_filter_ascordesc";
const char* const kCbxSkillKey = "herotobattle_filter_cbxskill";
const char* const kStrSkillKey = "herotobattle_filter_strskill";
const char* const kCbxSoliderKey = "herotobattle_filter_cbxsolider";
const char* const kStrSoliderKey = "herotobattle_filter_strsolider";
// Doubles as a marker: refreshTime compares a row's text with it to leave out rows that have no
// march time, so calcWays must write exactly this string.
const char* const kNoTime = "----";

eng::UserDefault* settings() { return eng::UserDefault::getInstance(); }
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
DataCacheManager* cache() { return DataCacheManager::getInstance(); }

eng::ui::EditBox* numberBox(const eng::Size& size) {
    auto* box = eng::ui::EditBox::create(size, "new/public/button21_normal.png");
    box->setInputMode(eng::ui::EditBox::InputMode::NUMERIC);
    return box;
}

template <class T>
T* rowChild(eng::Node* row, const char* name) {
    return g_layoutChild<T>(row, name);
}

// The values are matched to RowWidgets by position. Nearly all are Text pointers, so swapping two
// of them would compile and put figures under the wrong heading.
HeroToBattleTab::RowWidgets findRowWidgets(eng::Node* r) {
    using eng::ui::Text;
    return {rowChild<eng::ui::CheckBox>(r, "checkBox1"), rowChild<Text>(r, "txtName"),  rowChild<Text>(r, "txtUser"),
            rowChild<Text>(r, "txtSoldier"),           rowChild<Text>(r, "txtForce"),  rowChild<Text>(r, "txtFood"),
            rowChild<Text>(r, "txtRound"),             rowChild<Text>(r, "txtSpirit"), rowChild<Text>(r, "txtIn"),
            rowChild<Text>(r, "txtMarch"),             rowChild<Text>(r, "txtPlan"),   rowChild<Text>(r, "txtFact")};
}

void setTexts(std::initializer_list<eng::ui::Text*> texts, const std::string& text, const eng::Color3B& colour) {
    for (eng::ui::Text* t : texts) {
        t->setString(text);
        t->setColor(colour);
    }
}

// The soldier class names the filter offers before the soldier types.
std::string soldierChoiceName(int key) {
    switch (key) {
    case 0: return g_getText("infantryman_class");
    case 1: return g_getText("cavalry_class");
    case 2: return g_getText("Archer_class");
    default: {
        // Keys 0 to 2 are taken by the classes, so key 3 is soldier type 1 and key 11 is type 9. A
        // type absent from the cache gives an empty name.
        SoilderPtr type = cache()->getSoilder(key - 2);
        return type ? type->name : std::string();
    }
    }
}

}  // namespace

HeroToBattleTab* HeroToBattleTab::create(int heroId, int cityId, bool mandated) {
    return g_createScreen<HeroToBattleTab>(heroId, cityId, mandated);
}

HeroToBattleTab::~HeroToBattleTab() {
    unschedule(schedule_selector(HeroToBattleTab::refreshTime));
    unschedule(schedule_selector(HeroToBattleTab::calcWays));
}

// Builds the widgets first, then picks the mode: a heroId of 1 or more wins over byMandate, and
// with neither the player's waiting heroes are listed. Returns false only when the base layer
// fails to initialise.
bool HeroToBattleTab::init(int hero, int city, bool byMandate) {
    if (!BaseLayer::init()) return false;
    heroId = hero;
    cityId = city;
    pageNo = 1;
    // The cells are left uninitialised here. calcWays fills them through setGraphArray before it
    // hands the matrix to the graph.
    matrix.reset(new double[march::kNodes][march::kNodes]);
    graph = std::make_unique<CGraph>();
    // Both ids are taken before the mode is chosen, because the single-hero branch below changes
    // g_currentSelectedCity to the hero's home.
    if (CityPtr selected = g_currentSelectedCity.get()) {
        mandatedCityId = selected->id;
        gSelectedCityId = selected->id;
    }

    eng::ui::Widget* root = nullptr;
    // The frame loader's result is used when it is an image view; otherwise the background is
    // looked up by name under root.
    imageBg = dynamic_cast<eng::ui::ImageView*>(loadFramedLayout("new/to_battle_layer.json", &root));
    if (!imageBg) imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    root->setTouchEnabled(true);
    root->setSwallowTouches(true);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_to_battle"));

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    txtFrom = g_layoutChild<eng::ui::Text>(imageBg, "txtFrom");
    txtTarget = g_layoutChild<eng::ui::Text>(imageBg, "txtTarget");
    txtFrom->setColor(eng::Color3B::YELLOW);
    txtTarget->setColor(eng::Color3B::YELLOW);
    // All buttons share one handler, which tells them apart by tag alone, so each tag must be
    // unique among the buttons made here and in initFilter.
    auto button = [this](eng::Node* parent, const char* name, int tag) {
        auto* b = g_layoutChild<eng::ui::Button>(parent, name);
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(HeroToBattleTab::btnEndTouchEvent));
        return b;
    };
    auto box = [this](eng::Node* parent, const char* name, int tag) {
        auto* b = g_layoutChild<eng::ui::CheckBox>(parent, name);
        b->setTag(tag);
        b->addEventListenerCheckBox(this, checkboxselectedeventselector(HeroToBattleTab::selectedEvent));
        return b;
    };
    btnFrom = button(imageBg, "btnFrom", kFromTag);
    btnSelect = button(imageBg, "btnSelect", kSelectTag);
    checkBox2 = box(imageBg, "checkBox2", kAllTag);
    checkBox3 = box(imageBg, "checkBox3", kAccelerateTag);
    checkBox4 = box(imageBg, "checkBox4", kPlannedTag);
    txtSelectedHero = g_layoutChild<eng::ui::Text>(imageBg, "txtSelectedHero");
    txtSelectedSoilder = g_layoutChild<eng::ui::Text>(imageBg, "txtSelectedSoilder");
    txtSliver = g_layoutChild<eng::ui::Text>(imageBg, "txtSliver");
    txtSliver->setVisible(false);
    imgSliver = g_layoutChild<eng::ui::ImageView>(imageBg, "imgSliver");
    btnDay = button(imageBg, "btnDay", kDayTag);
    btnDay->setTitleText(g_getText("to_battle_today"));
    txtLimit = g_layoutChild<eng::ui::Text>(imageBg, "txtLimit");
    txtLimit->setColor(eng::Color3B::GREEN);
    btnBattle = button(imageBg, "btnBattle", kBattleTag);
    layerPage = g_layoutChild<eng::ui::Layout>(imageBg, "layerPage");
    layerFilter = g_layoutChild<eng::ui::Layout>(imageBg, "layerFilter");
    layerFilter->setVisible(false);
    btnOpenFilter = button(imageBg, "btnOpenFilter", kOpenFilterTag);
    btnOpenFilter->setVisible(false);
    btnLeft = button(layerPage, "btnLeft", kLeftTag);
    btnRight = button(layerPage, "btnRight", kRightTag);
    btnLeft->setPressedActionEnabled(true);
    btnRight->setPressedActionEnabled(true);
    btnGo = button(layerPage, "btnGo", kGoTag);
    txtPage = g_layoutChild<eng::ui::Text>(layerPage, "txtPage");

    pageBox = numberBox(eng::Size(80, 40));
    pageBox->setPosition(eng::Vec2(btnGo->getPositionX() - 100, btnGo->getPositionY() + 5));
    pageBox->setText("1");
    pageBox->setDelegate(this);
    pageBox->setName("pageBox");
    layerPage->addChild(pageBox);

    mandated = byMandate;
    CityPtr selected = g_currentSelectedCity.get();
    if (heroId >= 1) {
        layerPage->setVisible(false);
        checkBox3->setLocalZOrder(1000);
        btnFrom->setVisible(false);
        // Only a hero in the player's own cache is listed. For an unknown id heroes stays empty,
        // and showHeroList then hides the template row.
        if (HeroPtr own = cache()->getHeroById(heroId)) {
            CityPtr home = cache()->getCityByPoint(own->city_id);
            txtFrom->setString(home ? home->name : "");
            heroes.push_back(own);
            sourceCity = own->city_id;
            g_currentSelectedCity.setId(own->city_id);
        } else {
            eng::log("march: hero %d is not the player's", heroId);
        }
        showHeroList();
    } else if (mandated) {
        btnOpenFilter->setVisible(true);
        layerPage->setVisible(true);
        g_layoutChild<eng::ui::Widget>(imageBg, "txtAcce")->setVisible(false);
        imgSliver->setVisible(false);
        checkBox3->setVisible(false);
        // Source and target start as the same city. The battle button refuses equal names, so a
        // mandated march needs another target picked on the map first.
        sourceCity = selected ? selected->id : 0;
        txtFrom->setString(selected ? selected->name : "");
        setTarget(selected ? selected->name : "");
        btnFrom->setVisible(false);
        // The list arrives later: heroListCallBack fills heroes and shows the rows when the server
        // answers.
        armyMandatedNew();
    } else {
        layerPage->setVisible(false);
        txtFrom->setString(g_getText("to_battle_all"));
        setTarget(selected ? selected->name : "");
        btnSelect->setVisible(false);
        checkBox3->setLocalZOrder(1000);
        // The heroes must be in place before showHeroList, which builds its rows from them.
        heroes = idleHeroesAwayFromTarget();
        showHeroList();
        sourceCity = kAllCities;
    }

    UserInfo* user = UserInfo::getInstance();
    // calcWays judges weak heroes by these limits. It was only scheduled by showHeroList above,
    // not called, so they are set by the time it runs.
    limits = march::limitsFor(g_serverTime_sec, user->server_open_date);
    txtLimit->setString(limits.days < 5 ? std::string()
                                        : g_formatString(g_getText("to_battle_limit"), {limits.days, limits.power}));

    // Holds the addresses of the member pointers so that one loop can create and store all three
    // boxes, at x 323, 378 and 433.
    const std::pair<eng::ui::EditBox**, const char*> clocks[] = {
        {&hourBox, "hour"}, {&minuteBox, "minute"}, {&secondBox, "second"}};
    float x = 323;
    for (const auto& c : clocks) {
        eng::ui::EditBox* b = numberBox(eng::Size(50, 40));
        b->setPosition(eng::Vec2(x, 113));
        b->setPlaceHolder(g_getText(c.second));
        b->setText("00");
        b->setMaxLength(2);
        b->setDelegate(this);
        b->setName(std::string(c.second) + "Box");
        imageBg->addChild(b);
        *c.first = b;
        x += 55;
    }

    if (GuideStep::isAt("BDCZ")) showGuide(112);
    return true;
}

void HeroToBattleTab::setTarget(const std::string& name) {
    targetName = name;
    txtTarget->setString(name);
}

// Collects waiting heroes that are not already in the target city, since those have nowhere to
// march. Null entries in the cache are passed over.
std::vector<HeroPtr> HeroToBattleTab::idleHeroesAwayFromTarget() const {
    const int targetId = g_currentSelectedCity.id();
    std::vector<HeroPtr> idle;
    for (const HeroPtr& h : cache()->heroList)
        if (h && h->status == HERO_WAITING && h->city_id != targetId) idle.push_back(h);
    return idle;
}

// With no city selected the result keeps the defaults of march::Target. A city counts as foreign
// when its owner differs from the player's country.
march::Target HeroToBattleTab::target() const {
    march::Target t;
    if (CityPtr city = g_currentSelectedCity.get()) {
        t.ownerCountry = city->owner_country;
        t.warFlag = city->war_flag;
        t.foreign = city->owner_country != UserInfo::getInstance()->country_id;
    }
    return t;
}

eng::ui::Widget* HeroToBattleTab::row(size_t index) const {
    return index < heroes.size() ? listView1->getItem(static_cast<ssize_t>(index)) : nullptr;
}

// Rebuilds the rows from heroes and resets ticks and totals, so call it after any change of heroes
// or of the target. March times appear only after the scheduled calcWays has run.
void HeroToBattleTab::showHeroList() {
    foreignTarget = target().foreign;
    while (listView1->getItemsCount() > 1) listView1->removeLastItem();
    // The totals start again with the ticks.
    selectedCount = 0;
    longestMarch = 0;
    eng::ui::Widget* first = listView1->getItem(0);
    if (!first) {
        // The rows of the last page must not outlive it: the totals read them against the heroes.
        eng::log("layout new/to_battle_layer.json: listView1 has no row");
        rows_.clear();
        return;
    }
    if (heroes.empty()) {
        rows_.clear();
        first->setVisible(false);
    } else {
        first->setVisible(true);
        // The first layout row is never removed, because it is both row 0 and the model for the
        // others. Four heroes therefore need three copies.
        listView1->setItemModel(first);
        for (size_t i = 1; i < heroes.size(); ++i) listView1->pushBackDefaultItem();
        rows_.clear();
        for (size_t i = 0; i < heroes.size(); ++i) {
            // The widgets are looked up once here and kept, so that the once-a-second refresh and
            // the totals need no search by name.
            rows_.push_back(findRowWidgets(row(i)));
            fillRow(row(i), rows_.back(), *heroes[i]);
        }
    }
    checkBox2->setSelected(false);
    txtSelectedSoilder->setString("0");
    txtSelectedHero->setString("0");
    if (heroes.empty()) return;
    // Dropping a pending run first means several rebuilds in a row still lead to a single route
    // calculation.
    unschedule(schedule_selector(HeroToBattleTab::calcWays));
    scheduleOnce(schedule_selector(HeroToBattleTab::calcWays), 0.f);
}

// Writes what is known from the hero alone; the route, times and colours that depend on the target
// are left to calcWays. Any earlier content may be present, as row 0 is reused between lists.
void HeroToBattleTab::fillRow(eng::ui::Widget* r, const RowWidgets& w, const Hero& hero) {
    w.tick->setSelected(false);
    w.tick->addEventListenerCheckBox(this, checkboxselectedeventselector(HeroToBattleTab::selectedEvent));
    // The tag names the hero for a player's eye only; marching ids come from the rows' heroes.
    w.tick->setTag(g_clampedInt(static_cast<long long>(hero.id) + kRowBoxTagBase));
    w.name->setString(hero.name);
    cache()->setHeroColor(hero.swordman_id, w.name);

    // Row 0 survives a rebuild and copies are made from it, so a portrait from the previous list
    // has to go before the new one is added.
    if (eng::Node* old = r->getChildByName("imgWuj")) old->removeFromParent();
    auto* head = eng::ui::Button::create(gGetHeroHeadPath(hero.image, true));
    head->setName("imgWuj");
    // btnHeadTouchCallBack reads the hero's id back from this tag.
    head->setTag(hero.id);
    head->setPosition(eng::Vec2(w.name->getPositionX(), w.name->getPositionY() + 40));
    head->addTouchEventListener(this, toucheventselector(HeroToBattleTab::btnHeadTouchCallBack));
    r->addChild(head, 1);

    w.user->setString(hero.listed ? hero.owner_name : "");
    w.soldier->setString(std::to_string(hero.soilder_num));
    w.force->setString(std::to_string(static_cast<long long>(hero.getKungfuPower())));
    // Clears a weak mark left on a reused row; calcWays sets it again if the new hero is too weak.
    w.force->setTag(kUnmarked);
    w.food->setString(std::to_string(hero.food));
    w.round->setString(std::to_string(hero.getHitTimes()));
    w.spirit->setString(std::to_string(hero.physical));
}

// Opens the details of the hero whose id is in the portrait's tag. The panel is added beside this
// dialog under the same parent, so nothing opens while this dialog has no parent.
void HeroToBattleTab::btnHeadTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* head = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !head || !getParent()) return;
    HeroInfoTab* info = HeroInfoTab::create(head->getTag(), 0, 1);
    if (!info) return;
    // A base screen fills the window, so its origin centres it.
    info->setPosition(eng::Vec2::ZERO);
    info->isNested = true;
    getParent()->addChild(info, 1000);
}

// ---- mandated pages and the filter ----

eng::VariantMap HeroToBattleTab::pageParams() const {
    // The filter is taken from the saved settings, not from the widgets, so it also applies when
    // the filter panel has not been opened yet.
    eng::VariantMap p;
    p["page_no"] = pageNo;
    p["city_id"] = mandatedCityId;
    p["order"] = settings()->getStringForKey(kOrderKey, "");
    if (settings()->getBoolForKey(kCbxSkillKey, false)) {
        const std::string wanted = settings()->getStringForKey(kStrSkillKey, "");
        // Settings hold the skill's name while the server wants its id, so the name is searched
        // for and the first match wins. When nothing matches, skill_id is left out of the request.
        for (int id = kFirstSkill; id <= kLastSkill; ++id) {
            PropertyPtr prop = cache()->getProperty(id);
            if (prop && prop->name == wanted) {
                p["skill_id"] = id;
                break;
            }
        }
    }
    if (settings()->getBoolForKey(kCbxSoliderKey, false)) {
        const std::string wanted = settings()->getStringForKey(kStrSoliderKey, "");
        for (int key = 0; key <= 11; ++key) {
            if (soldierChoiceName(key) != wanted) continue;
            // The server's numbering differs from the picker's: keys 0 to 2 become 11 to 13, and
            // keys 3 to 11 become 1 to 9. Key 1 is sent as 12 and key 5 as 3.
            p["soilder_id"] = key <= 2 ? 11 + key : key - 2;
            break;
        }
    }
    return p;
}

// Asks for page pageNo, so callers change pageNo first. heroListCallBack then either confirms it
// in shownPage_ or puts the old number back.
void HeroToBattleTab::armyMandatedNew() {
    sendRequest("city.army_mandated_new", pageParams(), reply_selector(HeroToBattleTab::heroListCallBack));
}

// Replaces heroes with the page received and rebuilds the rows. It returns false only when
// replyParams finds nothing for this request; a refusal and a shown page both return true.
bool HeroToBattleTab::heroListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "city.army_mandated_new");
    if (!params) return false;
    if (showReplyMessage(*params)) {
        // A refused page leaves the page shown.
        pageNo = shownPage_;
        return true;
    }
    // A negative count becomes 0, and with 0 pages neither the right button nor the go button
    // sends a request.
    pageCount = std::max(0, eng::vInt(*params, "total_page"));
    shownPage_ = pageNo;
    txtPage->setString(pageCount == 0 ? std::string("0") : g_formatString("%d/%d", {pageNo, pageCount}));
    heroes.clear();
    for (const eng::Variant& entry : eng::vList(*params, "sw_array")) {
        if (entry.getType() != eng::Variant::Type::MAP) {
            eng::log("march: an entry of sw_array is not a map");
            continue;
        }
        const eng::VariantMap& m = entry.asMap();
        auto h = std::make_shared<Hero>();
        h->id = eng::vInt(m, "id");
        h->name = eng::vString(m, "name");
        h->image = eng::vString(m, "image");
        // The entries are given the city the page was asked for, which calcWays uses as the start
        // of their route.
        h->city_id = mandatedCityId;
        h->soilder_num = eng::vInt(m, "sNum");
        h->soilder_type = eng::vInt(m, "sId");
        h->food = eng::vInt(m, "food");
        h->physical = eng::vInt(m, "physical");
        h->swordman_id = eng::vInt(m, "swordman_id");
        // The key is spelled as the reply is read; changing the spelling on this side alone would
        // lose the value.
        h->hit_times = eng::vInt(m, "hitTmies");
        h->power = eng::vInt(m, "power");
        // Marks a hero that came from the server's list, which is what makes fillRow show the
        // owner's name.
        h->listed = true;
        h->owner_name = eng::vString(m, "user");
        heroes.push_back(h);
    }
    showHeroList();
    return true;
}

// Runs each time the panel is opened and loads the boxes and texts from the saved settings. Until
// the first run the filter widgets are unset, which is why the picker callbacks check them.
void HeroToBattleTab::initFilter() {
    imgFilter = g_layoutChild<eng::ui::ImageView>(layerFilter, "imgFilter");
    imgFilter->setVisible(true);
    auto box = [this](const char* name, int tag, bool selected) {
        auto* b = g_layoutChild<eng::ui::CheckBox>(imgFilter, name);
        b->setTag(tag);
        b->setSelected(selected);
        b->addEventListenerCheckBox(this, checkboxselectedeventselector(HeroToBattleTab::selectedEvent));
        return b;
    };
    const std::string order = settings()->getStringForKey(kOrderKey, "");
    cbxSolider = box("cbxSolider", kCbxSoliderTag, settings()->getBoolForKey(kCbxSoliderKey, false));
    cbxSkill = box("cbxSkill", kCbxSkillTag, settings()->getBoolForKey(kCbxSkillKey, false));
    cbxAsc = box("cbxAsc", kCbxAscTag, order == "asc");
    cbxDesc = box("cbxDesc", kCbxDescTag, order == "desc");
    auto button = [this](const char* name, int tag) {
        auto* b = g_layoutChild<eng::ui::Button>(imgFilter, name);
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(HeroToBattleTab::btnEndTouchEvent));
        return b;
    };
    btnCancel = button("btnCancel", kCancelTag);
    txtSolider = g_layoutChild<eng::ui::Text>(imgFilter, "txtSolider");
    txtSolider->setString(settings()->getStringForKey(kStrSoliderKey, ""));
    txtSkill = g_layoutChild<eng::ui::Text>(imgFilter, "txtSkill");
    txtSkill->setString(settings()->getStringForKey(kStrSkillKey, ""));
    btnSolider = button("btnSolider", kSoliderTag);
    btnSkill = button("btnSkill", kSkillTag);
    btnFilter = button("btnFilter", kFilterTag);
}

// The sender's tag is the picker key. The choice is saved at once as a name, and the next request
// made by armyMandatedNew uses it if the soldier box is ticked.
void HeroToBattleTab::chooseBoxSelSoilderCallBack(eng::Node* sender) {
    if (!sender) return;
    const std::string name = soldierChoiceName(sender->getTag());
    if (txtSolider) txtSolider->setString(name);
    settings()->setStringForKey(kStrSoliderKey, name);
    settings()->flush();
}

void HeroToBattleTab::chooseBoxSelSkillCallBack(eng::Node* sender) {
    if (!sender) return;
    PropertyPtr prop = cache()->getProperty(sender->getTag());
    if (!prop) return;
    if (txtSkill) txtSkill->setString(prop->name);
    settings()->setStringForKey(kStrSkillKey, prop->name);
    settings()->flush();
}

// Picking the city already shown changes nothing, so the player's ticks survive. Any other choice
// replaces the heroes and starts with no ticks.
void HeroToBattleTab::chooseBoxSelCityCallBack(eng::Node* sender) {
    if (!sender || sender->getTag() == sourceCity) return;
    sourceCity = sender->getTag();
    heroes.clear();
    if (sourceCity == kAllCities) {
        txtFrom->setString(g_getText("to_battle_all"));
        heroes = idleHeroesAwayFromTarget();
    } else {
        CityPtr city = cache()->getCityByPoint(sourceCity);
        txtFrom->setString(city ? city->name : "");
        heroes = cache()->getWaitingHerosByCity(sourceCity);
    }
    showHeroList();
}

// Handles the tick boxes of the rows, the main panel and the filter. Boxes without a branch of
// their own, such as the rows, acceleration and planned time, take effect through the refreshData
// call at the end.
void HeroToBattleTab::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* box = dynamic_cast<eng::ui::CheckBox*>(sender);
    const bool on = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    const int tag = box ? box->getTag() : 0;
    auto store = [](const char* key, const std::string& value) {
        settings()->setStringForKey(key, value);
        settings()->flush();
    };
    if (tag == kAllTag) {
        for (const RowWidgets& w : rows_) w.tick->setSelected(on);
    } else if (tag == kCbxSoliderTag || tag == kCbxSkillTag) {
        settings()->setBoolForKey(tag == kCbxSoliderTag ? kCbxSoliderKey : kCbxSkillKey, on);
        settings()->flush();
    } else if (tag == kCbxAscTag || tag == kCbxDescTag) {
        // Ascending and descending exclude each other: ticking one clears the other and saves the
        // new order. Unticking saves an empty order only if the other box is not ticked, so it
        // cannot wipe the order that box stands for.
        eng::ui::CheckBox* other = tag == kCbxAscTag ? cbxDesc : cbxAsc;
        if (on) {
            if (other) other->setSelected(false);
            store(kOrderKey, tag == kCbxAscTag ? "asc" : "desc");
        } else if (!other || !other->isSelected()) {
            store(kOrderKey, "");
        }
    }
    refreshData();
}

// ---- march times ----

void HeroToBattleTab::setGraphArray() {
    // The cast treats the block allocated in init as a march::Matrix, so both must keep the same
    // kNodes by kNodes layout of doubles. The compiler does not check this.
    march::fillMatrix(*reinterpret_cast<march::Matrix*>(matrix.get()), cityList, cache()->roadList,
                      UserInfo::getInstance()->country_id);
}

// Recalculates the route, time and strength mark of every row for the current target. cityList has
// to be built first, since setGraphArray fills the matrix from it and route results index into it.
void HeroToBattleTab::calcWays(float) {
    cityList = march::cityNodes(cache()->cityMap);
    const march::Tuning tuning = march::tuningFromClientParams();
    const march::Target aim = target();
    const double factor = march::marchFactor(tuning, aim, g_serverTime_sec);
    setGraphArray();
    const int targetNode = getCitySerialByOrder(g_currentSelectedCity.id());
    // Only the nodes of the current cityList count, so its size is passed along with the larger
    // fixed matrix.
    graph->SetGraph(matrix.get(), static_cast<int>(cityList.size()));
    longestMarch = 0;
    nextDay = false;
    accelerate = false;

    // One search per source city, whatever the order of the rows.
    struct Way {
        // A best of -1 means no route was found, and last is an index into cityList or -1.
        double best = -1;
        int count = 0;
        int last = -1;
    };
    std::map<int, Way> ways;
    std::vector<int> path(march::kNodes);
    const int playerLevel = UserInfo::getInstance()->getLevel();
    for (size_t i = 0; i < heroes.size() && i < rows_.size(); ++i) {
        const Hero& hero = *heroes[i];
        const RowWidgets& w = rows_[i];
        // Heroes in the same city share one search, so five heroes in two cities cost two. A
        // failed search is stored as well and is not tried again for the next hero.
        auto found = ways.find(hero.city_id);
        if (found == ways.end()) {
            Way way;
            const int start = getCitySerialByOrder(hero.city_id);
            // A city missing from the node list has a negative index, and the order of these tests
            // keeps such an index away from the graph.
            if (start >= 0 && targetNode >= 0 && graph->SetStartPointNdo(start)) {
                int count = 0;
                way.best = graph->GetBestWay(targetNode, path.data(), count);
                if (way.best >= 0) {
                    way.count = count;
                    way.last = graph->GetLastPoint();
                }
            }
            found = ways.emplace(hero.city_id, way).first;
        }
        const Way& way = found->second;

        // Food turns red below a tenth of the hero's consumption figure: with 1000, 99 is red and
        // 100 is white. The colour is only a warning and does not stop the hero from marching.
        w.food->setColor(hero.food < hero.getConsmue() / 10 ? eng::Color3B::RED : eng::Color3B::WHITE);
        w.spirit->setColor(hero.physical < march::staminaNeeded(way.best >= 0, way.count) ? eng::Color3B::RED
                                                                                         : eng::Color3B::WHITE);
        eng::ui::Text* force = w.force;
        // Unlike the food and stamina colours, this result counts later: the tag set from it makes
        // marchingIds leave the hero out even when ticked.
        const bool weak = march::isWeak(hero.getKungfuPower(), limits, aim, mandated, playerLevel);
        force->setTag(weak ? kMarked : kUnmarked);
        force->setColor(weak ? eng::Color3B::RED : eng::Color3B::WHITE);

        eng::ui::Text *in = w.in, *marchText = w.march, *plan = w.plan, *fact = w.fact;
        SoilderPtr soldier = hero.soilder_num > 0 ? hero.getSolider() : nullptr;
        const int seconds = march::marchSeconds(factor, way.best, soldier ? soldier->speed : 0, tuning, aim);
        // A march that works out at 0 seconds is still valid when a route exists and the soldiers
        // have speed. The second half of the test keeps it from being shown as impossible.
        if (seconds > 0 || (way.best > 0 && soldier && soldier->speed > 0)) {
            in->setString(way.last >= 0 && way.last < static_cast<int>(cityList.size()) ? cityList[way.last]->name : "");
            // The tag keeps the march length without acceleration. refreshTime and refreshData
            // both work from it, so it must not be replaced by a shortened time.
            plan->setTag(seconds);
            longestMarch = std::max(longestMarch, seconds);
            marchText->setString(g_getTimeDiffString(seconds));
            // Server time plus the march gives the arrival clock: leaving at 10:00:00 with 5400
            // seconds shows 11:30:00.
            const std::string clock = march::utc8Text(static_cast<long long>(g_serverTime_sec) + seconds, "%H:%M:%S");
            setTexts({plan, fact}, clock, eng::Color3B::WHITE);
            in->setColor(eng::Color3B::WHITE);
            marchText->setColor(eng::Color3B::WHITE);
        } else {
            // A zero keeps the time of an earlier target from leaking into the totals of
            // refreshData.
            plan->setTag(0);
            setTexts({in, marchText, plan, fact}, kNoTime, eng::Color3B::RED);
        }
    }
    // The timer is removed before it is started, so recalculating for a new target leaves one tick
    // per second. It starts only here, once the rows have times to show.
    unschedule(schedule_selector(HeroToBattleTab::refreshTime));
    schedule(schedule_selector(HeroToBattleTab::refreshTime), 1.f);
}

// Moves the arrival clocks of ticked rows forward with server time, as if the march left now. Rows
// without a tick keep the last clock they showed.
void HeroToBattleTab::refreshTime(float) {
    const bool fast = checkBox3->isSelected();
    for (const RowWidgets& w : rows_) {
        if (!w.tick->isSelected() || w.plan->getString() == kNoTime) continue;
        // Each tick starts again from the stored full time, so acceleration is applied once and
        // does not build up.
        const std::string clock = march::arrivalClock(g_serverTime_sec, w.plan->getTag(), fast);
        w.plan->setString(clock);
        w.fact->setString(clock);
    }
}

// Recounts the totals from the row ticks, so code that changes a tick by hand must call this
// afterwards, directly or through selectedEvent.
void HeroToBattleTab::refreshData() {
    std::vector<march::RowState> rows;
    rows.reserve(heroes.size());
    for (size_t i = 0; i < rows_.size() && i < heroes.size(); ++i)
        rows.push_back({rows_[i].tick->isSelected(), heroes[i]->soilder_num, rows_[i].plan->getTag()});
    // Mandated marches cannot be accelerated, so the fee is hidden and acceleration ignored for
    // them whatever the box says.
    const bool fast = !mandated && checkBox3->isSelected();
    const march::Totals totals = march::selectionTotals(rows, fast);
    longestMarch = totals.longest;
    accelerate = totals.accelerate;
    txtSliver->setString(std::to_string(totals.fee));
    txtSliver->setVisible(fast);
    txtSelectedSoilder->setString(std::to_string(totals.soldiers));
    txtSelectedHero->setString(std::to_string(totals.count));
    selectedCount = totals.count;
    int hour = 0, minute = 0;
    // While planned time is ticked, each recount may replace the time typed in the boxes, because
    // the longest march among the ticked heroes can change. If plannedDefault returns false the
    // boxes stay as they are.
    if (checkBox4->isSelected() && march::plannedDefault(g_serverTime_sec, longestMarch, &hour, &minute)) {
        hourBox->setText(g_formatString("%02d", {hour}));
        minuteBox->setText(g_formatString("%02d", {minute}));
        secondBox->setText("00");
    }
}

// ---- sending ----

void HeroToBattleTab::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    // Only a finished touch gets this far, and the tag decides the action for the buttons of both
    // the main panel and the filter.
    switch (node->getTag()) {
    case kDayTag:
        // The button's title holds the state, so each press flips it by comparing the text.
        // callBackByPopWin reads the same title when it sends.
        nextDay = btnDay->getTitleText() == g_getText("to_battle_today");
        btnDay->setTitleText(g_getText(nextDay ? "to_battle_next_day" : "to_battle_today"));
        break;
    case kBattleTag: {
        // selectedCount includes weak heroes, so passing this test is not enough. With two ticked
        // heroes who are both weak it is 2, yet the id list below is empty and the march is
        // refused.
        if (selectedCount < 1) {
            g_addPopBox(g_getText("select_hero_to_battle"), true);
            break;
        }
        // The comparison is between the names on the labels, not city ids.
        if (txtTarget->getString().empty() || txtTarget->getString() == txtFrom->getString()) {
            g_addPopBox(g_getText("select_target_city"), true);
            break;
        }
        const std::vector<int> ids = marchingIds();
        if (ids.empty()) {
            noMarcher();
            break;
        }
        const int n = static_cast<int>(ids.size());
        const std::string ask =
            checkBox4->isSelected()
                ? g_formatString(g_getText("confirm_to_battle_ask1"),
                                 {n, hourBox->getText(), minuteBox->getText(), secondBox->getText()})
                : g_formatString(g_getText("confirm_to_battle_ask"), {n});
        g_addWarnBox(ask, this, callfuncN_selector(HeroToBattleTab::callBackByPopWin), 0);
        break;
    }
    case kFromTag: {
        // Offers only cities that have a waiting hero and are not the target. The map keeps one
        // entry per city, so three heroes in one city add one line, and a city missing from the
        // cache is shown by its number.
        std::map<int, std::string> items{{kAllCities, g_getText("to_battle_all")}};
        const int targetId = g_currentSelectedCity.id();
        for (const HeroPtr& h : cache()->heroList) {
            if (!h || h->status != HERO_WAITING || h->city_id <= 0 || h->city_id == targetId) continue;
            CityPtr city = cache()->getCityByPoint(h->city_id);
            items.emplace(h->city_id, city ? city->name : std::to_string(h->city_id));
        }
        openPicker(g_getText("select_city_pls"), items, kAllCities,
                   callfuncN_selector(HeroToBattleTab::chooseBoxSelCityCallBack));
        break;
    }
    case kSelectTag: {
        // From here the target is picked on the map, and worldSelCityCallBack undoes each step of
        // this case.
        gIsToBattleSelecting = true;
        runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, eng::Director::getInstance()->getWinSize().height)));
        // The shade is twice the window's height: slid up with the dialog it would still dim the map's top half.
        if (maskPanel) maskPanel->setVisible(false);
        if (TopMenu* menu = g_runningMainMenu()) menu->setTopVisible(false);
        break;
    }
    case kLeftTag:
        if (pageNo > 1) {
            --pageNo;
            armyMandatedNew();
        }
        break;
    case kRightTag:
        if (pageNo < pageCount) {
            ++pageNo;
            armyMandatedNew();
        }
        break;
    case kGoTag: {
        // Page numbers outside 1 to pageCount are ignored without a message: with 7 pages, 0 and 8
        // do nothing.
        const int n = march::boxNumber(pageBox->getText());
        if (n > 0 && n <= pageCount) {
            pageNo = n;
            armyMandatedNew();
        }
        break;
    }
    case kFilterTag:
        // A new filter gives a different list, in which the old page number may not exist.
        pageNo = 1;
        armyMandatedNew();
        layerFilter->setVisible(false);
        break;
    // This only hides the panel. Boxes and choices were saved when they were changed, so they
    // still apply to the next page requested.
    case kCancelTag: layerFilter->setVisible(false); break;
    case kOpenFilterTag:
        layerFilter->setVisible(true);
        initFilter();
        break;
    case kSoliderTag: {
        std::map<int, std::string> items;
        // The keys must cover the same 0 to 11 range that pageParams searches, or a choice could
        // be offered that is never sent.
        for (int key = 0; key <= 11; ++key) items[key] = soldierChoiceName(key);
        openPicker(g_getText("select_soilder_pls"), items, 0,
                   callfuncN_selector(HeroToBattleTab::chooseBoxSelSoilderCallBack));
        break;
    }
    case kSkillTag: {
        std::map<int, std::string> items;
        for (int id = kFirstSkill; id <= kLastSkill; ++id) {
            PropertyPtr prop = cache()->getProperty(id);
            if (prop) items[id] = prop->name;
            else eng::log("march: skill prop %d is not in the catalogue", id);
        }
        openPicker(g_getText("select_skill_pls"), items, 1,
                   callfuncN_selector(HeroToBattleTab::chooseBoxSelSkillCallBack));
        break;
    }
    default: break;
    }
}

// The callback receives a node whose tag is read as a key of items, so the keys must mean what
// that callback expects. When no picker can be created, nothing opens.
void HeroToBattleTab::openPicker(const std::string& title, const std::map<int, std::string>& items, int first,
                                 eng::SEL_CallFuncN callback) {
    ChooseBox* picker = ChooseBox::create();
    if (!picker) return;
    picker->setParams(this, callback, title, items, first);
    addChild(picker, kPickerZ);
}

// Gives the ids of ticked heroes that are strong enough. kUnmarked has to be greater than kMarked
// for the comparison to keep unmarked rows and drop marked ones.
std::vector<int> HeroToBattleTab::marchingIds() const {
    std::vector<int> ids;
    for (size_t i = 0; i < rows_.size() && i < heroes.size(); ++i)
        if (rows_[i].tick->isSelected() && rows_[i].force->getTag() > kMarked) ids.push_back(heroes[i]->id);
    return ids;
}

// Tells the player that none of the ticked heroes can go. At guide step BDCZ the step is reported
// all the same, and freshCodeCallback handles the answer, so the guide is not held up here.
void HeroToBattleTab::noMarcher() {
    g_addPopBox(g_getText("select_to_battle_err"), true);
    if (GuideStep::isAt("BDCZ")) GuideStep::report("BDCZ", this, reply_selector(HeroToBattleTab::freshCodeCallback));
}

// Sends the march, after the confirmation box or straight from the guide. The node is not used, so
// the guide may pass null.
void HeroToBattleTab::callBackByPopWin(eng::Node*) {
    // The ids are collected again instead of being kept from the question, since a mark or tick
    // may have changed in between.
    const std::vector<int> ids = marchingIds();
    if (ids.empty()) {
        noMarcher();
        return;
    }
    std::string swIds;
    // Builds a comma-separated list such as 12,15,20, with no comma at either end.
    for (int id : ids) swIds += (swIds.empty() ? "" : ",") + std::to_string(id);
    // The title is read here because calcWays sets nextDay back to false without changing the
    // button.
    const bool day = btnDay->getTitleText() == g_getText("to_battle_next_day");
    // An empty arrival time is sent when no time was planned.
    const std::string arrive = checkBox4->isSelected()
                                   ? march::arriveTime(g_serverTime_sec, hourBox->getText(), minuteBox->getText(),
                                                       secondBox->getText(), day)
                                   : std::string();
    eng::VariantMap p;
    p["sw_ids"] = swIds;
    p["city_id"] = gSelectedCityId;
    p["arrive_time"] = arrive;
    if (mandated) {
        sendRequest("user_swordman.to_battle_mandated", p, reply_selector(HeroToBattleTab::toBattleServerCallBack));
    } else {
        p["if_accer"] = checkBox3->isSelected();
        sendRequest("user_swordman.to_battle", p, reply_selector(HeroToBattleTab::toBattleServerCallBack));
    }
    eng::log("success");
}

// Waits for the reply to whichever request this mode sends. A success charges the fee and then
// closes the dialog, unless the guide still has a step to show.
bool HeroToBattleTab::toBattleServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, mandated ? "user_swordman.to_battle_mandated"
                                                                : "user_swordman.to_battle");
    if (!params) return false;
    if (showReplyMessage(*params)) {
        if (GuideStep::isAt("BDCZ")) GuideStep::report("BDCZ", this, reply_selector(HeroToBattleTab::freshCodeCallback));
        // The guide's report, when one was just sent, keeps its handler.
        return false;
    }
    if (!mandated) {
        // The cached silver is lowered by the amount the server reports, not by the fee shown on
        // the screen. A mandated march charges nothing here.
        const int silver = eng::vInt(*params, "needSilver");
        if (silver > 0) UserInfo::getInstance()->resGetOrConsume(950, -silver);
    }
    // During the guide the dialog stays open to show step 126, and clipCallBack closes it when
    // that step is touched.
    if (GuideStep::isAt("BDCZ")) showGuide(126);
    else btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

// Call this only after btnSelect has slid the dialog away. The move is relative, so an extra call
// would push the dialog one window height below its place.
void HeroToBattleTab::worldSelCityCallBack() {
    runAction(eng::MoveBy::create(kSlideSeconds, eng::Vec2(0, -eng::Director::getInstance()->getWinSize().height)));
    if (maskPanel) maskPanel->setVisible(true);
    CityPtr city = g_currentSelectedCity.get();
    setTarget(city ? city->name : "");
    // The new target changes every route and mark, so the rows are rebuilt without ticks and
    // calcWays runs again.
    showHeroList();
    gIsToBattleSelecting = false;
    if (TopMenu* menu = g_runningMainMenu()) menu->setTopVisible(true);
}

// ---- the guide ----

void HeroToBattleTab::showGuide(int step) {
    struct Step {
        int step;
        float x, y;
        const char* key;
    };
    // The steps lead from 112 to 106 and then 126: tick all heroes, send them, close the dialog.
    // The numbers return as tags in clipCallBack, so both places must agree.
    static const Step steps[] = {{112, 95, 365, "guide_to_hjlz3"}, {106, 320, 235, "guide_to_bdcz10"},
                                 {126, 580, 145, "guide_to_close"}};
    for (const Step& s : steps)
        if (s.step == step)
            GuideStep::show(this, kGuideTag, s.step, this, toucheventselector(HeroToBattleTab::clipCallBack),
                            eng::Vec2(s.x, s.y), s.key);
}

void HeroToBattleTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    // The old step has to go before a new one is shown, because both use kGuideTag and a later
    // dismissal would remove the new one.
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    switch (node ? node->getTag() : 0) {
    case 112:
        checkBox2->setSelected(true);
        // Setting the box from code does not raise its event, so the handler is called by hand to
        // tick the rows and update the totals.
        selectedEvent(checkBox2, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
        showGuide(106);
        break;
    // The guide sends at once, without the confirmation box and its checks on the selection and
    // target.
    case 106: callBackByPopWin(nullptr); break;
    case 126:
        // The map's own guide is refreshed only if the running scene holds the world map; the
        // dialog closes in either case.
        if (eng::Scene* scene = runningScene())
            if (auto* map = dynamic_cast<WorldMap2*>(scene->getChildByTag(kWorldMapTag))) map->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    default: break;
    }
}

// Returns false only for a reply that does not belong to the guide. A refusal counts as handled,
// and a step that has moved on to BDBG shows the closing hint.
bool HeroToBattleTab::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("BDBG")) showGuide(126);
    return true;
}

// The edit box handlers only write to the log. The page number and planned time are read from the
// boxes when a button or the send needs them.
void HeroToBattleTab::editBoxEditingDidBegin(eng::ui::EditBox* box) { eng::log("editBox %p DidBegin !", static_cast<void*>(box)); }
void HeroToBattleTab::editBoxEditingDidEnd(eng::ui::EditBox* box) { eng::log("editBox %p DidEnd !", static_cast<void*>(box)); }
void HeroToBattleTab::editBoxTextChanged(eng::ui::EditBox* box, const std::string& text) {
    eng::log("editBox %p TextChanged, text: %s ", static_cast<void*>(box), text.c_str());
}
void HeroToBattleTab::editBoxReturn(eng::ui::EditBox* box) { eng::log("editBox %p was returned !", static_cast<void*>(box)); }
