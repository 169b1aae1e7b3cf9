#pragma once
// The inner city layer (tag 102) of the selected city: one large scrolling picture with the seven
// buildings, each of which opens its ring of services (at most one ring at a time), the button back
// to the world map and the city's details. The scene opens a building's ring at once when asked.
// Without a selected city that the cache still holds, the scene factory gives the world map instead.
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

class SmallCityPopLayer;

class InnerCity2 : public eng::Layer {
public:
    // Building numbers, also the buildings' tags.
    static constexpr int kGate = 0;
    static constexpr int kRecruitHall = 1;
    static constexpr int kFief = 2;
    static constexpr int kPalace = 3;
    static constexpr int kMilitaryOffice = 4;
    static constexpr int kBlacksmith = 5;
    static constexpr int kMarket = 6;
    static constexpr int kToWorldTag = 7;
    static constexpr int kCityInfoTag = 8;
    static constexpr int kRingTag = 100;  // the open ring, on the city picture
    static constexpr int kScreenZOrder = 107;
    static constexpr float kEnterShift = 96;
    static constexpr float kContentSide = 1136;

    // The layer (z-order 0, tag 102), the main menu (106) and the top overlay (120); building: the
    // ring that opens when the scene enters (0 none).
    static eng::Scene* scene(int building);
    static InnerCity2* create(int building);
    virtual bool init(int building);
    void onEnter() override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    // The nine buttons: buildings 0 to 6, to the world map (7) and the city's details (8).
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The guide overlay of the current step code, on the main menu; screens closing during the
    // guide call this too.
    void freshClipGuide();
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    int guideRefreshes = 0;

    // ---- the guide's tables ----
    static constexpr int kGuideTag = 1029;
    struct GuideFacts {
        std::string code;
        int leasshipS = 0;
        int createiveS = 0;
        bool identified = false;  // the player owns identified equipment
    };
    static GuideFacts currentGuideFacts();
    enum class GuidePrep { None, OpenRing, RightEdge, SwitchBars };
    struct GuideHint {
        int step = 0;
        eng::Vec2 hole;
        std::string textKey;
        bool girl = false;
    };
    struct GuidePlacement {
        bool shown = false;  // false: the code has no row
        GuidePrep prep = GuidePrep::None;
        int building = 0;    // OpenRing
        GuideHint hint;
    };
    // First table: the step code and the facts give the preparation and the overlay.
    static GuidePlacement guidePlacement(const GuideFacts& facts, const eng::Size& win);
    enum class GuideAction { Nothing, RingButton, MenuButton, HeadButton, Overlay, SwitchThenOverlay,
                             SwitchBackThenOverlay, ToWorld };
    struct GuideFollow {
        GuideAction action = GuideAction::Nothing;
        int tag = 0;  // RingButton / MenuButton / HeadButton
        GuideHint next;
    };
    // Second table: the step tapped gives what follows.
    static GuideFollow guideFollow(int step, const eng::Size& win);

    int getOpenBuilding() const { return entryBuilding_; }
    SmallCityPopLayer* getRing() const { return ring_; }
    eng::ui::Button* building(int n) const;

    std::vector<eng::Vec2> buildingPositions;
    eng::ui::ScrollView* scrollView = nullptr;
    eng::Sprite* cityPicture = nullptr;

    std::string getTypeName() const override { return "InnerCity2"; }

private:
    void openRing(int building);
    void closeRing();
    SmallCityPopLayer* ring_ = nullptr;  // a child of the city picture while open
    int entryBuilding_ = 0;
};
