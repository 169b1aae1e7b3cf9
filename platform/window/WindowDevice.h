#pragma once
// The device as a desktop window (SDL2): each frame is the scene renderer's picture shown through a
// streaming texture, the window's input becomes the engine's touches and keys (WindowInput), the
// audio engine sounds through SDL2_mixer (MixerAudio), and addresses go to the desktop's browser.
// Minimized or hidden the application is in the background; shown again, in the foreground. A frame
// whose picture would be the one on screen is neither painted nor uploaded nor presented: a still
// screen costs the scene's walk only. The window destroyed by another client is the window closed.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Device.h"
#include "platform/render/Raster.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace eng {
namespace window {

class MixerAudio;
class WindowInput;

// The display variable a window needs when none is set ("DISPLAY"); empty when there is a display.
std::string missingDisplay();
// Addresses the desktop's browser is given: http and https only, no control characters.
bool isBrowserAddress(const std::string& url);

class WindowDevice : public Device {
public:
    // Opens the window for a frame of `width` x `height` pixels, `scale` window pixels to a frame pixel
    // (0: as large as fits the desktop). Null with *error when there is no display or SDL fails.
    static std::unique_ptr<WindowDevice> open(int width, int height, float scale, std::string* error);
    ~WindowDevice() override;
    WindowDevice(const WindowDevice&) = delete;
    WindowDevice& operator=(const WindowDevice&) = delete;

    void beginFrame() override;
    void endFrame() override;
    bool openURL(const std::string& url) override;
    bool isWindowed() const override { return true; }

    // Uploads a frame picture into the window's texture and shows it (endFrame does so with the
    // renderer's picture of the running scene when it differs from the one shown); false when it cannot.
    bool present(const render::Image& picture);
    // Frames whose picture was painted and shown, of all frames ended.
    uint64_t framesPresented() const { return presented_; }
    float scale() const { return scale_; }
    // The SDL renderer drawing the window ("opengl", "software", ...).
    std::string rendererName() const;
    // The window's close button, or the window destroyed.
    std::function<void()> onClose;
    // The display connection broke: the last thing to do, as the process ends right after (status 0).
    std::function<void()> onDisplayLost;

private:
    WindowDevice() = default;
    void show();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureW_ = 0, textureH_ = 0;
    float scale_ = 1.f;
    std::unique_ptr<WindowInput> input_;
    std::unique_ptr<MixerAudio> audio_;
    // Programs started to open an address, with the address.
    std::vector<std::pair<pid_t, std::string>> browsers_;
    bool shown_ = false;
    uint64_t shownPrint_ = 0;
    uint64_t presented_ = 0;
    bool closeReported_ = false;
};

} // namespace window
} // namespace eng
