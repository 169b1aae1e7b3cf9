// The team rooms of the north fight and the world boss as a player meets them, against a loopback
// game server: the members and their heroes, who sees which button, removing, leaving, inviting,
// the fights, the records, the north room's attempts and cool-down, the pushes the dispatcher
// passes on and the closing road.
#include "FightTestSupport.h"

#include <array>
#include <climits>

#include "battle/BossFightTeam.h"
#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "battle/NorthFightTeam.h"
#include "battle/PvpBattle.h"
#include "city/InnerCity2.h"
#include "core/SafeFormat.h"
#include "player/UserTab.h"
#include "country/PagedList.h"
#include "ui/ChooseBox.h"
#include "ui/InputNumber.h"
#include "ui/ViewInfo.h"
#include "worldmap/MainScene.h"

using namespace fight_test;

namespace {

// SetUp and the closing test select this city last, so finding the north city selected afterwards
// shows that the room changed the selection.
constexpr int kHomeCity = 20001;

// One entry of the details reply's mem_list. The hero text holds entries separated by "|", with
// comma-separated fields: in "a,1,x,3,5" the name is a, the type x, the level 3 and the power 5.
struct Member {
    std::string name;
    int id;
    std::string hero;
    // Any value from 0 up is sent as country_id; a negative one leaves the key out of the reply.
    int country = -1;  // none
};

// The fixture's fields are the server's side of the team. The reply is built from them when a room
// asks, so a test changes a field and then calls teamChanged to bring it into a room that is
// already open.
class TeamRoomTest : public FightTest {
public:
    // The table of pushes checks through these.
    using FightTest::driver;
    using FightTest::requests;
    using FightTest::scene;
    using FightTest::server;

protected:
    // The name has to match the "me" in members, since a room finds its own player among the
    // members by it. The silver of 5000 is the base for the sums checked later, such as 4970 after
    // a cost of 30.
    void SetUp() override {
        FightTest::SetUp();
        UserInfo::getInstance()->name = "me";
        UserInfo::getInstance()->silver = 5000;
        innerCityPictures();
        selectCity(FightTeamBase::kNorthCity, 0);
        selectCity(kHomeCity, 0);
        connect();
        // "me" stands first and so leads the team. The hero text of the other two is empty, which
        // fills no hero slot and gives a total of 0.
        members = {{"me", 1, "a,1,x,3,5"}, {"ally", 2, ""}, {"third", 3, ""}};
        // Both rooms get the same reply, so one set of fields serves the north fight and the world
        // boss. The handlers must be in place before a test opens a room, because opening one
        // sends the request.
        for (const char* cmd : {"northfight.get_team_detials", "bossfight.get_team_detials"})
            server->onExtension(cmd, [this](const ts::ExtensionCall&) { return details(); });
        driver.runScene(eng::Scene::create());
        driver.frame();
    }

    // Builds a fresh reply from the current fields on each request. The constants are the numbers
    // the tests expect back: 30 to remove a member, 40 to clear the cool-down, 7 in txtNum, 900 in
    // txtBattle, 2 attempts and a price of 10.
    sfs::SFSObjectPtr details() {
        auto p = sfs::SFSObject::newInstance();
        if (!message.empty()) p->putUtfString("message", message);
        p->putInt("remove_cost", 30);
        p->putInt("clear_cost", 40);
        p->putInt("id", 7);
        p->putInt("level", 20);
        p->putInt("power", 900);
        p->putInt("can_buy_times", canBuy);
        p->putInt("times", 2);
        p->putInt("price", 10);
        // 0 is sent as a real value; -1 drops the key, which lets a test tell "no cool-down left"
        // from "nothing said about it".
        if (coldTime >= 0) p->putInt("cold_time", coldTime);
        auto list = sfs::SFSArray::newInstance();
        for (const Member& m : members) {
            auto o = sfs::SFSObject::newInstance();
            o->putUtfString("name", m.name);
            o->putInt("id", m.id);
            o->putUtfString("hero", m.hero);
            if (m.country >= 0) o->putInt("country_id", m.country);
            list->addSFSObject(o);
        }
        p->putSFSArray("mem_list", list);
        p->putBool("allow_inviting", allowInviting);
        return p;
    }

    // Opens a room on the running scene and returns it once its details have been answered, or
    // nullptr if it could not be created or the round trip failed. Callers therefore check the
    // result before using it.
    template <class Room>
    Room* open() {
        const bool north = std::is_same_v<Room, NorthFightTeam>;
        const std::string cmd = north ? "northfight.get_team_detials" : "bossfight.get_team_detials";
        // Counted before the room exists, so its own request is the one waited for. If the test
        // has already sent two, the wait is for the third.
        const size_t asked = requests(cmd).size();
        Room* room = Room::create();
        if (!room) return nullptr;
        // The tag is what later checks look the room up by, and 107 is the same order the room
        // gets when the replay scene opens it.
        scene()->addChild(room, 107, north ? kNorthFightTeamTag : kBossFightTeamTag);
        return roundTrip(cmd, asked + 1) ? room : nullptr;
    }
    // The room of that war type (50 north, 100 world boss), its details answered.
    FightTeamBase* openOfWarType(int warType) {
        return warType == 50 ? static_cast<FightTeamBase*>(open<NorthFightTeam>())
                             : static_cast<FightTeamBase*>(open<BossFightTeam>());
    }
    // The north fight's replay scene, whose status finds the player in a team: the room it opens,
    // once the room's own request has been answered.
    NorthFightTeam* openFromTheReplay() {
        server->onExtension("northfight.status", [](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            p->putInt("in_team", 1);
            return p;
        });
        driver.runScene(PvpBattle::createScene(50, nullptr));
        driver.frame();
        NorthFightTeam* room = nullptr;
        // The assignment inside the condition is intended: it stores the room and is false as long
        // as no room of that type carries the tag.
        if (!pumpUntil([&] { return room = dynamic_cast<NorthFightTeam*>(scene()->getChildByTag(kNorthFightTeamTag)); }))
            return nullptr;
        // The 7 is the id from details(), so seeing it in txtNum proves that the reply reached the
        // room and not merely that the room was created.
        return pumpUntil([&] { return room->txtNum->getString() == "7"; }) ? room : nullptr;
    }
    // The room asks again, as on the push of a changed team.
    void teamChanged(int warType) {
        const std::string cmd = warType == 50 ? "northfight.get_team_detials" : "bossfight.get_team_detials";
        // Taken before the push, since the push itself sets off the new request.
        const size_t asked = requests(cmd).size();
        info({{"info", "ORGAN_TEAM_CHANGED"}, {"war_type", warType}});
        // This returns from the helper alone. The calling test records the failure but runs on
        // with whatever the room last showed.
        ASSERT_TRUE(roundTrip(cmd, asked + 1));
    }
    void info(const VariantMap& params) {
        auto o = sfs::SFSObject::newInstance();
        // The conversion is handed a pointer to the map, so it works on a local copy and leaves
        // the caller's const one alone.
        VariantMap copy = params;
        QuaymarkServer::addMapToISFSObject(&copy, o);
        push("system.info", o);
    }

