/*
 * Drives a team room whose layout, commands, handlers and lobby come from kind_, so different
 * rooms share one flow. Opening it wires the controls and asks for the team's details; that reply
 * fills the labels, decides who leads and rebuilds the member rows. Button tags choose the request
 * to send, and each reply handler shows a server message before it does anything else. Removing a
 * member, quitting and inviting pass the chosen id or answer along as the tag of a confirming
 * node.
 */
#include "battle/FightTeamBase.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/RecordFields.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "city/InnerCity2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "player/UserTab.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/ViewInfo.h"

namespace {

// A hero entry of a member: name, template id, type, level and its share of the row's total.
constexpr size_t kHeroFields = 5;
const eng::Color3B kPlainName(255, 255, 255);

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Slots count from 1 in the layout, so "txtName" and 1 give "txtName1".
std::string slotName(const char* stem, int slot) { return stem + std::to_string(slot); }

}  // namespace

// The widgets must be found and the rows attached before the details are requested, because the
// reply writes straight into them. Invite and begin stay hidden until that reply tells whether the
// player may use them.
bool FightTeamBase::init() {
    if (!BaseLayer::init()) return false;
    isLeader = false;
    imageBg = loadFramedLayout(kind_.layout);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_fuben"));
    eng::Sprite* title = eng::Sprite::create(kind_.titlePicture);
    const eng::Size frame = imageBg->getContentSize();
    title->setPosition(eng::Vec2(frame.width / 2, frame.height - 25));
    imageBg->addChild(title);

    btnQuit = roomButton("btnQuit", kQuit);
    btnInvite = roomButton("btnInvite", kInvite);
    btnBegin = roomButton("btnBegin", kBegin);
    btnLook = roomButton("btnLook", kLook);
    btnRecord = roomButton("btnRecord", kRecord);
    btnRecord->setLocalZOrder(50);
    txtBattle = g_layoutChild<eng::ui::Text>(imageBg, "txtBattle");
    txtNum = g_layoutChild<eng::ui::Text>(imageBg, "txtNum");
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    rows_.attach(listView1);
    // Nothing of the team shows before its details come.
    rows_.refill(0);
    btnInvite->setVisible(false);
    btnBegin->setVisible(false);
    setUpExtras();
    getTeamDetials();
    return true;
}

void FightTeamBase::onEnter() { BaseLayer::onEnter(); }

// Every room button shares one touch handler, and the tag set here is what btnEndTouchEvent
// switches on.
eng::ui::Button* FightTeamBase::roomButton(const char* name, int tag) {
    eng::ui::Button* button = g_layoutChild<eng::ui::Button>(imageBg, name);
    button->setTag(tag);
    button->addTouchEventListener(this, toucheventselector(FightTeamBase::btnEndTouchEvent));
    return button;
}

void FightTeamBase::getTeamDetials() {
    sendRequest(command("get_team_detials"), {}, reply_selector(FightTeamBase::getTeamDetialsCallBack));
}

// The removal price is kept in removeCost for the question put to members who do not lead. A reply
// with a message leaves the room as it was.
bool FightTeamBase::getTeamDetialsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("get_team_detials"));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    removeCost = eng::vInt(*params, "remove_cost");
    txtNum->setString(eng::vString(*params, "id"));
    txtBattle->setString(std::to_string(eng::vInt(*params, "power")));
    takeDetails(*params);
    showMembers(*params);
    return true;
}

