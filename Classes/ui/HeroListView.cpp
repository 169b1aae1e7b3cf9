/*
 * Builds a row of hero buttons and keeps one of them selected. setHeroVector lays the buttons out,
 * stores the owner's handler and then sends the first selection through btnCallBack, the path a
 * tap takes, so highlight, selectedHeroId, selectedIndex and the report to the owner stay in step.
 * moveFace relies on heroButtons matching the order on screen and restores that after a move. A
 * button's tag is its hero id, which links taps, the initial search and refreshHeroStatus to the
 * same hero.
 */
#include "ui/HeroListView.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/PluginChannel.h"
#include "platform/base/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Text.h"

HeroListView::~HeroListView() = default;

bool HeroListView::init() {
    if (!eng::ui::ScrollView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    setBounceEnabled(true);
    setContentSize(eng::Size(440, 120));
    setBackGroundColorType(BackGroundColorType::SOLID);
    setBackGroundColor(eng::Color3B(9, 33, 33));
    setInertiaScrollEnabled(true);
    selectedHeroId = 0;
    return true;
}

std::string HeroListView::statusPicture(int status) {
    return "new/public/hero_status_" + std::to_string(status) + ".png";
}

// Returns a button that is not yet placed, tagged or wired; setHeroVector does that. The children
// use fixed offsets that suit a 100-point head: the name bar centred at (50, 10) covers the bottom
// 20 points, the level badge sits lower left, the status icon upper right.
eng::ui::Button* HeroListView::makeHeroButton(const Hero& hero) {
    const std::string head = gGetHeroHeadPath(hero.image, true, PluginChannel::getInstance()->getChannelId());
    auto* button = eng::ui::Button::create(head, head, "");
    // The name bar and the marks stand on a 100-point head whatever size the head picture has.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(eng::Size(kHeadSize, kHeadSize));

    auto* nameBar = eng::ui::Layout::create();
    nameBar->setName("nameBar");
    nameBar->setContentSize(eng::Size(100, 20));
    nameBar->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    nameBar->setBackGroundColor(eng::Color3B::BLACK);
    nameBar->setBackGroundColorOpacity(165);
    nameBar->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    nameBar->setPosition(50, 10);
    auto* name = eng::ui::Text::create(hero.name, "", 18);
    name->setName("heroName");
    name->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    name->setPosition(50, 10);
    DataCacheManager::getInstance()->setHeroColor(hero.swordman_id, name);
    nameBar->addChild(name, 10, kNameTextTag);
    button->addChild(nameBar, 10);

    auto* badge = eng::ui::ImageView::create("new/public/lvl.png");
    badge->setName("levelBadge");
    badge->setPosition(10, 10);
    auto* level = eng::ui::Text::create(std::to_string(hero.getLevel()), "", 18);
    level->setName("heroLevel");
    level->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
    badge->addChild(level, 10);
    // Order 101 draws the badge over the name bar (10), which it overlaps.
    button->addChild(badge, 101);

    auto* status = eng::ui::ImageView::create(statusPicture(hero.status));
    status->setName("statusIcon");
    status->setPosition(90, 90);
    button->addChild(status, 101, kStatusIconTag);
    return button;
}

void HeroListView::setHeroVector(const std::vector<HeroPtr>& list, eng::Ref* owner,
                                 eng::ui::SEL_TouchEvent handler, int selectId) {
    heroes.clear();
    for (const HeroPtr& hero : list)
        if (hero) heroes.push_back(hero->id);
    const int n = static_cast<int>(heroes.size());
    // Four heroes need 4 x 120 = 480 points: the last button is centred at 430 and ends at 480.
    // With one extra place the row is 600 wide.
    if (n > 3) setInnerContainerSize(eng::Size((n + extraPlaces()) * kPlaceWidth, getContentSize().height));

    int place = leaveFirstPlaceFree ? 1 : 0;
    for (const HeroPtr& hero : list) {
        // Null entries are skipped here as in the count above, so they leave no gap in the row.
        if (!hero) continue;
        eng::ui::Button* button = makeHeroButton(*hero);
        button->setPosition(placeX(place), getContentSize().height / 2);
        button->addTouchEventListener(this, toucheventselector(HeroListView::btnCallBack));
        addChild(button, 1, hero->id);
        heroButtons.push_back(button);
        ++place;
    }

    // Owner, handler and highlight must be in place before the btnCallBack call below, or the
    // first selection would be neither reported nor marked.
    target.reset(owner);
    callback = handler;

    highlight = eng::Sprite::create("new/public/high_light100.png");
    highlight->setName("highlight");
    highlight->setVisible(false);
    addChild(highlight, 0);

    selectedHeroId = 0;
    heroCount = n;

    if (heroButtons.empty()) return;
    eng::ui::Button* first = heroButtons.front();
    if (selectId != 0) {
        auto it = std::find_if(heroButtons.begin(), heroButtons.end(),
                               [selectId](eng::ui::Button* b) { return b->getTag() == selectId; });
        if (it != heroButtons.end()) first = *it;
        else eng::log("HeroListView: hero %d is not in the list, selecting the first", selectId);
    }
    btnCallBack(first, eng::ui::TOUCH_EVENT_ENDED);
}

void HeroListView::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    selectedHeroId = button->getTag();
    if (highlight) {
        highlight->setVisible(true);
        highlight->setPosition(button->getPosition());
    }
    // The index is searched by tag on each selection because moveFace changes the order of
    // heroButtons.
    for (size_t i = 0; i < heroButtons.size(); ++i) {
        if (heroButtons[i]->getTag() == selectedHeroId) {
            selectedIndex = static_cast<int>(i);
            break;
        }
    }
    if (callback && target.get()) (target.get()->*callback)(button, type);
}

// Swaps the selected button with its neighbour, on screen and in heroButtons; at either end of the
// row nothing happens. With the selection at index 1 (x 190) and direction 1, it goes to 310, the
// neighbour comes back to 190 and selectedIndex becomes 2. The owner's handler is not called.
void HeroListView::moveFace(int direction) {
    if (direction != -1 && direction != 1) return;
    const int count = static_cast<int>(heroButtons.size());
    if (selectedIndex < 0 || selectedIndex >= count) return;
    const int other = selectedIndex + direction;
    if (other < 0 || other >= count) return;
    eng::ui::Button* selected = heroButtons[selectedIndex];
    eng::ui::Button* neighbour = heroButtons[other];
    selected->setPositionX(selected->getPositionX() + direction * kPlaceWidth);
    neighbour->setPositionX(neighbour->getPositionX() - direction * kPlaceWidth);
    std::swap(heroButtons[selectedIndex], heroButtons[other]);
    if (highlight) highlight->setPosition(selected->getPosition());
    selectedIndex = other;
}

void HeroListView::refreshHeroStatus(int heroId) {
    auto* button = dynamic_cast<eng::ui::Button*>(getChildByTag(heroId));
    if (!button) return;
    eng::Node* icon = button->getChildByTag(kStatusIconTag);
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    // Checked before anything is removed, so a hero the cache no longer has keeps its old icon.
    if (!icon || !hero) return;
    // The position is read first, since removal may free the icon.
    const eng::Vec2 at = icon->getPosition();
    icon->removeFromParentAndCleanup(true);
    auto* status = eng::ui::ImageView::create(statusPicture(hero->status));
    status->setName("statusIcon");
    status->setPosition(at);
    button->addChild(status, 101, kStatusIconTag);
}
