/*
 * Shows the equipment kept in storage as pages of cells, takes pieces back or unbinds them, and
 * adds cells by purchase or by rent. The storage reply fills records and the cell counts;
 * showEquip rebuilds every page from them, so handlers change that data first and redraw
 * afterwards. An action runs from a touched button through a question box to a request, and its
 * reply updates the data. A cell's tag is its piece's id, which is how a selection leads back to a
 * record. The storecycle functions hold the counting, price and parsing rules apart from the
 * widgets.
 */
#include "player/StoreCycle.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>

#include "platform/base/Log.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/RecordFields.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "equipment/PackageEquip.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

namespace storecycle {

// Rented cells count until the second before the limit: with limit 1000 they still count at 999
// and fall back to the initial number at 1000. A limit of 0 means there is no term to run out. The
// subtraction is done in long long so that it cannot overflow.
int countedCells(const Cells& c, int serverNow) {
    if (c.timeLimit != 0 && static_cast<long long>(c.timeLimit) - 1 < serverNow) return c.initialCellCount;
    return c.cellCount;
}

// Below the limit one place more than the cells is shown, and that extra one is the lock. At the
// limit there is no lock, and the places equal the limit.
int placesShown(int cellCount, bool rentMode) {
    const int max = rentMode ? kMaxCellsRenting : kMaxCells;
    // A count past the limit (a hostile reply) shows the limit: every cell is a node.
    if (cellCount > max) eng::log("store cells %d: only %d shown", cellCount, max);
    return cellCount < max ? cellCount + 1 : max;
}

// Rounds up: exactly one page's worth of places gives 1, one place more gives 2. Zero is caught
// first, as (0 - 1) / n + 1 would give a page for nothing.
int pageCount(int places) { return places <= 0 ? 0 : (places - 1) / kCellsPerPage + 1; }

// All pages before the last are full and the last takes the remainder. When the places divide
// evenly the remainder is 0, but that page number lies past pageCount and is not asked for.
int placesOnPage(int places, int page) {
    return page < places / kCellsPerPage ? kCellsPerPage : places % kCellsPerPage;
}

// Must use the same limit as placesShown: the last place is a lock only when that function added
// one.
bool isLockPlace(int k, int places, int cellCount, bool rentMode) {
    const int max = rentMode ? kMaxCellsRenting : kMaxCells;
    return cellCount < max && k == places - 1;
}

int cellPrice(int baseCellPrice, int cellCount) {
    // A count far from the grid's range (a server's) would make the factor negative: a credit.
    const long long factor = 26 - std::llabs(static_cast<long long>(cellCount) - 29);
    const long long price = factor * baseCellPrice;
    // Zero is the floor, for a negative base price too, and a product beyond the int range is held
    // at INT_MAX.
    return price <= 0 ? 0 : static_cast<int>(std::min<long long>(price, INT_MAX));
}

// The three keys stand for no rent at all, a rent that has run out and one still running.
const char* rentStateKey(int timeLimit, int serverNow) {
    if (timeLimit == 0) return "lbnNowTip1";
    return timeLimit < serverNow ? "lbnNowTip2" : "lbnNowTip3";
}

// Lists the totals that can be chosen, not the cells to add: from one more than now up to the
// limit. At the limit the limit itself is offered, so the chooser is not left empty and the rent
// can still be renewed.
std::vector<int> offeredCounts(int cellCount) {
    if (cellCount >= kMaxCells) return {kMaxCells};
    std::vector<int> counts;
    for (int n = cellCount + 1; n <= kMaxCells; ++n) counts.push_back(n);
    return counts;
}

// Accepts an optional minus and then digits only: "-12" passes, while "", "-", "+3" and "1.5" do
// not.
bool isIntegerField(std::string_view v) {
    size_t at = (!v.empty() && v[0] == '-') ? 1 : 0;
    if (at >= v.size()) return false;
    for (; at < v.size(); ++at)
        if (v[at] < '0' || v[at] > '9') return false;
    return true;
}

// Reads the first 14 fields and ignores any after them. Every field is checked before the first is
// converted, so a caller gets a whole piece or none.
std::optional<StoredPiece> readStoredPiece(std::string_view text) {
    RecordFields f(text, ',');
    if (f.size() < 14) {
        // The view need not end in a zero byte, so its length goes along with the pointer.
        eng::log("storage: stored piece record too short: %.*s", static_cast<int>(text.size()), text.data());
        return std::nullopt;
    }
    for (size_t i = 0; i < 14; ++i) {
        if (!isIntegerField(f.text(i))) {
            eng::log("storage: stored piece field %zu is not a number: %.*s", i, static_cast<int>(text.size()),
                     text.data());
            return std::nullopt;
        }
    }
    StoredPiece p;
    // The order of these pointers is the order of the fields in the record. Swapping two would put
    // values into the wrong attributes without an error.
    int* out[] = {&p.id,        &p.equipmentId,   &p.quality,    &p.leadership,    &p.kungfu,
                  &p.tough,     &p.intell,        &p.infantryTrend, &p.horseTrend, &p.engineerTrend,
                  &p.politicTrend, &p.strengthenLevel, &p.bindState, &p.originalId};
    for (size_t i = 0; i < 14; ++i) *out[i] = f.integer(i);
    return p;
}

}  // namespace storecycle

