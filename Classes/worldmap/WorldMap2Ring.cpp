// The world map's city ring and war marks.
#include <new>

#include "battle/CityBattle.h"
#include "battle/CityOutLayer.h"
#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "login/CodeMaps.h"
#include "login/LoadingScene.h"
#include "manor/ManorLayer2.h"
#include "messaging/AccountList.h"
#include "march/HeroToBattleTab.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/PopupParts.h"
#include "worldmap/WorldMap2.h"

namespace {

using eng::Vec2;

// Shows a city's details and the actions open to the player in a ring at its picture, and puts a
// fire on cities at war. openRing builds the buttons from ringButtons and fills the text at once
// if the city's status is cached; otherwise it sends a request, and cityStatusCallBack stores the
// answer and fills the ring if it still stands at that city. A tap goes to callBackSelectCity2,
// which closes the ring and acts on g_currentSelectedCity. The war callbacks find a picture by
// city id and know its fire by kFireTag.
constexpr int kInnerCityAlways = 20020;

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Ring position i, as the loading scene filled them.
Vec2 ringPoint(int i) {
    // A missing position is logged and gives zero, so the button lands on the ring's origin
    // instead of reading past the vector.
    if (i < 0 || static_cast<size_t>(i) >= g_circleButtonPositon.size()) {
        eng::log("city ring: no ring position %d", i);
        return Vec2::ZERO;
    }
    return g_circleButtonPositon[static_cast<size_t>(i)];
}

// Cities whose ring turns by three places.
int ringBase(int cityId) { return cityId == 20001 || cityId == 22002 || cityId == 18002 ? 3 : 0; }

// Sets the ring's text and lays a plate under each line: the ring's background lets the names of the
// cities under it show through, and they would run into the text. The plates lie on the background,
// under the buttons.
void showRingText(eng::Node* ring, const std::string& s) {
    // The ring may be gone by the time a reply arrives, so a null ring or one without the text is
    // passed over.
    auto* text = ring ? ring->getChildByTag<eng::ui::Text>(WorldMap2::kRingTextTag) : nullptr;
    if (!text) return;
    text->setString(s);
    // Read after setString, because the plates must fit the box of the new text.
    const eng::Size size = text->getContentSize();
    // The lines stand left-aligned in the text's box, which is centred on the text's position.
    layTextPlates(ring->findDescendantByName("ringTextPlate"), text->getLines(), text->getTextStyle(),
                  text->getPositionX() - size.width / 2, text->getPositionY() + size.height / 2, true);
}

// The stored test accounts, names only: no password leaves the client.
std::string accountList() { return AccountList::names(); }

}  // namespace

std::vector<WorldMap2::RingButton> WorldMap2::ringButtons(const City& city, const RingFacts& facts) {
    // Enter, manor and march take places b to b + 2, army and organize take 4 - b and 3 - b, so no
    // two buttons meet. With b = 0 the places are 0, 1, 2 and 4, 3; with b = 3 they are 3, 4, 5
    // and 1, 0. The loading scene must therefore supply at least six positions.
    const int b = ringBase(city.id);
    std::vector<RingButton> shown;
    shown.push_back({kEnterTag, "new/map/jincheng.png", "new/map/jincheng2.png", b});
    if (facts.ownManor && city.war_flag == 0) shown.push_back({kManorTag, "new/map/fengdi.png", "new/map/fengdi2.png", b + 1});
    if (facts.armyGroupId >= 1 && (facts.armyJob == 0 || facts.armyJob == 1) && city.owner_country == facts.country)
        shown.push_back({kArmyTag, "new/map/armyhouse.png", "new/map/armyhouse2.png", 4 - b});
    shown.push_back({kMarchTag, "new/map/chuzheng.png", "new/map/chuzheng2.png", b + 2});
    if (facts.organizeBuilt && facts.hasAccounts)
        shown.push_back({kOrganizeTag, "new/map/maps_arrow0.png", "new/map/maps_arrow1.png", 3 - b});
    return shown;
}

// Gathers the player's side of the choice, so that ringButtons works from its arguments alone.
// organizeBuilt is not set here and keeps the default of RingFacts.
WorldMap2::RingFacts WorldMap2::currentRingFacts(const City& city) {
    const UserInfo* u = UserInfo::getInstance();
    RingFacts facts;
    facts.ownManor = DataCacheManager::getInstance()->getManorByCityId(city.id) != nullptr;
    facts.armyGroupId = u->army_group_id;
    facts.armyJob = u->army_job;
    facts.country = u->country_id;
    facts.hasAccounts = !accountList().empty();
    return facts;
}

