#include "battle/SelectHero4Fighting.h"

#include "battle/FightModes.h"
#include "battle/Notice.h"
#include "battle/PvpBattle.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "platform/engine/Director.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

using eng::ui::Button;
using eng::ui::CheckBox;
using eng::ui::Widget;

namespace {

const char* kGuideCode = "HJLZ";
constexpr int kGuideSelectAllStep = 1003;
constexpr int kGuideConfirmStep = 1000;

CheckBox* tickOf(Widget* row) { return g_layoutChild<CheckBox>(row, "checkBox1"); }

// The player's science level of a hero kind.
int scienceLevel(int kind) {
    const UserInfo* user = UserInfo::getInstance();
    if (kind == KIND_HORSE) return user->horseS;
    if (kind == KIND_ENGINEER) return user->engineerS;
    return user->infantryS;
}

}  // namespace

SelectHero4Fighting* SelectHero4Fighting::create(int warType) { return g_createScreen<SelectHero4Fighting>(warType); }

SelectHero4Fighting::~SelectHero4Fighting() = default;

void SelectHero4Fighting::onEnter() { BaseLayer::onEnter(); }

bool SelectHero4Fighting::init(int type) {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/select_hero.json");
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    listView1 = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    checkBox2 = g_layoutChild<CheckBox>(frame, "checkBox2");
    checkBox2->addEventListenerCheckBox(this, checkboxselectedeventselector(SelectHero4Fighting::selectedEvent));
    btnConfirm = g_layoutChild<Button>(frame, "btnConfirm");
    btnProject = g_layoutChild<Button>(frame, "btnProject");
    btnConfirm->setTag(kConfirm);
    btnProject->setTag(kProject);
    for (Button* b : {btnConfirm, btnProject})
        b->addTouchEventListener(this, toucheventselector(SelectHero4Fighting::btnEndTouchEvent));
    cache = DataCacheManager::getInstance();
    rows.attach(listView1, "checkBox1");

    isNested = true;
    editRow = 0;
    warType = type;
    showHeroListInfo(FormationString::read(warType));

    if (GuideStep::isAt(kGuideCode))
        GuideStep::show(this, kGuideTag, kGuideSelectAllStep, this,
                        toucheventselector(SelectHero4Fighting::clipCallBack), eng::Vec2(115, 260), "guide_to_hjlz3");
    return true;
}

void SelectHero4Fighting::showHeroListInfo(const std::string& text) {
    // A copy: the rows are filled from records the cache may drop while a chooser is open.
    const std::vector<HeroPtr> heroes = cache->heroList;
    const std::vector<FormationEntry> entries = FormationString::parse(text);
    std::vector<Widget*> made = rows.refill(heroes.size());
    for (size_t i = 0; i < made.size() && i < heroes.size(); ++i)
        if (heroes[i]) showListItemInfo(*heroes[i], static_cast<int>(i), &entries, 0);
}

void SelectHero4Fighting::showListItemInfo(const Hero& hero, int index, const std::vector<FormationEntry>* entries,
                                           int soldierId) {
    Widget* row = rowAt(index);
    if (!row) return;
    row->setTag(hero.id);
    row->setLocalZOrder(index);
    CheckBox* tick = tickOf(row);
    auto* btnArms = g_layoutChild<Button>(row, "btnArms");
    auto* btnTactic = g_layoutChild<Button>(row, "btnTactic");
    if (soldierId == 0)
        btnArms->addTouchEventListener(this, toucheventselector(SelectHero4Fighting::btnSoilderSelectEvent));
    btnTactic->addTouchEventListener(this, toucheventselector(SelectHero4Fighting::btnStrategySelectEvent));

    g_setRowString(row, "txtGeneral", hero.name);
    g_setRowString(row, "txtLevel", std::to_string(hero.getLevel()));
    const int troops = hero.getMaxSolidersNum();
    g_setRowString(row, "txtTroops", std::to_string(troops));

    int soldier = 0;
    int strategy = 0;
    if (entries && !entries->empty()) {
        for (const FormationEntry& e : *entries) {
            if (e.heroId == hero.id) {
                tick->setSelectedState(true);
                soldier = e.soldierType;
                strategy = e.strategy;
                break;
            }
            tick->setSelectedState(false);
        }
    } else if (soldierId != 0) {
        soldier = soldierId;
    }

    if (soldier == 0) {
        int kind = KIND_INFANTRY;
        if (hero.skill > 0)
            if (SwordmanPtr tpl = cache->getSwordmanBySkillId(hero.skill))
                if (tpl->trend > 0) kind = tpl->trend;
        soldier = getBestSoilderId(kind, scienceLevel(kind));
    }
    // A type the catalogue lacks shows no name and no power.
    SoilderPtr type = cache->getSoilder(soldier);
    g_setRowString(row, "txtSword", std::to_string(type ? hero.getKungfuPower(soldier, troops) : 0));
    btnArms->setTag(soldier);
    btnArms->setLocalZOrder(index);
    btnArms->setTitleText(type ? type->name : "");
    btnArms->setTitleFontSize(20);

    if (strategy == 0) strategy = kDefaultStrategy;
    btnTactic->setTitleText(g_codeText(g_swordmanStrategyMap, strategy));
    btnTactic->setTag(strategy);
    btnTactic->setLocalZOrder(index);
    btnTactic->setTitleFontSize(20);
}

