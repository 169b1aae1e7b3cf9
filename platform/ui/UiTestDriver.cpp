/*
 * Plays a user's finger and keyboard on widgets and reports through a bool whether the action
 * could be carried out. The overloads taking a path look the node up and cast it, so an absent
 * node or one of the wrong type arrives as nullptr at the pointer overloads, which refuse it.
 * Those do the work with the inherited tap and drag, and page turning is built on scrolling. The
 * verbs give text-driven callers the same actions and are registered when a driver is constructed.
 */
#include "platform/ui/UiTestDriver.h"

#include <cstdio>

#include "platform/engine/Platform.h"
#include "platform/engine/Scheduler.h"

namespace eng {
namespace ui {

UiTestDriver::UiTestDriver(const std::string& writableDir) : TestDriver(writableDir) { registerWidgetVerbs(); }

void UiTestDriver::registerWidgetVerbs() {
    // The verbs are registered through a static function and capture nothing, taking the driver as
    // an argument. One registration therefore serves every driver made later.
    static bool done = false;
    if (done) return;
    done = true;
    TestDriver::registerVerb("type", [](TestDriver& d, Node* n, const std::string& arg) {
        auto* box = dynamic_cast<EditBox*>(n);
        // A verb receives the base class, so one run by a driver without widget support fails here
        // instead of typing.
        auto* ui = dynamic_cast<UiTestDriver*>(&d);
        return box && ui && ui->typeInto(box, arg);
    });
    TestDriver::registerVerb("scroll", [](TestDriver& d, Node* n, const std::string& arg) {
        auto* w = dynamic_cast<Widget*>(n);
        auto* ui = dynamic_cast<UiTestDriver*>(&d);
        float dx = 0, dy = 0;
        // Both numbers are required: "0,-120" gives dx 0 and dy -120, while "120" alone parses one
        // value and is refused.
        if (!w || !ui || std::sscanf(arg.c_str(), "%f,%f", &dx, &dy) != 2) return false;
        return ui->scrollBy(w, Vec2(dx, dy));
    });
    // Two fingers 100 points apart around the node's centre, moved apart (or together) to `arg`
    // times that distance in ten steps.
    TestDriver::registerVerb("pinch", [](TestDriver& d, Node* n, const std::string& arg) {
        float factor = 0;
        if (!n || std::sscanf(arg.c_str(), "%f", &factor) != 1 || factor <= 0) return false;
        const Size size = n->getContentSize();
        const Vec2 c = n->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));
        // Distances of each finger from the centre. Factor 2 moves each from 50 to 100 points, so
        // the gap grows from 100 to 200; factor 0.5 ends at 25 each, a gap of 50.
        const float from = 50.f, to = 50.f * factor;
        d.twoFingerGesture(c - Vec2(from, 0), c - Vec2(to, 0), c + Vec2(from, 0), c + Vec2(to, 0), 10);
        return true;
    });
    // What the application's Java part does when it calls a native method: arg is
    // "CLASS.METHOD TEXT", run on a thread of its own (JavaBridge::callNativeFromJavaThread). The node
    // is the screen that waits for the call.
    TestDriver::registerVerb("javaNative", [](TestDriver& d, Node* n, const std::string& arg) {
        // Takes the last dot before the first blank, so dots in the class name or in the text do
        // no harm: "a.b.C.run hi. there" splits into "a.b.C", "run" and "hi. there".
        size_t dot = arg.rfind('.', arg.find(' '));
        size_t space = arg.find(' ');
        if (!n || dot == std::string::npos || space == std::string::npos || dot > space) return false;
        if (!JavaBridge::getInstance()->callNativeFromJavaThread(arg.substr(0, dot), arg.substr(dot + 1, space - dot - 1),
                                                                 arg.substr(space + 1)))
            return false;
        // The call comes from another thread and may queue work for the main one, so frames are
        // pumped until that queue is empty.
        return d.pumpUntil([] { return Scheduler::getInstance()->pendingMainThreadFunctions() == 0; });
    });
    TestDriver::registerVerb("turnPage", [](TestDriver& d, Node* n, const std::string& arg) {
        auto* pv = dynamic_cast<PageView*>(n);
        auto* ui = dynamic_cast<UiTestDriver*>(&d);
        if (!pv || !ui || (arg != "next" && arg != "previous")) return false;
        return ui->turnPage(pv, arg == "next" ? 1 : -1);
    });
}