namespace {

// A list element that is no map counts as unreadable, just like a record that does not parse.
std::optional<storecycle::StoredPiece> pieceOf(const eng::Variant& record) {
    if (record.getType() != eng::Variant::Type::MAP) return std::nullopt;
    return storecycle::readStoredPiece(eng::vString(record.asMap(), "epStr"));
}

// Makes a short-lived equipment piece so that the name and detail code for owned pieces can be
// used on stored ones. Its id is the storage's; originalId is not carried over.
EquipmentProduct ownedFormOf(const storecycle::StoredPiece& s) {
    EquipmentProduct p(s.id, s.equipmentId);
    p.quality = s.quality;
    p.leadership = s.leadership;
    p.kungfu = s.kungfu;
    p.tough = s.tough;
    p.intell = s.intell;
    p.infantry_trend = s.infantryTrend;
    p.horse_trend = s.horseTrend;
    p.engineer_trend = s.engineerTrend;
    p.politic_trend = s.politicTrend;
    p.strengthen_level = s.strengthenLevel;
    p.bind_state = s.bindState;
    return p;
}

// Looks the kind up through a probe piece with id 0. An empty result means the catalogue has no
// such kind, and showEquip leaves the piece out on that.
std::string catalogueName(int equipmentId) {
    EquipmentProduct probe(0, equipmentId);
    EquipmentPtr kind = probe.getEquipment();
    return kind ? kind->name : std::string();
}

}  // namespace

StoreCycle* StoreCycle::create() { return g_createScreen<StoreCycle>(); }

StoreCycle::~StoreCycle() = default;

void StoreCycle::onEnter() { eng::Layer::onEnter(); }