    static eng::ui::Widget* row(FightTeamBase* room, int k) { return room->listView1->getItem(k); }
    // "(none)" marks a missing text widget. An expected empty string thus fails when the widget is
    // not there, instead of passing by accident.
    static std::string rowText(FightTeamBase* room, int k, const std::string& name) {
        auto* t = eng::ui::seekWidgetByName<eng::ui::Text>(row(room, k), name);
        return t ? t->getString() : "(none)";
    }
    static eng::ui::Button* removeButton(FightTeamBase* room, int k) {
        return eng::ui::seekWidgetByName<eng::ui::Button>(row(room, k), "btnDelete");
    }
    // True means that a warning box was up and that tapping its confirm button took it down. The
    // answer to the command behind the box has to be registered before this call, because
    // confirming sends it.
    bool confirmWarning() {
        if (!warnBox()) return false;
        driver.advance(0.25);  // the box bounces in
        driver.tapWidget(warnBox()->confirmButton);
        return warnBox() == nullptr;
    }
    // Clears the last message so that a later popupText() cannot read it again. With no popup up
    // it just runs a frame.
    void closePopup() {
        if (PopBox* box = childOf<PopBox>(scene())) box->removeSelf(nullptr);
        driver.frame();
    }
    // Waits until the server has seen n requests of cmd.
    bool sent(const std::string& cmd, size_t n) {
        // The wait ends at n or more, then the count must be exactly n. A surplus request that has
        // arrived by then makes this false, which is how tests show that an earlier step sent
        // nothing.
        return server->waitUntil([&] { return requests(cmd).size() >= n; }) && requests(cmd).size() == n;
    }
    void answerOk(const std::string& cmd) { answer(cmd, nullptr); }
    void answerMessage(const std::string& cmd, const std::string& text) {
        // The text is captured by value because the handler runs when a request comes in, after
        // this helper has returned and its reference parameter may be gone.
        answer(cmd, [text](sfs::SFSObjectPtr& p) { p->putUtfString("message", text); });
    }

    std::vector<Member> members;
    std::string message;
    bool allowInviting = false;
    // Sent as can_buy_times: the highest number the picker accepts, with 0 meaning that no picker
    // opens.
    int canBuy = 5;
    int coldTime = 0;  // -1: absent
};

// ---- opening ----

TEST_F(TeamRoomTest, TheReplaySceneFindingATeamOpensTheRoomWhichAsksForItsTeam) {
    // The status reply's handler left the slot to the room's request: its reply fills the room.
    NorthFightTeam* room = openFromTheReplay();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->getLocalZOrder(), 107);
    EXPECT_EQ(g_shownRows(room->listView1), 3);
}

// The battle's round return button lies under the room (its lower left corner at (W - 85, H - 140),
// so from 996 up): each room's frame, 840 high and centred, ends at 988 below it, its help button
// in the frame's corner with it, so the button shows whole and uncut above the room.
TEST_F(TeamRoomTest, TheBattlesReturnButtonStandsWholeAboveEachRoom) {
    NorthFightTeam* north = openFromTheReplay();
    ASSERT_NE(north, nullptr);
    PvpBattle* battle = childOf<PvpBattle>(scene());
    ASSERT_NE(battle, nullptr);
    // The node's local origin is its lower left corner, so this is the button's bottom edge in
    // world space. With the height H at 1136 it is 1136 - 140 = 996.
    const float returnBottom = battle->returnItem->convertToWorldSpace(eng::Vec2::ZERO).y;
    EXPECT_FLOAT_EQ(returnBottom, 996);
    auto under = [&](FightTeamBase* room) {
        const eng::Size frame = room->imageBg->getContentSize();
        // The local point (0, height) is the frame's top edge. An 840 high frame centred in 1136
        // starts at 148 and ends at 148 + 840 = 988, eight below the button.
        EXPECT_FLOAT_EQ(room->imageBg->convertToWorldSpace(eng::Vec2(0, frame.height)).y, 988);
        const eng::Size help = room->helpButton->getContentSize();
        EXPECT_LE(room->helpButton->convertToWorldSpace(eng::Vec2(0, help.height)).y, 988);
    };
    under(north);
    // The north room goes first so that the boss room is measured alone on the same scene.
    north->removeFromParent();
    BossFightTeam* boss = open<BossFightTeam>();
    ASSERT_NE(boss, nullptr);
    under(boss);
}