std::string WorldMap2::ringText(const City& city) {
    // The values go in by position, so their order must stay in step with the text
    // city_info_detail.
    return g_formatString(g_getText("city_info_detail"),
                          {city.name, city.x, city.y, g_getCityTypeStr(city.type), city.resource_addition, city.safe,
                           city.copper_addition, city.defence, city.recru_addition, city.traffic,
                           g_codeText(g_countryStrMap, city.belong), city.fighting_addition});
}

void WorldMap2::openRing(const CityPtr& city) {
    // The ring copies the position of the city's picture; without a picture no ring opens.
    eng::Sprite* picture = getCitySprite(city->id);
    if (!picture) return;
    auto* ring = eng::Sprite::create();
    ring->setName("ring");
    ring->setContentSize(eng::Size(220, 220));
    ring->setPosition(picture->getPosition());

    std::vector<eng::MenuItem*> items;
    auto* background = eng::MenuItemImage::create("new/map/promt.png", "new/map/promt.png");
    const eng::Size bg = background->getContentSize();
    // Half its own size puts the background's lower left corner on the ring's origin, which is why
    // both share one space.
    background->setPosition(Vec2(bg.width / 2, bg.height / 2));
    background->setOpacity(198);
    background->setEnabled(false);
    // In the background's space, which is the ring's.
    auto* plates = eng::Node::create();
    // showRingText finds the plates by this name.
    plates->setName("ringTextPlate");
    background->addChild(plates, 1);
    items.push_back(background);
    for (const RingButton& def : ringButtons(*city, currentRingFacts(*city))) {
        eng::MenuItem::Callback act = [this](eng::Ref* s) { callBackSelectCity2(s); };
#ifdef VESK_DEV_BUILD
        // Organize gets its own callback, which asks first and leaves the ring open.
        // callBackSelectCity2 has no case for this tag and would only close the ring.
        if (def.tag == kOrganizeTag) act = [this](eng::Ref* s) { callBackOrganize(s); };
#endif
        auto* item = eng::MenuItemImage::create(def.normal, def.pressed, act);
        item->setName("ring" + std::to_string(def.tag));
        item->setTag(def.tag);
        item->setPosition(ringPoint(def.point));
        items.push_back(item);
    }
    auto* menu = eng::Menu::createWithArray(items);
    menu->setPosition(Vec2::ZERO);
    ring->addChild(menu, 10);

    auto* text = eng::ui::Text::create("", "", 15);
    text->setName("ringText");
    text->setPosition(Vec2(110, 120));
    text->setTextColor(eng::Color4B(229, 231, 235, 255));
    ring->addChild(text, 100, kRingTextTag);

    citiesLayer_->addChild(ring, kRingTag, kRingTag);
    ring->setScale(0.1f);
    ring->runAction(eng::ScaleTo::create(0.5f, 1.f));

    if (city->status_loaded) {
        showRingText(ring, ringText(*city));
        return;
    }
    // cityStatusCallBack looks the city up by this id, so it is set before the request goes out.
    statusCityId_ = city->id;
    eng::VariantMap params;
    params["id"] = eng::Variant(city->id);
    MyListener::getInstance()->sendExtensionMessage("city.status", &params, this,
                                                    reply_selector(WorldMap2::cityStatusCallBack), true);
}

bool WorldMap2::cityStatusCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "city.status");
    if (!params) return false;
    // An error reply leaves the city as it was, so the next tap asks again.
    if (BaseLayer::showReplyMessage(*params)) return true;
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(statusCityId_);
    if (!city) {
        eng::log("city.status: city %d is no longer cached", statusCityId_);
        return true;
    }
    city->applyStatus(*params);
    // The present value is the fallback, so a key absent from the reply changes nothing.
    city->resource_addition = eng::vInt(*params, "resource_addition", city->resource_addition);
    city->copper_addition = eng::vInt(*params, "copper_addition", city->copper_addition);
    city->recru_addition = eng::vInt(*params, "recu_addition", city->recru_addition);
    // From now on openRing writes the text from the cache and sends no request.
    city->status_loaded = true;
    eng::Node* ring = getRing();
    eng::Sprite* picture = getCitySprite(city->id);
    // Only the ring of the city asked about takes the text.
    if (ring && picture && ring->getPosition().equals(picture->getPosition(), 0.f)) showRingText(ring, ringText(*city));
    return true;
}

