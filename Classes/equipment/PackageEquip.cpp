/*
 * Shows the player's equipment in a paged grid, with the selected piece's details and a button to
 * bind or unbind it. Each cell's tag is a place in shown_, so the list and the cells must be
 * renewed together, which showEquip does. A touch selects a cell and fills the detail area.
 * Binding goes through a warning box, a request and a reply that updates the cached piece and
 * rebuilds the grid on the same page.
 */
#include "equipment/PackageEquip.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/EquipmentProductButton.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

// Eight ninths: a picture 90 wide is drawn 80 wide.
constexpr float kIconScale = 0.8888889f;
constexpr float kDetailFontSize = 20;

// "name value" parts of the totals above 0, joined by two spaces.
std::string totalsLine(std::initializer_list<std::pair<const char*, int>> totals) {
    // With totals of 12, 0 and 5 the line holds the first and third parts with two spaces between.
    // With no total above 0 it stays empty, which writeDetailLines uses to place its lines.
    std::string line;
    for (const auto& [key, total] : totals) {
        if (total <= 0) continue;
        if (!line.empty()) line += "  ";
        line += g_getText(key) + std::to_string(total);
    }
    return line;
}

}  // namespace

PackageEquip::PackageEquip() : grid(kItemGridStyles[kGridPackageEquip]) {}
PackageEquip::~PackageEquip() = default;


bool PackageEquip::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/packageequip.json");
    // Must precede showEquip at the end, because the grid builds nothing until it has its page
    // view.
    grid.setUp(root, this, pagevieweventselector(PackageEquip::pageViewEvent));

    bindButton = g_layoutChild<eng::ui::Button>(root, "btnCycle");
    bindButton->setTag(kBindTag);
    bindButton->addTouchEventListener(this, toucheventselector(PackageEquip::buttonCallBackEvent));
    resolveButton = g_layoutChild<eng::ui::Button>(root, "btnResolve");
    resolveButton->setTag(kResolveTag);
    resolveButton->addTouchEventListener(this, toucheventselector(PackageEquip::buttonCallBackEvent));
    resolveButton->setVisible(false);
    detailArea = g_layoutChild<eng::ui::Widget>(root, "layerEquip");
    g_layoutChild<eng::ui::Widget>(root, "imgLayer")->setVisible(false);

    grid.pageIndex = 0;
    showEquip();
    return true;
}

void PackageEquip::onEnter() { eng::Layer::onEnter(); }

// Makes a piece's icon with its quality frame, bind mark and strengthen level as children. The
// piece must not be null. The icon is returned without a parent; for this page's cells,
// ItemGrid::build adds it.
eng::ui::Widget* PackageEquip::getPicWithTwoLine(const EquipmentProduct* piece, int x, int y) {
    auto* icon = eng::ui::ImageView::create("new/pic/equipment/" + std::to_string(piece->equipment_id) + ".png");
    icon->setName("icon");
    icon->setAnchorPoint(eng::Vec2(0, 0));
    icon->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
    icon->setScale(kIconScale);
    // This is the size before scaling. The scale of the icon applies to its children too, so they
    // are placed in unscaled units.
    const eng::Size size = icon->getContentSize();
    if (piece->quality != 0) {
        // The quality picks the picture: 3 loads smallFrame3.png, and 0 has no frame.
        eng::Sprite* frame = eng::Sprite::create("new/public/smallFrame" + std::to_string(piece->quality) + ".png");
        frame->setName("qualityFrame");
        frame->setPosition(size.width / 2 - 2, size.height / 2 - 1);
        icon->addChild(frame);
    }
    // State 1 and state -1 each have their own mark; other states, such as 0, show none.
    const char* mark = piece->bind_state == 1 ? "new/public/ep_bind.png"
                       : piece->bind_state == -1 ? "new/public/send_word.png" : nullptr;
    if (mark) {
        eng::Sprite* bind = eng::Sprite::create(mark);
        bind->setName("bindMark");
        bind->setAnchorPoint(eng::Vec2(0, 1));
        bind->setPosition(0, size.height);
        icon->addChild(bind);
    }
    if (piece->strengthen_level != 0) {
        auto* level = eng::ui::Text::create(EquipmentProductButton::strengthenText(piece->strengthen_level), "", 22);
        level->setName("strengthenLevel");
        level->setAnchorPoint(eng::Vec2(1, 1));
        level->setPosition(eng::Vec2(size.width, size.height));
        icon->addChild(level);
    }
    return icon;
}