bool StoreCycle::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/packageequip.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    g_layoutChild<eng::ui::Widget>(tempLayer, "txtContent")->setVisible(false);
    eng::ui::Widget* placeholder = g_layoutChild<eng::ui::Widget>(tempLayer, "pagetView1");
    unbindButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnCycle");
    takeButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnResolve");
    detailPanel = g_layoutChild<eng::ui::Widget>(tempLayer, "layerEquip");
    rentPanel = g_layoutChild<eng::ui::Widget>(tempLayer, "imgLayer");

    // The page view is made in code and takes its size and place from the layout's placeholder,
    // which is then only hidden.
    pageView = eng::ui::PageView::create();
    pageView->setName("storePages");
    pageView->setAutoScrollStopEpsilon(0.5f);
    pageView->setDirection(eng::ui::PageView::Direction::HORIZONTAL);
    pageView->setContentSize(placeholder->getContentSize());
    pageView->setPosition(placeholder->getPosition() + eng::Vec2(16, 15));
    tempLayer->addChild(pageView, 30);
    pageView->addEventListenerPageView(this, pagevieweventselector(StoreCycle::pageViewEvent));
    placeholder->setVisible(false);

    unbindButton->setTitleText(g_getText("unbundling"));
    unbindButton->setTitleFontSize(24);
    // Take and unbind share one handler with the lock and the rent panel's confirm and cancel
    // buttons, so the tag is what tells them apart.
    unbindButton->setTag(kUnbindTag);
    unbindButton->addTouchEventListener(this, toucheventselector(StoreCycle::buttonCallBackEvent));
    takeButton->setTitleText(g_getText("receive"));
    takeButton->setTitleFontSize(24);
    takeButton->setTag(kTakeTag);
    takeButton->addTouchEventListener(this, toucheventselector(StoreCycle::buttonCallBackEvent));

    // Asked for after the widgets are in place, since the reply fills the page view made above.
    MyListener::getInstance()->sendExtensionMessage("equipment_product.recycle_equipment", nullptr, this,
                                                    reply_selector(StoreCycle::cycleEPallBack), true);
    rentPanel->setVisible(false);
    // Over the page view, which would otherwise take the panel's touches.
    rentPanel->setLocalZOrder(40);
    return true;
}

void StoreCycle::applyRentalExpiry() {
    // Lowers cellCount itself, so repeating the call changes nothing more. It is run again before
    // the count is used, because a rent can run out while the window is open.
    cellCount = storecycle::countedCells({cellCount, initialCellCount, timeLimit}, g_serverTime_sec);
}

// Returns false only when the reply is not for this command. A reply that brought a message counts
// as handled and leaves the data as it was.
bool StoreCycle::cycleEPallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.recycle_equipment");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    // A reply without the field keeps the price known so far.
    if (eng::vfind(*params, "baseCellPrice")) baseCellPrice = eng::vInt(*params, "baseCellPrice");
    cellCount = eng::vInt(*params, "cell_no");
    records = eng::vList(*params, "sfsa");
    rentMode = eng::vBool(*params, "if_pro");
    if (rentMode) {
        // Fetches the panel's widgets, which showImgLayer and the rent replies use without
        // checking them.
        wireRentPanel();
        rentType = eng::vInt(*params, "type");
        // Keeps the count as sent. cellCount may drop when the rent runs out, but the panel's
        // state text and the price query still need the rented number.
        rentedCellCount = eng::vInt(*params, "cell_no");
        timeLimit = eng::vInt(*params, "time_limit");
        discount = eng::vInt(*params, "discount");
        initialCellCount = eng::vfind(*params, "ini_cell_no") ? eng::vInt(*params, "ini_cell_no") : 4;
        applyRentalExpiry();
    }
    showEquip();
    // Set after the first build so that the next turn to any page from 0 up differs from it and is
    // not ignored.
    pageIndex = -1;
    return true;
}

// The piece exists only for the duration of the call and serves to describe the picture; id 0
// marks it as no owned one.
eng::ui::Widget* StoreCycle::getPicWithTwoLine(int equipmentId, int quality, int level, bool bound, int x, int y) {
    EquipmentProduct piece(0, equipmentId);
    piece.quality = quality;
    piece.strengthen_level = level;
    piece.bind_state = bound ? 1 : 0;
    return PackageEquip::getPicWithTwoLine(&piece, x, y);
}

// The records stay in the form received and are parsed anew at each search. Unreadable ones are
// passed over, and the first match is returned as a copy.
std::optional<storecycle::StoredPiece> StoreCycle::getEpVvById(int pieceId) const {
    for (const eng::Variant& r : records)
        if (auto p = pieceOf(r); p && p->id == pieceId) return p;
    return std::nullopt;
}

