// The world-boss and north-fight lobbies on the running scene, driven as a player would against a
// loopback game server: the team pages, paging, jump and search, creating and joining through the
// hero selection with the request on the next frame, the fight records, the north fight's purchase
// and the world boss's refusal, entering the running boss battle, and closing to the inner city.
#include "FightTestSupport.h"

#include <climits>
#include <memory>

#include "battle/CityBattle.h"
#include "battle/FightModes.h"
#include "battle/SelectHero4Fighting.h"
#include "city/InnerCity2.h"
#include "core/SafeFormat.h"
#include "ui/InputNumber.h"
#include "ui/ViewInfo.h"

using namespace fight_test;

namespace {

// One lobby of the family and what the tests need to tell them apart.
struct Mode {
    // Used only to label the SCOPED_TRACE of a failing case; no lookup depends on it.
    const char* name;
    int tag;
    // Command prefix including its dot, so cmd() can append a name directly: "bossfight." and
    // "get_team_list" give "bossfight.get_team_list".
    const char* family;
    // A plain function pointer is enough because the lambdas below capture nothing. The TeamLobby*
    // return type lets both concrete classes share the same table.
    TeamLobby* (*create)();
};
// Tests tell the modes apart by address (m == &kNorth, c.mode == &kBoss), so case tables must
// point at these two objects and not at copies of them.
const Mode kBoss{"boss", kBossFightTag, "bossfight.", [] () -> TeamLobby* { return BossFight::create(); }};
const Mode kNorth{"north", kNorthFightTag, "northfight.", [] () -> TeamLobby* { return NorthFight::create(); }};

// Builds n teams with consecutive ids. With the default firstId, teams(3) gives ids 7, 8, 9 with
// 1, 2, 3 people, so the row at index 1 is team 8, the one the join test picks.
sfs::SFSArrayPtr teams(int n, int firstId = 7) {
    auto list = sfs::SFSArray::newInstance();
    for (int i = 0; i < n; ++i) {
        auto t = sfs::SFSObject::newInstance();
        t->putInt("id", firstId + i);
        t->putInt("peoples", i + 1);
        t->putUtfString("name", "captain" + std::to_string(i));
        // Levels cycle through 10, 20, 30 and start again at the fourth team. The third row is
        // therefore level 30, which the north lobby is expected to show as "yellow_lvl_30".
        t->putInt("level", 10 * (i % 3 + 1));
        list->addSFSObject(t);
    }
    return list;
}

// Both families' team lists are answered through the one replaceable listFill. A test shapes the
// next reply by changing total, teamCount or listFill before it triggers the request. Request logs
// accumulate over a whole test, so loops over modes or cases count from a "before" value instead
// of from zero.
class TeamLobbyTest : public FightTest {
protected:
    void SetUp() override {
        FightTest::SetUp();
        innerCityPictures();
        connect();
        // The hero selection needs at least one row: confirmSelection() ticks the row at index 0
        // and would throw on an empty list.
        for (int i = 1; i <= 3; ++i) addHero(i);
        for (const Mode* m : {&kBoss, &kNorth})
            server->onExtension(std::string(m->family) + "get_team_list", [this](const ts::ExtensionCall&) {
                // Runs for each request and calls whatever listFill holds at that moment. That is
                // why listFill may be assigned after the registration, and why a test can swap it
                // while a lobby is open.
                auto p = sfs::SFSObject::newInstance();
                listFill(p);
                return p;
            });
        // Reads total and teamCount through this at reply time, so changing either member affects
        // the next page without replacing the function. The two are independent: total is the page
        // count shown in the label, teamCount the number of rows sent.
        listFill = [this](sfs::SFSObjectPtr& p) {
            p->putInt("total", total);
            p->putSFSArray("team_list", teams(teamCount));
        };
    }
    // A lobby of that mode on a main scene, the frame after it entered (its first page asked for).
    TeamLobby* open(const Mode& m) {
        // The main scene is started once and reused while menu is set. A test that has left that
        // scene must reset menu to null first, or the lobby would be added to whatever scene is
        // running now.
        if (!menu) menu = runMainScene();
        TeamLobby* lobby = m.create();
        scene()->addChild(lobby, TeamLobby::kZOrder, m.tag);
        driver.frame();
        return lobby;
    }
    // The lobby's first page answered.
    TeamLobby* openAnswered(const Mode& m) {
        // Counted before open(), because the lobby asks for its first page as it enters. Counting
        // afterwards could include that request, and the wait for before + 1 would then expect one
        // too many.
        const size_t before = requests(cmd(m, "get_team_list")).size();
        TeamLobby* lobby = open(m);
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and
        // can't be used in a function that returns a pointer.
        EXPECT_TRUE(roundTrip(cmd(m, "get_team_list"), before + 1));
        return lobby;
    }
    static std::string cmd(const Mode& m, const char* name) { return std::string(m.family) + name; }
    // A missing widget yields "(none)", so the comparison fails with a readable message instead of
    // dereferencing null.
    static std::string text(eng::ui::Text* t) { return t ? t->getString() : "(none)"; }
    static std::string rowText(eng::ui::Widget* row, const char* name) {
        return text(eng::ui::seekWidgetByName<eng::ui::Text>(row, name));
    }
    // Goes by visibility and not by the length of the list, so a row widget that stays in the list
    // but is hidden does not count as a team.
    static std::vector<eng::ui::Widget*> shownRows(TeamLobby* lobby) {
        std::vector<eng::ui::Widget*> out;
        for (eng::ui::Widget* row : lobby->listView1->getItems())
            if (row->isVisible()) out.push_back(row);
        return out;
    }
    bool tap(TeamLobby* lobby, LobbyAction action) { return driver.tapWidget(lobby->button(action)); }
    // Without a PopBox this only advances a frame, so loops can call it after every case, whether
    // or not that case raised a message.
    void closePopup() {
        if (PopBox* box = childOf<PopBox>(scene())) box->removeSelf(nullptr);
        driver.frame();
    }
    // Ticks the first hero of the open hero selection and confirms it; the organise reply is handled.
    SelectHero4Fighting* confirmSelection(const Mode& m) {
        // Returns null when no selection is open. After a confirmed one the selection is expected
        // to have left the scene, so callers should only compare the result with null and not use
        // the object.
        auto* s = childOf<SelectHero4Fighting>(scene());
        if (!s) return nullptr;
        eng::ui::seekWidgetByName<eng::ui::CheckBox>(s->heroRows().at(0), "checkBox1")->setSelectedState(true);
        const size_t before = requests(cmd(m, "organize")).size();
        // Calls the button handler directly with the touch-end event instead of simulating a tap,
        // so no frame passes between the tick and the confirmation.
        s->btnEndTouchEvent(s->btnConfirm, eng::ui::TOUCH_EVENT_ENDED);
        EXPECT_TRUE(roundTrip(cmd(m, "organize"), before + 1));
        return s;
    }

