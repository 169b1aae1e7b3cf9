#pragma once
// The top overlay of the main scenes (tag 120). This is the least the dispatcher needs: it shows
// the recent-chat queue and the front broadcast of MyListener; the full overlay (clock, lamp
// strip run, chat panel countdown) replaces it.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class TopLayer : public eng::Layer {
public:
    ENG_CREATE_FUNC(TopLayer)
    bool init() override;

    // Rewrites the chat lines from the recent-chat queue.
    void refreshChatLayer();
    // Starts the next broadcast when idle.
    void refreshLampLayer();
    void showSystemTime();

    std::vector<std::string> chatLines;  // texts shown, oldest first
    std::string lampText;                // the broadcast on the strip
    int chatRefreshes = 0;

    std::string getTypeName() const override { return "TopLayer"; }
};

// A system text into the recent-chat queue and the running scene's overlay.
void addMessage4Show(const std::string& text);
// A broadcast into the lamp queue.
void addLampMessage4Show(const eng::VariantMap& message);
