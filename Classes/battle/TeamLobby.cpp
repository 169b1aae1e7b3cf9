#include "battle/TeamLobby.h"

#include "battle/CityBattle.h"
#include "battle/SelectHero4Fighting.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/ViewInfo.h"
#include "worldmap/MainScene.h"

using eng::ui::Button;
using eng::ui::EditBox;

namespace {

// The layout name of each action's button.
const char* buttonName(LobbyAction action) {
    switch (action) {
    case LobbyAction::Level: return "btnLevel";
    case LobbyAction::Create: return "btnBuild";
    case LobbyAction::Buy: return "btnAdd";
    case LobbyAction::Previous: return "btnLeft";
    case LobbyAction::Next: return "btnRight";
    case LobbyAction::Go: return "btnGo";
    case LobbyAction::Search: return "btnSearch";
    case LobbyAction::Clear: return "btnDelete";
    case LobbyAction::Records: return "btnRecord";
    case LobbyAction::Look: return "btnLook";
    case LobbyAction::Count: break;
    }
    return "";
}

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

std::string levelTitle(int level) { return g_getText(g_formatString("yellow_lvl_%d", {level})); }

}  // namespace

TeamLobby::~TeamLobby() = default;

void TeamLobby::onEnter() {
    BaseLayer::onEnter();
    getTeamList();
}

bool TeamLobby::init() {
    if (!BaseLayer::init()) return false;
    page = 1;
    totalPage = 1;
    imageBg = loadFramedLayout(kind.layout);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_fuben"));
    const eng::Size frame = imageBg->getContentSize();
    if (eng::Sprite* picture = eng::Sprite::create(kind.picture)) {
        picture->setPosition(frame.width / 2, frame.height - 25);
        imageBg->addChild(picture);
    }

    checkbox1 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox1");
    checkbox2 = g_layoutChild<eng::ui::CheckBox>(imageBg, "Checkbox2");
    checkbox1->setSelectedState(true);
    checkbox2->setSelectedState(true);
    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    rows_.attach(listView1);

    for (size_t i = 0; i < buttons_.size(); ++i) {
        const int tag = kind.tags[i];
        if (tag < 0) continue;
        const auto action = static_cast<LobbyAction>(i);
        Button* b = g_layoutChild<Button>(imageBg, buttonName(action));
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(TeamLobby::btnEndTouchEvent));
        if (action == LobbyAction::Buy || action == LobbyAction::Previous || action == LobbyAction::Next)
            b->setPressedActionEnabled(true);
        buttons_[i] = b;
    }
    Button* records = button(LobbyAction::Records);
    records->setLocalZOrder(50);
    if (kind.recordTitleFontSize > 0) records->setTitleFontSize(kind.recordTitleFontSize);
    // The chosen team level rides on the button's z-order, 10 at the start.
    if (Button* levelButton = button(LobbyAction::Level)) levelButton->setLocalZOrder(10);

    Button* below = g_layoutChild<Button>(imageBg, kind.powerBelow);
    editPower = makeBox(eng::Vec2(frame.width / 2 + 20, below->getPositionY() - 45), eng::Size(120, 40),
                        EditBox::InputMode::NUMERIC, 12, "0");
    editPower->setName("editPower");
    Button* right = button(LobbyAction::Next);
    editPage = makeBox(eng::Vec2(right->getPositionX() + 60, right->getPositionY()), eng::Size(60, 40),
                       EditBox::InputMode::NUMERIC, 12, "1");
    editPage->setName("editPage");
    Button* search = button(LobbyAction::Search);
    editSearch = makeBox(eng::Vec2(search->getPositionX() - 125, search->getPositionY()), eng::Size(180, 40),
                         EditBox::InputMode::SINGLE_LINE, 0, "");
    editSearch->setName("editSearch");

    txtTimes = g_layoutChild<eng::ui::Text>(imageBg, "txtTimes");
    txtPage = g_layoutChild<eng::ui::Text>(imageBg, "txtPage");
    // The first request goes out when the lobby enters the scene.
    return true;
}

EditBox* TeamLobby::makeBox(const eng::Vec2& at, const eng::Size& size, EditBox::InputMode mode, int maxLength,
                            const std::string& text) {
    EditBox* box = EditBox::create(size, "new/public/inputbox.png");
    box->setPosition(at);
    box->setInputMode(mode);
    box->setMaxLength(maxLength);
    box->setText(text);
    box->setFontColor(eng::Color3B::BLACK);
    box->setDelegate(this);
    imageBg->addChild(box, 20);
    return box;
}

