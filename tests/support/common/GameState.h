#pragma once
// The player's process-wide state back to that of a new process. The cache goes first: the
// listener's reset puts back the clear hook the cache's reset drops.
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/UserInfo.h"

namespace testsupport {

inline void resetPlayerState() {
    DataCacheManager::getInstance()->resetForTests();
    MyListener::getInstance()->resetForTests();
    UserInfo::getInstance()->reset();
    UserInfo::getInstance()->initInfo();
    g_serverTime_sec = 0;
}

} // namespace testsupport