// Each hero column of a member row is headed above the list, over the column's first hero.
TEST_F(TeamRoomTest, EachHeroColumnIsHeadedAboveTheList) {
    for (int warType : {50, 100}) {
        SCOPED_TRACE(warType);
        FightTeamBase* room = openOfWarType(warType);
        ASSERT_NE(room, nullptr);
        // The list's top edge in world space. Headings and rows have different parents, so their
        // positions can be compared only after conversion.
        const float listTop = room->listView1->convertToWorldSpace(eng::Vec2(0, room->listView1->getContentSize().height)).y;
        const struct {
            const char* head;
            const char* text;
            const char* column;
        } heads[] = {{"lblHeadName", "武将", "txtName1"}, {"lblHeadType", "兵种", "txtType1"},
                     {"lblHeadLevel", "等级", "txtLevel1"}};
        for (const auto& h : heads) {
            SCOPED_TRACE(h.head);
            auto* head = eng::ui::seekWidgetByName<eng::ui::Text>(room->imageBg, h.head);
            auto* column = eng::ui::seekWidgetByName<eng::ui::Text>(row(room, 0), h.column);
            ASSERT_NE(head, nullptr);
            ASSERT_NE(column, nullptr);
            EXPECT_EQ(head->getString(), h.text);
            // Left edges are compared in row 0, which stands for the column; the heading must also
            // lie above the list's top edge.
            EXPECT_FLOAT_EQ(head->convertToWorldSpace(eng::Vec2::ZERO).x, column->convertToWorldSpace(eng::Vec2::ZERO).x);
            EXPECT_GT(head->convertToWorldSpace(eng::Vec2::ZERO).y, listTop);
        }
        // Takes this room down before the other war type's room is opened on the same scene.
        room->removeFromParent();
    }
}

// ---- members ----

TEST_F(TeamRoomTest, MemberRowsFillThreeHeroSlotsFromTheHeroText) {
    // The expected names belong to slots 1 to 3 in order, and total is the text of the summed
    // powers in txtEdge.
    struct Case {
        const char* label;
        const char* hero;
        std::array<const char*, 3> names;
        const char* total;
    };
    // An empty entry keeps its slot, so b lands in the third and the sum is 5 + 6 = 11. A fourth
    // entry is left out of the sum too: 5 + 6 + 7 = 18, without the 100. Entries with just three
    // fields leave their slots blank and add nothing. 2147483647 + 1073741824 would pass the int
    // range, so the total stays at 2147483647.
    const Case cases[] = {
        {"an empty entry between two", "a,1,x,3,5||b,2,y,4,6", {"a", "", "b"}, "11"},
        {"a fourth entry", "a,1,x,3,5|b,2,y,4,6|c,3,z,5,7|d,4,w,6,100", {"a", "b", "c"}, "18"},
        {"short entries", "a,1,x|b,2,y,4,6|,,", {"", "b", ""}, "6"},
        {"no heroes", "", {"", "", ""}, "0"},
        {"powers past the end of the range", "a,1,x,3,2147483647|b,2,y,4,1073741824", {"a", "b", ""}, "2147483647"},
    };
    // This first member is the one with a country, which makes row 0 the row with a flag and the
    // rows after it the ones without.
    members = {{"me", 1, "", 3}};
    // The position in the table gives ids from 10 up and the label serves as the player's name.
    // The country is not given and keeps its default of -1.
    for (const Case& c : cases) members.push_back({c.label, 10 + static_cast<int>(&c - cases), c.hero});
    NorthFightTeam* room = open<NorthFightTeam>();
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(g_shownRows(room->listView1), 6);
    EXPECT_EQ(room->txtNum->getString(), "7");
    EXPECT_EQ(room->txtBattle->getString(), "900");
    EXPECT_EQ(room->txtDegree->getString(), g_getText("yellow_lvl_20"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        // Row 0 belongs to "me", so case i is shown in row i + 1.
        const int k = static_cast<int>(i) + 1;
        EXPECT_EQ(rowText(room, k, "txtPlayer"), cases[i].label);
        for (int slot = 1; slot <= 3; ++slot)
            EXPECT_EQ(rowText(room, k, "txtName" + std::to_string(slot)), cases[i].names[slot - 1]) << slot;
        EXPECT_EQ(rowText(room, k, "txtEdge"), cases[i].total);
    }
    // Row 1 is the case with the empty middle entry: its first slot shows the third and fourth
    // fields of "a,1,x,3,5", and its second slot must be blank in the type column as well.
    EXPECT_EQ(rowText(room, 1, "txtType1"), "x");
    EXPECT_EQ(rowText(room, 1, "txtLevel1"), "3");
    EXPECT_EQ(rowText(room, 1, "txtType2"), "");
    // Only a member with a country gets a flag.
    EXPECT_NE(row(room, 0)->getChildByName(TemplateRows::kMadeName), nullptr);
    EXPECT_EQ(row(room, 1)->getChildByName(TemplateRows::kMadeName), nullptr);

    // No members shows no rows; members again show them again.
    members.clear();
    teamChanged(50);
    EXPECT_EQ(g_shownRows(room->listView1), 0);
    // Row 1 showed a, a blank and b with a total of 11 before. Reading b in slot 1 and 6 as the
    // total shows that nothing of the old contents remains.
    members = {{"me", 1, "a,1,x,3,5"}, {"ally", 2, "b,2,y,4,6"}};
    teamChanged(50);
    ASSERT_EQ(g_shownRows(room->listView1), 2);
    EXPECT_EQ(rowText(room, 1, "txtName1"), "b");
    EXPECT_EQ(rowText(room, 1, "txtEdge"), "6");
}

// The rules behind the table: the first member leads, btnBegin is for the leader, btnInvite is for
// the leader or for a team that allows inviting, and a player may remove just those listed after
// himself. With "ally, me, third" that leaves a button on the third row alone.
TEST_F(TeamRoomTest, LeaderAndMemberButtonsFollowEveryDetailsReply) {
    struct Case {
        const char* label;
        std::vector<std::string> names;
        bool allowInviting;
        bool leader, begin, invite;
        std::vector<bool> removable;
    };
    // The order matters, as one room runs through all the cases: leadership is gained, lost, stays
    // lost and is gained again. Each reply has to undo what the one before it set.
    const std::vector<Case> cases = {
        {"leader, inviting off", {"me", "ally", "third"}, false, true, true, true, {false, true, true}},
        {"leader no longer first", {"ally", "me", "third"}, false, false, false, false, {false, false, true}},
        {"member, inviting on", {"boss", "me", "third"}, true, false, false, true, {false, false, true}},
        {"leader, inviting on", {"me", "ally"}, true, true, true, true, {false, true}},
    };
    for (int warType : {50, 100}) {
        // With no members there is no leader, so the first case has to switch the buttons on from
        // its own reply.
        members.clear();
        FightTeamBase* room = openOfWarType(warType);
        ASSERT_NE(room, nullptr);
        EXPECT_FALSE(room->isLeader);
        EXPECT_FALSE(room->btnBegin->isVisible());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + " in room " + std::to_string(warType));
            members.clear();
            // Ids are given as position + 1, which is why the remove button in row k is expected
            // to carry the tag k + 1: the tag is the member's id.
            for (size_t i = 0; i < c.names.size(); ++i) members.push_back({c.names[i], static_cast<int>(i) + 1, ""});
            allowInviting = c.allowInviting;
            teamChanged(warType);
            EXPECT_EQ(room->isLeader, c.leader);
            EXPECT_EQ(room->btnBegin->isVisible(), c.begin);
            EXPECT_EQ(room->btnInvite->isVisible(), c.invite);
            ASSERT_EQ(g_shownRows(room->listView1), static_cast<int>(c.names.size()));
            for (size_t k = 0; k < c.removable.size(); ++k) {
                EXPECT_EQ(removeButton(room, static_cast<int>(k))->isVisible(), c.removable[k]) << k;
                EXPECT_EQ(removeButton(room, static_cast<int>(k))->getTag(), static_cast<int>(k) + 1);
            }
        }
        room->removeFromParent();
    }
}

