#pragma once
// The role-creation screen. This is the least the dispatcher needs: a scene built from the
// "game_user.country_list" reply; the real screen replaces it.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class CreateRole : public eng::Layer {
public:
    ENG_CREATE_FUNC(CreateRole)
    bool init() override;
    static eng::Scene* scene(eng::VariantMap* reply);

    eng::VariantMap countryReply;

    std::string getTypeName() const override { return "CreateRole"; }
};
