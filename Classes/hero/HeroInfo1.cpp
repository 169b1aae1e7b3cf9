/*
 * Shows one hero's attributes, worn pieces, skill and experience on a page of the hero window, and
 * runs the actions on that hero. Taps arrive in btnEndTouchEvent and are told apart by tag. Costly
 * or final actions pass through a confirmation box whose tag picks the request in btnAskCallBack.
 * Reply handlers look the hero up again where they need it, change the shared record and then
 * redraw or close the window. heroId is the lasting link to the hero, and lastTag carries the
 * tapped button over to the add-point reply.
 */
#include "hero/HeroInfo1.h"

#include <cmath>
#include <new>

#include "core/ClientParams.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroEpInfo.h"
#include "hero/HeroInfoSkill.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/EquipmentProductButton.h"
#include "ui/HeroListView.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

// These two tags mark both the button and its confirmation box, so the same number chooses the
// question first and the request afterwards.
constexpr int kFireTag = 5;
constexpr int kReliveTag = 6;
// Weapon, armour, book, horse: the same index selects a place here, a slot in kWornSlots and a tag
// in kPieceTags. The weapon sits above the armour on the left, the book above the horse on the
// right.
const eng::Vec2 kPiecePlaces[4] = {{161, 571}, {161, 474}, {487, 571}, {487, 474}};

// Pointers to members let one loop draw the four slots and let a tap find its slot by number.
// Changing the order means changing the places and tags with it.
EquipmentProductPtr Hero::*const kWornSlots[4] = {&Hero::weapon, &Hero::armour, &Hero::book, &Hero::horse};

// Guards dismissal: a hero who still wears something cannot be fired from this page.
bool wearsAny(const Hero& hero) { return hero.weapon || hero.armour || hero.book || hero.horse; }

// Experience past the hero's level and the span of the level, from the state's experience and the
// client parameters' addend: either may sit at the edge of its range.
struct LevelProgress {
    int gained;
    int span;
};
// With a total of 1000 needed for the current level and 1500 for the next, 1200 experience gives
// gained 200 and span 500. Both subtractions are done in 64 bits and then clamped to an int.
LevelProgress levelProgress(const Hero& hero) {
    const int lvl = hero.getLevel();
    const int from = g_getTotalHeroUpgrdeNeed(lvl);
    return {g_clampedInt(static_cast<long long>(hero.experience) - from),
            g_clampedInt(static_cast<long long>(g_getTotalHeroUpgrdeNeed(lvl + 1)) - from)};
}

}  // namespace

constexpr int HeroInfo1::kPieceTags[4];

