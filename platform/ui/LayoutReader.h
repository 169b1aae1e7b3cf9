#pragma once
// Builds widget trees from the JSON layout files under "new/" (format: docs/layout-format.md).
// A file that is missing or malformed gives one log line naming the file and the widget path, and
// nullptr; a missing picture only gives a log line, and the widget keeps the size the file gives it.
#include <string>

#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class LayoutReader {
public:
    static LayoutReader* getInstance();
    // Screens release the shared reader when they go; it holds nothing, so this only resets the last error.
    static void destroyInstance();

    // `sizeToWindow`: the root gets the window's visible size (children placed by percent follow).
    Widget* widgetFromJsonFile(const std::string& file, bool sizeToWindow = false);
    Widget* widgetFromJsonString(const std::string& json, const std::string& sourceName = "<text>",
                                 bool sizeToWindow = false);
    // The reason of the last failure ("" after a success).
    const std::string& getLastError() const { return lastError_; }
    // The file's "designSize" (ZERO when it has none) of the last file read.
    const Size& getLastDesignSize() const { return lastDesignSize_; }

private:
    LayoutReader() = default;
    std::string lastError_;
    Size lastDesignSize_;
};

// Older name of the same service.
using GUIReader = LayoutReader;

} // namespace ui
} // namespace eng
