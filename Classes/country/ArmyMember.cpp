/*
 * Runs a paged table of group members and its five management buttons. A page reply fills the rows
 * and the members list, which stay in step by index. A button tap rebuilds selection from the
 * ticked rows, and a rule table picks a pop-up, a confirmation or the food hand-out. Removal and
 * transfer reload the page once the server agrees, while deputy changes are written straight into
 * the shown rows and members. The player's own army_job decides whether the controls are shown.
 */
#include "country/ArmyMember.h"

#include <algorithm>

#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/ArmyTab.h"
#include "country/CountryRows.h"
#include "country/DistributeGrain.h"
#include "login/CodeMaps.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

using eng::ui::Button;
using Rule = MemberButtonRule;

// The count is tested first and can only reject. The caller passes job -1 unless exactly one row
// is ticked, so a rule that names a job needs Count::One: with -1, NotCommander, Ordinary and
// NotDeputy would all come out true.
bool MemberButtonRule::fits(int ticked, int tickedJob) const {
    switch (count) {
    case Count::None:
        if (ticked != 0) return false;
        break;
    case Count::One:
        if (ticked != 1) return false;
        break;
    case Count::Some:
        if (ticked < 1) return false;
        break;
    case Count::Any: break;
    }
    switch (job) {
    case Job::Any: return true;
    case Job::Commander: return tickedJob == 0;
    case Job::NotCommander: return tickedJob != 0;
    case Job::Ordinary: return tickedJob != 0 && tickedJob != 1;
    case Job::Deputy: return tickedJob == 1;
    case Job::NotDeputy: return tickedJob != 1;
    }
    return false;
}

// The order matters, since the first fitting rule wins. For kOut, a commander ticked alone meets
// the refusal before the general Some rule; ticked with two others he passes to the confirmation,
// and outArmy leaves him out. The Count::Any rules close a button's list: three ticks on kTransfer
// end at select_army_colonel.
const std::vector<MemberButtonRule>& ArmyMember::buttonRules() {
    using C = Rule::Count;
    using J = Rule::Job;
    using T = Rule::Then;
    static const std::vector<MemberButtonRule> rules = {
        {kDispatch, C::None, J::Any, T::Popup, "selected_distribute", nullptr},
        {kDispatch, C::Some, J::Any, T::Dispatch, "", nullptr},
        {kOut, C::One, J::Commander, T::Popup, "no_out_army_colonel", nullptr},
        {kOut, C::Some, J::Any, T::Confirm, "out_warm", callfuncN_selector(ArmyMember::outArmy)},
        {kOut, C::None, J::Any, T::Popup, "select_out", nullptr},
        {kTransfer, C::One, J::NotCommander, T::Confirm, "sure_transfer",
         callfuncN_selector(ArmyMember::transferArmyColonel)},
        {kTransfer, C::Any, J::Any, T::Popup, "select_army_colonel", nullptr},
        {kAssign, C::One, J::Ordinary, T::Confirm, "sure_mandate", callfuncN_selector(ArmyMember::mandateDeputyLeader)},
        {kAssign, C::Any, J::Any, T::Popup, "selected_deputy_leader", nullptr},
        {kCancel, C::One, J::Deputy, T::Confirm, "sure_annul", callfuncN_selector(ArmyMember::cacelDeputyLeader)},
        {kCancel, C::One, J::NotDeputy, T::Popup, "isnot_deputy_leader", nullptr},
        {kCancel, C::Any, J::Any, T::Popup, "select_deputy_leader", nullptr},
    };
    return rules;
}

// The rules of the five action buttons cover every tick count, so null comes back only for a tag
// without rules. The pointer stays valid because the table is a static built once.
const MemberButtonRule* ArmyMember::ruleFor(int tag, int ticked, int job) {
    for (const MemberButtonRule& rule : buttonRules())
        if (rule.tag == tag && rule.fits(ticked, job)) return &rule;
    return nullptr;
}

// Page 3 with one row gives 2, since removing that row would leave the page empty; with five rows
// it gives 3. Page 1 with one row gives max(1, 0) = 1.
int g_memberReloadPage(int current, int shownRows) {
    return shownRows > 1 ? current : std::max(1, current - 1);
}