TEST_F(TeamRoomTest, TheLeaderRemovesAtOnceAndAFormerLeaderIsAskedTheCost) {
    // Both rooms send the removal under the north fight's command, so the boss room below is
    // answered by this. The silver taken is the remove_cost in this reply: 5000 - 30 = 4970.
    answer("northfight.remove_from_team", [](sfs::SFSObjectPtr& p) { p->putInt("remove_cost", 30); });
    BossFightTeam* room = open<BossFightTeam>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.tapWidget(removeButton(room, 1)));
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(roundTrip("northfight.remove_from_team"));
    // Row 1 is "ally", whose id is 2. The request names the member's id and not the row.
    EXPECT_EQ(requests("northfight.remove_from_team")[0]->getInt("memb_id"), 2);
    EXPECT_EQ(UserInfo::getInstance()->silver, 4970);

    // Leadership passed on: the same player is asked now, with the cost and the member's name.
    members = {{"ally", 2, ""}, {"me", 1, ""}, {"third", 3, ""}};
    // The ids stay with their members while the order changes. "me" is now second, which leaves
    // "third" in row 2 as the one he can still remove.
    teamChanged(100);
    ASSERT_TRUE(driver.tapWidget(removeButton(room, 2)));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("sure_remove_from_team"), {30, "third"}));
    driver.advance(0.25);
    driver.tapWidget(warnBox()->cancelButton);
    EXPECT_EQ(warnBox(), nullptr);
    ASSERT_TRUE(driver.tapWidget(removeButton(room, 2)));
    // Replaces the earlier answer before the box is confirmed. A reply with a message is a
    // refusal: the text is shown and the silver stays at 4970.
    answerMessage("northfight.remove_from_team", "not allowed");
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("northfight.remove_from_team", 2));
    EXPECT_TRUE(sent("northfight.remove_from_team", 2));  // the cancelled question sent nothing
    EXPECT_EQ(requests("northfight.remove_from_team")[1]->getInt("memb_id"), 3);
    EXPECT_EQ(popupText(), "not allowed");
    EXPECT_EQ(UserInfo::getInstance()->silver, 4970);
}

// ---- leaving and inviting ----

TEST_F(TeamRoomTest, LeavingOpensANewLobbyOfTheMode) {
    struct Case {
        int warType;
        const char* quit;
        int lobbyTag;
    };
    for (const Case& c : {Case{50, "northfight.quit_team", kNorthFightTag}, Case{100, "bossfight.quit_team", kBossFightTag}}) {
        SCOPED_TRACE(c.quit);
        FightTeamBase* room = openOfWarType(c.warType);
        ASSERT_NE(room, nullptr);
        // The extra reference keeps the room alive after it has left the scene, so that
        // onStage(room) can still be asked.
        eng::RefPtr<FightTeamBase> held(room);
        // First the refusal: the message is shown and the room has to stay. The second pass, with
        // a plain answer, is the one that leaves.
        answerMessage(c.quit, "in battle");
        ASSERT_TRUE(driver.tapWidget(room->btnQuit));
        ASSERT_NE(warnBox(), nullptr);
        EXPECT_EQ(warnBox()->label->getString(), g_getText("sure_leave_team"));
        ASSERT_TRUE(confirmWarning());
        ASSERT_TRUE(roundTrip(c.quit));
        EXPECT_EQ(popupText(), "in battle");
        EXPECT_TRUE(onStage(room));
        closePopup();

        answerOk(c.quit);
        ASSERT_TRUE(driver.tapWidget(room->btnQuit));
        ASSERT_TRUE(confirmWarning());
        // The count is 2 because the refused request was the first. Each mode has its own quit
        // command, so the next case starts again from none.
        ASSERT_TRUE(roundTrip(c.quit, 2));
        EXPECT_FALSE(onStage(room));
        eng::Node* lobby = scene()->getChildByTag(c.lobbyTag);
        ASSERT_NE(lobby, nullptr);
        EXPECT_EQ(lobby->getLocalZOrder(), 107);
        EXPECT_EQ(lobby->getTypeName(), c.warType == 50 ? "NorthFight" : "BossFight");
        lobby->removeFromParent();
    }
}

