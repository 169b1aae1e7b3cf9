#pragma once
// The manor layer (tag 103). For now only its scene factory, the manor it shows, the
// automatic-build push and the hook by which other screens hand it the newbie guide.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class ManorLayer2 : public eng::Layer {
public:
    ENG_CREATE_FUNC(ManorLayer2)
    bool init() override;
    static eng::Scene* scene(int manorId, bool guideMode);

    // The "system.auto_build" push for the shown manor.
    bool manorBuildServerCallback(eng::VariantMap* reply);

    // Places the guide overlay of the current guide step on a short one-shot timer.
    void freshClipGuide();
    // How often the overlay was placed (the screen's guide steps are not built yet).
    int clipGuidePlacements = 0;

    int manorId = 0;
    bool guideMode = false;
    std::vector<eng::VariantMap> autoBuildPushes;

    std::string getTypeName() const override { return "ManorLayer2"; }
};
