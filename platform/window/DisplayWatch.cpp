/*
 * Replaces Xlib's process-wide error handlers, so that an error on the watched window becomes a
 * flag to poll and a broken connection becomes one callback before the process exits. Xlib hands
 * its handlers no user pointer, so they share state with watchDisplay and windowDestroyed through
 * a function's static. A further watchDisplay call on an X11 window overwrites that state and
 * clears the flag.
 */
#include "platform/window/DisplayWatch.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>

#include <cstdio>

#include "platform/base/Log.h"

namespace eng {
namespace window {

namespace {

struct Watch {
    bool on = false;
    unsigned long window = 0;
    bool destroyed = false;
    std::function<void()> lost;
};

Watch& watch() {
    static Watch w;
    return w;
}

#if defined(SDL_VIDEO_DRIVER_X11)
int onError(Display* display, XErrorEvent* e) {
    Watch& w = watch();
    if (e->resourceid == w.window) {
        // More requests may fail on the same window before drawing stops; the flag keeps the log
        // to one line.
        if (!w.destroyed) eng::log("window: the window no longer exists (X error %d)", e->error_code);
        w.destroyed = true;
        return 0;
    }
    char text[160] = "";
    XGetErrorText(display, e->error_code, text, sizeof text);
    eng::log("window: X error %d (%s), request %d, resource 0x%lx", e->error_code, text, e->request_code,
             e->resourceid);
    return 0;
}

int onConnectionLost(Display*) {
    Watch& w = watch();
    if (w.lost) w.lost();
    // _exit flushes no stdio buffers, so pending output is written out here.
    std::fflush(stdout);
    std::fflush(stderr);
    // Returning would have Xlib end the program with status 1, and no call may reach the display again.
    _exit(0);
}
#endif

} // namespace

void watchDisplay(SDL_Window* window, std::function<void()> lost) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version to know the struct layout it may fill, so it is set
    // before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Watch& w = watch();
    w.on = true;
    w.window = info.info.x11.window;
    w.destroyed = false;
    w.lost = std::move(lost);
    XSetErrorHandler(onError);
    XSetIOErrorHandler(onConnectionLost);
#else
    (void)window;
    (void)lost;
#endif
}

bool windowDestroyed() { return watch().on && watch().destroyed; }

} // namespace window
} // namespace eng
