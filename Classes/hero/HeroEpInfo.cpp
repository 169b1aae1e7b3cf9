/*
 * Shows one equipment piece for one hero and carries out putting it on, taking it off, binding and
 * unbinding. onEnter fills the texts once the pop-up is in the scene, and lookUp finds the hero
 * and the piece again before showing or requesting anything, setting worn and viewMode on the way.
 * A tap sends a request directly or after a confirmation box. The reply handler then changes the
 * cached records, refreshes the window and closes the pop-up, in that order, because the window is
 * reached through the pop-up's parent.
 */
#include "hero/HeroEpInfo.h"

#include <new>

#include "core/CatalogueRecords.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroInfo3.h"
#include "hero/HeroInfoTab.h"
#include "platform/base/Log.h"
#include "platform/ui/ImageView.h"
#include "ui/ClippingGuide.h"
#include "ui/EquipmentProductButton.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {
// The index ties three things together: the value text with this name, the difference text with
// the same name plus "1", and the entry that totals() writes. Reordering one list without the
// other shows numbers under the wrong label.
const char* const kValueNames[HeroEpInfo::kValueCount] = {"txtForce", "txtBrains", "txtCaptain", "txtTough",
                                                          "txtFoot",  "txtRider",  "txtArcher",  "txtInternal"};
const eng::Color3B kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0);
}  // namespace

// Returns nullptr when allocation or init fails. The result is autoreleased, so the caller has to
// add it to a parent to keep it alive.
HeroEpInfo* HeroEpInfo::create(int productId, int heroId) {
    auto* popup = new (std::nothrow) HeroEpInfo();
    if (popup && popup->init(productId, heroId)) {
        popup->autorelease();
        return popup;
    }
    delete popup;
    return nullptr;
}

HeroEpInfo::~HeroEpInfo() = default;

// Binds the layout's widgets and the two ids but reads no piece yet, since lookUp needs the parent
// window and that exists only after the pop-up is added.
bool HeroEpInfo::init(int product, int hero) {
    if (!BaseLayer::init()) return false;
    productId = product;
    heroId = hero;
    worn = false;
    frame = loadFramedLayout("new/hero_ep_info.json");
    iconPlace = g_layoutChild<eng::ui::ImageView>(frame, "imgEquip");
    nameText = g_layoutChild<eng::ui::Text>(frame, "txtName");
    gradeText = g_layoutChild<eng::ui::Text>(frame, "txtGrade");
    typeText = g_layoutChild<eng::ui::Text>(frame, "txtType");
    bindText = g_layoutChild<eng::ui::Text>(frame, "txtBind");
    for (int i = 0; i < kValueCount; ++i) {
        valueTexts[i] = g_layoutChild<eng::ui::Text>(frame, kValueNames[i]);
        // For example, "txtForce" holds the value and "txtForce1" the difference.
        diffTexts[i] = g_layoutChild<eng::ui::Text>(frame, std::string(kValueNames[i]) + "1");
    }
    equipButton = g_layoutChild<eng::ui::Button>(frame, "btnEquip");
    equipButton->setTag(kEquipTag);
    equipButton->addTouchEventListener(this, toucheventselector(HeroEpInfo::btnEndTouchEvent));
    bindButton = g_layoutChild<eng::ui::Button>(frame, "btnBind");
    bindButton->setTag(kBindTag);
    bindButton->addTouchEventListener(this, toucheventselector(HeroEpInfo::btnEndTouchEvent));
    // Binding is offered just for a hero in the player's own cache, so the button stays hidden for
    // a foreign hero being viewed.
    bindButton->setVisible(DataCacheManager::getInstance()->getHeroById(heroId) != nullptr);
    return true;
}

// Gives nullptr while the pop-up has no parent or hangs on another kind of node, so callers test
// the result.
HeroInfoTab* HeroEpInfo::window() { return dynamic_cast<HeroInfoTab*>(getParent()); }

// Goes through the close button's own handler with an ended touch, so closing from code takes the
// same path as a tap.
void HeroEpInfo::close() { btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED); }

