/*
 * Turns one table of sciences into prices, effect texts and the rows of a list page, and carries a
 * tap on a row through to the server and back. The science functions work from a kind and a level;
 * levelOf reads that level from the profile. A tap stores the row's kind in chosenKind, the
 * request sends it, and the reply handler uses it again to raise the level, charge the price and
 * redraw the row. Row index, row tag and table index are the same number, so the rows must stay in
 * table order.
 */
#include "player/PersonScience.h"

#include <climits>

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "player/UserTab.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace science {
namespace {

constexpr const char* kCount2 = "%s %d %s";
constexpr const char* kPercent = "%s%d%%%s";
constexpr int kCopperStep = 3000;
const int kGoldPrices[] = {200, 500, 1000};

// The position in this table is the kind: it numbers the row, the picture file and, plus one, the
// request, and the guide points at kinds 0 and 1. Reordering entries changes all of these. An
// entry missing from the kCount would be left with null pointers.
const Science kTable[kCount] = {
    {&UserInfoFields::leasshipS, 11, "next_info", "hero", 1, 1, kCount2, 8},
    {&UserInfoFields::createiveS, 9, "next_info", "manor", 1, 1, kCount2, 6},
    {&UserInfoFields::transportS, 20, "next_info1", "loader", 5, 0, kPercent, -1},
    {&UserInfoFields::infantryS, 20, "next_info2", "attack", 3, 0, kPercent, -1},
    {&UserInfoFields::horseS, 20, "next_info3", "attack", 3, 0, kPercent, -1},
    {&UserInfoFields::engineerS, 20, "next_info4", "attack", 3, 0, kPercent, -1},
    {&UserInfoFields::infantryDS, 20, "next_info2", "solider_life", 3, 0, kPercent, -1},
    {&UserInfoFields::horseDS, 20, "next_info3", "solider_life", 3, 0, kPercent, -1},
    {&UserInfoFields::engineerDS, 20, "next_info4", "solider_life", 3, 0, kPercent, -1},
    {&UserInfoFields::infantryD, 20, "next_info2", "baojigailv", 1, 0, kPercent, -1},
    {&UserInfoFields::horseD, 20, "next_info3", "baojigailv", 1, 0, kPercent, -1},
    {&UserInfoFields::engineerD, 20, "next_info4", "baojigailv", 1, 0, kPercent, -1},
};

} // namespace

const Science* find(int kind) { return kind >= 0 && kind < kCount ? &kTable[kind] : nullptr; }

// An unknown kind costs 0 copper. A science with gold prices uses them for three levels in a row
// from goldFrom; any other level costs 3000 copper times the next level. leasshipS at level 7
// costs 8 x 3000 = 24000 copper, at level 8 it costs 200 gold and at level 10 it costs 1000 gold.
Price price(int kind, int level) {
    Price p;
    const Science* s = find(kind);
    if (!s) return p;
    // Taken in long long so that an extreme level cannot overflow the subtraction. A negative step
    // then fails the range check before it can index kGoldPrices.
    const long long goldStep = static_cast<long long>(level) - s->goldFrom;
    if (s->goldFrom >= 0 && goldStep >= 0 && goldStep < 3) {
        p.amount = kGoldPrices[static_cast<size_t>(goldStep)];
        p.gold = true;
    } else {
        // Levels come from the server: the product is taken wide.
        p.amount = g_clampedInt((level + 1LL) * kCopperStep);
    }
    return p;
}

// The test for goldFrom >= 0 is needed because -1 would otherwise let every level from 0 up show
// gold.
std::string currencyPicture(int kind, int level) {
    const Science* s = find(kind);
    return s && s->goldFrom >= 0 && level >= s->goldFrom ? kGoldPicture : kCopperPicture;
}

std::string effect(int kind, int number) {
    const Science* s = find(kind);
    if (!s) return "";
    return g_formatString(s->format, {g_getText(s->firstKey), number, g_getText(s->lastKey)});
}

// The effect number is factor x level + base. transportS at level 4 gives 5 x 4 = 20 now and 25
// next, while leasshipS at level 0 already gives 1 because of its base. At the top level the price
// stays empty, and an unknown kind leaves all four texts empty.
Texts texts(int kind, int level) {
    Texts t;
    const Science* s = find(kind);
    if (!s) return t;
    // A percentage science at level 0 has no effect yet.
    if (s->base != 0 || level != 0) t.now = effect(kind, g_clampedInt(static_cast<long long>(s->factor) * level + s->base));
    if (level < s->topLevel) {
        t.next = effect(kind, g_clampedInt(static_cast<long long>(s->factor) * (level + 1LL) + s->base));
        t.price = std::to_string(price(kind, level).amount);
    } else {
        t.next = g_getText("full_level");
    }
    t.level = std::to_string(level);
    return t;
}

int levelOf(int kind) {
    const Science* s = find(kind);
    return s ? UserInfo::getInstance()->*(s->level) : 0;
}

} // namespace science

