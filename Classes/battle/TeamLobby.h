#pragma once
// What the two team lobbies share: a pop-up on the running scene listing the open teams of a mode
// page by page, with search, jump to a page, the fight records and, where the mode sells them,
// further attempts. Creating or joining a team goes through the hero selection; once its
// formation is accepted the lobby sends the create or join on the next frame and, on success,
// gives way to the mode's team room. Closing leads to the military office of the inner city.
// `BossFight` and `NorthFight` are this lobby with their own row of `TeamLobbyKind`.
#include <array>
#include <string>

#include "country/PagedList.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// The buttons of a lobby, by what they do.
enum class LobbyAction { Level, Create, Buy, Previous, Next, Go, Search, Clear, Records, Look, Count };

// Where the two lobbies differ.
struct TeamLobbyKind {
    const char* layout;
    const char* picture;
    const char* family;   // command prefix, "bossfight." or "northfight."
    int warType;          // for the hero selection and "review_records"
    bool teamLevel;       // "btnLevel", "level" with the create, "txtName" per team
    bool readsAttempts;   // "times", "price", "can_buy_times" of the team-list reply
    const char* buyCommand;    // "" when the lobby never sends a purchase
    const char* enterCommand;  // "" when the lobby has no running battle to enter
    const char* recordsTitle;  // string-table key
    bool numberedRecords;      // one numbered line per fight, else the text as received
    int roomTag;
    BaseLayer* (*createRoom)();
    const char* powerBelow;    // the button `editPower` is placed below
    int recordTitleFontSize;   // 0: the layout's
    // The tag of each action's button, -1 when the lobby has none.
    std::array<int, static_cast<size_t>(LobbyAction::Count)> tags;
};

class TeamLobby : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kZOrder = 107;
    static constexpr int kSelectionZOrder = 115;
    static constexpr int kRoomZOrder = 115;
    static constexpr int kRecordsZOrder = 150;
    static constexpr int kPickerZOrder = 10000;
    static constexpr int kMilitaryOffice = 4;

    ~TeamLobby() override;
    void onEnter() override;
    bool init() override;
    // Leaves for the inner city of the selected city with the military office's ring open.
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Shows the page about to be asked for and asks for it with the search text.
    void getTeamList();
    bool getTeamListCallBack(eng::VariantMap* reply);
    // A row's join button: the team of its tag, through the hero selection.
    void btnJoinTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // The create or join, one frame after the hero selection's own reply handler has finished.
    void initTimerOnce(float);
    bool createTeamCallBack(eng::VariantMap* reply);
    bool addTeamCallBack(eng::VariantMap* reply);
    bool enterBattleCallBack(eng::VariantMap* reply);
    bool reviewRecordsCallBack(eng::VariantMap* reply);
    // The purchase picker's confirm button carries the chosen number as its tag.
    void getNumCallBack(eng::Node* node);
    bool buyTimesServerCallBack(eng::VariantMap* reply);

    // The records pop-up's body of a north-fight "records" text: line i from "north_fight_records1"
    // for a won fight, "north_fight_records0" otherwise.
    static std::string numberedRecords(const std::string& records);
    // The team level chosen with "btnLevel" (10, 20 or 30).
    int level() const;
    eng::ui::Button* button(LobbyAction action) const;

    const TeamLobbyKind& kind;
    int page = 1;
    int canBuyTimes = 0;
    int buyTimes = 0;
    int times = 0;
    int price = 0;
    bool isCreate = false;
    int teamId = 0;
    int totalPage = 1;

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::CheckBox* checkbox1 = nullptr;
    eng::ui::CheckBox* checkbox2 = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* editPower = nullptr;
    eng::ui::EditBox* editSearch = nullptr;
    eng::ui::EditBox* editPage = nullptr;

protected:
    explicit TeamLobby(const TeamLobbyKind& lobbyKind) : kind(lobbyKind) {}
    // toBossTeam / toNorthTeam: the request must not go out inside the selection's handler, whose
    // true return empties the pending reply slot.
    void teamOnNextFrame();

private:
    std::string command(const char* name) const { return std::string(kind.family) + name; }
    void openHeroSelection();
    // A create or join reply: on success the mode's team room takes the lobby's place.
    bool roomReply(eng::VariantMap* reply, const char* name);
    void buy();
    void cycleLevel();
    eng::ui::EditBox* makeBox(const eng::Vec2& at, const eng::Size& size, eng::ui::EditBox::InputMode mode,
                              int maxLength, const std::string& text);

    std::array<eng::ui::Button*, static_cast<size_t>(LobbyAction::Count)> buttons_{};
    TemplateRows rows_;
};
