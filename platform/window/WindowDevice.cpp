/*
 * Runs a desktop window as the engine's device. open() builds it in steps, handing the caller a
 * reason on failure, and ties the input, audio and display watch to it. beginFrame reports a lost
 * window, feeds SDL events to the input, passes on the volumes and collects finished browser
 * openers; endFrame compares the scene's fingerprint with the last one shown and renders again
 * when it differs. The streaming texture keeps the last picture, so show() can repaint it without
 * rendering the scene.
 */
#include "platform/window/WindowDevice.h"

#include <SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/Log.h"
#include "platform/engine/AudioOutput.h"
#include "platform/engine/Platform.h"
#include "platform/render/SceneRenderer.h"
#include "platform/window/DisplayWatch.h"
#include "platform/window/MixerAudio.h"
#include "platform/window/WindowInput.h"

extern char** environ;

#if defined(__SANITIZE_ADDRESS__)
// SDL's session-bus connection keeps a buffer it never frees.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace eng {
namespace window {

std::string missingDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x && *x) || (wayland && *wayland)) return "";
    return "DISPLAY";
}

bool isBrowserAddress(const std::string& url) {
    auto startsWith = [&url](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        // At least one character must follow the scheme, so an address of just the 7 characters of
        // the http scheme is refused. The comparison below lowers the address only, so the schemes
        // passed in must be lower case.
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    // Where char is signed, the cast keeps UTF-8 bytes from 0x80 up from comparing as negative and
    // being refused as control characters.
    return std::none_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

std::unique_ptr<WindowDevice> WindowDevice::open(int width, int height, float scale, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<WindowDevice>();
    };
    std::string missing = missingDisplay();
    if (!missing.empty()) return fail("--window needs a display, and " + missing + " (or WAYLAND_DISPLAY) is not set");
    if (width <= 0 || height <= 0) return fail("no frame size for the window");
    // The desktop's input methods compose text in the character set of the user's locale; a C locale
    // falls back to UTF-8. Only the character type: numbers keep being read and printed the C way.
    const char* ctype = std::setlocale(LC_CTYPE, "");
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("cannot open the window: ") + SDL_GetError());

    // From here the device owns what is made, so an early return destroys it and its destructor
    // releases whichever handles are set.
    std::unique_ptr<WindowDevice> d(new WindowDevice());
    // Written as a negation so that NaN is fitted to the desktop as well as zero and negative
    // scales. A 1280x720 frame on a usable area of 1920x1040 gets the smaller of 1.425 and 1.329,
    // and so a window of about 1701x957.
    if (!(scale > 0.f)) {
        SDL_Rect usable{0, 0, width, height};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, width, height};
        // Room for the window's frame and title bar.
        scale = std::min(usable.w * 0.95f / width, usable.h * 0.92f / height);
        if (!(scale > 0.f)) scale = 1.f;
    }
    d->scale_ = scale;
    const int ww = std::max(1, static_cast<int>(std::lround(width * scale)));
    const int wh = std::max(1, static_cast<int>(std::lround(height * scale)));
    // SDL reads this hint when a texture is created, so it is set before present() makes one.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    d->window_ = SDL_CreateWindow("vesk_client", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, 0);
    if (!d->window_) return fail(std::string("cannot open the window: ") + SDL_GetError());
    d->renderer_ = SDL_CreateRenderer(d->window_, -1, 0);
    if (!d->renderer_) return fail(std::string("cannot draw in the window: ") + SDL_GetError());
    // The callback is looked up when it runs, not copied here, so the caller can set onDisplayLost
    // after open() returns. The same holds for onClose below.
    watchDisplay(d->window_, [dev = d.get()] {
        if (dev->onDisplayLost) dev->onDisplayLost();
    });
    SDL_StartTextInput();
    d->input_ = std::make_unique<WindowInput>(scale);
    d->input_->onClose = [dev = d.get()] {
        if (dev->onClose) dev->onClose();
    };
    // Minimized or hidden, the application is in the background, as a phone's when the player leaves it.
    d->input_->onHidden = [] {
        if (Application* app = Application::getInstance()) app->enterBackground();
    };
    d->input_->onShown = [] {
        if (Application* app = Application::getInstance()) app->enterForeground();
    };
    d->audio_ = std::make_unique<MixerAudio>();
    setAudioOutput(d->audio_.get());
    return d;
}