void StoreCycle::eraseEpVvById(int pieceId) {
    for (auto it = records.begin(); it != records.end(); ++it)
        if (auto p = pieceOf(*it); p && p->id == pieceId) {
            // Erasing invalidates the iterator, so the function must leave the loop at once.
            records.erase(it);
            return;
        }
}

void StoreCycle::writePageLabel() {
    // The label is replaced rather than changed, and is found by its tag. Without this each call
    // would lay another text over the last.
    tempLayer->removeChildByTag(kPageLabelTag);
    const int pages = static_cast<int>(pageView->getPageCount());
    const long cur = pageView->getCurPageIndex();
    // Without pages the text is "0/0". A negative index, when the view has no current page yet, is
    // shown as the first page; index 2 of 5 pages reads "3/5".
    const std::string text = pages == 0 ? g_formatString("%d/%d", {0, 0})
                             : cur < 0  ? g_formatString("%d/%d", {1, pages})
                                        : g_formatString("%ld/%ld", {cur + 1, static_cast<long>(pages)});
    auto* label = eng::ui::Text::create(text, "", 20);
    label->setName("pageLabel");
    label->setTextColor(eng::Color4B(255, 255, 0, 255));
    label->setPosition(eng::Vec2(tempLayer->getContentSize().width / 2, 258));
    tempLayer->addChild(label, 30, kPageLabelTag);
}

// Rebuilds everything from records and cellCount. The selected cell goes with the old pages, so
// the selection is dropped as well and callers that need it must use it beforehand.
void StoreCycle::showEquip() {
    tempLayer->removeChildByTag(kPageLabelTag);
    pageView->removeAllPages();
    selectedCell.reset();
    applyRentalExpiry();
    const int places = storecycle::placesShown(cellCount, rentMode);
    // The pieces the cells show, in their order; one the catalogue lacks is left out.
    std::vector<storecycle::StoredPiece> shown;
    for (const eng::Variant& r : records) {
        auto p = pieceOf(r);
        if (!p) continue;
        if (catalogueName(p->equipmentId).empty()) {
            eng::log("storage: equipment %d is not in the catalogue; piece %d left out", p->equipmentId, p->id);
            continue;
        }
        // Pieces left out take no place: the next one moves up, so positions here do not match
        // positions in records.
        shown.push_back(*p);
    }
    const int pages = storecycle::pageCount(places);
    for (int i = 0; i < pages; ++i) {
        auto* page = eng::ui::Layout::create();
        page->setContentSize(pageView->getContentSize());
        page->setTag(kPageTagBase + i);
        const int n = storecycle::placesOnPage(places, i);
        for (int j = 0; j < n; ++j) {
            // Numbers the place across all pages, which is what the lock test and the list of
            // shown pieces go by.
            const int k = i * storecycle::kCellsPerPage + j;
            // Four columns of 112 points and rows of 152 downwards: j = 5 is column 1 of row 1, at
            // x 113 and y 152.
            const float x = static_cast<float>((j % 4) * 112 + 1);
            const float y = static_cast<float>(304 - ((j % 12) / 4) * 152);
            auto* cell = eng::ui::Button::create("new/package/propBox1.png", "new/package/propBox2.png");
            cell->setName("cell" + std::to_string(k));
            cell->setAnchorPoint(eng::Vec2(0, 0));
            cell->setPosition(eng::Vec2(x, y));
            page->addChild(cell, 20);
            if (storecycle::isLockPlace(k, places, cellCount, rentMode)) {
                auto* lock = eng::ui::Button::create("new/package/suo.png", "new/package/suo2.png");
                lock->setName("lockCell");
                lock->setAnchorPoint(eng::Vec2(0, 0));
                lock->setPosition(eng::Vec2(x + 16, y + 36));
                lock->setTag(kLockTag);
                lock->addTouchEventListener(this, toucheventselector(StoreCycle::buttonCallBackEvent));
                page->addChild(lock, 30);
            } else if (k < cellCount && k < static_cast<int>(shown.size())) {
                // Reached only for places within the cell count, so pieces beyond it, for instance
                // after a rent has run out, are not drawn.
                const storecycle::StoredPiece& p = shown[static_cast<size_t>(k)];
                // The tag is how a touch finds its record again. Empty cells get neither tag nor
                // listener and cannot be selected.
                cell->setTag(p.id);
                cell->addTouchEventListener(this, toucheventselector(StoreCycle::cellCallBackEvent));
                eng::ui::Widget* pic = getPicWithTwoLine(p.equipmentId, p.quality, p.strengthenLevel,
                                                         p.bindState == 1, static_cast<int>(x) + 16,
                                                         static_cast<int>(y) + 36);
                pic->setName("piece" + std::to_string(k));
                page->addChild(pic, 30);
                const eng::Size cellSize = cell->getContentSize();
                auto* name = eng::ui::Text::create(ownedFormOf(p).getName(), "", 18);
                name->setName("pieceName");
                name->setPosition(eng::Vec2(cellSize.width / 2, cellSize.height - 18));
                cell->addChild(name);
            }
        }
        pageView->addPage(page);
    }
    // Returns to the page shown before the rebuild. If it was the last and has vanished, the one
    // before is taken: index 3 with 3 pages left becomes 2. The first page needs no turning.
    if (pageIndex >= 1) {
        const int target = pageIndex < pageView->getPageCount() ? pageIndex : pageIndex - 1;
        pageView->setCurPageIndex(target);
    }
    writePageLabel();
}

