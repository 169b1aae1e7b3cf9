#pragma once
// The profile page, tab 1 of the player window. The own page shows this client's player from
// UserInfo: head, experience, titles, the signature (saved through "game_user.modify_desc") and the
// supply box ("game_user.supply"). Another player's page asks "game_user.get_info_by_name" when it
// enters and then offers add friend ("buddy.add"), the duel ("compete.compare_challenge") and, for
// a rank holder of 60 or more over a lower rank of the same country, rank assignment
// ("country.rank_assign").
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

namespace profile {

// Where honour picture i goes inside the honour picture: rows of ten, 40 apart, downwards.
eng::Vec2 honourSpot(int i);
// The honour pictures for an honour count, in order: 125s, 25s, 5s, then 1s.
std::vector<std::string> honourPictures(int honour);
// Experience gained in the level and the level's span, for "txtExp" and the bar.
struct LevelProgress {
    int gained;
    int span;
};
LevelProgress levelProgress(int experience, int level);
std::string experienceText(const LevelProgress& p);
// Percent of the bar, 0 for a span of 0.
int experiencePercent(const LevelProgress& p);
// Whether a player of ownRank in ownCountry may assign a rank to that viewed player.
bool mayAssignRank(int ownRank, const std::string& ownCountry, int theirRank, const std::string& theirCountry);

} // namespace profile

class PersonInfo : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kAddFriendTag = 103, kSupplyTag = 104, kDuelTag = 105, kRankTag = 106 };
    static constexpr int kHeadTag = 100;
    static constexpr int kLevelTag = 102;
    static constexpr int kSignTag = 1000;
    static constexpr int kDialogZOrder = 1000;
    static constexpr int kDuelWarType = 80;
    static constexpr int kMaxSign = 500;

    static PersonInfo* create(const std::string& name);
    void onEnter() override;
    virtual bool init(const std::string& name);
    using eng::Layer::init;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox* box) override;
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    void setHonour(int honour);
    void btnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    bool othersInfoCallBack(eng::VariantMap* reply);
    bool modifyDescCallBack(eng::VariantMap* reply);
    bool userSupplyCallback(eng::VariantMap* reply);
    bool buddyAddCallback(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);
    bool rankAssignCallBack(eng::VariantMap* reply);
    // The duel's reply, as every list of players takes it: the replay when the duel was fought.
    static bool duelReply(eng::VariantMap* reply);

    void sureSaveSign(eng::Node* sender);
    void volumeSetCallBack(eng::Node* sender);
    void chooseBoxSeeCallBack(eng::Node* sender);

    std::string playerName;
    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::Widget* imgLord = nullptr;
    eng::ui::Text* txtExp = nullptr;
    eng::ui::LoadingBar* progressBar1 = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtSecret = nullptr;
    eng::ui::Text* txtCountry = nullptr;
    eng::ui::Text* txtArmy = nullptr;
    eng::ui::Text* txtPotion = nullptr;
    eng::ui::Text* txtKnighthood = nullptr;
    eng::ui::Text* txtFame = nullptr;
    eng::ui::Text* txtGift = nullptr;
    eng::ui::Widget* fldSign = nullptr;
    eng::ui::Widget* imgSupply = nullptr;
    eng::ui::Text* txtSupply = nullptr;
    eng::ui::Button* btnSupply = nullptr;
    eng::ui::Button* btnSave = nullptr;
    eng::ui::EditBox* signBox = nullptr;
    eng::Sprite* honourPicture = nullptr;
    int supplyAmount = 0;
    int viewedId = 0;
    int rankCode = 0;

    std::string getTypeName() const override { return "PersonInfo"; }

protected:
    PersonInfo() = default;

private:
    void placeHead(const std::string& image, int level, int zOrder);
    eng::ui::Button* addActionButton(int tag, const std::string& title, const eng::Vec2& at);
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
    void showBar(float delay);
    profile::LevelProgress ownProgress() const;
};
