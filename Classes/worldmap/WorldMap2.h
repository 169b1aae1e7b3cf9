#pragma once
// The world map (tag 101 of its scene): the whole land as sixteen tiles with every city of the
// catalogue, the roads between them, the owners' flags and the fires of the cities at war. The
// player drags it (it scrolls, it does not zoom) and taps a city to open the city's ring of
// actions: enter the city, its battle or its outside, enter the own manor there, send heroes, or
// (development builds) ask for an automatic troop organisation. While the marching dialog waits
// for a target, a tap hands it the city instead. The map sends "city.status" once per city while
// the city cache lives; the war pushes reach it through the dispatcher. It leaves when another
// scene replaces it; g_mapLastOffset keeps where it was for the next world map.
//
// Touches: a delegate-style scroll view that neither clips nor swallows lies under the layer's
// own swallowing listener, so both see every touch; the touch-ended work also runs without a
// touch (entry modes, guide).
#include <string>
#include <vector>

#include "core/PlayerRecords.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ExtScrollView.h"

// The scroll offset the next world map restores; (0, 0) means none.
extern eng::Vec2 g_mapLastOffset;

// The ring's automatic-organisation button and its request exist only in development builds.
#ifdef VESK_DEV_BUILD
constexpr bool kAutoOrganizeBuilt = true;
#else
constexpr bool kAutoOrganizeBuilt = false;
#endif

class WorldMap2 : public eng::Layer, public eng::ext::ScrollViewDelegate {
public:
    static constexpr int kScrollViewTag = 10;
    static constexpr int kRoadsTag = 12;
    static constexpr int kCitiesTag = 13;
    static constexpr int kMapIconTag = 25;
    static constexpr int kLabelTag = 20;
    static constexpr int kFlagTag = 20;
    static constexpr int kRingTag = 22;
    static constexpr int kRingTextTag = 23;
    static constexpr int kFireTag = 32;
    static constexpr int kMiniMapZ = 102;
    static constexpr float kPressedScale = 1.15f;
    static constexpr float kDragStep = 5.f;

    // Ring buttons.
    static constexpr int kEnterTag = 27;
    static constexpr int kMarchTag = 28;
    static constexpr int kOrganizeTag = 29;
    static constexpr int kManorTag = 30;
    static constexpr int kArmyTag = 31;

    // A scene with the map (z-order 0, tag 101), the main menu (106) and the top overlay (120).
    // Modes: 0 ordinary, 404 city 20020's ring, 405 the first city at war's ring, 501 the minimap.
    static eng::Scene* createScene(int mode);
    static WorldMap2* create(int mode);
    virtual bool init(int mode);
    using eng::Layer::init;
    ~WorldMap2() override;

    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;
    void scrollViewDidScroll(eng::ext::ScrollView*) override {}
    void scrollViewDidZoom(eng::ext::ScrollView*) override {}

    // Centres the map on the city (kept in g_mapLastOffset).
    void setContentOffsetByCity(const City* city);
    // The map icon: the minimap, unless a march target is being picked.
    void callMapIcon(eng::Ref* sender, eng::ui::TouchEventType type);
    // The guide overlay of the current step code, or the step skipped; writes "isChatClose" each time.
    void freshClipGuide();
    int guideRefreshes = 0;
    // Called by the overlay (and by the guide itself) with a button tagged with the overlay's number.
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Submits the current step (a skip).
    void initTimerOnce1(float dt);
    bool freshCodeCallback(eng::VariantMap* reply);