void StoreCycle::refreshPageView() {
    // The index must be saved before showEquip, which removes the pages and reads pageIndex to
    // find its way back.
    pageIndex = static_cast<int>(pageView->getCurPageIndex());
    if (eng::ui::Button* cell = selectedCell.get()) cell->setSelected(false);
    selectedCell.reset();
    showEquip();
}

void StoreCycle::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    if (type != eng::ui::PAGEVIEW_EVENT_TURNING) return;
    const int current = static_cast<int>(pageView->getCurPageIndex());
    // A turning event can arrive without a change of page; the selection and the details are kept
    // then.
    if (current == pageIndex) return;
    if (eng::ui::Button* cell = selectedCell.get()) cell->setSelected(false);
    selectedCell.reset();
    detailPanel->removeAllChildrenWithCleanup(true);
    pageIndex = current;
    writePageLabel();
}

// Selecting moves the highlight from the former cell to this one and rewrites the details.
// Touching the selected cell again leaves it selected.
void StoreCycle::cellCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !cell) return;
    if (eng::ui::Button* before = selectedCell.get(); before && before != cell) before->setSelected(false);
    cell->setSelected(true);
    selectedCell.reset(cell);
    detailPanel->removeAllChildrenWithCleanup(true);
    unbindButton->setTitleText(g_getText("cancel_bind"));
    unbindButton->setTitleFontSize(20);
    if (auto p = getEpVvById(cell->getTag())) PackageEquip::writeDetailLines(detailPanel, ownedFormOf(*p));
}

// Empty when no cell is selected and also when the selected cell's record is no longer there, so
// callers must test the result.
std::optional<storecycle::StoredPiece> StoreCycle::selectedPiece() const {
    eng::ui::Button* cell = selectedCell.get();
    if (!cell) return std::nullopt;
    return getEpVvById(cell->getTag());
}

