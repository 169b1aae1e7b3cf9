/*
 * Lets the player gather four pieces in a slot, asks for confirmation and has the server merge
 * them. init loads the frame and lists the candidates; a tap on a grid cell sets tappedId, putIn
 * adds that id to slotIds and works out quality and stones again, and compose leads through the
 * warning box to the request. The reply's handler brings the cached bag into line, then reset
 * empties the slot. Only the slotIds entries below slotCount count, and the result quality and
 * level demand live in label tags, so those two labels must not be retagged for anything else.
 */
#include "equipment/EQCompose.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "ui/EquipmentProductButton.h"
#include "ui/MallBuy.h"
#include "ui/PopupFunctions.h"

namespace {
constexpr float kSlotIconWidth = 90;

int ownedStones() {
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(workshop::kStoneProp);
    return stack ? stack->count : 0;
}

// Scales both axes by one factor, so the proportions hold: a node 120 wide fitted to 90 gets scale
// 0.75. A node without width keeps its scale, which avoids a division by zero.
void fitWidth(eng::Node* node, float width) {
    const float w = node->getContentSize().width;
    if (w > 0) node->setScale(width / w);
}

std::string colorName(int quality) { return g_getText("equip_color" + std::to_string(quality)); }
}  // namespace

EQCompose::EQCompose() = default;
EQCompose::~EQCompose() = default;

bool EQCompose::init() {
    if (!BaseLayer::init()) return false;
    frame.load(this, "new/equip_compose.json", "txtEquipName2", this, pagevieweventselector(EQCompose::pageViewEvent));
    slotImage = frame.find<eng::ui::Widget>("imgEquip_0");
    slotNameLabel = frame.find<eng::ui::Text>("txtEquipName2_0");
    selectedLabel = frame.find<eng::ui::Text>("txtSelected");
    resultLabel = frame.find<eng::ui::Text>("txtResultColor");
    resultLabel->setVisible(false);
    stonesLabel = frame.find<eng::ui::Text>("txtGold");

    // Each entry ties a member to its layout name and to the tag by which btnEndTouchEvent tells
    // the buttons apart, as all four share that handler.
    const std::pair<eng::ui::Button**, std::pair<const char*, int>> buttons[] = {
        {&putInButton, {"btnReset_1", kPutInTag}},
        {&resetButton, {"btnReset", kResetTag}},
        {&buyButton, {"btnBuy", kBuyTag}},
        {&composeButton, {"btnCombine", kComposeTag}},
    };
    for (const auto& [slot, named] : buttons) {
        *slot = frame.find<eng::ui::Button>(named.first);
        (*slot)->setTag(named.second);
        if (named.second != kComposeTag) (*slot)->setPressedActionEnabled(true);
        (*slot)->addTouchEventListener(this, toucheventselector(EQCompose::btnEndTouchEvent));
    }

    tappedId = 0;
    slotCount = 0;
    stonesNeeded = 0;
    pageIndex = 0;
    candidates = getDataSource();
    showPageview();
    frame.addProbabilityButton(composeButton, kProbaTag, this, toucheventselector(EQCompose::btnEndTouchEvent));
    return true;
}

void EQCompose::onEnter() { BaseLayer::onEnter(); }

std::vector<EquipmentProductPtr> EQCompose::getDataSource() {
    std::vector<EquipmentProductPtr> out;
    // Bound pieces are let through here and refused only in putIn, where the player is told why.
    for (const EquipmentProductPtr& piece : DataCacheManager::getInstance()->equipmentProductList)
        if (piece && piece->identified && piece->quality != 40) out.push_back(piece);
    return out;
}

void EQCompose::showPageview() {
    frame.fill(candidates, this, toucheventselector(EQCompose::btnEQSelectedEvent));
    // pageViewEvent remembers pageIndex, so the refill after a put-in goes back to the page the
    // player was on.
    frame.returnTo(pageIndex);
}

void EQCompose::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    if (type != eng::ui::PAGEVIEW_EVENT_TURNING) return;
    const int current = static_cast<int>(frame.pageView->getCurPageIndex());
    if (current != pageIndex) pageIndex = current;
}

int EQCompose::resultQuality() const { return resultLabel->getTag(); }
int EQCompose::slotLevel() const { return slotNameLabel->getTag(); }
void EQCompose::setResultQuality(int quality) { resultLabel->setTag(quality); }
void EQCompose::setSlotLevel(int level) { slotNameLabel->setTag(level); }