WindowDevice::~WindowDevice() {
    if (currentDevice() == this) setDevice(nullptr);
    // The engine's pointer is cleared before the mixer is destroyed, so it is not left dangling;
    // another output installed since is left alone.
    if (audioOutput() == audio_.get()) setAudioOutput(nullptr);
    audio_.reset();
    // The texture belongs to the renderer and the renderer to the window, so they go in that
    // order.
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    // SDL stays initialised until the process ends: quitting unloads the GL driver, whose leftovers
    // would then read as leaks of no known library.
}

void WindowDevice::beginFrame() {
    // The X error handler only sets a flag; the close is reported from here, once, outside Xlib's
    // callback.
    if (windowDestroyed() && !closeReported_) {
        closeReported_ = true;
        if (onClose) onClose();
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // endFrame skips an unchanged picture, so a window uncovered over a still scene is
        // repainted here from the texture.
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) show();
        input_->handle(e);
    }
    input_->step();
    auto* engine = SimpleAudioEngine::getInstance();
    audio_->followVolumes(engine->getBackgroundMusicVolume(), engine->getEffectsVolume());
    // Openers started for the player end on their own; collect them, and say when one found no browser.
    browsers_.erase(std::remove_if(browsers_.begin(), browsers_.end(),
                                   [](const std::pair<pid_t, std::string>& b) {
                                       int status = 0;
                                       pid_t done = waitpid(b.first, &status, WNOHANG);
                                       if (done == 0) return false;
                                       // A non-zero exit or death by a signal is logged. A result
                                       // of -1 means there is no such child to wait for, and the
                                       // entry is dropped without a log line.
                                       if (done == b.first && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
                                           eng::log("openURL: xdg-open could not open %s (open it by hand)",
                                                    b.second.c_str());
                                       return true;
                                   }),
                    browsers_.end());
}

void WindowDevice::endFrame() {
    if (windowDestroyed()) return;
    const uint64_t print = render::runningSceneFingerprint();
    if (shown_ && print == shownPrint_) return; // that picture is on screen already
    // The fingerprint is stored only after present() succeeds, so a failed one is tried again next
    // frame even if the scene stands still.
    if (present(render::renderRunningScene())) {
        shown_ = true;
        shownPrint_ = print;
    }
}

std::string WindowDevice::rendererName() const {
    SDL_RendererInfo info;
    return renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 ? info.name : "";
}

bool WindowDevice::present(const render::Image& picture) {
    if (picture.empty()) return false;
    // A texture has a fixed size, so a picture of another size needs a new one. If creation fails,
    // texture_ is left null: show() draws nothing and the next picture tries again.
    if (!texture_ || textureW_ != picture.width() || textureH_ != picture.height()) {
        if (texture_) SDL_DestroyTexture(texture_);
        // The renderer's pictures are native 32-bit ARGB words, as pixman composites them.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, picture.width(),
                                     picture.height());
        if (!texture_) {
            eng::log("window: cannot make the frame texture: %s", SDL_GetError());
            return false;
        }
        textureW_ = picture.width();
        textureH_ = picture.height();
    }
    // The picture is opaque, so its premultiplied pixels are the colours shown.
    SDL_UpdateTexture(texture_, nullptr, picture.data(), picture.width() * 4);
    show();
    ++presented_;
    return true;
}

void WindowDevice::show() {
    if (!texture_ || windowDestroyed()) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
}

bool WindowDevice::openURL(const std::string& url) {
    if (!isBrowserAddress(url)) {
        eng::log("openURL: not handed to the browser (http and https only): %s", url.c_str());
        return false;
    }
    // The argument array takes non-const strings, hence the copies. The address goes over as a
    // single argument, not as part of a command line, so spaces or an ampersand do not split it.
    std::string program = "xdg-open", arg = url;
    char* argv[] = {program.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    // posix_spawnp returns its error number instead of setting errno. Zero does not mean that a
    // browser was found; beginFrame judges the opener's exit by the pid kept below.
    if (rc != 0) {
        eng::log("openURL: cannot start xdg-open (%s); open %s by hand", std::strerror(rc), url.c_str());
        return false;
    }
    browsers_.emplace_back(pid, url);
    return true;
}

} // namespace window
} // namespace eng
