/*
 * Lets the player give an identified equipment piece to a friend. A tap on a grid cell selects the
 * piece and lists its details; the send button checks that both a piece and a friend are chosen
 * and then asks for the price. confirmGift shows that price, consent sends the gift, and giftDone
 * takes the piece out of the cache and rebuilds the grid. The selected cell is the only record of
 * the choice: its tag is the piece id and its label the name.
 */
#include "equipment/EquipGive.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "equipment/PackageEquip.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr int kDetailFontSize = 20;
}  // namespace

EquipGive::EquipGive() : GiftPage(kGridEquipGive) {}
EquipGive::~EquipGive() = default;

bool EquipGive::init() {
    if (!eng::Layer::init()) return false;
    setUpPage(kChoose, kSend, toucheventselector(EquipGive::btnEndTouchEvent));
    txtExplan = g_layoutChild<eng::ui::Text>(scrollView1, "txtExplan");
    showEquipmentInfo();
    return true;
}

void EquipGive::onEnter() { GiftPage::onEnter(); }

eng::ui::Widget* EquipGive::getPicWithTwoLine(const EquipmentProduct* piece, int x, int y) {
    return PackageEquip::getPicWithTwoLine(piece, x, y);
}

void EquipGive::showEquipmentInfo() {
    const std::vector<EquipmentProductPtr> pieces = DataCacheManager::getInstance()->getIdentifiedEquipmentProducts();
    grid.build(
        static_cast<int>(pieces.size()),
        [&](int place, const eng::Vec2& at) { return PackageEquip::cellOf(*pieces[static_cast<size_t>(place)], at); },
        this, toucheventselector(EquipGive::btnEndTouchEvent));
}

// Returns 0 while no cell is selected; the send button checks the selection before it uses this
// id.
int EquipGive::selectedPieceId() const { return grid.selected() ? grid.selected()->getTag() : 0; }

std::string EquipGive::selectedName() const {
    eng::ui::Button* cell = grid.selected();
    auto* label = cell ? dynamic_cast<eng::ui::Text*>(cell->getChildByTag(grid.style.nameLabelTag)) : nullptr;
    return label ? label->getString() : std::string();
}

void EquipGive::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    if (button == btnChoose) {
        requestFriends();
        return;
    }
    if (button == btnSend) {
        if (!grid.selected()) {
            g_addPopBox(g_getText("selected_equip"), true);
            return;
        }
        if (chosenFriendId() < 1) {
            g_addPopBox(g_getText("selected_friend"), true);
            return;
        }
        askPrice(kPieceType, selectedPieceId(), 1);
        return;
    }
    // Any button other than the two above is taken for a grid cell. The old details are cleared
    // before the lookup, so they vanish even if the piece is gone.
    grid.select(button);
    txtExplan->removeAllChildrenWithCleanup(true);
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(button->getTag());
    if (!piece) {
        eng::log("gift: piece %d is no longer owned", button->getTag());
        return;
    }
    const std::vector<std::string> lines = PackageEquip::detailLines(*piece);
    // Without the third line the fourth moves up into its place.
    const float y[4] = {170, 145, 120, lines[2].empty() ? 120.f : 95.f};
    for (size_t i = 0; i < lines.size() && i < 4; ++i) {
        auto* label = eng::ui::Text::create(lines[i], "", kDetailFontSize);
        label->setName("detailLine" + std::to_string(i + 1));
        label->setAnchorPoint(eng::Vec2(0, 0));
        label->setPosition(eng::Vec2(10, y[i]));
        if (i == 0) label->setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
        txtExplan->addChild(label, 1000);
    }
}

void EquipGive::confirmGift(int price) {
    g_addWarnBox(g_formatString(g_getText("sure_give_equip"), {price, selectedName(), chosenFriendName()}), this,
                 callfuncN_selector(EquipGive::giveEquip), 0);
}

void EquipGive::giveEquip(eng::Node*) { sendGift(kPieceType, selectedPieceId(), 1); }

void EquipGive::giftDone() {
    // The name is read first because it lives in the selected cell, which the rebuilt grid below
    // replaces. The page is likewise remembered before the rebuild.
    const std::string name = selectedName();
    DataCacheManager::getInstance()->removeFromEquipmentProducts(selectedPieceId(), true);
    g_addPopBox(g_formatString(g_getText("success_give_equip"), {name, chosenFriendName()}), true);
    grid.rememberPage();
    showEquipmentInfo();
}
