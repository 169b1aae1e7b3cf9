/*
 * Runs the mail window as a loop of tab touch, count request and page build. A touch empties the
 * page container and records the tab in currentTab; the reply refills the badges and schedules the
 * page, which is built for whatever currentTab then holds. Opening the window and the guide both
 * go through the same touch handler. Kinds and tab tags run from 1 to 4, while the arrays start at
 * 0, so kind n is at index n - 1.
 */
#include "messaging/EmailTab.h"

#include <new>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "messaging/MailsList.h"
#include "platform/engine/UserDefault.h"
#include "ui/ClippingGuide.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

constexpr float kBadgeWidth = 30;
const eng::Vec2 kBadgeAt(92, 40);
const eng::Vec2 kCounterAt(20, 20);
constexpr int kCounterFontSize = 20;

const char* const kTitleKeys[EmailTab::kKinds] = {"personal_mails", "army_group_mails", "fight_info_mails",
                                                 "system_info_mails"};
const char* const kCounterKeys[EmailTab::kKinds] = {"privateMails", "armyGroupMails", "fightInfoMails",
                                                   "systemInfoMails"};

struct GuideOverlay {
    eng::Vec2 hole;
    const char* textKey;
};
// Overlay n points at tab n.
const GuideOverlay kGuide[EmailTab::kKinds] = {{eng::Vec2(135, 880), "guide_to_ckyj4"},
                                               {eng::Vec2(245, 880), "guide_to_ckyj5"},
                                               {eng::Vec2(350, 880), "guide_to_ckyj6"},
                                               {eng::Vec2(460, 880), "guide_to_ckyj7"}};

// Guards the kind - 1 index into the arrays; tags and stored values pass through here first.
bool isKind(int kind) { return kind >= 1 && kind <= EmailTab::kKinds; }

} // namespace

EmailTab* EmailTab::create() {
    auto* tab = new (std::nothrow) EmailTab();
    if (tab && tab->init()) {
        tab->autorelease();
        return tab;
    }
    delete tab;
    return nullptr;
}

// The tab is written when the window is destroyed, and flushed so that it doesn't wait for a later
// save.
EmailTab::~EmailTab() {
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kTabKey, currentTab);
    store->flush();
}

bool EmailTab::init() {
    if (!CommonTab::init()) return false;
    std::vector<std::string> titles;
    for (const char* key : kTitleKeys) titles.push_back(g_getText(key));
    setTitleTexts(titles);
    addTitlePicture("new/menu/title/xinjian.png");
    for (int kind = 1; kind <= kKinds; ++kind) {
        auto* badge = eng::ui::ImageView::create("new/public/lvl.png");
        badge->setName("badge" + std::to_string(kind));
        const float width = badge->getContentSize().width;
        // Scales the picture to 30 wide whatever its own size: one 60 wide gets 0.5. The test
        // avoids a division by zero when the picture has no width.
        if (width > 0) badge->setScale(kBadgeWidth / width);
        badge->setPosition(kBadgeAt);
        getTabButton(kind)->addChild(badge);
        badges_[kind - 1] = badge;
    }
    return true;
}

int EmailTab::storedTab() {
    const int tab = eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, 1);
    return isKind(tab) ? tab : 1;
}

void EmailTab::onEnter() {
    CommonTab::onEnter();
    int tab = storedTab();
    // The guide overrides the stored tab, because its first overlay points at tab 1.
    if (GuideStep::isAt("CKYJ")) {
        tab = 1;
        showGuide(1);
    }
    // An artificial touch, so that opening the window selects, requests and builds just as a
    // player's tap does.
    tabEndTouchEvent(getTabButton(tab), eng::ui::TOUCH_EVENT_ENDED);
}

// On leaving rather than in the destructor: by then the scene that held the main menu may be going
// down with it.
void EmailTab::onExit() {
    CommonTab::onExit();
    if (TopMenu* menu = g_runningMainMenu()) menu->removeAnimateFromButton(TopMenu::kMailButtonTag);
}

void EmailTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    // The old page goes before the request leaves, so openPage finds nothing until the new page is
    // built.
    contentLayer->removeAllChildrenWithCleanup(true);
    for (int kind = 1; kind <= kKinds; ++kind) getTabButton(kind)->setSelected(false);
    // A tag outside 1 to 4 selects no button and leaves currentTab as it was, yet the counts are
    // still requested.
    if (isKind(tag)) {
        getTabButton(tag)->setSelected(true);
        currentTab = tag;
    }
    MyListener::getInstance()->sendExtensionMessage("not_readed_mail", nullptr, this,
                                                    reply_selector(EmailTab::notReadMailCallBack), true);
}

bool EmailTab::notReadMailCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "not_readed_mail");
    if (!params) return false;
    for (int kind = 1; kind <= kKinds; ++kind) {
        const eng::Variant* count = eng::vfind(*params, kCounterKeys[kind - 1]);
        eng::ui::ImageView* badge = badges_[kind - 1];
        // This removes the old counter text; counters_ is set to its successor in the same pass,
        // so it doesn't keep pointing at a removed node.
        badge->removeAllChildrenWithCleanup(true);
        auto* text = eng::ui::Text::create(count ? count->asString() : "", "", kCounterFontSize);
        text->setName("txtCount");
        text->setPosition(kCounterAt);
        badge->addChild(text);
        counters_[kind - 1] = text;
        // A count missing from the reply is taken as 0, which hides the badge.
        unread_[kind - 1] = count ? count->asInt() : 0;
        badge->setVisible(unread_[kind - 1] != 0);
    }
    // The page's first request needs the slot this reply's handling empties.
    scheduleOnce(schedule_selector(EmailTab::initTimerOnce), 0);
    return true;
}

void EmailTab::initTimerOnce(float) {
    if (MailsList* page = MailsList::create(currentTab)) contentLayer->addChild(page, 0, kPageTag);
}

void EmailTab::showGuide(int step) {
    const GuideOverlay& g = kGuide[step - 1];
    GuideStep::show(this, kGuideTag, step, this, toucheventselector(EmailTab::clipCallBack), g.hole, g.textKey, false,
                    kGuideZOrder);
}

// The overlay's tag is its step: a finished touch on step 2 opens tab 2 and brings up overlay 3,
// and step 4 ends the chain. The old overlay must go first, as the next one uses the same
// kGuideTag.
void EmailTab::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    const int step = node ? node->getTag() : 0;
    if (!isKind(step)) return;
    tabEndTouchEvent(getTabButton(step), type);
    if (step < kKinds) showGuide(step + 1);
}

int EmailTab::unreadCount(int kind) const { return isKind(kind) ? unread_[kind - 1] : 0; }

void EmailTab::setUnreadCount(int kind, int n) {
    if (!isKind(kind)) return;
    unread_[kind - 1] = n > 0 ? n : 0;
    // Before the first reply there is no counter text; the number is then only stored and the
    // badge shown. For 0 or less the old text stays on the hidden badge.
    if (n > 0 && counters_[kind - 1]) counters_[kind - 1]->setString(std::to_string(n));
    badges_[kind - 1]->setVisible(n > 0);
}

eng::ui::ImageView* EmailTab::badge(int kind) const { return isKind(kind) ? badges_[kind - 1] : nullptr; }
// Also nullptr for a valid kind until the first counts have arrived.
eng::ui::Text* EmailTab::counterText(int kind) const { return isKind(kind) ? counters_[kind - 1] : nullptr; }

MailsList* EmailTab::openPage() const { return dynamic_cast<MailsList*>(contentLayer->getChildByTag(kPageTag)); }

EmailTab* EmailTab::openWindow() {
    TopMenu* menu = g_runningMainMenu();
    return menu ? dynamic_cast<EmailTab*>(menu->getChildByTag(TopMenu::kMailButtonTag)) : nullptr;
}
