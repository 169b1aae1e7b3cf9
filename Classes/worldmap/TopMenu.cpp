/*
 * Builds the main menu layer and turns its presses into new screens or scene changes. createMenu
 * runs initDate, which builds the head bar first, then the optional guide girl, then the bars,
 * because later steps read what earlier ones made. Buttons are laid out from static tables and
 * recognised by tag: a callback looks the tag up in a table of openings, and tags not found there
 * are handled one by one. Bars move by relative slides, so the flags expanded_, sideBarOpen_ and
 * headBarShown_ are the record of where they stand and must change together with the moves. Glows
 * mirror attention flags kept in UserInfo, which outlive the menu and are read again when a new
 * one is built.
 */
#include "worldmap/TopMenu.h"

#include <functional>

#include "battle/Notice.h"
#include "battle/PvpBattle.h"
#include "city/HeroTrain.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/UserInfo.h"
#include "country/ArmyTab.h"
#include "country/ArmyTips.h"
#include "country/CountryTab.h"
#include "equipment/PackageTab2.h"
#include "hero/HeroTab.h"
#include "messaging/ChatTab.h"
#include "messaging/EmailTab.h"
#include "messaging/ForumLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/UserDefault.h"
#include "player/Activity.h"
#include "player/FriendTab.h"
#include "player/RankTab.h"
#include "player/SettingTab.h"
#include "player/UserTab.h"
#include "trade/LotteryTurn.h"
#include "trade/MallTab.h"
#include "trade/PayLayer.h"
#include "ui/GuideLayer.h"
#include "ui/HelpLayer.h"
#include "worldmap/BeaconTower.h"
#include "worldmap/ManorList.h"
#include "worldmap/ResourceLayer.h"
#include "worldmap/TaskLayer.h"

