/*
 * Shows pending team invitations as rows of a list and turns a tap on a row into a join or a
 * removal. showNotice stores the team id in the row's tag and the war type in the tag of its text,
 * and btnEndTouchEvent reads both back into teamId and warType. Those two members carry the choice
 * through joinTeam, initTimerOnce and addTeamCallBack, so they must stay unchanged until the join
 * reply has been handled. Removals go through the shared invitation list and then showNotice,
 * which redraws the rows or closes the screen.
 */
#include "battle/Notice.h"

#include "battle/CityBattle.h"
#include "battle/Formation.h"
#include "battle/PvpBattle.h"
#include "battle/SelectHero4Fighting.h"
#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "platform/ui/LayoutReader.h"
#include "ui/ScreenLayout.h"
#include "worldmap/TopMenu.h"

using eng::ui::Button;

namespace {
const eng::Color3B kButtonTitleColour(48, 245, 4);
constexpr int kFormationPickerZOrder = 115;

// Returned by reference on purpose: erasing or clearing through it changes the dispatcher's own
// list, not a copy.
std::deque<eng::VariantMap>& invitations() { return MyListener::getInstance()->inviteList; }
}  // namespace

Notice::~Notice() = default;

bool Notice::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* layout = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile("new/notice_menu.json", false);
    if (!layout) {
        eng::log("invitations: no layout");
        layout = eng::ui::Layout::create();
    }
    layout->setContentSize(eng::Director::getInstance()->getWinSize());
    addChild(layout);
    const eng::Size size = layout->getContentSize();

    imageBg = g_layoutChild<eng::ui::ImageView>(layout, "imageBg");
    imageBg->setPosition(eng::Vec2(size.width / 2, size.height / 2));
    btnEmpty = g_layoutChild<Button>(layout, "btnEmpty");
    btnEmpty->setPosition(eng::Vec2(size.width / 2, size.height / 2 - 190));
    btnEmpty->setTag(kEmpty);
    btnEmpty->addTouchEventListener(this, toucheventselector(Notice::btnEndTouchEvent));

    listView1 = g_layoutChild<eng::ui::ListView>(imageBg, "listView1");
    listView1->setBounceEnabled(true);
    // showNotice uses row 0 as the template for the other rows, so the list must hold at least one
    // item before it runs.
    if (listView1->getItemsCount() == 0) {
        eng::log("invitations: listView1 has no row");
        listView1->pushBackCustomItem(eng::ui::Layout::create());
    }
    moveCloseItemByFrame(imageBg, 50, 50);
    const eng::Size frame = imageBg->getContentSize();
    auto* title = eng::ui::ImageView::create("new/menu/tongzhi3.png");
    title->setPosition(eng::Vec2(frame.width / 2, frame.height - 50));
    imageBg->addChild(title);

    // Comes last because it needs listView1 with its template row. With no invitations it already
    // starts the closing from here.
    showNotice();
    return true;
}

void Notice::onEnter() {
    BaseLayer::onEnter();
    if (invitations().empty()) stopInviteGlow();
}

// Without a running main menu there is no button to stop, so the flag is lowered instead.
void Notice::stopInviteGlow() {
    if (TopMenu* menu = g_runningMainMenu())
        menu->removeAnimateFromButton(TopMenu::kInviteButtonTag);
    else
        UserInfo::getInstance()->hasTeamInvite = false;
}