    // Serves as the "main scene is running" flag for open(). It is not cleared when another scene
    // replaces the main one; tests that do so set it to null themselves.
    TopMenu* menu = nullptr;
    int total = 3;
    int teamCount = 3;
    std::function<void(sfs::SFSObjectPtr&)> listFill;
};

TEST_F(TeamLobbyTest, FirstPageIsOneOfOneUntilTheFirstReply) {
    for (const Mode* m : {&kBoss, &kNorth}) {
        SCOPED_TRACE(m->name);
        const size_t before = requests(cmd(*m, "get_team_list")).size();
        if (!menu) menu = runMainScene();
        // Builds the lobby by hand rather than through open(), which runs a frame. The label has
        // to be read before any reply can have been handled: "1/1" first, then "1/3" once the
        // server's total of 3 arrives.
        TeamLobby* lobby = m->create();
        scene()->addChild(lobby, TeamLobby::kZOrder, m->tag);  // asks as it enters
        EXPECT_EQ(text(lobby->txtPage), "1/1");
        ASSERT_TRUE(pumpUntil([&] { return requests(cmd(*m, "get_team_list")).size() == before + 1; }));
        auto sent = requests(cmd(*m, "get_team_list")).back();
        EXPECT_EQ(sent->getInt("page"), 1);
        // Without a search the parameter is still sent, as an empty string.
        EXPECT_EQ(sent->getUtfString("param"), "");
        ASSERT_TRUE(roundTrip(cmd(*m, "get_team_list"), before + 1));
        EXPECT_EQ(text(lobby->txtPage), "1/3");
        lobby->removeFromParent();
    }
}

// The lobbies open over the battle, whose round return button stands from (W - 85, H - 140) up:
// each lobby's frame, 840 high and centred, ends at 988 below it, its help button with it.
TEST_F(TeamLobbyTest, EachLobbyEndsBelowTheBattlesReturnButton) {
    for (const Mode* m : {&kBoss, &kNorth}) {
        SCOPED_TRACE(m->name);
        TeamLobby* lobby = open(*m);
        const eng::Size frame = lobby->imageBg->getContentSize();
        // With the frame 840 high and centred, a top edge at 988 puts the centre at 988 - 420 =
        // 568 and the screen height at 1136. The return button then starts at 1136 - 140 = 996,
        // which leaves a gap of 8.
        EXPECT_FLOAT_EQ(lobby->imageBg->convertToWorldSpace(eng::Vec2(0, frame.height)).y, 988);
        const eng::Size help = lobby->helpButton->getContentSize();
        EXPECT_LE(lobby->helpButton->convertToWorldSpace(eng::Vec2(0, help.height)).y, 988);
        lobby->removeFromParent();
    }
}

TEST_F(TeamLobbyTest, RowsShowThePageOfTeamsAndAnEmptyPageShowsNone) {
    for (const Mode* m : {&kBoss, &kNorth}) {
        SCOPED_TRACE(m->name);
        // The previous mode's pass ended with teamCount at 0, so it has to be restored before the
        // next lobby asks for its first page.
        teamCount = 3;
        TeamLobby* lobby = openAnswered(*m);
        std::vector<eng::ui::Widget*> rows = shownRows(lobby);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rowText(rows[1], "txtNumber"), "8");
        EXPECT_EQ(rowText(rows[1], "txtPeople"), "2");
        EXPECT_EQ(rowText(rows[1], "txtCaptain"), "captain1");
        if (m == &kNorth) {
            EXPECT_EQ(rowText(rows[2], "txtName"), g_getText("yellow_lvl_30"));
        }
        // The join button carries its team's id as its tag: the third row holds 7 + 2 = 9.
        EXPECT_EQ(eng::ui::seekWidgetByName(rows[2], "btnJoin")->getTag(), 9);
        // A search that finds nothing leaves no row.
        teamCount = 0;
        ASSERT_TRUE(driver.typeInto(lobby->editSearch, "nobody"));
        ASSERT_TRUE(tap(lobby, LobbyAction::Search));
        ASSERT_TRUE(roundTrip(cmd(*m, "get_team_list"), requests(cmd(*m, "get_team_list")).size()));
        EXPECT_TRUE(shownRows(lobby).empty());
        lobby->removeFromParent();
    }
}

