#pragma once
// The map outside the selected city (tag 104): a scrolling picture under a 25 x 25 isometric grid
// with the city's gates and, as buttons, the heroes that stand outside with their soldiers. The
// server sends the unit list once ("city.sw_list_out") and keeps it current with "city.action".
#include <string>
#include <vector>

#include "battle/ArenaBaseLayer.h"
#include "battle/CityBaseLayer.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ExtScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

// The cell (column, row) under a point of the map node: the column rounded half away from zero,
// the row truncated toward zero. Either may fall outside the grid.
eng::Vec2 g_cityOutCellAt(const TagBattleField& field, const eng::Vec2& mapPoint);

class CityOutLayer : public eng::Layer, public ArenaBaseLayer, public CityBaseLayer {
public:
    static constexpr int kToCityTag = 100;
    static constexpr int kToWorldTag = 101;
    static constexpr int kMenuTag = 107;
    static constexpr int kGuideTag = 113;
    // Menu buttons.
    static constexpr int kMoveTag = 103;
    static constexpr int kViewTag = 104;
    static constexpr int kDismissTag = 105;
    static constexpr int kPersonTag = 106;
    static constexpr int kArmyHouseTag = 108;
    static constexpr int kExchangeTag = 109;
    static constexpr int kSupplyTag = 110;
    static constexpr int kMenuFrameTag = 102;
    static constexpr int kMenuInfoTag = 111;
    static constexpr int kDialogZOrder = 1000;
    static constexpr float kDragStep = 5;

    ENG_CREATE_FUNC(CityOutLayer)
    ~CityOutLayer() override;
    bool init() override;
    void onEnter() override;
    // The scene of the city outside g_currentSelectedCity: this layer (tag 104), the top overlay
    // (120) and the main menu (106).
    static eng::Scene* createScene();
    // The 25 x 25 grid of the map outside a city.
    static TagBattleField outsideGrid();
    static eng::Scene* scene() { return createScene(); }

    void initTimerOnce(float dt);
    bool heroListServerCallback(eng::VariantMap* reply);
    // One unit from the fields of a unit record; false (logged) when the record is unusable.
    bool addUnit(const std::vector<std::string>& fields);
    // The "city.action" push; true when it was one.
    bool cityActionServerCallback(eng::VariantMap* reply);
    bool moveActionServerCallback(eng::VariantMap* reply);
    Unit* getUnitById(int id);
    // nullptr for a cell without a stack or with an empty one.
    Unit* getTopUnitByPosition(int cell);
    eng::Sprite* getSelectedAnimation();
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void unitSelected(eng::Ref* sender, eng::ui::TouchEventType type);
    // The unit menu (flag true) or the ground menu (false) at the kept touch point; the point
    // argument does not move it.
    void popupMenu(const eng::Vec2& point, bool forUnit);
    bool citySwInfoCallBack(eng::VariantMap* reply);
    // Sends the selected unit's dismissal; also the confirmation box's callback.
    void executeDismiss(eng::Node* unused);
    bool soilderDismissServerCallback(eng::VariantMap* reply);
    void btnSkillCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The menu's info label, or nullptr with no menu open.
    eng::ui::Text* menuInfoLabel() const;

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    eng::Sprite* mapNode = nullptr;
    eng::ext::ScrollView* scrollView = nullptr;
    bool isDragging = false;
    bool isMoving = false;
    eng::Sprite* selectedMarker = nullptr;
    Unit* selectedUnit = nullptr;  // owned by its stack
    int movingUnitId = 0;          // the unit move mode was started for; 0 outside it
    eng::Layer* menuLayer = nullptr;
    eng::Vec2 touchPoint;
    eng::Vec2 touchedCell;
    int cityId = 0;  // the city this layer was opened for; the one "city.quit_city" names

    std::string getTypeName() const override { return "CityOutLayer"; }

private:
    void clearSelectionIf(const Unit* unit);
    // Hides the marker and lets taps select and open menus again.
    void endMoveMode();
    void removeUnit(Unit* unit);
    void closeMenu();
    bool isOwn(const Unit* unit) const;
    // Adds a dialog to the main menu above the map and its menus.
    void openOnMainMenu(eng::Node* dialog);
};
