#pragma once
// The page of the decomposition window: the pieces that may be decomposed (quality 40 first, then
// the identified others, never a bound one) in the item grid. The player ticks cells of the shown
// page (or all of them), reads the last touched piece's details, and after a confirmation sends
// "equipment_product.decompose_batch"; the metal gained goes onto the stack of prop 410.
#include <array>
#include <string>
#include <vector>

#include "core/PlayerRecords.h"
#include "core/ReplyHandler.h"
#include "equipment/ItemGrid.h"
#include "platform/engine/Scene.h"

class ResoveEquip : public eng::Layer {
public:
    static constexpr int kPageLabelTag = 102;
    static constexpr int kSelectAllTag = 103;
    static constexpr int kResolveTag = 104;
    static constexpr int kTickTag = 105;
    static constexpr int kCellTagBase = 200;
    static constexpr int kMetalProp = 410;

    ENG_CREATE_FUNC(ResoveEquip)
    static eng::Scene* scene();
    ~ResoveEquip() override;
    void onEnter() override;
    bool init() override;

    static std::vector<EquipmentProductPtr> getDataSource();
    void showEquip();
    static eng::ui::Widget* getPicWithTwoLine(const EquipmentProduct* piece, int x, int y);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void resolveEquip(eng::Node* sender);
    bool decomposeCallBack(eng::VariantMap* reply);
    void updateMemory();

    // The "ep_ids" text of the selection, in the order of ticking.
    std::string selectedIdsText() const;
    // The cell of a piece on the pages, nullptr when it is not there.
    eng::ui::Button* cellOf(int pieceId) const;

    ItemGrid grid;
    eng::ui::Button* resolveButton = nullptr;
    eng::ui::Button* selectAllButton = nullptr;
    eng::ui::Widget* detailArea = nullptr;
    std::vector<EquipmentProductPtr> shown;
    std::array<int, ItemGrid::kCellsPerPage> selection{};
    int selectionCount = 0;

    std::string getTypeName() const override { return "ResoveEquip"; }

protected:
    ResoveEquip();

private:
    void touchCell(eng::ui::Button* cell);
    void selectAll();
    void askResolve();
    void clearTicks();
    static void addTick(eng::ui::Button* cell);
};