// Fills both pointers and returns true, or starts closing and returns false, after which the
// caller must return at once.
bool HeroEpInfo::lookUp(HeroPtr* hero, EquipmentProductPtr* piece) {
    HeroInfoTab* tab = window();
    DataCacheManager* cache = DataCacheManager::getInstance();
    // With a viewed hero set on the window, the piece can come just from that hero's four slots
    // and the player's cache is not consulted. worn is left at false in that case.
    viewMode = tab && tab->viewedHero;
    *hero = viewMode ? tab->viewedHero : cache->getHeroById(heroId);
    piece->reset();
    if (*hero && viewMode) {
        for (EquipmentProductPtr* slot : {&(*hero)->weapon, &(*hero)->armour, &(*hero)->book, &(*hero)->horse})
            if (*slot && (*slot)->id == productId) *piece = *slot;
    } else if (*hero) {
        *piece = cache->getEPFromHero(productId);
        // Recomputed on each lookup, because this flag later decides between the take-off and the
        // put-on request. A piece not on a hero is then sought among the player's loose equipment.
        worn = *piece != nullptr;
        if (!*piece) *piece = cache->getEquipmentPById(productId);
    }
    if (*hero && *piece) return true;
    // A piece found nowhere, or a hero that left the player meanwhile.
    if (!*hero && tab) tab->closeWindow();
    else g_addPopBox(g_getText("hero_ep_err"), true);
    close();
    return false;
}

void HeroEpInfo::onEnter() {
    BaseLayer::onEnter();
    HeroPtr hero;
    EquipmentProductPtr piece;
    if (!lookUp(&hero, &piece)) return;
    if (viewMode) equipButton->setVisible(false);
    // State 1 turns the button into an unbind button and -1 removes it; other states keep the
    // title from the layout.
    if (piece->bind_state == 1) {
        bindButton->setTitleText(g_getText("unbundling"));
        bindButton->setTitleFontSize(22);
    } else if (piece->bind_state == -1) {
        bindButton->setVisible(false);
    }
    showInfo();
    // A worn piece would be compared with itself, so the differences are skipped. In view mode
    // worn is false and the comparison does run, but it gives zeros and therefore blank texts.
    if (worn) {
        equipButton->setTitleText(g_getText("put_off"));
        equipButton->setTitleFontSize(22);
    } else {
        showCompareInfo();
    }
    // The guide is given the number 0, which clipCallBack looks for in the sender's tag.
    if (GuideStep::isAt("ZBJD"))
        GuideStep::show(this, kGuideTag, 0, this, toucheventselector(HeroEpInfo::clipCallBack), eng::Vec2(220, 395),
                        "guide_to_zbjd8");
}

void HeroEpInfo::totals(const EquipmentProduct& p, int out[kValueCount]) {
    // The order follows kValueNames, not the getters' names: the engineer total at index 6 lands
    // in "txtArcher" and the politic total at index 7 in "txtInternal".
    const int values[kValueCount] = {p.getKungfuTotal(),         p.getIntellTotal(),       p.getLeadershipTotal(),
                                     p.getToughTotal(),          p.getInfantryTrendTotal(), p.getHorseTrendTotal(),
                                     p.getEngineerTrendTotal(),  p.getPoliticTrendTotal()};
    for (int i = 0; i < kValueCount; ++i) out[i] = values[i];
}

// Returns the address of the slot itself, so callers can replace or empty it through the pointer.
// The hero must be kept alive while that pointer is in use.
EquipmentProductPtr* HeroEpInfo::slotOfKind(Hero& hero, int kind) {
    switch (kind) {
    case 10: return &hero.weapon;
    case 15: return &hero.armour;
    case 20: return &hero.book;
    case 30: return &hero.horse;
    default: return nullptr;
    }
}

