/*
 * Translates SDL events into the engine's touches, keys and text. handle() takes one event at a
 * time: the left button drives one finger, Escape either ends an edit or acts as the back key, and
 * typed text goes to the text target while its node is running. A wheel notch turns a page view at
 * once, but over the other scrolling nodes it starts a second finger that step() moves on, so
 * step() has to run every frame or that drag does not end.
 */
#include "platform/window/WindowInput.h"

#include <algorithm>

#include "platform/engine/Device.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/ui/ExtScrollView.h"
#include "platform/ui/PageView.h"
#include "platform/ui/ScrollView.h"

namespace eng {
namespace window {

// Take a picture 720 high shown at scale 2, with viewport scales of 1.5 and a vertical offset of
// 60. Window point (300, 240) is picture point (150, 120), and the design point is 150 / 1.5 = 100
// across and (720 - 120 - 60) / 1.5 = 360 up. Scales of zero or below count as 1, which avoids
// dividing by zero.
Vec2 windowToDesign(const render::Viewport& vp, float scale, float wx, float wy) {
    const float s = scale > 0.f ? scale : 1.f;
    const float px = wx / s, py = wy / s; // picture pixels, y down
    const float sx = vp.scaleX > 0.f ? vp.scaleX : 1.f, sy = vp.scaleY > 0.f ? vp.scaleY : 1.f;
    return Vec2((px - vp.offsetX) / sx, (static_cast<float>(vp.height) - py - vp.offsetY) / sy);
}

namespace {

bool isWheelTarget(const Node* n) {
    return dynamic_cast<const ui::ScrollView*>(n) || dynamic_cast<const ext::ScrollView*>(n) ||
           dynamic_cast<const ui::PageView*>(n);
}

// Children after their parent and later siblings after earlier ones: the last hit is the front-most.
void findWheelTarget(Node* n, const Vec2& p, Node** found) {
    // A hidden node hides its whole subtree. A visible node that is not hit still has its children
    // searched, as they may lie outside it.
    if (!n->isVisible()) return;
    if (isWheelTarget(n) && n->hitTest(p)) {
        // A widget may be hit where its clipping parent does not show it, so the parent is asked
        // too; nodes that are not widgets count on the hit alone.
        auto* w = dynamic_cast<const ui::Widget*>(n);
        if (!w || w->isClippingParentContainsPoint(p)) *found = n;
    }
    for (Node* c : n->getChildren()) findWheelTarget(c, p, found);
}

} // namespace

Node* wheelTargetAt(const Vec2& designPoint) {
    Scene* s = Director::getInstance()->getRunningScene();
    Node* found = nullptr;
    if (s) findWheelTarget(s, designPoint, &found);
    return found;
}

Vec2 WindowInput::toDesign(float wx, float wy) const {
    return windowToDesign(render::Viewport::fromDirector(), scale_, wx, wy);
}

void WindowInput::endFinger() {
    if (!mouseDown_) return;
    // Cleared before the dispatch, so a touch handler that leads back here does not end the touch
    // twice. The last known point is used, as losing the focus brings no coordinates.
    mouseDown_ = false;
    EventDispatcher::getInstance()->handleTouchEnded(kMouseTouch, lastMouse_);
}

bool WindowInput::endTyping() {
    TextInputTarget* t = textInputTarget();
    if (!t) return false;
    // A target whose node is not running does not count as typing, so Escape then acts as the back
    // key.
    if (!t->inputNode()->isRunning()) return false;
    t->dismissKeyboard();
    return true;
}

void WindowInput::handle(const SDL_Event& e) {
    auto* dispatcher = EventDispatcher::getInstance();
    switch (e.type) {
    case SDL_QUIT:
        if (onClose) onClose();
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        // Closing the last window makes SDL send both this and SDL_QUIT, so onClose can run twice
        // for one close.
        case SDL_WINDOWEVENT_CLOSE:
            if (onClose) onClose();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST: endFinger(); break; // the release will not come to us
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            endFinger();
            if (onHidden) onHidden();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            if (onShown) onShown();
            break;
        default: break;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || mouseDown_) break;
        mouseDown_ = true;
        lastMouse_ = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        // A press beside the open box closes its keyboard before the press reaches what it lands on, so a
        // button there sees what was typed.
        if (TextInputTarget* t = textInputTarget(); t && !t->inputNode()->hitTest(lastMouse_)) endTyping();
        dispatcher->handleTouchBegan(kMouseTouch, lastMouse_);
        break;
    case SDL_MOUSEMOTION:
        if (!mouseDown_) break;
        lastMouse_ = toDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        dispatcher->handleTouchMoved(kMouseTouch, lastMouse_);
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
        lastMouse_ = toDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        endFinger();
        break;
    case SDL_MOUSEWHEEL: wheel(e.wheel); break;
    case SDL_KEYDOWN: {
        const SDL_Keycode key = e.key.keysym.sym;
        if (key == SDLK_ESCAPE) {
            // Without this, holding Escape would end the edit on the first event and act as the
            // back key on the next repeat.
            if (e.key.repeat) break;
            escapeEndedEdit_ = endTyping();
            if (!escapeEndedEdit_) dispatcher->handleKey(EventKeyboard::KeyCode::KEY_BACK, true);
            break;
        }
        TextInputTarget* t = textInputTarget();
        if (!t || !t->inputNode()->isRunning()) break;
        if (key == SDLK_BACKSPACE) t->typeBackspace();
        else if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && !e.key.repeat) t->typeReturn();
        break;
    }
    case SDL_KEYUP:
        if (e.key.keysym.sym != SDLK_ESCAPE) break;
        if (escapeEndedEdit_) escapeEndedEdit_ = false;
        else dispatcher->handleKey(EventKeyboard::KeyCode::KEY_BACK, false);
        break;
    case SDL_TEXTINPUT: {
        TextInputTarget* t = textInputTarget();
        if (t && t->inputNode()->isRunning()) t->typeText(e.text.text);
        break;
    }
    default: break;
    }
}

