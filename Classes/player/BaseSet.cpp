#include "player/BaseSet.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"

void BaseSet::gotoLoginLayerCallBack(eng::Node*) {
    DataCacheManager::getInstance()->clearAllCache();
    MyListener::getInstance()->disconnect();
    auto* channel = PluginChannel::getInstance();
    const std::string id = channel->getChannelId();
    if (gIsAnySdkLogined && (id == "000550" || id == "160136")) channel->logout();
    // The login screen's own factory lives with the channel bridge.
    channel->gameLogout();
}