// Only asks: the requests are sent from callBackByPopWin, which receives the tag given to the
// question box and switches on it.
void StoreCycle::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    const int tag = button->getTag();
    if (tag == kTakeTag || tag == kUnbindTag) {
        auto piece = selectedPiece();
        if (!piece) {
            g_addPopBox(g_getText("public_pls_select_eq"), true);
            return;
        }
        const std::string question = g_formatString(g_getText(tag == kTakeTag ? "sure_take_ep" : "sure_cancel_bind"),
                                                    {catalogueName(piece->equipmentId)});
        g_addWarnBox(question, this, callfuncN_selector(StoreCycle::callBackByPopWin), tag);
        return;
    }
    if (tag == kLockTag) {
        if (rentMode) {
            showImgLayer(true);
            return;
        }
        // Kept in a member so that the amount deducted on success is the one the player agreed to,
        // even if the count changes in between.
        openCellPrice = storecycle::cellPrice(baseCellPrice, cellCount);
        g_addWarnBox(g_formatString(g_getText("open_box_ask"), {openCellPrice}), this,
                     callfuncN_selector(StoreCycle::callBackByPopWin), kLockTag);
        return;
    }
    if (tag == kRentConfirmTag) {
        const int n = chosenCellCount();
        // Brings the count up to date first, since comparing it with n decides which question is
        // asked.
        applyRentalExpiry();
        eng::ui::Button* term = termButton(termChoice);
        std::string termLabel = term ? term->getTitleText() : std::string();
        // Terms up to 8 get the month word after the button's title; later ones show the title
        // alone.
        if (termChoice <= 8) termLabel += g_getText("month");
        const int price = g_strToInt(priceText->getString());
        const std::string question =
            n == cellCount ? g_formatString(g_getText("lent_box_ask1"), {price, termLabel})
                           : g_formatString(g_getText("lent_box_ask2"), {price, termLabel, n - cellCount});
        g_addWarnBox(question, this, callfuncN_selector(StoreCycle::callBackByPopWin), kRentConfirmTag);
        return;
    }
    if (tag == kRentCancelTag) showImgLayer(false);
}

void StoreCycle::callBackByPopWin(eng::Node* confirm) {
    if (!confirm) return;
    MyListener* listener = MyListener::getInstance();
    switch (confirm->getTag()) {
    case kTakeTag: {
        // Looked up again, as the selection may have gone while the question was open; nothing is
        // sent then.
        auto piece = selectedPiece();
        if (!piece) return;
        // Taking back names the piece by its storage id, whereas unbinding names it by its
        // original id together with the server's number.
        eng::VariantMap params{{"ep_id", eng::Variant(piece->id)}};
        listener->sendExtensionMessage("equipment_product.get_recycle_equipment", &params, this,
                                       reply_selector(StoreCycle::getEpCallBack), true);
        return;
    }
    case kUnbindTag: {
        auto piece = selectedPiece();
        if (!piece) return;
        eng::VariantMap params{{"original_ep_id", eng::Variant(piece->originalId)},
                               {"host_id", eng::Variant(g_serverSerial)}};
        listener->sendExtensionMessage("equipment_product.unbind", &params, this,
                                       reply_selector(StoreCycle::unBindCallBack), true);
        return;
    }
    case kLockTag:
        listener->sendExtensionMessage("equipment_product.open_box", nullptr, this,
                                       reply_selector(StoreCycle::openboxCallBack), true);
        return;
    case kRentConfirmTag: {
        eng::VariantMap params{{"type", eng::Variant(rentType)},
                               {"cell_no", eng::Variant(chosenCellCount())},
                               {"time_sel", eng::Variant(termChoice)},
                               {"price", eng::Variant(g_strToInt(priceText->getString()))}};
        listener->sendExtensionMessage("equipment_product.lent_box", &params, this,
                                       reply_selector(StoreCycle::lent_boxCallBack), true);
        return;
    }
    default: return;
    }
}

bool StoreCycle::getEpCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.get_recycle_equipment");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    EquipmentProductPtr piece = cache->createNewEquipmentProductByStr(eng::vString(*params, "epStr"));
    if (!piece) {
        // Dropped here it would be in neither the storage nor the bag: it stays in view.
        eng::log("storage: the piece taken back could not be read, it stays in the storage");
        return true;
    }
    // The piece enters the bag's cache before its record leaves the storage, and the redraw comes
    // last because it drops the selection needed for erasing.
    cache->addToEquipmentProducts(piece);
    if (eng::ui::Button* cell = selectedCell.get()) eraseEpVvById(cell->getTag());
    refreshPageView();
    return true;
}