void FightTeamBase::showMembers(const eng::VariantMap& params) {
    // These pointers lead into the reply's own list, so they hold only while the reply is being
    // handled. Filtering first keeps the rows free of gaps when an entry is not a record.
    std::vector<const eng::VariantMap*> members;
    const eng::VariantList& list = eng::vList(params, "mem_list");
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].getType() == eng::Variant::Type::MAP) members.push_back(&list[i].asMap());
        else eng::log("%s: member %zu is not a record, skipped", command("get_team_detials").c_str(), i);
    }
    // The leader is whoever the server lists first, on every reply: a leadership handed on shows.
    const std::string& me = UserInfo::getInstance()->name;
    // Leadership is matched by name. With an empty list nobody leads, so begin is hidden and
    // invite depends on allow_inviting alone.
    isLeader = !members.empty() && eng::vString(*members.front(), "name") == me;
    const bool allowInviting = eng::vBool(params, "allow_inviting");
    btnInvite->setVisible(allowInviting || isLeader);
    btnBegin->setVisible(isLeader);

    const std::vector<eng::ui::Widget*> rows = rows_.refill(members.size());
    for (size_t k = 0; k < rows.size() && k < members.size(); ++k) showMember(rows[k], k, *members[k]);
}

// Fills one row from one member record. The hero text holds one entry per slot parted by '|', each
// with its fields parted by ',': "A,7,B,30,1200|C,8,D,25,800" fills two slots, leaves the others
// blank and shows 2000 as the total.
void FightTeamBase::showMember(eng::ui::Widget* row, size_t index, const eng::VariantMap& member) {
    row->setTouchEnabled(true);
    row->addTouchEventListener(this, toucheventselector(FightTeamBase::listItemCallBack));
    const std::string name = eng::vString(member, "name");
    auto* player = g_layoutChild<eng::ui::Text>(row, "txtPlayer");
    player->setString(name);
    if (eng::vfind(member, "country_id")) {
        eng::Sprite* flag = eng::Sprite::create(g_formatString("new/battle/country%d.png", {eng::vInt(member, "country_id")}));
        flag->setPosition(eng::Vec2(player->getPositionX() - 80, player->getPositionY()));
        TemplateRows::madePart(row)->addChild(flag);
    }
    auto* remove = g_layoutChild<eng::ui::Button>(row, "btnDelete");
    // The member's id travels as the button's tag; btnRemoveTouchEvent reads it back, both to send
    // it and to find the row again.
    remove->setTag(eng::vInt(member, "id"));
    remove->addTouchEventListener(this, toucheventselector(FightTeamBase::btnRemoveTouchEvent));
    // Nobody removes the leader, nor themselves.
    remove->setVisible(index != 0 && name != UserInfo::getInstance()->name);

    const std::string heroes = eng::vString(member, "hero");
    const RecordFields entries(heroes, '|');
    int total = 0;
    for (int slot = 1; slot <= kSlots; ++slot) {
        auto* heroName = g_layoutChild<eng::ui::Text>(row, slotName("txtName", slot));
        auto* heroType = g_layoutChild<eng::ui::Text>(row, slotName("txtType", slot));
        auto* heroLevel = g_layoutChild<eng::ui::Text>(row, slotName("txtLevel", slot));
        // Set before the entry is read, so a slot that ends up empty returns to the plain colour
        // as well.
        heroName->setColor(kPlainName);
        // Slots run from 1 and entries from 0, hence the minus one.
        const std::string_view entry = entries.text(static_cast<size_t>(slot - 1));
        const RecordFields fields(entry, ',');
        // An entry with fewer than five fields is treated like a missing one: the slot is blanked
        // and adds nothing to the total. Only the short one is logged, since an empty slot is
        // normal.
        if (entry.empty() || fields.size() < kHeroFields) {
            if (!entry.empty()) eng::log("team member %s: hero entry %d is short, slot left empty", name.c_str(), slot);
            heroName->setString("");
            heroType->setString("");
            heroLevel->setString("");
            continue;
        }
        heroName->setString(std::string(fields.text(0)));
        DataCacheManager::getInstance()->setHeroColor(fields.integer(1), heroName);
        heroType->setString(std::string(fields.text(2)));
        heroLevel->setString(std::string(fields.text(3)));
        total = wideSum(total, fields.integer(4));
    }
    g_layoutChild<eng::ui::Text>(row, "txtEdge")->setString(std::to_string(total));
}