namespace {

const char* const kCommand = "game_user.science";
const eng::Vec2 kPictureAt(35, 20);
constexpr float kSecondGuideX = 515;
constexpr float kSecondGuideYZmwj = 755;
constexpr float kSecondGuideYJzjz = 635;
constexpr int kGuideZOrderOnScene = 500;
constexpr int kGuideZOrderOnWindow = 100;

eng::ui::Text* rowText(eng::ui::Widget* row, const char* name) { return g_layoutChild<eng::ui::Text>(row, name); }

} // namespace

PersonScience::~PersonScience() = default;

// Row 0 of the layout is both the template and the row of kind 0, so any further rows are removed
// and eleven defaults are added. Drawing starts only when all rows exist, so the added ones start
// without the sprites of drawItem.
bool PersonScience::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/personscience.json");
    auto* tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    listView1 = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    while (listView1->getItemsCount() > 1) listView1->removeLastItem();
    eng::ui::Widget* model = listView1->getItem(0);
    // Without a row in the layout an empty one takes index 0, so the added rows still land on
    // indices 1 to 11.
    if (!model) {
        eng::log("personscience: no row template");
        model = eng::ui::Layout::create();
        listView1->pushBackCustomItem(model);
    }
    if (model->getChildByTag(2)) model->removeChildByTag(2, true);
    listView1->setItemModel(model);
    for (int i = 1; i < science::kCount; ++i) listView1->pushBackDefaultItem();
    getScienceInfo();
    return true;
}

void PersonScience::getScienceInfo() {
    for (int kind = 0; kind < science::kCount; ++kind) drawItem(kind);
}

science::Texts PersonScience::getInfos(int kind) const { return getInfos2(kind, science::levelOf(kind)); }
std::string PersonScience::getInfos1(int kind, int level) { return science::texts(kind, level).now; }
science::Texts PersonScience::getInfos2(int kind, int level) { return science::texts(kind, level); }
// Gives the bare amount; whether it is gold or copper has to be taken from science::price.
int PersonScience::getNeedConsume(int kind) const { return science::price(kind, science::levelOf(kind)).amount; }

void PersonScience::drawItem(int kind) {
    eng::ui::Widget* row = listView1->getItem(kind);
    if (!row) return;
    const int level = science::levelOf(kind);
    // btnTouchEvent reads the kind back from this tag.
    row->setTag(kind);
    // The sprites added below are removed first, by tag, or each redraw after an upgrade would lay
    // another set over the old one.
    for (int tag : {kRowPictureTag, kRowCurrencyTag, kRowBadgeTag})
        if (row->getChildByTag(tag)) row->removeChildByTag(tag, true);

    eng::Sprite* picture = eng::Sprite::create(g_formatString("new/menu/science/keji%d.png", {kind}));
    picture->setAnchorPoint(eng::Vec2(0, 0));
    picture->setPosition(kPictureAt);
    row->addChild(picture, 20, kRowPictureTag);

    const science::Texts t = getInfos(kind);
    eng::ui::Text* now = rowText(row, "txtNow");
    now->setTextHorizontalAlignment(eng::ui::TextHAlignment::LEFT);
    now->setString(t.now);
    rowText(row, "txtNext")->setString(t.next);
    eng::ui::Text* needed = rowText(row, "txtNeeded");
    needed->setTextHorizontalAlignment(eng::ui::TextHAlignment::LEFT);
    needed->setString(t.price);

    auto* up = g_layoutChild<eng::ui::Button>(row, "btnUp");
    up->setTag(kUpgradeTag);
    up->setTitleFontSize(20);
    up->addTouchEventListener(this, toucheventselector(PersonScience::btnTouchEvent));

    // The layout's own currency image serves only as a position marker: it is hidden, and the
    // sprite for this level goes to the same place.
    auto* money = g_layoutChild<eng::ui::Widget>(row, "imgMoney");
    money->setVisible(false);
    eng::Sprite* currency = eng::Sprite::create(science::currencyPicture(kind, level));
    currency->setPosition(money->getPosition());
    row->addChild(currency, 20, kRowCurrencyTag);

    const eng::Size size = picture->getContentSize();
    eng::Sprite* badge = eng::Sprite::create("new/public/lvl.png");
    // The picture is anchored at its lower left corner, so adding its size gives the upper right
    // one, less 10 each way. A picture of 100 x 100 puts the badge at (125, 110).
    badge->setPosition(kPictureAt.x + size.width - 10, kPictureAt.y + size.height - 10);
    auto* levelText = eng::ui::Text::create(t.level, "", 18);
    levelText->setName("txtLevel");
    levelText->setPosition(eng::Vec2(15, 15));
    badge->addChild(levelText);
    row->addChild(badge, 1000, kRowBadgeTag);
}

