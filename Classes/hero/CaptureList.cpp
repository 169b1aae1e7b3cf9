/*
 * Shows one of three paged lists, picked by a kind number that selects a row of a static table
 * with the request command, the reply's array key and the row button. Building the screen wires
 * the paging helper and the row templates, then asks for page 1. Replies enter through one thin
 * handler per list and meet in a shared routine that checks them, updates the paging and draws a
 * row per record. Touches run the other way: paging tags go to the paging helper, while a row's
 * action button opens a pop-up for the id kept as the row's tag.
 */
#include "hero/CaptureList.h"

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "country/CountryRows.h"
#include "hero/CaptureOperate.h"
#include "hero/HeroInfoTab.h"
#include "hero/HeroTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

// Columns are kind, command, reply array key, button text key and button tag. The reply handlers
// index this table by position, so the order of the rows must stay. Kind 4 has no button text;
// that is fine as long as only drawCaptive reads it, and takeList sends kind 4 to drawLog.
const CaptureList::Kind CaptureList::kKinds[3] = {
    {2, "user_swordman.captured_list", "captured_array", "save_hero", kRescueTag},
    {3, "user_swordman.capture_list", "capture_array", "visit_hero", kVisitTag},
    {4, "user_swordman.capture_rec", "array", nullptr, 0},
};

namespace {
const char* const kDateFormat = "%Y-%m-%d %H:%M:%S";
const eng::Color3B kLabelColour(245, 222, 179);
// Used twice in drawCaptive: the capturer label starts here, and the owner button before it is
// given an end 4 short of it.
constexpr float kCapturerLabelX = 320;

// With corner set, the anchor moves to the bottom left, so `at` is where the text begins; without
// it the text keeps its default anchor, as the name under the portrait does.
eng::ui::Text* addText(eng::Node* parent, const std::string& text, int size, const eng::Vec2& at, bool corner,
                       int z = 0) {
    auto* t = eng::ui::Text::create(text, "", size);
    if (corner) t->setAnchorPoint(eng::Vec2(0, 0));
    t->setPosition(at);
    parent->addChild(t, z);
    return t;
}

eng::ui::Text* addLabel(eng::Node* parent, const char* key, const eng::Vec2& at) {
    eng::ui::Text* t = addText(parent, g_getText(key), 20, at, true);
    t->setColor(kLabelColour);
    return t;
}

// Null when no scene is running or the child under that tag is not a TopMenu; both callers check
// for it before they open a window.
TopMenu* mainMenu() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TopMenu*>(scene->getChildByTag(kTopMenuTag)) : nullptr;
}
}  // namespace

// The pointer goes into the static table, so it stays valid and nobody owns it. A kind outside 2
// to 4 gives nullptr, which init and getCaptureList both handle.
const CaptureList::Kind* CaptureList::kindOf(int k) {
    for (const Kind& entry : kKinds)
        if (entry.kind == k) return &entry;
    return nullptr;
}

CaptureList* CaptureList::create(int kind) { return g_createScreen<CaptureList>(kind); }

CaptureList::~CaptureList() = default;

void CaptureList::onEnter() { eng::Layer::onEnter(); }

bool CaptureList::init(int k) {
    if (!eng::Layer::init()) return false;
    kind = k;
    root = g_loadScreenLayout(this, "new/general_list.json");
    auto* panel = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    const Kind* info = kindOf(kind);
    // A kind other than 2 or 3 falls through to the record handler, but for an unknown kind
    // getCaptureList stops the first request.
    SEL_ReplyHandler handler = kind == 2   ? reply_selector(CaptureList::heroCapturedListCallBack)
                               : kind == 3 ? reply_selector(CaptureList::heroCaptureListCallBack)
                                           : reply_selector(CaptureList::captureRecordCallBack);
    PagedListConfig config;
    config.command = info ? info->command : "";
    config.listKey = info ? info->arrayKey : "";
    // The paging buttons and the rows' action buttons share btnEndTouchEvent, which tells them
    // apart by tag.
    listView1 = paging.build(this, handler, config, panel, eng::Vec2(379, 174), this,
                             toucheventselector(CaptureList::btnEndTouchEvent));
    listView1->setBounceEnabled(true);
    btnLeft = g_layoutChild<eng::ui::Button>(panel, "btnLeft");
    btnRight = g_layoutChild<eng::ui::Button>(panel, "btnRight");
    btnGo = g_layoutChild<eng::ui::Button>(panel, "btnGo");
    btnGo->setPressedActionEnabled(true);
    txtPage = paging.label();
    pageBox = paging.box();
    // Has to come before the first request, because takeList makes its rows through this object.
    rows.attach(listView1);
    getCaptureList(1);
    return true;
}