// Acts on the end of a touch only. Quitting asks first, the other buttons send their request at
// once, and a tag unknown here goes to extraButton, where a room handles the buttons it adds
// itself.
void FightTeamBase::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
        case kQuit:
            g_addWarnBox(g_getText("sure_leave_team"), this, callfuncN_selector(FightTeamBase::quitTeam), 1);
            break;
        case kInvite:
            sendRequest("buddy.listByLvl", {}, reply_selector(FightTeamBase::buddyListCallback));
            break;
        // The replies to begin and look go to handlers supplied by kind_, not to methods of this
        // class.
        case kBegin: sendRequest(command("challenge"), {}, kind_.challengeHandler); break;
        case kLook: sendRequest(kind_.lookCommand, {}, kind_.lookHandler); break;
        case kRecord:
            sendRequest(command("review_records"), {{"war_type", kind_.warType}},
                        reply_selector(FightTeamBase::reviewRecordsCallBack));
            break;
        default: extraButton(node->getTag()); break;
    }
}

// The row does not carry the player's name itself, so it is read back from the row's text. A row
// without a name opens no window.
void FightTeamBase::listItemCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* row = dynamic_cast<eng::Node*>(sender);
    auto* player = row ? eng::ui::seekWidgetByName<eng::ui::Text>(row, "txtPlayer") : nullptr;
    eng::Scene* scene = runningScene();
    if (!player || player->getString().empty() || !scene) return;
    UserTab* window = UserTab::create(player->getString());
    if (!window) return;
    window->isNested = true;
    if (kind_.movePlayerWindow) window->setPosition(eng::Vec2(0, 10));
    scene->addChild(window, kPlayerWindowZOrder);
}

// The leader removes a member at once. Anyone else is first asked, with the price and the member's
// name, and the request waits for sureRemoveFromTeam.
void FightTeamBase::btnRemoveTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int memberId = button->getTag();
    if (isLeader) {
        sendRequest(kRemoveCommand, {{"memb_id", memberId}}, reply_selector(FightTeamBase::removeFromTeamCallBack));
        return;
    }
    std::string name;
    // The touched button gives only the id, so the rows are searched for the delete button with
    // the same tag to get the name for the question. If none matches, the name stays empty.
    for (eng::ui::Widget* row : listView1->getItems()) {
        auto* remove = eng::ui::seekWidgetByName<eng::ui::Button>(row, "btnDelete");
        if (!remove || remove->getTag() != memberId) continue;
        if (auto* player = eng::ui::seekWidgetByName<eng::ui::Text>(row, "txtPlayer")) name = player->getString();
        break;
    }
    if (memberId == 0) {
        eng::log("team room: a member without an id cannot be removed");
        return;
    }
    // The member's id becomes the tag of the confirming node, which is how it reaches
    // sureRemoveFromTeam.
    g_addWarnBox(g_formatString(g_getText("sure_remove_from_team"), {removeCost, name}), this,
                 callfuncN_selector(FightTeamBase::sureRemoveFromTeam), memberId);
}

void FightTeamBase::sureRemoveFromTeam(eng::Node* confirm) {
    if (!confirm) return;
    sendRequest(kRemoveCommand, {{"memb_id", confirm->getTag()}}, reply_selector(FightTeamBase::removeFromTeamCallBack));
}

// Silver is paid only when the reply names a cost, and by the amount in the reply, not by the
// removeCost shown in the question.
bool FightTeamBase::removeFromTeamCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, kRemoveCommand);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The rows follow with the push of the changed team.
    if (eng::vfind(*params, "remove_cost"))
        UserInfo::getInstance()->pay(RES_SILVER, eng::vInt(*params, "remove_cost"));
    return true;
}

void FightTeamBase::quitTeam(eng::Node*) {
    sendRequest(command("quit_team"), {}, reply_selector(FightTeamBase::quitTeamCallBack));
}