// Rebuilds the rows from a snapshot of the invitations. The list is cut back to its first row and
// then grown to the number of invitations: with three waiting, one row stays and two are added.
// With none, that one row remains as the template and the screen closes.
void Notice::showNotice() {
    const std::deque<eng::VariantMap> list = invitations();
    eng::ui::Widget* model = listView1->getItem(0);
    for (const char* name : {"btn1", "btn2"}) {
        auto* button = g_layoutChild<Button>(model, name);
        const bool agree = std::string(name) == "btn1";
        button->setTitleText(g_getText(agree ? "agree" : "refuse"));
        button->setTag(agree ? kAgree : kRefuse);
        button->setTitleFontSize(20);
    }
    listView1->beginUpdate();
    // The button titles and tags are set on the template alone, so it has to be prepared before it
    // becomes the model that further rows are made from.
    listView1->setItemModel(model);
    while (listView1->getItemsCount() > 1) listView1->removeLastItem();
    while (listView1->getItemsCount() < static_cast<ssize_t>(list.size())) listView1->pushBackDefaultItem();
    for (size_t i = 0; i < list.size(); ++i) {
        eng::ui::Widget* item = listView1->getItem(static_cast<ssize_t>(i));
        // The tags are the row's data store: team id on the row, war type on its text. A tap has
        // no other link to the invitation.
        item->setTag(eng::vInt(list[i], "team_id"));
        auto* text = g_layoutChild<eng::ui::Text>(item, "txtExplan");
        text->setTag(eng::vInt(list[i], "war_type"));
        text->setString(eng::vString(list[i], "message"));
        for (const char* name : {"btn1", "btn2"}) {
            auto* button = g_layoutChild<Button>(item, name);
            button->setTitleColor(kButtonTitleColour);
            button->addTouchEventListener(this, toucheventselector(Notice::btnEndTouchEvent));
        }
    }
    listView1->endUpdate();
    if (list.empty()) {
        closeOnce();
        stopInviteGlow();
    }
}

void Notice::closeOnce() {
    if (closing_) return;
    // Set before the close handler runs, so a second call finds the flag and returns.
    closing_ = true;
    btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
}

void Notice::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<Button*>(sender);
    if (!button) return;
    auto* item = dynamic_cast<eng::ui::Widget*>(button->getParent());
    switch (button->getTag()) {
    case kAgree: {
        if (!item) return;
        teamId = item->getTag();
        auto* text = dynamic_cast<eng::ui::Text*>(eng::ui::seekWidgetByName(item, "txtExplan"));
        warType = text ? text->getTag() : 0;
        // The picker is put on the running scene, not on this layer. If there is no scene or the
        // picker can't be created, nothing opens and the invitation stays listed.
        eng::Scene* running = eng::Director::getInstance()->getRunningScene();
        if (SelectHero4Fighting* select = running ? SelectHero4Fighting::create(warType) : nullptr) {
            select->isNested = true;
            running->addChild(select, kFormationPickerZOrder);
        }
        return;
    }
    case kRefuse:
        if (!item) return;
        // removeItemByTeamID takes its target from the member, so it has to be set first.
        teamId = item->getTag();
        removeItemByTeamID();
        return;
    case kEmpty:
        invitations().clear();
        showNotice();
        return;
    default:
        return;
    }
}

void Notice::joinTeam() { scheduleOnce(schedule_selector(Notice::initTimerOnce), 0); }

void Notice::initTimerOnce(float) {
    const char* cmd = warType == WAR_TYPE_NORTH_FIGHT ? "northfight.add_team"
                      : warType == WAR_TYPE_WORLD_BOSS ? "bossfight.add_team"
                                                        : nullptr;
    if (!cmd) {
        eng::log("invitations: war type %d has no team to join", warType);
        return;
    }
    sendRequest(cmd, {{"team_id", eng::Variant(teamId)}}, reply_selector(Notice::addTeamCallBack));
}

// Serves both join commands by trying the reply against each name. A reply with a message ends
// here, and the invitation stays in the list for another try.
bool Notice::addTeamCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "northfight.add_team");
    if (!params) params = replyParams(reply, "bossfight.add_team");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    // The scene change below ends this screen: keep it alive to the end of the handler.
    eng::RefPtr<Notice> self(this);
    removeItemByTeamID();
    if (CityPtr city = DataCacheManager::getInstance()->getCityByPoint(kNorthFightCity))
        g_currentSelectedCity.set(city);
    else
        eng::log("invitations: city %d not cached, the selected city stays", kNorthFightCity);
    eng::Director* director = eng::Director::getInstance();
    if (warType == WAR_TYPE_NORTH_FIGHT)
        director->replaceScene(PvpBattle::createScene(WAR_TYPE_NORTH_FIGHT, nullptr));
    else
        director->replaceScene(CityBattle::createScene(20));
    if (getParent()) removeFromParent();
    // The new scene's first request holds the reply slot now.
    return false;
}

void Notice::removeItemByTeamID() {
    std::deque<eng::VariantMap>& list = invitations();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (eng::vInt(*it, "team_id") == teamId) {
            list.erase(it);
            // Erasing invalidates the iterator, so the loop must stop here. It also means that one
            // call removes at most one invitation, the first with this team id.
            break;
        }
    showNotice();
}