Widget* SelectHero4Fighting::rowAt(int index) const {
    if (index < 0 || index >= listView1->getItemsCount()) return nullptr;
    return listView1->getItem(index);
}

std::vector<Widget*> SelectHero4Fighting::heroRows() const {
    std::vector<Widget*> shown;
    for (Widget* row : listView1->getItems())
        if (row->isVisible()) shown.push_back(row);
    return shown;
}

void SelectHero4Fighting::selectedEvent(eng::Ref*, eng::ui::CheckBoxEventType type) {
    const std::vector<Widget*> all = heroRows();
    if (type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED) {
        const int limit = (warType == WAR_TYPE_NORTH_FIGHT || warType == WAR_TYPE_WORLD_BOSS) ? 3 : 5;
        int ticked = 0;
        for (Widget* row : all)
            if (tickOf(row)->getSelectedState()) ++ticked;
        for (Widget* row : all) {
            if (ticked >= limit) break;
            CheckBox* tick = tickOf(row);
            if (tick->getSelectedState()) continue;
            tick->setSelectedState(true);
            ++ticked;
        }
        checkBox2->setSelectedState(true);
    } else {
        for (Widget* row : all) tickOf(row)->setSelectedState(false);
        checkBox2->setSelectedState(false);
    }
}

std::map<int, std::string> SelectHero4Fighting::soldierChoices() {
    const UserInfo* user = UserInfo::getInstance();
    DataCacheManager* cache = DataCacheManager::getInstance();
    std::map<int, std::string> choices;
    const std::pair<int, int> kinds[] = {{0, user->infantryS}, {3, user->horseS}, {6, user->engineerS}};
    for (const auto& kind : kinds)
        for (int id = kind.first + 1; id <= kind.first + g_soldierTier(kind.second); ++id)
            if (SoilderPtr type = cache->getSoilder(id)) choices[id] = type->name;
    return choices;
}

std::map<int, std::string> SelectHero4Fighting::presetChoices() {
    std::map<int, std::string> choices;
    for (int type = 10; type <= 90; type += 10)
        if (!FormationString::read(type).empty()) choices[type] = g_getText("hero_organ_" + std::to_string(type));
    return choices;
}

void SelectHero4Fighting::btnSoilderSelectEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    editRow = button->getLocalZOrder();
    ChooseBox* chooser = ChooseBox::create();
    chooser->setParams(this, callfuncN_selector(SelectHero4Fighting::chooseBoxSelSoilderCallBack),
                       g_getText("select_soilder_pls"), soldierChoices(), button->getTag());
    addChild(chooser, kChooserZOrder);
}

void SelectHero4Fighting::btnStrategySelectEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    editRow = button->getLocalZOrder();
    ChooseBox* chooser = ChooseBox::create();
    chooser->setParams(this, callfuncN_selector(SelectHero4Fighting::chooseBoxSelStrategyCallBack),
                       g_getText("soilder_organ_strategy"), g_swordmanStrategyMap, button->getTag());
    addChild(chooser, kChooserZOrder);
}

void SelectHero4Fighting::chooseBoxSelSoilderCallBack(eng::Node* node) {
    Widget* row = rowAt(editRow);
    if (!node || !row || node->getTag() <= 0) return;
    // The hero may have left the cache while the chooser was open.
    if (HeroPtr hero = cache->getHeroById(row->getTag())) showListItemInfo(*hero, editRow, nullptr, node->getTag());
}