bool StoreCycle::unBindCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.unbind");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("unbind_success"), true);
    if (auto piece = selectedPiece()) {
        DataCacheManager* cache = DataCacheManager::getInstance();
        EquipmentProductPtr owned = cache->getEquipmentPById(piece->originalId);
        // The original may be worn by a hero instead of lying in the bag. If it is in neither,
        // only the storage record is removed.
        if (!owned) owned = cache->getEPFromHero(piece->originalId);
        if (owned) owned->bind_state = 0;
        eraseEpVvById(piece->id);
    }
    refreshPageView();
    return true;
}

bool StoreCycle::openboxCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.open_box");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("open_box_succ"), true);
    // A negative amount consumes: this takes off the price stored when the question was asked.
    UserInfo::getInstance()->resGetOrConsume(kGoldResource, -openCellPrice);
    // The new cell is counted here, and the saved page index lets showEquip return to the same
    // page with the lock moved on by one place.
    ++cellCount;
    pageIndex = static_cast<int>(pageView->getCurPageIndex());
    showEquip();
    return true;
}

// The rent panel.

eng::ui::Button* StoreCycle::termButton(int term) const {
    // The layout numbers the term buttons in tens: term 3 has tag 30. Gives nullptr when there is
    // no such child or it is not a button.
    return dynamic_cast<eng::ui::Button*>(rentPanel->getChildByTag(term * 10));
}

// The button's title is the only place where the chosen count is kept. Before the panel is wired
// there is no button and the count is 0.
int StoreCycle::chosenCellCount() const { return cellButton ? g_strToInt(cellButton->getTitleText()) : 0; }

void StoreCycle::wireRentPanel() {
    stateText = g_layoutChild<eng::ui::Text>(rentPanel, "lblNow");
    discountText = g_layoutChild<eng::ui::Text>(rentPanel, "lblDiscount");
    priceText = g_layoutChild<eng::ui::Text>(rentPanel, "lblPrice");
    limitText = g_layoutChild<eng::ui::Text>(rentPanel, "lblLimit");
    auto* confirm = g_layoutChild<eng::ui::Button>(rentPanel, "btnConfirm");
    confirm->setTag(kRentConfirmTag);
    confirm->addTouchEventListener(this, toucheventselector(StoreCycle::buttonCallBackEvent));
    auto* cancel = g_layoutChild<eng::ui::Button>(rentPanel, "btnCancel");
    cancel->setTag(kRentCancelTag);
    cancel->addTouchEventListener(this, toucheventselector(StoreCycle::buttonCallBackEvent));
    cellButton = g_layoutChild<eng::ui::Button>(rentPanel, "btnCell");
    cellButton->setTag(kCellCountTag);
    cellButton->addTouchEventListener(this, toucheventselector(StoreCycle::rentTouchEvent));
    for (int term = 1; term <= 12; ++term) {
        eng::ui::Button* b = termButton(term);
        if (!b) {
            eng::log("storage: the rent panel lacks term button %d", term);
            continue;
        }
        b->addTouchEventListener(this, toucheventselector(StoreCycle::rentTouchEvent));
        // Marks the first term as chosen, which must agree with termChoice set below.
        b->setSelected(term == 1);
    }
    termChoice = 1;
}

void StoreCycle::showImgLayer(bool show) {
    if (!show) {
        rentPanel->setVisible(false);
        return;
    }
    applyRentalExpiry();
    // With only the initial cells the panel proposes one more, such as 5 for 4; with rented ones
    // it proposes the same number, which is a renewal.
    cellButton->setTitleText(std::to_string(cellCount == initialCellCount ? cellCount + 1 : cellCount));
    discountText->setString(g_getText("discount_tip"));
    // Must follow the title, from which the query takes the count. The panel opens without waiting
    // for the reply, so the plain discount tip stands until it comes.
    buyCellQuery();
    const char* key = storecycle::rentStateKey(timeLimit, g_serverTime_sec);
    if (timeLimit == 0)
        stateText->setString(g_formatString(g_getText(key), {initialCellCount}));
    else
        stateText->setString(g_formatString(
            g_getText(key), {rentedCellCount, g_dateToString(timeLimit, "%Y-%m-%d %H:%M:%S")}));
    rentPanel->setVisible(true);
}