std::string EQCompose::slotIdsText() const {
    std::string text;
    // Entries from slotCount on may be left from an earlier composition and are not sent. With
    // slotCount 4 and the ids 7, 12, 9 and 31 the text is "7,12,9,31".
    for (int i = 0; i < slotCount && i < kSlotSize; ++i) {
        if (i) text += ",";
        text += std::to_string(slotIds[static_cast<size_t>(i)]);
    }
    return text;
}

void EQCompose::btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* cell = dynamic_cast<eng::Node*>(sender);
    if (!cell) return;
    // The cell's tag holds the piece's id. The bag is asked again because the piece may have gone
    // since the grid was filled.
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(cell->getTag());
    if (!piece) {
        eng::log("compose: piece %d is no longer in the bag", cell->getTag());
        return;
    }
    tappedId = piece->id;
    frame.imgEquip->removeAllChildrenWithCleanup(true);
    if (EquipmentProductButton* icon = EquipmentProductButton::create(piece.get())) {
        const eng::Size size = frame.imgEquip->getContentSize();
        icon->setPosition(eng::Vec2(size.width / 2, size.height / 2));
        frame.imgEquip->addChild(icon);
    }
    frame.showPiece(*piece);
}

void EQCompose::removeEqsById(int id) {
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [id](const EquipmentProductPtr& p) { return p && p->id == id; });
    if (it != candidates.end()) candidates.erase(it);
    showPageview();
}

void EQCompose::clearTxt() { frame.clearPanel(); }

void EQCompose::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case kPutInTag: putIn(); break;
    case kResetTag: reset(); break;
    case kBuyTag: {
        MallBuy* dialog = MallBuy::create();
        if (!dialog) return;
        dialog->setParams(this, callfuncN_selector(EQCompose::mallBuyPopCallBack), MallBuy::kKindProp,
                          workshop::kStoneProp, 0, 0, 0);
        addNestedScreen(dialog);
        break;
    }
    case kComposeTag: compose(); break;
    case kProbaTag: workshop::askProbability(this, kHelpId, reply_selector(EQCompose::probaCallBack)); break;
    default: break;
    }
}

void EQCompose::putIn() {
    resultLabel->setVisible(true);
    EquipmentProductPtr piece = tappedId ? DataCacheManager::getInstance()->getEquipmentPById(tappedId) : nullptr;
    if (!piece) {
        g_addPopBox(g_getText("select_compose_equip"), true);
        return;
    }
    if (piece->bind_state > 0) {
        g_addPopBox(g_getText("not_compose_bind_equip"), true);
        return;
    }
    EquipmentPtr kind = piece->getEquipment();
    const int level = kind ? kind->level_demand : 0;
    if (slotCount >= kSlotSize) {
        g_addPopBox(g_getText("select_equip_full"), true);
    } else if (slotCount > 0 && level != slotLevel()) {
        // The first piece sets the level demand and the later ones must match it. With an empty
        // slot the tag is not compared, so a level left from the last round does not matter.
        g_addPopBox(g_getText("select_same_equip"), true);
    } else {
        slotImage->removeAllChildrenWithCleanup(true);
        slotIds[static_cast<size_t>(slotCount)] = piece->id;
        ++slotCount;
        // The slot shows the first piece throughout; it is also the one that composeCallBack turns
        // into the result.
        EquipmentProductPtr first = DataCacheManager::getInstance()->getEquipmentPById(slotIds[0]);
        if (!first) first = piece;
        eng::Sprite* icon = eng::Sprite::create("new/pic/equipment/" + std::to_string(first->equipment_id) + ".png");
        const eng::Size slotSize = slotImage->getContentSize();
        icon->setPosition(slotSize.width / 2, slotSize.height / 2);
        fitWidth(icon, kSlotIconWidth);
        slotImage->addChild(icon);

        // slotCount already includes this piece here, and the quality so far is read from the
        // label's tag before it is overwritten.
        setResultQuality(workshop::composeResultQuality(resultQuality(), slotCount, piece->quality));
        resultLabel->setString(colorName(resultQuality()));

        eng::Sprite* qualityFrame = eng::Sprite::create("new/public/smallFrame" + std::to_string(resultQuality()) + ".png");
        const eng::Size iconSize = icon->getContentSize();
        qualityFrame->setPosition(iconSize.width / 2, iconSize.height / 2);
        // The frame scales inside the icon: its width becomes 90 on the screen.
        const float frameWidth = qualityFrame->getContentSize().width * icon->getScale();
        // An icon 120 wide has scale 0.75, so a frame 100 wide inside it would show as 75; scale
        // 1.2 brings it to 90.
        if (frameWidth > 0) qualityFrame->setScale(kSlotIconWidth / frameWidth);
        icon->addChild(qualityFrame);

        slotNameLabel->setString(first->getName());
        setSlotLevel(level);
        // Clearing the id and taking the piece off the grid with the next call keeps one piece
        // from going into the slot twice. It stays in the bag until the server replies.
        tappedId = 0;
        removeEqsById(piece->id);
    }

    eng::Color3B color;
    if (workshop::composeResultColor(resultQuality(), &color)) resultLabel->setColor(color);
    selectedLabel->setString(std::to_string(slotCount));
    clearTxt();
    // Needs both tags up to date. After a refusal for a full slot or another level they are
    // unchanged, and so is the result.
    stonesNeeded = workshop::composeStonesNeeded(resultQuality(), slotLevel());
    showStones();
    frame.imgEquip->removeAllChildrenWithCleanup(true);
}

