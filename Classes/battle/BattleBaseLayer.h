#pragma once
// The layer every battle plays back on (the replay scene and the live battle derive from it): the
// battle map in a scroll view with the units on their grid, a return button, a chat button, a
// follow-camera check box, the hero panel of the acting unit and the fight panel with each
// country's forces. A track (one step of the battle) plays as timed action sequences on the units'
// pictures: the actor walks, attacks, helps or casts; the targets are hit, may answer with a passive
// skill and strike back; dead units leave the grid. One track plays at a time: its end calls
// walkDoneCallBack, which the scenes use to go on.
//
// Callbacks of a sequence name their unit by its picture's tag (id * 10 + country) and find it again,
// so a unit that died in the meantime is skipped. A track that plays nothing ends on the next frame.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "battle/ArenaBaseLayer.h"
#include "battle/BattleRecords.h"
#include "platform/base/Variant.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExtScrollView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

// Set once the soldier animations are in the animation cache (for the rest of the process).
extern bool gIsSoldierAniLoaded;

class BattleBaseLayer : public eng::Layer, public eng::ext::ScrollViewDelegate, public ArenaBaseLayer {
public:
    using ActionList = std::vector<eng::FiniteTimeAction*>;

    static constexpr int kFollowBoxTag = 0;
    static constexpr int kSkillIconTag = 101;
    static constexpr int kChatButtonTag = 102;
    static constexpr int kFightPanelTag = 500;
    static constexpr int kHeroPanelTag = 501;
    static constexpr int kFlagTag = 2;
    static constexpr int kHeadTag = 100;
    static constexpr int kChatTag = 109;
    static constexpr int kRingTag = 1;
    static constexpr int kHitTag = 502;
    static constexpr int kBannerTag = 503;
    static constexpr int kCounterHitTag = 504;
    static constexpr int kPassiveTag = 505;
    static constexpr int kFigureTag = 506;
    static constexpr int kCounterFigureTag = 507;
    static constexpr float kPanelPeek = 42;
    static constexpr const char* kFollowKey = "if_pvp_follow_secne";

    ~BattleBaseLayer() override;
    bool init() override;

    // ---- the scene's own slots ----
    // Closes the battle: hides the sender, replaces the scene with the world map, shows it again.
    virtual void menuCloseCallback(eng::Ref* sender);
    // Starts one track. True also when it had nothing to play; false when the actor is not on the
    // grid. Either way a track that plays nothing ends on the next frame.
    virtual bool startPlay(const std::string& track);
    virtual void loadUnits() = 0;
    // The end of a track: moves the actor between stacks and refreshes the fight list.
    virtual void walkDoneCallBack();
    void scrollViewDidScroll(eng::ext::ScrollView*) override {}
    void scrollViewDidZoom(eng::ext::ScrollView*) override {}

    bool onTouchBegan(eng::Touch*, eng::Event*) override { return true; }
    void onTouchMoved(eng::Touch*, eng::Event*) override {}
    void onTouchEnded(eng::Touch*, eng::Event*) override {}
    // The back key asks the channel's exit.
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    // Buttons 500, 501, 101 and 102 on touch ended.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    // The follow camera, every 1/60 s while the box is ticked.
    void actionTimer(float dt);
    void showHeroInfo(Unit* unit, const std::string& track);
    void showFightInfo();
    // A loss (negative: a gain) of a country's soldiers; died: the unit is gone.
    void soilderDiedForStatic(int country, int loss, bool died);
    // first and second: the actor's enlargement; second only: the helped unit's ring; neither:
    // the hit unit's ring.
    void addSelectedAnimation(eng::Node* node, bool first, bool second);
    void removeSelectedAni(int tag);
    void releaseUnitArrays();
    // Stops the playback and every unit's and the map's actions, takes the units off the grid and
    // frees them.
    void removeAllUnits();

