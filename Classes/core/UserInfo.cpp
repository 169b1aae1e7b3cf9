#include "core/UserInfo.h"

#include <climits>

#include "core/PlayerRecords.h"
#include "platform/base/Log.h"

UserInfo* UserInfo::getInstance() {
    static UserInfo instance;
    return &instance;
}

namespace {
int addClamped(int a, int b) {
    long long s = static_cast<long long>(a) + b;
    if (s > INT_MAX) return INT_MAX;
    if (s < INT_MIN) return INT_MIN;
    return static_cast<int>(s);
}
}  // namespace

void UserInfo::resGetOrConsume(int resType, int amount) {
    switch (resType) {
    case RES_FOOD: food = addClamped(food, amount); break;
    case RES_WOOD: wood = addClamped(wood, amount); break;
    case RES_IRON: iron = addClamped(iron, amount); break;
    case RES_COPPER: copper = addClamped(copper, amount); break;
    case RES_SILVER: silver = addClamped(silver, amount); break;
    case RES_GOLD: gold = addClamped(gold, amount); break;
    default: eng::log("resGetOrConsume: unknown resource %d", resType); break;
    }
}

void UserInfo::reset() { *this = UserInfo(); }