TEST_F(TeamRoomTest, InvitationsOfferEveryFriendReceivedSinceTheRoomOpened) {
    // Tells the first request from the later ones. The second reply leaves out Qian and gives
    // friend 5 another name, yet both rounds expect the same list: friends once received stay, and
    // a known id keeps its first name.
    int asked = 0;
    server->onExtension("buddy.listByLvl", [&asked](const ts::ExtensionCall&) {
        auto p = sfs::SFSObject::newInstance();
        auto list = sfs::SFSArray::newInstance();
        const std::vector<std::pair<int, std::string>> first = {{5, "Zhao"}, {3, "Qian"}};
        const std::vector<std::pair<int, std::string>> later = {{5, "Renamed"}};
        // The counter goes up once per request, as the range of the loop is evaluated a single
        // time.
        for (const auto& [id, name] : ++asked == 1 ? first : later) {
            auto o = sfs::SFSObject::newInstance();
            o->putInt("id", id);
            o->putUtfString("name", name);
            list->addSFSObject(o);
        }
        list->addSFSObject(sfs::SFSObject::newInstance());  // an empty entry is skipped
        p->putSFSArray("buddy_list", list);
        return p;
    });
    answerOk("northfight.invite");
    NorthFightTeam* room = open<NorthFightTeam>();
    ASSERT_NE(room, nullptr);
    const std::map<int, std::string> expected = {{3, "Qian"}, {5, "Zhao"}};
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(driver.tapWidget(room->btnInvite));
        ASSERT_TRUE(roundTrip("buddy.listByLvl", static_cast<size_t>(round)));
        auto* chooser = childOf<ChooseBox>(scene());
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->getLocalZOrder(), 10000);
        EXPECT_EQ(chooser->titleText->getString(), g_getText("selected_friend"));
        EXPECT_EQ(chooser->items, expected);
        // A key of 0 means that nobody is chosen yet. It holds in the second round too, where the
        // chooser is a new one.
        EXPECT_EQ(chooser->selectedKey, 0);
        if (round == 1) {
            // Confirming with nobody chosen invites nobody.
            driver.tapWidget(chooser->confirmButton);
            driver.frame();
            continue;
        }
        // Each row carries the friend's id as its tag, so the row is found by 5 and not by its
        // place in the list.
        eng::ui::Widget* zhao = nullptr;
        for (eng::ui::Widget* r : chooser->itemList->getItems())
            if (r->getTag() == 5) zhao = r;
        ASSERT_NE(zhao, nullptr);
        driver.tapWidget(zhao);
        driver.tapWidget(chooser->confirmButton);
    }
    ASSERT_TRUE(roundTrip("northfight.invite"));
    // Exactly one invitation over both rounds proves that the first round's confirmation, with
    // nobody chosen, sent none.
    ASSERT_TRUE(sent("northfight.invite", 1));
    EXPECT_EQ(requests("northfight.invite")[0]->getInt("buddy_id"), 5);
    EXPECT_EQ(requests("northfight.invite")[0]->getInt("war_type"), 50);
}

TEST_F(TeamRoomTest, NoFriendsIsRefused) {
    // No buddy_list is added to the reply, and the room must answer with a message instead of
    // opening an empty chooser.
    answerOk("buddy.listByLvl");
    BossFightTeam* room = open<BossFightTeam>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.tapWidget(room->btnInvite));
    ASSERT_TRUE(roundTrip("buddy.listByLvl"));
    EXPECT_EQ(popupText(), g_getText("no_match_friend"));
    EXPECT_EQ(childOf<ChooseBox>(scene()), nullptr);
}

// ---- fights ----

TEST_F(TeamRoomTest, NorthChallengeAndWatchReplayOnlyAReplyWithAFight) {
    struct Case {
        const char* button;
        const char* cmd;
        bool withList;
    };
    // Both buttons are tried with and without a list in the reply. The list alone decides whether
    // the room gives way to a replay.
    const Case cases[] = {{"btnBegin", "northfight.challenge", false},
                          {"btnBegin", "northfight.challenge", true},
                          {"btnLook", "northfight.review_war", false},
                          {"btnLook", "northfight.review_war", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cmd) + (c.withList ? " with a fight" : " without one"));
        // A replayed fight replaces the running scene, so each case starts on an empty one of its
        // own.
        driver.runScene(eng::Scene::create());
        driver.frame();
        answer(c.cmd, [&c](sfs::SFSObjectPtr& p) {
            if (c.withList) p->putUtfString("list", "1,Liu,1,x,me,16,1,100,10");
        });
        NorthFightTeam* room = open<NorthFightTeam>();
        ASSERT_NE(room, nullptr);
        // Holds the old scene past its replacement, so that its children can still be looked at
        // afterwards.
        eng::RefPtr<eng::Scene> before(scene());
        const size_t asked = requests(c.cmd).size();
        ASSERT_TRUE(driver.tapWidget(std::string(c.button) == "btnBegin" ? room->btnBegin : room->btnLook));
        ASSERT_TRUE(server->waitUntil([&] { return requests(c.cmd).size() == asked + 1; }));
        // The waiting layer is looked for on the old scene, because scene() may already be the
        // battle. Its going is the sign that the reply has been dealt with.
        ASSERT_TRUE(pumpUntil([&] { return !before->getChildByTag(kWaitingLayerTag); }));
        driver.frame();
        if (c.withList) {
            EXPECT_NE(scene(), before.get());
            PvpBattle* battle = childOf<PvpBattle>(scene());
            ASSERT_NE(battle, nullptr);
            EXPECT_EQ(battle->warType, 50);
            EXPECT_EQ(before->getChildByTag(kNorthFightTeamTag), nullptr);
        } else {
            EXPECT_EQ(scene(), before.get());
            // Without a list the very same room must still be there, not a newly opened one.
            EXPECT_EQ(scene()->getChildByTag(kNorthFightTeamTag), room);
        }
    }
}

TEST_F(TeamRoomTest, AWorldBossChallengeEntersTheLiveBattleAtOnce) {
    // The live battle has to be running underneath before the room opens, since entering fills
    // this battle and does not create another.
    driver.runScene(CityBattle::createScene(20));
    driver.frame();
    answerMessage("bossfight.challenge", "not yet");
    BossFightTeam* room = open<BossFightTeam>();
    ASSERT_NE(room, nullptr);
    eng::RefPtr<BossFightTeam> held(room);
    ASSERT_TRUE(driver.tapWidget(room->btnBegin));
    ASSERT_TRUE(roundTrip("bossfight.challenge"));
    EXPECT_EQ(popupText(), "not yet");
    // A refused challenge must not go on to ask for the battle; the room stays open for the second
    // try below.
    EXPECT_TRUE(requests("bossfight.enter_battle").empty());
    closePopup();

    answerOk("bossfight.challenge");
    // Registered before the tap, because the success of the challenge sends this request without
    // any further input.
    answer("bossfight.enter_battle", [](sfs::SFSObjectPtr& p) {
        p->putInt("lines", 1);
        p->putUtfString("list0", "9,Boss,1,x,boss,16,1,100,10");
    });
    ASSERT_TRUE(driver.tapWidget(room->btnBegin));
    ASSERT_TRUE(roundTrip("bossfight.challenge", 2));
    // No tap: the challenge's success asks to enter at once, and the room makes way for the battle.
    ASSERT_TRUE(pumpUntil([&] { return !onStage(room); }));
    // The refused challenge and the accepted one together may have led to a single request to
    // enter.
    EXPECT_EQ(requests("bossfight.enter_battle").size(), 1u);
    auto* battle = dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag));
    ASSERT_NE(battle, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return battle->isLoaded; }));
    // The unit with id 9 comes from list0, so finding it shows that the reply reached the battle
    // and not just that the room closed.
    EXPECT_NE(battle->getUnitByIdNCountry(9, 1), nullptr);
}

