#pragma once
// The manor scene's layer (tag 103): twenty building places over a scrolling picture, each drawn
// with its picture, level badge, construction animation and countdown. It asks "manor.info" once,
// then keeps the places, the building kinds and the manor's free soldiers while it is shown, runs
// the building countdowns every second and applies the replies of every building command the place
// ring sends, and the "system.auto_build" push. Its buttons lead to the inner city, the world map,
// the manor information and, from the ring of place 6, to recruiting and troop organisation. It
// leaves when another main scene replaces it.
#include <map>
#include <string>
#include <vector>

#include "manor/BuildingType.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

class SmallManorPopLayer;

// A black panel at opacity 165 holding a centred text of size 18, added to node under panelTag (its
// z-order too); the text takes textTag. The countdowns and the soldier labels use it.
void g_addBlackPanel(eng::Node* node, int panelTag, const eng::Size& size, const eng::Vec2& at,
                     const std::string& text, int textTag);

class ManorLayer2 : public eng::Layer {
public:
    // Tags inside the layer.
    static constexpr int kPlaceTagBase = 1000;
    static constexpr int kBadgeTag = 2000;
    static constexpr int kBadgeTextTag = 2001;
    static constexpr int kBuildAnimTag = 2002;
    static constexpr int kCountdownTag = 2003;
    static constexpr int kCountdownTextTag = 10;
    static constexpr int kFinishEffectTag = 2007;
    static constexpr int kGuideTag = 2008;
    static constexpr int kToCityTag = 57;
    static constexpr int kToWorldTag = 58;
    static constexpr int kInfoTag = 59;
    static constexpr int kRecruitTag = 2004;
    static constexpr int kOrganiseTag = 2005;
    static constexpr int kUpgradeAllTag = 2006;
    static constexpr int kPopupZ = 107;

    // The layer (z-order 0, tag 103), the main menu (106) and the top overlay (120).
    static eng::Scene* scene(int manorId, bool guideMode);
    static ManorLayer2* create(int manorId, bool guideMode);
    virtual bool init(int manorId, bool guideMode);
    ~ManorLayer2() override;
    void onEnter() override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    bool manorInfoCallback(eng::VariantMap* reply);
    // Every building command's reply and the "system.auto_build" push.
    bool manorBuildServerCallback(eng::VariantMap* reply);
    void buildingTimer(float dt);
    void createBuildingNode(const ManorBuilding* place);
    void changeBuildingStatus(int placeTag, bool busy, int level);
    eng::Sprite* getBuildingAnimation();
    void removeEffect(int tag);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Changes the free soldiers of a type; false (nothing changes) when the count would go below 0.
    bool maintainMs(int soldierType, int delta);
    // The guide's building-queue prop state: 10 prop 20 held, 30 first manor at the middle limit, else 20.
    static int isUseAndBuyLuBan();

    // Guide operations: the next hint of the current step code (screens closing during the guide
    // call it too); the timed hints; the "JZJZ" building sequence; the overlays' callback; the
    // reply of the step's submission.
    void freshClipGuide();
    void execTimerOnce(float dt);
    void initTimerOnce(float dt);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool freshCodeCallback(eng::VariantMap* reply);
    // How often the guide was asked for its next hint.
    int clipGuidePlacements = 0;

    // ---- the guide's tables ----
    enum class GuideParent { Layer, Scene, Menu };
    struct GuideHint {
        int number = 0;
        eng::Vec2 hole;
        std::string textKey;
        bool girl = false;
        GuideParent parent = GuideParent::Menu;
    };
    struct GuideFacts {
        std::string code;
        int q = 20;                     // isUseAndBuyLuBan()
        bool firstManorCitySelected = false;
        bool capitalSelected = false;
        int capital = 0;                // 0: none
        int manors = 0;
        bool xzfn = false;              // the food prop is in use
        int leasshipS = 0;
        int createiveS = 0;
    };
    GuideFacts currentGuideFacts() const;
    enum class GuideTimer { None, Hint, Sequence };  // execTimerOnce after 0.1 s, initTimerOnce next frame
    static GuideTimer guideTimer(const GuideFacts& facts);
    // The timed hint; number 0 when none.
    static GuideHint timedHint(const GuideFacts& facts, const eng::Size& win);
    // What the building sequence does with the places as they stand.
    enum class GuideSequence { Nothing, Overlay, Submit, CapitalHint, EnterCapital };
    struct GuideSequenceStep {
        GuideSequence what = GuideSequence::Nothing;
        GuideHint hint;
    };
    static GuideSequenceStep guideSequence(const GuideFacts& facts, const std::map<int, ManorBuilding>& places,
                                           const eng::Size& win);
    enum class GuideAction { Nothing, Sequence, Switch, TapPlace, RingButton, Ring30, MenuButton, HeadButton,
                             LayerButton };
    struct GuideFollow {
        GuideAction action = GuideAction::Nothing;
        int tag = 0;
        bool switchFirst = false;    // switch the main menu's bar sets before the next overlay
        bool collapseFirst = false;  // collapse the bars when expanded
        bool touchEnd = false;       // LayerButton: with touch end rather than the received event
        GuideHint next;              // number 0: none
    };
    // place7Level: the level of the building on place 7.
    static GuideFollow guideFollow(int number, const GuideFacts& facts, int place7Level, const eng::Size& win);

    // The place of that number, or nullptr (before "manor.info", or outside 1..20).
    ManorBuilding* place(int pos);
    eng::ui::Button* placeButton(int pos) const;
    SmallManorPopLayer* getOpenRing() const;
    void forgetRing(int lastAction);
    void closeRing();
    // The level of the building on place 6, which shortens building times.
    int timeReduction() const;

    eng::ui::ScrollView* scrollView = nullptr;
    eng::ui::Widget* placeImage = nullptr;  // "Image_104"
    eng::ui::Widget* root = nullptr;
    std::map<int, ManorBuilding> places;
    std::map<int, int> soldiers;
    BuildingKinds kinds;
    int manorId = 0;
    int lastRingAction = 0;
    int selectedPlace = 0;
    bool guideMode = false;
    bool placesLoaded = false;

    std::string getTypeName() const override { return "ManorLayer2"; }

private:
    eng::WeakRef<SmallManorPopLayer> ring_;
    // While the guide opens a ring, the map stays put: its next hole is a fixed point of the screen.
    bool guideOpensRing_ = false;
};