TEST_F(TeamLobbyTest, PagingJumpAndSearchAskOnlyForPagesThatExist) {
    struct Step {
        LobbyAction action;
        const char* typed;  // into the page box for Go, the search box for Search
    };
    struct Case {
        const char* name;
        int total;
        std::vector<Step> steps;
        // Compared exactly, so it also proves that the taps not listed here sent nothing.
        std::vector<int> pagesAsked;  // after the first page
        const char* label;
        const char* lastParam;
    };
    using A = LobbyAction;
    // "jump then previous" asks for 3, then 3 - 1 = 2, and ends on "2/3". A jump to the current
    // page is valid and asks again, as "one page" shows, while Next is silent there. With a total
    // of 0 even a jump to 1 is refused. A search keeps the current page, so page 3 is asked for
    // twice, and Clear alone sends nothing.
    const Case cases[] = {
        {"next to the end", 3, {{A::Next, ""}, {A::Next, ""}, {A::Next, ""}}, {2, 3}, "3/3", ""},
        {"previous on page 1", 3, {{A::Previous, ""}}, {}, "1/3", ""},
        {"jump then previous", 3, {{A::Go, "3"}, {A::Previous, ""}}, {3, 2}, "2/3", ""},
        {"jump outside", 3, {{A::Go, "0"}, {A::Go, ""}, {A::Go, "4"}, {A::Go, "x"}, {A::Go, "-1"}}, {}, "1/3", ""},
        {"total 0", 0, {{A::Next, ""}, {A::Previous, ""}, {A::Go, "1"}}, {}, "1/0", ""},
        {"one page", 1, {{A::Next, ""}, {A::Go, "1"}}, {1}, "1/1", ""},
        {"search on page 3", 3, {{A::Go, "3"}, {A::Search, "赵云"}}, {3, 3}, "3/3", "赵云"},
        {"search cleared", 3, {{A::Search, "x"}, {A::Clear, ""}, {A::Search, ""}}, {1, 1}, "1/3", ""},
    };
    for (const Mode* m : {&kBoss, &kNorth}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(m->name) + ": " + c.name);
            total = c.total;
            const std::string list = cmd(*m, "get_team_list");
            TeamLobby* lobby = openAnswered(*m);
            // Taken after the opening page was answered, so that request is left out of the pages
            // compared below.
            const size_t first = requests(list).size();
            for (const Step& s : c.steps) {
                if (s.action == A::Go) lobby->editPage->setText(s.typed);
                if (s.action == A::Search) {
                    ASSERT_TRUE(driver.typeInto(lobby->editSearch, s.typed));
                }
                // Taken before the tap, because a tap that asks sends its request at once.
                const size_t before = requests(list).size();
                ASSERT_TRUE(tap(lobby, s.action));
                // A request goes out at once, under the waiting overlay; its answer comes before the next tap.
                if (scene()->getChildByTag(kWaitingLayerTag)) {
                    ASSERT_TRUE(roundTrip(list, before + 1));
                }
            }
            std::vector<int> asked;
            const auto sent = requests(list);
            for (size_t i = first; i < sent.size(); ++i) asked.push_back(sent[i]->getInt("page"));
            EXPECT_EQ(asked, c.pagesAsked);
            EXPECT_EQ(text(lobby->txtPage), c.label);
            // In the cases where no step asks for a page, the last request is the opening one,
            // whose parameter is empty.
            EXPECT_EQ(sent.back()->getUtfString("param"), c.lastParam);
            lobby->removeFromParent();
        }
    }
}

