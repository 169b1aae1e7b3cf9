#pragma once
// The test driver with widget verbs: typing into edit boxes, scrolling lists and turning pages the way
// a player's finger and keyboard would, through the real touch dispatch.
// Also registers the verbs "type" (arg: the text), "scroll" (arg: "dx,dy"), "turnPage" (arg: "next"
// or "previous"), "pinch" (arg: the factor of the fingers' distance) and "javaNative" (arg:
// "CLASS.METHOD TEXT", a native entry called from a Java thread) for TestDriver::act.
#include <string>

#include "platform/testing/TestDriver.h"
#include "platform/ui/UI.h"

namespace eng {
namespace ui {

class UiTestDriver : public TestDriver {
public:
    explicit UiTestDriver(const std::string& writableDir = "");

    // Taps the widget at `path`; true only when that widget took the tap (ENDED reached it).
    bool tapWidget(const std::string& path);
    bool tapWidget(Widget* w);

    // Taps the box (opening the keyboard), hands over `text` as typed (filtered by the box's input mode
    // and maximum length, replacing what was there) and closes the keyboard with the return key.
    // False when the tap did not open this box (hidden, disabled, covered, not found).
    bool typeInto(const std::string& path, const std::string& text, bool withReturnKey = true);
    bool typeInto(EditBox* box, const std::string& text, bool withReturnKey = true);

    // The same for a layout text field: tap, type (appended, cut at its maximum length), close.
    bool typeIntoField(const std::string& path, const std::string& text);
    bool typeIntoField(TextField* field, const std::string& text);

    // Drags from the centre of the widget by `delta` (window points) in `steps` moves, then lets
    // `settle` seconds of frames pass (bounces and flicks come to rest).
    bool scrollBy(const std::string& path, const Vec2& delta, int steps = 5, double settle = 1.0);
    bool scrollBy(Widget* w, const Vec2& delta, int steps = 5, double settle = 1.0);

    // Swipes a page view by three quarters of a page towards the next (+1) or previous (-1) page and
    // lets it settle.
    bool turnPage(const std::string& path, int direction);
    bool turnPage(PageView* view, int direction);

private:
    static void registerWidgetVerbs();
};

} // namespace ui
} // namespace eng