    // ---- the guide's tables ----
    static constexpr int kGuideTag = 33;
    // What the tables read of the profile and the cache.
    struct GuideFacts {
        std::string code;
        int heroes = 0;
        bool firstHero = false;  // the hero list is not empty
        int heroStatus = 0;
        bool heroWears = false;  // armour, book, horse or weapon
        int heroFood = 0;
        int heroLoad = 0;
        int heroStamina = 0;
        bool identified = false;
        bool unidentified = false;
        int armyGroup = 0;
        int country = 0;
        int leasshipS = 0;
        int createiveS = 0;
        int capital = 0;     // the capital of the player's country; 0 none
        int manorCity = 0;   // the city of the first manor; 0 none
    };
    static GuideFacts currentGuideFacts();
    struct GuideHint {
        int number = 0;
        eng::Vec2 hole;
        std::string textKey;
        bool girl = false;
        bool onMap = false;  // on the map layer, else on the main menu
    };
    enum class GuideEntry { Nothing, Overlay, Skip, TapNow };
    struct GuideChoice {
        GuideEntry entry = GuideEntry::Nothing;
        GuideHint hint;  // Overlay: the overlay; TapNow: the number tapped
    };
    // First table: the step code and the facts give an overlay, a skip or an immediate tap.
    static GuideChoice guideChoice(const GuideFacts& facts, const eng::Size& win);
    enum class GuideAction {
        Nothing, Overlay, MenuButton, HeadButton, SwitchThenOverlay, EnterCity, CentreThenOverlay,
        RingThenOverlay, March
    };
    struct GuideFollow {
        GuideAction action = GuideAction::Nothing;
        int tag = 0;   // MenuButton / HeadButton: the button; EnterCity: the building
        int city = 0;  // EnterCity, CentreThenOverlay, RingThenOverlay
        GuideHint next;
    };
    // Second table: the overlay tapped gives what follows.
    static GuideFollow guideFollow(int overlay, const GuideFacts& facts, const eng::Size& win);
    // The end of a touch, or the same work without one: closes the ring, then opens the ring of
    // the touched city or hands the city to the waiting marching dialog; stores the offset.
    void tapEnded();

    // The city's picture (own-manor form when manor), its name and owner's flag, in the layer.
    void createCitySprite(const City& city, eng::Node* layer, bool manor);
    void createCitys();

    // Ring.
    struct RingButton {
        int tag;
        const char* normal;
        const char* pressed;
        int point;  // index into g_circleButtonPositon
    };
    // What decides which ring buttons show.
    struct RingFacts {
        bool ownManor = false;
        int armyGroupId = 0;
        int armyJob = 0;
        int country = 0;
        bool hasAccounts = false;
        bool organizeBuilt = kAutoOrganizeBuilt;
    };
    // The ring's shown buttons for the city, in adding order (the background excluded).
    static std::vector<RingButton> ringButtons(const City& city, const RingFacts& facts);
    static RingFacts currentRingFacts(const City& city);
    // The ring's twelve-value status text.
    static std::string ringText(const City& city);
    bool cityStatusCallBack(eng::VariantMap* reply);
    void callBackSelectCity2(eng::Ref* sender);
#ifdef VESK_DEV_BUILD
    void callBackOrganize(eng::Ref* sender);
    void sureOrganize(eng::Node* sender);
    bool autoOrganizeCallBack(eng::VariantMap* reply);
#endif

    // War pushes (the dispatcher has already updated the city).
    void wanStartServerCallback(int cityId);
    void warEndServerCallback(int cityId, bool ownerChanged);

    int getMode() const { return mode_; }
    eng::ext::ScrollView* getScrollView() const { return scrollView_; }
    eng::Node* getMapGroup() const { return mapGroup_; }
    eng::Node* getCitiesLayer() const { return citiesLayer_; }
    eng::Node* getRoadsLayer() const { return roadsLayer_; }
    eng::Sprite* getCitySprite(int cityId) const;
    eng::Node* getRing() const;
    bool isBurning(int cityId) const;
    bool isDragging() const { return dragged_; }
    int getTouchedPoint() const { return touchedPoint_; }

    std::string getTypeName() const override { return "WorldMap2"; }

private:
    void initTimerOnce(float dt);
    void addTopUpInfo();
    void openRing(const CityPtr& city);
    void addFire(eng::Node* citySprite);

    int mode_ = 0;
    eng::Sprite* mapGroup_ = nullptr;
    eng::Sprite* roadsLayer_ = nullptr;
    eng::Sprite* citiesLayer_ = nullptr;
    eng::ext::ScrollView* scrollView_ = nullptr;  // plus the extra reference below
    bool dragged_ = false;
    int touchedPoint_ = 0;
    int statusCityId_ = 0;  // the city whose "city.status" is under way
};
