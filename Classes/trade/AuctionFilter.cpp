/*
 * Lets the player edit the auction's search settings and writes them to the local store on
 * confirmation. init fills the widgets from the store, the buttons step quality and priceOrder in
 * memory, and the name and level stay in their boxes until confirm reads them. confirm saves
 * everything first and then reopens the window's first tab, since auction::listParams builds its
 * requests from the same store keys.
 */
#include "trade/AuctionFilter.h"

#include <cstdlib>

#include "core/TextTable.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "trade/AuctionTab.h"
#include "ui/ScreenLayout.h"

namespace {

constexpr float kTitleFontSize = 20;
// Values and title keys are paired by position, so 30 shows "auction_purple"; a change to one
// array needs the same change in the other, and in the count used by btnEndTouchEvent.
constexpr int kQualities[] = {10, 20, 30, 40};
const char* const kQualityKeys[] = {"auction_white", "auction_blue", "auction_purple", "auction_orange"};
// Listed in the order the button steps through. The first, 2, is the value listParams leaves out
// of the request.
constexpr int kOrders[] = {2, 1, 0};
const char* const kOrderKeys[] = {"auction_price", "auction_price_up", "auction_price_down"};

template <size_t N>
int indexOf(const int (&values)[N], int v) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == v) return static_cast<int>(i);
    // Callers rely on -1: adding 1 gives index 0, so stepping on from an unknown value lands on
    // the first choice.
    return -1;
}

// The level box's text as the store keeps it: its decimal value, 0 when it is no number.
int levelOf(const std::string& text) {
    if (text.empty()) return 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Leading digits are enough: "12a" gives 12, while "abc", "-5" and "1000" all give 0.
    if (end == text.c_str() || v < 0 || v > 999) return 0;
    return static_cast<int>(v);
}

} // namespace

AuctionFilter::~AuctionFilter() = default;

bool AuctionFilter::init() {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* frame = loadFramedLayout("new/auction_filter.json");
    imageBg = dynamic_cast<eng::ui::ImageView*>(frame);
    // The layout's frame must be an image view; with any other widget the cast gives null and the
    // dialog fails to open.
    if (!imageBg) return false;
    eng::UserDefault* store = eng::UserDefault::getInstance();

    eng::Sprite* title = eng::Sprite::create("new/city_in/filter.png");
    title->setPosition(imageBg->getContentSize().width / 2, imageBg->getContentSize().height - 45);
    imageBg->addChild(title);

    cbxProp = g_layoutChild<eng::ui::CheckBox>(imageBg, "cbxProp");
    cbxEquip = g_layoutChild<eng::ui::CheckBox>(imageBg, "cbxEquip");
    cbxProp->setTag(kPropBoxTag);
    cbxEquip->setTag(kEquipBoxTag);
    cbxProp->addEventListenerCheckBox(this, checkboxselectedeventselector(AuctionFilter::checkBoxEvent));
    cbxEquip->addEventListenerCheckBox(this, checkboxselectedeventselector(AuctionFilter::checkBoxEvent));
    const int type = store->getIntegerForKey("auction_type", 3);
    // 1 is props, 2 is equipment and 3 is both: type 1 ticks the first box and clears the second.
    // A number outside this range leaves the ticks as the layout has them.
    if (type >= 1 && type <= 3) {
        cbxProp->setSelected(type != 2);
        cbxEquip->setSelected(type != 1);
    }

    btnColour = g_layoutChild<eng::ui::Button>(imageBg, "btnColour");
    btnPrice = g_layoutChild<eng::ui::Button>(imageBg, "btnPrice");
    btnFilter = g_layoutChild<eng::ui::Button>(imageBg, "btnFilter");
    btnCancel = g_layoutChild<eng::ui::Button>(imageBg, "btnCancel");
    const std::pair<eng::ui::Button*, int> buttons[] = {
        {btnColour, kQualityTag}, {btnPrice, kPriceTag}, {btnFilter, kConfirmTag}, {btnCancel, kCancelTag}};
    for (const auto& [button, tag] : buttons) {
        button->setTag(tag);
        button->addTouchEventListener(this, toucheventselector(AuctionFilter::btnEndTouchEvent));
    }
    // A stored value outside the steps leaves the layout's title, and the first touch starts the steps.
    quality = store->getIntegerForKey("auction_filter_quality", 10);
    // The check is needed because showQuality uses the index unchecked, and -1 would read before
    // the key array.
    if (indexOf(kQualities, quality) >= 0) showQuality();
    // Set here as well because showQuality, which also sets the size, may have been skipped.
    btnColour->setTitleFontSize(kTitleFontSize);
    priceOrder = store->getIntegerForKey("auction_price", 2);
    if (indexOf(kOrders, priceOrder) >= 0) showPriceOrder();
    btnPrice->setTitleFontSize(kTitleFontSize);

    nameBox = eng::ui::EditBox::create(eng::Size(200, 40), "new/public/inputbox.png");
    nameBox->setName("nameBox");
    nameBox->setInputMode(eng::ui::EditBox::InputMode::SINGLE_LINE);
    nameBox->setPlaceHolder(g_getText("auction_input_name"));
    nameBox->setPosition(eng::Vec2(180, 400));
    nameBox->setDelegate(this);
    nameBox->setText(store->getStringForKey("auction_filter_name", ""));
    imageBg->addChild(nameBox, 30);

    levelBox = eng::ui::EditBox::create(eng::Size(50, 40), "new/public/inputbox.png");
    levelBox->setName("levelBox");
    levelBox->setPosition(eng::Vec2(230, 305));
    levelBox->setDelegate(this);
    // Three characters fit the largest level that levelOf accepts, 999.
    levelBox->setMaxLength(3);
    levelBox->setInputMode(eng::ui::EditBox::InputMode::NUMERIC);
    levelBox->setText(std::to_string(store->getIntegerForKey("auction_filter_level", 1)));
    imageBg->addChild(levelBox, 30);
    return true;
}