namespace {

using eng::Vec2;

// The index into this array is shared with kResourceTextPos and texts_, so all three must keep the
// same order and length.
constexpr int kResourceTypes[6] = {RES_FOOD, RES_WOOD, RES_IRON, RES_COPPER, RES_SILVER, RES_GOLD};
// Text positions in the head bar, in the order of kResourceTypes.
constexpr float kResourceTextPos[6][2] = {{194, 86}, {318, 86}, {194, 58}, {318, 58}, {194, 26}, {318, 26}};
// The player picture is scaled to this width whatever its file size: a picture 150 wide gets the
// scale 0.5.
constexpr float kHeadPictureWidth = 75.f;
// The slides are offsets, not targets. This one is the head bar's way out to the left; coming back
// uses its negative.
constexpr float kHeadBarSlide = -358.f;
constexpr float kBottomSlide = -530.f;
constexpr float kRightSlide = 560.f;
constexpr float kSideSlide = 530.f;

eng::Size winSize() { return eng::Director::getInstance()->getWinSize(); }
eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Gives 0 for a type outside the six, so an unknown type cannot be told from an empty stock.
int resourceValue(int type) {
    const UserInfo* u = UserInfo::getInstance();
    switch (type) {
    case RES_FOOD: return u->food;
    case RES_WOOD: return u->wood;
    case RES_IRON: return u->iron;
    case RES_COPPER: return u->copper;
    case RES_SILVER: return u->silver;
    case RES_GOLD: return u->gold;
    default: return 0;
    }
}

// A screen a button opens and where it goes.
struct Opening {
    int tag;
    // Called at the press, not when the table is built, so each press makes a fresh screen and
    // values read inside, such as "server_serial", are current.
    std::function<eng::Node*()> make;
    bool onScene;   // the running scene rather than the menu
    int z;
    // Given to the screen as a child, so that it can be found again by tag; it has nothing to do
    // with the button's own tag above.
    int childTag;   // INVALID_TAG: none
};

constexpr int kNoTag = eng::Node::INVALID_TAG;

// The bar buttons that only open a screen.
const std::vector<Opening>& barOpenings() {
    // Built on the first call and kept from then on, which is why findOpening may hand out
    // pointers into it. Tags 10, 17 and kShortcutTag are left out on purpose of the lookup:
    // callTopMenuDate treats them itself.
    static const std::vector<Opening> table = {
        {4, [] { return ChatTab::create("", -1); }, true, kChatTabTag, kChatTabTag},
        {1, [] { return RankTab::create(); }, false, 20, kNoTag},
        {11, [] { return CountryTab::create(); }, false, 20, kNoTag},
        {9, [] { return UserTab::create(""); }, false, 20, kNoTag},
        {16, [] { return HeroTab::create(""); }, false, 20, kNoTag},
        {15, [] { return ManorList::create(); }, false, 20, kNoTag},
        {7, [] { return MallTab::create(); }, false, 2026, kNoTag},
        {TopMenu::kMailButtonTag, [] { return EmailTab::create(); }, false, 20, TopMenu::kMailButtonTag},
        {12, [] { return FriendTab::create(""); }, false, 20, kNoTag},
        {8, [] { return ForumLayer::create(eng::UserDefault::getInstance()->getIntegerForKey("server_serial", 0)); },
         false, 20, 6543},
        {3, [] { return SettingTab::create(); }, false, 20, kNoTag},
        {6, [] { return PackageTab2::create(); }, false, 2026, kNoTag},
        {23, [] { return LotteryTurn::create(); }, false, 2000, kNoTag},
        {24, [] { return BeaconTower::create(); }, false, 2000, kNoTag},
        {25, [] { return HeroTrain::create(); }, true, 2000, 127},
        {13, [] { return HelpLayer::create(0); }, false, 20, kNoTag},
    };
    return table;
}

// The head-bar buttons that only open a screen (the resource overview has its guard).
const std::vector<Opening>& headOpenings() {
    // The head bar itself, the hide button and the competition button have no entry here;
    // uiBtnCallBack handles them in its switch after this lookup fails.
    static const std::vector<Opening> table = {
        {TopMenu::kPlayerPictureTag, [] { return UserTab::create(""); }, false, 20, kNoTag},
        {TopMenu::kMailButtonTag, [] { return EmailTab::create(); }, false, 20, TopMenu::kMailButtonTag},
        {TopMenu::kActivityButtonTag, [] { return Activity::create(); }, false, 20, kNoTag},
        {TopMenu::kTaskButtonTag, [] { return TaskLayer::create(); }, false, 20, kNoTag},
        {TopMenu::kInviteButtonTag, [] { return Notice::create(); }, false, 20, 2008},
        {TopMenu::kGuideGirlTag, [] { return GuideLayer::create(0); }, false, 2007, kNoTag},
    };
    return table;
}

// A nullptr result is the normal way for a caller to go on to its special cases.
const Opening* findOpening(const std::vector<Opening>& table, int tag) {
    for (const Opening& o : table)
        if (o.tag == tag) return &o;
    return nullptr;
}

// A null sender, or one that is not a node, yields kNoTag instead of being dereferenced.
int senderTag(eng::Ref* sender) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    return node ? node->getTag() : kNoTag;
}

// The profile's attention flag behind a head-bar button; nullptr for another tag.
bool* attentionFlag(int tag) {
    // The pointer leads into the UserInfo singleton, so writing through it changes the profile
    // itself. Callers must test for nullptr, since the competition button, for one, has no flag.
    UserInfo* u = UserInfo::getInstance();
    switch (tag) {
    case TopMenu::kMailButtonTag: return &u->hasNewMail;
    case TopMenu::kActivityButtonTag: return &u->hasNewActivity;
    case TopMenu::kTaskButtonTag: return &u->hasTaskDone;
    case TopMenu::kInviteButtonTag: return &u->hasTeamInvite;
    default: return nullptr;
    }
}

}  // namespace