bool ArmyMember::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/armymember.json");
    temLayer = g_layoutChild<eng::ui::Layout>(root, "temLayer");
    imgBottom = g_layoutChild<eng::ui::Widget>(root, "imgBottom");
    // The names must keep the order of ButtonTag: tag 1 takes names[0], btnDispatch, and tag 5
    // takes names[4], btnCancel.
    const char* names[] = {"btnDispatch", "btnOut", "btnTransfer", "btnAssign", "btnCancel"};
    for (int tag = kDispatch; tag <= kCancel; ++tag) {
        auto* button = g_layoutChild<Button>(temLayer, names[tag - 1]);
        button->setTag(tag);
        button->addTouchEventListener(this, toucheventselector(ArmyMember::btnEndTouchEvent));
        actionButtons.push_back(button);
    }
    // The paging buttons share this page's touch handler; their tags, 6 to 8, follow the action
    // tags 1 to 5 and must not overlap them.
    PagedListConfig config;
    config.command = "army_group.memberlist";
    config.listKey = "army_group_members_array";
    config.previousTag = kLeft;
    config.nextTag = kRight;
    config.goTag = kGo;
    listView1 = paging.build(this, reply_selector(ArmyMember::memberListCallBack), config, temLayer,
                             eng::Vec2(373, 145), this, toucheventselector(ArmyMember::btnEndTouchEvent));
    txtPage = paging.label();
    pageBox = paging.box();
    checkBox2 = g_layoutChild<eng::ui::CheckBox>(temLayer, "checkBox2");
    checkBox2->addEventListenerCheckBox(this, checkboxselectedeventselector(ArmyMember::selectedEvent));
    rows.attach(listView1, "checkBox1", TemplateRows::MadeParts::KEPT);
    // Called for its effect on the layout, so the buttons, the select-all box and the list must be
    // set before it.
    isCommander();
    getMemberInfo(1);
    return true;
}

void ArmyMember::getMemberInfo(int page) { paging.ask(page); }

// Answers true for any army_job but 2, so a deputy passes like the commander. For 2 it also hides
// the management controls and stretches the list. It runs at opening and again for each row of a
// reply, so sizes and positions are fixed values, and the one relative move is guarded by
// bottomLowered_.
bool ArmyMember::isCommander() {
    if (UserInfo::getInstance()->army_job != 2) return true;
    for (Button* button : actionButtons) {
        button->setVisible(false);
        button->setEnabled(false);
    }
    checkBox2->setVisible(false);
    checkBox2->setEnabled(false);
    // The ticks' column header and the select-all caption go with the ticks.
    for (const char* name : {"hdr0", "lblAll"})
        if (eng::Node* label = eng::ui::seekWidgetByName(temLayer, name)) label->setVisible(false);
    const eng::Size size = listView1->getContentSize();
    listView1->setContentSize(eng::Size(size.width, kOrdinaryListHeight));
    // With the anchor at the top left, the position names the list's top edge: from y 765 a height
    // of 580 reaches down to 185.
    listView1->setAnchorPoint(eng::Vec2(0, 1));
    listView1->setPosition(eng::Vec2(listView1->getPositionX(), kOrdinaryListTop));
    // The taller view shows its rows from the first, not from where the shorter one's top was.
    listView1->jumpToTop();
    // Lowered once, whether the page opened so or the player handed command over.
    if (!bottomLowered_) {
        bottomLowered_ = true;
        imgBottom->setPositionY(imgBottom->getPositionY() - kOrdinaryBottomDrop);
    }
    return false;
}