TEST_F(TeamRoomTest, EnteringWithoutALiveBattleStillClosesTheRoom) {
    // SetUp's scene is an empty one with no CityBattle on it. The request is still sent once and
    // the room still goes.
    answerOk("bossfight.enter_battle");
    BossFightTeam* room = open<BossFightTeam>();
    ASSERT_NE(room, nullptr);
    eng::RefPtr<BossFightTeam> held(room);
    ASSERT_TRUE(driver.tapWidget(room->btnLook));
    ASSERT_TRUE(pumpUntil([&] { return !onStage(room); }));
    EXPECT_EQ(requests("bossfight.enter_battle").size(), 1u);
}

TEST_F(TeamRoomTest, RecordsShowNumberedFightsInTheNorthAndTheTextAsItIsForTheBoss) {
    struct Case {
        int warType;
        const char* records;
        std::string body;
    };
    // The north room turns each entry into a numbered text, counting from 1: "1,0,1" gives the
    // records1 text with 1, the records0 text with 2 and the records1 text with 3.
    const std::string won1 = g_formatString(g_getText("north_fight_records1"), {1});
    const std::string lost2 = g_formatString(g_getText("north_fight_records0"), {2});
    const std::string won3 = g_formatString(g_getText("north_fight_records1"), {3});
    // Each numbered text ends in a line break, the last one included, and an empty record gives an
    // empty body. The boss room shows the server's text unchanged.
    const Case cases[] = {
        {50, "1,0,1", won1 + "\r\n" + lost2 + "\r\n" + won3 + "\r\n"},
        {50, "", ""},
        {100, "1,0,1", "1,0,1"},
        {100, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.warType) + " \"" + c.records + "\"");
        const std::string cmd = c.warType == 50 ? "northfight.review_records" : "bossfight.review_records";
        const std::string records = c.records;
        answer(cmd, [records](sfs::SFSObjectPtr& p) { p->putUtfString("records", records); });
        FightTeamBase* room = openOfWarType(c.warType);
        ASSERT_NE(room, nullptr);
        // The same command serves two cases, so the wait is for one more than those already sent.
        const size_t asked = requests(cmd).size();
        ASSERT_TRUE(driver.tapWidget(room->btnRecord));
        ASSERT_TRUE(roundTrip(cmd, asked + 1));
        EXPECT_EQ(requests(cmd).back()->getInt("war_type"), c.warType);
        auto* view = childOf<ViewInfo>(scene());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getLocalZOrder(), 150);
        EXPECT_EQ(view->titleText->getString(), g_getText(c.warType == 50 ? "north_fight_records" : "boss_fight_records"));
        EXPECT_EQ(view->bodyText->getString(), c.body);
        view->removeFromParent();
        room->removeFromParent();
    }
}

// ---- north attempts and cool-down ----

TEST_F(TeamRoomTest, BuyingAttemptsUpToWhatMayStillBeBought) {
    // With nothing left to buy, the button must answer with a message and no picker may appear on
    // the room.
    canBuy = 0;
    answerOk("northfight.buy");
    NorthFightTeam* room = open<NorthFightTeam>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.tapWidget(room->btnAdd));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
    EXPECT_EQ(childOf<InputNumber>(room), nullptr);
    closePopup();

    canBuy = 5;
    // The room is already open, so the new limit reaches it only through another details reply.
    teamChanged(50);
    EXPECT_EQ(room->txtTimes->getString(), "2");
    ASSERT_TRUE(driver.tapWidget(room->btnAdd));
    auto* picker = childOf<InputNumber>(room);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getLocalZOrder(), 10000);
    // The upper limit is can_buy_times, the starting number is 1 and the question names the price
    // of 10 from the same reply.
    EXPECT_EQ(picker->maximumNumber, 5);
    EXPECT_EQ(picker->currentNumber, 1);
    EXPECT_EQ(picker->titleText->getString(), g_formatString(g_getText("fw_buy_ask"), {10}));
    driver.advance(0.25);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "3"));
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("northfight.buy"));
    EXPECT_EQ(requests("northfight.buy")[0]->getInt("times"), 3);
    EXPECT_EQ(popupText(), g_formatString(g_getText("buy_fw_times_succ"), {3}));
    // The room reckons both numbers itself after the reply: 5 - 3 = 2 may still be bought and 2 +
    // 3 = 5 attempts are left.
    EXPECT_EQ(room->canBuyTimes, 2);
    EXPECT_EQ(room->txtTimes->getString(), "5");

    // Choosing none sends nothing.
    eng::RefPtr<eng::Node> none(eng::Node::create());
    // The callback reads the chosen number from the node's tag. A tag of 0 stands for choosing
    // none, and the total has to stay at the one purchase above.
    none->setTag(0);
    room->getNumCallBack(none.get());
    EXPECT_TRUE(sent("northfight.buy", 1));
}

