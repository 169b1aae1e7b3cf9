/*
 * Resolves a screenshot name to a full path, has the running scene saved there, and reports
 * failure as an empty string, never an exception.
 */
#include "platform/render/TestDriverScreenshot.h"

#include "platform/base/Log.h"
#include "platform/render/SceneRenderer.h"

namespace eng {
namespace render {

std::string screenshot(TestDriver& driver, const std::string& name) {
    if (name.empty()) return "";
    std::string full = name[0] == '/' ? name : driver.writablePath() + name;
    return saveScreenshot(full) ? full : "";
}

Image capture(TestDriver&) { return renderRunningScene(); }

} // namespace render
} // namespace eng