// Returns false when the reply is not taken as an answer to the paging request; an answer without
// entries leaves members and selection as they were. Tags keep raw values behind the texts: the
// row's tag is the member id and txtJob's the job, both read by outArmy.
bool ArmyMember::memberListCallBack(eng::VariantMap* reply) {
    PagedList::Page page = paging.takePage(reply, rows);
    if (!page.answered) return false;
    if (!page.entries) return true;
    members = *page.entries;
    // The old selection belongs to the previous page. If a confirmation is still open, sendTarget
    // then finds nothing and sends nothing.
    selection.clear();
    const std::string channel = g_currentChannelId();
    const std::string jobTexts[] = {g_getText("army_colonel"), g_getText("deputy_leader"), g_getText("ordinary_member")};
    for (size_t i = 0; i < page.rows.size(); ++i) {
        eng::ui::Widget* row = page.rows[i];
        const eng::VariantMap& member = page.entry(i);
        row->setTag(eng::vInt(member, "id"));
        g_setRowText(row, "txtName", member, "name");
        const int job = eng::vInt(member, "job");
        auto* txtJob = g_layoutChild<eng::ui::Text>(row, "txtJob");
        txtJob->setString(jobTexts[job == 0 ? 0 : job == 1 ? 1 : 2]);
        txtJob->setTag(job);
        auto* txtPosition = g_layoutChild<eng::ui::Text>(row, "txtPosition");
        // Blanked first, so a member without an official_position does not show the text the row
        // came with.
        txtPosition->setString("");
        if (eng::vfind(member, "official_position")) {
            const int post = eng::vInt(member, "official_position");
            txtPosition->setString(g_codeText(g_countryJobEnumMap, post));
            txtPosition->setTag(post);
        }
        const int reputation = eng::vInt(member, "reputation");
        auto* txtFame = g_layoutChild<eng::ui::Text>(row, "txtFame");
        txtFame->setString(g_simplifyDigital(reputation));
        txtFame->setTag(reputation);
        g_setRowString(row, "txtSupply", g_simplifyDigital(eng::vInt(member, "supply")));
        const int rank = eng::vInt(member, "rank");
        auto* txtKnighthood = g_layoutChild<eng::ui::Text>(row, "txtKnighthood");
        txtKnighthood->setString(g_codeText(g_rankMap, rank));
        txtKnighthood->setTag(rank);
        const int level = g_getUserLevel(eng::vInt(member, "experience"));
        auto* txtGrade = g_layoutChild<eng::ui::Text>(row, "txtGrade");
        txtGrade->setString(std::to_string(level));
        txtGrade->setTag(level);

        auto* imgHead = g_layoutChild<eng::ui::Widget>(row, "imgHead");
        g_addRowHead(row, imgHead, g_smallHead(eng::vString(member, "head"), channel), this,
                     toucheventselector(ArmyMember::armyTouchEvent));
        if (eng::Node* frame = eng::ui::seekWidgetByName(row, "headFrame"))
            frame->setPosition(imgHead->getPositionX() - 1, imgHead->getPositionY() + 2);
        g_addRowNameBacking(row, imgHead);
        // This call also takes the controls away after a transfer: army_job is 2 by then, and the
        // reloaded page comes through here.
        if (!isCommander())
            if (auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1")) tick->setVisible(false);
    }
    return true;
}



// Row i stands for members[i], so the two lists must keep the same order, and the loop stops at
// the shorter one. Hidden rows are passed over even when their box is ticked.
void ArmyMember::getSelectedMenber() {
    selection.clear();
    const std::vector<eng::ui::Widget*>& items = listView1->getItems();
    for (size_t i = 0; i < items.size() && i < members.size(); ++i) {
        if (!items[i]->isVisible()) continue;
        auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(items[i], "checkBox1");
        if (tick && tick->getSelectedState()) selection.push_back(members[i]);
    }
}

// Hidden rows are set too, which does no harm because getSelectedMenber skips them. selection is
// left alone, as the next action button rebuilds it.
void ArmyMember::selectedEvent(eng::Ref*, eng::ui::CheckBoxEventType type) {
    const bool ticked = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    for (eng::ui::Widget* row : listView1->getItems())
        if (auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(row, "checkBox1")) tick->setSelectedState(ticked);
}

void ArmyMember::armyTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    eng::ui::Widget* row = rows.rowOf(dynamic_cast<eng::Node*>(sender));
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!row || !scene) return;
    UserTab* card = UserTab::create(g_layoutChild<eng::ui::Text>(row, "txtName")->getString());
    if (!card) return;
    card->isNested = true;
    scene->addChild(card, kPlayerZOrder);
}

void ArmyMember::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Widget*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    if (paging.onButton(tag)) return;
    getSelectedMenber();
    const int ticked = static_cast<int>(selection.size());
    // Points into selection, which must not change while this is in use. With no tick or several
    // it is null, and the rules see job -1.
    const eng::VariantMap* one = ticked == 1 ? &selection.front().asMap() : nullptr;
    const MemberButtonRule* rule = ruleFor(tag, ticked, one ? eng::vInt(*one, "job") : -1);
    if (!rule) return;
    switch (rule->then) {
    case Rule::Then::Popup: g_addPopBox(g_getText(rule->textKey), true); break;
    case Rule::Then::Confirm: {
        std::string text = g_getText(rule->textKey);
        if (one) text = g_formatString(text, {eng::vString(*one, "name")});
        g_addWarnBox(text, this, rule->confirmed, 0);
        break;
    }
    case Rule::Then::Dispatch: {
        // The dialog goes on the army-group window, which keeps the depot figure, and not on this
        // page. If no such window encloses the page, the hand-out is only logged.
        ArmyTab* window = ArmyTab::windowOf(this);
        if (!window) {
            eng::log("army members: no army-group window for the hand-out");
            break;
        }
        window->addChild(DistributeGrain::create(selection), kDialogZOrder);
        break;
    }
    }
}