TEST_F(TeamLobbyTest, ARefusedPageKeepsTheRowsButNotThePageNumber) {
    TeamLobby* lobby = openAnswered(kNorth);
    listFill = [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "busy"); };
    ASSERT_TRUE(tap(lobby, LobbyAction::Next));
    ASSERT_TRUE(roundTrip("northfight.get_team_list", 2));
    EXPECT_EQ(popupText(), "busy");
    // The lobby moves to page 2 when it asks, not when it is answered. The refusal carries neither
    // "total" nor "team_list", so the old total of 3 and the old three rows remain under the new
    // number.
    EXPECT_EQ(lobby->page, 2);
    EXPECT_EQ(text(lobby->txtPage), "2/3");
    EXPECT_EQ(shownRows(lobby).size(), 3u);
}

TEST_F(TeamLobbyTest, CreateParametersFollowTheBoxesAndTheLevelButton) {
    struct Case {
        const Mode* mode;
        bool box1, box2;
        const char* power;
        int levelTaps;
        bool allowInviting;
        int sentPower;
        int level;  // 0: no "level" sent
    };
    // Box 1 is sent inverted: ticked means allow_inviting false. Box 2 decides whether the typed
    // power counts; unticked sends 0, and so does text that is no number, such as "abc". The level
    // starts at 10 and each tap moves it one step round. The boss lobby sends no level at all.
    const Case cases[] = {
        {&kNorth, true, true, "1500", 0, false, 1500, 10},  // as the boxes start
        {&kNorth, false, true, "1500", 1, true, 1500, 20},
        {&kNorth, true, false, "1500", 2, false, 0, 30},   // no power limit whatever the box holds
        {&kNorth, false, false, "", 3, true, 0, 10},
        {&kNorth, true, true, "abc", 4, false, 0, 20},     // 10, 20, 30, 10, 20
        {&kBoss, true, true, "800", 0, false, 800, 0},
        {&kBoss, false, false, "800", 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode->name) + " " + std::to_string(c.box1) + std::to_string(c.box2) + " " + c.power +
                     " taps " + std::to_string(c.levelTaps));
        TeamLobby* lobby = openAnswered(*c.mode);
        lobby->checkbox1->setSelectedState(c.box1);
        lobby->checkbox2->setSelectedState(c.box2);
        lobby->editPower->setText(c.power);
        for (int i = 0; i < c.levelTaps; ++i) ASSERT_TRUE(tap(lobby, LobbyAction::Level));
        if (c.levelTaps > 0) {
            EXPECT_EQ(lobby->button(LobbyAction::Level)->getTitleText(),
                      g_getText(g_formatString("yellow_lvl_%d", {c.level})));
        }
        ASSERT_TRUE(tap(lobby, LobbyAction::Create));
        EXPECT_TRUE(lobby->isCreate);
        // The selection is discarded unconfirmed and the step that would follow it is called
        // directly below, so this test covers the parameters without going through the organise
        // request.
        childOf<SelectHero4Fighting>(scene())->removeFromParent();
        const std::string create = cmd(*c.mode, "create_team");
        const size_t before = requests(create).size();
        // toNorthTeam and toBossTeam are called on the concrete classes, so both casts are tried
        // and the one that fits the mode runs.
        if (auto* north = dynamic_cast<NorthFight*>(lobby)) north->toNorthTeam();
        if (auto* boss = dynamic_cast<BossFight*>(lobby)) boss->toBossTeam();
        // The create request is deferred to the next frame; without this step there would be
        // nothing to wait for.
        driver.frame();
        ASSERT_TRUE(pumpUntil([&] { return requests(create).size() == before + 1; }));
        auto sent = requests(create).back();
        EXPECT_EQ(sent->getBool("allow_inviting"), c.allowInviting);
        EXPECT_EQ(sent->getInt("power"), c.sentPower);
        // Checks for the key itself, which tells a level that was left out from one sent as 0.
        EXPECT_EQ(sent->containsKey("level"), c.level != 0);
        if (c.level) {
            EXPECT_EQ(sent->getInt("level"), c.level);
        }
        lobby->removeFromParent();
    }
}

