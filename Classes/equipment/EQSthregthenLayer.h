#pragma once
// The blacksmith's strengthen and advance screen, opened by the blacksmith ring's button 1016. The
// player picks a piece from the bag or from a hero's worn pieces; levels 0 to 8 are strengthened
// one step at a time for stones (prop 410) and copper or silver, or quickly up to level 9 in a chain
// of professional steps; from level 9 on the piece is advanced for gold and prop 411 after the
// server has named the price.
#include <string>
#include <vector>

#include "core/Hero.h"
#include "core/PlayerRecords.h"
#include "equipment/WorkshopFrame.h"
#include "platform/engine/Sprite.h"
#include "ui/BaseLayer.h"

class HeroListAndPackage;

namespace strengthen {

constexpr int kStoneProp = 410;
constexpr int kAdvanceStoneProp = 411;
constexpr int kLastStrengthenLevel = 8;

// Prop 410 per strengthen step.
int stoneNeed(int quality, int equipmentId);
// Prop 411 per advance at level.
int advanceStoneNeed(int quality, int equipmentId, int level);
// Silver for one professional step at level.
int professionalPrice(int stoneNeed, int level);
// Copper for one normal step.
int normalPrice(int quality, int equipmentId);
// Gold for one advance at level.
int advancePrice(int advanceStoneNeed, int level);

// What a quick run from level asks for: silver and stones of every step up to level 9.
struct QuickTotals {
    int silver = 0;
    int stones = 0;
};
QuickTotals quickTotals(int quality, int equipmentId, int level);

// The eight second values of a "lvl_str" (leadership, kungfu, tough, intell, infantry, horse,
// engineer, politic); false leaves the piece as it was when the text does not hold eight integers.
bool applyLevelValues(const std::string& text, EquipmentProduct* piece);
// "add" grows one second value by value; an unknown name changes nothing.
void applyAdd(const std::string& name, int value, EquipmentProduct* piece);
// "trend" grows one second trend by 1; an unknown name changes nothing.
void applyTrend(const std::string& name, EquipmentProduct* piece);

}  // namespace strengthen

class EQSthregthenLayer : public BaseLayer {
public:
    static constexpr int kEnhanceTag = 200;
    static constexpr int kQuickTag = 201;
    static constexpr int kBuyTag = 202;
    static constexpr int kLargeIconTag = 203;
    static constexpr int kProbaTag = 207;
    static constexpr int kHelpId = 3;
    static constexpr float kStepDelay = 0.5f;

    ENG_CREATE_FUNC(EQSthregthenLayer)
    static eng::Scene* scene();
    ~EQSthregthenLayer() override;
    bool init() override;
    void onEnter() override;

    void refreshPageView(const std::vector<EquipmentProductPtr>& pieces);
    void headBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    bool probaCallBack(eng::VariantMap* reply);
    bool enhanceInquiryCallback(eng::VariantMap* reply);
    void sureEnhance(eng::Node* sender);
    void surQuicklyStrengthen(eng::Node* sender);
    void initTimerOnce(float dt);
    void mallBuyPopCallBack(eng::Node* sender);
    bool EQSthregthenLayerCallback(eng::VariantMap* reply);

    // The worn pieces of the chosen hero (weapon, armour, book, horse), or the bag's candidates.
    std::vector<EquipmentProductPtr> gridSource() const;

    workshop::WorkshopFrame frame;
    eng::ui::Text* stoneCounter = nullptr;      // "txtGold"
    eng::ui::Button* buyButton = nullptr;       // "btnBuy"
    eng::ui::Text* priceLabel = nullptr;        // "txtMoney"
    eng::Sprite* silverPicture = nullptr;
    eng::Sprite* goldPicture = nullptr;
    eng::Sprite* copperPicture = nullptr;
    eng::ui::Button* enhanceButton = nullptr;   // "btnEnhance"
    eng::ui::Button* quickButton = nullptr;     // "btnEnhance1"
    eng::ui::Button* bagButton = nullptr;
    eng::ui::CheckBox* choiceBox = nullptr;     // "cbxChoice"
    eng::ui::Text* choiceLabel = nullptr;       // "txtChoice"
    eng::WeakRef<eng::Sprite> stonePicture;
    HeroListAndPackage* heroStrip = nullptr;

    // The cache's record, shared: a push that drops it from the cache leaves this copy valid.
    EquipmentProductPtr chosen;
    int price = 0;
    int advancePrice = 0;
    int stoneNeed = 0;
    int advanceStoneNeed = 0;
    int chosenHeroId = 0;  // 0 while the grid shows the bag
    bool quickRun = false;

    std::string getTypeName() const override { return "EQSthregthenLayer"; }

protected:
    EQSthregthenLayer();

private:
    void showMode(int level);
    void showStonePicture(int level);
    void computePrices();
    void showPrices(int boughtStones = 0);
    void showProfessional();
    void sendStep(bool professional);
    void endQuickRun();
    void startQuickRun();
    // Takes a step's or an advance's costs off the cache, clamped at what is held.
    void chargeCosts(int level);
};