    // ---- the scenes' set-up ----
    // The map container with these background pictures (centre points), the scroll view, the fight
    // panel with its picture and the touch catcher.
    void setUpScene(const std::vector<std::pair<std::string, eng::Vec2>>& pictures, const std::string& fightPanel);
    // Makes the unit of one record (already split at ",") and stacks it; a short record is skipped.
    void addUnit(const eng::VariantList& record, const eng::Vec2& offset);
    void addUnit(const battle_records::UnitRecord& record, const eng::Vec2& offset);
    Unit* getUnitByIdNCountry(int id, int country);
    void normalAttackPlay(const std::string& target, ActionList& sequence, bool bigFigures);

    // ---- effects ----
    // kind 1 passive banner, 2 skill attack, 3 normal attack.
    void addAttackEffect(Unit* actor, ActionList& sequence, int kind, int skillId, int targetCell);
    // kind 1 normal hit, 2 skill hit, 3 counter-strike.
    void addBeBeatedEffect(Unit* unit, ActionList& sequence, int kind, bool bigFigures, int loss, int skillId);
    void addBeHelpedEffect(Unit* unit, ActionList& sequence, int gained);
    void addPassiveSkillEffect(Unit* unit, ActionList& sequence, int skillId);
    // The clean-up after an effect: the effect goes, the count changes, a unit may die.
    void removeEffect(int unitTag, int effectTag, int amount);
    void heroSelfKillHandle(int unitTag, int loss);

    // Registers "walk%d", "normal_attack%d" and "skill_attack%d" once per process.
    static void loadSoldierAnimations();

    eng::Sprite* mapNode = nullptr;
    eng::Layer* mapContainer = nullptr;
    eng::ext::ScrollView* scrollView = nullptr;
    Unit* currentUnit = nullptr;
    eng::Node* currentNode = nullptr;
    bool isPlaying = false;
    eng::ui::CheckBox* followCheckBox = nullptr;
    std::map<int, std::array<int, 2>> countryStats;  // country: units, soldiers
    eng::ui::Button* fightInfoButton = nullptr;
    eng::ui::Text* actorText = nullptr;
    eng::ui::Text* progressText = nullptr;
    eng::ui::ListView* statsList = nullptr;
    eng::ui::Button* heroInfoButton = nullptr;
    eng::ui::Text* ownerText = nullptr;
    eng::ui::Text* highlightText = nullptr;
    eng::ui::Text* heroText = nullptr;
    std::array<eng::ui::Text*, 6> valueTexts{};
    eng::MenuItemImage* returnItem = nullptr;
    eng::ui::Button* chatButton = nullptr;
    eng::Vec2 skillButtonPos{441, 116};
    bool heroPanelShown = true;
    bool fightPanelShown = false;

    // Track timing in ms, reset at every track start.
    int helpDelayMs = 0;
    int walkMs = 0;
    int attackDelayMs = 0;
    int skillDelayMs = 0;
    int afterAttackMs = 0;
    int passiveMs = 0;
    int counterMs = 0;
    bool counterPending = false;
    int counterLoss = 0;
    bool counterBigFigures = false;

protected:
    // Whether a track started and has not ended yet.
    bool isTrackRunning() const { return trackRunning_; }
    // No track counts as running any more and no empty track's end is pending.
    void stopPlayback();

private:
    void playAction(const battle_records::TrackRecord& track, ActionList& sequence);
    void applyPassive(Unit* target, const battle_records::TargetRecord& record, ActionList& sequence);
    // Hit delay of a target: help + walk + attack + skill.
    float targetDelaySeconds() const;
    // Ends the running track once, whatever called.
    void endTrack();
    void endTrackNextFrame();
    // Takes a dead unit off the map and out of whichever of its two cells holds it; the acting unit's
    // death ends its track at once.
    void unitDies(Unit* unit);
    eng::FiniteTimeAction* callOnLayer(std::function<void(BattleBaseLayer&)> fn);
    void writeFollowSetting();
    void moveBy(eng::Node* panel, const eng::Vec2& delta, bool forward);

    bool trackRunning_ = false;
};
