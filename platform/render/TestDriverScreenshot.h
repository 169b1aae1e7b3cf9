#pragma once
// Screenshots from the test driver: the running scene at the frame size, as a PNG.
#include <string>

#include "platform/render/Raster.h"
#include "platform/testing/TestDriver.h"

namespace eng {
namespace render {

// Saves into the driver's writable folder (or at `name` when it is an absolute path); the full path on
// success, "" on failure.
std::string screenshot(TestDriver& driver, const std::string& name);
// The running scene as a picture, for checking pixels.
Image capture(TestDriver& driver);

} // namespace render
} // namespace eng