void HeroEpInfo::showInfo() {
    HeroPtr hero;
    EquipmentProductPtr piece;
    if (!lookUp(&hero, &piece)) return;
    if (EquipmentProductButton* icon = EquipmentProductButton::create(piece.get())) {
        icon->setName("icon");
        icon->setPosition(iconPlace->getPosition());
        // Scales the icon to a width of 100: one 125 wide gets 0.8. The width test avoids a
        // division by zero.
        if (icon->getContentSize().width > 0) icon->setScale(100 / icon->getContentSize().width);
        frame->addChild(icon, kIconZOrder);
    }
    const EquipmentPtr kind = piece->getEquipment();
    // A missing catalogue entry is logged and the pop-up still opens, with an empty name and kind
    // and a level demand of 0.
    if (!kind) eng::log("hero equipment: equipment %d is not in the catalogue", piece->equipment_id);
    nameText->setString(kind ? (piece->quality == 40 ? kind->dark_name : kind->name) : std::string());
    gradeText->setString(std::to_string(kind ? kind->level_demand : 0));
    // Red marks a demand above the hero's level: level 12 against 15 turns red, 15 against 15 does
    // not.
    if (kind && hero->getLevel() < kind->level_demand) gradeText->setColor(kRed);
    typeText->setString(kind ? kind->getTypeName() : std::string());
    bindText->setString(piece->getBindStr());
    int values[kValueCount];
    totals(*piece, values);
    // A value of zero leaves the layout's text untouched.
    for (int i = 0; i < kValueCount; ++i)
        if (values[i] != 0) valueTexts[i]->setString(std::to_string(values[i]));
}

// Shows the piece's totals minus those of the piece in the same slot. With an empty slot or a kind
// without a slot, theirs stays all zero and the differences equal the piece's own totals.
void HeroEpInfo::showCompareInfo() {
    HeroPtr hero;
    EquipmentProductPtr piece;
    if (!lookUp(&hero, &piece)) return;
    const EquipmentPtr kind = piece->getEquipment();
    EquipmentProductPtr* slot = kind ? slotOfKind(*hero, kind->type) : nullptr;
    const EquipmentProductPtr wornPiece = slot ? *slot : nullptr;
    int mine[kValueCount], theirs[kValueCount] = {};
    totals(*piece, mine);
    if (wornPiece) totals(*wornPiece, theirs);
    for (int i = 0; i < kValueCount; ++i) {
        // Subtracts in 64 bits, since two ints far apart can differ by more than an int holds. A
        // total of 12 against 9 gives a yellow 3, 9 against 12 a green -3, and equal totals an
        // empty text.
        const int diff = g_clampedInt(static_cast<long long>(mine[i]) - theirs[i]);
        if (diff >= 1) {
            diffTexts[i]->setString(std::to_string(diff));
            diffTexts[i]->setColor(kYellow);
        } else if (diff < 0) {
            diffTexts[i]->setString(std::to_string(diff));
            diffTexts[i]->setColor(kGreen);
        } else {
            diffTexts[i]->setString("");
        }
    }
}

void HeroEpInfo::send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, true);
}

void HeroEpInfo::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    HeroPtr hero;
    EquipmentProductPtr piece;
    // The hero or the piece may have gone while the pop-up was open, so both are looked up again
    // before a request is built.
    if (!node || !lookUp(&hero, &piece)) return;
    eng::VariantMap params;
    if (node->getTag() == kEquipTag) {
        params["sw_id"] = heroId;
        if (worn) {
            const EquipmentPtr kind = piece->getEquipment();
            // Taking off names the hero and the kind of slot, not the piece; putting on names the
            // piece instead.
            params["type"] = kind ? kind->type : 0;
            send("user_swordman.take_off", params, reply_selector(HeroEpInfo::takeOffServerCallBack));
        } else {
            params["ep_id"] = productId;
            send("user_swordman.put_on", params, reply_selector(HeroEpInfo::putOnServerCallBack));
        }
    } else if (node->getTag() == kBindTag) {
        // Binding and unbinding only open a question here; the request leaves from cancelBindEquip
        // or cycleEquip once the box calls back.
        if (piece->bind_state == 1)
            g_addWarnBox(g_formatString(g_getText("sure_cancel_bind"), {piece->getName()}), this,
                         callfuncN_selector(HeroEpInfo::cancelBindEquip), 0);
        else
            g_addWarnBox(g_formatString(g_getText("sure_cycle"), {piece->getName()}), this,
                         callfuncN_selector(HeroEpInfo::cycleEquip), 0);
    }
}

void HeroEpInfo::cycleEquip(eng::Node*) {
    eng::VariantMap params;
    params["ep_id"] = productId;
    params["host_id"] = g_serverSerial;
    send("equipment_product.bind", params, reply_selector(HeroEpInfo::bindCallBack));
}

