#pragma once
// The recruit hall, opened from the recruit hall's ring. The server keeps one candidate hero per
// player: the hall asks for it ("user_swordman.last_cry_out"), shows it, draws a new one for 58
// copper and one of the recruit counter or for prop 300 ("user_swordman.cry_out", asking first
// while a famous or master candidate is shown), takes the shown one into the hero list
// ("user_swordman.confirm_recru"), shows the recruiting odds ("help.help_detail") and opens quick
// recruiting over itself. It is the station of the guide step "ZMWJ", which a take completes; the
// step "ZMXB" then leads over the close button to the main menu's manor list.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class RecuriHeroLayer : public BaseLayer {
public:
    static constexpr int kCopperDrawTag = 1;
    static constexpr int kPropDrawTag = 3;
    static constexpr int kTakeTag = 4;
    static constexpr int kQuickTag = 108;
    static constexpr int kOddsTag = 111;
    static constexpr int kPortraitTag = 100;
    static constexpr int kSkillTag = 101;
    static constexpr int kEffectTag = 102;
    static constexpr int kLifeTag = 103;
    static constexpr int kGuideTag = 104;
    static constexpr int kDrawPrice = 58;
    static constexpr int kDrawProp = 300;
    // Attributes above this make an ordinary candidate a master.
    static constexpr int kMasterAbove = 54;

    // The candidate shown, as the hall reads it back for its questions.
    struct Candidate {
        int kungfu = 0, intell = 0, leadership = 0, tough = 0;
        int infantry = 0, horse = 0, engineer = 0, politic = 0;
        int characters = 0, skill = 0;
        std::string name, image, description;
        bool isMaster() const;
    };

    ENG_CREATE_FUNC(RecuriHeroLayer)
    bool init() override;
    void onEnter() override;

    // Buttons 1, 3, 4, 101, 108 and 111.
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    // Confirm of the famous and master questions: acts on the node's tag.
    void btnAskCallBack(eng::Node* sender);
    // Shows a candidate map of "user_swordman.cry_out" or "user_swordman.last_cry_out".
    void showSwordmanValue(const eng::VariantMap& candidate);
    void removeEffect(int tag);
    bool lastCryOutCallback(eng::VariantMap* reply);
    bool cryOutCallback(eng::VariantMap* reply);
    bool confirmCallback(eng::VariantMap* reply);
    bool probaCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // A prop draw's own bookkeeping: one prop 300 less, the stack gone when it is empty.
    static void usePropDraw();
    // The next refresh hour for a server time: "12" while the hour in UTC+8 is 12 or less, else "0".
    static std::string refreshHour(long long serverTimeSec);

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Widget* image1 = nullptr;
    eng::ui::Widget* image2 = nullptr;
    eng::ui::Text* lblName = nullptr;
    eng::ui::Text* lblKungfu = nullptr;
    eng::ui::Text* lblIntell = nullptr;
    eng::ui::Text* lblLeadership = nullptr;
    eng::ui::Text* lblTough = nullptr;
    eng::ui::Text* lblCharacter = nullptr;
    eng::ui::Text* lblInfantry = nullptr;
    eng::ui::Text* lblHorse = nullptr;
    eng::ui::Text* lblEngineer = nullptr;
    eng::ui::Text* lblPolitic = nullptr;
    eng::ui::Text* lblDescription = nullptr;
    eng::ui::Text* lblHeroes = nullptr;
    eng::ui::Text* lblScience = nullptr;
    eng::ui::Text* lblSoul = nullptr;
    eng::ui::Text* lblSkill = nullptr;
    eng::ui::Text* lblPrice = nullptr;
    eng::ui::Text* lblCounter = nullptr;
    eng::ui::Text* lblTotal = nullptr;
    eng::ui::Text* lblDaily = nullptr;
    eng::ui::Text* lblRefresh = nullptr;
    eng::ui::Button* btnTake = nullptr;
    eng::ui::Button* btnCopper = nullptr;
    eng::ui::Button* btnProp = nullptr;
    eng::ui::Button* btnQuick = nullptr;
    eng::ui::Button* btnOdds = nullptr;
    eng::Vec2 skillPlace;
    eng::Vec2 portraitPlace;

    Candidate shown;
    int lastTouchedTag = 0;
    int baseId = 0;  // -1 ordinary, 1 or more famous, 0 no candidate
    int candidateId = 0;
    int lives = 0;
    int capturedCount = 0;

    std::string getTypeName() const override { return "RecuriHeroLayer"; }

private:
    void act(int tag);
    void showHeroCount();
    void clearCandidate();
    void addGuide(int step, eng::Node* parent, const eng::Vec2& at, const char* key, bool girl);
};