bool FightTeamBase::quitTeamCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("quit_team"));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // Leaving the parent can drop the last reference to this room, while kind_ is still needed to
    // build the lobby. Holding a reference keeps the members valid until the method returns.
    eng::RefPtr<FightTeamBase> self(this);
    // The lobby is added to the running scene and not to the room's former parent; without a
    // running scene the room still goes away.
    eng::Scene* scene = runningScene();
    removeFromParent();
    if (BaseLayer* lobby = kind_.makeLobby(); lobby && scene) scene->addChild(lobby, kLobbyZOrder, kind_.lobbyTag);
    return false;
}

// Gathers the friends by id into a map that lasts as long as the room, then opens the chooser over
// the room's parent. If the map is still empty after the reply, a message appears in place of the
// chooser.
bool FightTeamBase::buddyListCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "buddy.listByLvl");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    for (const eng::Variant& entry : eng::vList(*params, "buddy_list")) {
        // An empty record would give a friend with id 0, the value chooseBoxCallBack takes for no
        // choice.
        if (entry.getType() != eng::Variant::Type::MAP || entry.asMap().empty()) continue;
        // A friend met before keeps the name first received.
        friends.emplace(eng::vInt(entry.asMap(), "id"), eng::vString(entry.asMap(), "name"));
    }
    if (friends.empty()) {
        g_addPopBox(g_getText("no_match_friend"), true);
        return true;
    }
    ChooseBox* chooser = ChooseBox::create();
    eng::Node* parent = getParent();
    if (!chooser || !parent) return true;
    chooser->setParams(this, callfuncN_selector(FightTeamBase::chooseBoxCallBack), g_getText("selected_friend"), friends, 0);
    parent->addChild(chooser, kChooserZOrder);
    return true;
}

void FightTeamBase::chooseBoxCallBack(eng::Node* confirm) {
    // Confirming with no friend chosen invites nobody.
    if (!confirm || confirm->getTag() == 0) return;
    // The war type goes along with the friend's id, so the invitation names the kind of fight as
    // well as the person.
    sendRequest(command("invite"), {{"buddy_id", confirm->getTag()}, {"war_type", kind_.warType}},
                reply_selector(FightTeamBase::inviteCallBack));
}

bool FightTeamBase::inviteCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("invite"));
    if (!params) return false;
    showReplyMessage(*params);
    return true;
}

// Rooms without numbered records get the server's text unchanged. Otherwise each field becomes a
// line numbered from 1, with the wording chosen by zero or not: "1,0" gives north_fight_records1
// with 1, then north_fight_records0 with 2.
std::string FightTeamBase::recordsBody(const std::string& records, bool numbered) {
    if (!numbered || records.empty()) return records;
    std::string body;
    const RecordFields fights(records, ',');
    for (size_t i = 0; i < fights.size(); ++i) {
        const char* key = fights.integer(i) != 0 ? "north_fight_records1" : "north_fight_records0";
        body += g_formatString(g_getText(key), {static_cast<int>(i + 1)}) + "\r\n";
    }
    return body;
}

bool FightTeamBase::reviewRecordsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("review_records"));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const std::string body = recordsBody(eng::vString(*params, "records"), kind_.numberedRecords);
    ViewInfo* records = ViewInfo::create("new/public/view_info.png", g_getText(kind_.recordsTitleKey), body);
    if (records && getParent()) getParent()->addChild(records, kRecordsZOrder);
    return true;
}

// Leads back to the military office of the north city and sends no quit request, unlike the quit
// button. The city is selected before the new scene is made, from the cached record if there is
// one and otherwise by its id alone.
void FightTeamBase::btnCloseCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(kNorthCity)) g_currentSelectedCity.set(city);
    else g_currentSelectedCity.setId(kNorthCity);
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(InnerCity2::kMilitaryOffice));
}