// A cost at the end of the int range: the silver given back stops at the end.
// Attempts bought at the end of the int range: the count stops there.
TEST_F(TeamRoomTest, AttemptsBoughtAtTheEdgeOfTheRangeStayInRange) {
    // The limit and the purchase are both 2147483647. That leaves 0 to buy, while the 2 attempts
    // already there would carry the sum past the range, so it is held at 2147483647.
    canBuy = INT_MAX;
    answerOk("northfight.buy");
    NorthFightTeam* room = open<NorthFightTeam>();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(driver.tapWidget(room->btnAdd));
    InputNumber* picker = typedInPicker(room, "2147483647");
    ASSERT_NE(picker, nullptr);
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("northfight.buy"));
    EXPECT_EQ(requests("northfight.buy")[0]->getInt("times"), INT_MAX);
    EXPECT_EQ(room->canBuyTimes, 0);
    EXPECT_EQ(room->txtTimes->getString(), "2147483647");
}

TEST_F(TeamRoomTest, CostsAtTheEdgeOfTheRangeKeepTheSilverInRange) {
    // A negative cost gives silver back: 5000 - INT_MIN would be 5000 + 2147483648, which is past
    // the int range, so the silver stops at INT_MAX.
    answer("northfight.remove_from_team", [](sfs::SFSObjectPtr& p) { p->putInt("remove_cost", INT_MIN); });
    BossFightTeam* boss = open<BossFightTeam>();
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(driver.tapWidget(removeButton(boss, 1)));
    ASSERT_TRUE(roundTrip("northfight.remove_from_team"));
    EXPECT_EQ(UserInfo::getInstance()->silver, INT_MAX);
    boss->removeFromParent();

    // Set back to 5000, or the silver would already be at INT_MAX and the second check would prove
    // nothing.
    UserInfo::getInstance()->silver = 5000;
    // The clear button asks its question only above five seconds, so the room needs a cool-down
    // that is well clear of that.
    coldTime = 100;
    answer("northfight.clear_time", [](sfs::SFSObjectPtr& p) { p->putInt("clear_cost", INT_MIN); });
    NorthFightTeam* north = open<NorthFightTeam>();
    ASSERT_NE(north, nullptr);
    ASSERT_TRUE(driver.tapWidget(north->btnDel));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("northfight.clear_time"));
    EXPECT_EQ(UserInfo::getInstance()->silver, INT_MAX);
}

TEST_F(TeamRoomTest, TheCoolDownCountsDownWithItsHoursAndIsClearedByTheServer) {
    // 3725 seconds are 3600 + 120 + 5, one hour, two minutes and five seconds. The first tick
    // shows this full value and the next one 3724, so the text is one step behind the seconds that
    // have passed.
    coldTime = 3725;
    answer("northfight.clear_time", [](sfs::SFSObjectPtr& p) { p->putInt("clear_cost", 40); });
    NorthFightTeam* room = open<NorthFightTeam>();
    ASSERT_NE(room, nullptr);
    driver.advance(1.0);
    EXPECT_EQ(room->cooldownText->getString(), "01:02:05");
    EXPECT_EQ(room->cooldownText->getColor(), eng::Color3B(255, 255, 0));
    driver.advance(1.0);
    EXPECT_EQ(room->cooldownText->getString(), "01:02:04");
    // A reply without a cool-down leaves it running on.
    coldTime = -1;
    teamChanged(50);
    driver.advance(1.0);
    EXPECT_EQ(room->cooldownText->getString(), "01:02:03");

    // Clearing is asked with its cost; the silver goes at the reply, the countdown runs on.
    ASSERT_TRUE(driver.tapWidget(room->btnDel));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("clear_yellow_time_ask"), {40}));
    ASSERT_TRUE(confirmWarning());
    ASSERT_TRUE(roundTrip("northfight.clear_time"));
    EXPECT_EQ(UserInfo::getInstance()->silver, 4960);
    // The reply to the clearing takes the 40 silver but does not touch the countdown; that is left
    // to the server's notice.
    EXPECT_GT(room->cooldown, 0);

    // The server's notice ends it for good.
    info({{"info", "ORGAN_CLEAR_TIME"}, {"war_type", 50}});
    EXPECT_EQ(room->cooldown, 0);
    EXPECT_EQ(room->cooldownText->getString(), "");
    // A later reply may still store a new value, but nothing counts it down or shows it any more:
    // after two seconds it is still 100 and the text is still empty.
    coldTime = 100;
    teamChanged(50);
    EXPECT_EQ(room->cooldown, 100);
    driver.advance(2.0);
    EXPECT_EQ(room->cooldown, 100);
    EXPECT_EQ(room->cooldownText->getString(), "");
}

TEST_F(TeamRoomTest, ClearingFiveSecondsOrLessIsRefused) {
    struct Case {
        int coldTime;
        bool asked;
    };
    // The limit lies between 5 and 6: up to 5 gives the message, from 6 on the question comes up.
    for (const Case& c : {Case{0, false}, Case{5, false}, Case{6, true}}) {
        SCOPED_TRACE(c.coldTime);
        coldTime = c.coldTime;
        NorthFightTeam* room = open<NorthFightTeam>();
        ASSERT_NE(room, nullptr);
        // Stops the countdown so that the tap meets exactly the value sent. One tick would turn
        // the 6 into a 5 and change the outcome.
        room->unschedule(schedule_selector(NorthFightTeam::showColdTimeTimer));
        ASSERT_TRUE(driver.tapWidget(room->btnDel));
        EXPECT_EQ(warnBox() != nullptr, c.asked);
        EXPECT_EQ(popupText(), c.asked ? "" : g_getText("clear_time_err"));
        // The question is taken away without being confirmed, which is why no clearing may have
        // been sent by the end.
        if (warnBox()) warnBox()->removeFromParent();
        closePopup();
        room->removeFromParent();
    }
    EXPECT_TRUE(requests("northfight.clear_time").empty());
}

// ---- pushes and closing ----