// Gives nullptr on failure; on success the page is autoreleased and needs a parent to stay alive.
HeroInfo1* HeroInfo1::create(int heroId) {
    auto* page = new (std::nothrow) HeroInfo1();
    if (page && page->init(heroId)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

HeroInfo1::~HeroInfo1() = default;

// Builds and wires the widgets without touching hero data, which waits for onEnter, when the page
// can reach its window.
bool HeroInfo1::init(int id) {
    if (!eng::Layer::init()) return false;
    heroId = id;
    lastTag = 0;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_1.json");
    content = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    auto text = [&](const char* name) { return g_layoutChild<eng::ui::Text>(content, name); };
    nameText = text("txtHeroName");
    expText = text("txtExp");
    // This order (force, tough, brains, captain) is repeated by the values and bonuses in
    // showHeroInfo and by the member list in addPointServerCallBack.
    const char* values[4] = {"txtForce", "txtTough", "txtBrains", "txtCaptain"};
    for (int i = 0; i < 4; ++i) {
        valueTexts[i] = text(values[i]);
        bonusTexts[i] = text((std::string(values[i]) + "1").c_str());
    }
    growText = text("txtGrow");
    natureText = text("txtNature");
    spiritText = text("txtSpirit");
    loyalText = text("txtLoyal");
    const char* trends[4] = {"txtFoot", "txtRider", "txtArcher", "txtInternal"};
    for (int i = 0; i < 4; ++i) trendTexts[i] = text(trends[i]);

    const auto onTouch = toucheventselector(HeroInfo1::btnEndTouchEvent);
    for (int i = 0; i < 4; ++i) {
        addButtons[i] = g_layoutChild<eng::ui::Button>(content, "btnAdd" + std::to_string(i + 1));
        // Tags run from 1 to 4. The tag is sent to the server as "item" and, less one, indexes the
        // value that grows.
        addButtons[i]->setTag(i + 1);
        addButtons[i]->setPressedActionEnabled(true);
        addButtons[i]->addTouchEventListener(this, onTouch);
    }
    fireButton = g_layoutChild<eng::ui::Button>(content, "btnFire");
    fireButton->setTag(kFireTag);
    fireButton->setPosition(eng::Vec2(170, 150));
    fireButton->addTouchEventListener(this, onTouch);
    reliveButton = g_layoutChild<eng::ui::Button>(content, "btnRelive");
    reliveButton->setTag(kReliveTag);
    reliveButton->setPosition(eng::Vec2(320, 150));
    reliveButton->addTouchEventListener(this, onTouch);

    bindButton = eng::ui::Button::create("new/public/button5.png", "new/public/button6.png");
    bindButton->setName("btnBind");
    bindButton->setTitleFontSize(22);
    bindButton->setTag(kBindTag);
    bindButton->setPosition(eng::Vec2(470, 150));
    // Hidden by default; showHeroInfo reveals it once the hero meets the conditions for binding.
    bindButton->setVisible(false);
    bindButton->addTouchEventListener(this, onTouch);
    content->addChild(bindButton);

    // The layout's bar serves just as a marker: it is hidden, and its position and z-order go to
    // the bar created here.
    auto* placeholder = g_layoutChild<eng::ui::Widget>(content, "progressBar1");
    placeholder->setVisible(false);
    expBar = eng::ui::LoadingBar::create("new/gui/loadingbar.png");
    expBar->setName("expBar");
    expBar->setScale9Enabled(true);
    // Must be off for the explicit size below to hold; otherwise the widget takes the size of its
    // texture.
    expBar->ignoreContentAdaptWithSize(false);
    expBar->setContentSize(eng::Size(200, 20));
    expBar->setPosition(placeholder->getPosition());
    content->addChild(expBar, placeholder->getLocalZOrder());
    return true;
}

HeroInfoTab* HeroInfo1::window() { return HeroInfoTab::of(this); }

// Finds the hero by id through the window and refreshes viewMode at the same time. A null result
// means the page cannot go on, and the window has been told to close if there was one.
HeroPtr HeroInfo1::shownHero() {
    HeroInfoTab* tab = window();
    HeroPtr hero = tab ? tab->findHero(heroId, &viewMode) : nullptr;
    // The hero left the player (fired, captured) while the page showed it.
    if (!hero && tab) tab->closeWindow();
    return hero;
}

void HeroInfo1::onEnter() {
    eng::Layer::onEnter();
    HeroPtr hero = shownHero();
    if (!hero) return;
    // A viewed hero can be looked at but not changed, so the action buttons go before the page is
    // filled.
    if (viewMode) {
        for (eng::ui::Button* b : addButtons) b->setVisible(false);
        fireButton->setVisible(false);
        reliveButton->setVisible(false);
        bindButton->setVisible(false);
    }
    showHeroInfo();

    eng::Vec2 hole;
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The guide follows the first hero of the player's list, which need not be the hero on this
    // page.
    const HeroPtr first = cache->heroList.empty() ? nullptr : cache->heroList.front();
    HeroInfoTab* tab = window();
    // No guide appears when that hero wears nothing, because guideHole then returns false and
    // leaves hole unset.
    if (tab && first && GuideStep::isAt("ZBJD") &&
        guideHole(*first, eng::Director::getInstance()->getWinSize().width, &hole))
        GuideStep::show(tab, kGuideTag, 15, this, toucheventselector(HeroInfo1::clipCallBack), hole, "guide_to_zbjd9");
}

// Picks the first worn piece in the order armour, book, horse, weapon. The offset centres a 640
// wide page in the window: at a width of 960 it is 160, so the armour's hole lies at x 315.
bool HeroInfo1::guideHole(const Hero& hero, float windowWidth, eng::Vec2* at) {
    const float ox = (windowWidth - 640) / 2;
    if (hero.armour) *at = eng::Vec2(ox + 155, 550);
    else if (hero.book) *at = eng::Vec2(ox + 495, 650);
    else if (hero.horse) *at = eng::Vec2(ox + 495, 550);
    else if (hero.weapon) *at = eng::Vec2(ox + 155, 650);
    else return false;
    return true;
}

// Takes 35 percent of the experience, cuts off the fraction and counts whole units of 5000. 50000
// gives 17500 and so 3; 14000 gives 4900 and so 0. The number is used in the question before
// firing, while the amount credited comes from the server's reply.
int HeroInfo1::fireCount(int experience) {
    return static_cast<int>(std::trunc(experience * 0.35)) / 5000;
}

// Can run again on the same page, as after binding: nodes created here are removed by tag or
// handle before new ones are added.
void HeroInfo1::showHeroInfo() {
    HeroPtr hero = shownHero();
    if (!hero) return;
    DataCacheManager* cache = DataCacheManager::getInstance();
    // The title is more than a label: btnEndTouchEvent compares it to decide between binding and
    // unbinding, so it has to follow the hero's bound flag.
    if (!viewMode) bindButton->setTitleText(g_getText(hero->bound != 0 ? "unbundling" : "equip_bind"));

    nameText->setString(hero->name);
    cache->setHeroColor(hero->swordman_id, nameText);

    // The level badge, kind icon and bound mark are children of the head, so removing the head
    // clears them too.
    content->removeChildByTag(kHeadTag);
    eng::Sprite* head = eng::Sprite::create(gGetHeroHeadPath(hero->image, false));
    head->setName("head");
    head->setPosition(326, 509);
    refreshJobSprite(head, hero->kind);
    content->addChild(head, kHeadTag, kHeadTag);
    const eng::Size headSize = head->getContentSize();
    eng::Sprite* badge = eng::Sprite::create("new/public/lvl.png");
    badge->setName("levelBadge");
    badge->setPosition(headSize.width - 10, headSize.height - 10);
    head->addChild(badge);
    auto* level = eng::ui::Text::create(std::to_string(hero->getLevel()), "", 18);
    level->setName("level");
    level->setPosition(badge->getPosition());
    head->addChild(level, 30);

    const LevelProgress progress = levelProgress(*hero);
    expText->setString(std::to_string(progress.gained) + "/" + std::to_string(progress.span));
    // The bar is filled on the next tick by initTimerOnce, not here.
    scheduleOnce(schedule_selector(HeroInfo1::initTimerOnce), 0);

    const int values[4] = {hero->kungfu, hero->tough, hero->intell, hero->leadership};
    const int bonuses[4] = {hero->getEPKungfuTotal(), hero->getEPToughTotal(), hero->getEPIntellTotal(),
                            hero->getEPLeadershipTotal()};
    for (int i = 0; i < 4; ++i) {
        valueTexts[i]->setString(std::to_string(values[i]));
        if (bonuses[i] != 0) bonusTexts[i]->setString("+" + std::to_string(bonuses[i]));
    }
    growText->setString(std::to_string(hero->attribute_points));
    // Uses find so that an unknown character shows as an empty text and adds no entry to the map.
    auto character = g_swordmanCharacterMap.find(hero->character);
    natureText->setString(character != g_swordmanCharacterMap.end() ? character->second : std::string());
    spiritText->setString(std::to_string(hero->physical));
    loyalText->setString(std::to_string(hero->loyalty));
    const int trends[4] = {hero->getInfantryTrendTotal(), hero->getHorseTrendTotal(), hero->getEngineerTrendTotal(),
                           hero->getPoliticTrendTotal()};
    for (int i = 0; i < 4; ++i) trendTexts[i]->setString(std::to_string(trends[i]));

    // The size test comes first, so that parameter 5 is read just when the list is long enough.
    // Binding then needs that parameter to be non-zero, a positive swordman_id and kind 30.
    if (!viewMode && g_clientParamItems().size() > 5 && g_clientParamInt(5) != 0 && hero->swordman_id > 0 &&
        hero->kind == 30)
        bindButton->setVisible(true);

    // The mark is taken off before its handle is cleared, and this happens even if no new one
    // follows, so a count that has dropped to zero disappears.
    if (eng::Node* old = livesMark.get()) old->removeFromParent();
    livesMark.reset();
    if (!viewMode && hero->lives != 0) {
        eng::Sprite* mark = eng::Sprite::create("new/public/life.png");
        mark->setName("livesMark");
        mark->setPosition(content->getContentSize().width / 2 - 80, content->getContentSize().height / 2 - 10);
        // No font ships under this name: the label falls back to the system font.
        auto* count = eng::ui::Text::create(std::to_string(hero->lives), "new/fonts/Marker Felt.ttf", 20);
        count->setName("lives");
        count->setColor(eng::Color3B(255, 255, 255));
        count->setPosition(eng::Vec2(15, mark->getContentSize().height - 25));
        mark->addChild(count);
        content->addChild(mark, kLivesZOrder);
        livesMark.reset(mark);
    }
    // Needs no removal of its own, since it hangs on the freshly made head.
    if (!viewMode && hero->bound != 0) {
        eng::Sprite* bound = eng::Sprite::create("new/public/ep_bind.png");
        bound->setName("boundMark");
        bound->setPosition(headSize.width - 15, 50);
        head->addChild(bound);
    }

    for (int i = 0; i < 4; ++i) {
        // Clears the place before testing the slot, so a piece that was taken off vanishes from
        // the page.
        content->removeChildByTag(kPieceTags[i]);
        const EquipmentProductPtr& piece = (*hero).*kWornSlots[i];
        if (!piece) continue;
        EquipmentProductButton* button = EquipmentProductButton::create(piece.get());
        if (!button) continue;
        button->setName("piece" + std::to_string(kPieceTags[i]));
        button->setPosition(kPiecePlaces[i]);
        button->addTouchEventListener(this, toucheventselector(HeroInfo1::btnEndTouchEvent));
        content->addChild(button, kPieceTags[i]);
        // Tagged by its place; a tap looks the place's piece up again.
        button->setTag(kPieceTags[i]);
    }

    content->removeChildByTag(kSkillTag);
    // A skill of zero or less means no button. The picture is scaled to a width of 70: one 140
    // wide gets 0.5.
    if (hero->skill > 0) {
        eng::ui::Button* skill = eng::ui::Button::create("new/pic/skill/" + std::to_string(hero->skill) + ".png");
        skill->setName("skill");
        skill->setPosition(eng::Vec2(521, 383));
        if (skill->getContentSize().width > 0) skill->setScale(70 / skill->getContentSize().width);
        skill->addTouchEventListener(this, toucheventselector(HeroInfo1::btnEndTouchEvent));
        content->addChild(skill, kSkillTag, kSkillTag);
    }
}

// Replaces the kind icon on the given head by tag, so it can be called repeatedly on the same node
// without stacking icons.
void HeroInfo1::refreshJobSprite(eng::Node* head, int kind) {
    if (!head) return;
    head->removeChildByTag(kKindTag);
    eng::Sprite* job = eng::Sprite::create("new/menu/hero/job" + std::to_string(kind) + ".png");
    job->setName("kind");
    // Anchoring by the upper left corner lets the icon sit flush in the head's upper left corner
    // whatever its size.
    job->setAnchorPoint(eng::Vec2(0, 1));
    job->setPosition(0, head->getContentSize().height);
    head->addChild(job, 0, kKindTag);
}

void HeroInfo1::initTimerOnce(float) {
    // The hero may have left between scheduling and this tick, hence the new lookup.
    HeroPtr hero = shownHero();
    if (!hero) return;
    const LevelProgress p = levelProgress(*hero);
    // Multiplies before dividing, in 64 bits: 200 of 500 gives 40, while dividing first would give
    // 0, and 30 million times 100 would not fit an int. A span of zero shows an empty bar instead
    // of dividing by it.
    expBar->setPercent(p.span > 0 ? static_cast<float>(static_cast<long long>(p.gained) * 100 / p.span) : 0.f);
}

void HeroInfo1::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void HeroInfo1::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Kept beyond this call because the add-point reply uses it to find which value to raise.
    lastTag = node->getTag();
    HeroPtr hero = shownHero();
    if (!hero) return;
    HeroInfoTab* tab = window();
    eng::VariantMap params;
    switch (lastTag) {
    case 1: case 2: case 3: case 4:
        params["sw_id"] = heroId;
        params["item"] = lastTag;
        send("user_swordman.add_point", params, reply_selector(HeroInfo1::addPointServerCallBack));
        break;
    case 9: case 10: case 11: case 12:
        // Tags 9 to 12 map to slots 0 to 3, so 10 opens the armour. The slot is read at the time
        // of the tap, and one emptied since drawing opens nothing.
        if (const EquipmentProductPtr& piece = (*hero).*kWornSlots[lastTag - 9]; piece && tab)
            tab->addPopup(HeroEpInfo::create(piece->id, heroId));
        break;
    case kSkillTag:
        if (tab) tab->addPopup(HeroInfoSkill::create(hero->skill));
        break;
    case kFireTag:
        // Worn pieces block firing before the question is even asked.
        if (wearsAny(*hero)) {
            g_addPopBox(g_getText("hero_fire_err1"), true);
            break;
        }
        // The box carries kFireTag, which btnAskCallBack receives back as the sender's tag.
        g_addWarnBox(g_formatString(g_getText("hero_fire_ask"), {hero->name, fireCount(hero->experience)}), this,
                     callfuncN_selector(HeroInfo1::btnAskCallBack), kFireTag);
        break;
    case kReliveTag:
        // Asks the server first; the revival itself is requested after the player agrees to the
        // hint in the reply.
        params["id"] = heroId;
        send("user_swordman.relive_hero_inquiry", params, reply_selector(HeroInfo1::reviveAskCallBack));
        break;
    case kBindTag:
        // Unbinding is confirmed at once, whereas binding first fetches a message from the server
        // to show in its question.
        if (bindButton->getTitleText() == g_getText("unbundling")) {
            g_addWarnBox(g_getText("sure_unbind_hero"), this, callfuncN_selector(HeroInfo1::sureUnbindCallBack),
                         kBindTag);
        } else {
            params["cs_id"] = heroId;
            send("equipment_product.get_isPrice", params, reply_selector(HeroInfo1::getPriceCallBack));
        }
        break;
    default: break;
    }
}

// Runs after the player confirms. A null sender counts as tag 0, which matches no case and sends
// nothing.
void HeroInfo1::btnAskCallBack(eng::Node* sender) {
    eng::VariantMap params;
    switch (sender ? sender->getTag() : 0) {
    case kFireTag:
        params["sw_id"] = heroId;
        send("user_swordman.fire", params, reply_selector(HeroInfo1::fireServerCallBack));
        break;
    case kReliveTag:
        params["sw_id"] = heroId;
        send("user_swordman.revive", params, reply_selector(HeroInfo1::reliveServerCallBack));
        break;
    case kBindTag: {
        eng::UserDefault* store = eng::UserDefault::getInstance();
        params["cs_id"] = heroId;
        // The server's number and name are read from the stored user settings at the moment of
        // sending.
        params["host_id"] = store->getIntegerForKey("server_serial");
        params["host_name"] = store->getStringForKey("server_name");
        send("equipment_product.bindswordman", params, reply_selector(HeroInfo1::bindSwordmanCallBack));
        break;
    }
    default: break;
    }
}

// Has its own callback because kBindTag in btnAskCallBack already stands for binding.
void HeroInfo1::sureUnbindCallBack(eng::Node*) {
    eng::VariantMap params;
    params["original_cs_id"] = heroId;
    params["host_id"] = eng::UserDefault::getInstance()->getIntegerForKey("server_serial");
    send("equipment_product.unbindSwordman", params, reply_selector(HeroInfo1::unBindSwordmanCallBack));
}

// Applies the point locally after the server accepts it, instead of fetching the hero again. Just
// the grown value and the remaining points are rewritten on the page.
bool HeroInfo1::addPointServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.add_point");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    // Ordered by button tag: tag 3 gives index 2, which raises intell by one.
    int Hero::*const grown[4] = {&Hero::kungfu, &Hero::tough, &Hero::intell, &Hero::leadership};
    if (lastTag >= 1 && lastTag <= 4) {
        (*hero).*grown[lastTag - 1] += 1;
        valueTexts[lastTag - 1]->setString(std::to_string((*hero).*grown[lastTag - 1]));
    }
    hero->attribute_points -= 1;
    growText->setString(std::to_string(hero->attribute_points));
    return true;
}

