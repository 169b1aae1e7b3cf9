/*
 * Decides how a prop is used and books the result once the server has answered. planPropUse maps
 * the catalogue type to an action and a command, PackageProp sends that command, and applyPropUse
 * changes the cached manor, resources and stack and returns the text to show. The command names
 * tie the steps together: one added to the plan also has to be in isPropUseCommand, or its reply
 * is not taken, and needs a branch in applyPropUse if it does more than use up the prop.
 */
#include "equipment/PropUse.h"

#include <algorithm>
#include <climits>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"

namespace {

constexpr int kBoostOneDay = 86400;
constexpr int kBoostThreeDays = 259200;

int addClamped(long long base, long long seconds) {
    // The sum is made in long long and cut to the int range, so 2147480000 plus 86400 gives
    // 2147483647 instead of overflowing.
    return static_cast<int>(std::clamp<long long>(base + seconds, INT_MIN, INT_MAX));
}

// An integer the reply must carry; false (with a log line) when it is missing or not a number.
bool readInt(const eng::VariantMap& params, const char* cmd, const char* key, int* out) {
    const eng::Variant* v = eng::vfind(params, key);
    using T = eng::Variant::Type;
    // Digits sent as a string count as a number too. On failure out is left untouched, so callers
    // set their default beforehand.
    const bool number = v && (v->getType() == T::BYTE || v->getType() == T::INTEGER || v->getType() == T::UNSIGNED ||
                              v->getType() == T::FLOAT || v->getType() == T::DOUBLE ||
                              (v->getType() == T::STRING && isStrDigit(v->asString())));
    if (!number) {
        eng::log("%s: reply without a number \"%s\"", cmd, key);
        return false;
    }
    *out = v->asInt();
    return true;
}

ManorPtr shownManor(const char* cmd, int manorId) {
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(manorId);
    if (!manor) eng::log("%s: manor %d is not in the cache", cmd, manorId);
    return manor;
}

void applyBoost(const ManorPtr& manor, int propId) {
    const int days = propId == 10 ? kBoostOneDay : kBoostThreeDays;
    if (!manor->prop) {
        auto boost = std::make_shared<PropertyUsed>();
        boost->prop_id = propId;
        boost->end_time = addClamped(g_serverTime_sec, days);
        manor->prop = boost;
        return;
    }
    PropertyUsed& running = *manor->prop;
    // The builders' orders (10, 20) prolong each other, and so does the master builder's (30);
    // another order starts afresh.
    const bool prolongs = (propId <= 20 && running.prop_id <= 20) || (propId == 30 && running.prop_id == 30);
    running.end_time = prolongs ? addClamped(running.end_time, days) : addClamped(g_serverTime_sec, days);
    running.prop_id = propId;
}

// "gear_details": "id,equipmentId" entries joined by ";", up to the first empty one. Returns the
// number of pieces added.
int addBoxPieces(const std::string& details) {
    int added = 0;
    for (const std::string& entry : g_splitString(details, ';')) {
        // A closing ";" leaves an empty last entry, which ends the loop. A malformed entry is only
        // skipped, so "5,12;x;7,3" adds two pieces, while "5,12;;7,3" adds one.
        if (entry.empty()) break;
        std::vector<std::string> fields = g_splitString(entry, ',');
        if (fields.size() < 2 || !isStrDigit(fields[0]) || !isStrDigit(fields[1])) {
            eng::log("user_pro.use_box: gear_details entry \"%s\" skipped", entry.c_str());
            continue;
        }
        DataCacheManager::getInstance()->buyEquipment(g_strToInt(fields[1]), fields[0]);
        ++added;
    }
    return added;
}

}  // namespace

// Type 10 is the only one that also looks at the prop id, and the only one whose plans set either
// flag. Types without a case become use_other with a number picker.
PropUsePlan planPropUse(int type, int propId) {
    switch (type) {
    case 10:
        if (propId == 40) return {PropUseAction::AskNumber, "user_pro.use_auto_build", true, true};
        if (propId == 93 || propId == 97) return {PropUseAction::UseAtOnce, "user_pro.use_bingfu", true, false};
        return {PropUseAction::UseAtOnce, "user_pro.use_lb", true, false};
    case 15: return {PropUseAction::AskNumber, "user_pro.use_user", false, false};
    case 20:
    case 25: return {PropUseAction::OnAHero, "", false, false};
    case 40: return {PropUseAction::AskNumber, "user_pro.use_res", false, false};
    case 50: return {PropUseAction::AskNumber, "user_pro.use_box", false, false};
    case 55: return {PropUseAction::AskNumber, "user_pro.use_coin", false, false};
    case 80: return {PropUseAction::Broadcast, "", false, false};
    case 90: return {PropUseAction::CannotUse, "", false, false};
    default: return {PropUseAction::AskNumber, "user_pro.use_other", false, false};
    }
}

