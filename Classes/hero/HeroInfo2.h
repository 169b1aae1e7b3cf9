#pragma once
// The troops page, tab 2 of the hero information window, for one of the player's own heroes: the
// troops and their food, strategy, morale and recognition, and whether each of the five pill effects
// and the mandate is on. From it the player moves the hero in the hero order
// ("user_swordman.move_serial"), chooses a strategy (".strategy"), sets or takes back a recognition
// (".set_recogn_inquiry", ".set_recogn", ".get_recogn"), dismisses the troops ("manor.dismiss"), and
// opens the effect tip, the mandate and batch mandate pop-ups and the batch pill pop-up. It runs the
// first steps of the guide step "BDWT".
//
// The page keeps the hero's id and asks the window for the hero at each use.
#include <string>

#include "core/Hero.h"
#include "core/ReplyHandler.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

class HeroInfoTab;

class HeroInfo2 : public eng::Layer {
public:
    // Button tags; 1 to 5 are the pill kinds of the effect tip.
    enum { kMoraleTag = 1, kLifeTag, kDefenceTag, kAttackTag, kExpTag, kMandateTag, kGoalTag, kRecognTag, kDismissTag,
           kPillsTag, kBatchMandateTag, kLeftArrowTag = 14, kRightArrowTag = 15 };
    static constexpr int kSoldierPictureTag = 0;
    static constexpr int kGuideTag = 12;
    static constexpr int kChooserZOrder = 10000;

    // The hero's timed-prop slot (Hero::propSlot) of a pill kind 1 to 5; 0 outside.
    static int slotOfKind(int kind);

    static HeroInfo2* create(int heroId);
    ~HeroInfo2() override;
    void onEnter() override;
    using eng::Layer::init;
    virtual bool init(int heroId);

    void showHeroInfo();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void heroSerialAdjust(eng::Ref* sender, eng::ui::TouchEventType type);
    void chooseBoxCallBack(eng::Node* sender);
    void recognBtnCallBack(eng::Node* sender);
    void dissmissBtnCallBack(eng::Node* sender);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool moveSerialServerCallBack(eng::VariantMap* reply);
    bool strategyServerCallBack(eng::VariantMap* reply);
    bool setRecognAskServerCallBack(eng::VariantMap* reply);
    bool setRecognServerCallBack(eng::VariantMap* reply);
    bool getRecognServerCallBack(eng::VariantMap* reply);
    bool dismissServerCallBack(eng::VariantMap* reply);

    // The shown hero, or nullptr (then the window is closing).
    HeroPtr shownHero();

    int heroId = 0;
    int pendingStrategy = 0;
    eng::ui::Layout* content = nullptr;
    eng::ui::Text *soldierNumText1 = nullptr, *soldierNumText = nullptr, *foodText = nullptr, *roundText = nullptr,
                  *goalText = nullptr, *moraleText = nullptr, *recognText = nullptr;
    eng::ui::Widget* soldierPlace = nullptr;
    eng::ui::Button* buttons[11] = {};  // by tag 1 to 11
    eng::ui::Button* leftArrow = nullptr;
    eng::ui::Button* rightArrow = nullptr;

    std::string getTypeName() const override { return "HeroInfo2"; }

private:
    eng::ui::Button* button(int tag) const { return tag >= 1 && tag <= 11 ? buttons[tag - 1] : nullptr; }
    void showPillLooks(const Hero& hero);
    void showTroops(const Hero& hero);
    void showRecognition(int amount);
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
};