bool HeroInfo1::fireServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.fire");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    // Works from the id alone, so no lookup is needed before the hero is removed from the cache.
    cache->fireHero(heroId);
    g_addPopBox(eng::vString(*params, "addition_info"), true);
    const int jys = eng::vInt(*params, "numOfJys");
    // Credits the amount named by the server; zero or less adds nothing.
    if (jys > 0) cache->buyProperty(250, jys);
    // Comes last, since the page has no hero left to show.
    if (HeroInfoTab* tab = window()) tab->closeWindow();
    return true;
}

bool HeroInfo1::reviveAskCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.relive_hero_inquiry");
    if (!params) return false;
    // A reply with "hint" becomes a question whose kReliveTag leads to the revive request; a reply
    // without it is shown as a plain message.
    if (eng::vfind(*params, "hint"))
        g_addWarnBox(eng::vString(*params, "hint"), this, callfuncN_selector(HeroInfo1::btnAskCallBack), kReliveTag);
    else
        BaseLayer::showReplyMessage(*params);
    return true;
}

bool HeroInfo1::reliveServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "user_swordman.revive");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    // The shared hero record is updated before the picker is refreshed, so that the list can read
    // the new status.
    hero->status = 10;
    hero->status_time = 0;
    const int cost = eng::vInt(*params, "need_num");
    // The cost is passed negated, as a change to the balance: a need_num of 50 becomes -50. Names
    // other than "goldCoin" are charged as silver.
    UserInfo::getInstance()->resGetOrConsume(eng::vString(*params, "need_name") == "goldCoin" ? RES_GOLD : RES_SILVER,
                                             -cost);
    if (HeroInfoTab* tab = window())
        if (HeroListView* list = tab->picker()) list->refreshHeroStatus(heroId);
    g_addPopBox(g_getText("hero_fuhuo_success"), true);
    return true;
}