void WorldMap2::callBackSelectCity2(eng::Ref* sender) {
    // Comes before every check, so a tap closes the ring even when nothing else follows.
    citiesLayer_->removeChildByTag(kRingTag);
    auto* node = dynamic_cast<eng::Node*>(sender);
    CityPtr city = g_currentSelectedCity.get();
    eng::Scene* scene = runningScene();
    if (!node || !city || !scene) return;
    eng::Director* director = eng::Director::getInstance();
    switch (node->getTag()) {
    case kEnterTag:
        // The order matters: war comes first, so even the player's own city leads to the battle.
        // In peace, city 20020 or one of the player's country opens the inner city. For a player
        // of country 1, a city owned by 3 gives only the message, and one with owner 0 opens the
        // outer layer.
        if (city->war_flag != 0) {
            director->replaceScene(CityBattle::createScene(10));
        } else if (city->id == kInnerCityAlways || city->owner_country == UserInfo::getInstance()->country_id) {
            director->replaceScene(InnerCity2::scene(0));
        } else if (city->owner_country != 0) {
            g_addPopBox(g_getText("error_different_country"), true);
        } else {
            director->replaceScene(CityOutLayer::createScene());
        }
        break;
    case kMarchTag:
    case kArmyTag:
        if (auto* march = HeroToBattleTab::create(0, city->id, node->getTag() == kArmyTag))
            scene->addChild(march, kHeroToBattleTag, kHeroToBattleTag);
        break;
    case kManorTag:
        // The manor is looked up again at the tap; if it is no longer cached, the tap just closes
        // the ring.
        if (ManorPtr manor = DataCacheManager::getInstance()->getManorByCityId(city->id))
            director->replaceScene(ManorLayer2::scene(manor->id, false));
        break;
    default: break;
    }
}

#ifdef VESK_DEV_BUILD
void WorldMap2::callBackOrganize(eng::Ref*) {
    g_addWarnBox("confirm to reOrganize soilders?", this, callfuncN_selector(WorldMap2::sureOrganize), 0);
}

void WorldMap2::sureOrganize(eng::Node*) {
    // The selected city and its war flag are read only after the confirmation, since both may
    // change while the box is open.
    CityPtr city = g_currentSelectedCity.get();
    if (!city) return;
    if (city->war_flag != 0) {
        g_addPopBox("status error:  has fire!", true);
        return;
    }
    // Account names only, as the chat window stored them; no password goes with them.
    eng::VariantMap params;
    params["accounts"] = eng::Variant(accountList());
    params["city_id"] = eng::Variant(city->id);
    MyListener::getInstance()->sendExtensionMessage("manor.auto_organize", &params, this,
                                                    reply_selector(WorldMap2::autoOrganizeCallBack), true);
}

bool WorldMap2::autoOrganizeCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "manor.auto_organize");
    if (!params) return false;
    BaseLayer::showReplyMessage(*params);
    return true;
}
#endif

// ---- war marks ----

void WorldMap2::addFire(eng::Node* citySprite) {
    // The tag keeps it to one fire per picture, so a repeated war start adds nothing.
    if (!citySprite || citySprite->getChildByTag(kFireTag)) return;
    auto* fire = eng::Sprite::create();
    fire->setName("fire");
    const eng::Size size = citySprite->getContentSize();
    fire->setPosition(Vec2(size.width / 2, size.height / 2 + 15));
    // Without the frames the empty sprite is still added under its tag, so later calls for this
    // picture stop at the check above and do not log again.
    if (eng::Animation* frames = eng::AnimationCache::getInstance()->getAnimation("cityfire"))
        fire->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));
    else
        eng::log("world map: no \"cityfire\" animation");
    citySprite->addChild(fire, 0, kFireTag);
}

void WorldMap2::wanStartServerCallback(int cityId) { addFire(getCitySprite(cityId)); }

void WorldMap2::warEndServerCallback(int cityId, bool ownerChanged) {
    eng::Sprite* picture = getCitySprite(cityId);
    if (!picture) return;
    // Stops whatever runs on the picture itself; the fire is a child with its own actions, stopped
    // separately below.
    picture->stopAllActions();
    if (eng::Node* fire = picture->getChildByTag(kFireTag)) {
        fire->stopAllActions();
        fire->removeFromParent();
    }
    // With the same owner the picture stays, now without its fire.
    if (!ownerChanged) return;
    CityPtr city = DataCacheManager::getInstance()->getCityByPoint(cityId);
    // Checked before the picture is removed, so a city missing from the cache keeps its old
    // picture instead of vanishing from the map.
    if (!city) return;
    // Holds a reference to the end of the method, so removeChild does not destroy the old picture
    // before the new one is made.
    eng::RefPtr<eng::Sprite> old(picture);
    citiesLayer_->removeChild(picture);
    createCitySprite(*city, citiesLayer_, false);
}