// quality must be one of kQualities when this is called.
void AuctionFilter::showQuality() {
    btnColour->setTitleText(g_getText(kQualityKeys[indexOf(kQualities, quality)]));
    btnColour->setTitleFontSize(kTitleFontSize);
}

// priceOrder must be one of kOrders when this is called.
void AuctionFilter::showPriceOrder() {
    btnPrice->setTitleText(g_getText(kOrderKeys[indexOf(kOrders, priceOrder)]));
    btnPrice->setTitleFontSize(kTitleFontSize);
}

void AuctionFilter::checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    // Unticking one box ticks the other, so at least one kind stays chosen: with props alone
    // ticked, unticking props switches to equipment.
    if (type != eng::ui::CHECKBOX_STATE_EVENT_UNSELECTED) return;
    if (sender == cbxEquip) cbxProp->setSelected(true);
    else if (sender == cbxProp) cbxEquip->setSelected(true);
}

void AuctionFilter::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    switch (button->getTag()) {
    case kQualityTag:
        // The remainder wraps the steps: 40 is at index 3, and (3 + 1) % 4 gives index 0, so 10
        // follows.
        quality = kQualities[(indexOf(kQualities, quality) + 1) % 4];
        showQuality();
        break;
    case kPriceTag:
        // The steps run 2, 1, 0 and back to 2.
        priceOrder = kOrders[(indexOf(kOrders, priceOrder) + 1) % 3];
        showPriceOrder();
        break;
    case kCancelTag:
        // The choices live in this dialog's fields and widgets until confirm, so removing it
        // discards them.
        removeFromParentAndCleanup(true);
        break;
    case kConfirmTag:
        confirm();
        break;
    default:
        break;
    }
}

void AuctionFilter::confirm() {
    eng::UserDefault* store = eng::UserDefault::getInstance();
    store->setStringForKey("auction_filter_name", nameBox->getText());
    // A level of 0 switches the level filter off, since listParams sends a level only when it is
    // above 0.
    store->setIntegerForKey("auction_filter_level", levelOf(levelBox->getText()));
    // A value outside the steps (left by another build) is stored as the first step.
    store->setIntegerForKey("auction_filter_quality", indexOf(kQualities, quality) >= 0 ? quality : 10);
    store->setIntegerForKey("auction_price", indexOf(kOrders, priceOrder) >= 0 ? priceOrder : 2);
    const bool props = cbxProp->isSelected();
    const bool pieces = cbxEquip->isSelected();
    // The same numbers init reads back: both boxes give 3, equipment alone 2, and what remains 1.
    store->setIntegerForKey("auction_type", props && pieces ? 3 : pieces ? 2 : 1);
    store->flush();
    // Opening the tab may make the window drop this dialog; the extra reference keeps it alive
    // until the last line has run.
    eng::RefPtr<AuctionFilter> keep(this);
    // The settings must be stored by now, because the page opened here builds its request from
    // them.
    if (auto* window = dynamic_cast<AuctionTab*>(getParent()))
        window->tabEndTouchEvent(window->tabButton1, eng::ui::TOUCH_EVENT_ENDED);
    removeFromParentAndCleanup(true);
}