// The count stays 0 because this grid's style has no count labels.
ItemGrid::Cell PackageEquip::cellOf(const EquipmentProduct& piece, const eng::Vec2& at) {
    return ItemGrid::Cell{piece.id, getPicWithTwoLine(&piece, static_cast<int>(at.x), static_cast<int>(at.y)),
                          piece.getName(), 0};
}

void PackageEquip::showEquip() {
    // Taken afresh on every build, so a place read from a cell's tag points at the piece that cell
    // shows.
    shown_ = DataCacheManager::getInstance()->equipmentProductList;
    grid.build(
        static_cast<int>(shown_.size()),
        [&](int place, const eng::Vec2& at) { return cellOf(*shown_[static_cast<size_t>(place)], at); },
        this, toucheventselector(PackageEquip::buttonCallBackEvent));
}

// The page must be remembered before the rebuild, since grid.build scrolls to the remembered
// index.
void PackageEquip::updateMemory() {
    grid.rememberPage();
    showEquip();
}

void PackageEquip::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    // A turn that clears the selection also empties the details, so they don't describe a piece
    // that is no longer selected.
    if (grid.turned(type)) detailArea->removeAllChildrenWithCleanup(true);
}

// Returns exactly four lines, some possibly empty; writeDetailLines depends on that number. A kind
// missing from the catalogue is logged and shown as level 0 with no type name, and the piece's own
// totals still appear.
std::vector<std::string> PackageEquip::detailLines(const EquipmentProduct& piece) {
    EquipmentPtr kind = piece.getEquipment();
    if (!kind) eng::log("bag: equipment %d is not in the catalogue", piece.equipment_id);
    const std::string first =
        g_formatString("%s%d  %s%s", {g_getText("equip_lvl_demand"), kind ? kind->level_demand : 0,
                                       g_getText("equip_type"), kind ? kind->getTypeName() : std::string()});
    return {first,
            totalsLine({{"equip_kungfu", piece.getKungfuTotal()},
                        {"equip_tough", piece.getToughTotal()},
                        {"equip_intell", piece.getIntellTotal()},
                        {"equip_leadership", piece.getLeadershipTotal()}}),
            totalsLine({{"equip_infantry_trend", piece.getInfantryTrendTotal()},
                        {"equip_horse_trend", piece.getHorseTrendTotal()}}),
            totalsLine({{"equip_engineer_trend", piece.getEngineerTrendTotal()},
                        {"equip_politic_trend", piece.getPoliticTrendTotal()}})};
}

void PackageEquip::showPiece(const EquipmentProduct& piece) {
    detailArea->removeAllChildrenWithCleanup(true);
    // The button offers the opposite of the current state: 1 can be unbound and 0 bound. Any other
    // state, such as -1, can't be changed here, so the button is hidden.
    if (piece.bind_state == 1 || piece.bind_state == 0) {
        bindButton->setVisible(true);
        bindButton->setTitleText(g_getText(piece.bind_state == 1 ? "cancel_bind" : "equip_bind"));
        bindButton->setTitleFontSize(20);
    } else {
        bindButton->setVisible(false);
    }
    writeDetailLines(detailArea, piece);
}