// A create or join through the hero selection: the request goes out on the frame after the
// selection's own handler, and its success gives way to the room.
TEST_F(TeamLobbyTest, CreateOrJoinFollowsTheSelectionOnTheNextFrameAndOpensTheRoom) {
    struct Case {
        const Mode* mode;
        bool create;
        const char* refusal;  // "" accepted
        int roomTag;
    };
    // A refused case has room tag 0, which is never looked up because the loop moves on before it
    // searches for the room.
    const Case cases[] = {
        {&kNorth, false, "", kNorthFightTeamTag}, {&kNorth, true, "", kNorthFightTeamTag},
        {&kBoss, false, "", kBossFightTeamTag},   {&kBoss, true, "", kBossFightTeamTag},
        {&kNorth, true, "team full", 0},          {&kBoss, false, "team full", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode->name) + (c.create ? " create " : " join ") + c.refusal);
        const std::string request = cmd(*c.mode, c.create ? "create_team" : "add_team");
        const std::string refusal = c.refusal;
        answer(cmd(*c.mode, "organize"), nullptr);
        answer(request, [refusal](sfs::SFSObjectPtr& p) {
            if (!refusal.empty()) p->putUtfString("message", refusal);
        });
        // Each case starts on a fresh main scene, since the one before leaves a room or a refusal
        // message behind.
        menu = runMainScene();
        TeamLobby* lobby = openAnswered(*c.mode);
        // An accepted request takes the lobby off the scene. This reference keeps the object alive
        // for the onStage() and pendingTarget() checks that follow.
        eng::RefPtr<TeamLobby> keep(lobby);
        if (c.create) {
            ASSERT_TRUE(tap(lobby, LobbyAction::Create));
        } else {
            ASSERT_TRUE(driver.tapWidget(eng::ui::seekWidgetByName(shownRows(lobby).at(1), "btnJoin")));
            EXPECT_EQ(lobby->teamId, 8);
        }
        auto* selection = childOf<SelectHero4Fighting>(scene());
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->warType, c.mode == &kBoss ? 100 : 50);
        EXPECT_EQ(selection->getLocalZOrder(), TeamLobby::kSelectionZOrder);
        EXPECT_EQ(selection->getTag(), -1);
        EXPECT_TRUE(selection->isNested);
        // Counted before the confirmation, so that a request sent too early, inside the
        // selection's handler, would show up in the check before the next frame.
        const size_t before = requests(request).size();
        ASSERT_NE(confirmSelection(*c.mode), nullptr);
        EXPECT_EQ(childOf<SelectHero4Fighting>(scene()), nullptr);
        // Not inside the selection's handler: nothing is pending until the next frame.
        EXPECT_TRUE(MyListener::getInstance()->getReplyHandler().empty());
        EXPECT_EQ(requests(request).size(), before);
        driver.frame();
        ASSERT_TRUE(roundTrip(request, before + 1));
        if (!c.create) {
            EXPECT_EQ(requests(request).back()->getInt("team_id"), 8);
        }
        if (*c.refusal) {
            EXPECT_EQ(popupText(), c.refusal);
            // A refusal leaves the lobby in place under the message, so the player can try again;
            // only an accepted request replaces it with the room.
            EXPECT_TRUE(onStage(lobby));
            continue;
        }
        EXPECT_FALSE(onStage(lobby));
        eng::Node* room = scene()->getChildByTag(c.roomTag);
        ASSERT_NE(room, nullptr);
        EXPECT_EQ(room->getLocalZOrder(), TeamLobby::kRoomZOrder);
        EXPECT_EQ(room->getTypeName(), c.mode == &kBoss ? "BossFightTeam" : "NorthFightTeam");
        // A room that asks for its team as it is made keeps that request's slot (a room that asks
        // nothing leaves the lobby's own handler there, which claims no other reply).
        if (pendingTarget() != lobby) {
            EXPECT_EQ(pendingTarget(), room);
        }
    }
}

