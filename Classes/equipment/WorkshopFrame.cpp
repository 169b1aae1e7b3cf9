/*
 * Holds what workshop screens share: a paged grid of pieces, a panel with the values of one piece,
 * and the rules for composing, paying and asking for probabilities. load comes first, because the
 * other methods of WorkshopFrame use the widgets it finds or creates. After that fill builds the
 * pages, returnTo restores a page, and showPiece or clearPanel writes the panel. The free
 * functions keep no state of their own; they compute from their arguments or work on the cache,
 * the player's copper and the screen passed in.
 */
#include "equipment/WorkshopFrame.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "platform/base/Log.h"
#include "platform/ui/Layout.h"
#include "ui/BaseLayer.h"
#include "ui/EquipmentProductButton.h"
#include "ui/PopupFunctions.h"
#include "ui/ViewInfo.h"

namespace workshop {

// The order is tied to baseValues and secondValues: entry i here labels value i there, for example
// txtForce with kungfu and txtArcher with engineer_trend. Reorder them together or the values land
// under the wrong labels.
const char* const kBaseValueNames[8] = {"txtForce", "txtBrains", "txtCaptain", "txtTough",
                                        "txtFoot",  "txtRider",  "txtArcher",  "txtInternal"};
const char* const kSecondValueNames[8] = {"txtForce1", "txtBrains1", "txtCaptain1", "txtTough1",
                                          "txtFoot1",  "txtRider1",  "txtArcher1",  "txtInternal1"};

namespace {

constexpr float kCellStepX = 115;
constexpr float kCellX = 3;
constexpr float kTopRowY = 105;
constexpr float kProbaShift = 110;
constexpr float kProbaFontSize = 20;

std::array<int, 8> baseValues(const EquipmentProduct& p) {
    return {p.kungfu, p.intell, p.leadership, p.tough,
            p.infantry_trend, p.horse_trend, p.engineer_trend, p.politic_trend};
}
std::array<int, 8> secondValues(const EquipmentProduct& p) {
    return {p.kungfu2, p.intell2, p.leadership2, p.tough2,
            p.infantry_trend2, p.horse_trend2, p.engineer_trend2, p.politic_trend2};
}

// A trend under its short key when the reply has it, else under its long one.
int trend(const eng::VariantMap& params, const char* shortKey, const char* longKey) {
    // Presence decides, not the value: a short key holding 0 still wins over the long one.
    return eng::vfind(params, shortKey) ? eng::vInt(params, shortKey) : eng::vInt(params, longKey);
}

}  // namespace

// 5 becomes "+5"; 0 becomes an empty text, so the label stays blank.
std::string valueText(int value) { return value != 0 ? "+" + std::to_string(value) : std::string(); }

// Rounds up without an extra page for full ones: if a page held 8, 16 pieces would need 15 / 8 + 1
// = 2 pages and 17 would need 3.
int pageCount(int n) { return n > 0 ? (n - 1) / kPerPage + 1 : 0; }

// The last page gets what is left over: with 8 to a page, 17 pieces leave 1 on page 2. A page
// outside the range has none.
int piecesOnPage(int n, int page) {
    if (page < 0 || page >= pageCount(n)) return 0;
    return std::min(kPerPage, n - page * kPerPage);
}

// Two rows of four, the upper one first: cell 0 sits at (3, 105), cell 5 at (118, 0).
eng::Vec2 cellCorner(int j) {
    return eng::Vec2(static_cast<float>(j % 4) * kCellStepX + kCellX, j < 4 ? kTopRowY : 0.f);
}

// Gives -1 when no scrolling is needed, which includes a stored page 0. A page that no longer
// exists falls back to the last one: stored 3 with 3 pages gives 2, and so does stored 5.
int returnPage(int stored, int pages) {
    if (pages < 1 || stored < 1) return -1;
    return stored < pages ? stored : std::min(stored - 1, pages - 1);
}

// One piece yields its quality plus 10, capped at 40; further pieces can only lower the result. A
// first piece of 20 gives 30, a second of 30 would give 40 and changes nothing, and a third of 10
// brings it down to 20.
int composeResultQuality(int current, int count, int pieceQuality) {
    const int stepUp = std::min(pieceQuality + 10, 40);
    if (count <= 1 || stepUp < current) return stepUp;
    return current;
}

// Both divisions drop their remainder separately: quality 30 and level 50 need 15 + 12 = 27.
int composeStonesNeeded(int resultQuality, int levelDemand) { return resultQuality / 2 + levelDemand / 4; }

// For other qualities color is left untouched, so the caller has to check the result before using
// it.
bool composeResultColor(int quality, eng::Color3B* color) {
    switch (quality) {
    case 20: *color = eng::Color3B(0, 0, 255); return true;
    case 30: *color = eng::Color3B(163, 73, 164); return true;
    case 40: *color = eng::Color3B(255, 127, 0); return true;
    default: return false;
    }
}

// Overwrites quality and both sets of values in place; the id, the equipment id and the binding
// stay as they were. Only the base trends may come under two spellings.
void readPieceValues(const eng::VariantMap& params, EquipmentProduct* piece) {
    piece->quality = eng::vInt(params, "quality");
    piece->kungfu = eng::vInt(params, "kungfu");
    piece->tough = eng::vInt(params, "tough");
    piece->intell = eng::vInt(params, "intell");
    piece->leadership = eng::vInt(params, "leadership");
    piece->infantry_trend = trend(params, "it", "infantry_trend");
    piece->horse_trend = trend(params, "ht", "horse_trend");
    piece->engineer_trend = trend(params, "et", "engineer_trend");
    piece->politic_trend = trend(params, "pt", "politic_trend");
    piece->engineer_trend2 = eng::vInt(params, "et2");
    piece->horse_trend2 = eng::vInt(params, "ht2");
    piece->infantry_trend2 = eng::vInt(params, "it2");
    piece->politic_trend2 = eng::vInt(params, "pt2");
    piece->tough2 = eng::vInt(params, "tough2");
    piece->intell2 = eng::vInt(params, "intell2");
    piece->kungfu2 = eng::vInt(params, "kungfu2");
    piece->leadership2 = eng::vInt(params, "leadership2");
}

// Takes the piece out and adds the same object again, so the cache places it anew after its values
// changed. A piece the cache no longer holds is not added back.
void resortPiece(const EquipmentProductPtr& piece) {
    if (!piece) return;
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (EquipmentProductPtr held = cache->removeFromEquipmentProducts(piece->id, false)) cache->addToEquipmentProducts(held);
}

void WorkshopFrame::load(BaseLayer* screen, const std::string& file, const std::string& nameLabelName,
                         eng::Ref* target, eng::ui::SEL_PageViewEvent turnHandler) {
    root = g_loadScreenLayout(screen, file);
    imageBg = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    imageBg->setPosition(eng::Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    screen->setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_package_tab"));
    screen->moveCloseItemByFrame(imageBg, 50, 50);

    imgEquip = find<eng::ui::Widget>("imgEquip");
    nameLabel = find<eng::ui::Text>(nameLabelName);
    gradeLabel = find<eng::ui::Text>("txtGrade");
    typeLabel = find<eng::ui::Text>("txtType");
    // Despite its name, this label shows the binding; the type goes into txtType.
    bindLabel = find<eng::ui::Text>("txtType1");
    for (size_t i = 0; i < 8; ++i) {
        baseLabels[i] = find<eng::ui::Text>(kBaseValueNames[i]);
        secondLabels[i] = find<eng::ui::Text>(kSecondValueNames[i]);
    }

    // The layout only marks the spot: the page view made here takes over the placeholder's size
    // and position.
    auto* placeholder = find<eng::ui::Widget>("pagetView1");
    pageView = eng::ui::PageView::create();
    pageView->setName("pageView");
    pageView->setDirection(eng::ui::PageView::Direction::HORIZONTAL);
    pageView->setContentSize(placeholder->getContentSize());
    pageView->setPosition(placeholder->getPosition());
    pageView->removeAllPages();
    imageBg->addChild(pageView, kPageViewZ);
    if (turnHandler) pageView->addEventListenerPageView(target, turnHandler);
}

// Replaces the pages with new ones, so cell pointers obtained earlier must not be used afterwards.
void WorkshopFrame::fill(const std::vector<EquipmentProductPtr>& pieces, eng::Ref* target,
                         eng::ui::SEL_TouchEvent handler) {
    pageView->removeAllPages();
    const int n = static_cast<int>(pieces.size());
    const int pages = pageCount(n);
    for (int i = 0; i < pages; ++i) {
        auto* page = eng::ui::Layout::create();
        page->setContentSize(pageView->getContentSize());
        page->setTag(kPageTagBase + i);
        page->setName("page" + std::to_string(i));
        for (int j = 0; j < piecesOnPage(n, i); ++j) {
            const EquipmentProduct* piece = pieces[static_cast<size_t>(i * kPerPage + j)].get();
            EquipmentProductButton* button = EquipmentProductButton::create(piece);
            // Positions depend on j, so a button that could not be created leaves a gap and the
            // others keep their places.
            if (!button) continue;
            button->setAnchorPoint(eng::Vec2(0, 0));
            button->setPosition(cellCorner(j));
            // The plain piece id, without an offset, is what cellOf searches for.
            button->setTag(piece->id);
            button->addTouchEventListener(target, handler);
            page->addChild(button, kCellZ);
        }
        pageView->addPage(page);
    }
}

// Call it after fill, since the stored page is checked against the pages that exist now. The zero
// duration makes it a jump.
void WorkshopFrame::returnTo(int storedPage) {
    const int to = returnPage(storedPage, static_cast<int>(pageView->getPageCount()));
    if (to >= 0) pageView->scrollToPage(to, 0.f);
}

eng::ui::Button* WorkshopFrame::cellOf(int pieceId) const {
    for (eng::ui::Widget* page : pageView->getPages())
        if (auto* cell = dynamic_cast<eng::ui::Button*>(page->getChildByTag(pieceId))) return cell;
    return nullptr;
}

void WorkshopFrame::showBaseValues(const EquipmentProduct& piece) {
    const std::array<int, 8> values = baseValues(piece);
    for (size_t i = 0; i < 8; ++i) baseLabels[i]->setString(valueText(values[i]));
}

void WorkshopFrame::showSecondValues(const EquipmentProduct& piece) {
    const std::array<int, 8> values = secondValues(piece);
    for (size_t i = 0; i < 8; ++i) secondLabels[i]->setString(valueText(values[i]));
}

// Writes only values above zero and leaves the other labels as they are, whereas showSecondValues
// also blanks those that are zero.
void WorkshopFrame::showRaisedSecondValues(const EquipmentProduct& piece) {
    const std::array<int, 8> values = secondValues(piece);
    for (size_t i = 0; i < 8; ++i)
        if (values[i] > 0) secondLabels[i]->setString(valueText(values[i]));
}

// A piece whose kind is missing from the catalogue is still shown, with grade 0 and an empty type.
void WorkshopFrame::showPiece(const EquipmentProduct& piece) {
    EquipmentPtr kind = piece.getEquipment();
    if (!kind) eng::log("workshop: equipment %d is not in the catalogue", piece.equipment_id);
    nameLabel->setString(piece.getName());
    gradeLabel->setString(std::to_string(kind ? kind->level_demand : 0));
    typeLabel->setString(kind ? kind->getTypeName() : std::string());
    showBaseValues(piece);
    showSecondValues(piece);
    bindLabel->setString(piece.getBindStr());
}

void WorkshopFrame::clearPanel() {
    for (eng::ui::Text* label : {nameLabel, gradeLabel, typeLabel, bindLabel}) label->setString("");
    for (size_t i = 0; i < 8; ++i) {
        baseLabels[i]->setString("");
        secondLabels[i]->setString("");
    }
}

// The old icon is found by its tag, so a screen must pass the same tag each time or the icons pile
// up. If the new one cannot be created, the place stays empty.
void WorkshopFrame::replaceLargeIcon(const EquipmentProduct& piece, int tag) {
    if (eng::Node* old = imageBg->getChildByTag(tag)) old->removeFromParentAndCleanup(true);
    EquipmentProductButton* icon = EquipmentProductButton::create(&piece);
    if (!icon) return;
    icon->setPosition(imgEquip->getPosition());
    imageBg->addChild(icon, kLargeIconZ, tag);
}

eng::ui::Button* WorkshopFrame::addProbabilityButton(eng::ui::Widget* beside, int tag, eng::Ref* target,
                                                     eng::ui::SEL_TouchEvent handler) {
    eng::ui::Button* button = g_createCustomButton(g_getText("probability"), 2);
    button->setTitleFontSize(kProbaFontSize);
    button->setName("btnProbability");
    // The offset starts from the neighbour's own position, so beside should be a child of imageBg
    // too: one at (200, 60) puts the button at (310, 60).
    button->setPosition(eng::Vec2(beside->getPositionX() + kProbaShift, beside->getPositionY()));
    button->addTouchEventListener(target, handler);
    imageBg->addChild(button, kProbaButtonZ, tag);
    return button;
}

// Checks only and takes no copper. The missing choice is reported before the price is looked at,
// and copper equal to the price is enough.
bool canPay(bool chosen, int price) {
    if (!chosen) {
        g_addPopBox(g_getText("public_pls_select_eq"), true);
        return false;
    }
    if (UserInfo::getInstance()->copper < price) {
        g_addPopBox(g_getText("copper_need_tip"), true);
        return false;
    }
    return true;
}

// The handler receives the reply and can hand it to showProbability, which expects this same
// command.
void askProbability(BaseLayer* screen, int helpId, SEL_ReplyHandler handler) {
    eng::VariantMap params;
    params["id"] = helpId;
    screen->sendRequest("help.help_detail", params, handler, true);
}

// False means the reply held no parameters for this command. A refusal counts as handled and opens
// no window.
bool showProbability(BaseLayer* screen, eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "help.help_detail");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    ViewInfo* info = ViewInfo::create("new/public/probablity.png", eng::vString(*params, "title"),
                                      eng::vString(*params, "content"));
    // The window goes onto the screen's parent, beside the screen rather than inside it, so a
    // screen without a parent shows none.
    if (info && screen->getParent()) screen->getParent()->addChild(info, kHelpPopupZ);
    return true;
}

}  // namespace workshop