bool HeroInfo1::getPriceCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.get_isPrice");
    if (!params) return false;
    // The mere presence of this key opens the question; its value is not read. The spelling has to
    // match the server's reply.
    if (eng::vfind(*params, "isVaild"))
        g_addWarnBox(eng::vString(*params, "message"), this, callfuncN_selector(HeroInfo1::btnAskCallBack), kBindTag);
    else
        BaseLayer::showReplyMessage(*params);
    return true;
}

bool HeroInfo1::bindSwordmanCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.bindswordman");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    g_addPopBox(g_formatString(g_getText("success_cycle_hero"), {hero->name}), true);
    // Set before showHeroInfo, which reads the flag to draw the bound mark and the button title.
    hero->bound = 1;
    bindButton->setTitleText(g_getText("unbundling"));
    const int unit = eng::vInt(*params, "unit");
    const int price = eng::vInt(*params, "price");
    // Unit 1 is paid in gold and unit 2 in silver; another unit charges nothing locally.
    if (unit == 1) UserInfo::getInstance()->pay(RES_GOLD, price);
    else if (unit == 2) UserInfo::getInstance()->pay(RES_SILVER, price);
    showHeroInfo();
    return true;
}

bool HeroInfo1::unBindSwordmanCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "equipment_product.unbindSwordman");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    HeroPtr hero = shownHero();
    if (!hero) return true;
    g_addPopBox(g_formatString(g_getText("success_unbind_hero"), {hero->name}), true);
    // With the flag cleared first, the redraw builds a new head without the bound mark.
    hero->bound = 0;
    bindButton->setTitleText(g_getText("equip_bind"));
    showHeroInfo();
    return true;
}