// The tag here must match an entry in barOpenings or a special case in callTopMenuDate, else the
// button does nothing but close an open side bar. The mail tag also occurs in the head bar; the
// two do not clash because glows are looked up among the head bar's children.
const std::vector<TopMenu::BarButton>& TopMenu::barButtons() {
    static const std::vector<BarButton> table = {
        {LONG_BOTTOM, 4, "new/menu/liaotian.png", "new/menu/liaotian2.png", -10, -10},
        {LONG_BOTTOM, 1, "new/menu/paihang.png", "new/menu/paihang2.png", 80, -10},
        {LONG_BOTTOM, 11, "new/menu/guojia.png", "new/menu/guojia2.png", 170, -10},
        {LONG_BOTTOM, 10, "new/menu/juntuan.png", "new/menu/juntuan2.png", 260, -10},
        {LONG_BOTTOM, 9, "new/menu/geren.png", "new/menu/geren2.png", 350, -10},
        {SHORT_BOTTOM, 16, "new/menu/wujiang.png", "new/menu/wujiang2.png", -10, -10},
        {SHORT_BOTTOM, 15, "new/menu/fengdi.png", "new/menu/fengdi2.png", 80, -10},
        {LONG_RIGHT, 7, "new/menu/shangcheng.png", "new/menu/shangcheng2.png", -25, 20},
        {LONG_RIGHT, kMailButtonTag, "new/menu/xinjian.png", "new/menu/xinjian2.png", -25, 110},
        {LONG_RIGHT, 12, "new/menu/haoyou.png", "new/menu/haoyou2.png", -25, 200},
        {LONG_RIGHT, 8, "new/menu/luntan.png", "new/menu/luntan2.png", -25, 295},
        {LONG_RIGHT, 3, "new/menu/shezhi.png", "new/menu/shezhi2.png", -25, 395},
        {SHORT_RIGHT, 6, "new/menu/baoguo.png", "new/menu/baoguo2.png", -25, 20},
        {SHORT_RIGHT, kShortcutTag, "new/menu/kuaijie.png", "new/menu/kuaijie2.png", -25, 110},
        {SIDE_BAR, 17, "new/menu/fuben.png", "new/menu/fuben2.png", 360, -10},
        {SIDE_BAR, 23, "new/menu/zhuanpan.png", "new/menu/zhuanpan2.png", 270, -10},
        {SIDE_BAR, 24, "new/menu/fenghuo.png", "new/menu/fenghuo2.png", 180, -10},
        {SIDE_BAR, 25, "new/menu/xunlian.png", "new/menu/xunlian2.png", 90, -10},
        {SIDE_BAR, 13, "new/menu/bangzhu.png", "new/menu/bangzhu2.png", 0, -10},
    };
    return table;
}

// Positions count from the head bar's lower left corner, so the five buttons with y = -35 have
// their centres below its lower edge.
const std::vector<TopMenu::HeadButton>& TopMenu::headButtons() {
    static const std::vector<HeadButton> table = {
        {kHideButtonTag, "new/menu/hide1.png", "new/menu/hide2.png", 410, 19},
        {kMailButtonTag, "new/menu/xinjian.png", "new/menu/xinjian2.png", 80, -35},
        {kActivityButtonTag, "new/menu/huodong.png", "new/menu/huodong2.png", 160, -35},
        {kTaskButtonTag, "new/menu/renwu.png", "new/menu/renwu2.png", 240, -35},
        {kCompetitionButtonTag, "new/menu/jingji.png", "new/menu/jingji2.png", 320, -35},
        {kInviteButtonTag, "new/menu/tongzhi.png", "new/menu/tongzhi2.png", 400, -35},
    };
    return table;
}

