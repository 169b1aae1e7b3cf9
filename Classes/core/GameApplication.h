#pragma once
// The application object: launch sets up the display and the process-wide data, then runs the
// first scene. The pieces that belong to later parts of the client (starting the channel SDK, the
// login scene) are reached through LaunchHooks, and the channel id through g_currentChannelId, so
// launch is testable without them.
#include <functional>
#include <string>

#include "core/Helpers.h"
#include "platform/engine/Engine.h"

class GameApplication : public eng::Application {
public:
    struct LaunchHooks {
        std::function<void()> startChannelSdk;     // starts the channel SDK and the push service
        std::function<eng::Scene*()> firstScene;   // the login scene
    };
    // Set by whoever provides them before launch; an empty hook is skipped.
    static LaunchHooks& launchHooks();

    GameApplication() = default;
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    static void loadPropertyXml();
    static void loadEquipmentXml();
};
