/*
 * Holds the current device and keyboard target for the whole program, with a built-in device to
 * fall back on.
 */
#include "platform/engine/Device.h"

namespace eng {

namespace {
Device g_headless;
Device* g_device = &g_headless;
TextInputTarget* g_textTarget = nullptr;
} // namespace

Device* currentDevice() { return g_device; }
void setDevice(Device* device) { g_device = device ? device : &g_headless; }

TextInputTarget* textInputTarget() { return g_textTarget; }
void setTextInputTarget(TextInputTarget* target) { g_textTarget = target; }
void releaseTextInputTarget(TextInputTarget* target) {
    // A late release must not drop a newer target.
    if (g_textTarget == target) g_textTarget = nullptr;
}

} // namespace eng
