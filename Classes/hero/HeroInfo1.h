#pragma once
// The attributes page, tab 1 of the hero information window: name, head picture with level and
// kind, experience, the four attributes with the worn equipment's bonus, points, character,
// stamina, loyalty, trends, the worn pieces and the skill. For an own hero it also adds points,
// fires, revives and binds the hero for the move between servers ("user_swordman.add_point",
// ".fire", ".relive_hero_inquiry", ".revive", "equipment_product.get_isPrice", ".bindswordman",
// ".unbindSwordman"); in view mode every order button is hidden. It runs the guide step "ZBJD".
//
// The page keeps the hero's id and asks the window for the hero at each use.
#include <string>

#include "core/Hero.h"
#include "core/ReplyHandler.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/LoadingBar.h"
#include "platform/ui/Text.h"

class HeroInfoTab;

class HeroInfo1 : public eng::Layer {
public:
    static constexpr int kBindTag = 7;
    static constexpr int kHeadTag = 8;
    static constexpr int kKindTag = 14;
    static constexpr int kSkillTag = 13;
    static constexpr int kGuideTag = 16;
    static constexpr int kLivesZOrder = 5000;
    // Worn-piece buttons: weapon, armour, book, horse.
    static constexpr int kPieceTags[4] = {9, 10, 11, 12};

    static HeroInfo1* create(int heroId);
    ~HeroInfo1() override;
    void onEnter() override;
    using eng::Layer::init;
    virtual bool init(int heroId);

    void showHeroInfo();
    void refreshJobSprite(eng::Node* head, int kind);
    void initTimerOnce(float dt);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnAskCallBack(eng::Node* sender);
    void sureUnbindCallBack(eng::Node* sender);
    bool addPointServerCallBack(eng::VariantMap* reply);
    bool reviveAskCallBack(eng::VariantMap* reply);
    bool reliveServerCallBack(eng::VariantMap* reply);
    bool fireServerCallBack(eng::VariantMap* reply);
    bool getPriceCallBack(eng::VariantMap* reply);
    bool bindSwordmanCallBack(eng::VariantMap* reply);
    bool unBindSwordmanCallBack(eng::VariantMap* reply);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void initOnceTimer(float dt);

    // The fire question's count: truncate(experience x 0.35) / 5000.
    static int fireCount(int experience);
    // Where the "ZBJD" hole goes over the first worn piece (armour, book, horse, weapon); false
    // when the hero wears nothing.
    static bool guideHole(const Hero& hero, float windowWidth, eng::Vec2* at);

    // The shown hero, or nullptr (then the window is closing).
    HeroPtr shownHero();

    int heroId = 0;
    int lastTag = 0;
    bool viewMode = false;
    eng::Node* content = nullptr;
    eng::ui::Text *nameText = nullptr, *expText = nullptr, *growText = nullptr, *natureText = nullptr,
                  *spiritText = nullptr, *loyalText = nullptr;
    eng::ui::Text* valueTexts[4] = {};  // force, tough, brains, captain
    eng::ui::Text* bonusTexts[4] = {};
    eng::ui::Text* trendTexts[4] = {};  // foot, rider, archer, internal
    eng::ui::Button* addButtons[4] = {};
    eng::ui::Button* fireButton = nullptr;
    eng::ui::Button* reliveButton = nullptr;
    eng::ui::Button* bindButton = nullptr;
    eng::ui::LoadingBar* expBar = nullptr;
    eng::WeakRef<eng::Node> livesMark;

    std::string getTypeName() const override { return "HeroInfo1"; }

private:
    HeroInfoTab* window();
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
};
