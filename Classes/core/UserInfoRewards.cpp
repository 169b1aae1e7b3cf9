// Resources, reward lists, experience and the player's level-up.
#include <string>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/PlayerRecords.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "core/UpgradeEffect.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Text.h"
#include "worldmap/TopMenu.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;

namespace {


eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Null when no scene runs, when the scene has no child with the menu's tag, or when that child is
// another class, so callers must test the result.
TopMenu* mainMenu() {
    eng::Scene* scene = runningScene();
    return scene ? dynamic_cast<TopMenu*>(scene->getChildByTag(kTopMenuTag)) : nullptr;
}

// A catalogue name, or the id itself when the catalogue lacks it (the server names catalogue ids;
// a newer server may know more than the shipped catalogue).
std::string propName(int id) {
    if (PropertyPtr p = DataCacheManager::getInstance()->getProperty(id)) return p->name;
    eng::log("reward: prop %d not in the catalogue", id);
    return std::to_string(id);
}
std::string equipmentName(int id) {
    if (EquipmentPtr e = DataCacheManager::getInstance()->getEquipment(id)) return e->name;
    eng::log("reward: equipment %d not in the catalogue", id);
    return std::to_string(id);
}

// Builds a new piece from one reward map; getGiftByArray hands it straight to the product cache.
std::shared_ptr<EquipmentProduct> pieceFrom(const VariantMap& m) {
    auto piece = std::make_shared<EquipmentProduct>();
    piece->id = eng::vInt(m, "id");
    // "eq_id" wins whenever the key is present, even with a value of 0; "eqid" is read only when
    // it is absent.
    piece->equipment_id = eng::vfind(m, "eq_id") ? eng::vInt(m, "eq_id") : eng::vInt(m, "eqid");
    piece->quality = eng::vInt(m, "quality");
    piece->leadership = eng::vInt(m, "leadership");
    piece->kungfu = eng::vInt(m, "kungfu");
    piece->intell = eng::vInt(m, "intell");
    piece->tough = eng::vInt(m, "tough");
    piece->infantry_trend = eng::vInt(m, "it");
    piece->horse_trend = eng::vInt(m, "ht");
    piece->engineer_trend = eng::vInt(m, "et");
    piece->politic_trend = eng::vInt(m, "pt");
    piece->leadership2 = eng::vInt(m, "leadership2");
    piece->kungfu2 = eng::vInt(m, "kungfu2");
    piece->intell2 = eng::vInt(m, "intell2");
    piece->tough2 = eng::vInt(m, "tough2");
    piece->infantry_trend2 = eng::vInt(m, "it2");
    piece->horse_trend2 = eng::vInt(m, "ht2");
    piece->engineer_trend2 = eng::vInt(m, "et2");
    piece->politic_trend2 = eng::vInt(m, "pt2");
    piece->strengthen_level = eng::vInt(m, "stren_level");
    piece->identified = eng::vInt(m, "recognzied") != 0;
    piece->bind_state = eng::vInt(m, "bind", 0);
    return piece;
}

// The separator goes in front of every entry but the first, so A with 2 and then B with 1 gives
// "A*2; B*1".
void append(std::string& summary, const std::string& name, int quantity) {
    if (!summary.empty()) summary += "; ";
    summary += name + "*" + std::to_string(quantity);
}

} // namespace

// ---- resources ----

void UserInfo::resGetOrConsume(int resType, long long amount) {
    // An unchanged total ends here, before the menu is looked up; refreshResource relies on this
    // when a reply brings no change.
    if (amount == 0) return;
    // The switch only picks the field, so all six resources share one clamped addition. It is done
    // in long long: 2147483000 + 1000 gives 2147484000, which then stops at 2147483647 instead of
    // wrapping.
    int* total = nullptr;
    switch (resType) {
    case RES_FOOD: total = &food; break;
    case RES_WOOD: total = &wood; break;
    case RES_IRON: total = &iron; break;
    case RES_COPPER: total = &copper; break;
    case RES_SILVER: total = &silver; break;
    case RES_GOLD: total = &gold; break;
    default: eng::log("resGetOrConsume: unknown resource %d", resType); return;
    }
    *total = g_clampedInt(static_cast<long long>(*total) + amount);
    // The total has already changed by now; without a main menu on the scene only the label is
    // left out.
    if (TopMenu* menu = mainMenu()) menu->setResourceLabel(resType, g_simplifyDigital(*total));
}