void CaptureList::getCaptureList(int page) {
    if (!kindOf(kind)) return;
    paging.ask(page);
}

// Each handler passes its own table row, not the one of the open kind, so a reply is matched
// against the command that the handler stands for.
bool CaptureList::heroCapturedListCallBack(eng::VariantMap* reply) { return takeList(reply, kKinds[0]); }
bool CaptureList::heroCaptureListCallBack(eng::VariantMap* reply) { return takeList(reply, kKinds[1]); }
bool CaptureList::captureRecordCallBack(eng::VariantMap* reply) { return takeList(reply, kKinds[2]); }

// Returns false only when the reply does not belong to this command; once it does, the result is
// true even if nothing could be drawn.
bool CaptureList::takeList(eng::VariantMap* reply, const Kind& k) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, k.command);
    if (!params) return false;
    // A reply that carries a message ends here, before the paging or the rows are touched, so the
    // page on show stays as it was.
    if (BaseLayer::showReplyMessage(*params)) return true;
    const eng::Variant* array = eng::vfind(*params, k.arrayKey);
    if (!array || array->getType() != eng::Variant::Type::VECTOR) {
        eng::log("%s: no list under \"%s\"", k.command, k.arrayKey);
        return true;
    }
    if (k.kind != kind) return true;  // a page of another list: not ours to draw
    // Reached only with a real list of the open kind, so a refused or malformed reply cannot move
    // the page state.
    paging.takeReply(*params);
    const eng::VariantList& records = array->asList();
    std::vector<eng::ui::Widget*> made = rows.refill(records.size());
    // Bounded by both counts, so neither vector is read past its end if they differ.
    for (size_t i = 0; i < made.size() && i < records.size(); ++i) {
        // A bad record leaves its row undrawn but still uses up the index: if record 1 of 3 is
        // bad, record 2 is still drawn in row 2.
        if (records[i].getType() != eng::Variant::Type::MAP) {
            eng::log("%s: record %zu is not a record", k.command, i);
            continue;
        }
        if (k.kind == 4) drawLog(made[i], records[i].asMap());
        else drawCaptive(made[i], records[i].asMap(), k);
    }
    return true;
}

// Builds the row from code: portrait and name on the left, owner, capturer and the two times
// beside it, and the action button. The id is stored as a tag on both the row and the portrait,
// because the action button finds it through the row and the portrait's handler reads its own.
void CaptureList::drawCaptive(eng::ui::Widget* row, const eng::VariantMap& record, const Kind& k) {
    const int id = eng::vInt(record, "id");
    row->setTag(id);
    eng::Node* part = TemplateRows::madePart(row);
    const float height = row->getContentSize().height;

    auto* frame = eng::ui::ImageView::create("new/public/herobg.png");
    frame->setName("heroFrame");
    frame->setPosition(eng::Vec2(70, height / 2));
    part->addChild(frame);
    const eng::Size frameSize = frame->getContentSize();
    auto* head = eng::ui::Button::create(gGetHeroHeadPath(eng::vString(record, "image"), true));
    head->setName("btnHead");
    // The portrait is a child of the frame, so half the frame's size is its centre in the frame's
    // own coordinates.
    head->setPosition(eng::Vec2(frameSize.width / 2, frameSize.height / 2));
    head->setTag(id);
    head->setPressedActionEnabled(true);
    head->addTouchEventListener(this, toucheventselector(CaptureList::herobtnTouchEvent));
    frame->addChild(head);
    auto* strip = eng::Sprite::create("new/public/wenzibeijing3.png");
    strip->setAnchorPoint(eng::Vec2(0, 0));
    strip->setPosition(eng::Vec2(0, 0));
    // The strip at 20 lies over the portrait and the name at 30 lies over the strip, which keeps
    // the name readable.
    frame->addChild(strip, 20);
    eng::ui::Text* name = addText(frame, eng::vString(record, "name"), 20, eng::Vec2(frameSize.width / 2, 8), false, 30);
    name->setName("txtName");
    // Without a swordman_id there is nothing to look the colour up by, and the name keeps its
    // default colour.
    if (eng::vfind(record, "swordman_id"))
        DataCacheManager::getInstance()->setHeroColor(eng::vInt(record, "swordman_id"), name);

    // The title doubles as data: btnPersonTouchCallBack reads it back as the player to show, so it
    // must stay the bare name, with no prefix or shortening.
    auto personButton = [&](const std::string& who, const char* widgetName, const eng::Vec2& at, float endX) {
        auto* b = eng::ui::Button::create("new/public/lowerLine3.png", "new/public/lowerLine4.png");
        b->setName(widgetName);
        b->setTitleText(who);
        b->setTitleFontSize(21);
        b->setAnchorPoint(eng::Vec2(0, 0));
        b->setPosition(at);
        g_endLineButtonAt(b, endX);
        b->addTouchEventListener(this, toucheventselector(CaptureList::btnPersonTouchCallBack));
        part->addChild(b);
        return b;
    };
    addLabel(part, "belong_user", eng::Vec2(125, 85));
    const std::string owner = eng::vString(record, "owner");
    // The owner button starts at 230 and its end is given as 320 - 4 = 316, so a long name has 86
    // units before the capturer label.
    eng::ui::Button* ownerButton = personButton(owner, "btnOwner", eng::Vec2(230, 82), kCapturerLabelX - 4);
    // The record names its owner only by name: the player's own rows are those with the player's name.
    if (!owner.empty() && owner == UserInfo::getInstance()->name) ownerButton->setTitleColor(eng::Color3B::GREEN);
    addLabel(part, "capturer", eng::Vec2(kCapturerLabelX, 85));
    personButton(eng::vString(record, "capturername"), "btnCapturer", eng::Vec2(390, 82), row->getContentSize().width);
    addLabel(part, "capture_time", eng::Vec2(122, 50));
    addText(part, g_dateToString(eng::vInt(record, "capture_time"), kDateFormat), 18, eng::Vec2(210, 50), true)
        ->setName("txtCaptureTime");
    addLabel(part, "escape_time", eng::Vec2(122, 15));
    addText(part, g_dateToString(eng::vInt(record, "escape_time"), kDateFormat), 18, eng::Vec2(210, 16), true)
        ->setName("txtEscapeTime");

    auto* action = eng::ui::Button::create("new/public/button15.png", "new/public/button16.png");
    action->setName("btnAction");
    action->setTitleText(g_getText(k.buttonKey));
    action->setTitleFontSize(18);
    action->setPosition(eng::Vec2(435, 42));
    // This tag names only the action; which captive it applies to comes from the row's tag when
    // the button is tapped.
    action->setTag(k.buttonTag);
    action->addTouchEventListener(this, toucheventselector(CaptureList::btnEndTouchEvent));
    part->addChild(action);
}

