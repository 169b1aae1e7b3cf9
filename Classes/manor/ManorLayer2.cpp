#include "manor/ManorLayer2.h"

#include "platform/base/Log.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"

bool ManorLayer2::init() { return eng::Layer::init(); }

eng::Scene* ManorLayer2::scene(int id, bool guide) {
    ManorLayer2* layer = ManorLayer2::create();
    layer->manorId = id;
    layer->guideMode = guide;
    return g_makeMainScene(layer, kManorTag);
}

bool ManorLayer2::manorBuildServerCallback(eng::VariantMap* reply) {
    if (!reply) return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    std::string message = eng::vString(params, "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return true;
    }
    autoBuildPushes.push_back(*reply);
    return true;
}

void ManorLayer2::freshClipGuide() {
    scheduleOnce(
        [this](float) {
            ++clipGuidePlacements;
            eng::log("manor %d: guide step %s", manorId, GuideStep::code().c_str());
        },
        0.1f, "freshClipGuide");
}
