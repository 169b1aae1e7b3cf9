/*
 * Lists the hero props as boxes, sends the use command that fits the selected one and, once the
 * server agrees, repeats the effect on the cached hero. The use button chooses the command by prop
 * type and id, sometimes after asking for a number or a character. Replies meet in
 * usePropCallBack, which leads through updateMemory to applyPropToHero. usedPropId, usedAmount and
 * chosenCharacter carry the request over to the reply, so they must be set before sending.
 */
#include "hero/HeroInfo4.h"

#include <algorithm>
#include <new>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "equipment/PackageProp.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "ui/BaseLayer.h"
#include "ui/ChooseBox.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

// clang-format off
const ItemGridStyle HeroInfo4::kGridStyle = {
    "HeroInfo4", CellTagRule::PropId, "new/package/propBox1.png", "new/package/propBox2.png",
    eng::Vec2(7, 164), eng::Size(110, 155), eng::Vec2(16, 36), -1, 1, 285, 0, true, -1, 2,
    false, nullptr, 0, true, false, eng::Vec2(0, 0), "", 8};
// clang-format on

namespace {
// Holds each command this page sends. A new one has to be added here too, or usePropCallBack would
// not recognise its reply and the cached hero and stack would stay unchanged.
const char* const kUseCommands[] = {"user_pro.use_tly",         "user_pro.use_sw",       "user_pro.use_xsd",
                                    "user_pro.use_change_book", "user_pro.use_jys",      "user_pro.use_sw_batch",
                                    "user_pro.use_skill_book"};

// A negative value counts as 0 and the sum stops at the cap: 850 + 300 with cap 1000 gives 1000,
// and -5 + 300 gives 300.
int addCapped(int value, int add, int cap) { return std::min(cap, std::max(value, 0) + add); }
}  // namespace

HeroInfo4::HeroInfo4() : grid(kGridStyle) {}
HeroInfo4::~HeroInfo4() = default;

HeroInfo4* HeroInfo4::create(int heroId) {
    auto* page = new (std::nothrow) HeroInfo4();
    if (page && page->init(heroId)) {
        page->autorelease();
        return page;
    }
    delete page;
    return nullptr;
}

bool HeroInfo4::init(int id) {
    if (!eng::Layer::init()) return false;
    heroId = id;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/hero_info_4.json");
    grid.setUp(root, this, pagevieweventselector(HeroInfo4::pageViewEvent));
    explainText = g_layoutChild<eng::ui::Text>(grid.contentLayer, "txtExplain");
    useButton = g_layoutChild<eng::ui::Button>(grid.contentLayer, "btnUse");
    useButton->setTag(kUseTag);
    useButton->addTouchEventListener(this, toucheventselector(HeroInfo4::btnEndTouchEvent));
    grid.pageIndex = 0;
    showHeroInfo();
    return true;
}

void HeroInfo4::onEnter() { eng::Layer::onEnter(); }

eng::ui::Widget* HeroInfo4::getPicWithTwoLine(const UserPro* stack, int x, int y) {
    return PackageProp::getPicWithTwoLine(stack, x, y);
}

void HeroInfo4::showHeroInfo() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    // Empty stacks leave the cache before the boxes are laid out, so every box stands for a stack.
    for (const UserProPtr& stack : cache->getHeroPropertys())
        if (stack->count == 0) cache->removeFromUserPropertys(stack->prop_id);
    // The list is read again after the removal, so that the number of boxes and the stacks behind
    // them agree.
    const std::vector<UserProPtr> stacks = cache->getHeroPropertys();
    grid.build(
        static_cast<int>(stacks.size()),
        [&](int place, const eng::Vec2& at) { return PackageProp::cellOf(stacks[static_cast<size_t>(place)].get(), at); },
        this, toucheventselector(HeroInfo4::btnEndTouchEvent));
}

// The explanation belongs to the box last tapped, so it is cleared when the grid reports a turn.
void HeroInfo4::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) {
    if (grid.turned(type)) explainText->setString("");
}