// Which replies each handler claims, and which leave the pending slot to a follow-up request.
TEST_F(TeamLobbyTest, HandlersClaimTheirOwnRepliesAndLeaveTheSlotAfterAHandOver) {
    using Handler = bool (TeamLobby::*)(eng::VariantMap*);
    // A handler returns true when it has claimed the reply and false when the reply is not its own
    // or when it has handed over to a next step. A refusal ends the exchange, so create, join and
    // enter claim a reply with a message but not an accepted one.
    struct Case {
        const char* what;
        const Mode* mode;
        Handler handler;
        const char* cmd;
        bool withMessage;
        bool claimed;
    };
    const Case cases[] = {
        {"list", &kNorth, &TeamLobby::getTeamListCallBack, "northfight.get_team_list", false, true},
        {"list of the other mode", &kNorth, &TeamLobby::getTeamListCallBack, "bossfight.get_team_list", false, false},
        {"records", &kBoss, &TeamLobby::reviewRecordsCallBack, "bossfight.review_records", false, true},
        {"purchase", &kNorth, &TeamLobby::buyTimesServerCallBack, "northfight.buy", false, true},
        {"boss purchase", &kBoss, &TeamLobby::buyTimesServerCallBack, "northfight.buy", false, false},
        {"create", &kNorth, &TeamLobby::createTeamCallBack, "northfight.create_team", false, false},
        {"create refused", &kNorth, &TeamLobby::createTeamCallBack, "northfight.create_team", true, true},
        {"join", &kBoss, &TeamLobby::addTeamCallBack, "bossfight.add_team", false, false},
        {"join refused", &kBoss, &TeamLobby::addTeamCallBack, "bossfight.add_team", true, true},
        {"enter", &kBoss, &TeamLobby::enterBattleCallBack, "bossfight.enter_battle", false, false},
        {"enter refused", &kBoss, &TeamLobby::enterBattleCallBack, "bossfight.enter_battle", true, true},
        {"north has no battle", &kNorth, &TeamLobby::enterBattleCallBack, "bossfight.enter_battle", false, false},
    };
    menu = runMainScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new lobby for each case, because an accepted create, join or enter can remove the one
        // it ran on.
        TeamLobby* lobby = c.mode->create();
        scene()->addChild(lobby, TeamLobby::kZOrder, c.mode->tag);
        // Keeps the lobby valid for the clean-up at the end of the pass even if the handler has
        // already taken it off the scene.
        eng::RefPtr<TeamLobby> keep(lobby);
        eng::VariantMap params;
        // The presence of "message" is what marks a reply as refused; its text plays no part in
        // what the handler returns.
        if (c.withMessage) params["message"] = eng::Variant("no");
        eng::VariantMap reply{{"cmd", eng::Variant(c.cmd)}, {"params", eng::Variant(params)}};
        EXPECT_EQ((lobby->*c.handler)(&reply), c.claimed);
        closePopup();
        lobby->removeFromParent();
    }
}

TEST_F(TeamLobbyTest, RecordsTextPerMode) {
    struct Case {
        const Mode* mode;
        const char* records;
        std::string body;
    };
    // Fight numbers count from 1 and every line, the last included, ends in a line break.
    auto line = [](const char* key, int i) { return g_formatString(g_getText(key), {i}) + "\r\n"; };
    // The north lobby turns each comma-separated entry into a line. "1,0," has three entries, and
    // the empty last one reads like a 0, giving "north_fight_records0" for fight 3. A wholly empty
    // string gives no line at all. The boss lobby shows the server's text unchanged.
    const Case cases[] = {
        {&kNorth, "1,0,1",
         line("north_fight_records1", 1) + line("north_fight_records0", 2) + line("north_fight_records1", 3)},
        {&kNorth, "1,0,", line("north_fight_records1", 1) + line("north_fight_records0", 2) + line("north_fight_records0", 3)},
        {&kNorth, "", ""},
        {&kBoss, "1,0,1", "1,0,1"},
        {&kBoss, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode->name) + " \"" + c.records + "\"");
        const std::string records = c.records;
        answer(cmd(*c.mode, "review_records"), [records](sfs::SFSObjectPtr& p) { p->putUtfString("records", records); });
        TeamLobby* lobby = openAnswered(*c.mode);
        const size_t before = requests(cmd(*c.mode, "review_records")).size();
        ASSERT_TRUE(tap(lobby, LobbyAction::Records));
        ASSERT_TRUE(roundTrip(cmd(*c.mode, "review_records"), before + 1));
        EXPECT_EQ(requests(cmd(*c.mode, "review_records")).back()->getInt("war_type"), c.mode == &kBoss ? 100 : 50);
        auto* view = childOf<ViewInfo>(scene());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->getLocalZOrder(), TeamLobby::kRecordsZOrder);
        EXPECT_EQ(view->titleText->getString(), g_getText(c.mode == &kBoss ? "boss_fight_records" : "north_fight_records"));
        EXPECT_EQ(view->bodyText->getString(), c.body);
        // Removed so that the next case's search for a ViewInfo can't find this one.
        view->removeFromParent();
        lobby->removeFromParent();
    }
}

