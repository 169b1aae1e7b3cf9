/*
 * Takes a gift of props from selection to bookkeeping. btnEndTouchEvent checks the cell, friend
 * and count and asks the price; confirmGift shows that price, giveProp sends the gift, and
 * giftDone takes the props out of the cache and rebuilds the grid. selectedPropId and giveCount
 * are set before the price is asked and read again in each later step, so they must not change in
 * between.
 */
#include "equipment/PropGive.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "equipment/PackageProp.h"
#include "ui/AmountEntry.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
constexpr int kPropType = 10;
constexpr int kCountDigits = 5;

// A missing cell or label gives an empty text, which std::atoi turns into 0, so such a cell fails
// the stock check for any valid count.
std::string cellText(eng::ui::Button* cell, int tag) {
    auto* label = cell ? dynamic_cast<eng::ui::Text*>(cell->getChildByTag(tag)) : nullptr;
    return label ? label->getString() : std::string();
}

std::string propName(int propId) {
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(propId);
    return prop ? prop->name : std::string();
}
}  // namespace

PropGive::PropGive() : GiftPage(kGridPropGive) {}
PropGive::~PropGive() = default;

bool PropGive::init() {
    if (!eng::Layer::init()) return false;
    setUpPage(kChoose, kSend, toucheventselector(PropGive::btnEndTouchEvent));
    txtExplan = g_layoutChild<eng::ui::Text>(scrollView1, "txtExplan");
    txtExplan->setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
    eng::ui::Layout* layer = grid.contentLayer;
    const float width = layer->getContentSize().width;
    auto* label = eng::ui::Text::create(g_getText("give_num"), "", 20);
    label->setName("giveNumLabel");
    label->setPosition(eng::Vec2(width - 180, 265));
    layer->addChild(label);
    countBox = amount_entry::makeBox(layer, eng::Vec2(width - 110, 270), eng::Size(70, 35), kCountDigits, this);
    countBox->setName("countBox");
    countBox->setTag(kCountBox);
    countBox->setText("1");
    showProp();
    return true;
}

void PropGive::onEnter() { GiftPage::onEnter(); }

eng::ui::Widget* PropGive::getPicWithTwoLine(const UserPro* stack, int x, int y) {
    return PackageProp::getPicWithTwoLine(stack, x, y);
}

void PropGive::showProp() {
    const std::vector<UserProPtr> stacks = DataCacheManager::getInstance()->userPropertyList;
    grid.build(
        static_cast<int>(stacks.size()),
        [&](int place, const eng::Vec2& at) { return PackageProp::cellOf(stacks[static_cast<size_t>(place)].get(), at); },
        this, toucheventselector(PropGive::btnEndTouchEvent));
}

// One handler serves both buttons and the grid cells. A sender that is neither button is taken for
// a cell, so a further button needs its own branch before the selection code.
void PropGive::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    if (button == btnChoose) {
        requestFriends();
        return;
    }
    if (button == btnSend) {
        eng::ui::Button* cell = grid.selected();
        if (!cell) {
            g_addPopBox(g_getText("selected_prop"), true);
            return;
        }
        if (chosenFriendId() < 1) {
            g_addPopBox(g_getText("selected_friend"), true);
            return;
        }
        giveCount = amount_entry::read(countBox);
        // The server is never asked about nothing to give.
        if (giveCount < 1 || countBox->getText().find('-') != std::string::npos) {
            g_addPopBox(g_getText("number_err"), true);
            return;
        }
        const std::string held = cellText(cell, grid.style.countLabelTag);
        // The count is compared with the number shown on the cell: with 3 on the label, asking for
        // 5 stops here and a gift of 3 goes on.
        if (std::atoi(held.c_str()) < giveCount) {
            g_addPopBox(g_formatString(g_getText("little_prop"), {cellText(cell, grid.style.nameLabelTag), giveCount}), true);
            return;
        }
        askPrice(kPropType, selectedPropId, giveCount);
        return;
    }
    grid.select(button);
    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(button->getTag());
    PropertyPtr prop = stack ? stack->getProperty() : nullptr;
    txtExplan->setString(prop ? prop->info : "");
    // The id is kept even when the stack is gone from the cache; only the description is emptied
    // then.
    selectedPropId = button->getTag();
}

void PropGive::confirmGift(int price) {
    // Nothing is given yet: the gift is sent from giveProp, the warning box's callback.
    g_addWarnBox(g_formatString(g_getText("sure_give_prop"), {price, giveCount, propName(selectedPropId), chosenFriendName()}),
                 this, callfuncN_selector(PropGive::giveProp), 0);
}

void PropGive::giveProp(eng::Node*) { sendGift(kPropType, selectedPropId, giveCount); }

void PropGive::giftDone() {
    g_addPopBox(g_formatString(g_getText("success_give_prop"), {giveCount, propName(selectedPropId), chosenFriendName()}), true);
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (UserProPtr stack = cache->getUserPropertyByProId(selectedPropId)) {
        // Giving 5 out of 7 leaves 2; giving all 7 leaves 0 and removes the stack, so the rebuild
        // below makes no cell for it.
        stack->count -= giveCount;
        if (stack->count <= 0) cache->removeFromUserPropertys(selectedPropId);
    }
    // The page has to be remembered before the rebuild, which starts from the stored page.
    grid.rememberPage();
    showProp();
}
