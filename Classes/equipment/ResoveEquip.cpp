/*
 * Lists the pieces that can be decomposed, tracks which are ticked and turns the ticked ones into
 * one batch request. The data cache is filtered into shown, whose order is also the order of the
 * grid's cells. Touches and the select-all button write cell tags into selection, and the
 * confirmation, the request and the reply read them back as piece ids. Only the first
 * selectionCount entries of selection count; what lies behind them is stale. A successful reply
 * takes the pieces out of the cache and rebuilds the grid, which starts with nothing selected.
 */
#include "equipment/ResoveEquip.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "equipment/PackageEquip.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr float kTickGlobalZ = 2000;
constexpr float kTickInset = 25;
constexpr float kTickY = 45;
}  // namespace

ResoveEquip::ResoveEquip() : grid(kItemGridStyles[kGridResoveEquip]) {}
ResoveEquip::~ResoveEquip() = default;

eng::Scene* ResoveEquip::scene() {
    eng::Scene* s = eng::Scene::create();
    if (ResoveEquip* page = ResoveEquip::create()) s->addChild(page);
    return s;
}

bool ResoveEquip::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/packageequip.json");
    grid.setUp(root, this, pagevieweventselector(ResoveEquip::pageViewEvent));

    selectAllButton = g_layoutChild<eng::ui::Button>(root, "btnCycle");
    selectAllButton->setTitleText(g_getText("select_all"));
    selectAllButton->setTag(kSelectAllTag);
    selectAllButton->setPosition(eng::Vec2(494, 210));
    selectAllButton->addTouchEventListener(this, toucheventselector(ResoveEquip::buttonCallBackEvent));
    resolveButton = g_layoutChild<eng::ui::Button>(root, "btnResolve");
    resolveButton->setPosition(eng::Vec2(494, 160));
    resolveButton->setTag(kResolveTag);
    resolveButton->setTitleText(g_getText("resove_batch_equip"));
    resolveButton->addTouchEventListener(this, toucheventselector(ResoveEquip::buttonCallBackEvent));
    detailArea = g_layoutChild<eng::ui::Widget>(root, "layerEquip");
    g_layoutChild<eng::ui::Widget>(root, "imgLayer")->setVisible(false);

    grid.pageIndex = 0;
    showEquip();
    if (grid.pageView->getPageCount() > 0) grid.pageView->scrollToPage(0, 0.f);
    return true;
}

void ResoveEquip::onEnter() { eng::Layer::onEnter(); }

// Two passes put quality 40 in front while keeping the cache's order within both groups. Quality
// 40 is taken even when unidentified, other qualities only when identified: an identified 20, an
// unidentified 30 and an unidentified 40 give 40, 20. Bound pieces are still in the result;
// showEquip drops them.
std::vector<EquipmentProductPtr> ResoveEquip::getDataSource() {
    const std::vector<EquipmentProductPtr>& owned = DataCacheManager::getInstance()->equipmentProductList;
    std::vector<EquipmentProductPtr> out;
    for (const EquipmentProductPtr& piece : owned)
        if (piece && piece->quality == 40) out.push_back(piece);
    for (const EquipmentProductPtr& piece : owned)
        if (piece && piece->identified && piece->quality != 40) out.push_back(piece);
    return out;
}

eng::ui::Widget* ResoveEquip::getPicWithTwoLine(const EquipmentProduct* piece, int x, int y) {
    return PackageEquip::getPicWithTwoLine(piece, x, y);
}

// The selection is emptied first because the ticks belong to cells that the rebuild replaces.
// Place k in the grid is shown[k], which selectAll relies on, so shown must not change without a
// new build.
void ResoveEquip::showEquip() {
    selectionCount = 0;
    shown.clear();
    for (const EquipmentProductPtr& piece : getDataSource())
        if (piece->bind_state < 1) shown.push_back(piece);
    grid.build(
        static_cast<int>(shown.size()),
        [&](int place, const eng::Vec2& at) { return PackageEquip::cellOf(*shown[static_cast<size_t>(place)], at); },
        this, toucheventselector(ResoveEquip::buttonCallBackEvent));
}

// The page is noted before the rebuild, so that the player can be brought back to it afterwards.
void ResoveEquip::updateMemory() {
    grid.rememberPage();
    showEquip();
}

// Cells are tagged with the piece id plus 200, so piece 37 is found under tag 237. The offset
// keeps pieces with positive ids apart from the button tags 103 and 104, which share the same
// touch handler.
eng::ui::Button* ResoveEquip::cellOf(int pieceId) const {
    for (eng::ui::Widget* page : grid.pageView->getPages())
        if (auto* cell = dynamic_cast<eng::ui::Button*>(page->getChildByTag(pieceId + kCellTagBase))) return cell;
    return nullptr;
}

// The entries are tags while cellOf takes an id, hence the subtraction. An entry whose cell is
// gone is skipped, and the count drops to zero in either case.
void ResoveEquip::clearTicks() {
    for (int i = 0; i < selectionCount; ++i)
        if (eng::ui::Button* cell = cellOf(selection[static_cast<size_t>(i)] - kCellTagBase))
            cell->removeChildByTag(kTickTag);
    selectionCount = 0;
}

void ResoveEquip::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    // The turn has already been made the page a rebuild returns to; the ticks of the page left go.
    if (type != eng::ui::PAGEVIEW_EVENT_TURNING) return;
    // Read before turned(), which may move pageIndex on to the new page. Dropping the ticks on a
    // turn keeps the selection within one page, and so within the size of the array.
    const int before = grid.pageIndex;
    if (grid.turned(type) && before >= 0) clearTicks();
}