// Serves both the count button, which opens a chooser, and the term buttons, which change the
// choice at once and ask for a new price.
void StoreCycle::rentTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    if (button->getTag() == kCellCountTag) {
        applyRentalExpiry();
        std::map<int, std::string> items;
        for (int n : storecycle::offeredCounts(cellCount)) items[n] = std::to_string(n);
        ChooseBox* box = ChooseBox::create();
        box->setParams(this, callfuncN_selector(StoreCycle::chooseCellCallBack), g_getText("select_cell_no"), items,
                       chosenCellCount());
        box->setPosition(box->getPosition() - eng::Vec2(0, 100));
        addChild(box, 10000);
        return;
    }
    // The old button is released before the new one is pressed, so touching the current term again
    // leaves it selected.
    if (eng::ui::Button* before = termButton(termChoice)) before->setSelected(false);
    button->setSelected(true);
    // Undoes the numbering in tens: tag 30 is term 3.
    termChoice = button->getTag() / 10;
    buyCellQuery();
}

void StoreCycle::chooseCellCallBack(eng::Node* item) {
    if (!item) return;
    // The chosen item's tag is the count; it is written into the title first, since the query
    // reads it from there.
    cellButton->setTitleText(std::to_string(item->getTag()));
    buyCellQuery();
}

// Sends the new choice beside the rent in force, its count, limit and discount. It runs after each
// change of count or term so that the price shown fits the choice.
void StoreCycle::buyCellQuery() {
    eng::VariantMap params{{"type", eng::Variant(rentType)},          {"cell_no", eng::Variant(chosenCellCount())},
                           {"time_sel", eng::Variant(termChoice)},    {"old_cell_no", eng::Variant(rentedCellCount)},
                           {"old_limit", eng::Variant(timeLimit)},    {"old_discount", eng::Variant(discount)}};
    MyListener::getInstance()->sendExtensionMessage("equipment_product.lent_box_query", &params, this,
                                                    reply_selector(StoreCycle::buyCellQueryCallBack), true);
}

bool StoreCycle::buyCellQueryCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.lent_box_query");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    const eng::Variant* price = eng::vfind(*params, "price");
    // A reply without a price clears the text, so no price of an earlier choice stays on view.
    priceText->setString(price ? price->asString() : "");
    const eng::Variant* off = eng::vfind(*params, "discount");
    const std::string offText = off ? off->asString() : "";
    discountText->setString(offText.empty() ? g_getText("discount_tip")
                                            : g_formatString(g_getText("discount_tip1"), {offText}));
    limitText->setString(g_getText("lblLimitStr") +
                         g_dateToString(eng::vInt(*params, "time_limit"), "%Y-%m-%d %H:%M:%S"));
    return true;
}

bool StoreCycle::lent_boxCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.lent_box");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    showImgLayer(false);
    applyRentalExpiry();
    // Hiding the panel does not clear it, so the chosen count can still be read from its button.
    cellCount = chosenCellCount();
    rentedCellCount = cellCount;
    // The new limit has to be stored before the redraw: showEquip checks the expiry, and with an
    // old limit already past it would put the count back to the initial one.
    timeLimit = eng::vInt(*params, "time_limit");
    discount = eng::vInt(*params, "discount");
    rentType = 1;
    // The price text is the server's: a negative one is no gift of gold.
    UserInfo::getInstance()->resGetOrConsume(kGoldResource, -std::max(0, g_strToInt(priceText->getString())));
    refreshPageView();
    return true;
}
