#pragma once
// A desktop's mouse and keyboard as the device's touch screen, back key and keyboard: SDL events in,
// the engine's touches, keys and typed text out.
//
// The left button is one finger (id 0): pressed, dragged, released, at the design point under the
// pointer; a release outside the window still ends the touch there, and so does the window losing the
// focus with the button down. Other buttons do nothing. Escape is the back key. Typed text (SDL's text
// input, so an input method can compose), Backspace and Return go to the edit box or text field that
// has the keyboard open. As a device's keyboard closes when the player touches elsewhere or presses
// back, a press outside the open box or Escape while typing ends the edit (the press then goes on as
// a touch; that Escape is not the back key).
//
// The wheel acts on the front-most page view, scroll view or list view under the pointer: a page view
// turns a page a notch (no touch at all, so no cell under the pointer is pressed or chosen); a scroll or
// list view is dragged (finger id 1) a few frames long.
#include <SDL.h>

#include <functional>

#include "platform/engine/Types.h"
#include "platform/render/SceneRenderer.h"

namespace eng {
namespace window {

// A point of the window (pixels from its top-left corner) as a design point (the engine's window space,
// origin bottom-left): the window shows the frame picture `vp` scaled by `scale`.
Vec2 windowToDesign(const render::Viewport& vp, float scale, float wx, float wy);

// The front-most shown page view, scroll view or list view of the running scene under `designPoint`;
// null when there is none.
Node* wheelTargetAt(const Vec2& designPoint);

class WindowInput {
public:
    static constexpr int kMouseTouch = 0;
    static constexpr int kWheelTouch = 1;
    // Points a wheel notch drags, and the frames a wheel drag lasts.
    static constexpr float kWheelStep = 40.f;
    static constexpr int kWheelFrames = 4;

    explicit WindowInput(float scale) : scale_(scale) {}

    // One event; the mapping is taken from the director at that moment.
    void handle(const SDL_Event& e);
    // Once a frame after the events: moves a wheel drag on.
    void step();

    bool fingerDown() const { return mouseDown_; }
    // The window's close button, minimizing and restoring.
    std::function<void()> onClose, onHidden, onShown;

private:
    Vec2 toDesign(float wx, float wy) const;
    void wheel(const SDL_MouseWheelEvent& w);
    void endFinger();
    // Ends the edit of the open box or text field; false when none is open.
    bool endTyping();

    float scale_;
    bool mouseDown_ = false;
    Vec2 lastMouse_;
    // The wheel drag under way: where the finger is and where it is going.
    bool wheeling_ = false;
    Vec2 wheelAt_, wheelTo_;
    int wheelFramesLeft_ = 0;
    // The Escape that ended an edit: its release is not the back key's either.
    bool escapeEndedEdit_ = false;
};

} // namespace window
} // namespace eng