// Reads the ticks again at confirmation instead of using selection. With ticked rows tagged 12, 15
// and 20, where 12 is the commander, the request carries the text "15,20".
void ArmyMember::outArmy(eng::Node*) {
    std::string ids;
    for (eng::ui::Widget* row : g_tickedRows(listView1, "checkBox1")) {
        // The commander is not removed, even when ticked with others.
        if (g_layoutChild<eng::ui::Text>(row, "txtJob")->getTag() == 0) continue;
        ids += (ids.empty() ? "" : ",") + std::to_string(row->getTag());
    }
    eng::VariantMap params;
    params["members"] = eng::Variant(ids);
    MyListener::getInstance()->sendExtensionMessage("army_group.kick_away", &params, this,
                                                    reply_selector(ArmyMember::kickAwayCallBack), true);
}

// Takes the first selected member, which is enough because the rules leading here ask for exactly
// one tick. The selection dates from the button tap, and a page reply arriving before the
// confirmation empties it.
void ArmyMember::sendTarget(const std::string& cmd, SEL_ReplyHandler handler) {
    if (selection.empty()) return;
    eng::VariantMap params;
    params["target_id"] = eng::Variant(eng::vInt(selection.front().asMap(), "id"));
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void ArmyMember::transferArmyColonel(eng::Node*) {
    sendTarget("army_group.change", reply_selector(ArmyMember::armyGroupChangeCallBack));
}

void ArmyMember::mandateDeputyLeader(eng::Node*) {
    sendTarget("army_group.set_vice", reply_selector(ArmyMember::setViceCallBack));
}

void ArmyMember::cacelDeputyLeader(eng::Node*) {
    sendTarget("army_group.fire_vice", reply_selector(ArmyMember::fireViceCallBack));
}

// The rows stay as they are until the reload, so the count initTimerOnce takes still includes the
// removed members. The reload is left to the scheduler and does not run inside this handler.
bool ArmyMember::kickAwayCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.kick_away");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("out_success"), true);
    scheduleOnce(schedule_selector(ArmyMember::initTimerOnce), 0);
    return true;
}

bool ArmyMember::armyGroupChangeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "army_group.change");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // Set before the reload, so that isCommander removes the controls when the new page arrives.
    // Until then only the label text changes; the job tags and members are renewed by that page.
    UserInfo::getInstance()->army_job = 2;
    for (eng::ui::Widget* row : g_tickedRows(listView1, "checkBox1")) g_setRowString(row, "txtJob", g_getText("army_colonel"));
    g_addPopBox(g_getText("transfer_success"), true);
    scheduleOnce(schedule_selector(ArmyMember::initTimerOnce), 0);
    return true;
}

// Applies the new job without reloading, so three things must change together: the label's text,
// its tag, which outArmy reads, and the entry in members, from which the next selection is made.
// If members kept job 2 after an appointment, kCancel on that row would answer
// isnot_deputy_leader.
bool ArmyMember::changeViceRows(eng::VariantMap* reply, const std::string& cmd, int job, const char* jobKey,
                                const char* successKey) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, cmd);
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    const std::vector<eng::ui::Widget*>& items = listView1->getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* tick = eng::ui::seekWidgetByName<eng::ui::CheckBox>(items[i], "checkBox1");
        if (!items[i]->isVisible() || !tick || !tick->getSelectedState()) continue;
        auto* txtJob = g_layoutChild<eng::ui::Text>(items[i], "txtJob");
        txtJob->setString(g_getText(jobKey));
        txtJob->setTag(job);
        if (i < members.size()) {
            eng::VariantMap member = members[i].asMap();
            member["job"] = eng::Variant(job);
            members[i] = eng::Variant(member);
        }
        tick->setSelectedState(false);
    }
    g_addPopBox(g_getText(successKey), true);
    return true;
}

bool ArmyMember::setViceCallBack(eng::VariantMap* reply) {
    return changeViceRows(reply, "army_group.set_vice", 1, "deputy_leader", "mandate_success");
}

bool ArmyMember::fireViceCallBack(eng::VariantMap* reply) {
    return changeViceRows(reply, "army_group.fire_vice", 2, "ordinary_member", "fire_vice_success");
}

void ArmyMember::initTimerOnce(float) { getMemberInfo(g_memberReloadPage(paging.current, g_shownRows(listView1))); }