void SelectHero4Fighting::chooseBoxSelStrategyCallBack(eng::Node* node) {
    Widget* row = rowAt(editRow);
    if (!node || !row || !g_swordmanStrategyMap.count(node->getTag())) return;
    auto* btnTactic = g_layoutChild<Button>(row, "btnTactic");
    btnTactic->setTag(node->getTag());
    btnTactic->setTitleText(g_codeText(g_swordmanStrategyMap, node->getTag()));
}

void SelectHero4Fighting::chooseBoxProjectCallBack(eng::Node* node) {
    if (!node || node->getTag() == 0) return;
    const std::string stored = FormationString::read(node->getTag());
    if (!stored.empty()) showHeroListInfo(stored);
}

void SelectHero4Fighting::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    formation.clear();
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    if (button->getTag() == kProject) {
        ChooseBox* chooser = ChooseBox::create();
        chooser->setParams(this, callfuncN_selector(SelectHero4Fighting::chooseBoxProjectCallBack),
                           g_getText("select_project_pls"), presetChoices(), 0);
        addChild(chooser, kChooserZOrder);
        return;
    }
    if (button->getTag() != kConfirm) return;
    for (Widget* row : heroRows()) {
        if (!tickOf(row)->getSelectedState()) continue;
        FormationString::append(formation, row->getTag(), g_layoutChild<Button>(row, "btnArms")->getTag(),
                                g_layoutChild<Button>(row, "btnTactic")->getTag());
    }
    if (formation.empty()) {
        g_addPopBox(g_getText("select_hero_err"), true);
        return;
    }
    FormationString::store(warType, formation);
    eng::VariantMap params{{"rlt_str", eng::Variant(formation)}};
    switch (warType) {
    case WAR_TYPE_ARENA:
        sendRequest("compete.organize", params, reply_selector(SelectHero4Fighting::pvpOrganServerCallBack));
        return;
    case WAR_TYPE_NORTH_FIGHT:
        sendRequest("northfight.organize", params, reply_selector(SelectHero4Fighting::northFightOrganizeCallBack));
        return;
    case WAR_TYPE_WORLD_BOSS:
        sendRequest("bossfight.organize", params, reply_selector(SelectHero4Fighting::bossFightOrganizeCallBack));
        return;
    default:
        break;
    }
    if (warType == WAR_TYPE_YELLOW && GuideStep::isAt(kGuideCode))
        eng::Director::getInstance()->replaceScene(PvpBattle::createScene(WAR_TYPE_YELLOW, nullptr));
    BaseLayer::btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}

void SelectHero4Fighting::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int step = node->getTag();
    GuideStep::dismiss(this, kGuideTag);
    if (step == kGuideSelectAllStep) {
        selectedEvent(checkBox2, eng::ui::CHECKBOX_STATE_EVENT_SELECTED);
        GuideStep::show(this, kGuideTag, kGuideConfirmStep, this,
                        toucheventselector(SelectHero4Fighting::clipCallBack), eng::Vec2(465, 255), "guide_to_sure");
    } else if (step == kGuideConfirmStep) {
        btnEndTouchEvent(btnConfirm, type);
    }
}

bool SelectHero4Fighting::pvpOrganServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "compete.organize");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    BaseLayer::btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
    return true;
}

bool SelectHero4Fighting::teamOrganized(eng::VariantMap* reply, const std::string& cmd, int lobbyTag) {
    const eng::VariantMap* params = replyParams(reply, cmd);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    eng::Node* lobby = scene ? scene->getChildByTag(lobbyTag) : nullptr;
    if (auto* north = dynamic_cast<NorthFight*>(lobby)) {
        north->toNorthTeam();
    } else if (auto* boss = dynamic_cast<BossFight*>(lobby)) {
        boss->toBossTeam();
    } else if (eng::Node* menu = scene ? scene->getChildByTag(kMainMenuTag) : nullptr) {
        if (auto* notice = dynamic_cast<Notice*>(menu->getChildByTag(kNoticeTag))) notice->joinTeam();
    }
    // Keep this screen alive to the end of its own handler.
    eng::RefPtr<SelectHero4Fighting> self(this);
    removeFromParent();
    return true;
}

bool SelectHero4Fighting::northFightOrganizeCallBack(eng::VariantMap* reply) {
    return teamOrganized(reply, "northfight.organize", kNorthFightTag);
}

bool SelectHero4Fighting::bossFightOrganizeCallBack(eng::VariantMap* reply) {
    return teamOrganized(reply, "bossfight.organize", kBossFightTag);
}