void WindowInput::wheel(const SDL_MouseWheelEvent& w) {
    if (mouseDown_) return; // the finger is busy
    float sign = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
    // Wheel up shows what lies above: the finger moves down the screen (design y falls).
    Vec2 delta(-sign * static_cast<float>(w.x) * kWheelStep, -sign * static_cast<float>(w.y) * kWheelStep);
    if (delta.x == 0.f && delta.y == 0.f) return;
    if (wheeling_) { // more notches while one drag is under way: it goes further
        // After two of the four steps of a 40-point drag 20 points are left; a further notch makes
        // that 60, spread over four new steps of 15. The node under the pointer is not looked up
        // again.
        wheelTo_ = wheelTo_ + delta;
        wheelFramesLeft_ = kWheelFrames;
        return;
    }
    Vec2 at = toDesign(static_cast<float>(w.mouseX), static_cast<float>(w.mouseY));
    Node* target = wheelTargetAt(at);
    if (!target) return;
    if (auto* pages = dynamic_cast<ui::PageView*>(target)) {
        // Down or right is the next page, a page a notch.
        const int flip = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // On the second of three pages a notch down (y = -1) gives 1 and turns to the last page;
        // the next notch is clamped there and does nothing. Sideways movement counts only when y
        // is 0.
        const int notches = flip * (w.y != 0 ? -w.y : w.x);
        const ssize_t last = pages->getPageCount() - 1;
        const ssize_t to = std::max<ssize_t>(0, std::min<ssize_t>(last, pages->getCurPageIndex() + notches));
        if (last >= 0 && to != pages->getCurPageIndex()) pages->scrollToPage(to);
        return;
    }
    wheeling_ = true;
    wheelAt_ = at;
    wheelTo_ = at + delta;
    wheelFramesLeft_ = kWheelFrames;
    EventDispatcher::getInstance()->handleTouchBegan(kWheelTouch, wheelAt_);
}

void WindowInput::step() {
    if (!wheeling_) return;
    auto* dispatcher = EventDispatcher::getInstance();
    if (wheelFramesLeft_ > 0) {
        // Dividing by the frames left gives equal steps: for 40 points, a quarter of 40, a third
        // of 30, half of 20 and all of 10. The touch ends on the call after the last move, when
        // the finger has reached its goal.
        wheelAt_ = wheelAt_ + (wheelTo_ - wheelAt_) * (1.f / static_cast<float>(wheelFramesLeft_));
        --wheelFramesLeft_;
        dispatcher->handleTouchMoved(kWheelTouch, wheelAt_);
        return;
    }
    wheeling_ = false;
    dispatcher->handleTouchEnded(kWheelTouch, wheelAt_);
}

} // namespace window
} // namespace eng