void HeroInfo1::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    HeroInfoTab* tab = window();
    // A guide may hang on the running scene or on the window; the scene is tried first, and the
    // window just when the scene has none.
    if (scene && scene->getChildByTag(kGuideTag)) GuideStep::dismiss(scene, kGuideTag);
    else if (tab) GuideStep::dismiss(tab, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    // Falls back to -1 when the sender is not a node, so the guide is dismissed without a further
    // step.
    const int step = node ? node->getTag() : -1;
    if (step == 15) {
        // Step 15 is the guide opened in onEnter; its report to the server leaves on the next
        // tick.
        scheduleOnce(schedule_selector(HeroInfo1::initOnceTimer), 0);
    } else if (step == 19) {
        // Step 19 ends the guide on this page: the main scene's guide is refreshed and then the
        // window closes.
        g_freshMainSceneGuide();
        if (tab) tab->closeWindow();
    }
}

// Reports the finished step; freshCodeCallback takes the answer and decides whether another hint
// follows.
void HeroInfo1::initOnceTimer(float) { GuideStep::report("ZBJD", this, reply_selector(HeroInfo1::freshCodeCallback)); }

bool HeroInfo1::freshCodeCallback(eng::VariantMap* reply) {
    // A reply to something else is left to other handlers, a refused one ends here, and an
    // accepted one goes on to the next hint.
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    HeroInfoTab* tab = window();
    // Shown just if the accepted report moved the guide to "JRJT". The hint's number 19 is what
    // later makes clipCallBack close the window. Its place uses the same centring as guideHole: a
    // width of 960 puts it at x 735.
    if (tab && GuideStep::isAt("JRJT")) {
        const float ox = (eng::Director::getInstance()->getWinSize().width - 640) / 2;
        GuideStep::show(tab, kGuideTag, 19, this, toucheventselector(HeroInfo1::clipCallBack), eng::Vec2(ox + 575, 150),
                        "guide_to_close");
    }
    return true;
}