bool isPropUseCommand(const std::string& cmd) {
    // These are the commands planPropUse can hand out, the empty ones aside;
    // PackageProp::usePropCallBack turns away a reply to any other.
    static const char* const kCommands[] = {"user_pro.use_lb",  "user_pro.use_bingfu", "user_pro.use_auto_build",
                                            "user_pro.use_user", "user_pro.use_res",   "user_pro.use_box",
                                            "user_pro.use_coin", "user_pro.use_other"};
    return std::any_of(std::begin(kCommands), std::end(kCommands), [&](const char* c) { return cmd == c; });
}

std::string applyPropUse(const std::string& cmd, const eng::VariantMap& params, int propId, int useCount,
                         int manorId) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserInfo* user = UserInfo::getInstance();
    PropertyPtr prop = cache->getProperty(propId);
    const std::string name = prop ? prop->name : "";
    const char* c = cmd.c_str();
    // This general text stands unless a branch below replaces it with one that names amounts.
    std::string text = g_formatString(g_getText("use_prop_success"), {name});

    if (cmd == "user_pro.use_lb") {
        if (ManorPtr manor = shownManor(c, manorId)) applyBoost(manor, propId);
    } else if (cmd == "user_pro.use_auto_build") {
        int end = 0;
        ManorPtr manor = shownManor(c, manorId);
        // The old end time stays when the manor is not cached or the reply has no usable number.
        if (manor && readInt(params, c, "auto_end_time", &end)) manor->auto_build_end = end;
    } else if (cmd == "user_pro.use_bingfu") {
        if (ManorPtr manor = shownManor(c, manorId))
            manor->recruit = addClamped(manor->recruit, propId == 93 ? 30000 : 10000);
    } else if (cmd == "user_pro.use_user") {
        cache->useUserProperty(propId, useCount, false);
    } else if (cmd == "user_pro.use_res") {
        int food = 0, iron = 0, wood = 0;
        // A resource missing from the reply is logged and counts as 0, while the others are still
        // credited.
        readInt(params, c, "food", &food);
        readInt(params, c, "iron", &iron);
        readInt(params, c, "wood", &wood);
        text = g_formatString(g_getText("use_res_prop"), {food, iron, wood});
        user->resGetOrConsume(RES_FOOD, food);
        user->resGetOrConsume(RES_IRON, iron);
        user->resGetOrConsume(RES_WOOD, wood);
    } else if (cmd == "user_pro.use_box") {
        int copper = 0;
        readInt(params, c, "copper", &copper);
        text = g_formatString(g_getText("use_box_prop"), {copper});
        user->resGetOrConsume(RES_COPPER, copper);
        const std::string details = eng::vString(params, "gear_details");
        if (!details.empty()) {
            // The text with pieces is used whenever details were sent, even if each entry was
            // skipped and the number is 0.
            const int added = addBoxPieces(details);
            text = g_formatString(g_getText("use_box_prop_ep"), {copper, added});
        }
    } else if (cmd == "user_pro.use_coin") {
        int sum = 0;
        readInt(params, c, "sum", &sum);
        user->resGetOrConsume(RES_SILVER, sum);
        text = g_formatString(g_getText("use_prop_sliver_success"), {useCount});
    } else if (cmd == "user_pro.use_other") {
        int genius = 0;
        // Only prop 420 reads genius from the reply. Other props of this command keep the general
        // text and just leave the stack.
        if (propId == 420 && readInt(params, c, "genius", &genius)) {
            text = g_formatString(g_getText("use_prop_genius"), {name, genius});
            user->genius = addClamped(user->genius, genius);
        }
    }

    // Reached even when the manor was not cached, since the server has already accepted the use.
    // Removing an emptied stack is what makes usePropCallBack rebuild the grid.
    if (UserProPtr stack = cache->getUserPropertyByProId(propId)) {
        stack->count -= useCount;
        if (stack->count < 1) cache->removeFromUserPropertys(propId);
    }
    return text;
}
