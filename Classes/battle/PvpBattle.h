#pragma once
// The fight-replay scene of one war type (30 the competition, from the main menu). For now only
// its scene factory and what it was opened with.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class PvpBattle : public eng::Layer {
public:
    ENG_CREATE_FUNC(PvpBattle)
    bool init() override { return eng::Layer::init(); }
    // A scene holding the layer (no tag, z-order 0) and the top overlay (z-order and tag 120).
    static eng::Scene* createScene(int warType, eng::VariantMap* reply);

    int warType = 0;
    bool hasReply = false;
    eng::VariantMap reply;
    std::string getTypeName() const override { return "PvpBattle"; }
};