TEST_F(TeamRoomTest, EachTeamPushReachesOnlyARoomOfItsWarType) {
    struct Case {
        const char* info;
        int warType;
        // Tells whether the room reacted. It is given the number of details requests made before
        // the push, for the pushes whose effect is another such request.
        std::function<bool(TeamRoomTest&, FightTeamBase* room, size_t detailsBefore)> acted;
    };
    const std::vector<Case> cases = {
        {"ORGAN_TEAM_CHANGED", 50,
         [](TeamRoomTest& t, FightTeamBase*, size_t before) {
             return t.server->waitUntil([&] { return t.requests("northfight.get_team_detials").size() > before; }, std::chrono::milliseconds(300));
         }},
        {"ORGAN_TEAM_CHANGED", 100,
         [](TeamRoomTest& t, FightTeamBase*, size_t before) {
             return t.server->waitUntil([&] { return t.requests("bossfight.get_team_detials").size() > before; }, std::chrono::milliseconds(300));
         }},
        {"ORGAN_CLEAR_TIME", 50,
         [](TeamRoomTest& t, FightTeamBase* room, size_t) {
             // A room that had merely gone on counting would still be far from 0, as it starts
             // from 500.
             t.driver.advance(1.0);
             return static_cast<NorthFightTeam*>(room)->cooldown == 0;
         }},
        {"ORGAN_TEAM_KICKED", 50,
         [](TeamRoomTest& t, FightTeamBase* room, size_t) {
             return !onStage(room) && dynamic_cast<NorthFight*>(t.scene()->getChildByTag(kNorthFightTag));
         }},
        {"ORGAN_TEAM_KICKED", 100,
         [](TeamRoomTest& t, FightTeamBase* room, size_t) {
             return !onStage(room) && dynamic_cast<BossFight*>(t.scene()->getChildByTag(kBossFightTag));
         }},
        {"ORGAN_TEAM_WAR_BEGIN", 50,
         [](TeamRoomTest& t, FightTeamBase*, size_t) {
             // The count is for the whole test, so 1 also says that the wrong room, tried just
             // before, did not ask to watch the fight.
             return t.server->waitUntil([&] { return t.requests("northfight.review_war").size() == 1; }, std::chrono::milliseconds(300));
         }},
        {"ORGAN_TEAM_WAR_BEGIN", 100,
         [](TeamRoomTest& t, FightTeamBase*, size_t) {
             return t.server->waitUntil([&] { return t.requests("bossfight.enter_battle").size() == 1; }, std::chrono::milliseconds(300));
         }},
    };
    for (const Case& c : cases) {
        // The other room comes first: a push that wrongly gets through shows up there before the
        // right room adds requests of its own.
        for (bool ownType : {false, true}) {
            SCOPED_TRACE(std::string(c.info) + " " + std::to_string(c.warType) + (ownType ? " to its room" : " to the other"));
            driver.runScene(eng::Scene::create());
            driver.frame();
            // Long enough that the cool-down cannot run out by itself, so a 0 can come only from
            // the notice.
            coldTime = 500;
            // The room of the other war type is open when ownType is false.
            const bool north = (c.warType == 50) == ownType;
            FightTeamBase* room = north ? static_cast<FightTeamBase*>(open<NorthFightTeam>())
                                        : static_cast<FightTeamBase*>(open<BossFightTeam>());
            ASSERT_NE(room, nullptr);
            eng::RefPtr<FightTeamBase> held(room);
            const size_t before = requests(c.warType == 50 ? "northfight.get_team_detials" : "bossfight.get_team_detials").size();
            const size_t watched = requests("northfight.review_war").size() + requests("bossfight.enter_battle").size();
            info({{"info", c.info}, {"war_type", c.warType}});
            if (ownType) {
                EXPECT_TRUE(c.acted(*this, room, before));
            } else {
                // Gives a wrong reaction time to show before its absence is checked.
                driver.advance(1.0);
                EXPECT_TRUE(onStage(room));
                EXPECT_EQ(requests(c.warType == 50 ? "northfight.get_team_detials" : "bossfight.get_team_detials").size(), before);
                EXPECT_EQ(requests("northfight.review_war").size() + requests("bossfight.enter_battle").size(), watched);
                if (auto* n = dynamic_cast<NorthFightTeam*>(room)) EXPECT_GT(n->cooldown, 0);
                EXPECT_EQ(scene()->getChildByTag(kNorthFightTag), nullptr);
                EXPECT_EQ(scene()->getChildByTag(kBossFightTag), nullptr);
            }
            // Some cases end as soon as the request is seen and not its reply, so a waiting layer
            // may still be up and is taken away before the next case.
            MyListener::getInstance()->removeWaitingLayer();
        }
    }
}

TEST_F(TeamRoomTest, ClosingLeadsToTheMilitaryOfficeOfTheNorthCity) {
    for (int warType : {50, 100}) {
        SCOPED_TRACE(warType);
        driver.runScene(eng::Scene::create());
        driver.frame();
        // The first pass leaves the north city selected, so the selection is put back; otherwise
        // the second room could pass without changing it.
        selectCity(kHomeCity, 0);
        FightTeamBase* room = openOfWarType(warType);
        ASSERT_NE(room, nullptr);
        ASSERT_TRUE(driver.tapWidget(room->closeButton));
        driver.advanceFrames(2);
        EXPECT_TRUE(g_currentSelectedCity.is(FightTeamBase::kNorthCity));
        auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
        ASSERT_NE(inner, nullptr);
        // Reaching the inner city is not enough: the military office has to be open in it,
        // whichever of the two rooms was closed.
        EXPECT_EQ(inner->getOpenBuilding(), InnerCity2::kMilitaryOffice);
    }
}

TEST_F(TeamRoomTest, AMemberRowOpensThatPlayersWindow) {
    for (int warType : {50, 100}) {
        SCOPED_TRACE(warType);
        FightTeamBase* room = openOfWarType(warType);
        ASSERT_NE(room, nullptr);
        // The row's callback is called directly with the end of a touch, so this checks what a row
        // opens and not whether a tap reaches it.
        room->listItemCallBack(row(room, 1), eng::ui::TOUCH_EVENT_ENDED);
        auto* window = childOf<UserTab>(scene());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->getLocalZOrder(), 1000);
        EXPECT_TRUE(window->isNested);
        // The two rooms place the window differently: the boss room sets it 10 higher than the
        // north room.
        EXPECT_EQ(window->getPosition(), warType == 50 ? eng::Vec2(0, 0) : eng::Vec2(0, 10));
        window->removeFromParent();
        room->removeFromParent();
    }
}

}  // namespace