// Climbs from the touched node to the first ancestor that is an item of the list, so the button
// may sit at any depth in its row. A sender outside the list is ignored.
void PersonScience::btnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    eng::Node* row = nullptr;
    for (eng::Node* n = dynamic_cast<eng::Node*>(sender); n && !row; n = n->getParent())
        if (auto* w = dynamic_cast<eng::ui::Widget*>(n); w && listView1->getIndex(w) >= 0) row = w;
    if (!row) return;
    chosenKind = row->getTag();
    const science::Price p = science::price(chosenKind, science::levelOf(chosenKind));
    // The box gets upgradeAsk as its callback, so chosenKind has to keep the kind until the player
    // answers. A copper price is sent at once.
    if (p.gold) {
        g_addWarnBox(g_formatString(g_getText("science_ask"), {p.amount}), this,
                     callfuncN_selector(PersonScience::upgradeAsk), 1);
        return;
    }
    sendUpgrade();
}

void PersonScience::upgradeAsk(eng::Node*) { sendUpgrade(); }

void PersonScience::sendUpgrade() {
    eng::VariantMap params;
    // Kinds count from 0 and the request from 1: the first row sends 1, the last sends 12.
    params["science_type"] = eng::Variant(chosenKind + 1);
    MyListener::getInstance()->sendExtensionMessage(kCommand, &params, this,
                                                    reply_selector(PersonScience::scienceUpCallBack), true);
}

bool PersonScience::scienceUpCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, kCommand);
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    const science::Science* s = science::find(chosenKind);
    if (!s) return true;
    UserInfo* user = UserInfo::getInstance();
    // The price must be taken before the level goes up: at level 8 of leasshipS it is 200 gold,
    // but after the increment the same call would give 500.
    const science::Price p = science::price(chosenKind, user->*(s->level));
    int& level = user->*(s->level);
    if (level < INT_MAX) ++level;
    user->pay(RES_COPPER, p.gold ? 0 : p.amount);
    user->pay(RES_GOLD, p.gold ? p.amount : 0);
    g_addPopBox(g_getText("level_up_success"), true);
    drawItem(chosenKind);
    enterGuideCity();
    return true;
}

// Building 1 and the city under key 20020 belong to "ZMWJ", building 2 and the city from
// getOneLevelCity to "JZJZ". At any other step it returns at once, so the reply handler can call
// it after every accepted upgrade.
void PersonScience::enterGuideCity() {
    int building = 0;
    CityPtr city;
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (GuideStep::isAt("ZMWJ")) {
        building = 1;
        auto it = cache->cityMap.find(20020);
        if (it != cache->cityMap.end()) city = it->second;
    } else if (GuideStep::isAt("JZJZ")) {
        building = 2;
        city = cache->getOneLevelCity();
    } else {
        return;
    }
    // Without the guide's city the upgrade still stands; the page stays where it is.
    if (!city) {
        eng::log("sciences: no city to go on to for guide step %s", GuideStep::code().c_str());
        return;
    }
    g_currentSelectedCity.set(city);
    if (eng::Scene* scene = InnerCity2::scene(building)) eng::Director::getInstance()->replaceScene(scene);
}

void PersonScience::onEnter() {
    eng::Layer::onEnter();
    if (!GuideStep::isAt("ZMWJ") && !GuideStep::isAt("JZJZ")) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The first step hangs on the running scene, the second on the player window if there is one;
    // clipCallBack therefore looks in both places to take a step down.
    GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, kFirstGuideStep, this,
                    toucheventselector(PersonScience::clipCallBack), eng::Vec2(win.width / 2 + 20, win.height / 2),
                    "guide_recuri_hero8", true, kGuideZOrderOnScene);
}

// Serves both guide steps and tells them apart by the sender's tag. The first step opens the
// second, and the second passes the row's upgrade button to btnTouchEvent as if the player had
// touched it.
void PersonScience::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    UserTab* window = UserTab::windowOf(this);
    if (window && window->getChildByTag(kGuideTag)) GuideStep::dismiss(window, kGuideTag);
    else GuideStep::dismiss(eng::Director::getInstance()->getRunningScene(), kGuideTag);

    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const bool zmwj = GuideStep::isAt("ZMWJ");
    if (!zmwj && !GuideStep::isAt("JZJZ")) return;
    if (node->getTag() == kFirstGuideStep) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // The x position is meant for a layout 640 wide and moves with its centring: a window 800
        // wide gives 80 + 515 = 595.
        const eng::Vec2 hole((win.width - 640) / 2 + kSecondGuideX, zmwj ? kSecondGuideYZmwj : kSecondGuideYJzjz);
        eng::Node* parent = window ? static_cast<eng::Node*>(window) : eng::Director::getInstance()->getRunningScene();
        GuideStep::show(parent, kGuideTag, kSecondGuideStep, this, toucheventselector(PersonScience::clipCallBack),
                        hole, "guide_to_up", false, kGuideZOrderOnWindow);
    } else if (node->getTag() == kSecondGuideStep) {
        // "ZMWJ" upgrades the first row and "JZJZ" the second, in step with the two heights of the
        // hole, 755 and 635.
        eng::ui::Widget* row = listView1->getItem(zmwj ? 0 : 1);
        if (row) btnTouchEvent(g_layoutChild<eng::ui::Button>(row, "btnUp"), type);
    }
}