void HeroEpInfo::cancelBindEquip(eng::Node*) {
    eng::VariantMap params;
    params["original_ep_id"] = productId;
    params["host_id"] = g_serverSerial;
    send("equipment_product.unbind", params, reply_selector(HeroEpInfo::unBindCallBack));
}

bool HeroEpInfo::putOnServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.put_on");
    // False tells the dispatcher that the reply belongs to another command; true means it was
    // handled, even when it carried an error message and changed nothing.
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    HeroPtr hero;
    EquipmentProductPtr piece;
    if (!lookUp(&hero, &piece)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    const EquipmentPtr kind = piece->getEquipment();
    EquipmentProductPtr* slot = kind ? slotOfKind(*hero, kind->type) : nullptr;
    if (slot) {
        // The local pointer keeps the new piece alive after it leaves the loose list. The old
        // piece must be returned to that list before the slot is overwritten: when 7 replaces 3, 7
        // leaves the list, 3 enters it and the slot then holds 7.
        cache->removeFromEquipmentProducts(productId, false);
        if (*slot) cache->addToEquipmentProducts(*slot);
        *slot = piece;
    } else {
        // A piece without a place on the hero stays where it is rather than being lost.
        eng::log("hero equipment: piece %d has no kind a hero wears", productId);
    }
    // Fetched before close(), which may detach the pop-up from the window.
    HeroInfoTab* tab = window();
    if (tab)
        if (auto* page = dynamic_cast<HeroInfo3*>(tab->currentPage())) page->refreshPageView();
    if (GuideStep::isAt("ZBJD")) {
        GuideStep::dismiss(this, kGuideTag);
        if (tab) tab->rebuildTab(1);
    }
    close();
    return true;
}

bool HeroEpInfo::takeOffServerCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.take_off");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    HeroPtr hero;
    EquipmentProductPtr piece;
    if (!lookUp(&hero, &piece)) return true;
    const EquipmentPtr kind = piece->getEquipment();
    // Emptying the slot drops the hero's reference, while piece still holds the record so that it
    // can go back to the loose list.
    if (EquipmentProductPtr* slot = kind ? slotOfKind(*hero, kind->type) : nullptr) slot->reset();
    DataCacheManager::getInstance()->addToEquipmentProducts(piece);
    if (HeroInfoTab* tab = window()) tab->rebuildTab(1);
    close();
    return true;
}

// Shared end of binding and unbinding; the callers differ in command, message key and the state to
// store. It searches the cache itself instead of calling lookUp, so a piece that has gone brings
// no error box.
bool HeroEpInfo::bindReply(eng::VariantMap* reply, const std::string& cmd, const char* successKey, int state) {
    const eng::VariantMap* params = replyParams(reply, cmd);
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText(successKey), true);
    DataCacheManager* cache = DataCacheManager::getInstance();
    EquipmentProductPtr target;
    // The hero's slots come first and the first match wins; the loose list is tried just when no
    // slot holds the piece.
    if (HeroPtr hero = cache->getHeroById(heroId))
        for (EquipmentProductPtr* slot : {&hero->armour, &hero->book, &hero->horse, &hero->weapon})
            if (!target && *slot && (*slot)->id == productId) target = *slot;
    if (!target) target = cache->getEquipmentPById(productId);
    if (target) target->bind_state = state;
    HeroInfoTab* tab = window();
    // Of the window's tabs, 1 and 3 are rebuilt, and just when one of them is open.
    if (tab && (tab->getCurrTab() == 1 || tab->getCurrTab() == 3)) tab->rebuildTab(tab->getCurrTab());
    close();
    return true;
}

bool HeroEpInfo::bindCallBack(eng::VariantMap* reply) {
    return bindReply(reply, "equipment_product.bind", "bind_success", 1);
}

bool HeroEpInfo::unBindCallBack(eng::VariantMap* reply) {
    return bindReply(reply, "equipment_product.unbind", "unbind_success", 0);
}

void HeroEpInfo::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    GuideStep::dismiss(this, kGuideTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    // Passes the touch on as if the equip button had been tapped, so phases other than the end of
    // the touch are ignored there.
    if (node && node->getTag() == 0) btnEndTouchEvent(equipButton, type);
}