// The box's tag is a prop id, and the stack is looked up in the cache each time. The result is
// nullptr when no box is selected or the stack is no longer there.
UserProPtr HeroInfo4::selectedStack() const {
    eng::ui::Button* box = grid.selected();
    return box ? DataCacheManager::getInstance()->getUserPropertyByProId(box->getTag()) : nullptr;
}

// Adds the hero's id to whatever the caller filled in, so callers leave "sw_id" out.
void HeroInfo4::send(const std::string& cmd, eng::VariantMap params) {
    params["sw_id"] = heroId;
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, reply_selector(HeroInfo4::usePropCallBack),
                                                    true);
}

// Handles two kinds of button: a tap on a box selects it and shows its text, and a tap on the use
// button acts on the selection made before.
void HeroInfo4::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (!button) return;
    if (button != useButton) {
        grid.select(button);
        UserProPtr stack = selectedStack();
        PropertyPtr prop = stack ? stack->getProperty() : nullptr;
        explainText->setString(prop ? prop->info : "");
        return;
    }
    UserProPtr stack = selectedStack();
    PropertyPtr prop = stack ? stack->getProperty() : nullptr;
    HeroPtr hero = DataCacheManager::getInstance()->getHeroById(heroId);
    if (!stack || !prop) {
        g_addPopBox(g_getText("public_pls_select_pro"), true);
        return;
    }
    HeroInfoTab* window = HeroInfoTab::of(this);
    if (!hero) {
        if (window) window->closeWindow();
        return;
    }
    // One piece is the default; the number box replaces it later in useProInputCallBack.
    usedAmount = 1;
    usedPropId = stack->prop_id;
    eng::VariantMap params;
    // The type is tested before the ids, so a prop of type 25 goes out as a skill book whatever
    // its id.
    if (prop->type == 25) {
        params["pro_id"] = usedPropId;
        send("user_pro.use_skill_book", params);
        return;
    }
    switch (usedPropId) {
    case 150: send("user_pro.use_tly", params); break;
    case 151:
    case 250: {
        InputNumber* picker = InputNumber::create();
        picker->setParams(this, callfuncN_selector(HeroInfo4::useProInputCallBack), g_getText("use_prop_num"),
                          stack->count, stack->count);
        if (window) window->addChild(picker, kPickerZOrder);
        break;
    }
    case 210:
        // A hero with a swordman_id keeps his character, so 0 is sent without asking. For the
        // others the player chooses one first, which matches the test in applyPropToHero.
        if (hero->swordman_id != 0) {
            params["pro_id"] = 210;
            params["character"] = 0;
            send("user_pro.use_xsd", params);
        } else {
            ChooseBox* box = ChooseBox::create();
            box->setParams(this, callfuncN_selector(HeroInfo4::chooseBoxCallBack), g_getText("select_character_pls"),
                           g_swordmanCharacterMap, hero->character);
            if (window) window->addChild(box, kPickerZOrder);
        }
        break;
    case 160:
    case 170:
        params["pro_id"] = usedPropId;
        send("user_pro.use_change_book", params);
        break;
    default:
        // The batch command takes its ids as a string; here it holds a single one, such as "120".
        params["pro_ids"] = std::to_string(usedPropId);
        send("user_pro.use_sw_batch", params);
        break;
    }
}

void HeroInfo4::useProInputCallBack(eng::Node* sender) {
    // A picked 0 uses nothing.
    if (!sender || sender->getTag() < 1) return;
    usedAmount = sender->getTag();
    eng::VariantMap params;
    params["num"] = usedAmount;
    params["pro_id"] = usedPropId;
    send(usedPropId == 250 ? "user_pro.use_jys" : "user_pro.use_sw", params);
}

// The choice is kept as well as sent, because applyPropToHero needs it once the reply has come.
void HeroInfo4::chooseBoxCallBack(eng::Node* sender) {
    if (!sender) return;
    chosenCharacter = sender->getTag();
    eng::VariantMap params;
    params["pro_id"] = usedPropId;
    params["character"] = chosenCharacter;
    send("user_pro.use_xsd", params);
}