// Sets no tag and no touch handler on the row, since a log entry has no captive to open.
void CaptureList::drawLog(eng::ui::Widget* row, const eng::VariantMap& record) {
    eng::Node* part = TemplateRows::madePart(row);
    // The log is the server's text, shown as it came.
    g_addLogRowTexts(part, row->getContentSize(), eng::vString(record, "log"), eng::vInt(record, "operate_time"),
                     "txtDate");
}

void CaptureList::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    if (tag == kPreviousTag || tag == kNextTag || tag == kGoTag) {
        paging.onButton(tag);
    } else if (tag == kVisitTag || tag == kRescueTag) {
        // The row is looked up from the tapped button. With a row tagged 57, a tap on the visit
        // button becomes openPopup(57, kVisitTag).
        if (eng::ui::Widget* row = rows.rowOf(node)) openPopup(row->getTag(), tag);
    }
}

// The button tag is handed on as the pop-up's type, so kVisitTag and kRescueTag must agree with
// CaptureOperate's kVisit (10) and kRescue (20).
void CaptureList::openPopup(int heroId, int type) {
    HeroTab* window = HeroTab::of(this);
    if (!window) return;
    CaptureOperate* popup = CaptureOperate::create();
    if (!popup) return;
    popup->setParams(heroId, type);
    // The parent must be the hero window and not this list: after a success the pop-up casts its
    // parent to HeroTab to reopen the list.
    window->addChild(popup, kPopupZOrder);
}

// Opens the hero's window on the main menu instead of the hero tab window, with the id taken from
// the portrait's tag.
void CaptureList::herobtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    TopMenu* menu = mainMenu();
    if (!node || !menu) return;
    HeroInfoTab* info = HeroInfoTab::create(node->getTag(), 0, 1);
    if (!info) return;
    info->isNested = true;
    menu->addChild(info, kPopupZOrder);
}

// Opens the card of the owner or the capturer, whichever name was tapped; both buttons share this
// handler.
void CaptureList::btnPersonTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    TopMenu* menu = mainMenu();
    // An empty name would open the player's own window instead of the one named on the row.
    if (!button || !menu || button->getTitleText().empty()) return;
    UserTab* card = UserTab::create(button->getTitleText());
    if (!card) return;
    card->isNested = true;
    menu->addChild(card, kPopupZOrder);
}
