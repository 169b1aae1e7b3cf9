#pragma once
// The waiting overlay: a turning wheel that takes every touch while a request is under way. Made
// only by the request channel (BaseListener::addWaitingLayer).
#include <string>

#include "platform/engine/Scene.h"

class WaitingLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(WaitingLayer)
    ~WaitingLayer() override;
    bool init() override;

    // The one-second timer sweeps an overlay older than this many server seconds.
    static constexpr int kSweepSeconds = 20;

    // Server clock second at which the overlay was made.
    int createdAt = 0;

    std::string getTypeName() const override { return "WaitingLayer"; }
};
