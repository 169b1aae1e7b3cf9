#pragma once
// The X display under the window. Xlib's own handlers print an X error and end the program with status
// 1; here a window destroyed by another client (a window manager, xdotool windowclose) is the window
// closed, and a lost display connection ends the run cleanly. Kept apart from the device: Xlib's macros
// (None, Status, True) stay in one file.
#include <functional>

struct SDL_Window;

namespace eng {
namespace window {

// Watches the display of `window` when SDL draws it on X11 (nothing on other video drivers). `lost` runs
// when the display connection breaks; Xlib cannot go on after it, so the process then ends with status 0.
void watchDisplay(SDL_Window* window, std::function<void()> lost);
// True once an X error named the window: it no longer exists.
bool windowDestroyed();

} // namespace window
} // namespace eng
