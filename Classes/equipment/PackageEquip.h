#pragma once
// The equipment page, tab 2 of the bag window: the player's pieces that no hero wears in the item
// grid, the level demand, type and attributes of the selected piece, and its bind button, which
// binds or unbinds it after a confirmation ("equipment_product.bind" / ".unbind").
#include <string>

#include "core/PlayerRecords.h"
#include "core/ReplyHandler.h"
#include "equipment/ItemGrid.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Layout.h"

class PackageEquip : public eng::Layer {
public:
    static constexpr int kBindTag = 10003;
    static constexpr int kResolveTag = 10002;

    ENG_CREATE_FUNC(PackageEquip)
    ~PackageEquip() override;
    void onEnter() override;
    bool init() override;

    // Builds every page from the cache, keeping pageIndex.
    void showEquip();
    // One piece's icon with its quality frame, bind mark and strengthen level; not added anywhere.
    static eng::ui::Widget* getPicWithTwoLine(const EquipmentProduct* piece, int x, int y);
    // A piece's cell in the grid: its id, its icon at the icon point and its name.
    static ItemGrid::Cell cellOf(const EquipmentProduct& piece, const eng::Vec2& iconAt);

    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void cycleEquip(eng::Node* sender);
    void cancelBindEquip(eng::Node* sender);
    bool bindCallBack(eng::VariantMap* reply);
    bool unBindCallBack(eng::VariantMap* reply);
    // Remembers the page on view and builds again.
    void updateMemory();

    // The four detail lines of a piece, in order (empty lines included).
    static std::vector<std::string> detailLines(const EquipmentProduct& piece);
    // Empties area and writes the four detail lines into it.
    static void writeDetailLines(eng::ui::Widget* area, const EquipmentProduct& piece);

    ItemGrid grid;
    eng::ui::Button* bindButton = nullptr;
    eng::ui::Button* resolveButton = nullptr;
    eng::ui::Widget* detailArea = nullptr;

    std::string getTypeName() const override { return "PackageEquip"; }

protected:
    PackageEquip();

private:
    void showPiece(const EquipmentProduct& piece);
    void sendBind(const std::string& cmd, const char* idKey, SEL_ReplyHandler handler);
    bool bindReply(eng::VariantMap* reply, const std::string& cmd, const char* successKey, int newState);

    // The pieces as the pages show them, by place.
    std::vector<EquipmentProductPtr> shown_;
    // The piece the player confirmed for binding or unbinding.
    int confirmedPieceId_ = 0;
};