TEST_F(TeamLobbyTest, NorthPurchaseRaisesTheAttemptsUntilTheNextPage) {
    listFill = [this](sfs::SFSObjectPtr& p) {
        p->putInt("total", total);
        p->putSFSArray("team_list", teams(1));
        p->putInt("times", 3);
        p->putInt("price", 10);
        p->putInt("can_buy_times", 5);
    };
    answer("northfight.buy", nullptr);
    TeamLobby* lobby = openAnswered(kNorth);
    EXPECT_EQ(text(lobby->txtTimes), "3");
    ASSERT_TRUE(tap(lobby, LobbyAction::Buy));
    auto* picker = childOf<InputNumber>(lobby);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getLocalZOrder(), TeamLobby::kPickerZOrder);
    EXPECT_EQ(picker->maximumNumber, 5);
    EXPECT_EQ(picker->currentNumber, 1);
    EXPECT_EQ(picker->titleText->getString(), g_formatString(g_getText("fw_buy_ask"), {10}));
    driver.advance(0.25);
    ASSERT_TRUE(driver.typeInto(picker->numberEdit, "2"));
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("northfight.buy"));
    EXPECT_EQ(requests("northfight.buy")[0]->getInt("times"), 2);
    EXPECT_EQ(popupText(), g_formatString(g_getText("buy_fw_times_succ"), {2}));
    closePopup();
    // Buying 2 moves the counts locally, with no new page asked for: 3 + 2 = 5 attempts left and 5
    // - 2 = 3 still to buy.
    EXPECT_EQ(text(lobby->txtTimes), "5");
    EXPECT_EQ(lobby->canBuyTimes, 3);
    const int gold = UserInfo::getInstance()->gold;
    // Picking none sends nothing.
    ASSERT_TRUE(tap(lobby, LobbyAction::Buy));
    picker = typedInPicker(lobby, "0");
    ASSERT_NE(picker, nullptr);
    driver.tapWidget(picker->confirmButton);
    driver.advanceFrames(2);
    // Still the one request from the first purchase, so confirming 0 sent nothing.
    EXPECT_EQ(requests("northfight.buy").size(), 1u);
    // The next page brings the server's counts back.
    ASSERT_TRUE(tap(lobby, LobbyAction::Search));
    ASSERT_TRUE(roundTrip("northfight.get_team_list", 2));
    // The page reply overwrites the local counts instead of adding to them, so the 5 and 3 from
    // the purchase return to the server's 3 and 5.
    EXPECT_EQ(text(lobby->txtTimes), "3");
    EXPECT_EQ(lobby->canBuyTimes, 5);
    EXPECT_EQ(UserInfo::getInstance()->gold, gold);  // the lobby spends nothing itself
    // None left to buy.
    listFill = [](sfs::SFSObjectPtr& p) { p->putInt("can_buy_times", 0); };
    ASSERT_TRUE(tap(lobby, LobbyAction::Search));
    ASSERT_TRUE(roundTrip("northfight.get_team_list", 3));
    ASSERT_TRUE(tap(lobby, LobbyAction::Buy));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
    EXPECT_EQ(childOf<InputNumber>(lobby), nullptr);
}

// Attempts bought at the end of the int range: the count stops there.
TEST_F(TeamLobbyTest, NorthAttemptsBoughtAtTheEdgeOfTheRangeStayInRange) {
    listFill = [this](sfs::SFSObjectPtr& p) {
        p->putInt("total", total);
        p->putSFSArray("team_list", teams(1));
        p->putInt("times", INT_MAX);
        p->putInt("price", 10);
        p->putInt("can_buy_times", INT_MAX);
    };
    answer("northfight.buy", nullptr);
    TeamLobby* lobby = openAnswered(kNorth);
    ASSERT_TRUE(tap(lobby, LobbyAction::Buy));
    InputNumber* picker = typedInPicker(lobby, "2147483647");
    ASSERT_NE(picker, nullptr);
    driver.tapWidget(picker->confirmButton);
    ASSERT_TRUE(roundTrip("northfight.buy"));
    // 2147483647 + 2147483647 does not fit an int, so the sum is held at the maximum. What is left
    // to buy drops to 2147483647 - 2147483647 = 0.
    EXPECT_EQ(text(lobby->txtTimes), "2147483647");
    EXPECT_EQ(lobby->canBuyTimes, 0);
}

