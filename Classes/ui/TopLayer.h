#pragma once
// The overlay every main scene carries above its screens (z-order and tag 120): the server clock,
// the broadcast strip ("lamp") that runs the server's announcements one at a time, and the chat
// panel with the last four chat lines and system texts, which clears itself 31 s after the last
// line. The queues behind the strip and the panel belong to MyListener and outlive the overlay,
// so the next scene's overlay picks up where this one stopped.
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"

class TopLayer : public eng::Layer {
public:
    static constexpr int kLampStripTag = 121;
    static constexpr int kToggleTag = 0;
    static constexpr int kLineHeight = 28;
    static constexpr float kClosedShift = 350.f;

    ENG_CREATE_FUNC(TopLayer)
    bool init() override;

    // Starts the next broadcast when the strip is idle and the lamp queue is not empty.
    void refreshLampLayer();
    // The end of a broadcast run: the message leaves the queue, the next one starts.
    void popFrontLmapMess();
    // Rewrites the chat lines from the recent-chat queue and shows the chat panel.
    void refreshChatLayer();
    // The chat panel's one-second countdown.
    void removeTextTimer(float dt);
    // The toggle button (tag 0) and the lamp strip (tag 121); acts on touch-began.
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The server clock as "%H:%M:%S" (UTC+8).
    void showSystemTime();

    eng::ui::Text* clockLabel = nullptr;
    eng::ui::Button* lampStrip = nullptr;
    eng::ui::ImageView* chatPanel = nullptr;
    eng::ui::Text* lampText = nullptr;
    int chatCountdown = 0;
    bool isChatClosed = false;
    bool isLampIdle = true;
    bool isStripRaised = false;
    int lineHeight = kLineHeight;
    int chatRefreshes = 0;  // times the chat lines were rewritten
    // The broadcast this overlay's strip runs: the one its run's end takes from the queue, which
    // another overlay or a refill may have changed meanwhile.
    eng::VariantMap lampShown;

    // The chat line with tag 1 (top) to 4 (bottom).
    eng::ui::Text* chatLine(int tag) const;

    std::string getTypeName() const override { return "TopLayer"; }

private:
    void addToggleButton();
};

// A system text (type 99) into the recent-chat queue and the running scene's overlay.
void addMessage4Show(const std::string& text);
// A broadcast into the lamp queue, started on the running scene's overlay when its strip is idle.
void addLampMessage4Show(const eng::VariantMap& message);