void EQCompose::showStones(int extra) {
    stonesLabel->setString(std::to_string(stonesNeeded) + "/" + std::to_string(ownedStones() + extra));
}

void EQCompose::reset() {
    stonesNeeded = 0;
    slotCount = 0;
    selectedLabel->setString("0");
    slotNameLabel->setString("");
    clearTxt();
    frame.imgEquip->removeAllChildrenWithCleanup(true);
    slotImage->removeAllChildrenWithCleanup(true);
    resultLabel->setVisible(false);
    // Read again from the bag, so pieces that were put in but not used return to the grid, while
    // those destroyed by a reply are already gone.
    candidates = getDataSource();
    showPageview();
}

void EQCompose::compose() {
    if (slotCount != kSlotSize) {
        g_addPopBox(g_getText("not_enough_equip"), true);
        return;
    }
    g_addWarnBox(g_formatString(g_getText("sure_compose"), {resultLabel->getString()}), this,
                 callfuncN_selector(EQCompose::startComPose), 0);
}

void EQCompose::startComPose(eng::Node*) {
    eng::VariantMap params;
    params["ep_ids"] = slotIdsText();
    sendRequest("user_pro.compose", params, reply_selector(EQCompose::composeCallBack));
}

void EQCompose::mallBuyPopCallBack(eng::Node* sender) {
    // The sender's z order is taken as the number of stones just bought. It is added to the shown
    // count only; the cached stack is not changed here.
    if (sender) showStones(sender->getLocalZOrder());
}

void EQCompose::chargeStones() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserProPtr stack = cache->getUserPropertyByProId(workshop::kStoneProp);
    if (!stack) return;
    // Uses stonesNeeded from the last put-in, so this must run before reset sets it to 0. With 10
    // owned and 4 needed, 6 stay in the stack.
    stack->count -= stonesNeeded;
    // An emptied stack leaves the bag.
    if (stack->count <= 0) cache->removeFromUserPropertys(workshop::kStoneProp);
    showStones();
}

// from is 0 after a failed composition and 1 after a successful one, which spares the first piece.
// The loop reads slotCount, so it must run before reset.
void EQCompose::destroySlotPieces(int from) {
    for (int i = from; i < slotCount && i < kSlotSize; ++i)
        DataCacheManager::getInstance()->removeFromEquipmentProducts(slotIds[static_cast<size_t>(i)], true);
}

bool EQCompose::composeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_pro.compose");
    if (!params) return false;
    if (eng::vfind(*params, "message")) {
        if (showReplyMessage(*params)) return true;
        // A message that showReplyMessage does not deal with means the composition itself failed:
        // the stones and all the pieces in the slot are lost.
        g_addPopBox(g_getText("compose_fail"), true);
        chargeStones();
        destroySlotPieces(0);
        reset();
        return true;
    }
    g_addPopBox(g_getText("compose_success"), true);
    destroySlotPieces(1);
    // The result takes over the first piece's object and id; its kind, bind state, values and
    // strengthening level are written over in place.
    if (EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(slotIds[0])) {
        piece->identified = true;
        piece->bind_state = eng::vInt(*params, "bind");
        piece->equipment_id = eng::vInt(*params, "eq_id");
        workshop::readPieceValues(*params, piece.get());
        piece->strengthen_level = eng::vInt(*params, "stren_level");
        workshop::resortPiece(piece);
    } else {
        eng::log("compose: piece %d is no longer in the bag", slotIds[0]);
    }
    chargeStones();
    reset();
    return true;
}

bool EQCompose::probaCallBack(eng::VariantMap* reply) { return workshop::showProbability(this, reply); }