// The menu comes back autoreleased, so the caller has to add it to a scene. For g_runningMainMenu
// to find it, it must be a direct child there under kTopMenuTag.
TopMenu* TopMenu::createMenu(int unused) {
    auto* menu = new (std::nothrow) TopMenu();
    if (menu && menu->initDate(unused)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool TopMenu::initDate(int) {
    if (!eng::Layer::init()) return false;
    // Must come first: addGirlGuide copies the head bar's visibility.
    addHeadBar();
    // Without a stored "open_guide" setting the guide girl is shown.
    if (eng::UserDefault::getInstance()->getBoolForKey("open_guide", true)) addGirlGuide();
    addTopDownMenu();
    return true;
}

// ---- head bar ----

void TopMenu::addHeadBar() {
    const eng::Size win = winSize();
    UserInfo* u = UserInfo::getInstance();
    // The bar is itself a button. A press on its free area arrives in uiBtnCallBack with
    // kHeadBarTag and opens the resource overview.
    headBar = eng::ui::Button::create("new/menu/person.png", "new/menu/person.png", "");
    headBar->setName("headBar");
    headBar->setAnchorPoint(Vec2(0, 1));
    headBar->setPosition(Vec2(0, win.height));
    headBar->addTouchEventListener(this, toucheventselector(TopMenu::uiBtnCallBack));
    addChild(headBar, 0, kHeadBarTag);
    const eng::Size bar = headBar->getContentSize();

    auto* flag = eng::Sprite::create("new/battle/country" + std::to_string(u->country_id) + ".png");
    flag->setAnchorPoint(Vec2(0, 1));
    flag->setPosition(Vec2(0, bar.height));
    headBar->addChild(flag, 0, kFlagTag);

    const std::string head = gGetHeroHeadPath(u->image, true);
    auto* picture = eng::ui::Button::create(head, head, "");
    picture->setName("head" + std::to_string(kPlayerPictureTag));
    picture->setPosition(Vec2(60, 54));
    // The test avoids a division by zero when the picture has no width.
    if (picture->getContentSize().width > 0) picture->setScale(kHeadPictureWidth / picture->getContentSize().width);
    picture->addTouchEventListener(this, toucheventselector(TopMenu::uiBtnCallBack));
    headBar->addChild(picture, 0, kPlayerPictureTag);

    // The texts start empty and must all be in texts_ before refreshResource runs, because
    // setResourceLabel silently skips a missing one.
    for (int i = 0; i < 6; ++i) {
        auto* text = eng::ui::Text::create("", "", 18);
        text->setName("resLabel" + std::to_string(kResourceTypes[i]));
        text->setPosition(Vec2(kResourceTextPos[i][0], kResourceTextPos[i][1]));
        headBar->addChild(text);
        texts_[i] = text;
    }
    refreshResource();

    // Needs no tag, since it has a callback of its own that does not look at the sender.
    auto* pay = eng::ui::Button::create("new/menu/paynor.png", "new/menu/paynor.png", "");
    pay->setName("payButton");
    pay->setPressedActionEnabled(true);
    pay->setPosition(Vec2(400, 70));
    pay->addTouchEventListener(this, toucheventselector(TopMenu::btnCallBackEvent));
    headBar->addChild(pay);

    // The hide button first, then the five feature buttons.
    for (const HeadButton& b : headButtons()) {
        auto* button = eng::ui::Button::create(b.normal, b.pressed, "");
        button->setName("head" + std::to_string(b.tag));
        button->setPosition(Vec2(b.x, b.y));
        button->addTouchEventListener(this, toucheventselector(TopMenu::uiBtnCallBack));
        // The invitation button stays hidden until addAnimate2Button shows it, and
        // removeAnimateFromButton hides it again.
        button->setVisible(b.tag != kInviteButtonTag);
        headBar->addChild(button, 0, b.tag);
    }

    // Brings back the glows of flags set earlier, possibly under a previous menu. This has to
    // follow the loop above, as addAnimate2Button finds its button among the head bar's children.
    if (u->hasNewMail) addAnimate2Button(kMailButtonTag);
    if (u->hasNewActivity) addAnimate2Button(kActivityButtonTag);
    if (u->hasTaskDone) addAnimate2Button(kTaskButtonTag);
    if (u->hasTeamInvite) addAnimate2Button(kInviteButtonTag);
    headBarShown_ = true;
}

void TopMenu::addGirlGuide() {
    // Makes a repeated call harmless: there is one guide girl at most.
    if (getChildByTag(kGuideGirlTag)) return;
    const eng::Size win = winSize();
    auto* girl = eng::ui::Button::create("new/menu/daohang/daohang1.png", "new/menu/daohang/daohang2.png", "");
    girl->setName("guideGirl");
    girl->setPressedActionEnabled(true);
    girl->setAnchorPoint(Vec2(1, 1));
    // The anchor is the top right corner, so with a window 640 high and an offset of 100 the
    // button's top edge lies at 640 - 300 = 340.
    girl->setPosition(Vec2(win.width, win.height - (gTopRightMenuOffset + 200)));
    girl->addTouchEventListener(this, toucheventselector(TopMenu::uiBtnCallBack));
    // A girl added while the head bar is hidden stays hidden too, in step with setTopVisible.
    girl->setVisible(headBar ? headBar->isVisible() : true);
    addChild(girl, 1, kGuideGirlTag);
}

void TopMenu::removeGirlGuide() { removeChildByTag(kGuideGirlTag); }

// Yields nullptr for a type outside the six, and also before addHeadBar has made the texts; both
// callers check for it.
eng::ui::Text* TopMenu::resourceText(int resType) const {
    for (int i = 0; i < 6; ++i)
        if (kResourceTypes[i] == resType) return texts_[i];
    return nullptr;
}

void TopMenu::refreshResource() {
    // Numbers are shortened here, not in setResourceLabel, which shows its text as given. Other
    // callers must format their own.
    for (int type : kResourceTypes) setResourceLabel(type, g_simplifyDigital(resourceValue(type)));
}

void TopMenu::setResourceLabel(int resType, const std::string& text) {
    if (eng::ui::Text* label = resourceText(resType)) label->setString(text);
}

std::string TopMenu::getResourceLabel(int resType) const {
    eng::ui::Text* label = resourceText(resType);
    // This is the text on show, in its shortened form, not the amount. An unknown type gives an
    // empty string.
    return label ? label->getString() : "";
}

// ---- bars ----

void TopMenu::addTopDownMenu() {
    const eng::Size win = winSize();

    // An invisible item as large as the window that shares the switches' handler. It starts
    // hidden, because while visible it takes taps meant for what lies beneath the menu.
    auto* catcher = eng::MenuItem::create([this](eng::Ref* s) { callMenuSwitch(s); });
    catcher->setContentSize(win);
    catcher->setPosition(Vec2(win.width / 2, win.height / 2));
    catcher->setTag(kTapCatcherTag);
    tapCatcher = eng::Menu::create(catcher);
    tapCatcher->setName("tapCatcher");
    tapCatcher->setPosition(Vec2::ZERO);
    tapCatcher->setVisible(false);
    addChild(tapCatcher, 1, kTapCatcherMenuTag);

    // This array, the names and the start positions below are indexed by the Bar enum, so a change
    // in the enum's order must be made in all of them.
    static const char* const kBarPictures[kBarCount] = {"new/menu/top/menu_bar1.png", "new/menu/top/menu_bar3.png",
                                                        "new/menu/top/menu_bar2.png", "new/menu/top/menu_bar4.png",
                                                        "new/menu/top/menu_bar1.png"};
    static const char* const kBarNames[kBarCount] = {"longBottomBar", "shortBottomBar", "longRightColumn",
                                                     "shortRightColumn", "sideBar"};
    for (int b = 0; b < kBarCount; ++b) {
        auto* bar = eng::Sprite::create(kBarPictures[b]);
        bar->setName(kBarNames[b]);
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setOpacity(168);
        std::vector<eng::MenuItem*> items;
        for (const BarButton& def : barButtons()) {
            // The whole table is scanned once per bar, so a button's place in the table decides
            // its order within its bar only.
            if (def.bar != b) continue;
            auto* item = eng::MenuItemImage::create(def.normal, def.pressed,
                                                    [this](eng::Ref* s) { callTopMenuDate(s); });
            item->setName("menu" + std::to_string(def.tag));
            item->setAnchorPoint(Vec2::ZERO);
            item->setPosition(Vec2(def.x, def.y));
            // callTopMenuDate knows the button by this tag alone.
            item->setTag(def.tag);
            items.push_back(item);
        }
        // The buttons hang in a menu inside the bar, so they slide and hide with it and need no
        // handling of their own.
        auto* menu = eng::Menu::createWithArray(items);
        menu->setPosition(Vec2::ZERO);
        bar->addChild(menu);
        bars[b] = bar;
    }
    // Read after the pictures are loaded: the column starts lower than the window's bottom edge by
    // exactly its own height, so none of it shows.
    const float rightHeight = bars[LONG_RIGHT]->getContentSize().height;
    // In a window 960 wide the long bottom bar starts at x = 960, just outside, and expanding
    // brings it to 430. The side bar starts at 950, leaving a strip 10 wide in view, and opens to
    // 420.
    const Vec2 start[kBarCount] = {Vec2(win.width, 20), Vec2(win.width - 270, 20), Vec2(win.width - 80, -rightHeight),
                                   Vec2(win.width - 80, 80), Vec2(win.width - 10, 193)};
    for (int b = 0; b < kBarCount; ++b) {
        bars[b]->setPosition(start[b]);
        // The side bar shares z-order 1 with the tap-catcher and is added after it; the other bars
        // lie above both, then the corner at 3 and the switches at 4, so the long bars slide
        // beneath those.
        addChild(bars[b], b == SIDE_BAR ? 1 : 2);
    }

    corner = eng::Sprite::create("new/menu/top/rightdown.png");
    corner->setName("corner");
    corner->setAnchorPoint(Vec2(1, 0));
    corner->setPosition(Vec2(win.width, 0));
    addChild(corner, 3);

    auto onSwitch = [this](eng::Ref* s) { callMenuSwitch(s); };
    expandSwitch = eng::MenuItemImage::create("new/menu/top/menuSwitch1.png", "new/menu/top/menuSwitch2.png", onSwitch);
    collapseSwitch =
        eng::MenuItemImage::create("new/menu/top/menuSwitch3.png", "new/menu/top/menuSwitch4.png", onSwitch);
    expandSwitch->setName("expandSwitch");
    collapseSwitch->setName("collapseSwitch");
    // Both switches occupy the same spot; callMenuSwitch keeps exactly one of them visible.
    for (eng::MenuItem* item : {expandSwitch, collapseSwitch}) {
        item->setAnchorPoint(Vec2::ZERO);
        item->setPosition(Vec2(win.width - 92, 3));
    }
    collapseSwitch->setVisible(false);
    switchMenu = eng::Menu::create(expandSwitch, collapseSwitch);
    switchMenu->setName("switchMenu");
    switchMenu->setPosition(Vec2::ZERO);
    addChild(switchMenu, 4);
}

void TopMenu::slideSideBar(bool open) {
    // The move is relative, so the call must really change the state: opening an open bar would
    // push it another 530 to the left. Callers therefore pass the opposite of sideBarOpen_ or test
    // it first.
    bars[SIDE_BAR]->runAction(eng::MoveBy::create(kSlideSeconds, Vec2(open ? -kSideSlide : kSideSlide, 0)));
    sideBarOpen_ = open;
    tapCatcher->setVisible(open);
}

void TopMenu::callMenuSwitch(eng::Ref*) {
    // Flipped before anything else, since the lines below read the new state.
    expanded_ = !expanded_;
    // Expanding gives the long bottom bar 1 * -530, to the left, and the right column +560,
    // upwards. Collapsing gives +530 and -560, so a pair of calls ends where it began.
    const float sign = expanded_ ? 1.f : -1.f;
    expandSwitch->setVisible(!expanded_);
    collapseSwitch->setVisible(expanded_);
    bars[LONG_BOTTOM]->runAction(eng::MoveBy::create(kSlideSeconds, Vec2(sign * kBottomSlide, 0)));
    bars[LONG_RIGHT]->runAction(eng::MoveBy::create(kSlideSeconds, Vec2(0, sign * kRightSlide)));
    // The short bars do not slide; they are switched off while the long ones are out and come back
    // on collapsing.
    bars[SHORT_BOTTOM]->setVisible(!expanded_);
    bars[SHORT_RIGHT]->setVisible(!expanded_);
    tapCatcher->setVisible(expanded_);
    if (sideBarOpen_) slideSideBar(false);
}

void TopMenu::place(eng::Node* screen, bool onScene, int z, int tag) {
    // Lets callers pass a factory's result straight on: a screen that could not be made is
    // ignored.
    if (!screen) return;
    eng::Node* parent = onScene ? static_cast<eng::Node*>(runningScene()) : this;
    // Can only happen with onScene, when no scene is running.
    if (!parent) return;
    parent->addChild(screen, z, tag);
}

void TopMenu::callTopMenuDate(eng::Ref* sender) {
    const int tag = senderTag(sender);
    // Has to be tested before the side bar is closed below. Otherwise a press with the bar open
    // would first close it, and the toggle would then open it again.
    if (tag == kShortcutTag) {
        slideSideBar(!sideBarOpen_);
        return;
    }
    // Any other button puts the side bar away before its screen opens, including the buttons on
    // the side bar itself.
    if (sideBarOpen_) slideSideBar(false);
    if (const Opening* o = findOpening(barOpenings(), tag)) {
        place(o->make(), o->onScene, o->z, o->childTag);
        return;
    }
    if (tag == 10) {
        // A player with an army group gets its screen on the running scene; with id 0 the tips
        // open as a child of the menu instead.
        if (UserInfo::getInstance()->army_group_id != 0) place(ArmyTab::create(), true, kArmyTabTag, kArmyTabTag);
        else place(ArmyTips::create(), false, 20);
    } else if (tag == 17) {
        CityPtr city = DataCacheManager::getInstance()->getCityByPoint(kCampaignCityId);
        // Without the city the current scene stays and the press has no effect beyond the closed
        // side bar and the log line.
        if (!city) {
            eng::log("main menu: no city %d for the campaign", kCampaignCityId);
            return;
        }
        // Set before the inner city scene is built, so that whatever reads the selected city there
        // finds the campaign's.
        g_currentSelectedCity.set(city);
        eng::Director::getInstance()->replaceScene(InnerCity2::scene(4));
    }
}

void TopMenu::uiBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    // The listener is told of the other touch phases as well; acting on the end alone gives one
    // reaction per press.
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    const int tag = senderTag(sender);
    if (const Opening* o = findOpening(headOpenings(), tag)) {
        place(o->make(), o->onScene, o->z, o->childTag);
        return;
    }
    switch (tag) {
    case kHeadBarTag:
        // The screen's tag serves as the guard: while it is still a child of the menu, a further
        // press adds no second one.
        if (!getChildByTag(kResourceScreenTag)) place(ResourceLayer::create(), false, 20, kResourceScreenTag);
        break;
    case kHideButtonTag: {
        // The flag is flipped first, then gives the direction: hiding moves the bar by -358,
        // showing by +358. The hide button, at x = 410 in the bar, ends at 52 and so stays within
        // reach to bring the bar back.
        headBarShown_ = !headBarShown_;
        headBar->runAction(eng::MoveBy::create(kSlideSeconds, Vec2(headBarShown_ ? -kHeadBarSlide : kHeadBarSlide, 0)));
        if (auto* hide = headBar->getChildByTag<eng::ui::Button>(kHideButtonTag))
            hide->loadTextureNormal(headBarShown_ ? "new/menu/hide1.png" : "new/menu/hide2.png");
        break;
    }
    case kCompetitionButtonTag: eng::Director::getInstance()->replaceScene(PvpBattle::createScene(30, nullptr)); break;
    default: break;
    }
}

void TopMenu::btnCallBackEvent(eng::Ref*, eng::ui::TouchEventType type) {
    // Like the resource overview, the recharge screen is opened once; its tag among the menu's
    // children tells whether it is there.
    if (type != eng::ui::TOUCH_EVENT_ENDED || getChildByTag(kPayScreenTag)) return;
    place(PayLayer::create(), false, 20, kPayScreenTag);
}

// ---- visibility ----

void TopMenu::setBottomVisible(bool visible) {
    // Needs the bars and switches from addTopDownMenu. The visibility of switchMenu also serves as
    // the answer of isBottomVisible.
    switchMenu->setVisible(visible);
    corner->setVisible(visible);
    if (visible) {
        bars[LONG_BOTTOM]->setVisible(true);
        bars[LONG_RIGHT]->setVisible(true);
        // Which set belongs on screen follows from expanded_; the long bars may be made visible
        // regardless, as their position keeps them outside while collapsed.
        bars[SHORT_BOTTOM]->setVisible(!expanded_);
        bars[SHORT_RIGHT]->setVisible(!expanded_);
        bars[SIDE_BAR]->setVisible(true);
        return;
    }
    // Collapsing first keeps flag, switches and positions in agreement for the next showing. It
    // makes the short bars visible, so the loop that hides all bars must come after it.
    if (expanded_) callMenuSwitch(nullptr);
    for (eng::Sprite* bar : bars) bar->setVisible(false);
}

// Also answers false before the bars have been built.
bool TopMenu::isBottomVisible() const { return switchMenu && switchMenu->isVisible(); }

void TopMenu::setTopVisible(bool visible) {
    headBar->setVisible(visible);
    // The girl is a child of the menu, not of the head bar, so she has to be hidden separately,
    // and she may be absent.
    if (eng::Node* girl = getChildByTag(kGuideGirlTag)) girl->setVisible(visible);
}

// ---- glows ----

void TopMenu::addAnimate2Button(int buttonTag) {
    // The flag is stored before the button is looked up, so the news is kept even without a button
    // and the next menu's addHeadBar shows it.
    if (bool* flag = attentionFlag(buttonTag)) *flag = true;
    if (buttonTag == kTaskButtonTag) UserInfo::getInstance()->taskAwardKnown = true;
    eng::Node* button = headBar ? headBar->getChildByTag(buttonTag) : nullptr;
    if (buttonTag == kInviteButtonTag && button) button->setVisible(true);
    // A child under kGlowTag means the button glows already; a second call changes nothing more.
    if (!button || button->getChildByTag(kGlowTag)) return;
    auto* glow = eng::Sprite::create();
    glow->setName("roundlight");
    const eng::Size size = button->getContentSize();
    glow->setPosition(Vec2(size.width / 2, size.height / 2));
    // If the animation is not in the cache, the sprite is still added, without a picture, so
    // hasGlow reports true all the same.
    if (eng::Animation* light = eng::AnimationCache::getInstance()->getAnimation("roundlight"))
        glow->runAction(eng::RepeatForever::create(eng::Animate::create(light)));
    else
        eng::log("main menu: no \"roundlight\" animation for the glow of button %d", buttonTag);
    button->addChild(glow, 0, kGlowTag);
}

void TopMenu::removeAnimateFromButton(int buttonTag) {
    // Clears the flag even if the button is missing, so a menu built later does not start with the
    // glow. taskAwardKnown, set when the task glow is added, is left as it is.
    if (bool* flag = attentionFlag(buttonTag)) *flag = false;
    eng::Node* button = headBar ? headBar->getChildByTag(buttonTag) : nullptr;
    if (buttonTag == kInviteButtonTag && button) button->setVisible(false);
    if (!button) return;
    if (eng::Node* glow = button->getChildByTag(kGlowTag)) {
        glow->stopAllActions();
        glow->removeFromParent();
    }
}

bool TopMenu::hasGlow(int buttonTag) const {
    eng::Node* button = headBar ? headBar->getChildByTag(buttonTag) : nullptr;
    // Looks at the glow node itself, not at the profile's flag.
    return button && button->getChildByTag(kGlowTag);
}

TopMenu* g_runningMainMenu() {
    eng::Scene* scene = runningScene();
    // Searches the scene's children by tag. The scene owns the result, so callers should test it
    // for nullptr and ask again after a scene change rather than keep it.
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}