// ---- experience and level ----

int UserInfo::getLevel() const { return g_getUserLevel(experience); }

void UserInfo::gainExperience(int amount) {
    if (amount <= 0) return;
    // Equality only: a gain from below the maximum may carry past it.
    if (experience == max_experience) return;
    experience = g_clampedInt(static_cast<long long>(experience) + amount);
}

void UserInfo::upgrade(int newExperience) {
    // Replaces the total rather than adding to it, and must come before roleReport below, which
    // works out the reported level from this field.
    experience = newExperience;

    eng::Scene* scene = runningScene();
    // A second level-up while the effect shows plays no second animation.
    if (scene && !scene->getChildByTag(kUpgradeEffectTag)) {
        auto* layer = eng::Layer::create();
        layer->setContentSize(eng::Size(10, 10));
        // The tag is both the guard tested above and the handle removeEffect uses to find the
        // layer when the animation ends.
        scene->addChild(layer, kUpgradeEffectTag, kUpgradeEffectTag);
        auto* sprite = eng::Sprite::create();
        sprite->setPosition(200, eng::Director::getInstance()->getWinSize().height - 200);
        layer->addChild(sprite);
        sprite->runAction(eng::Sequence::create(
            getUpgradeAniWithType(20), eng::CallFunc::create([] { UserInfo::getInstance()->removeEffect(kUpgradeEffectTag); })));
    }

    PluginChannel* channel = PluginChannel::getInstance();
    // Sent even when no scene runs or an effect was already showing, because it stands outside the
    // block above. The data type is "3" here, while the login reply reports "1".
    if (channel->getChannelId() != "500035") channel->submitLoginGameRole(roleReport("3"));
}

// Looks up the scene that runs at the time of the call, so if the scene has changed since the
// effect began and has no such child, nothing happens.
void UserInfo::removeEffect(int tag) {
    eng::Scene* scene = runningScene();
    if (!scene) return;
    eng::Node* child = scene->getChildByTag(tag);
    if (!child) return;
    child->stopAllActions();
    scene->removeChildByTag(tag, true);
}

// ---- reward lists ----

std::string UserInfo::getGiftByArray(VariantList* rewards) {
    std::string summary;
    if (!rewards) return summary;
    DataCacheManager* cache = DataCacheManager::getInstance();
    for (const Variant& element : *rewards) {
        // One malformed element is logged and passed over, so the rest of the list is still
        // applied; asMap below then only sees real maps.
        if (element.getType() != Variant::Type::MAP) {
            eng::log("reward: element is not a map, skipped");
            continue;
        }
        const VariantMap& m = element.asMap();
        // Equipment pieces are told apart by entry count alone: 20 or more entries make a piece,
        // 19 or fewer are read as id, quantity and type. Adding keys to a plain reward could
        // therefore turn it into a piece.
        if (m.size() > 19) {
            cache->addToEquipmentProducts(pieceFrom(m));
            // The piece's text replaces what earlier elements wrote; later ones append to it.
            summary = g_getText("get_success");
            continue;
        }
        int id = eng::vInt(m, "id");
        int quantity = eng::vInt(m, "quantity");
        int type = eng::vInt(m, "type");
        // Type 10 takes the id from the property catalogue and type 20 from the equipment
        // catalogue; every other type falls through to the resource ids below.
        if (type == 10) {
            append(summary, propName(id), quantity);
            cache->buyProperty(id, quantity);
        } else if (type == 20) {
            append(summary, equipmentName(id), quantity);
            cache->buyEquipment(id, std::to_string(eng::vInt(m, "epId")));
        } else {
            // Supply and soul are added here because resGetOrConsume has no case for them. So 905
            // raises supply, 970 raises soul and 910 goes on to food. An id such as 965 matches
            // none of these: it is logged and changes no total, yet still gets its entry in the
            // summary.
            if (id == 905) supply = g_clampedInt(static_cast<long long>(supply) + quantity);
            else if (id > 969) soul = g_clampedInt(static_cast<long long>(soul) + quantity);
            else resGetOrConsume(id, quantity);
            append(summary, propName(id), quantity);
        }
    }
    return summary;
}