Button* TeamLobby::button(LobbyAction action) const {
    const auto i = static_cast<size_t>(action);
    return i < buttons_.size() ? buttons_[i] : nullptr;
}

int TeamLobby::level() const {
    Button* b = button(LobbyAction::Level);
    return b ? b->getLocalZOrder() : 0;
}

void TeamLobby::getTeamList() {
    txtPage->setString(g_formatString("%d/%d", {page, totalPage}));
    sendRequest(command("get_team_list"), {{"param", eng::Variant(editSearch->getText())}, {"page", eng::Variant(page)}},
                reply_selector(TeamLobby::getTeamListCallBack));
}

bool TeamLobby::getTeamListCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("get_team_list"));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    totalPage = eng::vInt(*params, "total");
    if (kind.readsAttempts) {
        times = eng::vInt(*params, "times");
        txtTimes->setString(std::to_string(times));
        price = eng::vInt(*params, "price");
        canBuyTimes = eng::vInt(*params, "can_buy_times");
    }
    txtPage->setString(g_formatString("%d/%d", {page, totalPage}));
    const eng::VariantList& teams = eng::vList(*params, "team_list");
    const std::vector<eng::ui::Widget*> rows = rows_.refill(teams.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        eng::ui::Widget* row = rows[k];
        const eng::VariantMap& team = teams[k].asMap();
        g_setRowText(row, "txtNumber", team, "id");
        g_setRowText(row, "txtPeople", team, "peoples");
        g_setRowText(row, "txtCaptain", team, "name");
        if (kind.teamLevel) g_setRowString(row, "txtName", levelTitle(eng::vInt(team, "level")));
        Button* join = g_layoutChild<Button>(row, "btnJoin");
        join->setTag(eng::vInt(team, "id"));
        join->addTouchEventListener(this, toucheventselector(TeamLobby::btnJoinTouchEvent));
    }
    return true;
}

void TeamLobby::btnJoinTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    isCreate = false;
    teamId = node->getTag();
    openHeroSelection();
}

void TeamLobby::openHeroSelection() {
    SelectHero4Fighting* selection = SelectHero4Fighting::create(kind.warType);
    eng::Scene* scene = runningScene();
    if (!selection || !scene) return;
    selection->isNested = true;
    scene->addChild(selection, kSelectionZOrder);
}

void TeamLobby::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    size_t i = 0;
    while (i < kind.tags.size() && kind.tags[i] != node->getTag()) ++i;
    const auto action = static_cast<LobbyAction>(i);
    PageStep step = PageStep::GO;
    switch (action) {
    case LobbyAction::Level: cycleLevel(); return;
    case LobbyAction::Create:
        isCreate = true;
        openHeroSelection();
        return;
    case LobbyAction::Buy: buy(); return;
    case LobbyAction::Previous: step = PageStep::PREVIOUS; break;
    case LobbyAction::Next: step = PageStep::NEXT; break;
    case LobbyAction::Go: step = PageStep::GO; break;
    case LobbyAction::Search: getTeamList(); return;
    case LobbyAction::Clear: editSearch->setText(""); return;
    case LobbyAction::Records:
        sendRequest(command("review_records"), {{"war_type", eng::Variant(kind.warType)}},
                    reply_selector(TeamLobby::reviewRecordsCallBack));
        return;
    case LobbyAction::Look:
        sendRequest(kind.enterCommand, {}, reply_selector(TeamLobby::enterBattleCallBack));
        return;
    case LobbyAction::Count: return;
    }
    if (const int to = g_pageToAsk(step, page, totalPage, step == PageStep::GO ? editPage->getText() : "")) {
        page = to;
        getTeamList();
    }
}

void TeamLobby::cycleLevel() {
    Button* b = button(LobbyAction::Level);
    const int now = b->getLocalZOrder();
    const int next = now == 10 ? 20 : now == 20 ? 30 : 10;
    b->setLocalZOrder(next);
    b->setTitleText(levelTitle(next));
}

void TeamLobby::teamOnNextFrame() { scheduleOnce(schedule_selector(TeamLobby::initTimerOnce), 0); }

