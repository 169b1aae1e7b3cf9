#pragma once
// The inner city layer (tag 102) of the selected city. For now its scene factory, the blacksmith
// with its ring of workshop buttons, the auction-house button, the gate button (1004) out to the
// city outside, the military office's fight-world entry (1008), and the guide hook the workshop
// calls when it hands back.
#include <string>

#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"

class InnerCity2 : public eng::Layer {
public:
    static constexpr int kBlacksmith = 5;
    static constexpr int kBlacksmithTag = 5;
    static constexpr int kRingTag = 1000;
    static constexpr int kScreenZOrder = 107;
    // The blacksmith ring's buttons.
    static constexpr int kIdentifyTag = 1015;
    static constexpr int kRecastTag = 1014;
    static constexpr int kComposeTag = 1026;
    static constexpr int kStrengthenTag = 1016;
    static constexpr int kResolveTag = 1024;
    static constexpr int kAuctionButtonTag = 1021;

    static constexpr int kGateButtonTag = 1004;
    static constexpr int kMilitaryOffice = 4;
    static constexpr int kFightWorldTag = 1008;
    ENG_CREATE_FUNC(InnerCity2)
    bool init() override;
    // building: the ring menu that opens at once (0 none, 1 recruit hall, 4 military office,
    // 5 blacksmith, 6 market).
    static eng::Scene* scene(int building);
    int getOpenBuilding() const { return building_; }

    // Opens the blacksmith's ring (again).
    void openBlacksmithRing();
    // The ring's buttons open their screens on the running scene.
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Places the inner city's guide overlay for the current guide step; for now it only counts.
    void freshClipGuide();
    int guideRefreshes = 0;

    std::string getTypeName() const override { return "InnerCity2"; }

private:
    void buildingTapped(eng::Ref* sender, eng::ui::TouchEventType type);
    void addAuctionButton();
    void addGateButton();
    void addFightWorldEntry();
    int building_ = 0;
};