TEST_F(TeamLobbyTest, BossLobbySellsNoAttempts) {
    listFill = [](sfs::SFSObjectPtr& p) {
        p->putInt("total", 1);
        p->putInt("times", 3);
        p->putInt("price", 10);
        p->putInt("can_buy_times", 5);
    };
    TeamLobby* lobby = openAnswered(kBoss);
    // The reply did carry these three values; the boss lobby leaves its own fields at 0, and that
    // is why Buy gives the refusal below.
    EXPECT_EQ(lobby->canBuyTimes, 0);
    EXPECT_EQ(lobby->times, 0);
    EXPECT_EQ(lobby->price, 0);
    ASSERT_TRUE(tap(lobby, LobbyAction::Buy));
    EXPECT_EQ(popupText(), g_getText("fw_buy_err"));
    EXPECT_EQ(childOf<InputNumber>(lobby), nullptr);
    // Not even a choice that reached it some other way goes out.
    lobby->canBuyTimes = 5;
    eng::RefPtr<eng::Node> two(eng::Node::create());
    // The chosen number reaches getNumCallBack as the tag of the node passed in, so this stands
    // for a choice of two attempts.
    two->setTag(2);
    lobby->getNumCallBack(two.get());
    // Requests may be sent a frame after the choice, so two frames pass before the logs are
    // checked.
    driver.advanceFrames(2);
    EXPECT_TRUE(requests("northfight.buy").empty());
    EXPECT_TRUE(requests("bossfight.buy").empty());
}

TEST_F(TeamLobbyTest, EnteringTheBossBattleHandsTheReplyToTheLiveLayer) {
    struct Case {
        const char* what;
        bool liveLayer;
        const char* refusal;
    };
    const Case cases[] = {{"over the live battle", true, ""}, {"without a live battle", false, ""},
                          {"refused", true, "not running"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string refusal = c.refusal;
        // Even the refused reply carries a unit line. The later check that unit 1 of country 1
        // does not exist therefore shows that the battle data is ignored when a message is
        // present.
        answer("bossfight.enter_battle", [refusal](sfs::SFSObjectPtr& p) {
            if (!refusal.empty()) p->putUtfString("message", refusal);
            p->putInt("lines", 1);
            p->putUtfString("list0", "1,Boss,1,x,boss,16,1,100,10");
        });
        menu = nullptr;
        if (c.liveLayer) driver.runScene(CityBattle::createScene(20));
        else runMainScene();
        driver.frame();
        // Null when the main scene is running. The unguarded use in the refused branch relies on
        // that case having a live layer.
        auto* battle = dynamic_cast<CityBattle*>(scene()->getChildByTag(kCityBattleTag));
        EXPECT_EQ(battle != nullptr, c.liveLayer);
        TeamLobby* lobby = BossFight::create();
        scene()->addChild(lobby, TeamLobby::kZOrder, kBossFightTag);
        eng::RefPtr<TeamLobby> keep(lobby);
        driver.frame();
        ASSERT_TRUE(roundTrip("bossfight.get_team_list", requests("bossfight.get_team_list").size()));
        const size_t before = requests("bossfight.enter_battle").size();
        ASSERT_TRUE(tap(lobby, LobbyAction::Look));
        ASSERT_TRUE(roundTrip("bossfight.enter_battle", before + 1));
        if (*c.refusal) {
            EXPECT_EQ(popupText(), c.refusal);
            EXPECT_TRUE(onStage(lobby));
            EXPECT_EQ(battle->getUnitByIdNCountry(1, 1), nullptr);
            closePopup();
            continue;
        }
        EXPECT_FALSE(onStage(lobby));
        if (battle) {
            EXPECT_TRUE(battle->isLoaded);
            EXPECT_NE(battle->getUnitByIdNCountry(1, 1), nullptr);
        }
    }
}

TEST_F(TeamLobbyTest, ClosingLeadsToTheMilitaryOfficeOfTheSelectedCity) {
    for (const Mode* m : {&kBoss, &kNorth}) {
        SCOPED_TRACE(m->name);
        // Two cities are selected in turn so that the last check can tell the latest selection
        // from an earlier one.
        selectCity(20020, 0);
        selectCity(20001, 0);
        // Closing leaves the inner city on the running scene, so the second mode needs a new main
        // scene.
        menu = nullptr;
        TeamLobby* lobby = openAnswered(*m);
        ASSERT_TRUE(driver.tapWidget(lobby->closeButton));
        driver.advanceFrames(2);
        auto* inner = dynamic_cast<InnerCity2*>(scene()->getChildByTag(102));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getOpenBuilding(), InnerCity2::kMilitaryOffice);
        EXPECT_EQ(g_currentSelectedCity.id(), 20001);
    }
}

}  // namespace