void TeamLobby::initTimerOnce(float) {
    if (!isCreate) {
        sendRequest(command("add_team"), {{"team_id", eng::Variant(teamId)}}, reply_selector(TeamLobby::addTeamCallBack));
        return;
    }
    // Kept as the server expects it: inviting is allowed while the first box is cleared.
    eng::VariantMap params{{"allow_inviting", eng::Variant(!checkbox1->getSelectedState())},
                           {"power", eng::Variant(checkbox2->getSelectedState() ? g_strToInt(editPower->getText()) : 0)}};
    if (kind.teamLevel) params["level"] = eng::Variant(level());
    sendRequest(command("create_team"), std::move(params), reply_selector(TeamLobby::createTeamCallBack));
}

bool TeamLobby::createTeamCallBack(eng::VariantMap* reply) { return roomReply(reply, "create_team"); }

bool TeamLobby::addTeamCallBack(eng::VariantMap* reply) { return roomReply(reply, "add_team"); }

bool TeamLobby::roomReply(eng::VariantMap* reply, const char* name) {
    const eng::VariantMap* params = replyParams(reply, command(name));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The room asks for its team as it is made; that request keeps the pending reply slot.
    eng::RefPtr<TeamLobby> self(this);
    if (eng::Scene* scene = runningScene())
        if (BaseLayer* room = kind.createRoom()) scene->addChild(room, kRoomZOrder, kind.roomTag);
    removeFromParent();
    return false;
}

bool TeamLobby::enterBattleCallBack(eng::VariantMap* reply) {
    if (!*kind.enterCommand) return false;
    const eng::VariantMap* params = replyParams(reply, kind.enterCommand);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    eng::RefPtr<TeamLobby> self(this);
    eng::Scene* scene = runningScene();
    if (auto* battle = dynamic_cast<CityBattle*>(scene ? scene->getChildByTag(kCityBattleTag) : nullptr))
        battle->heroListServerCallback(reply);
    removeFromParent();
    return false;
}

std::string TeamLobby::numberedRecords(const std::string& records) {
    std::string body;
    if (records.empty()) return body;
    int i = 0;
    for (const std::string& piece : g_splitString(records, ',')) {
        const char* key = g_strToInt(piece) != 0 ? "north_fight_records1" : "north_fight_records0";
        body += g_formatString(g_getText(key), {++i});
        body += "\r\n";
    }
    return body;
}

bool TeamLobby::reviewRecordsCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, command("review_records"));
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    const std::string records = eng::vString(*params, "records");
    ViewInfo* view = ViewInfo::create("new/public/view_info.png", g_getText(kind.recordsTitle),
                                      kind.numberedRecords ? numberedRecords(records) : records);
    if (view && getParent()) getParent()->addChild(view, kRecordsZOrder);
    return true;
}

void TeamLobby::buy() {
    if (canBuyTimes == 0 || !*kind.buyCommand) {
        g_addPopBox(g_getText("fw_buy_err"), true);
        return;
    }
    // A negative count reaches the picker, which refuses it itself.
    InputNumber* picker = InputNumber::create();
    if (!picker) return;
    picker->setParams(this, callfuncN_selector(TeamLobby::getNumCallBack),
                      g_formatString(g_getText("fw_buy_ask"), {price}), canBuyTimes, 1);
    addChild(picker, kPickerZOrder);
}

void TeamLobby::getNumCallBack(eng::Node* node) {
    if (!node || !*kind.buyCommand) return;
    buyTimes = node->getTag();
    if (buyTimes <= 0) return;
    sendRequest(kind.buyCommand, {{"times", eng::Variant(buyTimes)}}, reply_selector(TeamLobby::buyTimesServerCallBack));
}

bool TeamLobby::buyTimesServerCallBack(eng::VariantMap* reply) {
    if (!*kind.buyCommand) return false;
    const eng::VariantMap* params = replyParams(reply, kind.buyCommand);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("buy_fw_times_succ"), {buyTimes}), true);
    g_bookBoughtAttempts(times, canBuyTimes, buyTimes);
    txtTimes->setString(std::to_string(times));
    return true;
}

void TeamLobby::btnCloseCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // The selected city stays: only the team rooms' exits lead to a fixed city.
    eng::Director::getInstance()->replaceScene(InnerCity2::scene(kMilitaryOffice));
}