bool HeroInfo4::usePropCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = nullptr;
    // Tries the commands in turn and stops at the first that fits the reply. If none fits, false
    // is returned and nothing changes.
    for (const char* cmd : kUseCommands)
        if ((params = BaseLayer::replyParams(reply, cmd))) break;
    if (!params) return false;
    // A reply with a message ends here, before updateMemory, so a refused use costs no prop.
    if (BaseLayer::showReplyMessage(*params)) return true;
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(usedPropId);
    g_addPopBox(g_formatString(g_getText("use_prop_success"), {prop ? prop->name : std::string()}), true);
    updateMemory();
    return true;
}

// Repeats on the cached hero what the prop did. Ids 100 to 149 are left to the cache; the rest are
// handled one by one.
void HeroInfo4::applyPropToHero(Hero& hero, int propId, int character) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (propId >= 100 && propId <= 149) {
        cache->useHeroProperty(hero.id, propId, false);
        return;
    }
    switch (propId) {
    case 150: hero.physical = addCapped(hero.physical, 300, 1000); break;
    case 151: hero.loyalty = addCapped(hero.loyalty, 1, 100); break;
    case 160: hero.kind = 20; break;
    case 170: hero.kind = 30; break;
    // These ids change nothing on the hero here, but they need their case: without it the default
    // branch would store them as his skill.
    case 220:
    case 250: break;
    case 210: {
        if (hero.swordman_id == 0) hero.character = character;
        const HeroCharacter gain(hero.character);
        const int l = hero.getLevel() - 1;
        // The starting values depend on swordman_id: the template's for 1 and above, 35 each for
        // 0, and 30 each for a negative one.
        int base[4] = {30, 30, 30, 30};  // kungfu, tough, intell, leadership
        bool known = true;
        if (hero.swordman_id >= 1) {
            if (SwordmanPtr t = cache->getSwordman(hero.swordman_id)) {
                base[0] = t->kungfu;
                base[1] = t->tough;
                base[2] = t->intell;
                base[3] = t->leadership;
            } else {
                // The server still holds the true values; keep ours rather than invent them.
                eng::log("props page: hero template %d is not in the catalogue", hero.swordman_id);
                known = false;
            }
        } else if (hero.swordman_id == 0) {
            std::fill(std::begin(base), std::end(base), 35);
        }
        if (known) {
            // Each attribute is rebuilt as base plus growth per level above the first: base 35,
            // gain 2 and level 11 give 35 + 2 x 10 = 55. The product is worked out in long long
            // and clamped afterwards, so it cannot overflow an int.
            hero.kungfu = g_clampedInt(base[0] + static_cast<long long>(gain.kungfu) * l);
            hero.tough = g_clampedInt(base[1] + static_cast<long long>(gain.tough) * l);
            hero.intell = g_clampedInt(base[2] + static_cast<long long>(gain.intell) * l);
            hero.leadership = g_clampedInt(base[3] + static_cast<long long>(gain.leadership) * l);
        }
        // The points are set anew, not added to: 2 lives at level 10 give 2 + 10 - 1 = 11.
        hero.attribute_points = g_clampedInt(static_cast<long long>(hero.lives) + hero.getLevel() - 1);
        break;
    }
    // Any id without a case becomes the hero's skill, so a new prop with another effect needs its
    // own case above.
    default: hero.skill = propId; break;
    }
}

// The stack is reduced even if the hero has meanwhile left the cache, since the server has already
// accepted the use.
void HeroInfo4::updateMemory() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (HeroPtr hero = cache->getHeroById(heroId)) applyPropToHero(*hero, usedPropId, chosenCharacter);
    if (UserProPtr stack = cache->getUserPropertyByProId(usedPropId)) {
        // Taking the smaller number keeps the count from going below 0: using 5 of a stack of 3
        // leaves 0, and the stack is then removed.
        stack->count -= std::min(usedAmount, stack->count);
        if (stack->count < 1) cache->removeFromUserPropertys(usedPropId);
    }
    // Must come before the boxes are built again, so that the player stays on the page where the
    // prop was used.
    grid.rememberPage();
    showHeroInfo();
}