bool UiTestDriver::tapWidget(const std::string& path) { return tapWidget(dynamic_cast<Widget*>(find(path))); }

bool UiTestDriver::tapWidget(Widget* w) {
    if (!w) return false;
    RefPtr<Widget> keep(w);
    // Widget::releaseUpEvent raises this count when a touch ends as a tap, so a covered or
    // disabled widget leaves it unchanged. The reference above keeps the widget readable after a
    // handler removes it.
    unsigned before = w->getTapCount();
    tap(w);
    return w->getTapCount() > before;
}

bool UiTestDriver::typeInto(const std::string& path, const std::string& text, bool withReturnKey) {
    return typeInto(dynamic_cast<EditBox*>(find(path)), text, withReturnKey);
}

bool UiTestDriver::typeInto(EditBox* box, const std::string& text, bool withReturnKey) {
    if (!box) return false;
    RefPtr<Widget> keep(box);
    // A box that is already open is not tapped again. Otherwise the tap has to open it, and no
    // text is handed over if it did not.
    if (!box->isEditing()) {
        tap(box);
        if (!box->isEditing()) return false;
    }
    box->replaceTypedText(text);
    box->closeKeyboard(withReturnKey);
    return true;
}

bool UiTestDriver::typeIntoField(const std::string& path, const std::string& text) {
    return typeIntoField(dynamic_cast<TextField*>(find(path)), text);
}

bool UiTestDriver::typeIntoField(TextField* field, const std::string& text) {
    if (!field) return false;
    RefPtr<Widget> keep(field);
    if (!field->isAttachedWithIME()) {
        tap(field);
        if (!field->isAttachedWithIME()) return false;
    }
    field->insertText(text);
    // Detaching comes after the insertion because the field is typed into while it is attached.
    field->detachWithIME();
    return true;
}

bool UiTestDriver::scrollBy(const std::string& path, const Vec2& delta, int steps, double settle) {
    return scrollBy(dynamic_cast<Widget*>(find(path)), delta, steps, settle);
}

bool UiTestDriver::scrollBy(Widget* w, const Vec2& delta, int steps, double settle) {
    if (!w) return false;
    RefPtr<Widget> keep(w);
    // Taken once before the drag, since the widget itself may move under the finger. The result
    // says that the drag was made, not that anything scrolled.
    Vec2 from = w->getWorldCenter();
    drag(from, from + delta, steps);
    if (settle > 0) advance(settle);
    return true;
}

bool UiTestDriver::turnPage(const std::string& path, int direction) {
    return turnPage(dynamic_cast<PageView*>(find(path)), direction);
}

bool UiTestDriver::turnPage(PageView* view, int direction) {
    if (!view || direction == 0) return false;
    RefPtr<Widget> keep(view);
    Rect r = view->getWorldRect();
    // The finger moves against the reading direction. On a page 400 wide, next drags x by -300; on
    // a vertical view 400 high, next drags y by +300, which is upwards. Only the sign of direction
    // counts.
    float sign = direction > 0 ? -1.f : 1.f;
    Vec2 delta = view->getDirection() == PageView::Direction::HORIZONTAL
                     ? Vec2(sign * r.size.width * 0.75f, 0.f)
                     : Vec2(0.f, -sign * r.size.height * 0.75f);
    return scrollBy(view, delta, 6, 1.0);
}

} // namespace ui
} // namespace eng
