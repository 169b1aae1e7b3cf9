#pragma once
// The blacksmith's compose screen: four identified, unbound pieces of one level demand go into the
// compose slot one at a time; the screen shows the result quality (one step above the lowest piece)
// and the stones (prop 410) needed against those owned, sells stones through the buy dialog, and
// after a confirmation sends "user_pro.compose". Opened by the blacksmith ring's button 1026.
#include <array>
#include <string>
#include <vector>

#include "equipment/WorkshopFrame.h"
#include "ui/BaseLayer.h"

class EQCompose : public BaseLayer {
public:
    static constexpr int kPutInTag = 101;
    static constexpr int kResetTag = 102;
    static constexpr int kBuyTag = 103;
    static constexpr int kComposeTag = 104;
    static constexpr int kProbaTag = 105;
    static constexpr int kHelpId = 1;
    static constexpr int kSlotSize = 4;

    ENG_CREATE_FUNC(EQCompose)
    ~EQCompose() override;
    bool init() override;
    void onEnter() override;

    // The owned pieces, in the cache's order, that are identified and not of quality 40.
    static std::vector<EquipmentProductPtr> getDataSource();
    void showPageview();
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void removeEqsById(int id);
    void clearTxt();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void startComPose(eng::Node* sender);
    bool composeCallBack(eng::VariantMap* reply);
    bool probaCallBack(eng::VariantMap* reply);
    void mallBuyPopCallBack(eng::Node* sender);

    // The result quality and the slot's level demand, kept in the node tags of "txtResultColor"
    // and "txtEquipName2_0".
    int resultQuality() const;
    int slotLevel() const;
    // The "ep_ids" text of the slot: its ids joined by "," in the order they went in.
    std::string slotIdsText() const;

    workshop::WorkshopFrame frame;
    eng::ui::Widget* slotImage = nullptr;        // "imgEquip_0"
    eng::ui::Text* slotNameLabel = nullptr;      // "txtEquipName2_0"
    eng::ui::Text* selectedLabel = nullptr;      // "txtSelected"
    eng::ui::Text* resultLabel = nullptr;        // "txtResultColor"
    eng::ui::Text* stonesLabel = nullptr;        // "txtGold"
    eng::ui::Button* putInButton = nullptr;
    eng::ui::Button* resetButton = nullptr;
    eng::ui::Button* composeButton = nullptr;
    eng::ui::Button* buyButton = nullptr;

    std::vector<EquipmentProductPtr> candidates;
    int pageIndex = 0;
    int tappedId = 0;
    int slotCount = 0;
    int stonesNeeded = 0;
    std::array<int, kSlotSize> slotIds{};

    std::string getTypeName() const override { return "EQCompose"; }

protected:
    EQCompose();

private:
    void setResultQuality(int quality);
    void setSlotLevel(int level);
    void putIn();
    void reset();
    void compose();
    // "txtGold": stones needed / stones owned (plus those just bought).
    void showStones(int extra = 0);
    // Takes the stones of a finished composition off the owned stack.
    void chargeStones();
    void destroySlotPieces(int from);
};
