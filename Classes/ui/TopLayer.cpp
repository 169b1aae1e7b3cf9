#include "ui/TopLayer.h"

#include "core/MyListener.h"
#include "platform/engine/Director.h"
#include "worldmap/MainScene.h"

namespace {
TopLayer* runningOverlay() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TopLayer*>(scene->getChildByTag(kTopLayerTag)) : nullptr;
}
} // namespace

bool TopLayer::init() {
    if (!eng::Layer::init()) return false;
    MyListener* l = MyListener::getInstance();
    if (!l->recentChatQueue.empty()) refreshChatLayer();
    if (!l->lampQueue.empty()) refreshLampLayer();
    return true;
}

void TopLayer::refreshChatLayer() {
    ++chatRefreshes;
    chatLines.clear();
    for (const auto& line : MyListener::getInstance()->recentChatQueue) {
        std::string message = eng::vString(line, "message");
        if (eng::vInt(line, "type") == 99) chatLines.push_back(message);
        else chatLines.push_back(eng::vString(line, "nick_name") + ":" + message);
    }
}

void TopLayer::refreshLampLayer() {
    const auto& q = MyListener::getInstance()->lampQueue;
    lampText = q.empty() ? std::string() : eng::vString(q.front(), "message");
}

void TopLayer::showSystemTime() {}

void addMessage4Show(const std::string& text) {
    eng::VariantMap line;
    line["type"] = 99;
    line["message"] = text;
    MyListener::pushLimited(MyListener::getInstance()->recentChatQueue, line, MyListener::kRecentChatLimit);
    if (TopLayer* top = runningOverlay()) top->refreshChatLayer();
}

void addLampMessage4Show(const eng::VariantMap& message) {
    MyListener::getInstance()->lampQueue.push_back(message);
    if (TopLayer* top = runningOverlay()) top->refreshLampLayer();
}