// Empties the area first, so a repeated call replaces the lines. The y table has four entries, so
// a fifth line in detailLines would need a fifth position here.
void PackageEquip::writeDetailLines(eng::ui::Widget* area, const EquipmentProduct& piece) {
    area->removeAllChildrenWithCleanup(true);
    const std::vector<std::string> lines = detailLines(piece);
    // Without the third line the fourth moves up into its place.
    const float y[4] = {80, 55, 30, lines[2].empty() ? 30.f : 5.f};
    // Empty lines get a label too, so the names run from detailLine1 to detailLine4 whatever the
    // piece has.
    for (size_t i = 0; i < lines.size(); ++i) {
        auto* label = eng::ui::Text::create(lines[i], "", kDetailFontSize);
        label->setName("detailLine" + std::to_string(i + 1));
        label->setAnchorPoint(eng::Vec2(0, 0));
        label->setPosition(eng::Vec2(10, y[i]));
        area->addChild(label, 1000);
    }
}

// Serves both the buttons and the cells. The buttons are told apart by pointer before any tag is
// read, because a cell's tag is a place in the list and not a button code.
void PackageEquip::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    if (sender == resolveButton) return;
    if (sender == bindButton) {
        eng::ui::Button* cell = grid.selected();
        // No selection becomes -1 and fails the range test below, so both cases ask the player to
        // choose a piece.
        const int place = cell ? cell->getTag() : -1;
        if (place < 0 || place >= static_cast<int>(shown_.size())) {
            g_addPopBox(g_getText("public_pls_select_eq"), true);
            return;
        }
        const EquipmentProduct& piece = *shown_[static_cast<size_t>(place)];
        // The id is kept, not the place, because the answer and the reply come later, when the
        // list may have changed.
        confirmedPieceId_ = piece.id;
        if (piece.bind_state == 1)
            g_addWarnBox(g_formatString(g_getText("sure_cancel_bind"), {piece.getName()}), this,
                         callfuncN_selector(PackageEquip::cancelBindEquip), 0);
        else
            g_addWarnBox(g_formatString(g_getText("sure_cycle"), {piece.getName()}), this,
                         callfuncN_selector(PackageEquip::cycleEquip), 0);
        return;
    }
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (!cell) return;
    const int place = cell->getTag();
    if (place < 0 || place >= static_cast<int>(shown_.size())) {
        eng::log("bag: no piece at place %d", place);
        return;
    }
    // Selecting here is what lets the bind button find the piece afterwards.
    grid.select(cell);
    showPiece(*shown_[static_cast<size_t>(place)]);
}

// Sends the piece confirmed in the warning box. The id's key is a parameter because the two
// commands name it differently.
void PackageEquip::sendBind(const std::string& cmd, const char* idKey, SEL_ReplyHandler handler) {
    eng::VariantMap params;
    params[idKey] = confirmedPieceId_;
    params["host_id"] = g_serverSerial;
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void PackageEquip::cycleEquip(eng::Node*) {
    sendBind("equipment_product.bind", "ep_id", reply_selector(PackageEquip::bindCallBack));
}

void PackageEquip::cancelBindEquip(eng::Node*) {
    sendBind("equipment_product.unbind", "original_ep_id", reply_selector(PackageEquip::unBindCallBack));
}

// Common end of both requests. False means that replyParams found nothing for cmd; a reply that
// showReplyMessage handles leaves the piece unchanged.
bool PackageEquip::bindReply(eng::VariantMap* reply, const std::string& cmd, const char* successKey, int newState) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, cmd);
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText(successKey), true);
    // Looked up by id, as the piece may have left the bag since the request. The new state must be
    // set before updateMemory, which draws the bind marks from it.
    if (EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(confirmedPieceId_))
        piece->bind_state = newState;
    else
        eng::log("%s: piece %d is no longer in the bag", cmd.c_str(), confirmedPieceId_);
    // The rebuild also clears the selection, so another bind needs a new touch on a cell.
    updateMemory();
    return true;
}

bool PackageEquip::bindCallBack(eng::VariantMap* reply) {
    // The last argument is the state stored on success: 1 here, 0 for unbinding, the same values
    // that showPiece and the bind mark test.
    return bindReply(reply, "equipment_product.bind", "bind_success", 1);
}

bool PackageEquip::unBindCallBack(eng::VariantMap* reply) {
    return bindReply(reply, "equipment_product.unbind", "unbind_success", 0);
}