void ResoveEquip::addTick(eng::ui::Button* cell) {
    eng::Sprite* tick = eng::Sprite::create("new/public/tick.png");
    tick->setName("tick");
    tick->setGlobalZOrder(kTickGlobalZ);
    tick->setPosition(cell->getContentSize().width - kTickInset, kTickY);
    cell->addChild(tick, 0, kTickTag);
}

void ResoveEquip::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    // Tags other than the two button tags are taken as cells, so a new button on this handler
    // needs its own case.
    switch (button->getTag()) {
    case kSelectAllTag: selectAll(); break;
    case kResolveTag: askResolve(); break;
    default: touchCell(button); break;
    }
}

// Toggles the tick and then writes the piece's details, whether the touch ticked the cell,
// unticked it or found the selection full.
void ResoveEquip::touchCell(eng::ui::Button* cell) {
    const int tag = cell->getTag();
    if (cell->getChildByTag(kTickTag)) {
        cell->removeChildByTag(kTickTag);
        auto* end = selection.begin() + selectionCount;
        auto* at = std::find(selection.begin(), end, tag);
        if (at != end) {
            // Closes the gap so the order of ticking survives: 201, 205, 209 without 205 becomes
            // 201, 209 with a count of 2.
            std::copy(at + 1, end, at);
            --selectionCount;
        }
    } else if (selectionCount < ItemGrid::kCellsPerPage) {
        // Reached only while there is room, so the index below stays inside the array; the tick
        // and the entry are added together.
        addTick(cell);
        selection[static_cast<size_t>(selectionCount++)] = tag;
    }
    // The piece is looked up by id again, since it may have left the cache after the grid was
    // built; the details are then cleared rather than left showing another piece.
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(tag - kCellTagBase);
    if (!piece) {
        eng::log("decompose: piece %d is no longer in the bag", tag - kCellTagBase);
        detailArea->removeAllChildrenWithCleanup(true);
        return;
    }
    PackageEquip::writeDetailLines(detailArea, *piece);
}

// Takes the current page only and rewrites the selection from its start, so the order becomes that
// of the grid. If a page held 8 cells, page 1 would cover places 8 to 15, cut short at the end of
// shown.
void ResoveEquip::selectAll() {
    const int page = static_cast<int>(grid.pageView->getCurPageIndex());
    eng::ui::Widget* pageWidget = page >= 0 ? grid.pageView->getPage(page) : nullptr;
    if (!pageWidget) return;
    const int n = static_cast<int>(shown.size());
    int taken = 0;
    for (int k = page * ItemGrid::kCellsPerPage; k < (page + 1) * ItemGrid::kCellsPerPage && k < n; ++k) {
        const int tag = shown[static_cast<size_t>(k)]->id + kCellTagBase;
        auto* cell = dynamic_cast<eng::ui::Button*>(pageWidget->getChildByTag(tag));
        if (!cell) break;
        // A cell ticked earlier keeps its one tick; a second would stay behind when touchCell
        // removes one.
        if (!cell->getChildByTag(kTickTag)) addTick(cell);
        selection[static_cast<size_t>(taken++)] = tag;
    }
    selectionCount = taken;
}

// Tags 237 and 241 give "37,41"; an empty selection gives an empty text.
std::string ResoveEquip::selectedIdsText() const {
    std::string text;
    for (int i = 0; i < selectionCount; ++i) {
        if (i) text += ",";
        text += std::to_string(selection[static_cast<size_t>(i)] - kCellTagBase);
    }
    return text;
}

void ResoveEquip::askResolve() {
    if (selectionCount == 0) {
        g_addPopBox(g_getText("public_pls_select_eq"), true);
        return;
    }
    // A single piece of quality 40 is enough for the stronger warning. Nothing is sent here: the
    // request leaves from resolveEquip once the box calls it.
    bool best = false;
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (int i = 0; i < selectionCount; ++i) {
        EquipmentProductPtr piece = cache->getEquipmentPById(selection[static_cast<size_t>(i)] - kCellTagBase);
        if (piece && piece->quality == 40) best = true;
    }
    g_addWarnBox(g_formatString(g_getText(best ? "sure_resove_equips_gold" : "sure_resove_equips"), {selectionCount}),
                 this, callfuncN_selector(ResoveEquip::resolveEquip), 0);
}

void ResoveEquip::resolveEquip(eng::Node*) {
    eng::VariantMap params;
    params["ep_ids"] = selectedIdsText();
    MyListener::getInstance()->sendExtensionMessage("equipment_product.decompose_batch", &params, this,
                                                    reply_selector(ResoveEquip::decomposeCallBack), true);
}

bool ResoveEquip::decomposeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.decompose_batch");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    const int metal = eng::vInt(*params, "metal_sum");
    DataCacheManager* cache = DataCacheManager::getInstance();
    // A gain of 0 leaves the stack of prop 410 alone, but the pop-up still reports it.
    if (metal > 0) cache->buyProperty(kMetalProp, metal);
    g_addPopBox(g_formatString(g_getText("decompose_success"), {metal}), true);
    // Must run before updateMemory, which resets selectionCount and would leave nothing to remove.
    for (int i = 0; i < selectionCount; ++i)
        cache->removeFromEquipmentProducts(selection[static_cast<size_t>(i)] - kCellTagBase, true);
    updateMemory();
    return true;
}
